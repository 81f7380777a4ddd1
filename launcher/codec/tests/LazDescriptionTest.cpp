/*
 * Tests the description of a LAZ file's compressor, chunk size and items. Item lists are produced
 * from a point format or written by hand, assigned to a description, and then checked for the
 * compressor and versions chosen, the format they form and the errors they raise. Assigning items
 * comes before validating, setting the chunk size or setting item versions, and several cases show
 * those calls failing without it. A description keeps its items, compressor and last error between
 * calls, so many cases start with a fresh one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LazDescription.h"
#include "Messages.h"

namespace {

using T = LazItemType;

// Asks for the items of a point format and copies them into a vector. The list is allocated for
// the caller, who must release it with delete[], so doing that here keeps the tests free of
// ownership.
std::vector<LazItem> items_of(LazDescription& d, uint8_t format, uint16_t length, uint16_t compressor = 0) {
  uint16_t count = 0;
  LazItem* list = nullptr;
  EXPECT_TRUE(d.items_for_point_type(count, list, format, length, compressor));
  std::vector<LazItem> out(list, list + count);
  delete[] list;
  return out;
}

// Turns the types into plain numbers, so that the tables below pin the codes that go into a file
// and not just the enum names.
std::vector<unsigned> types(const std::vector<LazItem>& items) {
  std::vector<unsigned> t;
  for (const LazItem& i : items) t.push_back(static_cast<unsigned>(i.type));
  return t;
}

TEST(LazDescription, NewDescriptionHasDefaultsAndValidatesOnceItemsAreAssigned) {
  LazDescription d;
  EXPECT_EQ(d.compressor, 2);
  EXPECT_EQ(d.coder, 0);
  EXPECT_EQ(d.version_major, 3);
  EXPECT_EQ(d.version_minor, 4);
  EXPECT_EQ(d.version_revision, 4);
  EXPECT_EQ(d.chunk_size, 50000u);
  EXPECT_EQ(d.special_evlr_count, -1);
  EXPECT_EQ(d.special_evlr_offset, -1);
  EXPECT_EQ(d.get_error(), nullptr);
  // A new description has defaults but no items, which is enough to make validation fail and set
  // an error.
  EXPECT_FALSE(d.validate(0));
  EXPECT_NE(d.get_error(), nullptr);

  std::vector<LazItem> items = items_of(d, 3, 34, 2);
  ASSERT_TRUE(d.assign_items(items.size(), items.data(), 2));
  // The items of format 3 add up to 20 + 8 + 6 = 34 bytes. Validation compares that sum with the
  // record length, so 35 is refused and named in the error.
  EXPECT_TRUE(d.validate(34));
  EXPECT_FALSE(d.validate(35));
  EXPECT_NE(std::string(d.get_error()).find("35"), std::string::npos);
}

TEST(LazDescription, ItemsForEveryPointFormat) {
  struct Case {
    uint8_t format;
    uint16_t length;
    std::vector<unsigned> types;
    std::vector<uint16_t> versions;  // with a compressor
  };
  const Case cases[] = {
      {0, 20, {6}, {2}},
      {1, 28, {6, 7}, {2, 2}},
      {2, 26, {6, 8}, {2, 2}},
      {3, 34, {6, 7, 8}, {2, 2, 2}},
      {3, 40, {6, 7, 8, 0}, {2, 2, 2, 2}},
      {4, 57, {6, 7, 9}, {2, 2, 1}},
      {5, 63, {6, 7, 8, 9}, {2, 2, 2, 1}},
      {6, 30, {10}, {3}},
      {7, 36, {10, 11}, {3, 3}},
      {8, 38, {10, 12}, {3, 3}},
      {9, 59, {10, 13}, {3, 3}},
      {10, 70, {10, 12, 13, 14}, {3, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format));
    LazDescription d;
    std::vector<LazItem> plain = items_of(d, c.format, c.length);
    EXPECT_EQ(types(plain), c.types);
    uint16_t sum = 0;
    for (const LazItem& i : plain) {
      // Without a compressor every item has version 0. Formats 6 and up are then asked for with
      // compressor 3 and the older ones with 2, which gives the versions in the table.
      EXPECT_EQ(i.version, 0);
      sum += i.size;
    }
    // Bytes beyond the format's own length become one extra bytes item, so the sizes add up to the
    // record length: 40 bytes of format 3 are 34 plus 6.
    EXPECT_EQ(sum, c.length);
    std::vector<LazItem> packed = items_of(d, c.format, c.length, c.format >= 6 ? 3 : 2);
    for (size_t i = 0; i < packed.size(); i++) EXPECT_EQ(packed[i].version, c.versions[i]);

    // The item list forms the format again.
    uint8_t format = 0;
    uint16_t length = 0;
    ASSERT_TRUE(d.assign_items(plain.size(), plain.data(), 0));
    EXPECT_TRUE(d.get_point_type(format, length));
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(length, c.length);
  }
}

// The warning goes to the caller's sink, never straight to standard error.
TEST(LazDescription, ShortRecordLengthWarnsAndUnknownFormatFails) {
  struct Sink : MessageSink {
    std::vector<std::string> warnings;
    void message(MessageKind kind, const char* text) override {
      if (kind == MessageKind::warning) warnings.push_back(text);
    }
  } sink;
  LazDescription d;
  testing::internal::CaptureStderr();
  uint16_t short_count = 0;
  LazItem* short_list = nullptr;
  // The call succeeds although the record is too short. The list holds the full items of format 3,
  // without an extra bytes item for the negative remainder.
  ASSERT_TRUE(d.items_for_point_type(short_count, short_list, 3, 30, 0, &sink));
  std::vector<LazItem> items(short_list, short_list + short_count);
  delete[] short_list;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(types(items), (std::vector<unsigned>{6, 7, 8}));
  EXPECT_EQ(sink.warnings,
            std::vector<std::string>{"point record length 30 is 4 bytes too short for point format 3 of 34 bytes"});

  uint16_t count = 0;
  LazItem* list = nullptr;
  EXPECT_FALSE(d.items_for_point_type(count, list, 11, 30));
  // A refused format leaves the caller's pointer null, so there is nothing to release.
  EXPECT_EQ(list, nullptr);
  EXPECT_NE(std::string(d.get_error()).find("11"), std::string::npos);
}

TEST(LazDescription, LegacyCompatibleListOfExtendedFormat) {
  LazDescription d;
  // This option makes an extended format come out as legacy items, with the fields they cannot
  // hold moved to extra bytes. Format 8 then takes 20 + 8 + 6 + 7 = 41 bytes, more than the 38
  // asked for.
  d.options = 1;
  std::vector<LazItem> items = items_of(d, 8, 38);
  ASSERT_EQ(types(items), (std::vector<unsigned>{6, 7, 8, 0}));
  EXPECT_EQ(items[3].size, 7);
}

TEST(LazDescription, AssignItemsChoosesTheCompressor) {
  const LazItem extended[] = {{T::point_extended, 30, 3}, {T::rgb_extended, 6, 3}};
  const LazItem legacy[] = {{T::point_core, 20, 2}, {T::gps_time, 8, 2}};
  LazDescription d;
  // Extended items cannot go with compressor 2. The refusal shows only in the return value: no
  // error is set and no items are stored.
  EXPECT_FALSE(d.assign_items(2, extended, 2));
  EXPECT_EQ(d.get_error(), nullptr);
  EXPECT_EQ(d.items, nullptr);
  ASSERT_TRUE(d.assign_items(2, extended, 3));
  EXPECT_EQ(d.compressor, 3);
  // Legacy items asked for with compressor 3 are accepted, but the description falls back to
  // compressor 2. Callers must read the compressor back instead of assuming the one they passed.
  ASSERT_TRUE(d.assign_items(2, legacy, 3));
  EXPECT_EQ(d.compressor, 2);
  ASSERT_TRUE(d.assign_items(2, legacy, 1));
  EXPECT_EQ(d.compressor, 1);
  ASSERT_TRUE(d.assign_items(2, legacy, 0));
  EXPECT_EQ(d.compressor, 0);

  // A refused list leaves the previous one.
  const LazItem bad[] = {{T::point_core, 21, 2}};
  // A core point must be 20 bytes. The list is checked before the old one is replaced, so both
  // earlier items survive.
  EXPECT_FALSE(d.assign_items(1, bad, 2));
  EXPECT_EQ(d.item_count, 2);
  EXPECT_EQ(d.items[1].type, T::gps_time);
  EXPECT_FALSE(d.assign_items(1, legacy, 4));

  LazDescription zero;
  zero.chunk_size = 0;
  ASSERT_TRUE(zero.assign_items(2, legacy, 2));
  // A chunk size of 0 is replaced by the default when compressor 2 is chosen, while compressor 1,
  // which has no chunks, keeps the 0.
  EXPECT_EQ(zero.chunk_size, 50000u);
  LazDescription pointwise;
  pointwise.chunk_size = 0;
  ASSERT_TRUE(pointwise.assign_items(2, legacy, 1));
  EXPECT_EQ(pointwise.chunk_size, 0u);
}

TEST(LazDescription, CheckItemRules) {
  struct Case {
    LazItem item;
    bool ok;
  };
  // The rows sit on both sides of the limits for size and version: an extended point passes with
  // version 4 but not with 1 or 5, and a legacy wave packet passes with 1 but not with 2.
  const Case cases[] = {
      {{T::extra_bytes, 1, 2}, true},
      {{T::extra_bytes, 0, 2}, false},
      {{T::point_core, 20, 1}, true},
      {{T::point_core, 20, 3}, false},
      {{T::point_core, 19, 1}, false},
      {{T::gps_time, 8, 0}, true},
      {{T::rgb, 6, 2}, true},
      {{T::wave_packet, 29, 1}, true},
      {{T::wave_packet, 29, 2}, false},
      {{T::point_extended, 30, 1}, false},
      {{T::point_extended, 30, 4}, true},
      {{T::point_extended, 30, 5}, false},
      {{T::rgb_nir_extended, 8, 3}, true},
      {{T::wave_packet_extended, 29, 2}, false},
      {{T::wave_packet_extended, 29, 3}, true},
      {{T::extra_bytes_extended, 3, 4}, true},
      {{static_cast<T>(5), 20, 0}, false},
  };
  for (const Case& c : cases) {
    // Each row gets its own description, because an error left by an earlier row would spoil the
    // check that an accepted item sets none.
    LazDescription d;
    EXPECT_EQ(d.check_item(c.item), c.ok)
        << static_cast<unsigned>(c.item.type) << " " << c.item.size << " " << c.item.version;
    EXPECT_EQ(d.get_error() == nullptr, c.ok);
  }
  LazDescription d;
  EXPECT_FALSE(d.check_compressor(4));
  EXPECT_FALSE(d.check_coder(1));
  EXPECT_NE(std::string(d.get_error()).find("3.4"), std::string::npos);
}

TEST(LazDescription, ChunkSizeAndItemVersions) {
  LazDescription d;
  // Fails because no items have been assigned yet; the same call works further down, once they
  // have.
  EXPECT_FALSE(d.set_chunk_size(100));
  EXPECT_NE(d.get_error(), nullptr);
  EXPECT_FALSE(d.set_item_versions(2));

  const LazItem extended[] = {
      {T::point_extended, 30, 0}, {T::rgb_extended, 6, 0}, {T::extra_bytes_extended, 4, 0}};
  ASSERT_TRUE(d.assign_items(3, extended, 3));
  EXPECT_FALSE(d.set_item_versions(0));
  EXPECT_FALSE(d.set_item_versions(3));
  // Layered items take the request for version 2 and store 3. Requests for 0 and for 3 itself are
  // refused.
  ASSERT_TRUE(d.set_item_versions(2));
  for (int i = 0; i < 3; i++) EXPECT_EQ(d.items[i].version, 3);
  EXPECT_TRUE(d.set_chunk_size(LazDescription::variable_chunk_size));
  EXPECT_EQ(d.chunk_size, 0xFFFFFFFFu);

  const LazItem legacy[] = {{T::point_core, 20, 0}, {T::gps_time, 8, 0}, {T::wave_packet, 29, 0}};
  ASSERT_TRUE(d.assign_items(3, legacy, 2));
  ASSERT_TRUE(d.set_item_versions(2));
  EXPECT_EQ(d.items[0].version, 2);
  EXPECT_EQ(d.items[1].version, 2);
  // A legacy wave packet has no version 2, so it stays at 1 while its neighbours get 2.
  EXPECT_EQ(d.items[2].version, 1);

  ASSERT_TRUE(d.assign_items(3, legacy, 0));
  // With compressor 0 the items are stored raw, and version 0 is the one accepted here.
  EXPECT_FALSE(d.set_item_versions(1));
  EXPECT_TRUE(d.set_item_versions(0));

  ASSERT_TRUE(d.assign_items(3, legacy, 1));
  EXPECT_FALSE(d.set_chunk_size(1000));
}

TEST(LazDescription, IsStandardLayouts) {
  struct Case {
    std::vector<LazItem> items;
    uint8_t format;
  };
  // An extended point may be followed by the legacy kinds of wave packet or extra bytes, but a
  // legacy point may not carry the extended kind. Order counts as well: time comes before colour,
  // and extra bytes come last. Format 127 marks a list that fits no standard format.
  const Case cases[] = {
      {{{T::point_extended, 30, 3}, {T::rgb_nir_extended, 8, 3}, {T::wave_packet_extended, 29, 3}}, 10},
      {{{T::point_extended, 30, 3}, {T::wave_packet, 29, 1}}, 9},
      {{{T::point_extended, 30, 3}, {T::extra_bytes, 2, 3}}, 6},
      {{{T::point_core, 20, 2},
        {T::gps_time, 8, 2},
        {T::rgb, 6, 2},
        {T::wave_packet, 29, 1},
        {T::extra_bytes, 3, 2}},
       5},
      {{{T::point_core, 20, 2}, {T::extra_bytes_extended, 3, 2}}, 127},
      {{{T::point_core, 20, 2}, {T::extra_bytes, 3, 2}, {T::gps_time, 8, 2}}, 127},
      {{{T::point_core, 20, 2}, {T::rgb, 6, 2}, {T::gps_time, 8, 2}}, 127},
      {{{T::point_core, 20, 2}, {T::gps_time, 9, 2}}, 127},
      {{{T::gps_time, 8, 2}}, 127},
  };
  for (const Case& c : cases) {
    LazDescription d;
    uint8_t format = 0;
    uint16_t length = 0;
    EXPECT_EQ(d.is_standard(c.items.size(), c.items.data(), &format, &length), c.format != 127);
    EXPECT_EQ(format, c.format);
    uint16_t sum = 0;
    for (const LazItem& i : c.items) sum += i.size;
    // The length is the sum of the item sizes even when the layout is refused.
    EXPECT_EQ(length, sum);
  }
  LazDescription d;
  const std::vector<LazItem> six(6, LazItem{T::point_core, 20, 2});
  // Both outputs may be null when the caller wants just the answer.
  EXPECT_FALSE(d.is_standard(6, six.data(), nullptr, nullptr));
}

TEST(LazDescription, DestroyReleasesItemsAndOptionallyTheObject) {
  LazDescription* d = new LazDescription;
  const LazItem legacy[] = {{T::point_core, 20, 2}};
  ASSERT_TRUE(d->assign_items(1, legacy, 2));
  d->set_error("x");
  // With 0 the contents are released and the object lives on, so its fields can still be read.
  // With 1 the object itself is deleted too, so d must not be used after that call.
  d->destroy(0);
  EXPECT_EQ(d->items, nullptr);
  EXPECT_EQ(d->item_count, 0);
  EXPECT_EQ(d->get_error(), nullptr);
  d->destroy(1);  // no leak under the sanitizer build
}

}  // namespace
