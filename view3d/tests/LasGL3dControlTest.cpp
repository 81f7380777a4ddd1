// The 3D control panel and the view's inspection tools offscreen: the
// panel's state and its JSON, the cut tool bar, the pick rules, measuring,
// the slab clip planes, and stored views through a project round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>
#include <QMainWindow>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "../../framework/ui/tests/KqUiTestSupport.h"
#include "KqDockPanel.h"
#include "KqAxisColor.h"
#include "KqExceptions.h"
#include "KqInstance.h"
#include "KqLang.h"
#include "KqNumbers.h"
#include "KqProjStore.h"
#include "KqSceneDirect.h"
#include "KqTermRequest.h"
#include "KqTestSupport.h"
#include "KqVclEditNumTbr.h"
#include "KqVclEditVector.h"
#include "LasGL3dControl.h"
#include "LasGL3dProp.h"
#include "LasNearIndex.h"
#include "LasViewFileLas.h"
#include "LasViewStore.h"
#include "TestKit.h"
#include "ViewTestSupport.h"

namespace {

// The contrast ratio of two colours (1 to 21), from their relative luminance.
double dContrastF(const QColor& a, const QColor& b) {
  const auto dLumF = [](const QColor& c) {
    const auto dLinF = [](double d) { return d <= 0.04045 ? d / 12.92 : std::pow((d + 0.055) / 1.055, 2.4); };
    return 0.2126 * dLinF(c.redF()) + 0.7152 * dLinF(c.greenF()) + 0.0722 * dLinF(c.blueF());
  };
  const double x = dLumF(a), y = dLumF(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Records the files the view asks the shell to show or to select.
struct TShowHost : TTestHost {
  void FileByNameToViewP(const QString& s) override { asShow << s; }
  bool fFileSelectF(const QString& s) override {
    asSelect << s;
    return fListHas;
  }
  QStringList asShow, asSelect;
  bool fListHas = false;  // whether the file list holds the files asked for
};

class LasGL3dControl : public ::testing::Test {
 protected:
  void SetUp() override {
    v = xTestViewInWindowF(xTop, 1100, 760);
    c = v->frControl;
  }
  void TearDown() override {
    QThreadPool::globalInstance()->waitForDone(20000);
    xTop.reset();
    axLfl.clear();
  }
  TLasViewFileLas* xLayerF(const QString& sFn, const std::vector<TPntSpec>& a, double dOffset = 0) {
    return xLayerOfF(v, axLfl, xLflF(sFn, a, dOffset));
  }
  // A file of ten points, 100 m on per letter of its name ("a.las" at 0).
  static std::unique_ptr<TLasFileLoad> xFileF(const char* s) {
    return xLflF(QString::fromLatin1(s), axLineF(10), 100.0 * (s[0] - 'a'));
  }
  // The file list's file, shown with Sync on: told to the view, then its layer comes.
  TLasViewFileLas* xListFileP(std::unique_ptr<TLasFileLoad> x) {
    v->fFileSelectLoadF(x->xFd);
    return xLayerOfF(v, axLfl, std::move(x));
  }
  // Both panels in the user mode, as the settings switch them.
  void UserModeP(TLasUserMode e) {
    c->UserModeChangeP(e, e == lumExpert);
    v->frProp->UserModeChangeP(e, e == lumExpert);
  }
  // A new project in the expert mode, its view "zwei" of a.las and b.las with "Mehrere" (b selected).
  void ViewOfTwoFilesP() {
    v->ProjResetP();
    v->fProjLoadF(TKqJson{{"ViewList", TKqJson::array()}, {"ViewAct", "zwei"}});
    UserModeP(lumExpert);
    v->frProp->cbxMultipleFiles->click();
    for (const char* s : {"a.las", "b.las"}) {
      auto x = xFileF(s);
      x->xFd.fShowNow = true;  // as the view asks for its files
      xLayerOfF(v, axLfl, std::move(x));
    }
  }
  TKqJson xSavedF() {
    TKqJson x = TKqJson::object();
    v->ProjSaveP(x);
    return x;
  }
  // A near search of its own, after the one pick info may have started.
  void NearGetP(TLasViewFileLas* l, const TKqVec3d& xPos, const TKqVec3d& xDist) {
    NearWaitP(l);
    l->PointsNearGetP(xPos, xDist);
    NearWaitP(l);
  }
  // Waits for the near search of the layer to deliver.
  void NearWaitP(TLasViewFileLas* l) {
    QDeadlineTimer xDl(20000);
    while (l->fNearSearchRunningF() && !xDl.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    ASSERT_FALSE(l->fNearSearchRunningF());
  }
  TRecordingSink xSink;
  TShowHost xHost;
  std::unique_ptr<QWidget> xTop;
  TfrTestView* v = nullptr;
  TfrLasGL3dControl* c = nullptr;
  std::vector<std::unique_ptr<TLasFileLoad>> axLfl;
};

void ExpectVec(const TKqVec3d& a, const TKqVec3d& b, double d = 1e-6) {
  EXPECT_NEAR(a.x, b.x, d);
  EXPECT_NEAR(a.y, b.y, d);
  EXPECT_NEAR(a.z, b.z, d);
}

TEST(LasGL3dControlData, JsonKeepsEveryFieldAndReadsBadValuesSafely) {
  TLasGL3dControlData x;
  x.xCamPos = {1234.5, -2, 3};
  x.fBoundingBox = x.fShowAxis = true;
  x.xSelDim = {10, 20, 30};
  x.dCutWidth = 2.5f;
  x.dCamScaleZ = 3;
  TKqJson o = TKqJson::object();
  x.JsonSaveP(o);
  EXPECT_EQ(o["CutDirection"], "W");  // cut off
  EXPECT_EQ(o["CamPos"], "[1,234.500|-2.000|3.000]");
  EXPECT_FALSE(o.contains("DataGrid"));
  EXPECT_EQ(o.begin().key(), "BoundingBox");
  TLasGL3dControlData y;
  y.JsonLoadP(&o);
  EXPECT_EQ(y.xCamPos, x.xCamPos);
  EXPECT_EQ(y.xSelDim, x.xSelDim);
  EXPECT_TRUE(y.fBoundingBox && y.fShowAxis && !y.fRangeSel);
  EXPECT_EQ(y.dCutWidth, 2.5f);
  EXPECT_EQ(y.dCamScaleZ, 3.f);
  // Cut directions of any case; anything else is off.
  const std::pair<const char*, TVectorPart> axDir[] = {{"w", vpW}, {"", vpW}, {"Q", vpW}, {"y", vpY}, {"X", vpX}};
  for (const auto& [s, e] : axDir) {
    TKqJson j = {{"CutDirection", s}, {"VPos", "abc"}, {"SelDim", ""}};
    TLasGL3dControlData z;
    z.xVPos = {7, 8, 9};
    z.xSelDim = {1, 2, 3};
    z.eVpCutDirection = vpZ;
    z.JsonLoadP(&j);
    EXPECT_EQ(z.eVpCutDirection, e) << s;
    EXPECT_EQ(z.xVPos, TKqVec3d(7, 8, 9));  // unreadable: unchanged
    EXPECT_EQ(z.xSelDim, TKqVec3d(1, 2, 3));
    EXPECT_FALSE(z.fBoundingBox);
    EXPECT_EQ(z.dCamSceneScale, 0.f);
  }
  TLasGL3dControlData w;
  w.xCamPos = {5, 5, 5};
  w.JsonLoadP(nullptr);
  EXPECT_EQ(w.xCamPos, TKqVec3d(5, 5, 5));
}

TEST_F(LasGL3dControl, StateRestoresTheCutByItsActionOnlyWhenItChanges) {
  xLayerF("a.las", axLineF(20));
  int iX = 0, iZ = 0;
  QObject::connect(c->acCutX, &QAction::triggered, c, [&] { ++iX; });
  QObject::connect(c->acCutZ, &QAction::triggered, c, [&] { ++iZ; });
  TLasGL3dControlData x = c->LasGL3dData();
  EXPECT_EQ(x.eVpCutDirection, vpW);
  x.eVpCutDirection = vpX;
  c->SetLasGL3dData(x);
  EXPECT_EQ(iX, 1);
  EXPECT_TRUE(c->acCutX->isChecked());
  EXPECT_TRUE(c->pnlCutDetail->isVisibleTo(c));
  EXPECT_FALSE(c->cbxPickX->isEnabled());
  c->SetLasGL3dData(x);  // X already checked: nothing runs
  EXPECT_EQ(iX, 1);
  x.eVpCutDirection = vpZ;
  c->SetLasGL3dData(x);
  EXPECT_EQ(iZ, 1);
  EXPECT_EQ(v->GLPlaneCut->xDirectionF(), TKqVec3d(0, 0, 1));
  EXPECT_EQ(v->GLPlaneCut->xUpF(), TKqVec3d(1, 0, 0));
  // The cut plane spans the data range times 1.4 (Z: y by x).
  EXPECT_NEAR(v->GLPlaneCut->dWidthF(), 1.4 * 9.5, 1e-9);
  EXPECT_NEAR(v->GLPlaneCut->dHeightF(), 1.4 * 19, 1e-9);
  // "y" read from a stored state runs the Y cut; "W" turns it off.
  TKqJson j = {{"CutDirection", "y"}};
  x.JsonLoadP(&j);
  c->SetLasGL3dData(x);
  EXPECT_TRUE(c->acCutY->isChecked());
  EXPECT_EQ(v->GLPlaneCut->xDirectionF(), TKqVec3d(0, 1, 0));
  x.eVpCutDirection = vpW;
  c->SetLasGL3dData(x);
  EXPECT_TRUE(c->acCutOff->isChecked());
  EXPECT_FALSE(c->pnlCutDetail->isVisibleTo(c));
  EXPECT_TRUE(c->cbxPickX->isEnabled());
  // Camera values go to the camera and come back from it.
  x.dCamFocalLength = 60;
  x.dCamScaleZ = 2;
  x.xCamPos = {10, -20, 30};
  c->SetLasGL3dData(x);
  EXPECT_EQ(v->cam->dFocalLength, 60);
  EXPECT_EQ(v->cubeData->xScaleF().z, 2);
  ExpectVec(v->cam->xPositionF(), {10, -20, 30});
  v->cam->dDepthOfView = 777;
  c->ControlUpdateCamP();
  EXPECT_EQ(c->LasGL3dData().dCamDephtOfView, 777.f);
  EXPECT_FALSE(c->fInUpd);
}

TEST_F(LasGL3dControl, PanelRulesPickAxesToolBarZScaleAndWidths) {
  // At most one pick axis is left out.
  c->cbxPickZ->setChecked(false);
  c->cbxPickY->setChecked(false);
  c->cbxPickAxisClick(c->cbxPickY);
  EXPECT_TRUE(c->cbxPickZ->isChecked());
  EXPECT_TRUE(c->cbxPickX->isChecked());
  // The range tool bar sits right, within 20 .. 99.
  for (const auto& [iPlus, iLeft] : {std::pair{60, 60}, {10, 20}, {300, 99}})
    EXPECT_EQ(TfrLasGL3dControl::iRangeSelToolLeftF(100 + iPlus, 100), iLeft) << iPlus;
  // A double click on the z scale's caption sets the data cube's z scale to 1.
  c->xFrCamScaleZ->SetValueNum(3);
  EXPECT_EQ(v->cubeData->xScaleF().z, 3);
  QMouseEvent e(QEvent::MouseButtonDblClick, {2, 2}, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(c->xFrCamScaleZ->lbValue, &e);
  EXPECT_EQ(v->cubeData->xScaleF().z, 1);
  // Camera edits as made at the start.
  EXPECT_EQ(c->xFrCamSceneScale->Caption(), "Zoom");
  EXPECT_EQ(c->xFrCamSceneScale->Step(), 0.001);
  EXPECT_EQ(c->xFrCamDephtOfView->Step(), 10);
  // Width per user mode; expert mode before it was ever sized takes the simple width.
  c->UserModeChangeP(lumExpert, true);
  EXPECT_TRUE(c->pnlExpert->isVisibleTo(c));
  c->UserModeChangeP(lumSimple, false);
  EXPECT_FALSE(c->pnlExpert->isVisibleTo(c));
  EXPECT_FALSE(c->cbxRotate->isVisibleTo(c));
  EXPECT_EQ(c->aiWidth[lumSimple], c->width());
}

// A cut belongs to its project and to the expert mode, whose buttons end it:
// the simple mode shows none, and the expert mode shows it again.
TEST_F(LasGL3dControl, ACutEndsWithItsProjectAndWaitsOutTheSimpleMode) {
  c->UserModeChangeP(lumExpert, true);
  xLayerF("a.las", axLineF(20));
  c->acCutZ->trigger();
  ASSERT_EQ(c->eCutDirectionF(), vpZ);
  v->ProjResetP();
  EXPECT_EQ(c->eCutDirectionF(), vpW);
  EXPECT_FALSE(c->pnlCutDetail->isVisibleTo(c));
  xLayerF("b.las", axLineF(20));
  c->acCutX->trigger();
  ASSERT_EQ(c->eCutDirectionF(), vpX);
  c->UserModeChangeP(lumSimple, false);
  EXPECT_EQ(c->eCutDirectionF(), vpW);
  EXPECT_FALSE(c->pnlCutDetail->isVisibleTo(c));
  EXPECT_TRUE(c->cbxPickX->isEnabled());
  // the view held it: the expert mode shows it again
  c->UserModeChangeP(lumExpert, true);
  EXPECT_EQ(c->eCutDirectionF(), vpX);
}

TEST_F(LasGL3dControl, PickRadiusStepsStopAtTheLimitsAndAxesCanBeUnbounded) {
  TLasViewFileLas* l = xLayerF("a.las", axLineF(20));  // scale 0.01
  c->cbxPickInfo->setChecked(true);
  v->PickRadiusSetP(99.99);
  v->PickRadiusStepP(true);
  EXPECT_NEAR(v->dPickInfoRadius, 99.99 * 1.05, 1e-9);
  v->PickRadiusStepP(true);  // at or above 100: no change
  EXPECT_NEAR(v->dPickInfoRadius, 99.99 * 1.05, 1e-9);
  v->PickRadiusSetP(0.0011);
  v->PickRadiusStepP(false);
  EXPECT_NEAR(v->dPickInfoRadius, 0.0011 * 0.95, 1e-12);
  v->PickRadiusSetP(0.0009);  // below a tenth of the scale factor: the scale factor
  v->PickRadiusStepP(false);
  EXPECT_EQ(v->dPickInfoRadius, 0.01);
  EXPECT_EQ(c->lbInfoRadius->text(), "0.01000");
  // The unchecked axis is unbounded; the open cut panel bounds all three.
  v->PickRadiusSetP(0.5);
  v->PickRadiusAxesSetP();
  ExpectVec(v->xPickInfoRadius, {0.5, 0.5, 2147483648.0});
  c->acCutX->trigger();
  v->PickRadiusAxesSetP();
  ExpectVec(v->xPickInfoRadius, {0.5, 0.5, 0.5});
  NearWaitP(l);
  // Without a LAS layer the radius cannot be set.
  delete l;
  EXPECT_THROW(v->PickRadiusSetP(3), EAbort);
}

TEST_F(LasGL3dControl, MarksOneTwoThenANewOneWithConstraintsAndRealDistance) {
  // Scale 0.01 on x and y, 0.001 on z: the distance is in real units.
  std::vector<TPntSpec> a = axLineF(120);
  TLasViewFileLas* l = xLayerF("m.las", a);
  l->xVkdF().xHeader.z_scale_factor = 0.001;
  c->cbxPickInfo->setChecked(true);
  NearGetP(l, {0, 0, 0}, {1000, 1000, 1000});  // every point: the search stops at 101
  ASSERT_EQ(l->LpaNear().iCountF(), 101);
  EXPECT_TRUE(c->xclPickInfo->isVisibleTo(c));
  EXPECT_EQ(c->xclPickInfo->count(), 101);
  EXPECT_EQ(c->asPickInfoItemF(1), QStringList({"1.00", "0.50", "0.010"}));
  v->PickHintShowP({});
  EXPECT_EQ(c->lbPickInfoHint->text(), "\"s\" um Auswahlpunkte zu iterieren (101++ Gewählt)");
  // First click: mark 1 on point 0; stepping moves the line's end.
  v->MeasureClickP();
  EXPECT_TRUE(v->xMeas1.fActive);
  EXPECT_FALSE(v->xMeas2.fActive);
  v->viewKeyDown(Qt::Key_S, Qt::NoModifier);
  v->viewKeyDown(Qt::Key_S, Qt::NoModifier);
  EXPECT_EQ(l->iLpaNearActive, 2);
  EXPECT_EQ(c->xclPickInfo->currentRow(), 2);
  // Point 2 is (2, 1, 0.02) real away from point 0.
  EXPECT_EQ(c->edInfoDist->text(), sFormatXDF(l->xVkdF().xHeader, std::sqrt(4 + 1 + 0.0004), 0));
  // Constraint keys toggle one axis at a time.
  v->viewKeyDown(Qt::Key_X, Qt::NoModifier);
  EXPECT_EQ(v->xMeasDir, (std::array<float, 4>{1, 0, 0, 0}));
  EXPECT_EQ(c->edInfoDist->text(), "2.00");
  EXPECT_TRUE(c->lbPickInfoHint->text().startsWith("1✔ Eingeschränkt: X")) << c->lbPickInfoHint->text().toStdString();
  v->viewKeyDown(Qt::Key_V, Qt::NoModifier);
  EXPECT_EQ(v->xMeasDir, (std::array<float, 4>{0, 0, 0, 1}));
  v->viewKeyDown(Qt::Key_V, Qt::NoModifier);
  EXPECT_EQ(v->xMeasDir, (std::array<float, 4>{0, 0, 0, 0}));
  v->viewKeyDown(Qt::Key_Y, Qt::NoModifier);
  EXPECT_EQ(c->edInfoDist->text(), "1.00");
  ASSERT_NE(v->xMeasLines, nullptr);
  EXPECT_EQ(v->xMeasLines->xNodesF().size(), 2u);
  EXPECT_TRUE(v->xMeasLines->fVisible);
  // Second click: mark 2; keys no longer constrain.
  v->MeasureClickP();
  EXPECT_TRUE(v->xMeas2.fActive);
  EXPECT_EQ(v->xMeas2.xPnt.X, 200);
  v->viewKeyDown(Qt::Key_Z, Qt::NoModifier);
  EXPECT_EQ(v->xMeasDir, (std::array<float, 4>{0, 1, 0, 0}));
  EXPECT_TRUE(c->lbPickInfoHint->text().startsWith("1✔ 2✔ ")) << c->lbPickInfoHint->text().toStdString();
  // Third click: a new first mark, the second cleared.
  v->viewKeyDown(Qt::Key_S, Qt::ShiftModifier);
  v->MeasureClickP();
  EXPECT_TRUE(v->xMeas1.fActive);
  EXPECT_FALSE(v->xMeas2.fActive);
  EXPECT_EQ(v->xMeas1.xPnt.X, 100);
  // Pick info off hides the line and the distance.
  c->cbxPickInfo->setChecked(false);
  EXPECT_FALSE(v->xMeasLines->fVisible);
  EXPECT_TRUE(c->edInfoDist->text().isEmpty());
  EXPECT_FALSE(c->xclPickInfo->isVisibleTo(c));
}

// The pick list scrolls with the panel's controls: filled, it holds the window no
// taller (a short screen keeps the window whole); in a tall panel it takes the
// height the controls leave, in a short one it keeps its rows and scrolls into sight.
TEST_F(LasGL3dControl, PickListTakesTheRoomLeftAndHoldsTheWindowNoTaller) {
  TLasViewFileLas* l = xLayerF("r.las", axLineF(120));
  auto* xScroll = qobject_cast<QScrollArea*>(c->pnlScroll->parentWidget()->parentWidget());
  ASSERT_TRUE(xScroll);
  c->cbxPickInfo->click();
  ASSERT_TRUE(c->xclPickInfo->isHidden());
  const int iLeastBefore = c->minimumSizeHint().height();
  NearGetP(l, {0, 0, 0}, {1000, 1000, 1000});
  ASSERT_EQ(c->xclPickInfo->count(), 101);
  QCoreApplication::processEvents();
  EXPECT_LE(c->minimumSizeHint().height(), iLeastBefore) << "the list raised the panel's least height";
  // a short panel: the list keeps its rows below the controls, scrolled into sight
  xTop->resize(1100, 420);
  QCoreApplication::processEvents();
  c->cbxPickInfo->click();  // off: the list goes
  ASSERT_TRUE(c->xclPickInfo->isHidden());
  c->cbxPickInfo->click();
  NearGetP(l, {0, 0, 0}, {1000, 1000, 1000});
  const auto rListF = [&] {
    return QRect(c->xclPickInfo->mapTo(xScroll->viewport(), QPoint(0, 0)), c->xclPickInfo->size());
  };
  QDeadlineTimer xDl(10000);
  while (!xScroll->viewport()->rect().contains(rListF()) && !xDl.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(xScroll->viewport()->rect().contains(rListF()))
      << rListF().top() << ".." << rListF().bottom() << " in " << xScroll->viewport()->height();
  EXPECT_GE(c->xclPickInfo->height(), 120);
  EXPECT_GT(xScroll->verticalScrollBar()->maximum(), 0);
  // a tall panel: no scrolling, the list takes what the controls leave
  xTop->resize(1100, 1500);
  xDl = QDeadlineTimer(10000);
  while (xScroll->verticalScrollBar()->maximum() > 0 && !xDl.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(xScroll->verticalScrollBar()->maximum(), 0);
  EXPECT_GT(c->xclPickInfo->height(), 300);
}

TEST_F(LasGL3dControl, SlabClipPlanesFollowTheWidthAndCutOffEnablesNone) {
  xLayerF("a.las", axLineF(20));
  TKqRenderContext x;
  v->CutRenderP(x);
  EXPECT_FALSE(x.afClipOn[0] || x.afClipOn[1]);
  EXPECT_FALSE(v->GLPlaneCut->fVisible);
  c->acCutX->trigger();
  c->cbxCutTestPlane->setChecked(true);
  v->CutRenderP(x);
  EXPECT_FALSE(x.afClipOn[0] || x.afClipOn[1]);  // the test plane alone
  EXPECT_TRUE(v->GLPlaneCut->fVisible);
  EXPECT_EQ(v->GLPlaneCut->iIndexF(), int(v->GLDirectOpenGL1->xChildrenF().size()) - 1);
  c->cbxCutTestPlane->setChecked(false);
  const struct {
    double w;
    TKqVec4d a, b;
  } axCases[] = {{4, {1, 0, 0, 0}, {-1, 0, 0, 4}}, {-3, {1, 0, 0, 3}, {-1, 0, 0, 0}}, {0, {1, 0, 0, 0}, {-1, 0, 0, 1e-6}}};
  for (const auto& t : axCases) {
    c->frCutWidth->SetValueNum(t.w);
    TKqRenderContext y;
    v->CutRenderP(y);
    ASSERT_TRUE(y.afClipOn[0] && y.afClipOn[1]);
    EXPECT_FALSE(v->GLPlaneCut->fVisible);
    for (int k = 0; k < 2; ++k) {
      const TKqVec4d& p = y.axClipLocal[size_t(k)];
      const TKqVec4d& q = k == 0 ? t.a : t.b;
      EXPECT_NEAR(p.x, q.x, 1e-12) << t.w;
      EXPECT_NEAR(p.y, q.y, 1e-12) << t.w;
      EXPECT_NEAR(p.z, q.z, 1e-12) << t.w;
      EXPECT_NEAR(p.w, q.w, 1e-12) << t.w;
    }
  }
  // The turn angle turns the plane about its up vector.
  c->frCutTurnAngle->SetValueNum(90);
  TKqRenderContext z;
  v->CutRenderP(z);
  EXPECT_NEAR(std::abs(z.axClipLocal[0].y) + std::abs(z.axClipLocal[0].z), 1, 1e-9);
  c->acCutOff->trigger();
  TKqRenderContext o;
  v->CutRenderP(o);
  EXPECT_FALSE(o.afClipOn[0] || o.afClipOn[1]);
}

TEST_F(LasGL3dControl, RangeBoxStartsOnceALayerIsSelectedAndResizesByDrag) {
  // A first click without a layer leaves the dimensions for later.
  c->cbxRangeSel->click();
  EXPECT_FALSE(c->fCutInitDone);
  EXPECT_TRUE(c->pnlRangeSelDetail->isVisibleTo(c));
  c->cbxRangeSel->click();
  xLayerF("a.las", axLineF(20));  // range 19 × 9.5 × 1.9
  c->cbxRangeSel->click();
  EXPECT_TRUE(c->fCutInitDone);
  const TAffineVector& d = c->frEditRangeSelDim->ValueCoordinates();
  EXPECT_FLOAT_EQ(d[0], 10);
  EXPECT_FLOAT_EQ(d[1], 1.6f * 9.5f);
  EXPECT_FLOAT_EQ(d[2], 1.4f * 1.9f);
  ExpectVec(v->cxCut->xSizeF(), {10, 1.6 * 9.5, 1.4 * 1.9}, 1e-5);
  EXPECT_TRUE(v->cxCut->fVisible);
  EXPECT_TRUE(v->CutIsSelected());
  EXPECT_NEAR(v->cxCut->xMaterial.xFront.xDiffuse.a, 0.7, 1e-6);
  EXPECT_NEAR(v->cxCut->xMaterial.xBack.xAmbient.r, 210 / 255.0, 1e-6);
  v->CutDragP({2, -1, 5});
  ExpectVec(v->cxCut->xSizeF(), {12, 1.6 * 9.5 - 1, 1.4 * 1.9}, 1e-5);
  EXPECT_FLOAT_EQ(c->frEditRangeSelDim->ValueCoordinates()[0], 12);
  // Locking the size lets go of the box.
  c->acRangeSelSizeLock->trigger();
  EXPECT_FALSE(v->CutIsSelected());
  EXPECT_NEAR(v->cxCut->xMaterial.xFront.xDiffuse.a, 0.5, 1e-6);
  c->cbxRangeSel->click();
  EXPECT_FALSE(v->cxCut->fVisible);
  EXPECT_FALSE(c->cbxRangeSelViewOnly->isChecked());
}

TEST_F(LasGL3dControl, ClipboardActionsAndThePanelLeavingItAlone) {
  TLasViewFileLas* l = xLayerF("a.las", axLineF(20), 1000);
  c->cbxPickInfo->setChecked(true);
  NearGetP(l, {1001, 1000.5, 1000.1}, {0.01, 0.01, 0.01});
  ASSERT_EQ(c->xclPickInfo->count(), 1);
  c->xclPickInfo->setCurrentRow(0);
  c->acPointCopyCoord->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "1001.00 1000.50 1000.10");
  c->acPointCopyFull->trigger();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("1001.00 1000.50 1000.10\r\n"));
  c->acLayoutToClipboard->trigger();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Base="));
  // Ctrl+C in the viewer copies the last real coordinate text.
  v->sVecRealCoordLast = QStringLiteral("1|2|3");
  v->viewKeyDown(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "1|2|3");
  // The panel's end leaves what the user copied.
  xTop.reset();
  EXPECT_EQ(QApplication::clipboard()->text(), "1|2|3");
}

// The position field shows the selected layer's place; a value typed there
// or a wheel notch over it moves the layer to exactly the value shown, and
// the old value typed back brings the layer back.
TEST_F(LasGL3dControl, ATypedPositionMovesTheLayerToItAndTheOldValueBack) {
  TLasViewFileLas* l = xLayerF("a.las", axLineF(10), 2000);
  v->cubeData->PositionSetP({-7, 5, -3});
  c->PosInfoUpdateP();
  const TKqVec3d p0 = l->FileCenter()->xPositionF();
  TfrKqEditVector* e = c->frEditVPos;
  const auto xShownF = [&] { return TKqVec3d(e->frX->ValueNum(), e->frY->ValueNum(), e->frZ->ValueNum()); };
  const TKqVec3d r0 = xShownF();
  const auto TypeP = [&](TfrKqEditNum* x, double d) {
    x->edValue->setText(QString::number(d, 'f', 3));
    x->EditCommitP();
    c->PosInfoUpdateP();
  };
  TypeP(e->frZ, r0.z - 10);
  ExpectVec(l->FileCenter()->xPositionF(), p0 - TKqVec3d(0, 0, 10), 1e-3);
  ExpectVec(xShownF(), r0 - TKqVec3d(0, 0, 10), 1e-3);
  TypeP(e->frZ, r0.z);
  ExpectVec(l->FileCenter()->xPositionF(), p0, 1e-3);
  TypeP(e->frX, r0.x + 2.5);
  ExpectVec(l->FileCenter()->xPositionF(), p0 + TKqVec3d(2.5, 0, 0), 1e-3);
  TypeP(e->frX, r0.x);
  // A wheel notch away from the user: one step up.
  const double dStep = e->frY->Step();
  QWheelEvent xWheel(QPointF(5, 5), e->frY->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(e->frY, &xWheel);
  ExpectVec(l->FileCenter()->xPositionF(), p0 + TKqVec3d(0, dStep, 0), 1e-3);
  ExpectVec(c->LasGL3dData().xVPos, r0 + TKqVec3d(0, dStep, 0), 1e-3);
}

// The camera's fields show where the camera is, also far beyond the layers
// (a zoom out, a stored camera over a smaller layer); a layer moved away widens
// their range, so that the same layers and camera read the same whatever the
// order they came in.
TEST_F(LasGL3dControl, TheCameraFieldsShowTheCameraBeyondTheLayersAndFollowAMovedLayer) {
  TLasViewFileLas* l = xLayerF("a.las", axLineF(10), 2000);
  const auto xShownF = [&] {
    TfrKqEditVector* e = c->frEditCamPos;
    return TKqVec3d(e->frX->edValue->text().remove(u',').toDouble(), e->frY->edValue->text().remove(u',').toDouble(),
                    e->frZ->edValue->text().remove(u',').toDouble());
  };
  v->cam->PositionSetP({-25000, 40000, 7});
  c->ControlUpdateCamP();
  ExpectVec(xShownF(), TKqVec3d(-25000, 40000, 7), 0.5);
  ExpectVec(v->cam->xPositionF(), TKqVec3d(-25000, 40000, 7), 0);
  const double dMax = c->frEditCamPos->frX->Max();
  l->FileCenterPositionSetP(l->FileCenter()->xPositionF() + TKqVec3d(0, 0, 900000));
  EXPECT_GT(c->frEditCamPos->frX->Max(), 900000) << "was " << dMax;
}

// A view stored without a selected layer (as older projects hold it) selects
// its first layer, whichever file's read ends first.
TEST_F(LasGL3dControl, AViewStoredWithoutASelectionSelectsItsFirstLayer) {
  const TKqJson xFileA = {{"Filename", "/data/a.las"}, {"Selected", false}};
  const TKqJson xFileB = {{"Filename", "/data/b.las"}, {"Selected", false}};
  const TKqJson xView = {{"Name", "v"}, {"Multiple", true}, {"Files", TKqJson::array({xFileA, xFileB})}};
  v->fProjLoadF({{"ViewAct", "v"}, {"ViewList", TKqJson::array({xView})}});
  EXPECT_EQ(xHost.asShow, QStringList({"/data/a.las", "/data/b.las"}));
  for (const char* s : {"b.las", "a.las"}) {
    auto x = xLflF(QString::fromLatin1(s), axLineF(5), 0, false);
    x->xFd.fShowNow = true;
    xLayerOfF(v, axLfl, std::move(x));
  }
  v->xListViewStore->AssignAfterLoadTickP();
  ASSERT_EQ(v->xListLasViewFile->iCountF(), 2);
  ASSERT_TRUE(v->xListLasViewFile->LvfSelected());
  EXPECT_EQ(v->xListLasViewFile->LvfSelected()->xFileData.sFn, "a.las");
  EXPECT_EQ(v->frProp->xLvfOfRowF(v->frProp->xlbxFiles->currentRow()), v->xListLasViewFile->LvfSelected());
}

// A project's view whose files come in another order than stored: a save before
// the view is applied once more writes them in the stored order, as the panel
// lists them; a file that never comes is named, keeps its entry and marks nothing.
TEST_F(LasGL3dControl, AViewsFilesKeepTheirStoredOrderAndAMissingOneMarksNothing) {
  const auto xFileF = [](const char* s) {
    return TKqJson{{"Filename", s}, {"Selected", false}, {"MultiSel", true}, {"PropSel", true}};
  };
  const TKqJson xView = {
      {"Name", "v"},
      {"Multiple", true},
      {"Files", TKqJson::array({xFileF("/data/a.las"), xFileF("/data/b.las"), xFileF("/data/c.las")})}};
  v->fProjLoadF({{"ViewAct", "v"}, {"ViewList", TKqJson::array({xView})}});
  for (const char* s : {"c.las", "a.las"}) {
    auto x = xLflF(QString::fromLatin1(s), axLineF(5), 0, false);
    x->xFd.fShowNow = true;
    xLayerOfF(v, axLfl, std::move(x));
  }
  const auto asSavedF = [&] {
    TKqJson x = TKqJson::object();
    v->ProjSaveP(x);
    QStringList as;
    for (const TKqJson& f : x["ViewList"][0]["Files"])
      as << QString::fromStdString(f["Filename"].get<std::string>());
    return as;
  };
  const QStringList asAll = {"/data/a.las", "/data/b.las", "/data/c.las"};
  EXPECT_EQ(asSavedF(), asAll);
  EXPECT_EQ(v->frProp->xLvfOfRowF(0)->xFileData.sFn, "a.las");
  EXPECT_EQ(v->frProp->xLvfOfRowF(1)->xFileData.sFn, "c.las");
  // b.las never comes: the view gives up waiting
  const int iMarks = xHost.iProjChanged;
  for (int i = 0; i < TListViewStore::iAssignTicksMax; ++i) v->xListViewStore->AssignAfterLoadTickP();
  EXPECT_FALSE(v->tmViewStoreAssignAfterLoad->isActive());
  EXPECT_TRUE(xSink.xTexts().join(u'\n').contains("files not loaded [/data/b.las]"));
  EXPECT_EQ(xHost.iProjChanged, iMarks) << "a file missing marked the project";
  EXPECT_EQ(asSavedF(), asAll);
}

// The camera of an opened view is the view's from the open on: its file coming
// moves it not, so that a save before the view is applied once more stores the
// camera it opened with, not one reset to the file (whose zoom follows the width
// the window has then).
TEST_F(LasGL3dControl, ASaveBeforeTheViewsFileCameStoresTheViewsCamera) {
  const auto xComeP = [&] {
    auto x = xLflF(QStringLiteral("a.las"), axLineF(20));
    x->xFd.fShowNow = true;
    xLayerOfF(v, axLfl, std::move(x));
  };
  xComeP();
  v->cam->PositionSetP({-31.5, -62.25, 40.125});
  v->cam->dSceneScale = 0.0174;
  c->ControlUpdateCamP();
  TKqJson xProj = TKqJson::object();
  v->ProjSaveP(xProj);
  const TKqJson xStored = xProj["ViewList"][0]["Control"];
  v->ProjResetP();
  v->fProjLoadF(TKqJson::parse(xProj.dump()));
  const int iMarks = xHost.iProjChanged;
  xComeP();
  EXPECT_EQ(xHost.iProjChanged, iMarks);
  TKqJson xSaved = TKqJson::object();
  v->ProjSaveP(xSaved);
  for (const char* sKey : {"CamPos", "CamSceneScale", "CamFocalLength", "CamDephtOfView"})
    EXPECT_EQ(xSaved["ViewList"][0]["Control"][sKey], xStored[sKey]) << sKey;
  v->tmViewStoreAssignAfterLoad->stop();
}

// Every change of what the project stores marks it changed, a drag once
// however long; a click that moves nothing and the recall of a stored view
// by the program mark nothing.
TEST_F(LasGL3dControl, ChangesTheProjectStoresMarkItChanged) {
  xLayerF("a.las", axLineF(10));
  const QPoint xMid(v->view->width() / 2, v->view->height() / 2);
  const struct {
    const char* sWhat;
    std::function<void()> xDo;
    int iMarks;  // -1: at least one
  } axCases[] = {
      {"colour mode", [&] { v->frProp->rbtColorIntensity->click(); }, -1},
      {"wheel zoom", [&] { v->viewMouseWheel(Qt::NoModifier, 120); }, 1},
      {"arrow key turn", [&] { v->viewKeyDown(Qt::Key_Left, Qt::NoModifier); }, 1},
      {"drag turn",
       [&] {
         v->viewMouseDown(Qt::LeftButton, Qt::NoModifier, xMid);
         for (int i = 1; i <= 5; ++i) v->viewMouseMove(Qt::LeftButton, Qt::NoModifier, xMid + QPoint(8 * i, 3 * i));
         v->viewMouseUp(Qt::LeftButton, xMid + QPoint(40, 15));
       },
       1},
      {"click moving nothing",
       [&] {
         v->viewMouseDown(Qt::LeftButton, Qt::NoModifier, xMid);
         v->viewMouseUp(Qt::LeftButton, xMid);
       },
       0},
      {"zoom typed",
       [&] {
         c->xFrCamSceneScale->edValue->setText(QStringLiteral("0.5"));
         c->xFrCamSceneScale->EditCommitP();
       },
       -1},
      {"bounding box", [&] { c->cbxBoundingBox->click(); }, -1},
      {"cut", [&] { c->acCutZ->trigger(); }, -1},
      {"part of changes", [&] { v->frProp->FlagSetP(0, 1, false); }, -1},
      {"view stored", [&] { v->xListViewStore->SetP(QStringLiteral("one"), true); }, -1},
      {"recall by the program",
       [&] {
         v->viewKeyDown(Qt::Key_Up, Qt::NoModifier);
         v->xListViewStore->SetP(QStringLiteral("two"), false);
         v->xListViewStore->SetP(QStringLiteral("one"), false);
       },
       1},  // the key's turn only
  };
  for (const auto& k : axCases) {
    const int n = xHost.iProjChanged;
    k.xDo();
    if (k.iMarks < 0)
      EXPECT_GT(xHost.iProjChanged, n) << k.sWhat;
    else
      EXPECT_EQ(xHost.iProjChanged, n + k.iMarks) << k.sWhat;
  }
}

TEST_F(LasGL3dControl, StoredViewsThroughAProjectRoundTrip) {
  testkit::TempDir xDir;
  TKqProjStore xPs;
  xPs.SetProjFile(QString::fromStdString((xDir / "p.quelt").string()));
  const QString sDataDir = QFileInfo(xPs.ProjFile()).absolutePath() + QStringLiteral("/data/");
  TListViewStore& s = *v->xListViewStore;
  s.xProjStore = &xPs;
  QStringList asAdded, asRemoved;
  s.OnAdded = [&](const QString& x) { asAdded << x; };
  s.OnRemoved = [&](const QString& x) { asRemoved << x; };
  // Layers under the project folder get relative names.
  auto xLayerInF = [&](const QString& sFn, double dOff) {
    auto x = xLflF(sFn, axLineF(10), dOff);
    x->xFd.sFnFull = sDataDir + sFn;
    x->xFd.fShowNow = true;
    return xLayerOfF(v, axLfl, std::move(x));
  };
  TLasViewFileLas* a = xLayerInF("a.las", 0);
  s.SetP(QStringLiteral("one"), true);
  s.SetP(QStringLiteral("three"), true);  // "one" keeps its one file
  v->xListLasViewFile->SetMultiple(true);
  xLayerInF("b.las", 100);
  xLayerInF("c.las", 200);
  a->FileCenter()->PositionSetP({1, 2, 3});
  EXPECT_EQ(s.iCountF(), 2);
  EXPECT_EQ(s[0]->xListFile->size(), 1u);
  EXPECT_EQ(asAdded, QStringList({"one", "three"}));
  TKqJson xProj = TKqJson::object();
  v->ProjSaveP(xProj);
  const TKqJson& xList = xProj["ViewList"];
  ASSERT_EQ(xList.size(), 2u);
  EXPECT_EQ(xList[0]["Name"], "one");
  EXPECT_EQ(xList[1]["Name"], "three");
  EXPECT_EQ(xProj["ViewAct"], "three");
  const TKqJson& xF = xList[1]["Files"];
  ASSERT_EQ(xF.size(), 3u);
  EXPECT_EQ(xF[0]["Filename"], "data/a.las");
  EXPECT_EQ(xF[0]["Filecenter"], "[1.000|2.000|3.000]");
  EXPECT_EQ(xList[1]["Selected"].get<std::string>().rfind("data/", 0), 0u);
  std::vector<std::string> asKeys;
  for (auto it = xList[1].begin(); it != xList[1].end(); ++it) asKeys.push_back(it.key());
  EXPECT_EQ(asKeys, (std::vector<std::string>{"Name", "Multiple", "Selected", "Files", "Control", "Sync"}));

  // Loaded back into the same view: "three" is active again and finds its layers.
  const TKqJson xBack = TKqJson::parse(xProj.dump());
  a->FileCenter()->PositionSetP({9, 9, 9});
  v->fProjLoadF(xBack);
  EXPECT_EQ(s.sViewStore, "three");
  EXPECT_TRUE(s[1]->xListFile->sFnSelected.isEmpty());  // written, not read
  ExpectVec(a->FileCenter()->xPositionF(), {1, 2, 3});
  EXPECT_FALSE(v->frProp->cbxFileSync->isChecked());
  EXPECT_TRUE(v->xListLasViewFile->Multiple());
  EXPECT_EQ(s[1]->xViewStoreFileGetF(sDataDir + "b.las")->xVFileCenter, v->xListLasViewFile->xLvfByNameF(sDataDir + "b.las")->FileCenter()->xPositionF());
  // The one-file view turns sync on and leaves multiple mode, which keeps the
  // last layer; the view's own file is asked of the shell, the others go.
  xHost.asShow.clear();
  s.SetP(QStringLiteral("one"), true);
  EXPECT_TRUE(v->frProp->cbxFileSync->isChecked());
  EXPECT_FALSE(v->xListLasViewFile->Multiple());
  EXPECT_EQ(v->xListLasViewFile->iCountF(), 0);
  EXPECT_EQ(xHost.asShow, QStringList({sDataDir + "a.las"}));
  ASSERT_TRUE(v->tmViewStoreAssignAfterLoad->isActive());
  // The file arrives; the next tick applies the view once more.
  s.AssignAfterLoadTickP();
  EXPECT_TRUE(v->tmViewStoreAssignAfterLoad->isActive());
  a = xLayerInF("a.las", 0);
  a->FileCenter()->PositionSetP({5, 5, 5});
  s.AssignAfterLoadTickP();
  EXPECT_FALSE(v->tmViewStoreAssignAfterLoad->isActive());
  EXPECT_EQ(s.sViewStore, "one");
  ExpectVec(a->FileCenter()->xPositionF(), s[0]->xListFile->front()->xVFileCenter);
  EXPECT_NE(a->FileCenter()->xPositionF(), TKqVec3d(5, 5, 5));
  // Back to "three": the shell is asked for the missing files, the re-apply waits.
  xHost.asShow.clear();
  const int iChanged = xHost.iProjChanged;
  s.SetP(QStringLiteral("three"), true);
  EXPECT_EQ(xHost.asShow, QStringList({sDataDir + "b.las", sDataDir + "c.las"}));
  EXPECT_TRUE(v->tmViewStoreAssignAfterLoad->isActive());
  EXPECT_EQ(xHost.iProjChanged, iChanged + 1);
  s.SetP(QStringLiteral("three"), true);  // the active one: nothing
  EXPECT_EQ(xHost.iProjChanged, iChanged + 1);
  // The files never come: after 20 ticks a warning names them and the timer stops.
  for (int i = 0; i < TListViewStore::iAssignTicksMax; ++i) s.AssignAfterLoadTickP();
  const QString sLog = xSink.xTexts().join(u'\n');
  EXPECT_TRUE(sLog.contains("files not loaded [" + sDataDir + "b.las, " + sDataDir + "c.las]")) << sLog.toStdString();
  EXPECT_FALSE(v->tmViewStoreAssignAfterLoad->isActive());
  EXPECT_EQ(s[1]->xListFile->size(), 3u);  // the stored entries stay
  // Stepping wraps; deleting the active view activates the first.
  s.StepP(false);
  EXPECT_EQ(s.sViewStore, "one");
  s.StepP(true);
  EXPECT_EQ(s.sViewStore, "three");
  asRemoved.clear();
  s.DeleteP(QStringLiteral("three"));
  EXPECT_EQ(asRemoved, QStringList({"three"}));
  EXPECT_EQ(s.sViewStore, "one");
  s.StepP(false);  // one view: nothing
  EXPECT_EQ(s.sViewStore, "one");
  s.DeleteP(QStringLiteral("one"));
  EXPECT_EQ(s.iCountF(), 0);
  EXPECT_EQ(s.xViewStoreAct, nullptr);
  EXPECT_TRUE(s.sViewStore.isEmpty());
  // An empty "ViewAct" activates (here: creates) "default".
  v->fProjLoadF(TKqJson{{"ViewList", TKqJson::array()}, {"ViewAct", ""}});
  EXPECT_EQ(s.sViewStore, "default");
  EXPECT_EQ(s.asNamesF(), QStringList({"default"}));
  v->ProjResetP();
  EXPECT_EQ(s.iCountF(), 0);
  EXPECT_EQ(s.sViewStore, "default");
}

// A project of more views than are read (or a view of more files) keeps the
// others as they came: they are written back unchanged after the views read,
// and the log names the list. The layer panel hears of the names once, not
// of each view (each news rebuilt its history list: 20,000 views held the
// window for minutes). Asked to end meanwhile, the read stops and keeps the rest.
TEST_F(LasGL3dControl, AProjectOfMoreViewsThanAreReadKeepsTheOthersAsTheyCame) {
  TListViewStore& s = *v->xListViewStore;
  int iAdded = 0, iRemoved = 0;
  QList<QStringList> axNames;
  s.OnAdded = [&](const QString&) { ++iAdded; };
  s.OnRemoved = [&](const QString&) { ++iRemoved; };
  s.OnNamesSet = [&](const QStringList& as) { axNames << as; };
  const size_t nMax = TListViewStore::ciViewsMax;
  const auto xViewF = [](size_t i, size_t nFiles) {
    TKqJson xFiles = TKqJson::array();
    for (size_t k = 0; k < nFiles; ++k) xFiles.push_back({{"Filename", "/data/f" + std::to_string(k) + ".las"}});
    return TKqJson{{"Name", "v" + std::to_string(i)}, {"Multiple", false}, {"Files", std::move(xFiles)}};
  };
  TKqJson xList = TKqJson::array();
  xList.push_back(xViewF(0, TListViewStore::ciFilesMax + 1));  // too many files: kept
  for (size_t i = 1; i < nMax + 6; ++i) xList.push_back(xViewF(i, 1));
  const TKqJson xProj{{"ViewList", xList}, {"ViewAct", "v1"}};
  // asked to end, the active view is read all the same (one made anew would hide it)
  struct {
    const char* sWhat;
    bool fEnding;
    size_t nRead;
    const char* sSays;
  } const axCase[] = {{"bounded", false, nMax, "höchstens"}, {"asked to end", true, 1, "beendet"}};
  for (const auto& c : axCase) {
    SCOPED_TRACE(c.sWhat);
    axNames.clear();
    xSink.xEntries.clear();
    if (c.fEnding) termrequest::SetP();
    v->fProjLoadF(xProj);
    termrequest::ClearP();
    EXPECT_EQ(size_t(s.iCountF()), c.nRead);
    EXPECT_EQ(s.sViewStore, "v1");
    EXPECT_EQ(iAdded, 0);
    EXPECT_EQ(iRemoved, 0);
    ASSERT_EQ(axNames.size(), 1);
    EXPECT_EQ(size_t(axNames.first().size()), c.nRead);
    EXPECT_EQ(axNames.first().value(0), "v1");
    const QString sLog = xSink.xTexts().join(u'\n');
    EXPECT_TRUE(sLog.contains("3dView.ViewList") && sLog.contains(c.sSays)) << sLog.toStdString();
    // saved: every view once, those not read as they came
    std::map<std::string, std::string> xSaved;
    const TKqJson xAll = xSavedF();
    for (const TKqJson& x : xAll["ViewList"]) EXPECT_TRUE(xSaved.emplace(x.value("Name", ""), x.dump()).second);
    EXPECT_EQ(xSaved.size(), xList.size());
    for (size_t i = 0; i < xList.size(); ++i) {
      if (i == 0 || i > c.nRead) {
        EXPECT_EQ(xSaved[xList[i]["Name"].get<std::string>()], xList[i].dump()) << "view " << i;
      }
    }
  }
  // the active view one of too many files: the first view read is shown, none made anew in its name
  TKqJson xActLarge = xProj;
  xActLarge["ViewAct"] = "v0";
  v->fProjLoadF(xActLarge);
  EXPECT_EQ(s.sViewStore, "v1");
  EXPECT_EQ(iAdded, 0);
  EXPECT_EQ(xSavedF()["ViewList"].size(), xList.size());
  v->ProjResetP();
  EXPECT_EQ(s.iCountF(), 0);
  EXPECT_EQ(iRemoved, 0);
  ASSERT_FALSE(axNames.isEmpty());
  EXPECT_TRUE(axNames.last().isEmpty());
  // the views kept are not those of the next project
  EXPECT_EQ(xSavedF()["ViewList"].size(), 1u);
}

// Every list of the 3D view's part of a project is bounded, with the bound
// the user is told: at most 2,000 views, 1,000 files a view, the newest 50
// looks aside a view, 64 colours a file, 64 modifiers a colour. A list of as
// many entries as its bound is read whole; one of one entry more is read at
// most up to the bound, and the log names the list.
TEST_F(LasGL3dControl, EveryListOfTheStoredViewsIsReadWholeAtItsBoundAndNamedOver) {
  TListViewStore& s = *v->xListViewStore;
  // a file's entry as the program writes it, its colourizer of one colour of one modifier
  TViewStoreFile xFile;
  xFile.xLc->OnColorMapByName = [](TLasColorizerItem*, const QString&, TColorMap32List*& x) {
    x = &TColorMap32List::xDefaultF();
  };
  xFile.xLc->ResetP(lcIntensity);
  (*xFile.xLc)[0].xLcmAddF(lcmBright);
  xFile.sFnFull = QStringLiteral("/data/f.las");
  TKqJson xEntry = TKqJson::object();
  xFile.SaveJsonP(xEntry, nullptr);
  ASSERT_EQ(xEntry["Color"]["ItemCount"], 1);
  ASSERT_EQ(xEntry["Color"]["I1"]["ModCount"], 1);
  const auto xEntryF = [&](size_t k, size_t nColours, size_t nMods) {
    TKqJson x = xEntry;
    x["Filename"] = "/data/f" + std::to_string(k) + ".las";
    TKqJson& c = x["Color"];
    for (size_t m = 2; m <= nMods; ++m) c["I1"]["M" + std::to_string(m)] = c["I1"]["M1"];
    c["I1"]["ModCount"] = nMods;
    for (size_t i = 2; i <= nColours; ++i) c["I" + std::to_string(i)] = c["I1"];
    c["ItemCount"] = nColours;
    return x;
  };
  const auto xViewF = [&](size_t i, size_t nFiles, size_t nAside, size_t nColours, size_t nMods) {
    TKqJson xFiles = TKqJson::array(), xAside = TKqJson::array();
    for (size_t k = 0; k < nFiles; ++k) xFiles.push_back(xEntryF(k, nColours, nMods));
    for (size_t k = 0; k < nAside; ++k) xAside.push_back(xEntryF(100000 + k, 1, 1));
    return TKqJson{{"Name", "v" + std::to_string(i)}, {"Multiple", false}, {"Files", xFiles}, {"Aside", xAside}};
  };
  // the project's part of n entries in the list, and how many of them were read
  struct TList {
    const char* sName;  // as the log names it
    size_t nBound;
    std::function<TKqJson(size_t n)> xPartF;
    std::function<size_t()> nReadF;
  };
  const auto xFirstF = [&]() -> const TViewStoreFile* {
    return s.iCountF() > 0 && !s[0]->xListFile->empty() ? s[0]->xListFile->front().get() : nullptr;
  };
  const TList axList[] = {
      {"3dView.ViewList", 2000,
       [&](size_t n) {
         TKqJson a = TKqJson::array();
         for (size_t i = 0; i < n; ++i) a.push_back(xViewF(i, 1, 0, 1, 1));
         return a;
       },
       [&] { return size_t(s.iCountF()); }},
      {"3dView.ViewList", 1000, [&](size_t n) { return TKqJson::array({xViewF(0, n, 0, 1, 1)}); },
       [&] { return s.iCountF() > 0 ? s[0]->xListFile->size() : 0; }},
      {"Aside", 50, [&](size_t n) { return TKqJson::array({xViewF(0, 1, n, 1, 1)}); },
       [&] { return s.iCountF() > 0 ? s[0]->xListAside.size() : 0; }},
      {"ItemCount", 64, [&](size_t n) { return TKqJson::array({xViewF(0, 1, 0, n, 1)}); },
       [&] { return xFirstF() ? size_t(xFirstF()->xLc->iCountF()) : 0; }},
      {"ModCount", 64, [&](size_t n) { return TKqJson::array({xViewF(0, 1, 0, 1, n)}); },
       [&] { return xFirstF() && xFirstF()->xLc->iCountF() > 0 ? (*xFirstF()->xLc)[0].xListLasColorModifier.size() : 0; }},
  };
  for (const TList& l : axList)
    for (const size_t n : {l.nBound, l.nBound + 1}) {
      SCOPED_TRACE(std::string(l.sName) + " of " + std::to_string(n));
      v->ProjResetP();
      xSink.xEntries.clear();
      v->fProjLoadF(TKqJson{{"ViewList", l.xPartF(n)}, {"ViewAct", "v0"}});
      const QString sLog = xSink.xTexts().join(u'\n');
      if (n == l.nBound) {
        EXPECT_EQ(l.nReadF(), n);
        EXPECT_FALSE(sLog.contains(QLatin1String(l.sName))) << sLog.toStdString();
      } else {
        EXPECT_LE(l.nReadF(), l.nBound);
        EXPECT_TRUE(sLog.contains(QLatin1String(l.sName))) << sLog.toStdString();
      }
    }
  v->ProjResetP();
}

// A name longer than a path may be (4,095 bytes) is laid out nowhere: a
// stored view of such a name, or with a file of such a name, stays in the
// project as it came, unread, and an active view's name that long is not
// taken (the first view read shows); the log says how many names and the
// bound. A name of 4,095 bytes is read as any.
TEST_F(LasGL3dControl, AStoredViewOfANameLongerThanAPathStaysAsItCame) {
  TListViewStore& s = *v->xListViewStore;
  const std::string sAtBound(4095, 'n'), sOver(4096, 'n');
  const auto xViewF = [](const std::string& sName, const std::string& sFile) {
    return TKqJson{{"Name", sName}, {"Multiple", false}, {"Files", TKqJson::array({{{"Filename", sFile}}})}};
  };
  const TKqJson xList = TKqJson::array({xViewF("short", "/data/a.las"), xViewF(sAtBound, "/data/a.las"),
                                        xViewF(sOver, "/data/a.las"), xViewF("file", "/data/" + sOver)});
  v->fProjLoadF(TKqJson{{"ViewList", xList}, {"ViewAct", sOver}});
  EXPECT_EQ(s.asNamesF(), QStringList({"short", QString::fromStdString(sAtBound)}));
  EXPECT_EQ(s.sViewStore, "short");
  const QString sLog = xSink.xTexts().join(u'\n');
  EXPECT_TRUE(sLog.contains("3dView") && QString(sLog).remove(u'.').remove(u',').contains("4095")) << sLog.toStdString();
  // saved: every view once, those not read as they came
  std::map<std::string, std::string> xSaved;
  const TKqJson xAll = xSavedF();
  for (const TKqJson& x : xAll["ViewList"]) EXPECT_TRUE(xSaved.emplace(x.value("Name", ""), x.dump()).second);
  EXPECT_EQ(xSaved.size(), xList.size());
  for (const size_t i : {2, 3}) EXPECT_EQ(xSaved[xList[i]["Name"].get<std::string>()], xList[i].dump()) << i;
  v->ProjResetP();
}

// The looks kept aside are bounded: the newest stay, a look given again is the newest.
TEST(LasViewStore, TheLooksAsideKeepTheNewest) {
  const size_t nMax = TViewStore::ciAsideMax;
  const auto xLookF = [](size_t i) {
    auto f = std::make_unique<TViewStoreFile>();
    f->sFnFull = QStringLiteral("/data/f%1.las").arg(i);
    return f;
  };
  const auto asFnF = [](const TViewStoreFileList& x) {
    QStringList as;
    for (const auto& f : x) as << f->sFnFull;
    return as;
  };
  TViewStore s(QStringLiteral("v"));
  for (size_t i = 0; i < nMax + 10; ++i) s.AsideKeepP(xLookF(i));
  s.AsideKeepP(xLookF(20));
  QStringList asWant;
  for (size_t i = 10; i < nMax + 10; ++i)
    if (i != 20) asWant << QStringLiteral("/data/f%1.las").arg(i);
  asWant << QStringLiteral("/data/f20.las");
  EXPECT_EQ(asFnF(s.xListAside), asWant);
  // a stored list longer than that: its last entries are read
  TKqJson xAside = TKqJson::array();
  for (size_t i = 0; i < nMax + 7; ++i) xAside.push_back({{"Filename", "/data/f" + std::to_string(i) + ".las"}});
  const auto b = TViewStore::CreateFromJson(TKqJson{{"Name", "v"}, {"Aside", xAside}}, nullptr);
  ASSERT_EQ(b->xListAside.size(), nMax);
  EXPECT_EQ(b->xListAside.front()->sFnFull, "/data/f7.las");
  EXPECT_EQ(b->xListAside.back()->sFnFull, QStringLiteral("/data/f%1.las").arg(nMax + 6));
}

// A view of one file recalled with Sync on: the file list selects its file,
// which brings the layer; a file the list does not hold is asked for as before.
TEST_F(LasGL3dControl, AOneFileViewRecalledWithSyncOnIsSelectedInTheFileList) {
  TListViewStore& s = *v->xListViewStore;
  ASSERT_TRUE(v->frProp->cbxFileSync->isChecked());
  xLayerF("a.las", axLineF(10));
  const QString sA = v->xListLasViewFile->LvfSelected()->xFileData.sFnFull;
  s.SetP(QStringLiteral("one"), true);
  s.SetP(QStringLiteral("two"), true);  // "one" keeps a.las
  v->xListLasViewFile->LayersTrimP(0);
  xLayerF("b.las", axLineF(10));
  const QString sB = v->xListLasViewFile->LvfSelected()->xFileData.sFnFull;
  ASSERT_NE(sA, sB);
  xHost.fListHas = true;
  s.SetP(QStringLiteral("one"), true);  // "two" keeps b.las
  EXPECT_EQ(xHost.asSelect, QStringList({sA}));
  EXPECT_TRUE(xHost.asShow.isEmpty());
  xHost.fListHas = false;
  xHost.asSelect.clear();
  s.SetP(QStringLiteral("two"), true);
  EXPECT_EQ(xHost.asSelect, QStringList({sB}));
  EXPECT_EQ(xHost.asShow, QStringList({sB}));
  v->tmViewStoreAssignAfterLoad->stop();
}

// A stored camera comes back as it was, to the last digit: the fields show
// what they showed before the save. A zoom of 0.01024999995 shows "0.0102";
// rounded to a float on its way through the file it came back as "0.0103".
TEST_F(LasGL3dControl, AStoredCameraComesBackExactlyAsItWasShown) {
  xLayerF("a.las", axLineF(20));
  const TKqVec3d xPos{-852.85230766292216, -51.190834529031491, 19.1145157619419};
  const double dScale = 0.01024999995, dDepth = c->xFrCamDephtOfView->Max() * 0.61234567891, dFocal = 5.0123456789;
  v->cam->PositionSetP(xPos);
  v->cam->dSceneScale = dScale;
  v->cam->dDepthOfView = dDepth;
  v->cam->dFocalLength = dFocal;
  c->ControlUpdateCamP();
  const auto asShownF = [&] {
    QStringList as;
    for (TfrKqEditNum* x : {c->frEditCamPos->frX, c->frEditCamPos->frY, c->frEditCamPos->frZ,
                            static_cast<TfrKqEditNum*>(c->xFrCamSceneScale), static_cast<TfrKqEditNum*>(c->xFrCamFocalLength),
                            static_cast<TfrKqEditNum*>(c->xFrCamDephtOfView)})
      as << x->edValue->text();
    return as;
  };
  const QStringList asBefore = asShownF();
  TKqJson o = TKqJson::object();
  c->LasGL3dData().JsonSaveP(o);
  // another view in between, as another project shows
  v->cam->PositionSetP({1, 2, 3});
  v->cam->dSceneScale = 1;
  v->cam->dDepthOfView = 100;
  v->cam->dFocalLength = 50;
  c->ControlUpdateCamP();
  TLasGL3dControlData y;
  y.JsonLoadP(&o);
  c->SetLasGL3dData(y);
  EXPECT_EQ(asShownF().join(u' ').toStdString(), asBefore.join(u' ').toStdString());
  EXPECT_EQ(v->cam->xPositionF(), xPos) << o["CamPos"];
  EXPECT_EQ(v->cam->dSceneScale, dScale);
  EXPECT_EQ(v->cam->dDepthOfView, dDepth);
  EXPECT_EQ(v->cam->dFocalLength, dFocal);
}

// A camera stored over other layers than those read when it comes back keeps
// its depth of view, also beyond what the layers read so far would offer.
TEST_F(LasGL3dControl, AStoredDepthOfViewComesBackWhole) {
  xLayerF("a.las", axLineF(20));
  TLasGL3dControlData x = c->LasGL3dData();
  const double dMax = c->xFrCamDephtOfView->Max();
  ASSERT_GT(dMax, 0);
  for (const float d : {float(dMax * 0.5), float(dMax * 1000)}) {
    x.dCamDephtOfView = d;
    c->SetLasGL3dData(x);
    EXPECT_EQ(c->LasGL3dData().dCamDephtOfView, d);
    EXPECT_EQ(float(v->cam->dDepthOfView), d);
    v->CamRangeSetP();  // the layers read: the range follows them
    EXPECT_EQ(c->LasGL3dData().dCamDephtOfView, d);
  }
}

// A view stored with "Mehrere" on over one file opens so, Sync off; without, Sync on.
TEST_F(LasGL3dControl, AViewOfOneFileOpensWithTheMultipleModeItWasStoredIn) {
  for (const bool fMultiple : {true, false}) {
    TKqJson xFile = {{"Filecenter", "[0|0|0]"}, {"Selected", true}, {"MultiSel", true},
                     {"PropSel", false},        {"Filename", "/data/a.las"}};
    TKqJson xView = {{"Name", "m"}, {"Multiple", fMultiple}, {"Files", TKqJson::array({xFile})}};
    v->ProjResetP();
    v->fProjLoadF(TKqJson{{"ViewList", TKqJson::array({xView})}, {"ViewAct", "m"}});
    EXPECT_EQ(v->xListLasViewFile->Multiple(), fMultiple);
    EXPECT_EQ(v->frProp->cbxMultipleFiles->isChecked(), fMultiple);
    EXPECT_EQ(v->frProp->cbxFileSync->isChecked(), !fMultiple);
    v->tmViewStoreAssignAfterLoad->stop();
  }
}

// The Sync a view was saved with is the Sync it opens with, "Mehrere" or not, one layer
// or two; and it stays so when the view is applied once more as its files have come.
TEST_F(LasGL3dControl, AViewOpensWithTheSyncItWasSavedWith) {
  struct TCase {
    bool fMultiple, fSync;
    int iLayers;
  };
  // file i, asked to be shown (as a view or the layer panel asks)
  const auto xShownF = [](int i) {
    auto x = xLflF(QStringLiteral("f%1.las").arg(i), axLineF(10), 100.0 * i);
    x->xFd.fShowNow = true;
    return x;
  };
  for (const TCase k : {TCase{true, true, 1}, TCase{true, true, 2}, TCase{true, false, 1},
                        TCase{false, false, 1}, TCase{false, true, 1}}) {
    const std::string sCase = "Mehrere " + std::to_string(k.fMultiple) + ", Sync " + std::to_string(k.fSync) +
                              ", " + std::to_string(k.iLayers) + " layer(s)";
    v->ProjResetP();
    axLfl.clear();
    if (k.fMultiple) v->xListLasViewFile->SetMultiple(true);
    for (int i = 0; i < k.iLayers; ++i) xLayerOfF(v, axLfl, xShownF(i));
    // ticked or unticked by hand, as the layer panel's box does
    if (v->frProp->cbxFileSync->isChecked() != k.fSync) {
      v->frProp->cbxFileSync->setChecked(k.fSync);
      v->SyncChangedP();
    }
    ASSERT_EQ(v->xListLasViewFile->Multiple(), k.fMultiple) << sCase;
    ASSERT_EQ(v->xListLasViewFile->iCountF(), k.iLayers) << sCase;
    TKqJson xProj = TKqJson::object();
    v->ProjSaveP(xProj);
    v->ProjResetP();
    v->fProjLoadF(TKqJson::parse(xProj.dump()));
    EXPECT_EQ(v->xListLasViewFile->Multiple(), k.fMultiple) << sCase;
    EXPECT_EQ(v->frProp->cbxFileSync->isChecked(), k.fSync) << sCase;
    // the files come; the view is applied once more
    std::vector<std::unique_ptr<TLasFileLoad>> axAgain;
    for (int i = 0; i < k.iLayers; ++i) xLayerOfF(v, axAgain, xShownF(i));
    v->xListViewStore->AssignAfterLoadTickP();
    EXPECT_FALSE(v->tmViewStoreAssignAfterLoad->isActive()) << sCase;
    EXPECT_EQ(v->xListLasViewFile->iCountF(), k.iLayers) << sCase;
    EXPECT_EQ(v->xListLasViewFile->Multiple(), k.fMultiple) << sCase;
    EXPECT_EQ(v->frProp->cbxFileSync->isChecked(), k.fSync) << sCase;
    v->ProjResetP();
    for (auto& x : axAgain) axLfl.push_back(std::move(x));
  }
}

// A change of user mode changes nothing the project stores: the simple mode shows
// one layer with Sync on and no cut and marks nothing; the expert mode shows the
// view whole again, its files coming back unmarked. A save in the simple mode
// writes what it shows (the way back then marks the project); a colour chosen
// there goes into the view. Both orders in which the window may tell the panels.
TEST_F(LasGL3dControl, AChangeOfUserModeKeepsTheActiveViewWhole) {
  TfrLasGL3dProp* p = v->frProp;
  const auto xShownF = [](const char* s, double dOff) {
    auto x = xLflF(QString::fromLatin1(s), axLineF(10), dOff);
    x->xFd.fShowNow = true;  // as the view asks for its files
    return x;
  };
  const auto xViewsF = [&] {
    TKqJson x = TKqJson::object();
    v->ProjSaveP(x);
    return x;
  };
  for (const bool fControlFirst : {true, false}) {
    SCOPED_TRACE(fControlFirst ? "control panel first" : "layer panel first");
    const auto xModeP = [&](TLasUserMode e) {
      if (fControlFirst) c->UserModeChangeP(e, e == lumExpert);
      p->UserModeChangeP(e, e == lumExpert);
      if (!fControlFirst) c->UserModeChangeP(e, e == lumExpert);
    };
    v->ProjResetP();
    v->fProjLoadF(TKqJson{{"ViewList", TKqJson::array()}, {"ViewAct", "zwei"}});
    xModeP(lumExpert);
    p->cbxMultipleFiles->click();
    ASSERT_TRUE(v->xListLasViewFile->Multiple());
    xLayerOfF(v, axLfl, xShownF("a.las", 0));
    xLayerOfF(v, axLfl, xShownF("b.las", 100));
    p->rbtColorIntensity->click();  // b, selected, by intensity
    c->acCutZ->trigger();
    ASSERT_EQ(v->xListLasViewFile->iCountF(), 2);
    // prepared as drawing prepares them (offscreen nothing is drawn)
    v->xListLasViewFile->IterateAllLasP([](TLasViewFileLas* l) { l->xLcF()->LcPrepareP(); });
    const TKqJson xStored = xViewsF();
    ASSERT_EQ(xStored["ViewList"][0]["Files"].size(), 2u);
    const int iMarks = xHost.iProjChanged;

    // back whole (its file asked for again and come), unmarked, and a save writes it as before
    const auto xBackP = [&] {
      xHost.asShow.clear();
      xModeP(lumExpert);
      EXPECT_TRUE(v->xListLasViewFile->Multiple());
      EXPECT_TRUE(p->cbxMultipleFiles->isChecked());
      EXPECT_FALSE(p->cbxFileSync->isChecked());
      EXPECT_EQ(c->eCutDirectionF(), vpZ);
      EXPECT_EQ(xHost.asShow, QStringList({"/data/a.las"}));
      xLayerOfF(v, axLfl, xShownF("a.las", 0));
      v->xListViewStore->AssignAfterLoadTickP();
      EXPECT_FALSE(v->tmViewStoreAssignAfterLoad->isActive());
      ASSERT_EQ(v->xListLasViewFile->iCountF(), 2);
      EXPECT_EQ(v->xListLasViewFile->LvfSelected()->xFileData.sFn, "b.las");
    };
    xModeP(lumSimple);
    ASSERT_EQ(v->xListLasViewFile->iCountF(), 1);
    EXPECT_FALSE(v->xListLasViewFile->Multiple());
    EXPECT_TRUE(p->cbxFileSync->isChecked());
    EXPECT_EQ(c->eCutDirectionF(), vpW);
    EXPECT_EQ(xHost.iProjChanged, iMarks) << "the mode switch marked the project";
    xBackP();
    EXPECT_EQ(xHost.iProjChanged, iMarks) << "the way back marked the project";
    EXPECT_EQ(xViewsF().dump(1), xStored.dump(1)) << "a save after the way back";

    // a save in the simple mode writes the view as the expert mode has it, also
    // when the file list brings another of its files; nothing is marked
    xModeP(lumSimple);
    EXPECT_EQ(xViewsF().dump(1), xStored.dump(1)) << "a save in the simple mode";
    {  // the list's file, shown with Sync on
      auto x = xLflF(QStringLiteral("a.las"), axLineF(10), 0);
      x->xFd.fSelected = true;
      v->fFileSelectLoadF(x->xFd);
      xLayerOfF(v, axLfl, std::move(x));
    }
    ASSERT_EQ(v->xListLasViewFile->iCountF(), 1);
    EXPECT_EQ(v->xListLasViewFile->LvfSelected()->xFileData.sFn, "a.las");
    EXPECT_EQ(xHost.iProjChanged, iMarks) << "the list's file shown marked the project";
    EXPECT_EQ(xViewsF().dump(1), xStored.dump(1)) << "a save in the simple mode, another file shown";
    xHost.asShow.clear();
    xModeP(lumExpert);
    EXPECT_EQ(xHost.asShow, QStringList({"/data/b.las"}));
    xLayerOfF(v, axLfl, xShownF("b.las", 100));
    v->xListViewStore->AssignAfterLoadTickP();
    EXPECT_EQ(xHost.iProjChanged, iMarks) << "the way back marked the project";
    EXPECT_EQ(xViewsF().dump(1), xStored.dump(1)) << "a save after the way back";

    // the simple mode's colour of the layer it shows is the user's: marked and kept
    const int iMarksNow = xHost.iProjChanged;
    xModeP(lumSimple);
    p->rbtColorClassify->click();
    EXPECT_GT(xHost.iProjChanged, iMarksNow);
    xBackP();
    const TKqJson xFiles = xViewsF()["ViewList"][0]["Files"];
    ASSERT_EQ(xFiles.size(), 2u);
    EXPECT_EQ(xFiles[0], xStored["ViewList"][0]["Files"][0]);
    EXPECT_EQ(xFiles[1]["Color"]["I1"]["ColorMode"], "PointClass") << xFiles[1].dump(1);
    v->tmViewStoreAssignAfterLoad->stop();
  }
}

// The simple mode shows the file list's file, one the view of two files does
// not hold. The look it shows there is the project's: a colour mode the user
// gives it marks the project, and a save keeps that look, or the one it came
// with, beside the view's layers, which stay the two. A change after the save
// is let go: opened again, in either mode, the file's layer comes as it was
// shown at the save, not as it was last in this session.
TEST_F(LasGL3dControl, TheLookOfAFileOutsideTheViewShownInTheSimpleModeIsStored) {
  TfrLasGL3dProp* p = v->frProp;
  for (const bool fGiven : {true, false}) {
    SCOPED_TRACE(fGiven ? "a colour mode given" : "the look it came with");
    ViewOfTwoFilesP();
    const TKqJson xStored = xSavedF();
    ASSERT_EQ(xStored["ViewList"][0]["Files"].size(), 2u);

    UserModeP(lumSimple);
    TLasViewFileLas* l = xListFileP(xFileF("c.las"));
    ASSERT_EQ(v->xListLasViewFile->LvfSelected(), l);
    const int iMarks = xHost.iProjChanged;
    if (fGiven) {
      p->rbtColorClassify->click();
      EXPECT_GT(xHost.iProjChanged, iMarks) << "not marked";
    }
    const TLasViewColorMode eShown = l->LasViewColorMode();
    ASSERT_EQ(eShown == lcClass, fGiven);
    const TKqJson xSaved = xSavedF();
    EXPECT_EQ(xSaved["ViewList"][0]["Files"], xStored["ViewList"][0]["Files"]) << "the view's layers changed";
    p->rbtColorIntensity->click();  // after the save: not stored
    ASSERT_EQ(l->LasViewColorMode(), lcIntensity);
    v->xSlLvfColorModeLast.insert(l->xFileData.sFn, lcIntensity);  // as drawing records it

    for (const TLasUserMode e : {lumSimple, lumExpert}) {
      SCOPED_TRACE(e == lumSimple ? "opened in the simple mode" : "opened in the expert mode");
      v->ProjResetP();
      UserModeP(e);
      if (e == lumSimple) {
        auto x = xFileF("c.las");
        v->fFileSelectLoadF(x->xFd);  // the list's file is told before the view
        v->fProjLoadF(xSaved);
        const int iMarksOpen = xHost.iProjChanged;
        l = xLayerOfF(v, axLfl, std::move(x));
        EXPECT_EQ(xHost.iProjChanged, iMarksOpen) << "its coming marked the project";
      } else {
        v->fProjLoadF(xSaved);
        auto x = xFileF("c.las");
        x->xFd.fShowNow = true;  // shown beside the view's layers by its 3D button
        l = xLayerOfF(v, axLfl, std::move(x));
      }
      l->DataRefreshP();  // its points come
      EXPECT_EQ(int(l->LasViewColorMode()), int(eShown)) << "not the look shown at the save";
      v->tmViewStoreAssignAfterLoad->stop();
    }
  }
}

// A view of two files, the second moved by its typed position, zoomed out. In the simple
// mode the user shows a file the view does not hold and then the view's
// moved file, or only that other file (zoomed in or not), and saves: opened
// again in the simple mode, the file shown comes placed as it was, under the
// camera shown at the save; a file of the view comes as the view stores it
// also while it is held.
TEST_F(LasGL3dControl, AProjectSavedInTheSimpleModeOpensWithThePositionAndCameraShown) {
  const auto sShownF = [&] {
    TKqJson x = TKqJson::object();
    c->LasGL3dData().JsonSaveP(x);
    return x.dump();
  };
  struct TCase {
    const char* sName;
    std::vector<const char*> asShown;  // in the simple mode, in this order
    bool fZoom = false;                // then the wheel turned over the view
  };
  for (const TCase& k : {TCase{"the view's moved file", {"c.las", "b.las"}}, TCase{"another file", {"c.las"}},
                         TCase{"another file, zoomed in", {"c.las"}, true}}) {
    SCOPED_TRACE(k.sName);
    ViewOfTwoFilesP();
    TfrKqEditNum* y = c->frEditVPos->frY;  // b, selected, 10 m on
    y->edValue->setText(QString::number(y->ValueNum() + 10, 'f', 3));
    y->EditCommitP();
    v->viewMouseWheel(Qt::NoModifier, -360);  // the view's camera: zoomed out
    c->ControlUpdateCamP();
    const TKqJson xStored = xSavedF();
    const TKqVec3d xMoved = v->xListLasViewFile->xLvfByNameF(QStringLiteral("/data/b.las"))->FileCenter()->xPositionF();

    UserModeP(lumSimple);
    TLasViewFileLas* l = nullptr;
    for (const char* s : k.asShown) l = xListFileP(xFileF(s));
    if (k.fZoom) {
      v->viewMouseWheel(Qt::NoModifier, 240);
      c->ControlUpdateCamP();  // as the next frame shows it
    }
    if (l->xFileData.sFn == "b.las") ExpectVec(l->FileCenter()->xPositionF(), xMoved);
    const QString sFn = l->xFileData.sFn;
    const std::string sShown = sShownF();
    const TKqJson xSaved = xSavedF();
    EXPECT_EQ(xSaved["ViewList"][0]["Files"], xStored["ViewList"][0]["Files"]) << "the view's layers changed";

    // the list's file is told and read before the view comes, and asked for again
    // by the simple mode when the view let its layer go
    const QString sFnFull = l->xFileData.sFnFull;
    v->ProjResetP();
    xListFileP(xFileF(qPrintable(sFn)));
    v->fProjLoadF(TKqJson::parse(xSaved.dump()));
    if (!v->xListLasViewFile->xLvfByNameF(sFnFull)) xListFileP(xFileF(qPrintable(sFn)));
    EXPECT_EQ(sShownF(), sShown) << "not the position and camera shown at the save";
    v->tmViewStoreAssignAfterLoad->stop();
  }
}

// Three layers with "Mehrere" and Sync ticked; the simple mode shows the file
// list's file, the user picks another: back in the expert mode the layers come
// in their order, whichever arrives first, and the list follows the view's
// selected layer. Nothing of it marks the project.
TEST_F(LasGL3dControl, BackInTheExpertModeTheLayersKeepTheirOrderAndTheListFollows) {
  TfrLasGL3dProp* p = v->frProp;
  // a file the view asked for, or (fList) the file list's selected one with Sync on
  const auto xShownF = [&](const char* s, bool fList = false) {
    auto x = xLflF(QString::fromLatin1(s), axLineF(10), 100.0 * (s[0] - 'a'));
    (fList ? x->xFd.fSelected : x->xFd.fShowNow) = true;
    if (fList) v->fFileSelectLoadF(x->xFd);
    return xLayerOfF(v, axLfl, std::move(x));
  };
  const auto xModeP = [&](TLasUserMode e) {
    c->UserModeChangeP(e, e == lumExpert);
    p->UserModeChangeP(e, e == lumExpert);
  };
  const auto asLayersF = [&] {
    QStringList as;
    v->xListLasViewFile->IterateAllP([&](TLasViewFile* l) { as << l->xFileData.sFn; });
    return as;
  };
  v->fProjLoadF(TKqJson{{"ViewList", TKqJson::array()}, {"ViewAct", "drei"}});
  xModeP(lumExpert);
  p->cbxMultipleFiles->click();
  for (const char* s : {"a.las", "b.las", "c.las"}) xShownF(s);
  v->xListLasViewFile->SetLvfSelected(v->xListLasViewFile->xLvfByNameF("/data/b.las"));
  p->rbtColorIntensity->click();  // b by intensity
  p->cbxFileSync->click();
  ASSERT_TRUE(p->cbxFileSync->isChecked());
  ASSERT_TRUE(v->xListLasViewFile->Multiple());
  // prepared as drawing prepares them (offscreen nothing is drawn)
  const auto PrepareP = [&] { v->xListLasViewFile->IterateAllLasP([](TLasViewFileLas* l) { l->xLcF()->LcPrepareP(); }); };
  PrepareP();
  TKqJson xStored = TKqJson::object();
  v->ProjSaveP(xStored);
  const int iMarks = xHost.iProjChanged;

  xModeP(lumSimple);
  xShownF("c.las", true);  // the list's file, with Sync on
  xShownF("a.las", true);  // the user's choice in the list
  ASSERT_EQ(asLayersF(), QStringList({"a.las"}));
  EXPECT_EQ(xHost.iProjChanged, iMarks) << "the simple mode marked the project";
  xHost.asShow.clear();
  xHost.asSelect.clear();
  xHost.fListHas = true;
  xModeP(lumExpert);
  EXPECT_EQ(xHost.asShow, QStringList({"/data/b.las", "/data/c.las"}));
  EXPECT_EQ(xHost.asSelect, QStringList({"/data/b.las"})) << "the list does not follow the view";
  for (const char* s : {"c.las", "b.las"}) xShownF(s);
  v->xListViewStore->AssignAfterLoadTickP();
  EXPECT_EQ(asLayersF(), QStringList({"a.las", "b.las", "c.las"}));
  EXPECT_EQ(v->xListLasViewFile->LvfSelected()->xFileData.sFn, "b.las");
  EXPECT_TRUE(p->cbxFileSync->isChecked());
  EXPECT_EQ(xHost.iProjChanged, iMarks) << "the way back marked the project";
  PrepareP();
  TKqJson xNow = TKqJson::object();
  v->ProjSaveP(xNow);
  EXPECT_EQ(xNow.dump(1), xStored.dump(1));

  // opened in the simple mode, the project shows as the simple mode shows it, and
  // is stored whole; a file of the view that comes then takes its stored looks
  xModeP(lumSimple);
  v->fProjLoadF(xStored);
  EXPECT_FALSE(v->xListLasViewFile->Multiple());
  EXPECT_EQ(v->xListLasViewFile->iCountF(), 1);
  EXPECT_TRUE(p->cbxFileSync->isChecked());
  p->rbtColorClassify->click();  // b's last mode in this session, not stored
  v->ProjResetP();
  v->fProjLoadF(xStored);
  EXPECT_EQ(xShownF("b.las", true)->LasViewColorMode(), lcIntensity) << "b came in its last mode, not its stored one";
  PrepareP();
  xNow = TKqJson::object();
  v->ProjSaveP(xNow);
  EXPECT_EQ(xNow.dump(1), xStored.dump(1));
  v->tmViewStoreAssignAfterLoad->stop();
}

// A view of one file with Sync on, held in the simple mode for its cut only:
// another file chosen in the list is its layer, as in the expert mode; the cut
// stays stored and comes back.
TEST_F(LasGL3dControl, AViewOfOneFileWithSyncFollowsTheListInTheSimpleMode) {
  TfrLasGL3dProp* p = v->frProp;
  const auto xListFileP = [&](const char* s) {
    auto x = xLflF(QString::fromLatin1(s), axLineF(10), 0);
    x->xFd.fSelected = true;
    v->fFileSelectLoadF(x->xFd);
    xLayerOfF(v, axLfl, std::move(x));
  };
  const auto xModeP = [&](TLasUserMode e) {
    c->UserModeChangeP(e, e == lumExpert);
    p->UserModeChangeP(e, e == lumExpert);
  };
  v->fProjLoadF(TKqJson{{"ViewList", TKqJson::array()}, {"ViewAct", "eins"}});
  xModeP(lumExpert);
  xListFileP("a.las");
  c->acCutZ->trigger();
  ASSERT_TRUE(p->cbxFileSync->isChecked());
  xModeP(lumSimple);
  ASSERT_TRUE(v->xListViewStore->Held());
  xListFileP("b.las");
  TKqJson x = TKqJson::object();
  v->ProjSaveP(x);
  const TKqJson& xView = x["ViewList"][0];
  ASSERT_EQ(xView["Files"].size(), 1u) << xView.dump(1);
  EXPECT_EQ(xView["Files"][0]["Filename"], "/data/b.las");
  EXPECT_EQ(xView["Control"]["CutDirection"], "Z");
  xHost.asSelect.clear();
  xModeP(lumExpert);
  EXPECT_EQ(c->eCutDirectionF(), vpZ);
  EXPECT_EQ(v->xListLasViewFile->LvfSelected()->xFileData.sFn, "b.las");
  EXPECT_EQ(xHost.asSelect, QStringList({"/data/b.las"}));
  v->tmViewStoreAssignAfterLoad->stop();
}

TEST_F(LasGL3dControl, ABrokenStoredViewKeepsWhatWasReadAndItsControl) {
  const TKqJson x = TKqJson::parse(R"({"Name":"n","Multiple":"yes","Files":[],"Control":{"CutDirection":"Z"}})");
  auto s = TViewStore::CreateFromJson(x, nullptr);
  EXPECT_EQ(s->sName, "n");
  EXPECT_FALSE(s->fMultiple);
  EXPECT_TRUE(s->xListFile->empty());
  EXPECT_EQ(s->xControl.eVpCutDirection, vpZ);
  EXPECT_TRUE(xSink.xTexts().join(u' ').contains("json viewstore load"));
}

// A raster or shapefile layer has no colourizer: its entry reads back as it
// was written, also in the form written before (a colourizer of no items),
// and the view's other entries with it.
TEST_F(LasGL3dControl, AnEntryWithoutAColourizerReadsBackAsWritten) {
  TViewStore s(QStringLiteral("v"));
  for (const char* sFn : {"/data/contours.shp", "/data/a.las"}) {
    auto f = std::make_unique<TViewStoreFile>();
    f->sFnFull = QString::fromLatin1(sFn);
    f->fMultiSel = true;
    s.xListFile->push_back(std::move(f));
  }
  (*s.xListFile)[1]->xLc->OnColorMapByName = [](TLasColorizerItem*, const QString&, TColorMap32List*& x) {
    x = &TColorMap32List::xDefaultF();
  };
  (*s.xListFile)[1]->xLc->ResetP(lcIntensity);
  TKqJson x = TKqJson::object();
  s.SaveJsonP(x, nullptr);
  TKqJson xOld = x;
  xOld["Files"][0]["Color"] = TLasColorizer().xJsonSaveF();
  ASSERT_EQ(xOld["Files"][0]["Color"]["ItemCount"], 0);
  for (const TKqJson& j : {x, xOld}) {
    const auto b = TViewStore::CreateFromJson(TKqJson::parse(j.dump()), nullptr);
    ASSERT_EQ(b->xListFile->size(), 2u) << j.dump();
    const TViewStoreFile& f0 = *(*b->xListFile)[0];
    const TViewStoreFile& f1 = *(*b->xListFile)[1];
    EXPECT_EQ(f0.sFnFull, "/data/contours.shp");
    EXPECT_TRUE(f0.fMultiSel);
    EXPECT_EQ(f0.xLc->iCountF(), 0);
    EXPECT_EQ(f1.sFnFull, "/data/a.las");
    ASSERT_EQ(f1.xLc->iCountF(), 1);
    EXPECT_EQ((*f1.xLc)[0].eLvcm, lcIntensity);
  }
  EXPECT_FALSE(xSink.xTexts().join(u' ').contains("json viewstore load")) << xSink.xTexts().join(u'\n').toStdString();
}

// A stored entry of another mode than the layer shows: the layer takes the
// stored mode, coloured by that mode's own colourizer with the stored
// settings; the colourizer of the mode it had keeps its own. Points read
// after keep the stored mode, not the one the file had last.
TEST_F(LasGL3dControl, AStoredEntryColoursTheLayerByTheColourizerOfItsMode) {
  TLasViewFileLas* l = xLayerF("a.las", axLineF(20));
  l->SetLasViewColorMode(lcClass);
  ASSERT_EQ(l->LasViewColorMode(), lcClass);
  v->xSlLvfColorModeLast.insert(l->xFileData.sFn, lcClass);
  TViewStoreFile f;
  f.sFnFull = l->xFileData.sFnFull;
  f.xLc->OnColorMapByName = [](TLasColorizerItem*, const QString&, TColorMap32List*& x) {
    x = &TColorMap32List::xDefaultF();
  };
  f.xLc->ResetP(lcIntensity);
  (*f.xLc)[0].xC32Const = 0x123456;
  v->xListViewStore->ViewStoreFileApplyP(l, &f);
  EXPECT_EQ(l->LasViewColorMode(), lcIntensity);
  EXPECT_EQ(l->xLcF(), l->xLcOfModeF(lcIntensity));
  EXPECT_EQ((*l->xLcF())[0].xC32Const, TColor32(0x123456));
  EXPECT_EQ(l->xLcOfModeF(lcClass)->xLciBaseF().eLvcm, lcClass);
  l->DataRefreshP();  // the points come (again)
  EXPECT_EQ(l->LasViewColorMode(), lcIntensity);
  EXPECT_EQ((*l->xLcF())[0].xC32Const, TColor32(0x123456));
}

// A project opened before the view's deferred start: its stored colourizers
// take their maps from the colour-map frame, not the fallback with a warning.
TEST_F(LasGL3dControl, StoredColourizersFindTheirMapsWhenTheProjectComesFirst) {
  TLasColorizer c;
  c.OnColorMapByName = [](TLasColorizerItem*, const QString&, TColorMap32List*& x) { x = &TColorMap32List::xDefaultF(); };
  c.ResetP(lcClass);
  TKqJson xFile = {{"Filecenter", "[0|0|0]"}, {"Selected", true},        {"MultiSel", true},
                   {"PropSel", false},        {"Filename", "/data/a.las"}, {"Color", c.xJsonSaveF()}};
  TKqJson xView = {{"Name", "default"}, {"Multiple", true}, {"Files", TKqJson::array({xFile, xFile})}};
  xView["Files"][1]["Filename"] = "/data/b.las";
  v->fProjLoadF(TKqJson{{"ViewList", TKqJson::array({xView})}, {"ViewAct", "default"}});
  ASSERT_NE(v->xListViewStore->xViewStoreAct, nullptr);
  ASSERT_EQ(v->xListViewStore->xViewStoreAct->xListFile->size(), 2u);
  const QString sLog = xSink.xTexts().join(u'\n');
  EXPECT_FALSE(sLog.contains("no color map source")) << sLog.toStdString();
  v->tmViewStoreAssignAfterLoad->stop();
}

TEST_F(LasGL3dControl, PanelScreenshot) {
  xLayerF("a.las", axLineF(50));
  c->UserModeChangeP(lumExpert, true);
  c->cbxPickInfo->setChecked(true);
  c->acCutX->trigger();
  c->cbxRangeSel->click();
  NearGetP(v->xListLasViewFile->GetLvfSelectedLas(), {0.5, 0.25, 0.05}, {0.6, 0.6, 0.6});
  v->dock3dView->resizeDocks({v->pnlControl}, {330}, Qt::Horizontal);
  QCoreApplication::processEvents();
  const QDir xDir(QCoreApplication::applicationDirPath());
  ASSERT_TRUE(v->pnlControl->grab().save(xDir.filePath(QStringLiteral("view3d_control.png"))));
}

// The smaller rules: the size lock shows its lock, entering the panel tells how
// the number edits step, and the view's project part comes fifth without a summary.
TEST_F(LasGL3dControl, SizeLockPicturesStepHintAndProjectPart) {
  EXPECT_EQ(c->acRangeSelSizeLock->property("ImageIndex").toInt(), imgUnlocked);
  c->acRangeSelSizeLock->trigger();
  EXPECT_EQ(c->acRangeSelSizeLock->property("ImageIndex").toInt(), imgLocked);
  c->acRangeSelSizeLock->trigger();
  EXPECT_EQ(c->acRangeSelSizeLock->property("ImageIndex").toInt(), imgUnlocked);
  // Focus moving into the panel from the viewer, in the active window (focus
  // changes are only reported there).
  xTop->activateWindow();
  for (QDeadlineTimer xDl(10000); !xTop->isActiveWindow() && !xDl.hasExpired();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(xTop->isActiveWindow()) << "the window never became active: no focus to move";
  v->view->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(QApplication::focusWidget() && !c->isAncestorOf(QApplication::focusWidget()))
      << "the focus did not leave the panel";
  xHost.asInfo.clear();
  c->edInfoTop->setFocus();
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), c->edInfoTop) << "the focus did not enter the panel";
  EXPECT_EQ(xHost.asInfo, QStringList{"Schrittweite für numerische Eingaben: Shift=/10 | Shift+Strg=/100 | Strg=*10"});
  EXPECT_EQ(v->iProjOrderF(), 5);
  EXPECT_EQ(v->sProjInfoF(TKqJson{{"ViewList", TKqJson::array({TKqJson::object()})}}), QString());
}

// Numbers are never cut into other numbers, captions never lose letters: at the
// default width and narrower every number edit holds its caption and value whole
// (the panel scrolls sideways when it must); the pick list's columns hold the
// written coordinates, and its chosen row keeps the list's background.
TEST_F(LasGL3dControl, NumbersAndCaptionsShowWholeAtEveryWidth) {
  TLasViewFileLas* l = xLayerF("far.las", axLineF(50), 5420000);
  c->UserModeChangeP(lumExpert, true);
  c->acCutX->trigger();
  c->frEditCamPos->frX->SetValueNum(-602.9);
  c->xFrCamDephtOfView->MinMaxSetP(0, 100000, 0);
  c->xFrCamDephtOfView->SetValueNum(35275.2);
  c->cbxPickInfo->setChecked(true);
  NearGetP(l, {5420000.5, 5420000.25, 5420000.05}, {0.6, 0.6, 0.6});
  ASSERT_GT(c->xclPickInfo->count(), 1);
  c->xclPickInfo->setCurrentRow(1);
  const QDir xDir(QCoreApplication::applicationDirPath());
  for (int w : {330, 220, 160}) {
    v->dock3dView->resizeDocks({v->pnlControl}, {w}, Qt::Horizontal);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    for (TfrKqEditNum* x : c->axEditsF()) {
      if (!x->isVisibleTo(c)) continue;
      const QString sCaption = x->lbValue->text(), sValue = x->edValue->text();
      EXPECT_GE(x->edValue->width(), x->edValue->fontMetrics().horizontalAdvance(sValue) + 4)
          << w << " " << sCaption.toStdString() << " " << sValue.toStdString();
      EXPECT_GE(x->lbValue->width(), x->lbValue->fontMetrics().horizontalAdvance(sCaption))
          << w << " " << sCaption.toStdString();
    }
    ASSERT_TRUE(v->pnlControl->grab().save(xDir.filePath(QStringLiteral("view3d_control_%1.png").arg(w))));
  }
  // Y as the list writes it: 5,420,000.xx; each coordinate whole in its column, at
  // the wide panel and at a narrow one (the list then scrolls sideways); at the
  // wide panel the three columns fit without scrolling.
  const QStringList as = c->asPickInfoItemF(1);
  ASSERT_EQ(as.size(), 3);
  EXPECT_TRUE(as[1].startsWith("5,420,000.")) << as[1].toStdString();
  for (int w : {220, 330}) {
    v->dock3dView->resizeDocks({v->pnlControl}, {w}, Qt::Horizontal);
    QCoreApplication::processEvents();
    c->PickInfoLayoutP();
    for (int k = 0; k < 3; ++k)
      EXPECT_GE(c->aiPickInfoColWidth[size_t(k)] - 2, QFontMetrics(c->xclPickInfo->font()).horizontalAdvance(as[k]))
          << w << " " << as[k].toStdString();
  }
  EXPECT_LE(c->aiPickInfoColWidth[0] + c->aiPickInfoColWidth[1] + c->aiPickInfoColWidth[2],
            c->xclPickInfo->viewport()->width());
  // The coordinates' colours read on the list's background: at least 4.5:1.
  const QColor xBase = c->xclPickInfo->palette().color(QPalette::Base);
  for (int k = 0; k < 3; ++k)
    EXPECT_GE(dContrastF(xAxisTextColorF(k), xBase), 4.5) << k << " " << xAxisTextColorF(k).name().toStdString();
  // The chosen row: the list's own background shines through, not the highlight colour.
  const QImage xList = c->xclPickInfo->viewport()->grab().toImage();
  const QRect r = c->xclPickInfo->visualItemRect(c->xclPickInfo->item(1));
  const QColor xBack = xList.pixelColor(r.center().x(), r.center().y() - r.height() / 2 + 2);
  EXPECT_NE(xBack, c->xclPickInfo->palette().color(QPalette::Highlight));
  EXPECT_GT(xBack.lightness(), 150) << xBack.name().toStdString();
  // The layer panel's file row: light texts on its dark colour with sync, dark on salmon without.
  for (bool fSync : {true, false}) {
    v->frProp->cbxFileSync->setChecked(fSync);
    v->SyncChangedP();
    const QImage x = v->frProp->pnlSync->grab().toImage();
    const QColor b = x.pixelColor(1, 1);
    EXPECT_EQ(b, fSync ? QColor(37, 37, 38) : QColor(250, 128, 114)) << fSync;
    // The text's pixels: the one farthest in lightness from the background.
    const QImage xText = v->frProp->lbFilesT->grab().toImage();
    int iFar = 0;
    for (int y = 0; y < xText.height(); ++y)
      for (int i = 0; i < xText.width(); ++i)
        iFar = std::max(iFar, std::abs(xText.pixelColor(i, y).lightness() - b.lightness()));
    EXPECT_GT(iFar, 90) << fSync;
  }
  ASSERT_TRUE(v->pnlProp->grab().save(xDir.filePath(QStringLiteral("view3d_layer_row.png"))));
}

// A translator into English for the z scale's caption.
struct TLangEnZScale : TKqLang {
  TLangEnZScale() {
    eLangIso = eLangIsoNew = eLi_en;
    eLangIsoTo = eLi_en;
  }
  QString sTxtCompF(const QString& s, const QObject*) override {
    return s == QStringLiteral("Z Skalierung") ? QStringLiteral("Z scale") : s;
  }
};

// In English the z scale's short caption leaves its width to the value, so the
// edit is fitted anew while a new value is shown: it still shows the value in force.
TEST_F(LasGL3dControl, ZScaleShowsTheValueInForceAfterTheSwitchToEnglish) {
  TfrKqEditNumTbr* x = c->xFrCamScaleZ;
  TKqVec3d s = v->cubeData->xScaleF();
  s.z = 0;
  v->cubeData->ScaleSetP(s);
  c->ControlUpdateCamP();
  TLangEnZScale xLang;
  TKqLang* xOld = xKqLang;
  xKqLang = &xLang;
  xLang.TranslateP(c);
  xKqLang = xOld;
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(x->lbValue->text(), "Z scale");
  for (double d : {1.0, 2.5, 1.0}) {
    s.z = d;
    v->cubeData->ScaleSetP(s);
    c->ControlUpdateCamP();
    QCoreApplication::processEvents();
    EXPECT_EQ(x->ValueNum(), d);
    EXPECT_EQ(x->edValue->text(), sFloatThousandsF(d, x->Decimals())) << d;
  }
  const QDir xDir(QCoreApplication::applicationDirPath());
  ASSERT_TRUE(v->pnlControl->grab().save(xDir.filePath(QStringLiteral("view3d_control_en.png"))));
}

// The layer panel at its width in the default arrangement (a quarter of the 3D
// view's 960 pixels at the default window size, or the least its rows need):
// every caption whole, the last
// rows of the point-cloud page (point size, "+++", Alpha) inside the panel.
TEST_F(LasGL3dControl, LayerPanelShowsItsCaptionsWholeAtTheDefaultWidth) {
  xTop->resize(960, 560);
  xLayerF("a.las", axLineF(50));
  c->UserModeChangeP(lumExpert, true);
  v->frProp->UserModeChangeP(lumExpert, true);
  v->dock3dView->resizeDocks({v->pnlProp}, {240}, Qt::Horizontal);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  // as narrow as the rows of its check boxes allow
  ASSERT_LE(v->pnlProp->width(), std::max(250, v->pnlProp->minimumSizeHint().width()));
  ASSERT_EQ(v->frProp->pc->currentWidget(), v->frProp->tshLaz);
  EXPECT_EQ(asCutCaptionsF(v->frProp), QStringList());
  const QDir xDir(QCoreApplication::applicationDirPath());
  ASSERT_TRUE(v->pnlProp->grab().save(xDir.filePath(QStringLiteral("view3d_layer_panel.png"))));
}

}  // namespace

namespace {

// The grid search returns what the plain scan returns, for boxes small and
// large, bounded and not, in a hole, on a border and beyond the limit.
TEST(LasNearIndex, SamePointsAsAPlainScan) {
  std::vector<TPntSpec> a;
  for (int i = 0; i < 20000; ++i) {
    const int x = (i * 7919) % 5000, y = (i * 104729) % 3000;
    if (x > 2000 && x < 2500 && y > 1000 && y < 1500) continue;  // a hole
    a.push_back({x, y, i % 700});
  }
  for (int i = 0; i < 300; ++i) a.push_back({4000, 2000, i});  // one dense spot, late in the file
  const auto x = xLflF("g.las", a, 100);
  const TVennikData& v = x->Vkd();
  const TLasNearIndex xIdx(v);
  const struct {
    TVector3d p, d;
  } axBoxes[] = {{{120, 110, 103}, {0.5f, 0.5f, 1e9f}}, {{122.5f, 112.5f, 103}, {1, 1, 1e9f}},
                 {{140, 120, 103}, {0.01f, 0.01f, 1e9f}}, {{140, 120, 103}, {0.2f, 3, 0.5f}},
                 {{125, 110, 103}, {2147483648.f, 0.3f, 1e9f}}, {{100, 100, 100}, {1e9f, 1e9f, 1e9f}},
                 {{99, 99, 103}, {0.02f, 0.02f, 1e9f}}, {{150, 130, 103}, {0.05f, 0.05f, 1e9f}}};
  for (const auto& t : axBoxes) {
    const TLasPntArray xScan = v.xPointsNearToF(t.p, t.d), xGrid = xIdx.xPointsNearToF(v, t.p, t.d);
    ASSERT_EQ(xGrid.iCountF(), xScan.iCountF()) << t.p[0] << " " << t.p[1];
    for (int64_t i = 0; i < xScan.iCountF(); ++i) EXPECT_TRUE(xGrid[i].fEqualF(xScan[i])) << i;
  }
  EXPECT_EQ(xIdx.xPointsNearToF(v, {140, 120, 103}, {0.01f, 0.01f, 1e9f}).iCountF(), 101);
  // Other points than it was made for: the plain scan answers.
  const auto y = xLflF("h.las", axLineF(10));
  EXPECT_FALSE(xIdx.fForF(y->Vkd()));
  EXPECT_EQ(xIdx.xPointsNearToF(y->Vkd(), {0, 0, 0}, {0.5f, 0.5f, 0.5f}).iCountF(), 1);
}

// A file whose header bounds are no map coordinates (a z of 9.5e40) and then a
// normal one: no number edit keeps a width claimed while the far file was shown,
// so the panel is as narrow as for the normal file alone.
TEST_F(LasGL3dControl, FarBoundsLeaveThePanelAsNarrowAsTheNormalFileAlone) {
  const auto xPanelWidthsF = [&] {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return std::pair<int, int>(c->pnlScroll->minimumWidth(), v->pnlControl->width());
  };
  const auto xFarF = [] {
    auto x = xLflF(QStringLiteral("f1.las"), axLineF(40), 1000);
    x->Vkd().xHeader.max_z = 9.5e40;
    x->sOpenWarnings = QStringLiteral("has bounds that are no map coordinates");
    return x;
  };
  const auto xShowAloneP = [&](std::unique_ptr<TLasFileLoad> x) {
    x->xFd.fShowNow = true;
    TLasViewFileLas* l = xLayerOfF(v, axLfl, std::move(x));
    v->xListLasViewFile->SetLvfSelected(l);
    v->xListLasViewFile->LayersTrimP(1);
    return l;
  };
  xShowAloneP(xLflF(QStringLiteral("terrain_f1.las"), axLineF(40), 1000));
  const auto xNormal = xPanelWidthsF();
  xShowAloneP(xFarF());
  const auto xFar = xPanelWidthsF();
  xShowAloneP(xLflF(QStringLiteral("terrain_f1.las"), axLineF(40), 1000));
  const auto xAfter = xPanelWidthsF();
  EXPECT_EQ(xFar, xNormal);
  EXPECT_EQ(xAfter, xNormal) << "while the far file was shown: " << xFar.first << " " << xFar.second;
  // Each edit shows its value whole, or nothing when the value is beyond any map.
  for (TfrKqEditNum* x : c->axEditsF()) {
    const QString s = x->edValue->text();
    EXPECT_EQ(s.isEmpty(), !(std::abs(x->ValueNum()) <= 1e12)) << x->lbValue->text().toStdString() << " " << s.toStdString();
    if (x->isVisibleTo(c)) {
      EXPECT_GE(x->edValue->width(), x->edValue->fontMetrics().horizontalAdvance(s) + 4) << s.toStdString();
    }
  }
  const QDir xDir(QCoreApplication::applicationDirPath());
  const QPixmap xShot = v->pnlControl->grab();
  EXPECT_EQ(xShot.width(), xNormal.second);  // the picture: the panel at the normal file's width
  ASSERT_TRUE(xShot.save(xDir.filePath(QStringLiteral("view3d_control_far_bounds.png"))));
}

}  // namespace

