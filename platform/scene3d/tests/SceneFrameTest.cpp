// What a frame draws (order, clip planes) and the geometry of the shapes,
// without a display; the viewer without OpenGL.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <string>

#include "FifoRescue.h"
#include "KqScene3d.h"
#include "TestKit.h"

namespace {

// Prepares frames, builds meshes and runs a viewer on the offscreen platform, then compares the
// results with values worked out by hand. The tests hang nodes under the root of a local scene,
// and the scene owns them, so no test frees what it creates with new. Frame tests read back the
// item list and clip planes that one call of the preparation returns, while shape tests ask a node
// for its triangles or line ends directly. Tests that need Qt's application object call xAppF
// first, which makes it on the first call and hands out the same one afterwards.
QApplication& xAppF() {
  // QApplication keeps referring to the argument count and array it is given, so both must live as
  // long as it does.
  static int iArgc = 1;
  static char sArg0[] = "kqscene3d_tests";
  static char* asArgv[] = {sArg0, nullptr};
  static QApplication* xApp = new QApplication(iArgc, asArgv);
  return *xApp;
}

// Area of the triangles of a mesh (projected on x-y).
double dAreaF(const TKqMesh& m) {
  double a = 0;
  // Written as i + 2 < size because size - 2 would wrap around for an empty mesh, which has to
  // give 0.
  for (size_t i = 0; i + 2 < m.axPos.size(); i += 3) {
    const auto &p = m.axPos[i], &q = m.axPos[i + 1], &r = m.axPos[i + 2];
    // Half the cross product of two edges: (0,0), (2,0), (2,1) gives |2·1 - 2·0| / 2 = 1. The
    // absolute value lets overlapping triangles add up instead of cancelling out.
    a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
  }
  return a;
}

std::vector<const TKqSceneObject*> axOrderF(const TKqFrame& f) {
  std::vector<const TKqSceneObject*> a;
  for (const auto& it : f.axItems) a.push_back(it.xObj);
  return a;
}

}  // namespace

TEST(SceneFrame, BlendedNodesComeLastWhenTheSceneAsks) {
  TKqScene s;
  auto* glass = new TKqSphere(s.xObjectsF());
  glass->xMaterial.eBlending = kbTransparency;
  auto* round = new TKqPoints(s.xObjectsF());
  round->eStyle = kpsRound;
  auto* solid = new TKqCube(s.xObjectsF());
  auto* hidden = new TKqCube(s.xObjectsF());
  hidden->fVisible = false;
  new TKqDummyCube(s.xObjectsF());  // draws nothing
  using V = std::vector<const TKqSceneObject*>;
  // Without the flag the items keep the order of the children; the hidden cube and the dummy cube
  // give no item.
  EXPECT_EQ(axOrderF(xFramePrepareF(s)), (V{glass, round, solid}));
  s.fBlendedLast = true;
  // Transparent material and round points both count as blended, and the two keep their order
  // among themselves.
  EXPECT_EQ(axOrderF(xFramePrepareF(s)), (V{solid, glass, round}));
}

TEST(SceneFrame, ClipPlanesApplyBelowTheClipRootInTheirFrameOnly) {
  TKqScene s;
  auto* data = new TKqDummyCube(s.xObjectsF());
  data->PositionSetP({100, 0, 0});
  auto* layer = new TKqPoints(data);  // comes before the handler's node, still clipped
  layer->PositionsSetP({{0, 0, 0}});
  auto* direct = new TKqDirectOpenGL(data);
  auto* other = new TKqPoints(s.xObjectsF());
  other->PositionsSetP({{0, 0, 0}});
  bool fCut = true;
  int iCalls = 0;
  // A slab 2 units wide around x = 0 of the data cube.
  direct->OnRender = [&](TKqDirectOpenGL&, TKqRenderContext& c) {
    ++iCalls;
    c.ClipPlanesOffP();
    if (!fCut) return;
    // A plane {a, b, c, d} keeps the points with ax + by + cz + d >= 0, so these two leave x >= -1
    // and x <= 1 in the data cube's frame.
    c.ClipPlaneSetP(0, {1, 0, 0, 1});
    c.ClipPlaneSetP(1, {-1, 0, 0, 1});
  };
  TKqFrame f = xFramePrepareF(s);
  EXPECT_EQ(iCalls, 1);
  // The items are the two point nodes; the handler's node adds none of its own.
  ASSERT_EQ(f.axItems.size(), 2u);
  EXPECT_TRUE(f.axItems[0].fClipped);
  EXPECT_FALSE(f.axItems[1].fClipped);
  // The planes are in scene coordinates: the slab sits around x = 100.
  struct {
    double x;
    bool fIn;
  } cases[] = {{100, true}, {100.99, true}, {98.9, false}, {101.5, false}, {0, false}};
  // With the data cube at x = 100 the slab runs from 99 to 101. The case x = 0 would pass if the
  // planes had stayed in local coordinates.
  for (auto c : cases) EXPECT_EQ(f.fInsideClipF({c.x, 7, -3}), c.fIn) << c.x;
  fCut = false;
  // The handler now returns before setting planes, so those of the previous frame must not show up
  // in this one.
  f = xFramePrepareF(s);
  EXPECT_FALSE(f.afClipOn[0] || f.afClipOn[1]);
  EXPECT_TRUE(f.fInsideClipF({0, 0, 0}));
  // A handler may take nodes out of the scene, also ones not yet walked.
  TKqDirectOpenGL* later = new TKqDirectOpenGL(s.xObjectsF());
  later->OnRender = [&](TKqDirectOpenGL&, TKqRenderContext&) { ADD_FAILURE() << "ran after its removal"; };
  direct->OnRender = [&](TKqDirectOpenGL&, TKqRenderContext&) {
    ++iCalls;
    // This node was added to the root after the data cube, so the walk has not reached it when the
    // handler deletes it.
    delete later;
    later = nullptr;
  };
  f = xFramePrepareF(s);
  // One call for each of the three frames prepared so far.
  EXPECT_EQ(iCalls, 3);
  EXPECT_EQ(later, nullptr);
  // A hidden handler node does not run.
  direct->fVisible = false;
  xFramePrepareF(s);
  EXPECT_EQ(iCalls, 3);
}

TEST(SceneShapes, MeshesHoldWhatTheShapeShows) {
  TKqScene s;
  // A concave L of area 3 fills exactly its area.
  auto* poly = new TKqPolygon(s.xObjectsF());
  // The L is 2 × 1 plus 1 × 1; filling its hull would give 3.5. The nodes run counter-clockwise
  // seen from +z, hence the normal of +1 in z below.
  for (TKqVec3d v : {TKqVec3d{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}) poly->NodeAddP(v);
  TKqMesh m;
  poly->MeshBuildP(m);
  EXPECT_NEAR(dAreaF(m), 3, 1e-6);
  EXPECT_EQ(m.axNormal.size(), m.axPos.size());
  EXPECT_NEAR(m.axNormal[0].z, 1, 1e-6);
  // Nodes on one line fill nothing.
  poly->NodesClearP();
  for (double x : {0.0, 1.0, 2.0}) poly->NodeAddP({x, x, 0});
  m = {};
  poly->MeshBuildP(m);
  EXPECT_TRUE(m.axPos.empty());

  // Expected counts are corners, not faces or lines: two cube faces of two triangles give 2 · 2 ·
  // 3 = 12, twelve edges give 24 ends, three axes give 6.
  struct {
    TKqSceneObject* x;
    size_t iVertices;
  } cases[] = {
      {[&] { auto* c = new TKqCube(s.xObjectsF()); c->PartsSetP(kcpLeft | kcpRight); return c; }(), 12},
      {[&] { auto* c = new TKqDummyCube(s.xObjectsF()); c->EdgesDrawnSetP(true); return c; }(), 24},
      {[&] { auto* c = new TKqDummyCube(s.xObjectsF()); c->ShowAxesSetP(true); return c; }(), 6},
      {[&] {
         auto* g = new TKqXyzGrid(s.xObjectsF());
         // 11110 / 11 = 1010 steps make 1011 lines in each of two directions, with two ends per
         // line.
         g->SamplingSetP(0, {-5555, 5555, 11});
         g->SamplingSetP(1, {-5555, 5555, 11});
         return g;
       }(),
       2 * 2 * 1011},
      // A step giving too many lines draws the border lines.
      {[&] { auto* g = new TKqXyzGrid(s.xObjectsF()); g->SamplingSetP(0, {-1e9, 1e9, 1e-3}); return g; }(),
       2 * (2 + 21)},
      {[&] { auto* l = new TKqLines(s.xObjectsF()); l->NodeAddP({}); l->NodeAddP({1, 1, 1}); return l; }(), 2},
      {new TKqPlane(s.xObjectsF()), 6},
  };
  for (auto c : cases) {
    TKqMesh mm;
    c.x->MeshBuildP(mm);
    EXPECT_EQ(mm.axPos.size(), c.iVertices) << typeid(*c.x).name();
  }
}

// The plane's picture is read through the one opening: a FIFO in its place
// is refused at once, naming it; a picture is decoded from the bytes read.
TEST(SceneShapes, PlaneImageRefusesAFifoAtOnce) {
  xAppF();
  testkit::TempDir xDir;
  TKqScene s;
  auto* p = new TKqPlane(s.xObjectsF());
  const std::string sFifo = (xDir / "fifo.tif").string();
  // Opening a FIFO for reading normally blocks until a writer comes, so a plain open would hang
  // here.
  EXPECT_THAT(testkit::fifoRefusal(sFifo,
                                   [&] {
                                     return testkit::thrownBy(
                                         [&] { p->ImageLoadFromFileP(QString::fromStdString(sFifo)); });
                                   }),
              testing::HasSubstr("'" + sFifo + "' is not a regular file"));
  EXPECT_TRUE(p->xImageF().isNull());
  // Unequal sides, so that swapped width and height would be noticed.
  QImage xImg(5, 3, QImage::Format_RGB32);
  xImg.fill(Qt::red);
  ASSERT_TRUE(xImg.save(QString::fromStdString((xDir / "pic.png").string())));
  p->ImageLoadFromFileP(QString::fromStdString((xDir / "pic.png").string()));
  EXPECT_EQ(p->xImageF().size(), QSize(5, 3));
  EXPECT_EQ(p->xImageF().pixel(2, 1), qRgb(255, 0, 0));
}

TEST(ScenePoints, ExtentSkipsNonNumbersAndColoursCountVersions) {
  TKqScene s;
  auto* p = new TKqPoints(s.xObjectsF());
  TKqVec3d lo, hi;
  EXPECT_FALSE(p->fLocalExtentF(lo, hi));
  p->PositionsSetP({{1, 2, 3}, {NAN, 0, 0}, {-1, 5, 0}});
  ASSERT_TRUE(p->fLocalExtentF(lo, hi));
  // The point with NAN is left out whole: its y of 0 would otherwise have lowered the minimum from
  // 2.
  EXPECT_EQ(lo, (TKqVec3d{-1, 2, 0}));
  EXPECT_EQ(hi, (TKqVec3d{1, 5, 3}));
  const auto g = p->iGeomVersionF(), c = p->iColorVersionF();
  // The 32-bit colour holds alpha in the top byte, then red, green and blue.
  p->ColorsSetP({xRgba8OfColor32F(0x80FF2010)});
  EXPECT_EQ(p->xColorsF()[0], (TKqRgba8{0xFF, 0x20, 0x10, 0x80}));
  EXPECT_EQ(p->iGeomVersionF(), g);  // a recolour leaves the positions alone
  EXPECT_GT(p->iColorVersionF(), c);
}

TEST(SceneViewer, WithoutOpenGLTheViewerStandsInAndStillConverts) {
  xAppF();
  ASSERT_FALSE(TKqSceneViewer::fOpenGLAvailableF());  // the offscreen platform
  TKqScene s;
  auto* target = new TKqDummyCube(s.xObjectsF());
  auto* cam = new TKqCamera(target);
  cam->TargetSetP(target);
  cam->PositionSetP({0, 0, 50});
  cam->dFocalLength = 1;
  cam->UpSetP({0, 1, 0});
  auto* box = new TKqCube(s.xObjectsF());
  box->SizeSetP({4, 4, 4});
  // Declared after the scene, so it is destroyed first and does not outlive the scene and camera
  // it merely points to.
  TKqSceneViewer v;
  v.resize(200, 100);
  v.SceneSetP(&s);
  v.CameraSetP(cam);
  v.BackgroundColorSetP(QColor(20, 40, 60));
  EXPECT_FALSE(v.fDrawsF());
  // (100, 50) is the middle of the 200 × 100 viewer, where the camera looks straight at the box.
  EXPECT_EQ(v.xPickObjectF(100, 50), box);
  const TKqVec3d w = v.xScreenToWorldF(150, 50);
  // 50 pixels right of the middle at 25 pixels per unit is x = 2.
  EXPECT_NEAR(w.x, 50.0 / 25, 1e-9);
  const QImage img = v.xSnapshotF();
  EXPECT_EQ(img.pixelColor(10, 10), QColor(20, 40, 60));
  EXPECT_TRUE(img.save(QDir(QCoreApplication::applicationDirPath()).filePath("scene3d_placeholder.png")));
}

TEST(SceneCadencer, CallsItsHandlerWhileEnabled) {
  xAppF();
  TKqCadencer c;
  std::vector<std::pair<double, double>> a;
  c.OnProgress = [&](double dDelta, double dTime) { a.push_back({dDelta, dTime}); };
  // Waiting runs the event loop, so a cadencer that started enabled would have called the handler
  // by now.
  QTest::qWait(50);
  EXPECT_TRUE(a.empty());
  c.EnabledSetP(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return a.size() >= 3; }, 10000));
  c.EnabledSetP(false);
  const size_t n = a.size();
  // Starts at 1 because the first call has no earlier time to compare its delta with.
  for (size_t i = 1; i < n; ++i) {
    EXPECT_GT(a[i].second, a[i - 1].second);
    EXPECT_NEAR(a[i].first, a[i].second - a[i - 1].second, 1e-12);
  }
  // Events keep running after the switch-off, so a call still pending would raise the count.
  QTest::qWait(100);
  EXPECT_EQ(a.size(), n);
}
