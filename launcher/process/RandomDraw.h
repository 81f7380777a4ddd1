#pragma once
// The generator of the random criteria and operations: the state steps through
// all 2^32 values (a full-period linear congruential step) and each draw mixes
// the new state to 32 bits. The same seed gives the same draws on every run.
#include <cstdint>

inline std::uint32_t next_random_draw(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  std::uint32_t r = state;
  r ^= r >> 16;
  r *= 0x7feb352du;
  r ^= r >> 15;
  r *= 0x846ca68bu;
  r ^= r >> 16;
  return r;
}
