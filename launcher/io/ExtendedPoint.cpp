/*
 * Converts the 30-byte file layout to and from the point record, deriving legacy fields that are
 * narrower than the extended ones. Both directions depend on the same bit positions in core bytes
 * 14, 15, 22 and 24, so a change to one needs its counterpart in the other.
 */
#include "ExtendedPoint.h"

#include <cstring>

#include "PointRecord.h"

void expand_extended_point(const uint8_t* in, PointRecord& point) {
  uint8_t* core = point.core();
  std::memcpy(core, in, 14);  // X, Y, Z, intensity
  uint8_t returns = in[14], flags = in[15], classification = in[16];
  int16_t scan_angle;
  std::memcpy(&scan_angle, in + 18, 2);
  unsigned r = returns & 15, n = returns >> 4;
  unsigned legacy_r, legacy_n;
  if (n > 7) {
    // Keeps the last return recognisable in three bits: of 10 returns, number 10 becomes 7, number
    // 8 becomes 6 and number 3 stays 3.
    legacy_r = r > 6 ? (r >= n ? 7 : 6) : r;
    legacy_n = 7;
  } else {
    legacy_r = r & 7;
    legacy_n = n;
  }
  core[14] = uint8_t(legacy_r | (legacy_n << 3) | (flags & 0xC0));
  core[15] = uint8_t(((flags & 7) << 5) | (classification < 32 ? classification : 0));
  int64_t rank = round_half_away(scan_angle * 0.006);
  // Limited to what 8 bits hold: a stored angle of 30000 gives 180 and is cut to 127.
  point.scan_angle_rank = int8_t(rank < -128 ? -128 : rank > 127 ? 127 : rank);
  point.user_data = in[17];
  std::memcpy(&point.point_source_ID, in + 20, 2);
  point.extended_scan_angle = scan_angle;
  core[22] = uint8_t((core[22] & 3) | (((flags >> 4) & 3) << 2) | ((flags & 15) << 4));
  point.extended_classification = classification;
  core[24] = returns;
  std::memcpy(&point.gps_time, in + 22, 8);
}

void pack_extended_point(const PointRecord& point, uint8_t* out) {
  const uint8_t* core = point.core();
  std::memcpy(out, core, 14);
  uint8_t flags = core[14] & 0xC0;
  uint8_t classification = core[15] & 31;
  int16_t scan_angle;
  if (point.extended_point_type) {
    flags |= uint8_t((core[15] >> 5) | (core[22] & 0x80 ? 8 : 0) | (((core[22] >> 2) & 3) << 4));
    // Expanding stores 0 for classes of 32 and above, so a legacy 0 means the extended class has
    // to be taken.
    if (classification == 0) classification = point.extended_classification;
    out[14] = core[24];
    scan_angle = point.extended_scan_angle;
  } else {
    flags |= uint8_t(core[15] >> 5);
    out[14] = uint8_t(point.return_number | (point.number_of_returns << 4));
    // Rank 15 becomes 2500 steps; even -128 gives -21333, which fits 16 bits.
    scan_angle = int16_t(round_half_away(point.scan_angle_rank / 0.006));
  }
  out[15] = flags;
  out[16] = classification;
  out[17] = point.user_data;
  std::memcpy(out + 18, &scan_angle, 2);
  std::memcpy(out + 20, &point.point_source_ID, 2);
  std::memcpy(out + 22, &point.gps_time, 8);
}
