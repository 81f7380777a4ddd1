#pragma once
// Storing real values into integer fields of a point. Every such store goes
// through store_integer: it clamps to the field's range and counts a value that
// did not fit (or was not a number, which leaves the field as it was).
#include <cmath>
#include <cstdint>
#include <limits>

#include "PointFields.h"

// Added to a value on the non-negative side (subtracted on the other) before
// truncation, so that stores round to the nearest integer, halves away from zero.
constexpr double kRoundingAddend = 0.5;

// Adds the addend, truncates toward zero and stores; clamps and counts what does
// not fit. (For 64-bit fields the bounds are no exact doubles; hi + 1.0 is then
// 2^63 or 2^64, the first double beyond the range, so the comparisons still hold.)
template <class T>
inline void store_integer(double value, double addend, T& field, std::uint64_t& overflow_count) {
  static_assert(sizeof(T) <= 8, "only fields of up to 64 bits");
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (std::isnan(value)) {
    ++overflow_count;
    return;
  }
  double v = value + addend;
  if (v <= lo - 1.0) {
    field = std::numeric_limits<T>::min();
    ++overflow_count;
  } else if (v >= hi + 1.0) {
    field = std::numeric_limits<T>::max();
    ++overflow_count;
  } else {
    field = static_cast<T>(v);
  }
}

// Rounds to the nearest integer, halves away from zero.
template <class T>
inline void store_rounded(double value, T& field, std::uint64_t& overflow_count) {
  store_integer(value, value >= 0.0 ? kRoundingAddend : -kRoundingAddend, field, overflow_count);
}

// Truncates toward zero: the saturating store of the intensity and colour values.
template <class T>
inline void store_truncated(double value, T& field, std::uint64_t& overflow_count) {
  store_integer(value, 0.0, field, overflow_count);
}

// Stores coordinate v of an axis (0 x, 1 y, 2 z) as the raw integer of the point,
// rounded to the nearest integer with halves away from the axis offset.
inline void store_coordinate(PointRecord& point, int axis, double v, std::uint64_t& overflow_count) {
  double o = point_fields::offset(point, axis);
  std::int32_t& raw = axis == 0 ? point.X : axis == 1 ? point.Y : point.Z;
  store_integer((v - o) / point_fields::scale(point, axis), v >= o ? kRoundingAddend : -kRoundingAddend, raw,
                overflow_count);
}

// The coordinate of an axis.
inline double coordinate(const PointRecord& point, int axis) {
  return axis == 0 ? point_fields::x(point) : axis == 1 ? point_fields::y(point) : point_fields::z(point);
}
