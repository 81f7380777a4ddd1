// Requantising: a real value becomes an integer by rounding halves away
// from zero (add 0.5 when not negative, subtract 0.5 when negative, then
// truncate toward zero). Values beyond the 64-bit range saturate, a NaN
// gives 0, so that damaged input cannot make the conversion undefined.
#pragma once

#include <cstdint>

inline int64_t round_half_away(double value) {
  if (!(value == value)) return 0;
  if (value >= 9.2e18) return INT64_MAX;
  if (value <= -9.2e18) return INT64_MIN;
  return int64_t(value >= 0 ? value + 0.5 : value - 0.5);
}
