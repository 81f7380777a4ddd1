/*
 * Checks a reader that delivers the points of a main tile followed by the points of neighbour
 * tiles lying within a margin around it. Small LAS tiles are written to a temporary directory,
 * opened through the factory or directly on the reader, and read to the end. The results are
 * compared with lists the tests work out themselves, covering order, header counts and bounds, a
 * filter, a changed offset, a rectangle and the raw bytes of buffered points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FormatFixtures.h"
#include "LasBuilder.h"
#include "PointFilter.h"
#include "PointReaderFactory.h"
#include "PointReader_neighbours.h"
#include "ReaderSupport.h"
#include "VariedPoints.h"

using lastest::BuilderPoint;
using lastest::LasBuilder;
using lastest::point_bytes;
using lastest::varied_tile;

namespace {

struct Xy {
  double x, y;
  // Coordinates come back from scaled integers through double arithmetic, which need not match the
  // computed value bit for bit, hence the tolerance.
  bool operator==(const Xy& o) const { return std::abs(x - o.x) < 1e-6 && std::abs(y - o.y) < 1e-6; }
};

// A tile of points on a 7 x 7 grid covering [x0, x0 + 100) x [y0, y0 + 100).
std::vector<Xy> grid_points(double x0, double y0) {
  std::vector<Xy> out;
  // The steps run from 2 to 2 + 6 * 16 = 98, so a tile at x0 = 100 spans 102 to 198.
  for (int i = 0; i < 7; i++)
    for (int j = 0; j < 7; j++) out.push_back({x0 + 2 + i * 16, y0 + 2 + j * 16});
  return out;
}

std::string tile(const testkit::TempDir& dir, const char* name, double x0, double y0) {
  LasBuilder b(2, 0);
  for (const Xy& p : grid_points(x0, y0)) {
    BuilderPoint q;
    q.x = int32_t(std::llround(p.x * 100));
    q.y = int32_t(std::llround(p.y * 100));
    b.add_point(q);
  }
  return fixtures::write(dir, name, b.build());
}

std::vector<Xy> read_xy(PointReader& reader) {
  std::vector<Xy> out;
  while (reader.read_point()) out.push_back({reader.point.get_x(), reader.point.get_y()});
  return out;
}

// The directory is declared first because members are initialised in order and the three files are
// written into it. The extents given in list() must agree with grid_points: 49 points, 2 to 98
// past the tile's corner.
struct Tiles {
  testkit::TempDir dir;
  std::string a = tile(dir, "a.las", 0, 0), b = tile(dir, "b.las", 100, 0), c = tile(dir, "c.las", 500, 500);
  // The opener with the three tiles and their extents, margin 10.
  void list(PointReaderFactory& factory) {
    factory.add_name_with_extent(a.c_str(), 0, 49, 2, 2, 98, 98, false);
    factory.add_name_with_extent(b.c_str(), 1, 49, 102, 2, 198, 98, false);
    factory.add_name_with_extent(c.c_str(), 2, 49, 502, 502, 598, 598, false);
    factory.set_neighbour_margin(10);
  }
};

}  // namespace

TEST(NeighboursReader, MainPointsThenTheNeighboursWithinTheMargin) {
  Tiles tiles;
  PointReaderFactory factory;
  CollectingSink sink;
  factory.set_message_sink(&sink);
  tiles.list(factory);
  std::unique_ptr<PointReader> reader(factory.open());
  ASSERT_TRUE(reader);
  std::vector<Xy> expected = grid_points(0, 0);
  // Only the column x = 102 lies within 98 + 10 = 108, as the next is at 118, so 7 points join the
  // 49. The third tile starts at 502 and adds none.
  for (const Xy& p : grid_points(100, 0))
    if (p.x <= 98 + 10 && p.y <= 98 + 10) expected.push_back(p);
  EXPECT_EQ(read_xy(*reader), expected);
  EXPECT_EQ(reader->header.number_of_point_records, expected.size());
  EXPECT_EQ(reader->header.max_x, 102);
  EXPECT_EQ(factory.get_file_index(), 1u);
  EXPECT_TRUE(sink.errors.empty());
}

TEST(NeighboursReader, FilterChangedOffsetAndArea) {
  Tiles tiles;
  CollectingSink sink;
  // A filter that rejects every point buffers none.
  {
    PointReaderFactory factory;
    factory.set_message_sink(&sink);
    tiles.list(factory);
    auto* filter = new PointFilter();
    std::string words[] = {"launcher", "-only_z_at_least", "1e9"};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data()};
    ASSERT_TRUE(filter->parse(3, argv));
    factory.set_filter(filter);
    std::unique_ptr<PointReader> reader(factory.open());
    ASSERT_TRUE(reader);
    // The cast relies on the factory choosing the neighbours reader once extents and a margin are
    // set.
    EXPECT_EQ(static_cast<PointReader_neighbours*>(reader.get())->buffered_points(), 0u);
    EXPECT_TRUE(read_xy(*reader).empty());
  }
  // Bounds beyond the raw range of the main file's values: the header
  // changes, and the points keep their real coordinates.
  testkit::TempDir dir;
  LasBuilder far(2, 0);
  far.offset[0] = 1e7;
  BuilderPoint p;
  // This is x = 2000000000 * 0.01 + 1e7 = 30000000, while 32-bit values at scale 0.01 without an
  // offset end near 21474836. The margin of 4e7 is wide enough to reach it.
  p.x = 2000000000, p.y = 0;
  far.add_point(p);
  std::string main_file = tile(dir, "m.las", 0, 0);
  std::string far_file = fixtures::write(dir, "far.las", far.build());
  PointReader_neighbours reader;
  reader.set_message_sink(&sink);
  reader.set_margin(4e7f);
  ASSERT_TRUE(reader.set_main_file(main_file.c_str()));
  ASSERT_TRUE(reader.add_neighbour_file(far_file.c_str()));
  ASSERT_TRUE(reader.open());
  EXPECT_NE(reader.header.x_offset, 0);
  auto points = read_xy(reader);
  ASSERT_EQ(points.size(), 50u);
  EXPECT_EQ(points[0], (Xy{2, 2}));
  EXPECT_NEAR(points.back().x, 30000000, 0.1);

  // An area restricts what the reader delivers.
  PointReaderFactory factory;
  factory.set_message_sink(&sink);
  tiles.list(factory);
  // The rectangle straddles the tile border, so it has to hold for main points at x = 98 and
  // buffered ones at x = 102 alike.
  factory.set_rectangle(90, 0, 110, 50);
  std::unique_ptr<PointReader> area(factory.open());
  ASSERT_TRUE(area);
  for (const Xy& q : read_xy(*area)) {
    EXPECT_GE(q.x, 90);
    EXPECT_LE(q.x, 110);
  }
}

// Buffered points come back with every byte they were read with, in each
// record layout (with and without extra bytes, legacy and extended).
TEST(NeighboursReader, BufferedPointsKeepEveryByte) {
  testkit::TempDir dir;
  struct Layout {
    uint8_t format;
    uint16_t extra_bytes;
  };
  const Layout layouts[] = {{0, 0}, {1, 0}, {1, 3}, {2, 0}, {3, 0}, {6, 0}, {7, 2}, {8, 0}};
  for (const Layout& layout : layouts) {
    SCOPED_TRACE("format " + std::to_string(layout.format) + ", extra bytes " + std::to_string(layout.extra_bytes));
    const std::string tag = std::to_string(layout.format) + "_" + std::to_string(layout.extra_bytes);
    std::string main_file = fixtures::write(dir, ("m" + tag + ".las").c_str(), varied_tile(layout.format, 1000, 70, layout.extra_bytes));
    std::string neighbour = fixtures::write(dir, ("n" + tag + ".las").c_str(), varied_tile(layout.format, 1100, 90, layout.extra_bytes));
    std::vector<std::string> expected;
    uint32_t by_return[5] = {};  // legacy points: the header counts the buffered ones too
    // The reference is both files read alone by the plain LAS reader, main file first, since the
    // combined reader must keep that order.
    for (const std::string& name : {main_file, neighbour}) {
      PointReader_las las;
      ASSERT_TRUE(las.open_file(name.c_str()));
      for (int r = 0; r < 5; r++) by_return[r] += las.header.number_of_points_by_return[r];
      auto points = point_bytes(las);
      expected.insert(expected.end(), points.begin(), points.end());
    }
    CollectingSink sink;
    PointReader_neighbours reader;
    reader.set_message_sink(&sink);
    // Wide enough to take in all 90 neighbour points, so the count below shows that none was
    // dropped.
    reader.set_margin(500);
    ASSERT_TRUE(reader.set_main_file(main_file.c_str()));
    ASSERT_TRUE(reader.add_neighbour_file(neighbour.c_str()));
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.buffered_points(), 90u);
    if (layout.format < 6) {
      for (int r = 0; r < 5; r++) EXPECT_EQ(reader.header.number_of_points_by_return[r], by_return[r]) << r;
    }
    auto got = point_bytes(reader);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i++) ASSERT_EQ(got[i], expected[i]) << "point " << i;
  }
}
