// Draws a scene of every node kind through the viewer and checks pixels:
// points with alpha 0 stay away, clip planes cut what lies below their root
// and nothing else, wide lines are wide, a concave polygon keeps its notch,
// textures stand upright; a recolour and a new context (the viewer moved to
// another window) still show the points.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "KqScene3d.h"

namespace {

QApplication& xAppF() {
  static int iArgc = 1;
  static char sArg0[] = "kqscene3d_gl_tests";
  static char* asArgv[] = {sArg0, nullptr};
  static QApplication* xApp = new QApplication(iArgc, asArgv);
  return *xApp;
}

constexpr int W = 640, H = 480;
const QColor clBack(0, 0, 0);

// The view of the 3D frame in small: a data cube whose children are cut by
// a slab |x| < 4.5, and a camera cube with the camera looking down on the
// x-y plane (25 pixels per unit, x right, y up).
struct TDemo {
  QApplication& xApp = xAppF();
  TKqScene xScene;
  TKqDummyCube* cubeData = new TKqDummyCube(xScene.xObjectsF());
  TKqDummyCube* cubeCam = new TKqDummyCube(xScene.xObjectsF());
  TKqCamera* cam = new TKqCamera(cubeCam);
  TKqLight* light = new TKqLight(cam);
  TKqDirectOpenGL* direct = new TKqDirectOpenGL(cubeData);
  TKqPoints* ptsSquare = new TKqPoints(cubeData);
  TKqPoints* ptsRound = new TKqPoints(cubeData);
  TKqPoints* ptsFree = new TKqPoints(cubeCam);
  TKqLines* lineWide = new TKqLines(cubeCam);
  TKqLines* lineThin = new TKqLines(cubeCam);
  TKqPolygon* poly = new TKqPolygon(cubeCam);
  TKqPlane* plane = new TKqPlane(cubeCam);
  TKqCube* box = new TKqCube(cubeCam);
  TKqSphere* ball = new TKqSphere(cubeCam);
  TKqXyzGrid* grid = new TKqXyzGrid(cubeData);
  QWidget xWindow;
  TKqSceneViewer* xViewer = new TKqSceneViewer(&xWindow);

  TDemo() {
    xScene.fBlendedLast = true;
    cam->TargetSetP(cubeCam);
    cam->PositionSetP({0, 0, 100});
    cam->UpSetP({0, 1, 0});
    cam->dFocalLength = 1;
    cam->dDepthOfView = 1000;
    cubeCam->ShowAxesSetP(true);
    cubeCam->CubeSizeSetP(2);

    grid->SamplingSetP(0, {-11.5, 11.5, 2});
    grid->SamplingSetP(1, {-11.5, 11.5, 2});
    grid->PositionSetP({0, 0, -5});
    grid->xLineColor = {0.427f, 0.427f, 0.427f, 1};
    grid->fPickable = false;

    direct->OnRender = [](TKqDirectOpenGL&, TKqRenderContext& c) {
      c.ClipPlaneSetP(0, {1, 0, 0, 4.5});
      c.ClipPlaneSetP(1, {-1, 0, 0, 4.5});
    };

    // Square points at y = 7 on every integer x: odd x have alpha 0.
    std::vector<TKqVec3f> p;
    std::vector<TKqRgba8> c;
    for (int x = -11; x <= 11; ++x) {
      p.push_back({float(x), 7, 0});
      c.push_back(x % 2 ? TKqRgba8{255, 255, 255, 0} : TKqRgba8{255, 40, 40, 255});
    }
    ptsSquare->PositionsSetP(p);
    ptsSquare->ColorsSetP(c);
    ptsSquare->dPointSize = 6;
    // Round points at y = 5, one colour for all.
    p.clear();
    for (int x = -11; x <= 11; x += 2) p.push_back({float(x), 5, 0});
    ptsRound->PositionsSetP(p);
    ptsRound->ColorsSetP({{60, 140, 255, 255}});
    ptsRound->dPointSize = 10;
    ptsRound->eStyle = kpsRound;
    // Points outside the cut's root at y = -8.5.
    p.clear();
    for (int x = -10; x <= 10; x += 2) p.push_back({float(x), -8.5f, 0});
    ptsFree->PositionsSetP(p);
    ptsFree->ColorsSetP({{255, 160, 0, 255}});
    ptsFree->dPointSize = 6;

    lineWide->NodeAddP({-10, -5, 0});
    lineWide->NodeAddP({10, -5, 0});
    lineWide->dLineWidth = 9;
    lineWide->xLineColor = {1, 1, 0, 1};
    lineThin->NodeAddP({-10, -7, 0});
    lineThin->NodeAddP({10, -7, 0});
    lineThin->xLineColor = {0, 1, 1, 1};

    // An L whose notch is the square x -10..-8, y -1..1.
    for (TKqVec3d v : {TKqVec3d{-12, -3, 0}, {-8, -3, 0}, {-8, -1, 0}, {-10, -1, 0}, {-10, 1, 0}, {-12, 1, 0}})
      poly->NodeAddP(v);
    poly->xMaterial.xFront.xAmbient = poly->xMaterial.xFront.xDiffuse = {0.2f, 0.8f, 0.2f, 1};

    // A 4 x 4 picture: top left green, bottom left red, right half blue.
    QImage img(64, 64, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QPainter pa(&img);
    pa.fillRect(0, 0, 32, 32, Qt::green);
    pa.fillRect(0, 32, 32, 32, Qt::red);
    pa.end();
    plane->ImageSetP(img);
    plane->fTextureEnabled = true;
    plane->SizeSetP(4, 4);
    plane->PositionSetP({-5, 0, 0});
    plane->xMaterial.fFaceCulling = false;

    // The cut box of the view: left and right faces only, see-through, turned
    // so that the faces show from above.
    box->SizeSetP({3, 3, 3});
    box->PartsSetP(kcpLeft | kcpRight);
    box->PositionSetP({1.5, 0, 0});
    box->TurnP(50);
    box->xMaterial.xFront.xDiffuse = {0.96f, 0.64f, 0.38f, 0.6f};
    box->xMaterial.xBack.xDiffuse = {0.82f, 0.41f, 0.12f, 0.6f};
    box->xMaterial.eBlending = kbTransparency;
    box->xMaterial.fFaceCulling = false;
    box->xMaterial.fDepthTest = false;

    ball->RadiusSetP(2);
    ball->PositionSetP({8, 0, 0});
    ball->xMaterial.xFront.xDiffuse = {0.8f, 0.1f, 0.1f, 1};
    ball->xMaterial.xFront.xSpecular = {1, 1, 1, 1};
    ball->xMaterial.xFront.dShininess = 64;
    light->PositionSetP({-20, 20, 0});

    xViewer->SceneSetP(&xScene);
    xViewer->CameraSetP(cam);
    xViewer->BackgroundColorSetP(clBack);
    auto* l = new QVBoxLayout(&xWindow);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(xViewer);
    xWindow.resize(W, H);
    xWindow.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&xWindow, 60000));
  }

  QImage xShotF() { return xViewer->xSnapshotF().convertToFormat(QImage::Format_RGB32); }
};

// The pixel of a scene point (x, y) of the x-y plane.
QColor xAtF(const QImage& img, double x, double y, int dyPixels = 0) {
  return img.pixelColor(int(W / 2 + 25 * x), int(H / 2 - 25 * y) + dyPixels);
}

bool fBackF(const QColor& c) { return c.red() < 30 && c.green() < 30 && c.blue() < 30; }

}  // namespace

TEST(SceneGl, EveryNodeKindDrawsAsItShould) {
  TDemo d;
  ASSERT_TRUE(d.xViewer->fDrawsF()) << "no OpenGL context on this display";
  const QImage img = d.xShotF();
  ASSERT_EQ(img.size(), QSize(W, H));
  EXPECT_TRUE(img.save(QDir(QCoreApplication::applicationDirPath()).filePath("scene3d_demo.png")));

  // Alpha-0 points are not drawn, their neighbours are; the cut leaves only |x| < 4.5.
  for (int x = -11; x <= 11; ++x) {
    const bool fShown = x % 2 == 0 && std::abs(x) < 4.5;
    EXPECT_EQ(fBackF(xAtF(img, x, 7)), !fShown) << "square point at x " << x;
    if (fShown) {
      EXPECT_EQ(xAtF(img, x, 7), QColor(255, 40, 40)) << x;
    }
  }
  for (int x = -11; x <= 11; x += 2) {
    EXPECT_EQ(fBackF(xAtF(img, x, 5)), std::abs(x) >= 4.5) << "round point at x " << x;
  }
  // Round points are round: the corner of the 10-pixel square stays dark.
  EXPECT_TRUE(fBackF(img.pixelColor(W / 2 + 25 + 4, H / 2 - 125 - 4)));
  // Nodes outside the cut's root are whole.
  for (int x = -10; x <= 10; x += 2) {
    EXPECT_EQ(xAtF(img, x, -8.5), QColor(255, 160, 0)) << x;
  }

  // The wide line covers ±4 pixels around its middle, the thin one no more than 1.
  for (int dy : {-3, 0, 3}) {
    EXPECT_EQ(xAtF(img, 6, -5, dy), QColor(255, 255, 0)) << dy;
  }
  for (int dy : {-7, 7}) {
    EXPECT_TRUE(fBackF(xAtF(img, 6, -5, dy))) << dy;
  }
  EXPECT_EQ(xAtF(img, 6, -7), QColor(0, 255, 255));
  for (int dy : {-3, 3}) {
    EXPECT_TRUE(fBackF(xAtF(img, 6, -7, dy))) << dy;
  }

  // The polygon keeps its notch.
  EXPECT_FALSE(fBackF(xAtF(img, -11, 0)));
  EXPECT_FALSE(fBackF(xAtF(img, -9, -2)));
  EXPECT_TRUE(fBackF(xAtF(img, -9, 0)));
  // The picture stands upright.
  EXPECT_EQ(xAtF(img, -6, 1), QColor(0, 255, 0));
  EXPECT_EQ(xAtF(img, -6, -1), QColor(255, 0, 0));
  EXPECT_EQ(xAtF(img, -4, 0), QColor(0, 0, 255));
  // The lit sphere shows shades of its red; the see-through box shows.
  const QColor ball = xAtF(img, 8, 0), rim = xAtF(img, 9.6, -0.8);
  EXPECT_GT(ball.red(), 100);
  EXPECT_LT(ball.green(), ball.red());
  EXPECT_NE(ball, rim);
  EXPECT_FALSE(fBackF(xAtF(img, 1.5, 1)));
  // The viewer picks what it shows.
  EXPECT_EQ(d.xViewer->xPickObjectF(W / 2 + 25 * 8, H / 2), d.ball);

  // The same scene from aside, as a user turns it with the mouse.
  d.cam->MoveAroundTargetP(35, -25);
  const QImage side = d.xShotF();
  EXPECT_TRUE(side.save(QDir(QCoreApplication::applicationDirPath()).filePath("scene3d_demo_turned.png")));
  EXPECT_NE(side, img);
}

TEST(SceneGl, RecolourAndNewContextKeepThePoints) {
  TDemo d;
  ASSERT_TRUE(d.xViewer->fDrawsF());
  EXPECT_EQ(xAtF(d.xShotF(), 0, 7), QColor(255, 40, 40));
  std::vector<TKqRgba8> c(d.ptsSquare->iCountF(), TKqRgba8{40, 255, 40, 255});
  d.ptsSquare->ColorsSetP(c);
  EXPECT_EQ(xAtF(d.xShotF(), 0, 7), QColor(40, 255, 40));
  EXPECT_EQ(xAtF(d.xShotF(), 1, 7), QColor(40, 255, 40));  // alpha 255 now

  // Another window gives the viewer a new context.
  QWidget other;
  auto* l = new QVBoxLayout(&other);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(d.xViewer);
  other.resize(W, H);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, 60000));
  const QImage img = d.xShotF();
  EXPECT_EQ(xAtF(img, 0, 7), QColor(40, 255, 40));
  EXPECT_EQ(xAtF(img, -8, -8.5), QColor(255, 160, 0));
  // A node that goes takes its buffers along.
  delete d.ptsFree;
  d.ptsFree = nullptr;
  EXPECT_TRUE(fBackF(xAtF(d.xShotF(), -8, -8.5)));
}

TEST(SceneGl, FarCoordinatesKeepTheirPlaces) {
  // Points 0.1 apart in a layer placed millions of units out, seen at 500
  // pixels per unit: single precision there could not tell them apart.
  TDemo d;
  ASSERT_TRUE(d.xViewer->fDrawsF());
  const TKqVec3d far{3456789.37, 5432109.81, 250.3};
  for (TKqSceneObject* x : std::vector<TKqSceneObject*>(d.cubeCam->xChildrenF()))
    if (x != d.cam) x->fVisible = false;
  d.cubeData->fVisible = false;
  d.cubeCam->ShowAxesSetP(false);
  auto* layer = new TKqDummyCube(d.xScene.xObjectsF());
  layer->PositionSetP(far);
  auto* pts = new TKqPoints(layer);
  pts->PositionsSetP({{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}});
  pts->ColorsSetP({{255, 255, 255, 255}});
  pts->dPointSize = 3;
  // The camera looks at a point 0.1 right of and above the layer's origin.
  d.cubeCam->PositionSetP(far + TKqVec3d{0.1, 0.1, 0});
  d.cam->dSceneScale = 20;  // 25 × 1 × 20 pixels per unit
  const QImage img = d.xShotF();
  for (auto [dx, dy] : {std::pair{-50, 50}, {0, 50}, {-50, 0}}) {
    EXPECT_EQ(img.pixelColor(W / 2 + dx, H / 2 + dy), QColor(255, 255, 255)) << dx << " " << dy;
  }
  EXPECT_TRUE(fBackF(img.pixelColor(W / 2 - 25, H / 2 + 50)));
}
