// Which file the window shows: the file list's selection, File information,
// the selected layer of the 3D view, the layer panel and the colouring window
// name the same file through leaving "Mehrere", opening a project and the
// switch to the simple mode.
#include <QCheckBox>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>

#include "JourneySteps.h"
#include "JourneyViewState.h"
#include "LasGL3dProp.h"
#include "LasGL3dViewPool.h"
#include "LasViewFile.h"
#include "LasViewFileLas.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

void ExpectEmptyP(const QString& sWhat, const QString& sFound) {
  EXPECT_TRUE(sFound.isEmpty()) << sWhat.toStdString() << "\n" << sFound.toStdString();
}

// A layer chosen in the layer panel, coloured by the mode of that button.
void LayerColourP(TfrLasGL3dProp* p, const QString& sFn, QRadioButton* rbt) {
  LayerClickP(p, sFn);
  if (::testing::Test::HasFatalFailure()) return;
  ClickP(rbt, QPoint(8, rbt->height() / 2));
  ASSERT_TRUE(fWaitF([&] { return rbt->isChecked(); })) << sFn.toStdString();
}

// The first layer selected, "Mehrere" unticked and "Yes" to ending it: the
// selected layer stays (not the one behind it), drawn in its own colour mode,
// which the layer panel shows.
TEST(ShownFile, LeavingMehrereKeepsTheSelectedLayerAndItsMode) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TfrLasGL3dProp* p = v->frProp;
  TwoLayersP(xMain, QStringLiteral("terrain_f3.laz"));
  if (HasFatalFailure()) return;
  LayerColourP(p, QStringLiteral("terrain_f3.laz"), p->rbtColorByRgb);
  if (HasFatalFailure()) return;
  LayerColourP(p, QStringLiteral("terrain_f1.las"), p->rbtColorClassify);
  if (HasFatalFailure()) return;
  const auto iYes = AnswerQuestionsP(QStringLiteral("Yes"));
  MultipleClickP(p);
  ASSERT_TRUE(fWaitF([&] { return !v->xListLasViewFile->Multiple(); }));
  PumpP(800);
  EXPECT_EQ(*iYes, 1) << "leaving \"Mehrere\" asks once";
  EXPECT_EQ(asLayersF(p), QStringList{"terrain_f1.las"});
  TLasViewFileLas* l = nullptr;
  ASSERT_TRUE(v->xListLasViewFile->fLvfSelectedLasF(l));
  EXPECT_EQ(l->xFileData.sFn, "terrain_f1.las");
  EXPECT_EQ(l->LasViewColorMode(), lcClass);
  ExpectEmptyP(QStringLiteral("colour mode"), sPanelModeMismatchF(v));
  ExpectEmptyP(QStringLiteral("files shown"), sShownDisagreeF(xShownFilesF(xMain)));
  v->xDockPanelF()->raise();
  PumpP(500);
  ShotP(QStringLiteral("layer_panel_after_untick"));
}

// A project with terrain_f1.las selected in the file list and terrain_f3.laz
// selected among the layers, the colouring window open: opened again, File
// information shows the file list's file; switched to the simple mode, the 3D
// view, the layer panel and the colouring window show it too.
TEST(ShownFile, AnOpenedProjectAndTheSimpleModeShowTheSelectedFile) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TfrLasGL3dProp* p = v->frProp;
  TwoLayersP(xMain, QStringLiteral("terrain_f3.laz"));
  if (HasFatalFailure()) return;
  FileClickP(xMain, QStringLiteral("terrain_f1.las"));
  if (HasFatalFailure()) return;
  LayerClickP(p, QStringLiteral("terrain_f3.laz"));
  if (HasFatalFailure()) return;
  ClickP(p->btnColorExtended);
  ASSERT_TRUE(fWaitF([&] { return p->xFmColorEx && p->xFmColorEx->isVisible(); }));
  const auto iNo = AnswerQuestionsP(QStringLiteral("No"));
  ProjectSaveAsP(xMain, QStringLiteral("zwei"));
  if (HasFatalFailure()) return;
  ProjectOpenP(xMain, xDemoF().sProject);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {QStringLiteral("terrain_f1.las")}); }));
  ProjectOpenP(xMain, xDemoF().sDir + QStringLiteral("/zwei.quelt"));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {"terrain_f1.las", "terrain_f3.laz"}); }, 120000))
      << asLayersF(p).join(u',').toStdString();
  PumpP(800);
  const TShownFiles xOpened = xShownFilesF(xMain);
  EXPECT_TRUE(xOpened.sFileList.endsWith(QStringLiteral("/terrain_f1.las"))) << xOpened.sFileList.toStdString();
  ExpectEmptyP(QStringLiteral("after the open"), sShownDisagreeF(xOpened));

  SimpleModeBySettingsP();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fWaitF([&] { return v->xListLasViewFile->iCountF() == 1; }));
  PumpP(800);
  EXPECT_EQ(asLayersF(p), QStringList{"terrain_f1.las"});
  const TShownFiles xSimple = xShownFilesF(xMain);
  ExpectEmptyP(QStringLiteral("in the simple mode"), sShownDisagreeF(xSimple));
  EXPECT_TRUE(xSimple.sColouring.endsWith(QStringLiteral("/terrain_f1.las"))) << xSimple.sColouring.toStdString();
  ExpectEmptyP(QStringLiteral("colour mode"), sPanelModeMismatchF(v));
  p->xFmColorEx->show();
  p->xFmColorEx->raise();
  PumpP(800);
  ShotP(QStringLiteral("colouring_in_simple_mode"));
  EXPECT_GE(iColourCountF(ScreenOfF(p->xFmColorEx), 20), 3) << "the window is drawn";
  EXPECT_EQ(*iNo, 0);
}

}  // namespace
