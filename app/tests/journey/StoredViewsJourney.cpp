// Stored views as a fresh user meets them, with "Load points when a file is
// selected" off: a view recalled from the views' list, by deleting the
// active view (which brings the next one), while another file is selected and
// at the next start shows its files' points and its own camera; a view of two
// files comes through the simple mode and back whole.
#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolBar>
#include <algorithm>
#include <cmath>

#include "JourneySteps.h"
#include "JourneyViewState.h"
#include "KqProjStore.h"
#include "KqVclHist.h"
#include "KqVclProjJson.h"
#include "LasFiles.h"
#include "LasGL3dProp.h"
#include "LasGL3dViewPool.h"
#include "LasViewFile.h"
#include "LasViewFileLas.h"
#include "LasViewStore.h"
#include "MainTavenor.h"
#include "ManyViewsProject.h"
#include "Settings.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

const QString csF1 = QStringLiteral("terrain_f1.las");
const QString csF3 = QStringLiteral("terrain_f3.laz");
const QString csF8 = QStringLiteral("terrain_f8.laz");

// The points the layer of that file holds for drawing (0 without the layer).
int64_t iPointsHeldF(TfrLasGL3dViewPool* v, const QString& sFn) {
  int64_t n = 0;
  v->xListLasViewFile->IterateAllLasP([&](TLasViewFileLas* l) {
    if (l->xFileData.sFn != sFn) return;
    for (const auto& g : l->xListPgF().axItems)
      if (g->xGPoints) n += int64_t(g->xGPoints->iCountF());
  });
  return n;
}

// The view's pixels unlike its background (its most frequent colour): the
// points cover tens of thousands, the box and the axes a few thousand.
int iDrawnPixelsF(TfrLasGL3dViewPool* v) {
  const QImage x = ScreenOfF(v->view).convertToFormat(QImage::Format_RGB32);
  QHash<QRgb, int> axCount;
  for (int y = 0; y < x.height(); ++y)
    for (int i = 0; i < x.width(); ++i) ++axCount[x.pixel(i, y)];
  int iMost = 0;
  for (const int n : axCount) iMost = std::max(iMost, n);
  return int(x.width()) * x.height() - iMost;
}

// The two cameras alike to within what the project's text keeps of them.
bool fCameraNearF(const QString& a, const QString& b) {
  static const QRegularExpression xNum(QStringLiteral("-?[0-9.]+(e[-+]?[0-9]+)?"));
  QList<double> ad, bd;
  for (auto it = xNum.globalMatch(a); it.hasNext();) ad << it.next().captured().toDouble();
  for (auto it = xNum.globalMatch(b); it.hasNext();) bd << it.next().captured().toDouble();
  if (ad.size() != bd.size() || ad.isEmpty()) return false;
  for (qsizetype i = 0; i < ad.size(); ++i)
    if (std::abs(ad[i] - bd[i]) > 1e-4 * std::max(1.0, std::abs(ad[i]))) return false;
  return true;
}

// What a stored view shows: its camera and how much of the view is drawn.
struct TSeen {
  QString sCamera;
  int iPixels = 0;
};

TSeen xSeenF(TfrLasGL3dViewPool* v) {
  return {sCameraShownF(v), iDrawnPixelsF(v)};
}

// "Load points when a file is selected" off, as a fresh user has it: the
// settings page shows it, and a tick there is taken off by a click.
void PreloadOffP(TfmMainTavenor& xMain) {
  SettingsPageP(frSettings->tsh3dView);
  if (::testing::Test::HasFatalFailure()) return;
  QCheckBox* x = frSettings->cbxViewPreloadOnSelect;
  ASSERT_TRUE(fWaitF([&] { return x->isVisible(); }));
  EXPECT_FALSE(x->isChecked()) << "a fresh user's program loads points on a file's selection";
  if (x->isChecked()) ClickP(x, QPoint(8, x->height() / 2));
  ASSERT_FALSE(x->isChecked());
  xMain.frLasGL3dView->xDockPanelF()->show();
  xMain.frLasGL3dView->xDockPanelF()->raise();
  PumpP(300);
}

// The layer panel in front and its "Ansichten" ticked: the views' row shows.
void ViewsOnP(TfrLasGL3dViewPool* v) {
  PanelToFrontP(v->dock3dView, v->pnlProp);
  if (::testing::Test::HasFatalFailure()) return;
  TfrLasGL3dProp* p = v->frProp;
  if (!p->cbxViewStore->isChecked()) ClickP(p->cbxViewStore, QPoint(8, p->cbxViewStore->height() / 2));
  ASSERT_TRUE(fWaitF([&] { return p->edViewName->isVisible(); }));
}

QWidget* xViewButtonF(TfrLasGL3dProp* p, QAction* xAc) {
  QWidget* b = p->tbrView->widgetForAction(xAc);
  EXPECT_TRUE(b && b->isVisible()) << xAc->objectName().toStdString();
  return b && b->isVisible() ? b : nullptr;
}

// The name typed and "Hinzufügen" clicked: the view is stored and active.
void ViewStoreP(TfrLasGL3dViewPool* v, const QString& sName) {
  TfrLasGL3dProp* p = v->frProp;
  ClickP(p->edViewName);
  KeyP(QStringLiteral("Ctrl+a"));
  TypeP(sName);
  QWidget* b = xViewButtonF(p, p->acViewAdd);
  ASSERT_TRUE(b);
  ClickP(b);
  ASSERT_TRUE(fWaitF([&] { return v->xListViewStore->sViewStore == sName && v->xListViewStore->xGetF(sName); }))
      << sName.toStdString();
}

// A drag over the view turns the camera.
void RotateP(TfrLasGL3dViewPool* v) {
  const QString sBefore = sCameraShownF(v);
  const QPoint xMid = v->view->rect().center();
  DragP(v->view, xMid, xMid + QPoint(90, 40));
  ASSERT_TRUE(fWaitF([&] { return sCameraShownF(v) != sBefore; })) << "the drag did not turn the view";
  PumpP(300);
}

// The row of the views' list that names the view (its label), null when none.
QListWidgetItem* xItemOfF(QListWidget* xList, const QString& sName) {
  for (int i = 0; i < xList->count(); ++i) {
    QWidget* w = xList->itemWidget(xList->item(i));
    auto* lb = w ? w->findChild<QLabel*>(QStringLiteral("xlbItem")) : nullptr;
    if (lb && lb->text() == sName) return xList->item(i);
  }
  return nullptr;
}

// "A" stored, the view turned (A, the active view, goes along), "B" stored
// and the view turned again (B goes along): what A shows when it is left.
TSeen xTwoViewsF(TfrLasGL3dViewPool* v, const QString& sA, const QString& sB) {
  ViewStoreP(v, sA);
  if (::testing::Test::HasFatalFailure()) return {};
  RotateP(v);
  if (::testing::Test::HasFatalFailure()) return {};
  const TSeen xA = xSeenF(v);
  ViewStoreP(v, sB);
  if (::testing::Test::HasFatalFailure()) return {};
  RotateP(v);
  EXPECT_FALSE(fCameraNearF(sCameraShownF(v), xA.sCamera));
  return xA;
}

// The views' list opened by its button ("Auswahl") and the view's name clicked.
void ViewPickP(TfrLasGL3dViewPool* v, const QString& sName) {
  TfrLasGL3dProp* p = v->frProp;
  QWidget* b = xViewButtonF(p, p->acViewSelect);
  ASSERT_TRUE(b);
  ClickP(b);
  QListWidget* xList = nullptr;
  QListWidgetItem* xItem = nullptr;
  ASSERT_TRUE(fWaitF([&] {
    xList = p->xFrViewStore ? p->xFrViewStore->lst : nullptr;
    xItem = xList && xList->isVisible() ? xItemOfF(xList, sName) : nullptr;
    return xItem != nullptr;
  })) << "the views' list does not show " << sName.toStdString() << ": "
         << (p->xFrViewStore ? p->xFrViewStore->xLinesF().join(u'|').toStdString() + (xList && xList->isVisible() ? " shown" : " hidden")
                             : std::string("no list"))
         << " " << ShotP(QStringLiteral("no_views_list")).toStdString();
  PumpP(200);
  const QRect r = xList->visualItemRect(xItem);
  ClickP(xList->viewport(), QPoint(r.left() + 20, r.center().y()));
  ASSERT_TRUE(fWaitF([&] { return v->xListViewStore->sViewStore == sName; })) << sName.toStdString();
}

// "Entfernen" with the active view's name in the field: the view goes, the first one left comes.
void ViewDeleteActiveP(TfrLasGL3dViewPool* v, const QString& sNext) {
  TfrLasGL3dProp* p = v->frProp;
  const QString sGone = v->xListViewStore->sViewStore;
  ASSERT_EQ(p->edViewName->text(), sGone);
  QWidget* b = xViewButtonF(p, p->acViewDelete);
  ASSERT_TRUE(b);
  ClickP(b);
  ASSERT_TRUE(fWaitF([&] { return !v->xListViewStore->xGetF(sGone) && v->xListViewStore->sViewStore == sNext; }))
      << "deleting " << sGone.toStdString() << " did not bring " << sNext.toStdString();
}

// The view shows exactly these files, each with its points, and the stored
// camera; what it shows is drawn (about as much as when it was stored).
void ExpectRecalledP(TfrLasGL3dViewPool* v, const QStringList& asFiles, const TSeen& xStored, const QString& sShot) {
  // the files read whole, and their layers holding points to draw
  const auto fPointsF = [&] {
    if (!fLayersSettledF(v, asFiles)) return false;
    for (const QString& s : asFiles)
      if (iPointsHeldF(v, s) == 0) return false;
    return true;
  };
  EXPECT_TRUE(fWaitF(fPointsF)) << sShot.toStdString() << ": layers " << asLayersF(v->frProp).join(u',').toStdString()
                                << ", points of the first " << iPointsHeldF(v, asFiles.front());
  EXPECT_TRUE(fWaitF([&] { return fCameraNearF(sCameraShownF(v), xStored.sCamera); }, 10000))
      << sShot.toStdString() << ": camera " << sCameraShownF(v).toStdString() << "\n stored "
      << xStored.sCamera.toStdString();
  // drawn once the view has drawn its frame after the read (a while, on a busy machine)
  int iPixels = 0;
  fWaitF([&] { return (iPixels = iDrawnPixelsF(v)) > xStored.iPixels / 2; });
  ShotP(sShot);
  EXPECT_GT(iPixels, xStored.iPixels / 2) << sShot.toStdString() << ": the view draws " << iPixels
                                          << " pixels, when stored " << xStored.iPixels;
}

// The demo project settled (terrain_f1.las read whole, the open over), points
// on selection off and the views' row shown.
TfrLasGL3dViewPool* xReadyF(TfmMainTavenor& xMain) {
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  EXPECT_TRUE(fWaitF([&] { return fLayersSettledF(v, {csF1}) && !xMain.frKqProj->xStore->Loading(); }));
  PumpP(500);
  PreloadOffP(xMain);
  if (!::testing::Test::HasFatalFailure()) ViewsOnP(v);
  return v;
}

// One file (also written anew meanwhile) and "Mehrere" (two files), two views: "A" picked from the list
// shows A's points and camera, "B" picked B's; deleting B (the active view)
// brings A again, the same.
TEST(StoredViews, ARecalledViewShowsItsPointsAndCamera) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xReadyF(xMain);
  if (HasFatalFailure()) return;
  // "rewritten": the file is written anew (its time changes) before the recall
  const struct {
    const char* sCase;
    QStringList asFiles;
    bool fRewritten;
  } axCases[] = {{"one_file", {csF1}, false}, {"rewritten", {csF1}, true}, {"mehrere", {csF1, csF3}, false}};
  for (const auto& k : axCases) {
    SCOPED_TRACE(k.sCase);
    const QString sCase = QString::fromLatin1(k.sCase);
    if (k.asFiles.size() > 1) {
      MultipleClickP(v->frProp);
      ASSERT_TRUE(fWaitF([&] { return v->xListLasViewFile->Multiple(); }));
      FileShow3dP(xMain, k.asFiles[1]);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, k.asFiles); }, 120000));
      PanelToFrontP(v->dock3dView, v->pnlProp);
      PumpP(500);
    }
    const QString sA = sCase + QStringLiteral("_A"), sB = sCase + QStringLiteral("_B");
    const TSeen xA = xTwoViewsF(v, sA, sB);
    if (HasFatalFailure()) return;
    const TSeen xB = xSeenF(v);
    if (k.fRewritten) {
      QFile f(xDemoF().sDir + u'/' + k.asFiles.front());
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(60),
                                QFileDevice::FileModificationTime));
    }
    ViewPickP(v, sA);
    if (HasFatalFailure()) return;
    ExpectRecalledP(v, k.asFiles, xA, sCase + QStringLiteral("_picked"));
    ViewPickP(v, sB);
    if (HasFatalFailure()) return;
    ExpectRecalledP(v, k.asFiles, xB, sCase + QStringLiteral("_B_picked"));
    ViewDeleteActiveP(v, sA);
    if (HasFatalFailure()) return;
    ExpectRecalledP(v, k.asFiles, xA, sCase + QStringLiteral("_after_delete"));
    // the next case starts without views of this one
    ViewDeleteActiveP(v, QString());
    if (HasFatalFailure()) return;
  }
}

// A view of terrain_f1.las recalled while terrain_f3.laz is selected in the
// file list (and shown): the view's file comes with its points and camera.
TEST(StoredViews, AViewRecalledOverAnotherFileShowsItsOwn) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xReadyF(xMain);
  if (HasFatalFailure()) return;
  const TSeen xA = xTwoViewsF(v, QStringLiteral("A"), QStringLiteral("B"));
  if (HasFatalFailure()) return;
  FileClickP(xMain, csF3);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {csF3}); }));
  PanelToFrontP(v->dock3dView, v->pnlProp);
  if (HasFatalFailure()) return;
  ViewPickP(v, QStringLiteral("A"));
  if (HasFatalFailure()) return;
  ExpectRecalledP(v, {csF1}, xA, QStringLiteral("over_another_file"));
  EXPECT_EQ(xMain.frLasFiles->LasFileSel() ? xMain.frLasFiles->LasFileSel()->xFileData.sFn : QString(), csF1)
      << "the file list selects the view's file";
}

// "+" with the name of a view that exists adds nothing and says so in the status
// line, also while a warning of before (a damaged file clicked) still shows.
TEST(StoredViews, AddingANameThatExistsSaysSo) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xReadyF(xMain);
  if (HasFatalFailure()) return;
  ViewStoreP(v, QStringLiteral("Nord"));
  if (HasFatalFailure()) return;
  ViewStoreP(v, QStringLiteral("Süd"));
  if (HasFatalFailure()) return;
  TfrLasGL3dProp* p = v->frProp;
  ClickP(p->edViewName);
  KeyP(QStringLiteral("Ctrl+a"));
  TypeP(QStringLiteral("Nord"));
  QWidget* b = xViewButtonF(p, p->acViewAdd);
  ASSERT_TRUE(b);
  LogP(QStringLiteral("LAS/LAZ[kaputt.las]: Damaged header"), ltWarning);
  ASSERT_TRUE(sStatusF().contains(QStringLiteral("Damaged header"))) << sStatusF().toStdString();
  ClickP(b);
  EXPECT_TRUE(fWaitF([] {
    const QString s = sStatusF();
    return s.contains(QStringLiteral("[Nord]")) &&
           (s.contains(QStringLiteral("already exists")) || s.contains(QStringLiteral("existiert bereits")));
  })) << sStatusF().toStdString();
  ShotP(QStringLiteral("name_exists"));
  EXPECT_EQ(v->xListViewStore->asNamesF().join(u',').toStdString(), "Nord,Süd");
  EXPECT_EQ(v->xListViewStore->sViewStore, QStringLiteral("Süd"));
}

// What Ctrl+S writes of the stored views (the project file read after the save).
TKqJson xSavedViewsF(TfmMainTavenor& xMain) {
  TKqProjStore* xStore = xMain.frKqProj->xStore;
  int iSaves = 0;
  const auto xOnSaved = xStore->OnSaved;
  xStore->OnSaved = [&](const QString& s) {
    ++iSaves;
    if (xOnSaved) xOnSaved(s);
  };
  KeyP(QStringLiteral("Ctrl+S"));
  EXPECT_TRUE(fWaitF([&] { return iSaves > 0; })) << "Ctrl+S saved nothing";
  xStore->OnSaved = xOnSaved;
  return xStoredViewsF(xStore->ProjFile());
}

// The names of the active view's files as saved.
QStringList asSavedFilesF(const TKqJson& xViews) {
  QStringList as;
  for (const TKqJson& x : xViews.value("ViewList", TKqJson::array()))
    if (x.value("Name", "") == xViews.value("ViewAct", ""))
      for (const TKqJson& f : x.value("Files", TKqJson::array()))
        as << QFileInfo(QString::fromStdString(f.value("Filename", ""))).fileName();
  return as;
}

// The demo project with a second file beside its own under "Mehrere", saved by
// Ctrl+S: the stored views the file holds.
TKqJson xTwoLayersSavedF(TfmMainTavenor& xMain) {
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TKqProjStore* xStore = xMain.frKqProj->xStore;
  EXPECT_TRUE(fWaitF([&] { return fLayersSettledF(v, {csF1}) && !xStore->Loading(); }));
  TwoLayersP(xMain, csF3);
  if (::testing::Test::HasFailure()) return {};
  const TKqJson x = xSavedViewsF(xMain);
  EXPECT_EQ(asSavedFilesF(x).join(u',').toStdString(), "terrain_f1.las,terrain_f3.laz") << x.dump(1);
  return x;
}

// Two files with "Mehrere", saved; the simple mode chosen on the settings page
// and the expert mode again: the view is back whole (both layers, "Mehrere",
// the layer list as it was, the project unmarked), and Ctrl+S writes both.
TEST(StoredViews, TheSimpleModeAndBackKeepTheViewWhole) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TfrLasGL3dProp* p = v->frProp;
  TKqProjStore* xStore = xMain.frKqProj->xStore;
  const TKqJson xBefore = xTwoLayersSavedF(xMain);
  if (HasFailure()) return;
  ASSERT_FALSE(xStore->ProjChanged());
  PanelToFrontP(v->dock3dView, v->pnlProp);
  ASSERT_TRUE(fWaitF([&] { return !v->tmViewStoreAssignAfterLoad->isActive(); }));
  const QImage xListBefore = ScreenOfF(p->xlbxFiles);

  UserModeBySettingsP(lumSimple);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(fWaitF([&] { return v->xListLasViewFile->iCountF() == 1 && !v->xListLasViewFile->Multiple(); }))
      << asLayersF(p).join(u',').toStdString();
  EXPECT_FALSE(xStore->ProjChanged())
      << "the simple mode marked the project: " << xMain.windowTitle().toStdString();
  ShotP(QStringLiteral("simple"));

  UserModeBySettingsP(lumExpert);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(fWaitF(
      [&] {
        return fLayersSettledF(v, {csF1, csF3}) && !v->tmViewStoreAssignAfterLoad->isActive();
      },
      120000))
      << asLayersF(p).join(u',').toStdString();
  EXPECT_TRUE(v->xListLasViewFile->Multiple());
  EXPECT_TRUE(p->cbxMultipleFiles->isChecked());
  EXPECT_FALSE(xStore->ProjChanged())
      << "the way back marked the project: " << xMain.windowTitle().toStdString();
  PanelToFrontP(v->dock3dView, v->pnlProp);
  if (HasFatalFailure()) return;
  // the layer list shows what it showed before: both files, the same one selected
  EXPECT_TRUE(fWaitF([&] { return ScreenOfF(p->xlbxFiles) == xListBefore; }))
      << ShotP(QStringLiteral("layer_list_differs")).toStdString();
  ShotP(QStringLiteral("expert_again"));
  const TKqJson xAfter = xSavedViewsF(xMain);
  EXPECT_EQ(asSavedFilesF(xAfter).join(u',').toStdString(), "terrain_f1.las,terrain_f3.laz")
      << xAfter.dump(1);
  EXPECT_EQ(xAfter.dump(1), xBefore.dump(1));
}

// Two files with "Mehrere", the simple mode chosen on the settings page and
// Ctrl+S there: the file holds the view as the expert mode has it (both files,
// "Mehrere"), the project stays unmarked; the next start, in the expert mode,
// shows both layers.
TEST(StoredViews, ASaveInTheSimpleModeWritesTheExpertsView) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TKqProjStore* xStore = xMain.frKqProj->xStore;
  const TKqJson xBefore = xTwoLayersSavedF(xMain);
  if (HasFailure()) return;
  ASSERT_TRUE(fWaitF([&] { return !v->tmViewStoreAssignAfterLoad->isActive(); }));

  UserModeBySettingsP(lumSimple);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(fWaitF([&] { return v->xListLasViewFile->iCountF() == 1 && !v->xListLasViewFile->Multiple(); }))
      << asLayersF(v->frProp).join(u',').toStdString();
  const TKqJson xSimple = xSavedViewsF(xMain);
  EXPECT_EQ(asSavedFilesF(xSimple).join(u',').toStdString(), "terrain_f1.las,terrain_f3.laz")
      << xSimple.dump(1);
  for (const TKqJson& x : xSimple.value("ViewList", TKqJson::array())) {
    if (x.value("Name", "") == xSimple.value("ViewAct", "")) {
      EXPECT_TRUE(x.value("Multiple", false)) << x.dump(1);
    }
  }
  EXPECT_EQ(xSimple.dump(1), xBefore.dump(1));
  EXPECT_FALSE(xStore->ProjChanged()) << xMain.windowTitle().toStdString();
  ShotP(QStringLiteral("saved_in_the_simple_mode"));
  CloseP();
  EXPECT_EQ(iRestartF("StoredViewsRestarted.NextStartInTheExpertModeShowsBothLayers"), 0);
}

TEST(StoredViewsRestarted, NextStartInTheExpertModeShowsBothLayers) {
  JOURNEY_RESTART_ONLY();
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  EXPECT_TRUE(fWaitF([&] { return !xMain.frKqProj->xStore->Loading(); }));
  UserModeBySettingsP(lumExpert);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(fWaitF([&] { return fLayersSettledF(v, {csF1, csF3}); }, 120000))
      << asLayersF(v->frProp).join(u',').toStdString();
  EXPECT_TRUE(v->xListLasViewFile->Multiple());
  ShotP(QStringLiteral("expert_after_the_restart"));
}

// Two files with "Mehrere", the simple mode chosen, a third file clicked in the
// file list (the view does not hold it) and coloured by class there, Ctrl+S:
// the project is unmarked and the next start, in the simple mode, shows that
// file coloured by class; the view's layers stay the two.
TEST(StoredViews, AColourModeGivenInTheSimpleModeToAnotherFileOutlivesARestart) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TKqProjStore* xStore = xMain.frKqProj->xStore;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {csF1}) && !xStore->Loading(); }));
  TwoLayersP(xMain, csF3);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fWaitF([&] { return !v->tmViewStoreAssignAfterLoad->isActive(); }));
  UserModeBySettingsP(lumSimple);
  if (HasFatalFailure()) return;
  FileClickP(xMain, csF8);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {csF8}); }, 120000)) << asLayersF(v->frProp).join(u',').toStdString();
  QRadioButton* r = v->frProp->rbtColorClassify;
  ASSERT_TRUE(fWaitF([&] { return r->isVisible() && r->isEnabled(); }));
  SightP(r);
  ClickP(r, QPoint(8, r->height() / 2));
  TLasViewFileLas* l = nullptr;
  ASSERT_TRUE(fWaitF([&] {
    return v->xListLasViewFile->fLvfSelectedLasF(l) && l->xLcF()->xLciBaseF().eLvcm == lcClass;
  }));
  EXPECT_TRUE(xStore->ProjChanged()) << "the colour mode marked nothing";
  const TKqJson xSaved = xSavedViewsF(xMain);
  EXPECT_EQ(asSavedFilesF(xSaved).join(u',').toStdString(), "terrain_f1.las,terrain_f3.laz") << xSaved.dump(1);
  EXPECT_FALSE(xStore->ProjChanged()) << xMain.windowTitle().toStdString();
  ShotP(QStringLiteral("coloured_in_the_simple_mode"));
  CloseP();
  EXPECT_EQ(iRestartF("StoredViewsRestarted.NextStartShowsTheColourModeGivenInTheSimpleMode"), 0);
}

TEST(StoredViewsRestarted, NextStartShowsTheColourModeGivenInTheSimpleMode) {
  JOURNEY_RESTART_ONLY();
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  EXPECT_TRUE(fWaitF([&] { return !xMain.frKqProj->xStore->Loading(); }));
  ASSERT_EQ(frSettings->LasUserMode(), lumSimple);
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {csF8}); }, 120000)) << asLayersF(v->frProp).join(u',').toStdString();
  TLasViewFileLas* l = nullptr;
  ASSERT_TRUE(v->xListLasViewFile->fLvfSelectedLasF(l));
  EXPECT_EQ(l->xLcF()->xLciBaseF().eLvcm, lcClass) << "the colour mode given in the simple mode is gone";
  EXPECT_TRUE(v->frProp->rbtColorClassify->isChecked());
  EXPECT_FALSE(xMain.frKqProj->xStore->ProjChanged()) << xMain.windowTitle().toStdString();
  ShotP(QStringLiteral("after_the_restart"));
}

// A project whose view names a file that has gone opens unmarked: the file
// list says which file it did not find, the view gives up waiting for it, and
// nothing the user did changed the project.
TEST(StoredViews, AProjectWithAFileGoneOpensUnmarked) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TKqProjStore* xStore = xMain.frKqProj->xStore;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {csF1}) && !xStore->Loading(); }));
  const auto iNo = AnswerQuestionsP(QStringLiteral("No"));
  TwoLayersP(xMain, csF3);
  if (HasFatalFailure()) return;
  ProjectSaveAsP(xMain, QStringLiteral("fehlt"));
  if (HasFatalFailure()) return;
  const QString sProj = xStore->ProjFile();
  ProjectOpenP(xMain, xDemoF().sProject);
  if (HasFatalFailure()) return;
  // the project's second file is one that has gone (a name the folder never held)
  const QString sGone = QStringLiteral("verloren.laz");
  {
    QFile f(sProj);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray s = f.readAll().replace(csF3.toUtf8(), sGone.toUtf8());
    f.close();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(s), s.size());
  }
  ProjectOpenP(xMain, sProj);
  if (HasFatalFailure()) return;
  // the view waits for the file a while, then names it and shows what came
  EXPECT_TRUE(fWaitF([&] { return sLogF().contains(QStringLiteral("files not loaded [")); }))
      << sLogF().right(3000).toStdString();
  EXPECT_TRUE(fWaitF([&] { return fLayersSettledF(v, {csF1}); }))
      << asLayersF(v->frProp).join(u',').toStdString();
  PumpP(500);
  const QString sLog = sLogF();
  EXPECT_TRUE(sLog.contains(u'[' + xDemoF().sDir + u'/' + sGone + u']')) << sLog.right(3000).toStdString();
  EXPECT_FALSE(xStore->ProjChanged())
      << "a file gone marked the project: " << xMain.windowTitle().toStdString();
  ShotP(QStringLiteral("file_gone"));
  EXPECT_EQ(*iNo, 0) << "a question came";
}

// A project of 20,000 stored views (each with its file and camera, 30 MB):
// it opens within the open's usual wait (reading each view into the views'
// list one by one held the window for minutes), the log says how many views
// it left unread and the bound, and a save under another name keeps every
// view.
TEST(StoredViews, AProjectOf20000ViewsOpensAndSaysWhatItLeftUnread) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TKqProjStore* xStore = xMain.frKqProj->xStore;
  ASSERT_TRUE(fWaitF([&] { return !xStore->Loading(); }));
  const auto iNo = AnswerQuestionsP(QStringLiteral("No"));
  const QString sFn = xDemoF().sDir + QStringLiteral("/views20000.quelt");
  const std::string sPart = sIdOfF(v).toStdString();
  constexpr size_t nViews = 20000;
  ASSERT_TRUE(testkit::fManyViewsProjectWrittenF(xDemoF().sProject.toStdString(), sFn.toStdString(), nViews,
                                                 csF1.toStdString()));
  ProjectOpenP(xMain, sFn);
  if (HasFatalFailure()) return;
  const QString sUnread = QStringLiteral("3dView.ViewList");
  EXPECT_TRUE(fWaitF([&] { return sLogF().contains(sUnread); })) << sLogF().right(3000).toStdString();
  const QString sLog = sLogF().mid(sLogF().indexOf(sUnread));
  const QString sCount = QString::number(nViews - TListViewStore::ciViewsMax), sMax = QString::number(TListViewStore::ciViewsMax);
  // the numbers as the log writes them, with or without a thousands mark
  const auto fNamesF = [&](const QString& n) {
    return sLog.section(u'\n', 0, 0).remove(u'.').remove(u',').contains(n);
  };
  EXPECT_TRUE(fNamesF(sCount) && fNamesF(sMax)) << sLog.section(u'\n', 0, 0).toStdString();
  EXPECT_EQ(v->xListViewStore->sViewStore, QStringLiteral("view 7"));
  EXPECT_EQ(size_t(v->xListViewStore->iCountF()), TListViewStore::ciViewsMax);
  EXPECT_TRUE(fWaitF([&] { return fLayersSettledF(v, {csF1}); })) << asLayersF(v->frProp).join(u',').toStdString();
  ShotP(QStringLiteral("views20000"));
  // saved under another name: every view there
  ProjectSaveAsP(xMain, QStringLiteral("views20000_saved"));
  if (HasFatalFailure()) return;
  ASSERT_NE(xStore->ProjFile(), sFn);
  QFile f(xStore->ProjFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const TKqJson xSaved = TKqJson::parse(f.readAll().toStdString(), nullptr, false);
  EXPECT_EQ(xSaved.value(sPart, TKqJson::object()).value("ViewList", TKqJson::array()).size(), nViews);
  EXPECT_EQ(*iNo, 0) << "a question came";
}

QString sCameraFileF() {
  return xDemoF().sDir + QStringLiteral("/stored_view_camera.txt");
}

// Two views, "A" picked and the project saved: the next start shows A.
TEST(StoredViews, TheNextStartShowsTheSelectedView) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xReadyF(xMain);
  if (HasFatalFailure()) return;
  const TSeen xA = xTwoViewsF(v, QStringLiteral("A"), QStringLiteral("B"));
  if (HasFatalFailure()) return;
  ViewPickP(v, QStringLiteral("A"));
  if (HasFatalFailure()) return;
  ExpectRecalledP(v, {csF1}, xA, QStringLiteral("before_the_restart"));
  ActionClickP(xMain.frKqProj->acProjSave);
  ASSERT_TRUE(fWaitF([&] { return !xMain.frKqProj->xStore->ProjChanged(); }));
  {
    QFile f(sCameraFileF());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("%1\n%2").arg(xA.sCamera).arg(xA.iPixels).toUtf8());
  }
  CloseP();
  EXPECT_EQ(iRestartF("StoredViewsRestarted.NextStartShowsViewA"), 0);
}

TEST(StoredViewsRestarted, NextStartShowsViewA) {
  JOURNEY_RESTART_ONLY();
  QFile f(sCameraFileF());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList as = QString::fromUtf8(f.readAll()).split(u'\n');
  ASSERT_EQ(as.size(), 2);
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  ASSERT_FALSE(frSettings->cbxViewPreloadOnSelect->isChecked());
  EXPECT_TRUE(fWaitF([&] { return !xMain.frKqProj->xStore->Loading(); }));
  EXPECT_EQ(v->xListViewStore->sViewStore, QStringLiteral("A"));
  ExpectRecalledP(v, {csF1}, {as[0], as[1].toInt()}, QStringLiteral("after_the_restart"));
}

}  // namespace
