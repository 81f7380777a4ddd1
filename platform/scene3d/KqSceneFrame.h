// What one frame draws, worked out without any graphics call: the render
// handlers of the direct-OpenGL nodes have run, the visible nodes are listed
// in drawing order with their matrices, the clip planes are in scene
// coordinates.
#pragma once

#include <array>
#include <vector>

#include "KqScene.h"

class TKqLight;

struct TKqDrawItem {
  const TKqSceneObject* xObj;
  TKqMat4d xMatrix;  // the node's absolute matrix
  bool fClipped;     // the frame's clip planes apply to it
};

struct TKqFrame {
  std::vector<TKqDrawItem> axItems;  // drawing order
  std::vector<std::pair<const TKqLight*, TKqMat4d>> axLights;
  bool afClipOn[2] = {false, false};
  std::array<TKqVec4d, 2> axClip{};  // planes in scene coordinates

  // A scene point passes the enabled clip planes.
  bool fInsideClipF(const TKqVec3d& p) const;
};

// Runs the render handlers (tree order, visible nodes only), then lists what
// the frame draws: nodes in tree order, the blended ones last when the scene
// asks for it. The first handler that sets clip planes gives the frame's planes.
TKqFrame xFramePrepareF(TKqScene& xScene);
