// A node whose render handler runs at the start of every frame, before
// anything is drawn. The handler may change the scene and set two clip
// planes; the planes apply to everything below the node's clip root
// (its parent unless set) in that frame and are off again in the next
// frame until the handler sets them anew.
#pragma once

#include <array>
#include <functional>

#include "KqSceneObject.h"

// What a render handler can do to the frame being prepared.
class TKqRenderContext {
 public:
  // Clip plane i (0 or 1) in the node's own coordinates: what lies where
  // a·x + b·y + c·z + d ≥ 0 is drawn. The plane is enabled.
  void ClipPlaneSetP(int i, const TKqVec4d& xPlane);
  void ClipPlanesOffP();

  bool afClipOn[2] = {false, false};
  std::array<TKqVec4d, 2> axClipLocal{};
};

class TKqDirectOpenGL : public TKqSceneObject {
 public:
  using TKqSceneObject::TKqSceneObject;

  std::function<void(TKqDirectOpenGL& xSender, TKqRenderContext& xCtx)> OnRender;
  // The node below which the clip planes apply; nullptr: the parent.
  TKqSceneObject* xClipRootF() const;
  void ClipRootSetP(TKqSceneObject* x) { iClipRoot = x ? x->iIdF() : 0; }

 private:
  std::uint64_t iClipRoot = 0;
};
