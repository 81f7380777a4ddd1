#pragma once
// Storing real values into integer fields of a point. Every such store rounds
// half away from zero and clamps to the field's range; a value that did not fit
// (or is not a number) is counted.
#include <cmath>
#include <cstdint>
#include <limits>

constexpr double kRoundingAddend = 0.5;
constexpr double kZeroBound = 0.0;
constexpr double kByteUpperBound = 255.0;
constexpr double kWordUpperBound = 65535.0;

// Rounds the value into the field. A value beyond the field's range stores the
// nearest limit, a value that is not a number leaves the field as it is; both
// count one overflow.
template <class T>
inline void store_rounded(double value, T& field, std::uint64_t& overflow_count) {
  static_assert(sizeof(T) <= 4, "only fields of up to 32 bits");
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (std::isnan(value)) {
    ++overflow_count;
    return;
  }
  double rounded = value >= 0.0 ? value + kRoundingAddend : value - kRoundingAddend;
  if (rounded <= lo - 1.0) {
    field = std::numeric_limits<T>::min();
    ++overflow_count;
  } else if (rounded >= hi + 1.0) {
    field = std::numeric_limits<T>::max();
    ++overflow_count;
  } else {
    field = static_cast<T>(rounded);
  }
}
