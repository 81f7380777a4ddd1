// Raster and shapefile layers beside a point cloud in the pool-bound view:
// "Alle Daten neu laden" empties the pool, so the cloud goes; the overlay
// layers, which the pool never held, stay.
#include <gtest/gtest.h>

#include <QListWidget>

#include "KqTestSupport.h"
#include "LasGL3dProp.h"
#include "LasViewFileBmp.h"
#include "LasViewFileShp.h"
#include "OverlayTestSupport.h"
#include "PoolViewSupport.h"

namespace {

TEST(LasGL3dOverlayPool, ReloadingAllDataKeepsRasterAndShapefileLayers) {
  TRecordingSink xSink;
  TTestHost xHost;
  TPoolView p;
  p.v->xListLasViewFile->SetMultiple(true);
  TFileData a = p.xFdF("a.laz", 3000);
  a.fShowNow = true;
  ASSERT_TRUE(p.v->fFileSelectLoadF(a));
  ASSERT_TRUE(p.fWaitF([&] { return p.iData == 1; }));
  const QString sDir = QString::fromStdString(p.xDir.path().string()) + u'/';
  ASSERT_TRUE(xRampImageF(16, 8).save(sDir + "r.png"));
  TShpRec r;
  r.axPnt = {{{0, 0, 0}}, {{5, 5, 0}}};
  ShpWriteP((p.xDir / "s.shp").string(), 3, {r});
  for (const char* s : {"r.png", "s.shp"}) {
    TFileData x = xFdOfF(sDir + s);
    x.fShowNow = true;
    EXPECT_FALSE(p.v->fFileSelectLoadF(x));
  }
  ASSERT_EQ(p.v->xListLasViewFile->iCountF(), 3);
  p.v->acFileCacheClearAll->trigger();
  ASSERT_EQ(p.v->xListLasViewFile->iCountF(), 2);
  EXPECT_NE(dynamic_cast<TLasViewFileBmp*>((*p.v->xListLasViewFile)[0]), nullptr);
  EXPECT_NE(dynamic_cast<TLasViewFileShp*>((*p.v->xListLasViewFile)[1]), nullptr);
  EXPECT_EQ(p.v->frProp->xlbxFiles->count(), 2);
}

}  // namespace
