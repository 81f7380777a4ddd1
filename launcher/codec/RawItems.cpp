/*
 * Translates extended points between their stored and in-memory layouts, and picks the raw reader
 * or writer for an item type. Expanding fills both the extended fields and the narrower legacy
 * ones; packing chooses between them by the low two bits of byte 22. Expanding keeps those bits
 * but does not set them, so the record must carry them beforehand. The factories return objects
 * without a stream, which set_input or set_output must attach before the first item.
 */
#include "RawItems.h"

#include <cstring>

#include "CoderArithmetic.h"

using namespace coder;

void expand_extended_point(const uint8_t* file, uint8_t* point) {
  std::memcpy(point, file, 14);           // X, Y, Z, intensity
  point[17] = file[17];                   // user data
  std::memcpy(point + 18, file + 20, 2);  // point source ID
  const unsigned r = file[14] & 15, n = file[14] >> 4;
  unsigned legacy_r, legacy_n;
  if (n > 7) {
    // Above seven returns the count is capped at 7, and return 7 is kept for the last one: 9 of 12
    // becomes 6 of 7, 12 of 12 becomes 7 of 7.
    legacy_r = r > 6 ? (r >= n ? 7 : 6) : r;
    legacy_n = 7;
  } else {
    legacy_r = r & 7;
    legacy_n = n;
  }
  point[14] = static_cast<uint8_t>(legacy_r | legacy_n << 3 | (file[15] & 0xC0));
  const uint8_t cls = file[16];
  point[15] = static_cast<uint8_t>((file[15] & 7) << 5 | (cls < 32 ? cls : 0));
  int16_t angle;
  std::memcpy(&angle, file + 18, 2);
  point[16] = static_cast<uint8_t>(rank_from_angle(angle));
  std::memcpy(point + 20, &angle, 2);
  point[22] = static_cast<uint8_t>((point[22] & 3) | ((file[15] >> 4) & 3) << 2 | (file[15] & 15) << 4);
  point[23] = cls;
  point[24] = file[14];
  std::memcpy(point + 32, file + 22, 8);  // GPS time
}

void pack_extended_point(const uint8_t* point, uint8_t* file) {
  std::memcpy(file, point, 14);
  file[17] = point[17];
  std::memcpy(file + 20, point + 18, 2);
  std::memcpy(file + 22, point + 32, 8);
  uint8_t flags = static_cast<uint8_t>((point[14] & 0xC0) | point[15] >> 5);
  uint8_t cls = point[15] & 31;
  if (point[22] & 3) {
    flags |= static_cast<uint8_t>((point[22] & 0x80) >> 4 | ((point[22] >> 2) & 3) << 4);
    // Zero may stand for a class above 31, which five bits cannot hold: class 40 expands to 0 in
    // byte 15 and 40 in byte 23, so it is taken from there.
    if (cls == 0) cls = point[23];
    file[14] = point[24];
    std::memcpy(file + 18, point + 20, 2);
  } else {
    file[14] = static_cast<uint8_t>((point[14] & 7) | ((point[14] >> 3) & 7) << 4);
    const int16_t angle = angle_from_rank(static_cast<int8_t>(point[16]));
    std::memcpy(file + 18, &angle, 2);
  }
  file[15] = flags;
  file[16] = cls;
}

namespace {

// Bytes a raw item moves; 0 for a type that is none.
uint32_t raw_size(const LazItem& item) {
  if (laz_is_extra_bytes(item.type)) return item.size;
  return laz_standard_item_size(item.type);
}

}  // namespace

std::unique_ptr<RawItemReader> make_raw_reader(const LazItem& item) {
  if (item.type == LazItemType::point_extended) return std::make_unique<RawItemReader_point_extended>();
  const uint32_t size = raw_size(item);
  return size ? std::make_unique<RawItemReader>(size) : nullptr;
}

std::unique_ptr<RawItemWriter> make_raw_writer(const LazItem& item) {
  if (item.type == LazItemType::point_extended) return std::make_unique<RawItemWriter_point_extended>();
  const uint32_t size = raw_size(item);
  return size ? std::make_unique<RawItemWriter>(size) : nullptr;
}
