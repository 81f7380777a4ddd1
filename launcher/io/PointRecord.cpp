/*
 * Sets up a point's memory for a list of items and frees it again. init() clears the point, gets
 * the items for the format and record length, and hands the list to init_items(), which owns it
 * from then on, aims an item pointer at the matching field for each item and picks the record
 * layout. zero() resets the values and is also the first step of reset().
 */
#include "PointRecord.h"

#include <cstring>

#include "LazDescription.h"
#include "Messages.h"

PointRecord::~PointRecord() {
  reset();
}

// Clears 48 + 29 = 77 bytes from X on, stopping just before lent_record_tail. The point type lies
// inside that range, so it is saved and put back. The contents of extra_bytes are left as they
// are.
void PointRecord::zero() {
  uint8_t point_type = extended_point_type;
  std::memset(core(), 0, 48 + sizeof wave_packet);
  return_number = 1;
  number_of_returns = 1;
  extended_return_number = 1;
  extended_number_of_returns = 1;
  extended_point_type = point_type;
}

namespace {

// A fixed layout needs this exact item order and the standard sizes, because its moves use
// constant offsets: core, GPS time and RGB make 20 + 8 + 6 = 34 bytes. A list with extra bytes
// falls through to by_items.
RecordLayout record_layout_of(const LazItem* items, uint16_t count) {
  auto is = [&](uint16_t i, LazItemType type) {
    return items[i].type == type && items[i].size == laz_standard_item_size(type);
  };
  if (count == 0 || count > 3 || !is(0, LazItemType::point_core)) return RecordLayout::by_items;
  if (count == 1) return RecordLayout::core;
  if (count == 2 && is(1, LazItemType::gps_time)) return RecordLayout::core_time;
  if (count == 2 && is(1, LazItemType::rgb)) return RecordLayout::core_rgb;
  if (count == 3 && is(1, LazItemType::gps_time) && is(2, LazItemType::rgb)) return RecordLayout::core_time_rgb;
  return RecordLayout::by_items;
}

}  // namespace

void PointRecord::reset() {
  zero();
  delete[] extra_bytes;
  delete[] item_pointers;
  delete[] items;
  extra_bytes = nullptr;
  item_pointers = nullptr;
  items = nullptr;
  has_gps_time = has_rgb = has_nir = has_wave_packet = 0;
  num_extra_bytes = 0;
  point_size = 0;
  item_count = 0;
  record_layout = RecordLayout::by_items;
  // zero() above kept the point type, so it has to be cleared separately.
  extended_point_type = 0;
}

// Call it on a reset point: point_size is added to, and earlier items and item_pointers are
// overwritten without being freed.
bool PointRecord::init_items(uint16_t count, LazItem* list) {
  items = list;
  item_count = count;
  item_pointers = new uint8_t*[count];
  // All extra-bytes items (normally there is one) share one buffer.
  int32_t extra_total = 0;
  for (uint16_t i = 0; i < count; i++)
    if (laz_is_extra_bytes(items[i].type)) extra_total += items[i].size;
  delete[] extra_bytes;
  extra_bytes = extra_total ? new uint8_t[size_t(extra_total)]() : nullptr;
  num_extra_bytes = 0;
  for (uint16_t i = 0; i < count; i++) {
    point_size += items[i].size;
    switch (items[i].type) {
      case LazItemType::extra_bytes:
      case LazItemType::extra_bytes_extended:
        // Extra-bytes items lie one behind the other in the shared buffer: items of 2 and 4 bytes
        // start at 0 and 2.
        item_pointers[i] = extra_bytes + num_extra_bytes;
        num_extra_bytes += items[i].size;
        break;
      case LazItemType::point_core:
        item_pointers[i] = core();
        break;
      case LazItemType::gps_time:
        item_pointers[i] = reinterpret_cast<uint8_t*>(&gps_time);
        has_gps_time = 1;
        break;
      case LazItemType::rgb:
      case LazItemType::rgb_extended:
        item_pointers[i] = reinterpret_cast<uint8_t*>(rgb);
        has_rgb = 1;
        break;
      case LazItemType::wave_packet:
      case LazItemType::wave_packet_extended:
        item_pointers[i] = wave_packet;
        has_wave_packet = 1;
        break;
      // The extended core holds the GPS time within its 48 bytes, so no separate time item
      // follows.
      case LazItemType::point_extended:
        item_pointers[i] = core();
        has_gps_time = 1;
        extended_point_type = 1;
        break;
      case LazItemType::rgb_nir_extended:
        item_pointers[i] = reinterpret_cast<uint8_t*>(rgb);
        has_rgb = 1;
        has_nir = 1;
        break;
      default:
        // The list already belongs to the point here, so reset() or the destructor frees it; the
        // caller must not.
        return false;
    }
  }
  record_layout = record_layout_of(items, count);
  return true;
}

bool PointRecord::init(const LasScaleOffset* scale_offset_part, uint8_t point_data_format,
                       uint16_t point_data_record_length, LasAttributePart* attributes, MessageSink* sink) {
  reset();
  LazDescription description;
  uint16_t count = 0;
  LazItem* list = nullptr;
  if (!description.items_for_point_type(count, list, point_data_format, point_data_record_length,
                                        LazDescription::compressor_none, sink)) {
    report_error(sink, "cannot make a point of format %u with record length %u", unsigned(point_data_format),
                 unsigned(point_data_record_length));
    return false;
  }
  if (!init_items(count, list)) return false;
  scale_offset = scale_offset_part;
  attribute_part = attributes;
  return true;
}
