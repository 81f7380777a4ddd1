/*
 * Tests the small pieces the point coders rest on: a running median, the conversion between
 * 30-byte extended records and the 48-byte point layout, the scan angle rank and the inventory of
 * counts and bounds. Inputs are set by hand, often at single byte offsets, so a change of layout
 * breaks the expected values directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CoderArithmetic.h"
#include "MedianOfFive.h"
#include "PointInventory.h"
#include "PointRecord.h"
#include "RawItems.h"

namespace {

TEST(MedianOfFive, StartsAtZeroAndFollowsTheValues) {
  MedianOfFive m;
  EXPECT_EQ(m.get(), 0);
  m.add(5);
  m.add(7);
  m.add(9);
  // The three values have pushed out three of the starting zeros, leaving 0, 0, 5, 7, 9 with 5 in
  // the middle.
  EXPECT_EQ(m.get(), 5);
  m.add(9);
  m.add(9);
  EXPECT_EQ(m.get(), 9);
  for (int v : {-3, -4, -5, -6, -7}) m.add(v);
  EXPECT_EQ(m.get(), -5);
}

// A 30-byte extended point in file layout.
struct FilePoint {
  uint8_t b[30] = {};
  FilePoint(uint8_t r, uint8_t n, uint8_t flags, uint8_t cls, int16_t angle) {
    b[14] = static_cast<uint8_t>(r | n << 4);
    b[15] = flags;
    b[16] = cls;
    std::memcpy(b + 18, &angle, 2);
  }
};

TEST(RawItems, ExtendedPointExpandsToLegacyFields) {
  struct Case {
    uint8_t r, n;
    uint8_t legacy_r, legacy_n;
  };
  // With more than 7 returns the legacy count becomes 7. A last return becomes 7 and any other is
  // held to 6 at most, so 7 of 8 turns into 6 of 7 and does not look like the last.
  const Case cases[] = {{9, 12, 6, 7}, {3, 12, 3, 7}, {12, 12, 7, 7}, {7, 8, 6, 7}, {2, 5, 2, 5}};
  for (const Case& c : cases) {
    uint8_t point[48] = {};
    expand_extended_point(FilePoint(c.r, c.n, 0, 2, 0).b, point);
    EXPECT_EQ(point[14] & 7, c.legacy_r) << int(c.r) << " of " << int(c.n);
    EXPECT_EQ((point[14] >> 3) & 7, c.legacy_n);
    EXPECT_EQ(point[24], c.r | c.n << 4);
  }

  // Class 40 does not fit the legacy byte; flags and channel move over.
  uint8_t point[48] = {};
  // Marks the point as extended; expanding must keep this bit while it fills the rest of byte 22.
  point[22] = 1;
  expand_extended_point(
      FilePoint(1, 1, 0xF5 /* edge, direction, channel 3, synthetic, withheld */, 40, 30000).b, point);
  EXPECT_EQ(point[15], 5 << 5);
  EXPECT_EQ(point[23], 40);
  EXPECT_EQ(point[22], 1 | 3 << 2 | 5 << 4);
  EXPECT_EQ(point[14] & 0xC0, 0xC0);
  // 30000 * 6 / 1000 = 180, which is clamped to the signed byte's limit.
  EXPECT_EQ(static_cast<int8_t>(point[16]), 127);
  uint8_t file[30];
  pack_extended_point(point, file);
  EXPECT_EQ(file[16], 40);
  EXPECT_EQ(file[15], 0xF5);

  expand_extended_point(FilePoint(1, 1, 0, 1, -30000).b, point);
  EXPECT_EQ(static_cast<int8_t>(point[16]), -128);
}

TEST(RawItems, ScanAngleRankOfEveryAngle) {
  // The counter is an int because an int16_t could not reach 32768 to end the loop.
  for (int angle = -32768; angle < 32768; angle++) {
    const long rank = std::clamp(std::lround(angle * 6 / 1000.0), -128L, 127L);
    ASSERT_EQ(coder::rank_from_angle(int16_t(angle)), rank) << angle;
  }
}

TEST(RawItems, LegacyPointPacksAsExtended) {
  uint8_t point[48] = {};
  point[14] = 2 | 3 << 3 | 0x40;  // return 2 of 3, scan direction
  point[15] = 6 | 0x20;           // class 6, synthetic
  point[16] = static_cast<uint8_t>(int8_t{-20});
  point[22] = 0x80 | 2 << 2;  // overlap and channel, ignored for a legacy point
  uint8_t file[30];
  pack_extended_point(point, file);
  EXPECT_EQ(file[14], 2 | 3 << 4);
  EXPECT_EQ(file[15], 0x40 | 1);
  EXPECT_EQ(file[16], 6);
  int16_t angle;
  std::memcpy(&angle, file + 18, 2);
  // -20 degrees in steps of 0.006 is -3333.3, rounded to -3333.
  EXPECT_EQ(angle, -3333);
}

TEST(PointInventory, CountsReturnsAndBounds) {
  PointRecord p;
  PointInventory inventory;
  struct P {
    int32_t x, y, z;
    uint8_t r;
  };
  for (const P& v : {P{5, -1, 7, 1}, P{2, 4, 7, 0}, P{9, 0, -3, 2}, P{4, 2, 10, 1}}) {
    p.X = v.x;
    p.Y = v.y;
    p.Z = v.z;
    p.return_number = v.r;
    inventory.add(&p);
  }
  // An extended point is counted by its extended return number, so slot 15 grows and slot 1 stays
  // at 2.
  p.extended_point_type = 1;
  p.extended_return_number = 15;
  p.return_number = 1;
  inventory.add(&p);
  EXPECT_EQ(inventory.point_count, 5);
  EXPECT_EQ(inventory.points_by_return[0], 1);
  EXPECT_EQ(inventory.points_by_return[1], 2);
  EXPECT_EQ(inventory.points_by_return[2], 1);
  EXPECT_EQ(inventory.points_by_return[15], 1);
  // A minimum of 2 shows that the bounds start from the first point and not from zero.
  EXPECT_EQ(inventory.min_x, 2);
  EXPECT_EQ(inventory.max_x, 9);
  EXPECT_EQ(inventory.min_y, -1);
  EXPECT_EQ(inventory.max_y, 4);
  EXPECT_EQ(inventory.min_z, -3);
  EXPECT_EQ(inventory.max_z, 10);
}

}  // namespace
