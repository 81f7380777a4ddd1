// The view's cut and measuring tools drawing a demo cloud on the X server:
// a slab through the cloud seen from above, with a pixel check that nothing
// outside the slab is drawn, and a measurement between two marks.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QThreadPool>

#include "KqTestSupport.h"
#include "KqVclEditNumTbr.h"
#include "LasGL3dControl.h"
#include "LasGL3dProp.h"
#include "PoolViewSupport.h"

namespace {

struct TLitSpan {
  int iCount = 0, iMinX = 1 << 30, iMaxX = -1;
};

TLitSpan xLitSpanF(const QImage& x) {
  TLitSpan r;
  for (int y = 0; y < x.height(); ++y)
    for (int i = 0; i < x.width(); ++i)
      if (qGray(x.pixel(i, y)) > 24) {
        ++r.iCount;
        r.iMinX = std::min(r.iMinX, i);
        r.iMaxX = std::max(r.iMaxX, i);
      }
  return r;
}

class LasGL3dToolsGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TKqSceneViewer::fOpenGLAvailableF());
    ASSERT_TRUE(p.v->fFileSelectLoadF(p.xFdF("demo.laz", 120000)));
    ASSERT_TRUE(p.fWaitF([&] { return p.iData == 1; }));
    l = p.v->xListLasViewFile->GetLvfSelectedLas();
    c = p.v->frControl;
    c->cbxShowAxis->setChecked(false);  // the camera cube's axes are not part of the data
    p.v->xListLasViewFile->LasViewColorModePropSetP(lcCoordZ);
    p.v->ResetViewToP(2);  // from above
  }
  // The pixel column of a point of the data cube.
  double dScreenXF(const TKqVec3d& xLocal) const {
    const TKqSceneViewer* w = p.v->view;
    return p.v->cam->xWorldToScreenF(p.v->cubeData->xLocalToAbsoluteF(xLocal), w->width(), w->height()).x;
  }
  TRecordingSink xSink;
  TTestHost xHost;
  TPoolView p{{1200, 800}};
  TLasViewFileLas* l = nullptr;
  TfrLasGL3dControl* c = nullptr;
  const QDir xDir{QCoreApplication::applicationDirPath()};
};

TEST_F(LasGL3dToolsGl, SlabThroughTheDemoCloudShowsNothingOutsideIt) {
  const TLitSpan xAll = xLitSpanF(p.v->view->xSnapshotF());
  ASSERT_GT(xAll.iCount, 10000);
  c->acCutX->trigger();
  c->cbxCutTestPlane->setChecked(false);
  const double w = std::max(1.0, l->xRangeF().x / 10);
  c->frCutWidth->SetValueNum(w);
  const QImage x = p.v->view->xSnapshotF();
  ASSERT_TRUE(x.save(xDir.filePath(QStringLiteral("view3d_cut.png"))));
  const TLitSpan xCut = xLitSpanF(x);
  // The slab 0 ≤ x ≤ w of the data cube, give or take a point's size.
  const double x0 = dScreenXF({0, 0, 0}), x1 = dScreenXF({w, 0, 0});
  EXPECT_GT(xCut.iCount, 200);
  EXPECT_LT(xCut.iCount, xAll.iCount / 2);
  EXPECT_GE(xCut.iMinX, std::min(x0, x1) - 3);
  EXPECT_LE(xCut.iMaxX, std::max(x0, x1) + 3);
  // A negative width takes the other side; the cut off shows everything again.
  c->frCutWidth->SetValueNum(-w);
  const TLitSpan xOther = xLitSpanF(p.v->view->xSnapshotF());
  EXPECT_GE(xOther.iMinX, std::min(x0, dScreenXF({-w, 0, 0})) - 3);
  EXPECT_LE(xOther.iMaxX, x0 + 3);
  c->acCutOff->trigger();
  EXPECT_EQ(xLitSpanF(p.v->view->xSnapshotF()).iCount, xAll.iCount);
}

TEST_F(LasGL3dToolsGl, MeasurementLineBetweenTwoMarks) {
  c->cbxPickInfo->setChecked(true);
  QThreadPool::globalInstance()->waitForDone(20000);
  QCoreApplication::processEvents();
  // Near points around the data's middle, then marks on two of them.
  const TKqVec3d xMid = (l->xDataMinF() + l->xDataMaxF()) * 0.5;
  const TKqVec3d r = l->xRangeF() * 0.2;
  l->PointsNearGetP(xMid, {r.x, r.y, 1e9});
  ASSERT_TRUE(p.fWaitF([&] { return !l->fNearSearchRunningF(); }));
  QCoreApplication::processEvents();
  ASSERT_GE(l->LpaNear().iCountF(), 10);
  p.v->cam->dSceneScale *= 3;
  p.v->MeasureClickP();
  p.v->viewKeyDown(Qt::Key_S, Qt::ShiftModifier);  // the last near point: the farthest along the row
  p.v->MeasureClickP();
  ASSERT_TRUE(p.v->xMeas2.fActive);
  EXPECT_FALSE(c->edInfoDist->text().isEmpty());
  l->xPointsNearF()->fVisible = false;  // the line alone in red
  const QImage x = p.v->view->xSnapshotF();
  int iRed = 0;
  for (int y = 0; y < x.height(); ++y)
    for (int i = 0; i < x.width(); ++i) {
      const QRgb q = x.pixel(i, y);
      if (qRed(q) > 200 && qGreen(q) < 80 && qBlue(q) < 80) ++iRed;
    }
  EXPECT_GT(iRed, 20);
  l->xPointsNearF()->fVisible = true;
  ASSERT_TRUE(p.xTop->grab().save(xDir.filePath(QStringLiteral("view3d_measure.png"))));
}

}  // namespace
