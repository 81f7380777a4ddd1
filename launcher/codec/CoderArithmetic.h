// Small helpers the item coders share: 32-bit wrapping arithmetic on
// coordinates and predictions, 64-bit time patterns, byte clamping,
// unaligned little-endian fields and the scan-angle conversion.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace coder {

inline int32_t wrap_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t wrap_sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Multiplier times difference, wrapped to 32 bits as the time predictions are.
inline int32_t times32(int64_t k, int32_t d) {
  return static_cast<int32_t>(static_cast<uint32_t>(k) * static_cast<uint32_t>(d));
}

// Differences of GPS time bit patterns, and whether one fits in 32 bits.
inline int64_t time_diff(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
inline int64_t add_diff(int64_t t, int32_t d) {
  return static_cast<int64_t>(static_cast<uint64_t>(t) + static_cast<uint64_t>(int64_t{d}));
}
inline bool fits32(int64_t d) {
  return d == static_cast<int32_t>(d);
}

// The multiplier symbol of the version-2 and extended time coders for a time
// difference d (one that fits 32 bits) and the nonzero last difference: d over
// the last difference rounded, halves away from zero, as 0 to 500 (500 for all
// above), 501 to 509 for -1 to -9 and 510 for -10 and below.
inline uint32_t time_multiplier_symbol(int32_t d, int32_t last_diff) {
  const double q = static_cast<double>(d) / last_diff;
  const int64_t k =
      static_cast<int64_t>(std::clamp(q >= 0 ? std::floor(q + 0.5) : std::ceil(q - 0.5), -1e6, 1e6));
  return k >= 500 ? 500 : k >= 0 ? static_cast<uint32_t>(k) : k > -10 ? static_cast<uint32_t>(500 - k) : 510;
}

inline uint8_t clamp_byte(int v) {
  return static_cast<uint8_t>(v <= 0 ? 0 : v >= 255 ? 255 : v);
}

template <class T>
T field(const uint8_t* bytes, int offset) {
  T v;
  std::memcpy(&v, bytes + offset, sizeof v);
  return v;
}

template <class T>
void set_field(uint8_t* bytes, int offset, T v) {
  std::memcpy(bytes + offset, &v, sizeof v);
}

// Scan angle rank in degrees from the extended angle (units of 0.006
// degree) and back, rounding halves away from zero. The rank is taken in
// whole numbers: angle * 6 / 1000.
inline int8_t rank_from_angle(int16_t angle) {
  const int size = angle < 0 ? -angle : angle;
  const int rank = (size * 6 + 500) / 1000;
  return static_cast<int8_t>(std::clamp(angle < 0 ? -rank : rank, -128, 127));
}

inline int16_t angle_from_rank(int8_t rank) {
  const float units = rank / 0.006f;
  return static_cast<int16_t>(units >= 0 ? units + 0.5f : units - 0.5f);
}

}  // namespace coder
