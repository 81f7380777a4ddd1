// Requantising: a real value becomes an integer by rounding halves away
// from zero (add 0.5 when not negative, subtract 0.5 when negative, then
// truncate toward zero).
#pragma once

#include <cstdint>

inline int64_t round_half_away(double value) {
  return int64_t(value >= 0 ? value + 0.5 : value - 0.5);
}
