// The pool-bound view drawing a demo cloud (LAZ, two blocks) on the X
// server: one picture per colour mode, with pixel checks that both blocks
// are drawn and that points of alpha 0 stay away.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "KqTestSupport.h"
#include "LasGL3dProp.h"
#include "PoolViewSupport.h"

namespace {

int iLitPixelsF(const QImage& x) {
  int n = 0;
  for (int y = 0; y < x.height(); ++y)
    for (int i = 0; i < x.width(); ++i)
      if (qGray(x.pixel(i, y)) > 24) ++n;
  return n;
}

TEST(LasGL3dViewGl, DemoCloudInEveryColourModeWithBothBlocksAndNoHiddenPoints) {
  TRecordingSink xSink;
  TTestHost xHost;
  TPoolView p({1200, 800});
  ASSERT_TRUE(TKqSceneViewer::fOpenGLAvailableF());
  ASSERT_TRUE(p.v->view->fDrawsF());
  ASSERT_TRUE(p.v->fFileSelectLoadF(p.xFdF("demo.laz", 150000)));
  ASSERT_TRUE(p.fWaitF([&] { return p.iData == 1; }));
  TLasViewFileLas* l = p.v->xListLasViewFile->GetLvfSelectedLas();
  ASSERT_EQ(l->xListPgF().axItems.size(), 2u);
  p.v->ResetViewToP(2);  // from above
  const std::pair<TLasViewColorMode, const char*> axModes[] = {{lcRgb, "RGB"},         {lcClass, "PointClass"},
                                                               {lcCoordZ, "Height"},   {lcIntensity, "Intens"},
                                                               {lcReturn, "Ret"},      {lcScanAngle, "ScanAngle"}};
  const QDir xDir(QCoreApplication::applicationDirPath());
  for (const auto& [e, sName] : axModes) {
    p.v->xListLasViewFile->LasViewColorModePropSetP(e);
    ASSERT_EQ(l->LasViewColorMode(), e);
    const QImage x = p.v->view->xSnapshotF();
    ASSERT_TRUE(x.save(xDir.filePath(QStringLiteral("view3d_%1.png").arg(QLatin1String(sName)))));
    EXPECT_GT(iLitPixelsF(x), x.width() * x.height() / 20) << sName;
  }
  // Each block alone draws points; together they cover more.
  p.v->xListLasViewFile->LasViewColorModePropSetP(lcCoordZ);
  TKqPoints* g0 = l->xListPgF().axItems[0]->xGPoints;
  TKqPoints* g1 = l->xListPgF().axItems[1]->xGPoints;
  const int iBoth = iLitPixelsF(p.v->view->xSnapshotF());
  g1->fVisible = false;
  const QImage xFirst = p.v->view->xSnapshotF();
  g1->fVisible = true;
  g0->fVisible = false;
  const int iSecond = iLitPixelsF(p.v->view->xSnapshotF());
  g0->fVisible = true;
  EXPECT_GT(iLitPixelsF(xFirst), 1000);
  EXPECT_GT(iSecond, 1000);
  EXPECT_GT(iBoth, std::max(iLitPixelsF(xFirst), iSecond));
  // The second block coloured with alpha 0 looks as if it were not there.
  g1->ColorsSetP(std::vector<TKqRgba8>(g1->iCountF(), TKqRgba8{255, 255, 255, 0}));
  EXPECT_EQ(p.v->view->xSnapshotF(), xFirst);
  // The whole frame with its panels, as its user sees it.
  l->PropApplyP();
  ASSERT_TRUE(p.xTop->grab().save(xDir.filePath(QStringLiteral("view3d_frame_gl.png"))));
}

}  // namespace
