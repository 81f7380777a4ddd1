/*
 * Keeps the scene tree and the orientation of its nodes. Constructors and destructor keep two
 * records in step, the parent's child list, which carries ownership and drawing order, and the
 * scene's axLive, which finds a node by number. Direction and up are kept as perpendicular unit
 * vectors by the setters and turns, and the local matrix relies on that.
 */
#include "KqSceneObject.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "KqScene.h"

namespace {
// Starts at 1, which leaves 0 free to mean no node, as the clip root does.
std::atomic<std::uint64_t> iIdNext{1};

// A unit vector perpendicular to v.
TKqVec3d xAnyPerpendicularF(const TKqVec3d& v) {
  // For a unit v this picks an axis well away from it, so the cross product cannot vanish.
  const TKqVec3d a = std::abs(v.x) < 0.9 ? TKqVec3d{1, 0, 0} : TKqVec3d{0, 1, 0};
  return v.xCrossF(a).xNormalF();
}
}  // namespace

TKqSceneObject::TKqSceneObject(TKqScene* xRootOf) : xScene(xRootOf), xParent(nullptr), iId(iIdNext++) {
  // The root enters itself here, so axLive must exist before the root is made and outlast it.
  xScene->axLive[iId] = this;
}

TKqSceneObject::TKqSceneObject(TKqSceneObject* xParentIn) : xParent(xParentIn), iId(iIdNext++) {
  // Thrown before the node is entered anywhere, so nothing has to be undone.
  if (!xParent) throw std::invalid_argument("scene object without parent");
  xScene = xParent->xScene;
  xParent->axChildren.push_back(this);
  xScene->axLive[iId] = this;
}

TKqSceneObject::~TKqSceneObject() {
  // The children go first, while this node's list and scene are still there for them to sign out
  // of.
  ChildrenDeleteP();
  if (xParent) std::erase(xParent->axChildren, this);
  xScene->axLive.erase(iId);
}

int TKqSceneObject::iIndexF() const {
  if (!xParent) return -1;
  const auto& a = xParent->axChildren;
  return int(std::find(a.begin(), a.end(), this) - a.begin());
}

void TKqSceneObject::IndexSetP(int i) {
  if (!xParent) return;
  auto& a = xParent->axChildren;
  std::erase(a, this);
  // The limit counts the list without this node: among three siblings index 3 becomes 2, the last
  // place.
  i = std::clamp(i, 0, int(a.size()));
  a.insert(a.begin() + i, this);
}

void TKqSceneObject::ChildrenDeleteP() {
  // Each child takes itself out of the list when it goes.
  while (!axChildren.empty()) delete axChildren.back();
}

void TKqSceneObject::DirectionSetP(const TKqVec3d& v) {
  const TKqVec3d d = v.xNormalF();
  if (d == TKqVec3d{}) return;
  xDirection = d;
  // Takes the part along d out of up; nothing is left when both lie on one line, and then any
  // perpendicular serves.
  TKqVec3d u = (xUp - d * xUp.dDotF(d)).xNormalF();
  xUp = u == TKqVec3d{} ? xAnyPerpendicularF(d) : u;
}

void TKqSceneObject::UpSetP(const TKqVec3d& v) {
  const TKqVec3d u = (v - xDirection * v.dDotF(xDirection)).xNormalF();
  if (u != TKqVec3d{}) {
    xUp = u;
    return;
  }
  // Up along the direction: the direction gives way, so that setting up and
  // direction gives the same in either order.
  const TKqVec3d w = v.xNormalF();
  if (w == TKqVec3d{}) return;
  xUp = w;
  xDirection = xAnyPerpendicularF(w);
}

void TKqSceneObject::RotateP(const TKqVec3d& axis, double dDeg) {
  const TKqMat4d r = TKqMat4d::xRotationF(axis, dDeg);
  // Made unit length again so that rounding does not build up over many small turns.
  xDirection = r.xVectorF(xDirection).xNormalF();
  xUp = r.xVectorF(xUp).xNormalF();
}

void TKqSceneObject::PitchP(double dDeg) {
  RotateP(xLeftF(), dDeg);
  dPitch += dDeg;
}

void TKqSceneObject::TurnP(double dDeg) {
  RotateP(xUp, dDeg);
  dTurn += dDeg;
}

void TKqSceneObject::RollP(double dDeg) {
  RotateP(xDirection, dDeg);
  dRoll += dDeg;
}

void TKqSceneObject::ResetRotationsP() {
  xDirection = {0, 0, 1};
  xUp = {0, 1, 0};
  dPitch = dTurn = dRoll = 0;
}

TKqMat4d TKqSceneObject::xLocalMatrixF() const {
  // By default left is (0, 1, 0) × (0, 0, 1) = (1, 0, 0), which makes the rotation part the
  // identity.
  return TKqMat4d::xFrameF(xLeftF() * xScale.x, xUp * xScale.y, xDirection * xScale.z, xPosition);
}

TKqMat4d TKqSceneObject::xAbsoluteMatrixF() const {
  TKqMat4d m = xLocalMatrixF();
  // Each ancestor goes on the left, since its matrix acts after those below it.
  for (const TKqSceneObject* p = xParent; p; p = p->xParent) m = p->xLocalMatrixF() * m;
  return m;
}

bool TKqSceneObject::fLocalExtentF(TKqVec3d&, TKqVec3d&) const { return false; }

std::array<TKqVec3d, 8> TKqSceneObject::axBoxCornersAbsoluteF() const {
  std::array<TKqVec3d, 8> a{};
  TKqVec3d lo, hi;
  if (!fLocalExtentF(lo, hi)) return a;
  const TKqMat4d m = xAbsoluteMatrixF();
  for (int i = 0; i < 8; ++i)
    a[i] = m.xPointF({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  return a;
}
