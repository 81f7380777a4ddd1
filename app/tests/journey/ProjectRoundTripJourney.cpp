// A project saved and opened again shows what it showed: every kind of layer
// (point file LAS and LAZ, shapefile, raster image), alone and several at once
// with "Mehrere", with its colouring, the camera and the stored views; also
// across a quit and the next start.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRadioButton>

#include "JourneySteps.h"
#include "JourneyViewState.h"
#include "KqProjStore.h"
#include "KqVclProjJson.h"
#include "LasGL3dProp.h"
#include "LasGL3dViewPool.h"
#include "LasViewFile.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

const QString csRaster = QStringLiteral("luftbild.png");

// A raster image beside the demo's point files, as a user keeps an aerial photo there.
void RasterWriteP() {
  QImage x(256, 192, QImage::Format_RGB32);
  QPainter g(&x);
  g.fillRect(x.rect(), QColor(40, 120, 60));
  g.fillRect(QRect(40, 30, 120, 80), QColor(200, 180, 90));
  g.end();
  ASSERT_TRUE(x.save(xDemoF().sDir + u'/' + csRaster));
}

void ExpectEmptyP(const QString& sWhat, const QString& sFound) {
  EXPECT_TRUE(sFound.isEmpty()) << sWhat.toStdString() << "\n" << sFound.toStdString();
}

// The log holds no error of reading a project's 3D view part.
void ExpectLoadCleanP(const QString& sWhat) {
  const QString sLog = sLogF();
  EXPECT_FALSE(sLog.contains(QStringLiteral("viewstore"))) << sWhat.toStdString() << "\n" << sLog.toStdString();
  EXPECT_FALSE(sStatusF().contains(QStringLiteral("Error"))) << sWhat.toStdString() << " " << sStatusF().toStdString();
}

// Saves the project as sName, opens the demo project, then sName again; the
// view is as it was before the save.
void SaveOpenCompareP(TfmMainTavenor& xMain, const QString& sName, const QStringList& asLayers) {
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  PumpP(500);
  ProjectSaveAsP(xMain, sName);
  if (::testing::Test::HasFatalFailure()) return;
  const TViewState xBefore = xViewStateF(v);
  ProjectOpenP(xMain, xDemoF().sProject);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {QStringLiteral("terrain_f1.las")}); }))
      << asLayersF(v->frProp).join(u',').toStdString();
  ProjectOpenP(xMain, xDemoF().sDir + u'/' + sName + QStringLiteral(".quelt"));
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_TRUE(fWaitF([&] { return fLayersSettledF(v, asLayers); }))
      << sName.toStdString() << ": " << asLayersF(v->frProp).join(u',').toStdString();
  PumpP(500);
  ExpectEmptyP(sName + QStringLiteral(": view"), sViewStateDiffF(xBefore, xViewStateF(v)));
  ExpectEmptyP(sName + QStringLiteral(": files shown"), sShownDisagreeF(xShownFilesF(xMain)));
  ExpectEmptyP(sName + QStringLiteral(": colour mode"), sPanelModeMismatchF(v));
  ExpectLoadCleanP(sName);
}

TEST(ProjectRoundTrip, EveryLayerKindOpensAgainAsSaved) {
  RasterWriteP();
  if (HasFatalFailure()) return;
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TfrLasGL3dProp* p = v->frProp;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {QStringLiteral("terrain_f1.las")}); }));
  const auto iNo = AnswerQuestionsP(QStringLiteral("No"));  // nothing to save on leaving a saved project

  // Each kind alone, selected in the file list (its layer follows), a point
  // file in a colour mode of its own.
  struct TKind {
    const char* sFile;
    QRadioButton* rbtMode;
  };
  const TKind axKinds[] = {{"terrain_f3.laz", p->rbtColorIntensity},
                           {"contours.shp", nullptr},
                           {"luftbild.png", nullptr},
                           {"terrain_f1.las", p->rbtColorReturn}};
  int iKind = 0;
  for (const TKind& k : axKinds) {
    const QString sFile = QString::fromLatin1(k.sFile);
    FileClickP(xMain, sFile);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {sFile}); })) << asLayersF(p).join(u',').toStdString();
    if (k.rbtMode) {
      ClickP(k.rbtMode, QPoint(8, k.rbtMode->height() / 2));
      ASSERT_TRUE(fWaitF([&] { return k.rbtMode->isChecked(); })) << k.sFile;
    }
    SaveOpenCompareP(xMain, QStringLiteral("art%1").arg(++iKind), {sFile});
    if (HasFatalFailure()) return;
  }

  // All four kinds at once with "Mehrere", the LAZ layer selected and coloured by class.
  ProjectOpenP(xMain, xDemoF().sProject);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {QStringLiteral("terrain_f1.las")}); }));
  MultipleClickP(p);
  ASSERT_TRUE(fWaitF([&] { return v->xListLasViewFile->Multiple(); }));
  const QStringList asAll = {"terrain_f1.las", "terrain_f3.laz", "contours.shp", csRaster};
  for (const QString& s : asAll.mid(1)) {
    FileShow3dP(xMain, s);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(fWaitF([&] { return v->xListLasViewFile->xLvfByNameF(xDemoF().sDir + u'/' + s); }, 120000))
        << s.toStdString();
  }
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, asAll); }, 120000)) << asLayersF(p).join(u',').toStdString();
  LayerClickP(p, QStringLiteral("terrain_f3.laz"));
  if (HasFatalFailure()) return;
  ClickP(p->rbtColorClassify, QPoint(8, p->rbtColorClassify->height() / 2));
  ASSERT_TRUE(fWaitF([&] { return p->rbtColorClassify->isChecked(); }));
  SaveOpenCompareP(xMain, QStringLiteral("alle"), asAll);
  ShotP(QStringLiteral("all_kinds_opened_again"));
  EXPECT_EQ(*iNo, 0) << "every project left was saved";
}

// A camera turned and zoomed by the mouse opens as it was saved: every camera
// field shows what it showed, and the scene's camera is the same to the last
// digit.
TEST(ProjectRoundTrip, ATurnedAndZoomedCameraOpensAsSaved) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {QStringLiteral("terrain_f1.las")}); }));
  const auto iNo = AnswerQuestionsP(QStringLiteral("No"));
  const QPoint xMid = v->view->rect().center();
  const QString sCamera = sCameraShownF(v);
  DragP(v->view, xMid, xMid + QPoint(60, 20));
  WheelP(v->view, xMid, 3);
  ASSERT_TRUE(fWaitF([&] { return sCameraShownF(v) != sCamera; })) << "the mouse moved the camera";
  SaveOpenCompareP(xMain, QStringLiteral("kamera"), {QStringLiteral("terrain_f1.las")});
  EXPECT_EQ(*iNo, 0) << "every project left was saved";
}

// Quitting with a shapefile shown and starting again: the project's automatic
// save brings the shapefile's layer and the camera back.
const QString csStateFile = QStringLiteral("/view_state_before_quit.txt");

// Layers, selection, mode and camera (the quit's save adds the view it stores
// them in: the stored views' name and list are left out).
QString sStateTextF(const TViewState& x) {
  QStringList asShown = x.asShown;
  asShown.removeIf([](const QString& s) {
    return s.startsWith(QLatin1String("pnlViewStore/")) || s.startsWith(QLatin1String("stored views = "));
  });
  return (QStringList{asShown.join(u'\n'), x.sCamera, x.asLayers.join(u'\n'), x.sSelected,
                      QString::number(x.fMultiple), x.sControl})
      .join(QStringLiteral("\n--\n"));
}

TEST(ProjectRoundTrip, AShapefileShownAtQuitIsBackAtTheNextStart) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {QStringLiteral("terrain_f1.las")}); }));
  FileClickP(xMain, QStringLiteral("contours.shp"));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {QStringLiteral("contours.shp")}); }));
  PumpP(500);
  {
    QFile f(xDemoF().sDir + csStateFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sStateTextF(xViewStateF(v)).toUtf8());
  }
  CloseP();
  EXPECT_EQ(iRestartF("ProjectRoundTripRestarted.NextStartShowsTheShapefile"), 0);
}

TEST(ProjectRoundTripRestarted, NextStartShowsTheShapefile) {
  JOURNEY_RESTART_ONLY();
  OnModalP([](QWidget* xDlg) { ClickP(xDlg->findChild<QWidget*>(QStringLiteral("Yes"))); });  // the newer save
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  EXPECT_TRUE(fWaitF([&] { return fLayersSettledF(v, {QStringLiteral("contours.shp")}); }))
      << asLayersF(v->frProp).join(u',').toStdString() << "\nLOG:\n" << sLogF().toStdString();
  PumpP(500);
  QFile f(xDemoF().sDir + csStateFile);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(sStateTextF(xViewStateF(v)).toStdString(), f.readAll().toStdString());
  ExpectEmptyP(QStringLiteral("files shown"), sShownDisagreeF(xShownFilesF(xMain)));
  ExpectLoadCleanP(QStringLiteral("restart"));
  ShotP(QStringLiteral("shapefile_after_restart"));
}

}  // namespace
