#pragma once
// How the filter and the transform read the fields of a point record: the one
// place that knows the record's layout, and the bits of the selective-decompression
// mask that name the fields.
#include <cstdint>

#include "PointRecord.h"

namespace point_fields {

// Bits of the selective-decompression mask (X, Y and the returns are always decoded).
constexpr std::uint32_t kZ = 0x1;
constexpr std::uint32_t kClassification = 0x2;
constexpr std::uint32_t kFlags = 0x4;
constexpr std::uint32_t kIntensity = 0x8;
constexpr std::uint32_t kScanAngle = 0x10;
constexpr std::uint32_t kUserData = 0x20;
constexpr std::uint32_t kPointSource = 0x40;
constexpr std::uint32_t kGpsTime = 0x80;
constexpr std::uint32_t kRgb = 0x100;
constexpr std::uint32_t kNir = 0x200;
constexpr std::uint32_t kWavePacket = 0x400;
constexpr std::uint32_t kExtraBytes = 0xFFFF0000;

inline double scale(const PointRecord& p, int axis) {
  const LasScaleOffset& so = *p.scale_offset;
  return axis == 0 ? so.x_scale_factor : axis == 1 ? so.y_scale_factor : so.z_scale_factor;
}
inline double offset(const PointRecord& p, int axis) {
  const LasScaleOffset& so = *p.scale_offset;
  return axis == 0 ? so.x_offset : axis == 1 ? so.y_offset : so.z_offset;
}
// clang-format off
inline double x(const PointRecord& p) { return p.get_x(); }
inline double y(const PointRecord& p) { return p.get_y(); }
inline double z(const PointRecord& p) { return p.get_z(); }

inline unsigned return_number(const PointRecord& p) { return p.return_number; }
inline unsigned number_of_returns(const PointRecord& p) { return p.number_of_returns; }
inline unsigned scan_direction_flag(const PointRecord& p) { return p.scan_direction_flag; }
inline unsigned edge_of_flight_line(const PointRecord& p) { return p.edge_of_flight_line; }
inline unsigned classification(const PointRecord& p) { return p.classification; }
inline unsigned synthetic_flag(const PointRecord& p) { return p.synthetic_flag; }
inline unsigned keypoint_flag(const PointRecord& p) { return p.keypoint_flag; }
inline unsigned withheld_flag(const PointRecord& p) { return p.withheld_flag; }
inline unsigned overlap_flag(const PointRecord& p) { return (p.extended_classification_flags >> 3) & 1u; }
inline unsigned scanner_channel(const PointRecord& p) { return p.extended_scanner_channel; }
inline unsigned wave_packet_index(const PointRecord& p) { return p.wave_packet[0]; }
// clang-format on

// The 8-bit class of a point. Points of the legacy formats may carry their class
// in the 5-bit field only; then that one counts.
inline unsigned extended_classification(const PointRecord& p) {
  return p.extended_classification ? p.extended_classification : p.classification;
}

// The extra-bytes attributes the point's file describes: their number, the 192-byte
// descriptor of attribute i, its start inside the extra bytes.
inline int attribute_count(const PointRecord& p) {
  return p.attribute_part && p.attribute_part->attribute_descriptors && p.attribute_part->attribute_starts
             ? p.attribute_part->attribute_count
             : 0;
}
inline const LasAttributeDescriptor& attribute_descriptor(const PointRecord& p, int i) {
  return p.attribute_part->attribute_descriptors[i];
}
inline std::int32_t attribute_start(const PointRecord& p, int i) {
  return p.attribute_part->attribute_starts[i];
}
inline const std::uint8_t* extra_bytes(const PointRecord& p) {
  return p.extra_bytes;
}
inline std::int32_t extra_bytes_size(const PointRecord& p) {
  return p.num_extra_bytes;
}

}  // namespace point_fields
