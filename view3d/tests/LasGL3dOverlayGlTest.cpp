// Raster and shapefile layers drawn on the X server: footprints as areas with
// a road as a wide line, an image as a textured plane, and the whole frame
// with both panels beside a point cloud.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <QImage>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

#include "KqEditColor.h"
#include "KqRes.h"
#include "KqTestSupport.h"
#include "KqVclEditNumTbr.h"
#include "LasGL3dProp.h"
#include "LasViewFileBmp.h"
#include "LasViewFileShp.h"
#include "OverlayTestSupport.h"
#include "PoolViewSupport.h"

namespace {

// Pixels that pass the test.
int iPixelsF(const QImage& x, const std::function<bool(int r, int g, int b)>& f) {
  int n = 0;
  for (int y = 0; y < x.height(); ++y)
    for (int i = 0; i < x.width(); ++i) {
      const QRgb p = x.pixel(i, y);
      n += f(qRed(p), qGreen(p), qBlue(p));
    }
  return n;
}

// Pixels within a small distance of the colour.
int iPixelsOfF(const QImage& x, QRgb c) {
  return iPixelsF(x, [c](int r, int g, int b) {
    return std::abs(r - qRed(c)) + std::abs(g - qGreen(c)) + std::abs(b - qBlue(c)) < 40;
  });
}

class LasGL3dOverlayGl : public ::testing::Test {
 protected:
  void SetUp() override {
    xViewAppF();
    if (!fmRes) new TfmRes(qApp);
    ASSERT_TRUE(TKqSceneViewer::fOpenGLAvailableF());
    p.v->xListLasViewFile->SetMultiple(true);
  }
  QString sDir() const { return QString::fromStdString(p.xDir.path().string()) + u'/'; }
  // Shows a file of the test folder as a layer and makes it the selected one.
  TLasViewFile* xShowF(const QString& sName) {
    TFileData x = xFdOfF(sDir() + sName);
    x.fShowNow = true;
    p.v->fFileSelectLoadF(x);
    TLasViewFile* l = p.v->xListLasViewFile->xLvfByNameF(x.sFnFull);
    if (l) p.v->xListLasViewFile->SetLvfSelected(l);
    return l;
  }
  // Building footprints (PolygonZ) and a road (PolyLine) in real coordinates.
  void TownWriteP() {
    std::vector<TShpRec> axHouses;
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) {
        const double x = 500000 + 40 * i, y = 5400000 + 45 * k, z = 300 + 3 * i;
        TShpRec r;
        r.axPnt = {{{x, y, z}}, {{x, y + 25, z}}, {{x + 22, y + 30, z}}, {{x + 28, y + 4, z}}, {{x, y, z}}};
        axHouses.push_back(r);
      }
    ShpWriteP((p.xDir / "houses.shp").string(), 15, axHouses);
    TShpRec xRoad;
    xRoad.axPnt = {{{499980, 5399970, 0}}, {{500060, 5400035, 0}}, {{500100, 5400040, 0}}, {{500190, 5400150, 0}}};
    ShpWriteP((p.xDir / "road.shp").string(), 3, {xRoad});
  }
  const QDir xDir{QCoreApplication::applicationDirPath()};
  TRecordingSink xSink;
  TTestHost xHost;
  TPoolView p{QSize(1400, 820)};
};

TEST_F(LasGL3dOverlayGl, ShapefileAreasAndAWideLineSeenFromAbove) {
  TownWriteP();
  TfrLasGL3dProp* xProp = p.v->frProp;
  auto* xHouses = dynamic_cast<TLasViewFileShp*>(xShowF("houses.shp"));
  ASSERT_NE(xHouses, nullptr);
  xProp->frKqEditColorShp->SetValueColor32(0xFF3CB371);
  xProp->rbtShpArea->click();
  ASSERT_EQ(xHouses->eLasShpDraw, lsdArea);
  auto* xRoad = dynamic_cast<TLasViewFileShp*>(xShowF("road.shp"));
  ASSERT_NE(xRoad, nullptr);
  xProp->FlagSetP(0, 1, false);
  xProp->frKqEditColorShp->SetValueColor32(0xFFFFD700);
  xProp->frKqEditNumShpSize->SetValueNum(5);
  ASSERT_EQ(xRoad->xColor32, 0xFFFFD700u);
  ASSERT_EQ(xHouses->xColor32, 0xFF3CB371u);  // the houses took no part
  p.v->xListLasViewFile->SetLvfSelected(xHouses);
  p.v->CamResetP();
  p.v->ResetViewToP(2);
  const QImage x = p.v->view->xSnapshotF();
  ASSERT_TRUE(x.save(xDir.filePath(QStringLiteral("view3d_shape.png"))));
  // The lit areas in green shades, the unlit line in its own colour.
  EXPECT_GT(iPixelsF(x, [](int r, int g, int b) { return g > r + 60 && g > b + 30; }), 12 * 200) << "footprints";
  EXPECT_GT(iPixelsOfF(x, qRgb(0xFF, 0xD7, 0x00)), 200) << "the road";
}

TEST_F(LasGL3dOverlayGl, RasterImageLiesOnItsPlane) {
  ASSERT_TRUE(xRampImageF(240, 150).save(sDir() + "ramp.png"));
  auto* b = dynamic_cast<TLasViewFileBmp*>(xShowF("ramp.png"));
  ASSERT_NE(b, nullptr);
  ASSERT_FALSE(b->fDummyF());
  p.v->ResetViewToP(2);
  const QImage x = p.v->view->xSnapshotF();
  ASSERT_TRUE(x.save(xDir.filePath(QStringLiteral("view3d_raster.png"))));
  EXPECT_GT(iPixelsOfF(x, qRgb(220, 30, 30)), 200) << "the red frame";
  // The blue corner (top left of the image) and the green one (right) both show.
  EXPECT_GT(iPixelsOfF(x, qRgb(20, 10, 250)), 50);
  EXPECT_GT(iPixelsOfF(x, qRgb(20, 250, 130)), 50);
}

TEST_F(LasGL3dOverlayGl, FrameWithBothPanelsBesideACloudARasterAndAShapefile) {
  TFileData a = p.xFdF("demo.laz", 60000);
  a.fShowNow = true;
  ASSERT_TRUE(p.v->fFileSelectLoadF(a));
  ASSERT_TRUE(p.fWaitF([&] { return p.iData == 1; }));
  TownWriteP();
  ASSERT_TRUE(xRampImageF(240, 150).save(sDir() + "ramp.png"));
  ASSERT_NE(xShowF("ramp.png"), nullptr);
  ASSERT_NE(xShowF("houses.shp"), nullptr);
  TfrLasGL3dProp* xProp = p.v->frProp;
  xProp->rbtShpArea->click();
  xProp->xlbxFiles->setCurrentRow(0);
  xProp->ListClickP();
  xProp->FlagSetP(1, 0, false);  // the raster hidden
  p.v->ResetViewToP(2);
  QCoreApplication::processEvents();
  ASSERT_EQ(xProp->xlbxFiles->count(), 3);
  EXPECT_EQ(xProp->pc->currentWidget(), xProp->tshLaz);
  ASSERT_TRUE(p.xTop->grab().save(xDir.filePath(QStringLiteral("view3d_panels.png"))));
}

}  // namespace
