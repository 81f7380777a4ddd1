// Scene nodes, transforms, the camera's conversions and picking, without a
// display.
#include <gtest/gtest.h>

#include <cmath>

#include "KqScene3d.h"

namespace {

void ExpectNear(const TKqVec3d& a, const TKqVec3d& b, double d = 1e-9) {
  EXPECT_NEAR(a.x, b.x, d);
  EXPECT_NEAR(a.y, b.y, d);
  EXPECT_NEAR(a.z, b.z, d);
}

// A camera below a target cube at the origin, looking down at it from +z,
// screen right +x, screen up +y; 800 x 600 pixels.
struct TTopView {
  TKqScene xScene;
  TKqDummyCube* xTarget = new TKqDummyCube(xScene.xObjectsF());
  TKqCamera* xCam = new TKqCamera(xTarget);
  static constexpr int W = 800, H = 600;
  TTopView() {
    xCam->TargetSetP(xTarget);
    xCam->PositionSetP({0, 0, 100});
    xCam->UpSetP({0, 1, 0});
    xCam->dFocalLength = 2;
    xCam->dSceneScale = 0.5;
    xCam->dDepthOfView = 1000;
  }
};

}  // namespace

TEST(SceneNodes, ParentsOwnChildrenAndOrderThem) {
  TKqScene s;
  auto* a = new TKqDummyCube(s.xObjectsF());
  auto* b = new TKqPoints(a);
  auto* c = new TKqLines(a);
  auto* d = new TKqSphere(a);
  const auto ib = b->iIdF(), ic = c->iIdF();
  EXPECT_EQ(d->iIndexF(), 2);
  d->MoveFirstP();
  EXPECT_EQ(a->xChildrenF(), (std::vector<TKqSceneObject*>{d, b, c}));
  d->IndexSetP(99);  // past the end: the last
  EXPECT_EQ(d->iIndexF(), 2);
  delete c;
  EXPECT_FALSE(s.fAliveF(ic));
  EXPECT_EQ(a->xChildrenF().size(), 2u);
  a->ChildrenDeleteP();
  EXPECT_FALSE(s.fAliveF(ib));
  EXPECT_TRUE(a->xChildrenF().empty());
  // A camera's target that goes is no target any more.
  auto* t = new TKqDummyCube(a);
  auto* cam = new TKqCamera(s.xObjectsF());
  cam->TargetSetP(t);
  delete a;
  EXPECT_EQ(cam->xTargetF(), nullptr);
}

TEST(SceneNodes, MatricesComposePlaceTurnAndScale) {
  TKqScene s;
  auto* a = new TKqDummyCube(s.xObjectsF());
  a->PositionSetP({10, 0, 0});
  a->ScaleSetP({1, 1, 2});
  auto* b = new TKqDummyCube(a);
  b->PositionSetP({0, 1, 1});
  b->TurnAngleSetP(90);  // about up (y): direction z turns to x
  ExpectNear(b->xDirectionF(), {1, 0, 0});
  ExpectNear(b->xAbsolutePositionF(), {10, 1, 2});
  ExpectNear(b->xLocalToAbsoluteF({0, 0, 1}), {11, 1, 2});
  ExpectNear(b->xAbsoluteToLocalF({11, 1, 2}), {0, 0, 1});
  // Setting an angle turns by the difference only.
  b->TurnAngleSetP(90);
  ExpectNear(b->xDirectionF(), {1, 0, 0});
  b->RollP(90);
  ExpectNear(b->xUpF(), {0, 0, 1});
  b->ResetRotationsP();
  ExpectNear(b->xDirectionF(), {0, 0, 1});
  EXPECT_EQ(b->dTurnAngleF(), 0);
  // Far coordinates keep small offsets in double precision.
  a->PositionSetP({5e6, -3e6, 0});
  b->PositionSetP({0.001, 0.002, 0});
  ExpectNear(b->xAbsolutePositionF(), {5e6 + 0.001, -3e6 + 0.002, 0}, 1e-8);
  // Direction and up set in either order give the same frame.
  for (bool fUpFirst : {false, true}) {
    TKqDummyCube c(s.xObjectsF());
    if (fUpFirst) c.UpSetP({0, 0, 1});
    c.DirectionSetP({0, -1, 0});
    if (!fUpFirst) c.UpSetP({0, 0, 1});
    ExpectNear(c.xDirectionF(), {0, -1, 0});
    ExpectNear(c.xUpF(), {0, 0, 1});
  }
  // A direction along up gets a perpendicular up.
  b->DirectionSetP({0, 1, 0});
  EXPECT_NEAR(b->xUpF().dDotF(b->xDirectionF()), 0, 1e-12);
  EXPECT_NEAR(b->xUpF().dLengthF(), 1, 1e-12);
}

TEST(SceneCamera, ExtentFollowsWidthFocalLengthAndSceneScale) {
  TTopView v;
  // 25 pixels per unit for focal length × scene scale = 1.
  EXPECT_DOUBLE_EQ(v.xCam->dPixelsPerUnitF(), 25);
  const double p = 25;
  ExpectNear(v.xCam->xWorldToScreenF({4, 2, 0}, v.W, v.H), {400 + 4 * p, 300 - 2 * p, 100});
  ExpectNear(v.xCam->xScreenToWorldF(400 + 4 * p, 300 - 2 * p, v.W, v.H), {4, 2, 0});
  // A product of 0 or one that is not a number counts as 1.
  for (double s : {0.0, double(NAN), -3.0}) {
    v.xCam->dSceneScale = s;
    EXPECT_DOUBLE_EQ(v.xCam->dPixelsPerUnitF(), 25) << s;
  }
  // The scale a reset gives (focal length 5, width / (5 m) × 0.02) shows a
  // layer of extent m across half the viewer.
  const double m = 37;
  v.xCam->dFocalLength = 5;
  v.xCam->dSceneScale = v.W / (5 * m) * 0.02;
  const double x0 = v.xCam->xWorldToScreenF({-m / 2, 0, 0}, v.W, v.H).x;
  const double x1 = v.xCam->xWorldToScreenF({m / 2, 0, 0}, v.W, v.H).x;
  EXPECT_NEAR(x1 - x0, v.W / 2.0, 1e-9);
  // The projection maps the viewer's edges to the clip range.
  const TKqMat4d pv = v.xCam->xProjectionMatrixF(v.W, v.H) * v.xCam->xViewMatrixF();
  const TKqVec3d edge = v.xCam->xScreenToWorldF(v.W, 0, v.W, v.H);
  ExpectNear(pv.xPointF(edge), {1, 1, pv.xPointF(edge).z});
}

TEST(SceneCamera, ScreenDeltaAndTurnsAroundTheTarget) {
  TTopView v;
  ExpectNear(v.xCam->xScreenDeltaToVectorF(10, -4, 0.5), {5, -2, 0});
  // Turning keeps the distance; 90 degrees about up (z) takes the eye from -y to +x.
  v.xCam->DirectionSetP({0, 1, 0});
  v.xCam->UpSetP({0, 0, 1});
  v.xCam->PositionSetP({0, -100, 0});
  v.xCam->MoveAroundTargetP(0, 90);
  ExpectNear(v.xCam->xEyeF(), {100, 0, 0});
  // Positive pitch moves the eye down; it never passes the up axis.
  v.xCam->MoveAroundTargetP(30, 0);
  EXPECT_NEAR(v.xCam->xEyeF().z, -50, 1e-9);
  v.xCam->MoveAroundTargetP(-500, 0);
  EXPECT_GT(v.xCam->xEyeF().z, 99.99);
  EXPECT_NEAR(v.xCam->xEyeF().dLengthF(), 100, 1e-9);
  EXPECT_GT(v.xCam->xScreenRightF().dLengthF(), 0.99);  // still a proper view
}

TEST(SceneCamera, TurningANodeLooksLikeMovingTheCamera) {
  // The same angles give the same screen motion of a node's point either way.
  for (auto [dPitch, dTurn] : {std::pair{0.0, 20.0}, {15.0, 0.0}, {-10.0, 35.0}}) {
    TTopView a, b;
    for (TTopView* v : {&a, &b}) {
      v->xCam->DirectionSetP({0, 1, 0});
      v->xCam->UpSetP({0, 0, 1});
      v->xCam->PositionSetP({-40, -80, 80});
    }
    auto* na = new TKqDummyCube(a.xScene.xObjectsF());
    auto* nb = new TKqDummyCube(b.xScene.xObjectsF());
    a.xCam->MoveAroundTargetP(dPitch, dTurn);
    b.xCam->RotateObjectP(nb, dPitch, dTurn, 0);
    const TKqVec3d sa = a.xCam->xWorldToScreenF(na->xLocalToAbsoluteF({3, 5, 7}), a.W, a.H);
    const TKqVec3d sb = b.xCam->xWorldToScreenF(nb->xLocalToAbsoluteF({3, 5, 7}), b.W, b.H);
    EXPECT_NEAR(sa.x, sb.x, 1e-6) << dPitch << " " << dTurn;
    EXPECT_NEAR(sa.y, sb.y, 1e-6) << dPitch << " " << dTurn;
  }
}

TEST(SceneCamera, PickingTakesTheNearestPickableBox) {
  TTopView v;
  TKqSceneObject* root = v.xScene.xObjectsF();
  auto* low = new TKqCube(root);
  low->SizeSetP({4, 4, 2});
  auto* high = new TKqCube(root);
  high->SizeSetP({2, 2, 2});
  high->PositionSetP({0, 0, 10});
  auto* hidden = new TKqDummyCube(root);
  auto* inHidden = new TKqCube(hidden);
  inHidden->PositionSetP({0, 0, 20});
  hidden->fVisible = false;
  auto* drawnBox = new TKqDummyCube(root);
  drawnBox->CubeSizeSetP(2);
  drawnBox->PositionSetP({6, 0, 0});
  auto* plainBox = new TKqDummyCube(root);  // edges not drawn
  plainBox->CubeSizeSetP(2);
  plainBox->PositionSetP({6, 0, 5});
  auto* pts = new TKqPoints(root);
  pts->PositionsSetP({{-8, -1, 0}, {-6, 1, 0}});
  auto screen = [&](TKqVec3d p) { return v.xCam->xWorldToScreenF(p, v.W, v.H); };
  auto pick = [&](TKqVec3d p) {
    const TKqVec3d s = screen(p);
    return xPickObjectF(v.xScene, *v.xCam, s.x, s.y, v.W, v.H);
  };
  EXPECT_EQ(pick({0, 0, 0}), high);
  EXPECT_EQ(pick({1.5, 1.5, 0}), low);
  EXPECT_EQ(pick({6, 0, 0}), nullptr);  // a cube without edges is no target
  drawnBox->EdgesDrawnSetP(true);
  EXPECT_EQ(pick({6, 0, 0}), drawnBox);
  EXPECT_EQ(pick({-7, 0, 0}), pts);
  EXPECT_EQ(pick({20, 20, 0}), nullptr);
  high->fPickable = false;
  EXPECT_EQ(pick({0, 0, 0}), low);
  // Beyond the depth of view nothing is hit.
  v.xCam->dDepthOfView = 50;
  EXPECT_EQ(pick({0, 0, 0}), nullptr);
  (void)inHidden;
  (void)plainBox;
}
