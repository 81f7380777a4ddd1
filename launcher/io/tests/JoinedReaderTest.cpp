/*
 * Checks that a joined reader hands out the points of several files, in the order the files were
 * added, under one merged header. The tests write small files into a temporary directory and read
 * them through the joined reader; where points are compared, the expected list comes from reading
 * the same files one at a time. las_tile makes the LAS input, and expect_same allows half a
 * storage step, because merging can store a point again in a coarser scale. Filters, transforms
 * and areas are set after open and before the first read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FormatFixtures.h"
#include "LasBuilder.h"
#include "MatrixOperation.h"
#include "PointFilter.h"
#include "PointReaderFactory.h"
#include "PointReader_las.h"
#include "PointReader_joined.h"
#include "PointTransform.h"
#include "ReaderSupport.h"
#include "VariedPoints.h"

using lastest::BuilderPoint;
using lastest::LasBuilder;
using lastest::point_bytes;
using lastest::varied_tile;

namespace {

// Coordinates after scale and offset, so points stored with different scales can be compared.
struct Xyz {
  double x, y, z;
};

// A LAS file of n points along a line from (x0, y0), in the given scale;
// the offset applies to x and y.
std::string las_tile(double x0, double y0, int n, double scale, double offset = 0) {
  LasBuilder b(2, 1);
  for (double& s : b.scale) s = scale;
  b.offset[0] = b.offset[1] = offset;
  for (int i = 0; i < n; i++) {
    BuilderPoint p;
    // The stored integer is the coordinate less the offset, counted in scale steps: with x0 1100,
    // offset 1000 and scale 0.001, point 1 is stored as 101370. Rounding matters, since a quotient
    // a hair below that would otherwise be cut to 101369.
    p.x = int32_t(std::llround((x0 + i * 1.37 - offset) / scale));
    p.y = int32_t(std::llround((y0 + i * 0.51 - offset) / scale));
    // No offset is subtracted here because the builder's z offset stays 0.
    p.z = int32_t(std::llround(i * 0.25 / scale));
    p.gps_time = i;
    b.add_point(p);
  }
  return b.build();
}

// Reads from the reader's current position to its end, so a second call on the same reader needs a
// seek or a new area setting first.
std::vector<Xyz> all_points(PointReader& reader) {
  std::vector<Xyz> out;
  while (reader.read_point()) out.push_back({reader.point.get_x(), reader.point.get_y(), reader.point.get_z()});
  return out;
}

std::vector<Xyz> one_by_one(const std::vector<std::string>& names) {
  std::vector<Xyz> out;
  PointReaderFactory factory;
  for (const auto& n : names) {
    std::unique_ptr<PointReader> r(factory.open(n.c_str()));
    EXPECT_TRUE(r) << n;
    // A fatal assertion cannot be used in a function that returns a value, so a file that fails to
    // open is recorded as a failure and left out of the list.
    if (!r) continue;
    auto points = all_points(*r);
    out.insert(out.end(), points.begin(), points.end());
  }
  return out;
}

void expect_same(const std::vector<Xyz>& got, const std::vector<Xyz>& expected, double half_step) {
  // A size mismatch leaves this helper at once, which keeps the loop from indexing past the end of
  // expected. The calling test goes on.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); i++) {
    EXPECT_NEAR(got[i].x, expected[i].x, half_step) << i;
    EXPECT_NEAR(got[i].y, expected[i].y, half_step) << i;
    EXPECT_NEAR(got[i].z, expected[i].z, half_step) << i;
  }
}

}  // namespace

// The merged points equal the files' points read one by one, byte for byte,
// with and without a filter, a transform and an area.
TEST(JoinedReader, MergedPointsEqualFilesReadOneByOne) {
  testkit::TempDir dir;
  // The first word stands where a program name would be in argv. The pointers in argv lead into
  // these strings, so the vector must not change while they are in use.
  std::vector<std::string> filter_words = {"test", "-omit_x_under", "1040"};
  std::vector<char*> argv;
  for (auto& w : filter_words) argv.push_back(w.data());
  PointFilter filter;
  ASSERT_TRUE(filter.parse(int(argv.size()), argv.data()));
  // Nine values of an identity matrix, then the shift 2.5, 0, -1.
  double shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 2.5, 0, -1};
  PointTransform transform;
  transform.append_operation(new MatrixOperation(shift));
  struct Layout {
    uint8_t format;
    uint16_t extra_bytes;
  };
  const Layout layouts[] = {{0, 0}, {1, 0}, {1, 3}, {2, 0}, {3, 0}, {6, 0}, {7, 2}, {8, 0}};
  for (const Layout& layout : layouts) {
    std::vector<std::string> names;
    for (int f = 0; f < 3; f++) {
      // The name holds the format but not the extra byte count, so layouts {1, 0} and {1, 3} share
      // file names. That works because the readers of one layout are destroyed before the next
      // layout writes its files.
      std::string name = "t" + std::to_string(layout.format) + "_" + std::to_string(f) + ".las";
      names.push_back(fixtures::write(dir, name.c_str(), varied_tile(layout.format, 1000 + 100 * f, 70, layout.extra_bytes)));
    }
    // Three bits give the eight combinations: 1 is the filter, 2 the transform, 4 the area. Value
    // 5, for instance, is filter and area without a transform.
    for (int hooks = 0; hooks < 8; hooks++) {
      SCOPED_TRACE("format " + std::to_string(layout.format) + ", hooks " + std::to_string(hooks));
      // Both kinds of reader get their hooks through this one function, so a difference in the
      // points cannot come from a different setup.
      auto set_hooks = [&](PointReader& r) {
        if (hooks & 1) r.set_filter(&filter);
        if (hooks & 2) r.set_transform(&transform);
        if (hooks & 4) r.inside_rectangle(1030, 0, 1150, 5000);
      };
      std::vector<std::string> expected;
      for (const auto& n : names) {
        PointReader_las las;
        ASSERT_TRUE(las.open_file(n.c_str()));
        set_hooks(las);
        auto points = point_bytes(las);
        expected.insert(expected.end(), points.begin(), points.end());
      }
      PointReader_joined joined;
      for (const auto& n : names) ASSERT_TRUE(joined.add_file(n.c_str()));
      ASSERT_TRUE(joined.open());
      set_hooks(joined);
      auto got = point_bytes(joined);
      ASSERT_EQ(got.size(), expected.size());
      // Keeps the comparison from passing on empty lists: without hooks the three files must give
      // at least 210 points, 70 from each, and with hooks more than 10 must remain.
      EXPECT_GT(got.size(), hooks ? 10u : 209u);
      for (size_t i = 0; i < got.size(); i++) ASSERT_EQ(got[i], expected[i]) << "point " << i;
    }
  }
}

TEST(JoinedReader, LasFilesOfDifferentScalesAndTheOpener) {
  testkit::TempDir dir;
  std::vector<std::string> names = {fixtures::write(dir, "a.las", las_tile(1000, 2000, 30, 0.01)),
                                    fixtures::write(dir, "b.las", las_tile(1100, 2000, 20, 0.001, 1000))};
  PointReaderFactory factory;
  for (const auto& n : names) factory.add_name(n.c_str(), false);
  factory.set_merge(true);
  std::unique_ptr<PointReader> reader(factory.open());
  ASSERT_TRUE(reader);
  // One open takes both names, so the index already stands at 2.
  EXPECT_EQ(factory.get_file_index(), 2u);
  EXPECT_EQ(reader->npoints, 50);
  EXPECT_EQ(reader->header.number_of_point_records, 50u);
  EXPECT_EQ(reader->header.x_scale_factor, 0.01);  // the first file's
  // The largest x is the last point of b.las, 1100 + 19 * 1.37 = 1126.03; a.las ends at 1039.73.
  EXPECT_NEAR(reader->header.max_x, 1100 + 19 * 1.37, 0.001);
  // Half a step of the first file's scale 0.01, in which the points of b.las are now expressed;
  // 1e-9 covers floating-point error.
  expect_same(all_points(*reader), one_by_one(names), 0.005 + 1e-9);
  // The merge used up the names, so nothing is left to open.
  EXPECT_EQ(factory.open(), nullptr);
}

TEST(JoinedReader, AreasSkipFilesAndSourcesAreNumbered) {
  testkit::TempDir dir;
  std::string a = fixtures::write(dir, "a.las", las_tile(0, 0, 10, 0.01));
  std::string b = fixtures::write(dir, "b.las", las_tile(500, 500, 10, 0.01));
  PointReader_joined joined;
  ASSERT_TRUE(joined.add_file(a.c_str(), 7));
  ASSERT_TRUE(joined.add_file(b.c_str(), 9));
  CollectingSink sink;
  joined.set_message_sink(&sink);
  ASSERT_TRUE(joined.open());
  PointTransform transform;
  joined.set_source_numbering(1);
  joined.set_transform(&transform);
  std::vector<uint16_t> sources;
  while (joined.read_point()) sources.push_back(joined.point.point_source_ID);
  ASSERT_EQ(sources.size(), 20u);
  // The number given with the file plus the 1 from set_source_numbering: 7 becomes 8, and 9
  // becomes 10 for the second file.
  EXPECT_EQ(sources.front(), 8);
  EXPECT_EQ(sources.back(), 10);

  // A tile that misses b.las never opens it: it may even be gone.
  PointReader_joined tiled;
  tiled.set_message_sink(&sink);
  ASSERT_TRUE(tiled.add_file(a.c_str()) && tiled.add_file(b.c_str()));
  ASSERT_TRUE(tiled.open());
  // The file has to go after open and before the first read. The tile from 0 to 100 holds the
  // whole of a.las, which ends at x 12.33, while b.las begins at 500.
  std::filesystem::remove(b);
  tiled.inside_tile(0, 0, 100);
  EXPECT_EQ(all_points(tiled).size(), 10u);
  EXPECT_TRUE(sink.errors.empty());
}

// Each area keeps the merged header's bounds before it; clearing the area
// gives them back and reads every point again.
TEST(JoinedReader, ClearingAnAreaRestoresTheBounds) {
  testkit::TempDir dir;
  std::string a = fixtures::write(dir, "a.las", las_tile(0, 0, 10, 0.01));
  std::string b = fixtures::write(dir, "b.las", las_tile(500, 500, 10, 0.01));
  // The order counts: area_kind is expected to be the index plus 1, so tile is 1, circle 2 and
  // rectangle 3.
  const std::function<void(PointReader&)> areas[] = {
      [](PointReader& r) { r.inside_tile(0, 0, 100); },
      [](PointReader& r) { r.inside_circle(5, 5, 20); },
      [](PointReader& r) { r.inside_rectangle(0, 0, 50, 50); },
  };
  for (size_t i = 0; i < std::size(areas); i++) {
    PointReader_joined joined;
    ASSERT_TRUE(joined.add_file(a.c_str()) && joined.add_file(b.c_str()));
    ASSERT_TRUE(joined.open());
    const double before[4] = {joined.header.min_x, joined.header.min_y, joined.header.max_x, joined.header.max_y};
    areas[i](joined);
    // Before the area max_x is 512.33, from b.las; the three areas end at x 100, 25 and 50.
    EXPECT_LT(joined.header.max_x, before[2]) << i;
    EXPECT_EQ(joined.area_kind(), int32_t(i + 1)) << i;
    ASSERT_TRUE(joined.clear_area());
    EXPECT_EQ(joined.area_kind(), 0) << i;
    const double after[4] = {joined.header.min_x, joined.header.min_y, joined.header.max_x, joined.header.max_y};
    // Compared exactly, since the bounds should be put back from kept values and not computed
    // again.
    for (int k = 0; k < 4; k++) EXPECT_EQ(after[k], before[k]) << i << " " << k;
    EXPECT_EQ(all_points(joined).size(), 20u) << i;
  }
}

TEST(JoinedReader, FormatsUnitsAndEmptyFiles) {
  testkit::TempDir dir;
  // Binary files of different units: read through the converting variant.
  fixtures::BinLayout coarse, fine;
  // The same raw numbers mean different coordinates in the two files: 1234 is 12.34 at 100 units
  // and 1.234 at 1000.
  coarse.units = 100, fine.units = 1000;
  std::vector<fixtures::BinPoint> points;
  for (int i = 0; i < 12; i++) points.push_back({i * 1234, i * 777, i * 5});
  std::vector<std::string> names = {fixtures::write(dir, "c.bin", fixtures::bin_file(coarse, points)),
                                    fixtures::write(dir, "f.bin", fixtures::bin_file(fine, points))};
  PointReader_joined joined;
  for (const auto& n : names) ASSERT_TRUE(joined.add_file(n.c_str()));
  ASSERT_TRUE(joined.open());
  EXPECT_EQ(joined.header.x_scale_factor, 0.01);
  // In steps of 0.01 the fine file's 1.234 becomes 1.23, off by 0.004. Its z of 5 raw units is
  // 0.005, exactly half a step, which is why the tolerance needs the extra 1e-9.
  expect_same(all_points(joined), one_by_one(names), 0.005 + 1e-9);

  // Another format does not join.
  CollectingSink sink;
  joined.set_message_sink(&sink);
  EXPECT_FALSE(joined.add_file(fixtures::write(dir, "g.asc", "ncols 1\n").c_str()));
  // The refused file must not stay in the list.
  EXPECT_EQ(joined.file_count(), 2u);
  EXPECT_EQ(sink.errors.size(), 1u);

  // An empty first file: counts, bounds and values come from the second.
  PointReader_joined late;
  ASSERT_TRUE(late.add_file(fixtures::write(dir, "e.las", las_tile(0, 0, 0, 0.1)).c_str()));
  ASSERT_TRUE(late.add_file(fixtures::write(dir, "n.las", las_tile(3000, 4000, 5, 0.001)).c_str()));
  ASSERT_TRUE(late.open());
  EXPECT_EQ(late.header.number_of_point_records, 5u);
  EXPECT_EQ(late.header.x_scale_factor, 0.001);
  // LasBuilder writes zero bounds for a file without points; merging them would pull min_x down to
  // 0.
  EXPECT_NEAR(late.header.min_x, 3000, 1e-9);
  EXPECT_EQ(all_points(late).size(), 5u);

  // Bounds beyond the raw range of the first file's values: the offset
  // moves to the centre, the scale factor grows only as far as needed.
  PointReader_joined wide;
  wide.set_message_sink(&sink);
  ASSERT_TRUE(wide.add_file(fixtures::write(dir, "w1.las", las_tile(-30000000, -30000000, 3, 0.01, -30000000)).c_str()));
  ASSERT_TRUE(wide.add_file(fixtures::write(dir, "w2.las", las_tile(30000000, 30000000, 3, 0.01, 30000000)).c_str()));
  ASSERT_TRUE(wide.open());
  // Around a centre near 0 the coordinates reach 30000000, which is 3000000000 steps of 0.01 and
  // more than a 32-bit signed integer holds. Steps of 0.1 need 300000000 and fit. z spans only 0
  // to 0.5, so its scale stays.
  EXPECT_EQ(wide.header.x_scale_factor, 0.1);
  EXPECT_EQ(wide.header.z_scale_factor, 0.01);
  auto got = all_points(wide);
  ASSERT_EQ(got.size(), 6u);
  EXPECT_NEAR(got[0].x, -30000000, 0.05 + 1e-6);
  // Index 3 is the first point of w2.las, after the three of w1.las.
  EXPECT_NEAR(got[3].x, 30000000, 0.05 + 1e-6);
}
