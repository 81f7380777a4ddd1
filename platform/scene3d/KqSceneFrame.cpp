/*
 * Works out a frame in two walks over the scene tree. The first runs the render handlers, which
 * may change the tree, and takes over clip planes and their root; the second goes over the settled
 * tree, multiplies the matrices down from the root and collects lights and drawable nodes. The
 * clip root's number links the two: the first walk finds it, the second marks what lies below it.
 * Handlers may delete nodes, so the first walk finds its children again by number instead of
 * keeping pointers.
 */
#include "KqSceneFrame.h"

#include "KqSceneDirect.h"
#include "KqSceneLight.h"

void TKqRenderContext::ClipPlaneSetP(int i, const TKqVec4d& xPlane) {
  if (i < 0 || i > 1) return;
  axClipLocal[i] = xPlane;
  afClipOn[i] = true;
}

void TKqRenderContext::ClipPlanesOffP() { afClipOn[0] = afClipOn[1] = false; }

TKqSceneObject* TKqDirectOpenGL::xClipRootF() const {
  // Looked up at each call, so a clip root deleted in the meantime falls back to the parent.
  TKqSceneObject* x = iClipRoot ? xSceneF()->xObjectByIdF(iClipRoot) : nullptr;
  return x ? x : xParentF();
}

namespace {

// A plane a·x + b·y + c·z + d = 0 given in the coordinates matrix m maps
// from, in the coordinates m maps into: the row (a, b, c, d) times m's inverse.
TKqVec4d xPlaneTransformF(const TKqVec4d& p, const TKqMat4d& xInv) {
  // Example: m moves by 5 along z, so xInv(2, 3) is -5; the plane (0, 0, 1, 0), z ≥ 0, becomes (0,
  // 0, 1, -5), z ≥ 5.
  const double a[4] = {p.x, p.y, p.z, p.w};
  double r[4];
  for (int c = 0; c < 4; ++c) {
    r[c] = 0;
    for (int k = 0; k < 4; ++k) r[c] += a[k] * xInv(k, c);
  }
  return {r[0], r[1], r[2], r[3]};
}

void HandlersRunP(TKqSceneObject* x, TKqFrame& f, std::uint64_t& iClipRoot) {
  if (!x->fVisible) return;
  if (auto* d = dynamic_cast<TKqDirectOpenGL*>(x); d && d->OnRender) {
    TKqRenderContext ctx;
    const std::uint64_t iSelf = d->iIdF();
    TKqScene* xScene = d->xSceneF();
    d->OnRender(*d, ctx);
    if (!xScene->fAliveF(iSelf)) return;  // the handler removed its own node
    // Once a clip root is chosen, planes set by later handlers are ignored, though those handlers
    // still run.
    if (!iClipRoot && (ctx.afClipOn[0] || ctx.afClipOn[1])) {
      // Taken after the handler ran, so a move the handler made counts for its planes.
      const TKqMat4d xInv = d->xAbsoluteMatrixF().xInverseF();
      for (int i = 0; i < 2; ++i) {
        f.afClipOn[i] = ctx.afClipOn[i];
        if (ctx.afClipOn[i]) f.axClip[i] = xPlaneTransformF(ctx.axClipLocal[i], xInv);
      }
      if (TKqSceneObject* r = d->xClipRootF()) iClipRoot = r->iIdF();
    }
  }
  // The handler may add or remove nodes: walk the children by number.
  std::vector<std::uint64_t> a;
  // Copied after this node's handler, so children it has just added are visited too; a child
  // deleted during the walk is no longer found by its number and is skipped.
  for (const TKqSceneObject* c : x->xChildrenF()) a.push_back(c->iIdF());
  TKqScene* xScene = x->xSceneF();
  for (std::uint64_t i : a)
    if (TKqSceneObject* c = xScene->xObjectByIdF(i)) HandlersRunP(c, f, iClipRoot);
}

void ItemsCollectP(const TKqSceneObject* x, const TKqMat4d& xParentMatrix, bool fClipped,
                   std::uint64_t iClipRoot, TKqFrame& f, std::vector<TKqDrawItem>& axBlended, bool fSplit) {
  if (!x->fVisible) return;
  const TKqMat4d m = xParentMatrix * x->xLocalMatrixF();
  if (const auto* l = dynamic_cast<const TKqLight*>(x)) f.axLights.push_back({l, m});
  if (x->eDrawKindF() != kdkNone) {
    const TKqDrawItem it{x, m, fClipped};
    (fSplit && x->fBlendedF() ? axBlended : f.axItems).push_back(it);
  }
  // Tested after the node's own item is listed: the clip root itself is drawn whole, only what is
  // below it is clipped.
  const bool fBelow = fClipped || x->iIdF() == iClipRoot;
  for (const TKqSceneObject* c : x->xChildrenF()) ItemsCollectP(c, m, fBelow, iClipRoot, f, axBlended, fSplit);
}

}  // namespace

bool TKqFrame::fInsideClipF(const TKqVec3d& p) const {
  // A point exactly on a plane passes; with no plane enabled every point does.
  for (int i = 0; i < 2; ++i)
    if (afClipOn[i] && axClip[i].x * p.x + axClip[i].y * p.y + axClip[i].z * p.z + axClip[i].w < 0)
      return false;
  return true;
}

TKqFrame xFramePrepareF(TKqScene& xScene) {
  TKqFrame f;
  std::uint64_t iClipRoot = 0;
  HandlersRunP(xScene.xObjectsF(), f, iClipRoot);
  std::vector<TKqDrawItem> axBlended;
  // Without a clip root no item is marked as clipped, so fInsideClipF must not reject points
  // either.
  if (!iClipRoot) f.afClipOn[0] = f.afClipOn[1] = false;
  ItemsCollectP(xScene.xObjectsF(), TKqMat4d{}, false, iClipRoot, f, axBlended, xScene.fBlendedLast);
  f.axItems.insert(f.axItems.end(), axBlended.begin(), axBlended.end());
  return f;
}
