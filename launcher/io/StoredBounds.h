// A box of coordinates as a point stores them (the integers before scale and
// offset), made from a header's bounds: a point's three integers are held
// against it in a few comparisons.
#pragma once

#include <cstdint>

#include "PointRecord.h"

class LasFileHeader;

class StoredBounds {
 public:
  // Every point: a box without limits.
  StoredBounds();
  // The header's bounds widened by a unit of the scale and by `extents`
  // times their own extent on every side; without limits when the header
  // gives no bounds (all zero) or bounds that hold nothing (a minimum above
  // its maximum, which the open warns about).
  StoredBounds(const LasFileHeader& header, double extents);

  bool holds(int64_t x, int64_t y, int64_t z) const {
    return x >= lo[0] && x <= hi[0] && y >= lo[1] && y <= hi[1] && z >= lo[2] && z <= hi[2];
  }
  bool holds(const PointRecord& p) const { return holds(p.X, p.Y, p.Z); }
  // Whether the box was made from bounds (it has limits).
  bool limits() const { return limited; }

 private:
  int64_t lo[3], hi[3];
  bool limited = false;
};
