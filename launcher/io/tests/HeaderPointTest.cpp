/*
 * Checks the bookkeeping of the LAS header and the memory layout of a point record. The header
 * tests add, replace and remove variable length records and follow the offset to the point data,
 * which has to move with each record's 54-byte header and payload. The point tests set up a record
 * from a point format or a list of items, then compare its named fields with the raw bytes behind
 * core(). Payloads and item arrays are handed over to the objects, and the tests do not free them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "LasFileHeader.h"
#include "LasRecordIds.h"
#include "LazDescription.h"
#include "PointRecord.h"

namespace {

// Gives a malloc block for a header to take over; a different fill tells two payloads of the same
// size apart.
uint8_t* payload(size_t n, uint8_t fill = 0) {
  auto* p = static_cast<uint8_t*>(std::malloc(n));
  std::memset(p, fill, n);
  return p;
}

}  // namespace

TEST(LasFileHeader, ResetGivesTheDefaults) {
  LasFileHeader h;
  EXPECT_EQ(h.x_scale_factor, 0.01);
  EXPECT_EQ(h.z_scale_factor, 0.01);
  EXPECT_EQ(h.x_offset, 0);
  EXPECT_EQ(h.header_size, 227);
  EXPECT_EQ(h.offset_to_point_data, 227u);
  EXPECT_EQ(std::memcmp(h.file_signature, "LASF", 4), 0);
  EXPECT_EQ(h.version_major, 1);
  EXPECT_EQ(h.version_minor, 2);
  EXPECT_EQ(h.point_data_record_length, 20);
  EXPECT_EQ(h.number_of_point_records, 0u);
  EXPECT_EQ(h.vlrs, nullptr);
  EXPECT_EQ(h.attribute_count, 0);
}

TEST(LasFileHeader, CleanUndoesUserDataAndRecords) {
  LasFileHeader h;
  // Plain assignments move nothing by themselves, so the ten user bytes are added to both sizes by
  // hand, as are the five later ones. The records count themselves: 237 + 154 + 54 + 5 = 450.
  h.header_size = 237;
  h.offset_to_point_data = 237;
  h.user_data_in_header_size = 10;
  h.user_data_in_header = payload(10);
  h.add_vlr("a", 1, 100, payload(100));
  h.add_vlr("b", 2, 0, nullptr);
  h.user_data_after_header_size = 5;
  h.user_data_after_header = payload(5);
  h.offset_to_point_data += 5;
  EXPECT_EQ(h.offset_to_point_data, 450u);
  // The attribute array may be a record's payload: it is freed once.
  h.attributes_owned = 1;
  h.attribute_count = 1;
  h.attribute_descriptors = reinterpret_cast<LasAttributeDescriptor*>(payload(192));
  h.attribute_starts = static_cast<int32_t*>(std::calloc(1, 4));
  h.attribute_sizes = static_cast<int32_t*>(std::calloc(1, 4));
  // The descriptor block now hangs on both the header and this record, the shared case that
  // clean() has to handle.
  h.add_vlr(las_ids::spec_user_id, 4, 192, reinterpret_cast<uint8_t*>(h.attribute_descriptors));
  h.laz_description = new LazDescription();
  h.rebuild_record20();
  h.clean();
  EXPECT_EQ(h.header_size, 227);
  EXPECT_EQ(h.offset_to_point_data, 227u);
  EXPECT_EQ(h.attribute_descriptors, nullptr);
  EXPECT_EQ(h.laz_description, nullptr);
  EXPECT_EQ(h.record20_copy, nullptr);
  h.clean();  // on an empty header
}

TEST(LasFileHeader, AddAndRemoveRecords) {
  LasFileHeader h;
  h.add_vlr("same", 7, 100, payload(100), false, "first");
  EXPECT_EQ(h.number_of_variable_length_records, 1u);
  EXPECT_EQ(h.offset_to_point_data, 381u);
  // The same user and record id with the replace argument set: the count and offset stay, the
  // payload changes, and the old description survives because none is given.
  h.add_vlr("same", 7, 100, payload(100, 1), true);
  EXPECT_EQ(h.number_of_variable_length_records, 1u);
  EXPECT_EQ(h.offset_to_point_data, 381u);
  EXPECT_EQ(h.vlrs[0].data[0], 1);
  EXPECT_STREQ(h.vlrs[0].description, "first");
  // With the last argument set, a second record with the same ids is appended instead, adding 54 +
  // 10 = 64 bytes.
  h.add_vlr("same", 7, 10, payload(10), false, nullptr, true);
  EXPECT_EQ(h.number_of_variable_length_records, 2u);
  EXPECT_EQ(h.offset_to_point_data, 381u + 64);
  EXPECT_NE(h.vlrs[1].description[0], 0);

  LasFileHeader r;
  r.add_vlr("A", 1, 0, nullptr);
  r.add_vlr("B", 2, 0, nullptr);
  r.add_vlr("C", 3, 0, nullptr);
  // The last record moves into the gap, so A, B, C becomes C, B: positions in vlrs do not survive
  // a removal.
  EXPECT_TRUE(r.remove_vlr("A", 1));
  ASSERT_EQ(r.number_of_variable_length_records, 2u);
  EXPECT_STREQ(r.vlrs[0].user_id, "C");
  EXPECT_STREQ(r.vlrs[1].user_id, "B");
  EXPECT_FALSE(r.remove_vlr("A", 1));
  EXPECT_TRUE(r.remove_vlr("C", 3));
  EXPECT_TRUE(r.remove_vlr("B", 2));
  EXPECT_EQ(r.vlrs, nullptr);
  EXPECT_EQ(r.offset_to_point_data, 227u);
}

TEST(LasFileHeader, RebuildRecord20) {
  LasFileHeader h;
  h.number_of_point_records = 1000;
  h.number_of_points_by_return[1] = 400;
  h.min_x = -3.5;
  h.max_z = 9;
  h.rebuild_record20();
  ASSERT_NE(h.record20_copy, nullptr);
  EXPECT_EQ(h.record20_copy->number_of_point_records, 1000u);
  EXPECT_EQ(h.record20_copy->number_of_points_by_return[1], 400u);
  EXPECT_EQ(h.record20_copy->min_x, -3.5);
  EXPECT_EQ(h.record20_copy->max_z, 9);
  // From minor version 4 the count comes from the extended field. Five billion does not fit in 32
  // bits, and the legacy field still says 1000, so the source is plain.
  h.version_minor = 4;
  h.extended_number_of_point_records = 5000000000ull;
  h.rebuild_record20();
  EXPECT_EQ(h.record20_copy->number_of_point_records, 5000000000ull);
}

TEST(PointRecord, InitByFormat) {
  LasFileHeader h;
  struct Case {
    uint8_t format;
    uint16_t length;
    uint16_t items;
    int gps, rgb, nir, wave, extra, extended;
  };
  // Bytes beyond the format's own size become an extra bytes item: format 3 takes 34, so length 40
  // leaves 6 and a fourth item. From format 6 on, GPS time is part of the core, and format 8 keeps
  // RGB and NIR in one item.
  const Case cases[] = {
      {0, 20, 1, 0, 0, 0, 0, 0, 0}, {1, 28, 2, 1, 0, 0, 0, 0, 0},  {3, 34, 3, 1, 1, 0, 0, 0, 0},
      {3, 40, 4, 1, 1, 0, 0, 6, 0}, {5, 63, 4, 1, 1, 0, 1, 0, 0},  {6, 30, 1, 1, 0, 0, 0, 0, 1},
      {8, 38, 2, 1, 1, 1, 0, 0, 1}, {10, 70, 4, 1, 1, 1, 1, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format));
    PointRecord p;
    ASSERT_TRUE(p.init(&h, c.format, c.length, nullptr));
    EXPECT_EQ(p.item_count, c.items);
    EXPECT_EQ(p.point_size, c.length);
    EXPECT_EQ(p.has_gps_time, c.gps);
    EXPECT_EQ(p.has_rgb, c.rgb);
    EXPECT_EQ(p.has_nir, c.nir);
    EXPECT_EQ(p.has_wave_packet, c.wave);
    EXPECT_EQ(p.num_extra_bytes, c.extra);
    EXPECT_EQ(p.extended_point_type, c.extended);
    EXPECT_EQ(p.item_pointers[0], p.core());
    EXPECT_EQ(p.scale_offset, &h);
  }
  PointRecord bad;
  EXPECT_FALSE(bad.init(&h, 11, 20, nullptr));
  EXPECT_EQ(bad.scale_offset, nullptr);
}

TEST(PointRecord, BitFieldsAndReset) {
  PointRecord p;
  EXPECT_EQ(p.core()[14], 9);     // return 1 of 1
  EXPECT_EQ(p.core()[24], 0x11);  // extended return 1 of 1
  p.return_number = 2;
  p.number_of_returns = 3;
  p.edge_of_flight_line = 1;
  EXPECT_EQ(p.core()[14], 2 | (3 << 3) | 0x80);
  p.classification = 5;
  p.withheld_flag = 1;
  EXPECT_EQ(p.core()[15], 5 | 0x80);
  p.extended_scanner_channel = 2;
  p.extended_classification_flags = 4;
  // The channel sits in bits 2 and 3 and the flags start at bit 4, so this is 8 + 64 = 72; the
  // point type in the lowest two bits is still 0.
  EXPECT_EQ(p.core()[22], (2 << 2) | (4 << 4));
  LasFileHeader h;
  ASSERT_TRUE(p.init(&h, 6, 30, nullptr));
  p.X = 5;
  p.gps_time = 3;
  // Clears the values but keeps the layout: the point type stays 1 and the returns go back to 1 of
  // 1. reset() below drops the items and the type too, yet keeps the link to the header.
  p.zero();
  EXPECT_EQ(p.X, 0);
  EXPECT_EQ(p.gps_time, 0);
  EXPECT_EQ(p.extended_point_type, 1);
  EXPECT_EQ(p.core()[24], 0x11);
  p.reset();
  EXPECT_EQ(p.extended_point_type, 0);
  EXPECT_EQ(p.items, nullptr);
  EXPECT_EQ(p.scale_offset, &h);
}

TEST(PointRecord, SeveralExtraBytesItemsShareOneBuffer) {
  PointRecord p;
  auto* items = new LazItem[3];
  items[0] = {LazItemType::point_core, 20, 0};
  items[1] = {LazItemType::extra_bytes, 3, 0};
  items[2] = {LazItemType::extra_bytes, 5, 0};
  ASSERT_TRUE(p.init_items(3, items));
  EXPECT_EQ(p.num_extra_bytes, 8);
  EXPECT_EQ(p.item_pointers[1], p.extra_bytes);
  // The second item starts right after the first one's 3 bytes; together they make 8, and 20 + 8 =
  // 28 is the point size.
  EXPECT_EQ(p.item_pointers[2], p.extra_bytes + 3);
  EXPECT_EQ(p.point_size, 28u);
}

TEST(PointRecord, ExtendedScanAngleOfEveryRank) {
  PointRecord p;
  for (int rank = -128; rank < 128; rank++) {
    p.scan_angle_rank = int8_t(rank);
    p.fill_extended_from_legacy();
    // One extended step is 0.006 degrees: rank 90 becomes 15000, and rank 1 becomes 166.67,
    // rounded to 167.
    ASSERT_EQ(p.extended_scan_angle, std::lround(rank / 0.006)) << rank;
  }
}

// The extended fields follow the legacy ones for every return and class
// byte; the point type survives, channel and overlap are cleared.
TEST(PointRecord, ExtendedFieldsOfEveryLegacyByte) {
  PointRecord p;
  for (int returns = 0; returns < 256; returns++)
    for (int classes = 0; classes < 256; classes++) {
      p.core()[14] = uint8_t(returns);
      p.core()[15] = uint8_t(classes);
      p.core()[22] = 0xFE;  // point type 2, channel 3, every flag set
      p.core()[23] = 0xFF;
      p.core()[24] = 0xFF;
      p.fill_extended_from_legacy();
      ASSERT_EQ(p.extended_point_type, 2);
      ASSERT_EQ(p.extended_scanner_channel, 0);
      // Shifts bind tighter than the bitwise or. A class byte of 0xA5 is class 5 with synthetic
      // and withheld set, giving 1 + 4 = 5; the overlap bit stays 0.
      ASSERT_EQ(p.extended_classification_flags, p.synthetic_flag | p.keypoint_flag << 1 | p.withheld_flag << 2);
      ASSERT_EQ(p.extended_classification, p.classification);
      ASSERT_EQ(p.extended_return_number, p.return_number);
      ASSERT_EQ(p.extended_number_of_returns, p.number_of_returns);
      ASSERT_EQ(p.scan_direction_flag, returns >> 6 & 1);
    }
}
