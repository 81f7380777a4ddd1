// A cloud of points: float positions in the node's own coordinates and one
// RGBA colour per point (or one for all), drawn from vertex buffers.
//
// Keep the positions near the node's origin and place the node with its
// (double) position: far coordinates then keep their precision. Both arrays
// stay here, 16 bytes per point, so a new graphics context can be filled
// again without asking the owner.
#pragma once

#include <vector>

#include "KqSceneObject.h"

enum TKqPointStyle {
  kpsSquare,  // square points
  kpsRound,   // smooth, round, blended points
};

class TKqPoints : public TKqSceneObject {
 public:
  using TKqSceneObject::TKqSceneObject;

  const std::vector<TKqVec3f>& xPositionsF() const { return axPos; }
  void PositionsSetP(std::vector<TKqVec3f> a);
  // One colour for all points, or one per point. A point without a colour
  // (the list is longer than one and shorter than the positions) and a point
  // whose colour has alpha 0 are not drawn. Without colours the points are white.
  const std::vector<TKqRgba8>& xColorsF() const { return axColor; }
  void ColorsSetP(std::vector<TKqRgba8> a);
  size_t iCountF() const { return axPos.size(); }
  // Counts colour changes; a new colour list uploads the colours only.
  std::uint64_t iColorVersionF() const { return iColorVersion; }
  // Some colour has alpha 0 (then the renderer tests alpha per fragment).
  bool fHasHiddenF() const { return fHasHidden; }

  float dPointSize = 1;  // in pixels
  TKqPointStyle eStyle = kpsSquare;

  bool fLocalExtentF(TKqVec3d& xMin, TKqVec3d& xMax) const override;
  TKqDrawKind eDrawKindF() const override { return kdkPoints; }
  bool fBlendedF() const override { return eStyle == kpsRound || TKqSceneObject::fBlendedF(); }

 private:
  std::vector<TKqVec3f> axPos;
  std::vector<TKqRgba8> axColor;
  std::uint64_t iColorVersion = 1;
  bool fHasHidden = false;
  TKqVec3d xMin, xMax;
};
