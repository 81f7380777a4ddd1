// The point that a reader fills on each read: the fields of the LAS point
// formats 0 to 10, plus the item pointers through which the compression
// coder moves point items and the references to the owning header's scale,
// offset and extra-bytes attributes.
//
// The first 48 bytes have a fixed layout that the coders copy as one block:
// the legacy core point is bytes 0-19, the extended core point bytes 0-47.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "LasFileHeader.h"

struct LazItem;
class MessageSink;

// How a point's items lie in a record of them laid end to end: the legacy
// layouts without extra bytes or waves (core, GPS time, RGB) have fixed
// moves; every other is moved item by item.
enum class RecordLayout : uint8_t { by_items, core, core_time, core_rgb, core_time_rgb };

class PointRecord {
 public:
  int32_t X = 0;  // raw coordinates
  int32_t Y = 0;
  int32_t Z = 0;
  uint16_t intensity = 0;
  // legacy return byte
  uint8_t return_number : 3 = 1;
  uint8_t number_of_returns : 3 = 1;
  uint8_t scan_direction_flag : 1 = 0;
  uint8_t edge_of_flight_line : 1 = 0;
  // legacy classification byte
  uint8_t classification : 5 = 0;
  uint8_t synthetic_flag : 1 = 0;
  uint8_t keypoint_flag : 1 = 0;
  uint8_t withheld_flag : 1 = 0;
  int8_t scan_angle_rank = 0;
  uint8_t user_data = 0;
  uint16_t point_source_ID = 0;
  int16_t extended_scan_angle = 0;  // point formats 6 to 10, units of 0.006 degree
  // extended flag byte
  uint8_t extended_point_type : 2 = 0;  // nonzero for point formats 6 to 10
  uint8_t extended_scanner_channel : 2 = 0;
  uint8_t extended_classification_flags : 4 = 0;  // synthetic, keypoint, withheld, overlap
  uint8_t extended_classification = 0;
  // extended return byte
  uint8_t extended_return_number : 4 = 1;
  uint8_t extended_number_of_returns : 4 = 1;
  uint8_t spare[3] = {};
  uint32_t gps_time_change = 0;  // used by the extended core point coder
  double gps_time = 0;
  uint16_t rgb[4] = {};  // red, green, blue, near infrared
  // End of the fixed 48-byte block.
  uint8_t wave_packet[29] = {};
  // The point's bytes so far are also the first 77 bytes of the compression
  // library's point record, which lends this point out in place; the
  // record's last 12 bytes (the count and address of the extra bytes) are
  // kept here by the library. Nothing else reads or writes them.
  uint8_t lent_record_tail[12] = {};

  uint8_t* extra_bytes = nullptr;  // owned (new[])
  const LasScaleOffset* scale_offset = nullptr;
  double coordinates[3] = {};  // real x, y, z for readers that work in real coordinates
  LasAttributePart* attribute_part = nullptr;
  uint8_t** item_pointers = nullptr;  // owned (new[]), one per item
  int32_t has_gps_time = 0;
  int32_t has_rgb = 0;
  int32_t has_nir = 0;
  int32_t has_wave_packet = 0;
  int32_t num_extra_bytes = 0;
  uint32_t point_size = 0;
  uint16_t item_count = 0;
  RecordLayout record_layout = RecordLayout::by_items;
  LazItem* items = nullptr;  // owned (new[])

  PointRecord() = default;
  ~PointRecord();
  PointRecord(const PointRecord&) = delete;
  PointRecord& operator=(const PointRecord&) = delete;

  // Sets the items of a point format and record length (uncompressed), their
  // pointers and the presence flags. Prints an error naming format and
  // length when the description refuses them.
  bool init(const LasScaleOffset* scale_offset, uint8_t point_data_format, uint16_t point_data_record_length,
            LasAttributePart* attribute_part, MessageSink* sink = nullptr);
  // Takes over an item list (new[], e.g. copied from a compression
  // description) and sets pointers and flags for it; false for an item type
  // the point cannot hold.
  bool init_items(uint16_t count, LazItem* list);
  // Values back to a fresh point (return 1 of 1), keeping the point type,
  // items, item pointers and extra-bytes buffer.
  void zero();
  // A point of the legacy formats (0 to 5) carries its values in the
  // extended fields too, so that code working on those fields serves every
  // format: class, flags (overlap 0), returns, the scan angle in steps of
  // 0.006 degree (halves away from zero), scanner channel 0. The readers
  // call it after each legacy point, so nothing of an earlier point stays.
  // It runs once per point read, so it works on the bytes of the fixed block.
  inline void fill_extended_from_legacy();
  // Moves a record of the items laid end to end into the point, or the
  // point into such a record, by the fixed moves of its layout (plain loads
  // and stores, which is what readers of millions of points need); false,
  // with nothing moved, for a layout that goes item by item.
  inline bool take_record(const uint8_t* record);
  inline bool put_record(uint8_t* record) const;
  // Values to a fresh point and frees extra bytes, item pointers and items;
  // scale_offset, coordinates and attribute_part stay.
  void reset();

  // Real coordinates through scale_offset.
  double get_x() const { return X * scale_offset->x_scale_factor + scale_offset->x_offset; }
  double get_y() const { return Y * scale_offset->y_scale_factor + scale_offset->y_offset; }
  double get_z() const { return Z * scale_offset->z_scale_factor + scale_offset->z_offset; }

  // The fixed block as bytes.
  uint8_t* core() { return reinterpret_cast<uint8_t*>(&X); }
  const uint8_t* core() const { return reinterpret_cast<const uint8_t*>(&X); }
};

static_assert(offsetof(PointRecord, intensity) == 12);
static_assert(offsetof(PointRecord, scan_angle_rank) == 16);
static_assert(offsetof(PointRecord, point_source_ID) == 18);
static_assert(offsetof(PointRecord, extended_scan_angle) == 20);
static_assert(offsetof(PointRecord, extended_classification) == 23);
static_assert(offsetof(PointRecord, spare) == 25);
static_assert(offsetof(PointRecord, gps_time_change) == 28);
static_assert(offsetof(PointRecord, gps_time) == 32);
static_assert(offsetof(PointRecord, rgb) == 40);
static_assert(offsetof(PointRecord, wave_packet) == 48);
static_assert(offsetof(PointRecord, lent_record_tail) == 77);

namespace point_record_detail {
// The scan angle rank (degrees) in steps of 0.006 degree, by rank + 128.
// rank / 0.006 = rank * 500 / 3 never ends in a half, so adding a half and
// cutting off rounds it as lround does.
inline constexpr auto angle_steps = [] {
  std::array<int16_t, 256> steps{};
  for (int rank = -128; rank < 128; rank++) {
    const double units = rank / 0.006;
    steps[size_t(rank + 128)] = int16_t(units >= 0 ? units + 0.5 : units - 0.5);
  }
  return steps;
}();
}  // namespace point_record_detail

// Bytes of the fixed block: 14 the legacy return byte (return 0-2, returns
// 3-5), 15 the legacy classification byte (class 0-4, synthetic, keypoint,
// withheld 5-7), 22 the extended flag byte (point type 0-1, channel 2-3,
// flags 4-7), 23 the extended class, 24 the extended return byte (return
// 0-3, returns 4-7).
inline void PointRecord::fill_extended_from_legacy() {
  extended_scan_angle = point_record_detail::angle_steps[size_t(scan_angle_rank + 128)];
  uint8_t* b = core();
  const uint8_t returns = b[14], classes = b[15];
  b[22] = uint8_t((b[22] & 0x03) | ((classes & 0xE0) >> 1));
  b[23] = uint8_t(classes & 0x1F);
  b[24] = uint8_t((returns & 0x07) | ((returns & 0x38) << 1));
}

namespace point_record_detail {
// The fixed moves of a record layout: move(offset in the point, offset in
// the record, bytes) for each item; false for a layout that has none.
template <class Move>
inline bool for_record_items(RecordLayout layout, Move move) {
  constexpr size_t time = offsetof(PointRecord, gps_time), colour = offsetof(PointRecord, rgb);
  switch (layout) {
    case RecordLayout::core:
      move(0, 0, 20);
      return true;
    case RecordLayout::core_time:
      move(0, 0, 20), move(time, 20, 8);
      return true;
    case RecordLayout::core_rgb:
      move(0, 0, 20), move(colour, 20, 6);
      return true;
    case RecordLayout::core_time_rgb:
      move(0, 0, 20), move(time, 20, 8), move(colour, 28, 6);
      return true;
    default:
      return false;
  }
}
}  // namespace point_record_detail

inline bool PointRecord::take_record(const uint8_t* record) {
  uint8_t* b = core();
  return point_record_detail::for_record_items(
      record_layout, [&](size_t at, size_t from, size_t bytes) { std::memcpy(b + at, record + from, bytes); });
}

inline bool PointRecord::put_record(uint8_t* record) const {
  const uint8_t* b = core();
  return point_record_detail::for_record_items(
      record_layout, [&](size_t at, size_t to, size_t bytes) { std::memcpy(record + to, b + at, bytes); });
}
