// The 3D view offscreen: its frame and scene, camera placement, keys, mouse
// and wheel, the road from a selected file to a layer, display thinning,
// colour-mode choice, comparison with the previous file, the near search and
// the vector helpers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QListWidget>
#include <QRadioButton>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "KqDockPanel.h"
#include "KqExceptions.h"
#include "KqTestSupport.h"
#include "LasGL3dControl.h"
#include "LasGL3dProp.h"
#include "LasSceneVector.h"
#include "LasViewFileLas.h"
#include "ViewTestSupport.h"

namespace {

class LasGL3dView : public ::testing::Test {
 protected:
  void SetUp() override {
    v = xTestViewInWindowF(xTop);
    v->xNoti3dView->AddP(TKqNotifier<T3dViewChange>::xProcF([this](const T3dViewChange& x) { axNoti.push_back(x); }));
  }
  void TearDown() override {
    xTop.reset();
    axLfl.clear();
  }
  // A loader and, through the header notice, its layer.
  TLasViewFileLas* xLayerF(const QString& sFn, const std::vector<TPntSpec>& a, double dOffset = 0) {
    return xLayerOfF(v, axLfl, xLflF(sFn, a, dOffset));
  }
  TRecordingSink xSink;
  TTestHost xHost;
  std::unique_ptr<QWidget> xTop;
  TfrTestView* v = nullptr;
  std::vector<std::unique_ptr<TLasFileLoad>> axLfl;
  std::vector<T3dViewChange> axNoti;
};

void ExpectNear(const TKqVec3d& a, const TKqVec3d& b, double d = 1e-6) {
  EXPECT_NEAR(a.x, b.x, d);
  EXPECT_NEAR(a.y, b.y, d);
  EXPECT_NEAR(a.z, b.z, d);
}

TEST_F(LasGL3dView, FrameDocksTheViewerAndBothPanelsAndHoldsTheSceneInOrder) {
  EXPECT_EQ(v->pnlMain->Caption(), "Ansicht");
  EXPECT_EQ(v->pnlControl->Caption(), "3d Steuerung");
  EXPECT_EQ(v->pnlProp->Caption(), "Ebenen");
  EXPECT_EQ(v->pnlMain->xControlF(), v->view);
  EXPECT_EQ(v->xNoti3dView->objectName(), "3D");
  const auto& axRoot = v->xScene.xObjectsF()->xChildrenF();
  ASSERT_EQ(axRoot.size(), 2u);
  EXPECT_EQ(axRoot[0], v->cubeData);
  EXPECT_EQ(axRoot[1], v->cubeCam);
  const auto& axData = v->cubeData->xChildrenF();
  ASSERT_EQ(axData.size(), 4u);
  EXPECT_EQ(axData[0], v->GLGridData);
  EXPECT_EQ(axData[1], v->CubeAllBorders);
  EXPECT_EQ(axData[2], v->linesBb);
  EXPECT_EQ(axData[3], v->GLDirectOpenGL1);
  EXPECT_EQ(v->cam->xTargetF(), v->cubeCam);
  EXPECT_EQ(v->tmAnimate->interval(), 30);
  EXPECT_EQ(v->tmRefresh->interval(), 200);
  EXPECT_EQ(v->tmViewStoreAssignAfterLoad->interval(), 500);
  EXPECT_FALSE(v->tmAnimate->isActive());
  // A layer is the first child of the data cube and carries its scene objects.
  TLasViewFileLas* l = xLayerF("a.las", axLineF(10));
  EXPECT_EQ(v->cubeData->xChildrenF()[0], l->FileCenter());
  EXPECT_EQ(l->xBorderF()->xParentF(), l->FileCenter());
  const QString sPng = QDir(QCoreApplication::applicationDirPath()).filePath("view3d_frame.png");
  ASSERT_TRUE(xTop->grab().save(sPng));
}

TEST_F(LasGL3dView, CameraResetPlacesTheLayerOverHalfTheViewer) {
  TLasViewFileLas* l = xLayerF("a.las", axLineF(11));  // range (10, 5, 1)
  ASSERT_EQ(v->xListLasViewFile->LvfSelected(), l);
  const double m = 10;
  EXPECT_EQ(v->cam->dFocalLength, 5);
  ExpectNear(v->cam->xPositionF(), {-4 * m, -8 * m, 8 * m});
  EXPECT_NEAR(v->cam->dPixelsPerUnitF() * m, v->view->width() / 2.0, 1e-6);
  // Views along the axes, each from the layer's range.
  struct TCase {
    int ixyz;
    TKqVec3d xPos;
  } axCases[] = {{0, {20, 0, 0}}, {1, {0, -10, 0}}, {2, {0, -1, 500}}};
  for (const TCase& c : axCases) {
    v->ResetViewToP(c.ixyz);
    ExpectNear(v->cam->xPositionF(), c.xPos);
    EXPECT_NEAR(v->cam->dDepthOfView, 5 * std::max({std::abs(c.xPos.x), std::abs(c.xPos.y), std::abs(c.xPos.z)}), 1e-9);
  }
  // A locked view keeps its camera.
  v->frControl->acViewLock->setChecked(true);
  const TKqVec3d p = v->cam->xPositionF();
  v->CamResetP();
  v->CamToSelectedP();
  ExpectNear(v->cam->xPositionF(), p);
}

TEST_F(LasGL3dView, CameraWithoutLayerAbortsSilentlyAndFlatLayersCountAsOne) {
  const TKqVec3d p = v->cam->xPositionF();
  EXPECT_THROW(v->CamResetP(), EAbort);
  ExpectNear(v->cam->xPositionF(), p);
  EXPECT_TRUE(xSink.xTexts().contains("3d view no file active"));
  // One point: no extent on any axis.
  xLayerF("one.las", {{5, 5, 5}});
  ExpectNear(v->cam->xPositionF(), {-4, -8, 8});
  EXPECT_TRUE(std::isfinite(v->cam->dSceneScale));
  EXPECT_GT(v->cam->dSceneScale, 0);
}

TEST_F(LasGL3dView, SecondResetWithinOneSecondRecentresEveryLayer) {
  v->frControl->cbxViewCentered->setChecked(false);  // new data keeps its place
  v->xListLasViewFile->SetMultiple(true);
  v->frProp->cbxFileSync->setChecked(true);
  TLasViewFileLas* a = xLayerF("a.las", axLineF(11));
  TLasViewFileLas* b = xLayerF("b.las", axLineF(11), 1000);
  const TKqVec3d pb = b->FileCenter()->xPositionF();
  a->FileCenter()->MoveP({7, 0, 0});
  b->FileCenter()->MoveP({7, 0, 0});
  v->xDtResetViewLast = 0;
  v->ResetViewP();
  ExpectNear(b->FileCenter()->xPositionF(), pb + TKqVec3d(7, 0, 0));
  v->ResetViewP();
  // Both centred again; the camera reset then puts the selected one back beside the first.
  ExpectNear(a->FileCenter()->xPositionF(), a->xCenterF());
  ExpectNear(b->FileCenter()->xPositionF(), a->xCenterF() - a->xOffsetF() + b->xOffsetF());
}

TEST_F(LasGL3dView, KeypadMapsToNavigationOnlyWithNumLockAndPlainOrCtrl) {
  struct TCase {
    int iKey;
    Qt::KeyboardModifiers e;
    bool fChanged;
    int iOut;
  } axCases[] = {
      {Qt::Key_7, Qt::KeypadModifier, true, Qt::Key_Home},
      {Qt::Key_0, Qt::KeypadModifier, true, Qt::Key_Insert},
      {Qt::Key_3, Qt::KeypadModifier | Qt::ControlModifier, true, Qt::Key_PageDown},
      {Qt::Key_Period, Qt::KeypadModifier, true, Qt::Key_Delete},
      {Qt::Key_5, Qt::KeypadModifier, false, Qt::Key_5},
      {Qt::Key_7, Qt::KeypadModifier | Qt::ShiftModifier, false, Qt::Key_7},
      {Qt::Key_7, Qt::NoModifier, false, Qt::Key_7},
  };
  for (const TCase& c : axCases) {
    int k = c.iKey;
    EXPECT_EQ(TfrLasGL3dView::fKeypadToNavKeyF(k, c.e), c.fChanged) << c.iKey;
    EXPECT_EQ(k, c.iOut) << c.iKey;
  }
}

TEST_F(LasGL3dView, KeysMoveTurnResetZoomAndCycleTheColourMode) {
  xLayerF("a.las", axLineF(11));
  // Ctrl moves the data cube; Shift makes the step small.
  struct TMove {
    int iKey;
    Qt::KeyboardModifiers e;
    TKqVec3d d;
  } axMoves[] = {{Qt::Key_Left, Qt::ControlModifier, {-30, 0, 0}},
                 {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, {0, 3, 0}},
                 {Qt::Key_Down, Qt::ControlModifier, {0, -30, 0}}};
  for (const TMove& c : axMoves) {
    const TKqVec3d p = v->cubeData->xPositionF();
    v->viewKeyDown(c.iKey, c.e);
    ExpectNear(v->cubeData->xPositionF(), p + c.d);
  }
  // Arrows turn the camera around its target, keeping the distance.
  const TKqVec3d p0 = v->cam->xPositionF();
  v->viewKeyDown(Qt::Key_Left, Qt::NoModifier);
  EXPECT_NEAR(v->cam->xPositionF().dLengthF(), p0.dLengthF(), 1e-6);
  EXPECT_GT((v->cam->xPositionF() - p0).dLengthF(), 1);
  // Keypad 7 is the front view; with Shift it goes to the layer panel.
  v->viewKeyDown(Qt::Key_7, Qt::KeypadModifier);
  ExpectNear(v->cam->xPositionF(), {0, -10, 0});
  v->ResetViewToP(2);
  v->viewKeyDown(Qt::Key_7, Qt::KeypadModifier | Qt::ShiftModifier);
  ExpectNear(v->cam->xPositionF(), {0, -1, 500});
  // Minus and plus zoom by 10 % (Shift 2.5 %), as one wheel notch does.
  struct TZoom {
    int iKey;
    Qt::KeyboardModifiers e;
    double dFactor;
  } axZoom[] = {{Qt::Key_Plus, Qt::NoModifier, 1.1}, {Qt::Key_Minus, Qt::NoModifier, 0.9},
                {Qt::Key_Minus, Qt::KeypadModifier | Qt::ShiftModifier, 0.975}};
  for (const TZoom& c : axZoom) {
    const double s = v->cam->dSceneScale;
    v->viewKeyDown(c.iKey, c.e);
    EXPECT_NEAR(v->cam->dSceneScale, s * c.dFactor, 1e-9 * s);
  }
  for (int iDelta : {120, -120}) {
    const double s = v->cam->dSceneScale;
    v->viewMouseWheel(Qt::NoModifier, iDelta);
    EXPECT_NEAR(v->cam->dSceneScale, s * (1 + 0.1 * iDelta / 120), 1e-9 * s);
  }
  // C cycles the colour mode of the selected layer: the class layer goes on to height.
  TLasViewFileLas* l = v->xListLasViewFile->GetLvfSelectedLas();
  l->PointsAddP(0);
  ASSERT_EQ(l->LasViewColorMode(), lcClass);
  v->viewKeyDown(Qt::Key_C, Qt::NoModifier);
  EXPECT_EQ(l->LasViewColorMode(), lcCoordZ);
}

TEST_F(LasGL3dView, DragMovesTheDataWithTheMouseAlsoAlongOneAxis) {
  TLasViewFileLas* l = xLayerF("a.las", axLineF(11));
  const TLasPnt p = l->xVkdF().xPoints[3];
  auto xScreenF = [&] {
    const TKqVec3d w = v->cubeData->xLocalToAbsoluteF(l->xPntToSceneF(p));
    return v->cam->xWorldToScreenF(w, v->view->width(), v->view->height());
  };
  const TKqVec3d s0 = xScreenF();
  v->viewMouseDown(Qt::RightButton, Qt::NoModifier, {100, 100});
  v->viewMouseMove(Qt::RightButton, Qt::NoModifier, {110, 100});  // horizontal only
  v->viewMouseMove(Qt::RightButton, Qt::NoModifier, {110, 93});   // vertical only
  v->viewMouseUp(Qt::RightButton, {110, 93});
  const TKqVec3d s1 = xScreenF();
  EXPECT_NEAR(s1.x - s0.x, 10, 1e-6);
  EXPECT_NEAR(s1.y - s0.y, -7, 1e-6);
  // A left drag turns the camera one degree per pixel.
  const TKqVec3d c0 = v->cam->xPositionF();
  v->viewMouseDown(Qt::LeftButton, Qt::NoModifier, {200, 200});
  v->viewMouseMove(Qt::LeftButton, Qt::NoModifier, {190, 200});
  const TKqVec3d c1 = v->cam->xPositionF();
  const double dAngle = std::acos(std::clamp(TKqVec3d(c0.x, c0.y, 0).xNormalF().dDotF(TKqVec3d(c1.x, c1.y, 0).xNormalF()), -1.0, 1.0));
  EXPECT_NEAR(dAngle * 180 / M_PI, 10, 1e-6);
}

TEST_F(LasGL3dView, SelectionRoadFreesTheOldLayerFirstAndMakesTheNewOneOnItsHeader) {
  TLasViewFileLas* a = xLayerF("a.las", axLineF(5));
  ASSERT_NE(a, nullptr);
  TFileData xFd = axLfl[0]->xFd;
  xFd.sFn = "b.las";
  xFd.sFnFull = "/data/b.las";
  EXPECT_TRUE(v->fFileSelectLoadF(xFd));
  EXPECT_EQ(v->asLoads, QStringList{"b.las"});
  EXPECT_EQ(v->xListLasViewFile->iCountF(), 0);  // the old layer went before the load
  ASSERT_FALSE(axNoti.empty());
  EXPECT_EQ(axNoti.back().eVcs, vcsFileRemoved);
  TLasViewFileLas* b = xLayerF("b.las", axLineF(5));
  EXPECT_EQ(v->xListLasViewFile->LvfSelected(), b);
  EXPECT_EQ(axNoti.back().eVcs, vcsFileAdd);
  // Shown and selected again: no load; a removed record frees the layer even without sync.
  EXPECT_FALSE(v->fFileSelectLoadF(b->xFileData));
  v->frProp->cbxFileSync->setChecked(false);
  TFileData xRemoved = b->xFileData;
  xRemoved.fRemoved = true;
  EXPECT_FALSE(v->fFileSelectLoadF(xRemoved));
  EXPECT_EQ(v->xListLasViewFile->iCountF(), 0);
  // Without sync and without "show now" nothing is loaded; a hidden view loads nothing.
  EXPECT_FALSE(v->fFileSelectLoadF(xFd));
  v->frProp->cbxFileSync->setChecked(true);
  v->hide();
  EXPECT_FALSE(v->fFileSelectLoadF(xFd));
  EXPECT_EQ(v->asLoads.size(), 1);
}

TEST_F(LasGL3dView, MultipleFilesWithSyncOnTurnsSyncOffBeforeTheMultipleNotice) {
  xLayerF("a.las", axLineF(5));
  axNoti.clear();
  v->xListLasViewFile->SetMultiple(true);
  ASSERT_EQ(axNoti.size(), 2u);
  EXPECT_EQ(axNoti[0].eVcs, vcsFileSync);
  EXPECT_FALSE(axNoti[0].fValue);
  EXPECT_EQ(axNoti[1].eVcs, vcsMulti);
  EXPECT_TRUE(axNoti[1].fValue);
  EXPECT_FALSE(v->frProp->cbxFileSync->isChecked());
  EXPECT_TRUE(v->frProp->pnlViewMulti->isVisibleTo(v->frProp));
  EXPECT_FALSE(xHost.asInfo.isEmpty());
}

// Leaving "Mehrere" keeps the layer the user selected, whichever place it has,
// and the layer panel goes on showing that layer's colour mode.
TEST_F(LasGL3dView, LeavingMultipleFilesKeepsTheSelectedLayer) {
  const TLasViewColorMode aeMode[] = {lcClass, lcIntensity, lcReturn};
  for (int iSel = 0; iSel < 3; ++iSel) {
    v->xListLasViewFile->SetMultiple(true);
    std::vector<TLasViewFileLas*> ax;
    for (int i = 0; i < 3; ++i) {
      auto x = xLflF(QStringLiteral("f%1.las").arg(i), axLineF(5), 0, false);
      x->xFd.fShowNow = true;
      ax.push_back(xLayerOfF(v, axLfl, std::move(x)));
      ASSERT_NE(ax.back(), nullptr);
    }
    // each layer in a mode of its own, chosen in the panel
    for (int i = 0; i < 3; ++i) {
      v->xListLasViewFile->SetLvfSelected(ax[size_t(i)]);
      v->frProp->arbtMode[aeMode[i]]->click();
      ASSERT_EQ(ax[size_t(i)]->LasViewColorMode(), aeMode[i]);
    }
    v->xListLasViewFile->SetLvfSelected(ax[size_t(iSel)]);
    v->xListLasViewFile->SetMultiple(false);
    ASSERT_EQ(v->xListLasViewFile->iCountF(), 1) << iSel;
    EXPECT_EQ((*v->xListLasViewFile)[0], ax[size_t(iSel)]) << iSel;
    EXPECT_EQ(v->xListLasViewFile->LvfSelected(), ax[size_t(iSel)]) << iSel;
    EXPECT_TRUE(v->frProp->arbtMode[aeMode[iSel]]->isChecked()) << iSel;
    v->xListLasViewFile->LayersTrimP(0);
    EXPECT_EQ(v->xListLasViewFile->iCountF(), 0);
  }
}

TEST_F(LasGL3dView, DisplayThinningShowsEveryNthPointUnlessTheLoaderThinned) {
  struct TCase {
    uint64_t iBudget;
    uint32_t iLoadModulo;
    uint32_t iMod;
    std::vector<float> adX;  // x of the first shown points
  } axCases[] = {{50, 0, 3, {0, 3, 6}}, {120, 0, 0, {0, 1, 2}}, {50, 2, 0, {0, 1, 2}}};
  for (const TCase& c : axCases) {
    v->iPntShowMaxSetting = c.iBudget;
    xHost.asInfo.clear();
    auto a = axLineF(120);
    for (int i = 0; i < 120; ++i) a[size_t(i)] = {i * 100, 0, 0, 0, 0, 0};
    auto x = xLflF("t.las", a);
    x->Vkd().iLoadModulo = c.iLoadModulo;
    TLasViewFileLas* l = xLayerOfF(v, axLfl, std::move(x));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->iPntShowMod, c.iMod);
    // thinned for the display: the status line says so, with the file and the step
    EXPECT_EQ(xHost.asInfo.filter("[t.las]: jeder 3. Punkt").size(), c.iMod ? 1 : 0) << xHost.asInfo.join(" / ").toStdString();
    l->PointsAddP(0);
    const TKqPoints* g = l->xListPgF().axItems.back()->xGPoints;
    ASSERT_EQ(g->iCountF(), c.iMod ? 40u : 120u);
    const TKqVec3d o = g->xPositionF();
    for (size_t i = 0; i < c.adX.size(); ++i) EXPECT_NEAR(g->xPositionsF()[i].x + o.x, c.adX[i], 1e-4);
    EXPECT_EQ(g->xColorsF().size(), g->iCountF());
    delete l;
  }
}

TEST_F(LasGL3dView, ColourModeComesFromThePointsOrTheLastModeOfTheFile) {
  struct TCase {
    TPntSpec p;
    TLasViewColorMode e;
  } axCases[] = {{{0, 0, 0, 0, 0, 0xFF102030}, lcRgb},
                 {{0, 0, 0, 3, 0, 0}, lcClass},
                 {{0, 0, 0, 0, 9, 0}, lcIntensity},
                 {{0, 0, 0, 0, 0, 0}, lcCoordZ}};
  int i = 0;
  for (const TCase& c : axCases) {
    std::vector<TPntSpec> a(4, c.p);
    for (int k = 0; k < 4; ++k) a[size_t(k)].X = k;
    TLasViewFileLas* l = xLayerF(QStringLiteral("m%1.las").arg(i++), a);
    l->PointsAddP(0);
    EXPECT_EQ(l->LasViewColorMode(), c.e);
  }
  // Recolouring remembers the mode per file name; the file shown again starts in it.
  TLasViewFileLas* l = xLayerF("m3.las", {{1, 1, 1}, {2, 2, 2}});
  l->PointsAddP(0);
  l->SetLasViewColorMode(lcIntensity);
  delete l;
  l = xLayerF("m3.las", {{1, 1, 1}, {2, 2, 2}});
  l->PointsAddP(0);
  EXPECT_EQ(l->LasViewColorMode(), lcIntensity);
}

TEST_F(LasGL3dView, ComparisonPairsPointsByIndexOrByPositionAroundAnInsertedPoint) {
  v->xListLasViewFile->SetMultiple(true);
  v->frProp->cbxFileSync->setChecked(true);
  std::vector<TPntSpec> a;
  for (int i = 0; i < 8; ++i) a.push_back({i * 10, i, 0});
  std::vector<TPntSpec> b = a;
  b.insert(b.begin() + 3, TPntSpec{999, 999, 5});
  TLasViewFileLas* la = xLayerF("ref.las", a);
  la->PointsAddP(0);
  TLasViewFileLas* lb = xLayerF("own.las", b);
  lb->PointsAddP(0);
  v->xListLasViewFile->SetLvfSelected(lb);
  v->frProp->xlbxFiles->setCurrentRow(1);
  ASSERT_EQ(v->frProp->xLvfRefF(), la);
  struct TCase {
    bool fPosFix;
    std::vector<int> aiShown;  // own indices left visible
  } axCases[] = {{true, {3}}, {false, {3, 4, 5, 6, 7, 8}}};
  for (const TCase& c : axCases) {
    TLasColorizer* xLc = lb->xLcF();
    xLc->fColorRefCalc = true;
    xLc->fColorRefPosFix = c.fPosFix;
    xLc->fColorRefDropEqualXyz = true;
    lb->PropApplyP();
    const auto& ax = lb->xListPgF().axItems[0]->xGPoints->xColorsF();
    ASSERT_EQ(ax.size(), 9u);
    std::vector<int> aiShown;
    for (int i = 0; i < 9; ++i)
      if (ax[size_t(i)].a != 0) aiShown.push_back(i);
    EXPECT_EQ(aiShown, c.aiShown) << c.fPosFix;
  }
  EXPECT_GT(xHost.iBigFileWarn, 0);
}

// "Umrandung" unticked: the boxes stay hidden when a layer's file comes again
// from the pool (another file selected, a stored view, the cut's end), when
// its data is drawn anew, and for a file added later; ticked, all show again.
TEST_F(LasGL3dView, AnUntickedBoxStaysHiddenThroughUpdatesAndNewLayers) {
  TLasViewFileLas* a = xLayerF("a.las", axLineF(10));
  ASSERT_TRUE(a->xBorderF()->fEdgesDrawnF());
  v->frControl->cbxBoundingBox->setChecked(false);
  EXPECT_FALSE(a->xBorderF()->fEdgesDrawnF());
  v->xListLasViewFile->LasAddOrUpdateP(axLfl.back().get());
  EXPECT_FALSE(a->xBorderF()->fEdgesDrawnF());
  a->DataRefreshP();
  EXPECT_FALSE(a->xBorderF()->fEdgesDrawnF());
  TLasViewFileLas* b = xLayerF("b.las", axLineF(5));
  EXPECT_FALSE(b->xBorderF()->fEdgesDrawnF());
  v->frControl->cbxBoundingBox->setChecked(true);
  EXPECT_TRUE(a->xBorderF()->fEdgesDrawnF());
  EXPECT_TRUE(b->xBorderF()->fEdgesDrawnF());
}

// Comparing a file that has none before it colours it plainly; nothing for the
// user to do, so no warning.
TEST_F(LasGL3dView, ComparingTheFirstFileWarnsNothing) {
  TLasViewFileLas* l = xLayerF("only.las", axLineF(5));
  l->PointsAddP(0);
  xSink.xEntries.clear();
  l->xLcF()->fColorRefCalc = true;
  l->PropApplyP();
  EXPECT_EQ(xSink.xTexts().filter("3d ref file not found").size(), 1);
  for (const TLogEntry& e : xSink.xEntries) EXPECT_LT(e.eLt, ltWarning) << e.sText.toStdString();
}

TEST_F(LasGL3dView, ANewerNearSearchWinsOverOneStillRunningAndAGoneLayerGetsNoResult) {
  TLasViewFileLas* l = xLayerF("n.las", axLineF(50));
  const TKqVec3d xPos{1, 0.5, 0.1};  // point 1 in real units
  // A pick among all points, then, while it still runs, a pick of point 1:
  // the list answers the last pick, also once the first search has ended too.
  l->PointsNearGetP({0, 0, 0}, {100, 100, 100});
  EXPECT_TRUE(l->fNearSearchRunningF());
  l->PointsNearGetP(xPos, {0.01, 0.01, 0.01});
  EXPECT_TRUE(l->fNearSearchRunningF());
  QDeadlineTimer xDl(20000);
  while (l->fNearSearchRunningF() && !xDl.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_FALSE(l->fNearSearchRunningF());
  QThreadPool::globalInstance()->waitForDone(20000);
  QCoreApplication::processEvents();
  ASSERT_EQ(l->LpaNear().iCountF(), 1);
  EXPECT_EQ(l->LpaNear()[0].X, 100);
  EXPECT_TRUE(l->xPointsNearF()->fVisible);
  EXPECT_EQ(l->xPointsNearF()->xColorsF()[0], (TKqRgba8{0, 255, 0, 77}));
  // A search whose layer goes before it ends delivers nothing.
  l->PointsNearGetP({0, 0, 0}, {100, 100, 100});
  delete l;
  QThreadPool::globalInstance()->waitForDone(20000);
  QCoreApplication::processEvents();
}

// A pick among more points than the search takes: the status line says that
// only the first are picked; a pick of few says nothing.
TEST_F(LasGL3dView, APickAmongTooManyPointsSaysSo) {
  TLasViewFileLas* l = xLayerF("dense.las", axLineF(150));
  for (const auto& [xDist, fTooMany] : {std::pair{TKqVec3d{0.01, 0.01, 0.01}, false}, {TKqVec3d{1000, 1000, 1000}, true}}) {
    xHost.asInfo.clear();
    l->PointsNearGetP({1, 0.5, 0.1}, xDist);
    QDeadlineTimer xDl(20000);
    while (l->fNearSearchRunningF() && !xDl.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(l->fNearSearchRunningF());
    EXPECT_EQ(l->LpaNear().iCountF() > 100, fTooMany);
    EXPECT_EQ(xHost.asInfo.filter("Mehr als 100 Punkte in der Nähe").size(), fTooMany ? 1 : 0)
        << xHost.asInfo.join(" / ").toStdString();
  }
}

TEST_F(LasGL3dView, FarCoordinatesKeepTheirPlaceAndTheLayoutTextNamesEveryPlacement) {
  TLasViewFileLas* l = xLayerF("far.las", {{0, 0, 0}, {1, 1, 1}, {250, 3, 7}}, 5000000);
  l->PointsAddP(0);
  const TKqPoints* g = l->xListPgF().axItems[0]->xGPoints;
  for (int i = 0; i < 3; ++i) {
    const TKqVec3d xVertex = g->xLocalToAbsoluteF(TKqVec3d(g->xPositionsF()[size_t(i)]));
    const TKqVec3d xExact = v->cubeData->xLocalToAbsoluteF(l->xPntToSceneF(l->xVkdF().xPoints[i]));
    ExpectNear(xVertex, xExact, 1e-5);
    EXPECT_LT(std::abs(g->xPositionsF()[size_t(i)].x), 10.f);
  }
  const QString s = v->sLayoutToTextF();
  EXPECT_TRUE(s.startsWith("Base=")) << s.toStdString();
  EXPECT_TRUE(s.contains("  F[far.las]=")) << s.toStdString();
  EXPECT_TRUE(s.contains("[M][S]\r    border=")) << s.toStdString();
  EXPECT_TRUE(s.contains("  CamBase=")) << s.toStdString();
  EXPECT_TRUE(s.endsWith("\r")) << s.toStdString();
  // The border box sits in the middle of the points and spans them.
  const auto axC = l->xBorderF()->axBoxCornersAbsoluteF();
  TKqVec3d xLo = axC[0], xHi = axC[0];
  for (const TKqVec3d& c : axC)
    for (int a = 0; a < 3; ++a) xLo[a] = std::min(xLo[a], c[a]), xHi[a] = std::max(xHi[a], c[a]);
  const TKqVec3d p0 = v->cubeData->xLocalToAbsoluteF(l->xPntToSceneF(l->xVkdF().xPoints[0]));
  const TKqVec3d p2 = v->cubeData->xLocalToAbsoluteF(l->xPntToSceneF(l->xVkdF().xPoints[2]));
  ExpectNear(xLo, p0, 1e-6);
  ExpectNear(xHi, p2, 1e-6);
}

TEST(LasSceneVector, TextsAxesBoxesAndSizes) {
  EXPECT_EQ(sVectorToStrF({1234.5, 0, -2.25}), "[1,234.500|0.000|-2.250]");
  TKqVec3d x{9, 9, 9};
  EXPECT_TRUE(fStrToVectorF("[1,234.5|2|3]", x));
  EXPECT_EQ(x, TKqVec3d(1234.5, 2, 3));
  for (const char* s : {"", "abc", "[1|2]"}) {
    TKqVec3d y{9, 9, 9};
    EXPECT_FALSE(fStrToVectorF(s, y)) << s;
    EXPECT_EQ(y, TKqVec3d(9, 9, 9));
  }
  const std::pair<QChar, TVectorPart> axChars[] = {{u'x', vpX}, {u'Y', vpY}, {u'z', vpZ}, {u'v', vpW}, {u'w', vpNone}};
  for (auto [c, e] : axChars) EXPECT_EQ(eVectorPartOfCharF(c), e);
  const std::pair<const char*, TVectorPart> axStrs[] = {{"y", vpY}, {"W", vpW}, {"", vpW}, {"Q", vpW}};
  for (auto [s, e] : axStrs) EXPECT_EQ(eVectorPartOfStrF(s), e);
  TKqScene xScene;
  auto* c = new TKqDummyCube(xScene.xObjectsF());
  struct TCase {
    TKqVec3d v, xSize, xScale;
  } axCases[] = {{{4, 2, 1}, {4, 4, 4}, {1, 0.5, 0.25}},
                 {{0, 3, NAN}, {1, 1, 1}, {1, 3, 1}},
                 {{INFINITY, 0, 2}, {1, 1, 1}, {1, 1, 2}}};
  for (const TCase& t : axCases) {
    DummySizeSetP(c, t.v);
    EXPECT_EQ(c->dCubeSizeF(), t.xSize.x);
    EXPECT_EQ(c->xScaleF(), t.xScale);
  }
  EXPECT_EQ(xColor32ToVectorF(0x80FF0000).r, 1.f);
  EXPECT_NEAR(xColor32ToVectorF(0x80FF0000).a, 128 / 255.f, 1e-6);
}

}  // namespace
