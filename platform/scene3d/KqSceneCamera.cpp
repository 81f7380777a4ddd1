/*
 * Derives an orthogonal view from the camera node's position, target and up vector, and finds
 * scene nodes through it. The view direction comes first, screen right follows from it and up, and
 * screen up from those two, so the three axes stay perpendicular. They are worked out anew on each
 * call, so a moved camera or target needs no update step. One scale, dPixelsPerUnitF, serves the
 * projection, the pixel rays and the way back to pixels, which keeps them in agreement. Picking
 * sends a pixel's ray down the node tree and tests boxes in each node's own coordinates.
 */
#include "KqSceneCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "KqScene.h"

namespace {
constexpr double kDegPerRad = 180.0 / std::numbers::pi;

// Some unit vector at right angles to the unit vector v. It crosses v with the x axis, or with y
// when v lies close to x, where the product would be nearly zero. For v = (0, 0, -1) it gives (0,
// -1, 0).
TKqVec3d xPerpendicularF(const TKqVec3d& v) {
  const TKqVec3d a = std::abs(v.x) < 0.9 ? TKqVec3d{1, 0, 0} : TKqVec3d{0, 1, 0};
  return v.xCrossF(a).xNormalF();
}
}  // namespace

// The target is kept as a number and looked up each time, so no pointer to a node is held between
// calls.
TKqSceneObject* TKqCamera::xTargetF() const { return iTarget ? xSceneF()->xObjectByIdF(iTarget) : nullptr; }

double TKqCamera::dPixelsPerUnitF() const {
  double k = dFocalLength * dSceneScale;
  // Written as a negated comparison so that NaN is caught too. The defaults give 25 × 50 × 1 =
  // 1250 pixels per unit.
  if (!(k > 0) || !std::isfinite(k)) k = 1;
  return kPixelsPerUnit * k;
}

TKqVec3d TKqCamera::xUpAbsoluteF() const {
  const TKqMat4d p = xParentF() ? xParentF()->xAbsoluteMatrixF() : TKqMat4d{};
  return p.xVectorF(xUpF()).xNormalF();
}

TKqVec3d TKqCamera::xViewDirectionF() const {
  if (const TKqSceneObject* t = xTargetF()) {
    const TKqVec3d d = (t->xAbsolutePositionF() - xEyeF()).xNormalF();
    // A target at the eye gives no direction; the camera's own direction is used then, and -z if
    // that is zero as well.
    if (d != TKqVec3d{}) return d;
  }
  const TKqMat4d p = xParentF() ? xParentF()->xAbsoluteMatrixF() : TKqMat4d{};
  const TKqVec3d d = p.xVectorF(xDirectionF()).xNormalF();
  return d == TKqVec3d{} ? TKqVec3d{0, 0, -1} : d;
}

TKqVec3d TKqCamera::xScreenRightF() const {
  const TKqVec3d d = xViewDirectionF();
  const TKqVec3d r = d.xCrossF(xUpAbsoluteF()).xNormalF();
  // Up parallel to the view direction leaves no right axis, so any perpendicular one stands in.
  return r == TKqVec3d{} ? xPerpendicularF(d) : r;
}

TKqVec3d TKqCamera::xScreenUpF() const { return xScreenRightF().xCrossF(xViewDirectionF()); }

TKqVec3d TKqCamera::xViewCentreF() const {
  const TKqSceneObject* t = xTargetF();
  return t ? t->xAbsolutePositionF() : xEyeF();
}

TKqMat4d TKqCamera::xViewMatrixF() const {
  const TKqVec3d r = xScreenRightF(), u = xScreenUpF(), d = xViewDirectionF(), e = xEyeF();
  TKqMat4d m;
  // The third row is the reversed view direction: in view coordinates the camera looks along -z,
  // with the eye at the origin.
  const TKqVec3d rows[3] = {r, u, -d};
  for (int i = 0; i < 3; ++i) {
    m(i, 0) = rows[i].x;
    m(i, 1) = rows[i].y;
    m(i, 2) = rows[i].z;
    m(i, 3) = -rows[i].dDotF(e);
  }
  return m;
}

TKqMat4d TKqCamera::xProjectionMatrixF(int iWidth, int iHeight) const {
  const double p = dPixelsPerUnitF();
  const double hw = std::max(iWidth, 1) / (2 * p), hh = std::max(iHeight, 1) / (2 * p);
  const double n = dNearPlaneBias;
  double f = dDepthOfView;
  // A far plane not beyond the near one would give a box without depth, so it is moved to one unit
  // behind it.
  if (!(f > n)) f = n + 1;
  return TKqMat4d::xOrthoF(-hw, hw, -hh, hh, n, f);
}

void TKqCamera::PickRayP(double x, double y, int iWidth, int iHeight, TKqVec3d& xOrigin,
                         TKqVec3d& xDir) const {
  const double p = dPixelsPerUnitF();
  xDir = xViewDirectionF();
  // Pixel y runs down and screen up runs up, hence the swapped difference. In an 800 × 600 viewer
  // pixel (400, 300) starts at the eye itself.
  xOrigin = xEyeF() + xScreenRightF() * ((x - iWidth / 2.0) / p) + xScreenUpF() * ((iHeight / 2.0 - y) / p);
}

TKqVec3d TKqCamera::xScreenToWorldF(double x, double y, int iWidth, int iHeight) const {
  TKqVec3d o, d;
  PickRayP(x, y, iWidth, iHeight, o, d);
  // The dot product is the depth of the view centre along the ray: the target's distance, or 0
  // without a target.
  return o + d * (xViewCentreF() - xEyeF()).dDotF(d);
}

TKqVec3d TKqCamera::xWorldToScreenF(const TKqVec3d& pt, int iWidth, int iHeight) const {
  const double p = dPixelsPerUnitF();
  const TKqVec3d v = pt - xEyeF();
  return {iWidth / 2.0 + v.dDotF(xScreenRightF()) * p, iHeight / 2.0 - v.dDotF(xScreenUpF()) * p,
          v.dDotF(xViewDirectionF())};
}

TKqVec3d TKqCamera::xScreenDeltaToVectorF(double dx, double dy, double dRatio) const {
  return (xScreenRightF() * dx + xScreenUpF() * dy) * dRatio;
}

void TKqCamera::MoveAroundTargetP(double dPitch, double dTurn) {
  const TKqVec3d t = xViewCentreF();
  TKqVec3d o = xEyeF() - t;
  const double dist = o.dLengthF();
  // Without a target the view centre is the eye, the distance is 0 and the camera stays where it
  // is.
  if (!(dist > 0) || !std::isfinite(dPitch) || !std::isfinite(dTurn)) return;
  const TKqVec3d up = xUpAbsoluteF();
  if (up != TKqVec3d{}) {
    // Keep the angle between the eye offset and up inside (0, 180) degrees.
    const double a = std::acos(std::clamp(o.dDotF(up) / dist, -1.0, 1.0)) * kDegPerRad;
    constexpr double kEdge = 0.01;
    // Limits the step, not just the angle: at 90 degrees a pitch of 120 is cut to 89.99, ending at
    // 179.99.
    dPitch = std::clamp(a + dPitch, kEdge, 180 - kEdge) - a;
  }
  // Pitch goes before turn. Turning about up does not change the angle to up, so the limit set
  // above still holds afterwards.
  o = TKqMat4d::xRotationF(xScreenRightF(), dPitch).xVectorF(o);
  if (up != TKqVec3d{}) o = TKqMat4d::xRotationF(up, dTurn).xVectorF(o);
  // Positions are stored in the parent's coordinates, so the new eye point is taken back through
  // the parent's inverse.
  const TKqMat4d pInv = xParentF() ? xParentF()->xAbsoluteMatrixF().xInverseF() : TKqMat4d{};
  PositionSetP(pInv.xPointF(t + o));
}

void TKqCamera::RotateObjectP(TKqSceneObject* xObj, double dPitch, double dTurn, double dRoll) const {
  if (!xObj) return;
  // The camera's motion turned around: the scene turns the other way.
  const TKqMat4d r = TKqMat4d::xRotationF(xViewDirectionF(), -dRoll) *
                     TKqMat4d::xRotationF(xScreenRightF(), -dPitch) *
                     TKqMat4d::xRotationF(xUpAbsoluteF() == TKqVec3d{} ? xScreenUpF() : xUpAbsoluteF(), -dTurn);
  const TKqMat4d p = xObj->xParentF() ? xObj->xParentF()->xAbsoluteMatrixF() : TKqMat4d{};
  const TKqMat4d pInv = p.xInverseF();
  // Takes a vector from the parent's coordinates to the scene, turns it there and brings it back.
  auto turn = [&](const TKqVec3d& v) { return pInv.xVectorF(r.xVectorF(p.xVectorF(v))).xNormalF(); };
  // Both vectors are worked out before either is set, so the two turns start from the same old
  // orientation.
  const TKqVec3d d = turn(xObj->xDirectionF()), u = turn(xObj->xUpF());
  xObj->DirectionSetP(d);
  xObj->UpSetP(u);
}

namespace {

// Entry distance of the ray into the box, or false when it misses it.
bool fRayBoxF(const TKqVec3d& o, const TKqVec3d& d, const TKqVec3d& lo, const TKqVec3d& hi, double& tIn,
              double& tOut) {
  tIn = -std::numeric_limits<double>::infinity();
  tOut = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces cannot be divided through: it misses when it starts
    // outside them, otherwise they set no limit.
    if (std::abs(d[i]) < 1e-300) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    double t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
    // A ray running towards lower coordinates meets hi first: from 5 along -1 into [-1, 1] gives 6
    // and 4, swapped to enter at 4.
    if (t1 > t2) std::swap(t1, t2);
    tIn = std::max(tIn, t1);
    tOut = std::min(tOut, t2);
  }
  return tIn <= tOut;
}

void PickWalkP(const TKqSceneObject* x, const TKqMat4d& xParentMatrix, const TKqVec3d& o, const TKqVec3d& d,
               double tNear, double tFar, double& tBest, const TKqSceneObject*& xBest) {
  // An invisible node ends the walk for everything below it, while a visible node that cannot be
  // picked still has its children tried.
  if (!x->fVisible) return;
  const TKqMat4d m = xParentMatrix * x->xLocalMatrixF();
  TKqVec3d lo, hi;
  if (x->fPickedByBoxF() && x->fLocalExtentF(lo, hi)) {
    const TKqMat4d inv = m.xInverseF();
    // A linear map keeps the ray parameter: distances compare across nodes.
    double tIn, tOut;
    if (fRayBoxF(inv.xPointF(o), inv.xVectorF(d), lo, hi, tIn, tOut) && tOut >= tNear && tIn <= tFar) {
      // A box reaching in front of the near limit counts from that limit. On equal distances the
      // strict comparison keeps the node visited first, a parent before its children.
      const double t = std::max(tIn, tNear);
      if (t < tBest) {
        tBest = t;
        xBest = x;
      }
    }
  }
  for (const TKqSceneObject* c : x->xChildrenF()) PickWalkP(c, m, o, d, tNear, tFar, tBest, xBest);
}

}  // namespace

TKqSceneObject* xPickObjectF(const TKqScene& xScene, const TKqCamera& xCam, double x, double y, int iWidth,
                             int iHeight) {
  TKqVec3d o, d;
  xCam.PickRayP(x, y, iWidth, iHeight, o, d);
  double tBest = std::numeric_limits<double>::infinity();
  const TKqSceneObject* xBest = nullptr;
  // The root starts from the identity matrix, and the far limit is never below the near one.
  PickWalkP(xScene.xObjectsF(), TKqMat4d{}, o, d, xCam.dNearPlaneBias, std::max(xCam.dDepthOfView, xCam.dNearPlaneBias),
            tBest, xBest);
  return const_cast<TKqSceneObject*>(xBest);
}
