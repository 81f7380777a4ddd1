// The 30-byte point core of LAS point formats 6 to 10 as stored in a file,
// and its conversion to and from the in-memory point record (whose first 40
// bytes hold both the legacy and the extended fields).
#pragma once

#include <cstdint>

struct PointRecord;

inline constexpr int extended_point_file_size = 30;

// File layout to point record: the extended fields as stored, the legacy
// fields derived from them.
void expand_extended_point(const uint8_t* file_bytes, PointRecord& point);
// Point record to file layout; a legacy point (extended_point_type 0) is
// converted from its legacy fields.
void pack_extended_point(const PointRecord& point, uint8_t* file_bytes);

// Nearest integer with halves away from zero, as a 64-bit integer.
inline int64_t round_half_away(double value) {
  return int64_t(value >= 0 ? value + 0.5 : value - 0.5);
}
