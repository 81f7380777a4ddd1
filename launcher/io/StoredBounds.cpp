/*
 * Turns a header's real-valued bounds into limits on the stored integers, so that holds() can test
 * a point without scaling it. The header constructor first delegates to the default one, which
 * opens all three axes; an early return or a skipped axis therefore leaves no limit there. Limits
 * lie within one step of the 32-bit range.
 */
#include "StoredBounds.h"

#include <cmath>
#include <limits>

#include "LasFileHeader.h"

namespace {

constexpr int64_t below_all = int64_t(std::numeric_limits<int32_t>::min()) - 1;
constexpr int64_t above_all = int64_t(std::numeric_limits<int32_t>::max()) + 1;

// A stored value as a whole number within the reach of a stored integer.
int64_t clamped(double v) {
  // The negated test also catches NaN, which gives below_all, so the cast never sees a value
  // outside the range.
  if (!(v > double(below_all))) return below_all;
  if (!(v < double(above_all))) return above_all;
  return int64_t(v);
}

}  // namespace

StoredBounds::StoredBounds() {
  for (int k = 0; k < 3; k++) lo[k] = below_all, hi[k] = above_all;
}

StoredBounds::StoredBounds(const LasFileHeader& h, double extents) : StoredBounds() {
  const double min[3] = {h.min_x, h.min_y, h.min_z}, max[3] = {h.max_x, h.max_y, h.max_z};
  const double scale[3] = {h.x_scale_factor, h.y_scale_factor, h.z_scale_factor};
  const double offset[3] = {h.x_offset, h.y_offset, h.z_offset};
  bool given = false;
  for (int k = 0; k < 3; k++) {
    if (!(min[k] <= max[k])) return;
    given = given || min[k] != 0 || max[k] != 0;
  }
  if (!given) return;
  limited = true;
  for (int k = 0; k < 3; k++) {
    const double margin = std::abs(scale[k]) + extents * (max[k] - min[k]);
    // With min 10, max 20, scale 0.5, offset 0 and extents 0.1 the margin is 1.5, low is 8.5 and
    // high 21.5, giving stored limits 17 and 43. A negative scale swaps a and b, hence fmin and
    // fmax.
    const double low = min[k] - margin, high = max[k] + margin;
    if (!std::isfinite(scale[k]) || scale[k] == 0) {
      // Every stored value is the offset.
      if (!(offset[k] >= low && offset[k] <= high)) lo[k] = above_all, hi[k] = below_all;
      continue;
    }
    // Rounded outwards: the margin's scale unit covers the rounding.
    const double a = (low - offset[k]) / scale[k], b = (high - offset[k]) / scale[k];
    if (std::isnan(a) || std::isnan(b)) continue;
    lo[k] = clamped(std::floor(std::fmin(a, b)));
    hi[k] = clamped(std::ceil(std::fmax(a, b)));
  }
}
