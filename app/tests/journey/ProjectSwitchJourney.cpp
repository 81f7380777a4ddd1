// Changing projects, layers and the user mode as a user does: the colouring
// window follows the layers it shows (it shows a layer's colourizer or
// nothing, never one that went), and a project opened after another shows
// only what its own file holds.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <memory>

#include "KqProjStore.h"
#include "KqVclProjJson.h"
#include "LasGL3dControl.h"
#include "JourneySteps.h"
#include "JourneyViewState.h"
#include "KqVclTextEditor.h"
#include "LasColorPropList.h"
#include "LasFiles.h"
#include "LasGL3dProp.h"
#include "LasGL3dViewPool.h"
#include "LasNote.h"
#include "LasViewFile.h"
#include "LasViewFileLas.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

// Every layer is a point file read whole (the demo clouds hold 300000 points).
bool fLayersReadF(TfrLasGL3dViewPool* v, int n) {
  if (v->xListLasViewFile->iCountF() != n) return false;
  for (int i = 0; i < n; ++i) {
    auto* l = dynamic_cast<TLasViewFileLas*>((*v->xListLasViewFile)[i]);
    if (!l || l->xVkdF().iPointDataCntF() != 300000) return false;
  }
  return true;
}

// The demo project opened again by the menu, every question of the program
// answered "No" (iNo counts them), until it is loaded.
void DemoOpenByMenuP(TfmMainTavenor& xMain, std::shared_ptr<int>& iNo) {
  iNo = AnswerQuestionsP(QStringLiteral("No"));
  ProjectOpenP(xMain, xDemoF().sProject);
}

// The demo project with "Mehrere" ticked and terrain_f3.laz shown beside
// terrain_f1.las (by its row's 3D button in the file list), both read whole.
void TwoFilesShownP(TfmMainTavenor& xMain) {
  TfrLasFiles* fr = xMain.frLasFiles;
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  ASSERT_TRUE(fr && v);
  TfrLasGL3dProp* p = v->frProp;
  ASSERT_TRUE(fWaitF([&] { return fLayersReadF(v, 1); }));
  PanelToFrontP(v->dock3dView, v->pnlProp);
  ASSERT_TRUE(fSteadyF(p->cbxMultipleFiles));
  ClickP(p->cbxMultipleFiles, QPoint(8, p->cbxMultipleFiles->height() / 2));
  ASSERT_TRUE(fWaitF([&] { return v->xListLasViewFile->Multiple(); }));
  fr->xDockPanelF()->show();
  fr->xDockPanelF()->raise();
  ASSERT_TRUE(fWaitF([&] { return fr->ListView()->isVisible() && fr->FileCount() >= 5; }));
  PumpP(300);
  const QModelIndex xRow = xFileRowF(fr, QStringLiteral("terrain_f3.laz"));
  ASSERT_TRUE(xRow.isValid());
  ASSERT_TRUE(
      fWaitF([&] { return xRow.data(TLasFileModel::ciRoleButtons).toInt() & TLasFileModel::ibViewFile3d; }));
  ClickP(fr->ListView()->viewport(), xButton3dF(fr, xRow));
  ASSERT_TRUE(fWaitF([&] { return fLayersReadF(v, 2); }, 120000)) << asLayersF(p).join(u',').toStdString();
  EXPECT_EQ(asLayersF(p), (QStringList{"terrain_f1.las", "terrain_f3.laz"}));
  EXPECT_TRUE(p->cbxMultipleFiles->isChecked());
}

// The steps: two files with "Mehrere", the layer terrain_f3.laz
// selected, "+++", "Vergleichen", "Z"; the demo project opened by the menu
// ("Nein" to saving); the simple mode chosen on the settings page. The open
// colouring window then shows the layer the view keeps, painted whole.
TEST(ProjectSwitch, TheColouringWindowFollowsLayerProjectAndModeChanges) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TwoFilesShownP(xMain);
  if (HasFatalFailure()) return;
  TfrLasGL3dProp* p = v->frProp;
  LayerClickP(p, QStringLiteral("terrain_f3.laz"));
  if (HasFatalFailure()) return;
  ClickP(p->btnColorExtended);
  ASSERT_TRUE(fWaitF([&] { return p->xFmColorEx && p->xFmColorEx->isVisible(); }));
  TfrLasColorPropList* xList = p->frLasColorPropList;
  EXPECT_EQ(sColouringNameF(v), "terrain_f3.laz");
  EXPECT_TRUE(p->xFmColorEx->windowTitle().contains(QStringLiteral("terrain_f3.laz")));
  ClickP(xList->cbxColorRefCalc, QPoint(8, xList->cbxColorRefCalc->height() / 2));
  ASSERT_TRUE(fWaitF([&] { return xList->cbxColorRefDropEqualXyz->isVisible(); }));
  ClickP(xList->cbxColorRefDropEqualXyz, QPoint(8, xList->cbxColorRefDropEqualXyz->height() / 2));
  ASSERT_TRUE(fWaitF([&] { return xList->cbxColorRefDropEqualXyz->isChecked(); }));
  PumpP(500);
  ShotP(QStringLiteral("compare_z"));

  std::shared_ptr<int> iNo;
  DemoOpenByMenuP(xMain, iNo);
  if (HasFatalFailure()) return;
  EXPECT_EQ(*iNo, 1) << "the changed project asks once whether to save";
  // (the mode switch below runs also when the last project's layers stayed)
  EXPECT_TRUE(fWaitF([&] { return fLayersReadF(v, 1); })) << asLayersF(p).join(u',').toStdString();
  // the window shows the project's own layer, or nothing
  EXPECT_TRUE(fWaitF([&] {
    return sColouringNameF(v) == "terrain_f1.las" || sColouringNameF(v).isEmpty();
  })) << sColouringNameF(v).toStdString();

  SimpleModeBySettingsP();
  if (HasFatalFailure()) return;
  // the window is painted anew with what it now shows
  p->xFmColorEx->show();
  p->xFmColorEx->raise();
  p->xFmColorEx->update();
  for (QWidget* x : p->xFmColorEx->findChildren<QWidget*>()) x->update();
  PumpP(1500);
  const QString sShown = sColouringNameF(v);
  EXPECT_TRUE(sShown == "terrain_f1.las" || sShown.isEmpty()) << sShown.toStdString();
  EXPECT_EQ(asLayersF(p), QStringList{"terrain_f1.las"});
  EXPECT_TRUE(p->xFmColorEx->windowTitle().contains(sShown)) << p->xFmColorEx->windowTitle().toStdString();
  EXPECT_FALSE(sLogF().contains(QStringLiteral("bad_alloc"))) << sLogF().toStdString();
  ShotP(QStringLiteral("colouring_after_simple"));
  EXPECT_GE(iColourCountF(ScreenOfF(p->xFmColorEx), 20), 3) << "the window is drawn";
}

// A first project with a note and two layers (saved as "erstes"), then the
// demo project opened by the menu: the demo shows its own (empty) note, its
// one layer without "Mehrere", and a save of it writes no other project's note.
TEST(ProjectSwitch, ASecondProjectShowsOnlyItsOwnState) {
  TfmMainTavenor& xMain = xStartF();
  TwoFilesShownP(xMain);
  if (HasFatalFailure()) return;
  TfrLasGL3dProp* p = xMain.frLasGL3dView->frProp;
  const QString sNote = QStringLiteral("Notiz vom ersten Projekt");
  ClickP(xMain.btnLasNote);
  TKqTextEditor* xNote = xMain.frLasNote->textNote;
  ASSERT_TRUE(fWaitF([&] { return xNote->isVisible(); }));
  ClickP(xNote->viewport());
  KeyP(sNote.left(1));  // the keyboard goes to the main window
  TypeP(sNote.mid(1));
  ASSERT_TRUE(fWaitF([&] { return xNote->toPlainText() == sNote; })) << xNote->toPlainText().toStdString();

  // File > "Projekt speichern unter...": "erstes" beside the demo project
  OnModalP([](QWidget* xDlg) {
    auto* ed = xDlg->findChild<QLineEdit*>(QStringLiteral("edFilename"));
    ASSERT_TRUE(ed);
    ClickP(ed);
    KeyP(QStringLiteral("Ctrl+a"));
    TypeP(QStringLiteral("erstes"));
    QWidget* xOk = xDlg->findChild<QWidget*>(QStringLiteral("btnModalOk"));
    ASSERT_TRUE(xOk);
    ClickP(xOk);
  });
  MenuP({xMain.mniFile->title().remove(u'&'), xMain.frKqProj->acProjSaveAs->text().remove(u'&')});
  const QString sFirst = xDemoF().sDir + QStringLiteral("/erstes.quelt");
  ASSERT_TRUE(fWaitF([&] { return xMain.frKqProj->xStore->ProjFile() == sFirst && QFile::exists(sFirst); }))
      << xMain.frKqProj->xStore->ProjFile().toStdString();
  PumpP(500);
  ShotP(QStringLiteral("first_project"));

  std::shared_ptr<int> iNo;
  DemoOpenByMenuP(xMain, iNo);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fWaitF([&] { return fLayersReadF(xMain.frLasGL3dView, 1); }))
      << asLayersF(p).join(u',').toStdString();
  PumpP(1000);
  EXPECT_TRUE(xMain.windowTitle().contains(QStringLiteral("[demo]"))) << xMain.windowTitle().toStdString();
  EXPECT_EQ(xNote->toPlainText(), QString());
  EXPECT_EQ(asLayersF(p), QStringList{"terrain_f1.las"});
  EXPECT_FALSE(p->cbxMultipleFiles->isChecked());
  EXPECT_FALSE(xMain.frLasGL3dView->xListLasViewFile->Multiple());
  EXPECT_TRUE(p->cbxFileSync->isChecked());
  ClickP(xMain.btnLasNote);
  PumpP(500);
  ShotP(QStringLiteral("second_project_note"));
  xMain.frLasGL3dView->xDockPanelF()->show();
  xMain.frLasGL3dView->xDockPanelF()->raise();
  PumpP(1000);
  ShotP(QStringLiteral("second_project_view"));
  EXPECT_GE(iColourCountF(ScreenOfF(xMain.frLasGL3dView->view), 20, {qRgb(0, 0, 0)}), 5)
      << "the demo's cloud is drawn";

  // saved, the demo project holds no note of the first
  // (the box off and on again: a change to save, the view as it was)
  QCheckBox* cbxBox = xMain.frLasGL3dView->frControl->cbxBoundingBox;
  for (int i = 0; i < 2; ++i) ClickP(cbxBox, QPoint(8, cbxBox->height() / 2));
  ASSERT_TRUE(fWaitF([&] { return xMain.frKqProj->xStore->ProjChanged() && cbxBox->isChecked(); }));
  KeyP(QStringLiteral("Ctrl+s"));
  ASSERT_TRUE(fWaitF([&] { return !xMain.frKqProj->xStore->ProjChanged(); }));
  QFile f(xDemoF().sProject);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray sSaved = f.readAll();
  EXPECT_FALSE(sSaved.contains("ersten Projekt")) << sSaved.toStdString();
  EXPECT_EQ(*iNo, 0) << "the first project was saved: nothing to ask";
}

}  // namespace
