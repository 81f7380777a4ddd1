/*
 * Holds the point arrays and what is derived from them: the extent, the hidden flag and the change
 * counters by which the renderer decides what to upload.
 */
#include "KqScenePoints.h"

#include <algorithm>
#include <cmath>

void TKqPoints::PositionsSetP(std::vector<TKqVec3f> a) {
  axPos = std::move(a);
  // The extent leaves out coordinates that are not numbers.
  bool fAny = false;
  for (const auto& p : axPos) {
    const TKqVec3d v(p);
    if (!fFiniteF(v)) continue;
    // The first finite point starts the box, so the origin is not drawn into it.
    if (!fAny) xMin = xMax = v;
    fAny = true;
    for (int i = 0; i < 3; ++i) {
      xMin[i] = std::min(xMin[i], v[i]);
      xMax[i] = std::max(xMax[i], v[i]);
    }
  }
  if (!fAny) xMin = xMax = {};
  GeomChangedP();
}

void TKqPoints::ColorsSetP(std::vector<TKqRgba8> a) {
  axColor = std::move(a);
  // Worked out once per list, which spares the renderer a scan each frame.
  fHasHidden = std::any_of(axColor.begin(), axColor.end(), [](TKqRgba8 c) { return c.a == 0; });
  ++iColorVersion;
}

bool TKqPoints::fLocalExtentF(TKqVec3d& lo, TKqVec3d& hi) const {
  // Points without a single finite coordinate triple still report a box, the zero one set above.
  if (axPos.empty()) return false;
  lo = xMin;
  hi = xMax;
  return true;
}
