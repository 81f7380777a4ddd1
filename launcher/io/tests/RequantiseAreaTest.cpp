/*
 * Checks readers that change the scale or offset of LAS points while reading, and the tile, circle
 * and rectangle areas. Files are built in memory with chosen raw integers, and the raw X values
 * read back are compared, because a wrong scale or offset shows there directly. Changing the
 * quantisation must keep the real coordinate, raw * scale + offset, while an area leaves the raw
 * values alone and drops points.
 */
#include <gtest/gtest.h>

#include "LasBuilder.h"
#include "PointReader_las_requantise.h"
#include "ReaderSupport.h"

using lastest::BuilderPoint;
using lastest::LasBuilder;

namespace {

// Scale and offset apply to x alone; the other axes keep the builder's defaults.
std::string file_with_xs(const std::vector<int32_t>& xs, double scale = 0.01, double x_offset = 0) {
  LasBuilder b(2, 0);
  b.scale[0] = scale;
  b.offset[0] = x_offset;
  for (int32_t x : xs) {
    BuilderPoint p;
    p.x = x;
    b.add_point(p);
  }
  return b.build();
}

template <class Reader>
std::vector<int32_t> read_xs(Reader& reader, const std::string& bytes, CollectingSink& sink) {
  reader.set_message_sink(&sink);
  EXPECT_TRUE(reader.open(
      new ByteInput_array(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()))));
  std::vector<int32_t> xs;
  while (reader.read_point()) xs.push_back(reader.point.X);
  return xs;
}

// A reader over points on a grid of x and y values.
std::string grid(const std::vector<std::pair<int32_t, int32_t>>& xy, double scale) {
  LasBuilder b(2, 0);
  b.scale[0] = b.scale[1] = scale;
  for (auto [x, y] : xy) {
    BuilderPoint p;
    p.x = x;
    p.y = y;
    b.add_point(p);
  }
  return b.build();
}

std::vector<int32_t> read_xs(PointReader& reader) {
  std::vector<int32_t> xs;
  while (reader.read_point()) xs.push_back(reader.point.X);
  return xs;
}

}  // namespace

TEST(Requantise, Rescale) {
  std::string bytes = file_with_xs({12345, -5});
  CollectingSink sink;
  PointReader_las_rescale r(0.001, 0, 0);
  // 12345 * 0.01 is 123.45, which is 123450 steps of 0.001. A scale of 0 keeps the axis as it is,
  // so y stays at 0.01 and is not flagged as rescaled.
  EXPECT_EQ(read_xs(r, bytes, sink), (std::vector<int32_t>{123450, -50}));
  EXPECT_EQ(r.header.x_scale_factor, 0.001);
  EXPECT_EQ(r.header.y_scale_factor, 0.01);
  EXPECT_EQ(r.rescaled[1], 0);

  PointReader_las_rescale same(0.01, 0.01, 0.01);
  EXPECT_EQ(read_xs(same, bytes, sink), (std::vector<int32_t>{12345, -5}));
  // Asking for the scale the file already has counts as no change.
  EXPECT_EQ(same.rescaled[0], 0);
  EXPECT_TRUE(sink.warnings.empty());

  // A box that no longer fits 32 bits only warns.
  PointReader_las_rescale tight(0.00000001, 0, 0);
  // 123.45 / 0.00000001 is about 1.2e10, beyond the 32-bit limit of about 2.1e9.
  EXPECT_EQ(read_xs(tight, bytes, sink).size(), 2u);
  EXPECT_TRUE(sink.warned("overflow"));
}

TEST(Requantise, Reoffset) {
  std::string bytes = file_with_xs({150000});
  CollectingSink sink;
  PointReader_las_reoffset r(1000, 0, 0);
  // The real x is 1500; minus the new offset 1000 and divided by 0.01 that gives 50000.
  EXPECT_EQ(read_xs(r, bytes, sink), (std::vector<int32_t>{50000}));
  EXPECT_EQ(r.header.x_offset, 1000);

  PointReader_las_reoffset own(0, 0, 0);
  EXPECT_EQ(read_xs(own, bytes, sink), (std::vector<int32_t>{150000}));
  EXPECT_EQ(own.reoffset[0], 0);

  // Automatic offsets: whole steps of 10000000 units near the box's centre,
  // 0 for implausible coordinates.
  std::string far = file_with_xs({100000000, 100000100}, 0.01, 5000000.0);
  PointReader_las_reoffset automatic;
  std::vector<int32_t> xs = read_xs(automatic, far, sink);
  // The box is centred near 5000000 + 1000000. One step is 10000000 * 0.01 = 100000, and 6000000
  // is exactly 60 of them, so the first point becomes 0.
  EXPECT_EQ(automatic.header.x_offset, 6000000.0);
  EXPECT_EQ(xs[0], 0);
  EXPECT_EQ(xs[1], 100);
  LasBuilder huge(2, 0);
  huge.bounds = std::vector<double>{-1e300, 0, 0, 1, 1, 1};
  std::string huge_bytes = huge.build();
  PointReader_las_reoffset implausible;
  read_xs(implausible, huge_bytes, sink);
  EXPECT_EQ(implausible.header.x_offset, 0);
  // With a scale of 0 the step would be 0 as well, and no multiple of it could be chosen.
  std::string unscaled = file_with_xs({100000000}, 0, 5000000.0);
  PointReader_las_reoffset zero_scale;
  read_xs(zero_scale, unscaled, sink);
  EXPECT_EQ(zero_scale.header.x_offset, 0);
}

TEST(Requantise, RescaleAndReoffset) {
  std::string bytes = file_with_xs({150000, -3});
  CollectingSink sink;
  PointReader_las_rescale_reoffset both(0.001, 0, 0, 1000, 0, 0);
  // -3 stands for -0.03; less 1000 that is -1000.03, or -1000030 steps of 0.001.
  EXPECT_EQ(read_xs(both, bytes, sink), (std::vector<int32_t>{500000, -1000030}));
  PointReader_las_rescale_reoffset scale_only(0.001, 0, 0, 0, 0, 0);
  EXPECT_EQ(read_xs(scale_only, bytes, sink), (std::vector<int32_t>{1500000, -30}));
}

TEST(PointReaderArea, TileCircleRectangle) {
  // x values (scale 0.001): 149.995 and 150.000 at y 200
  MemoryReader tile(grid({{149995, 200000}, {150000, 200000}, {100000, 249999}}, 0.001));
  ASSERT_TRUE(tile.opened);
  EXPECT_TRUE(tile->inside_tile(100, 200, 50));
  EXPECT_EQ(tile->header.min_x, 100);
  // The tile covers 100 up to but not including 150, so the header's maximum is one 0.001 step
  // below the edge. The point at exactly 150 belongs to the neighbouring tile.
  EXPECT_DOUBLE_EQ(tile->header.max_x, 149.999);
  EXPECT_DOUBLE_EQ(tile->header.max_y, 249.999);
  EXPECT_EQ(read_xs(*tile.reader), (std::vector<int32_t>{149995, 100000}));

  MemoryReader circle(grid({{10000, 0}, {9999, 0}, {0, 0}}, 0.001));
  ASSERT_TRUE(circle.opened);
  circle->inside_circle(0, 0, 10);
  // A point at exactly the radius is outside, one step nearer is inside.
  EXPECT_EQ(read_xs(*circle.reader), (std::vector<int32_t>{9999, 0}));

  // A rectangle that touches the file's lower edge still delivers the
  // points on it.
  MemoryReader rect(grid({{5000, 1000}, {5000, 2000}}, 0.001));
  ASSERT_TRUE(rect.opened);
  double min_y = rect->header.min_y;
  rect->inside_rectangle(0, 0, 10, min_y);
  EXPECT_EQ(rect->area_kind(), PointReader::area_rectangle);
  EXPECT_TRUE(read_xs(*rect.reader).empty());  // max is exclusive
  // The read above ended with no points, so the reader goes back to the start before a new area is
  // set. Clearing the area also restores the header box that the rectangle had narrowed.
  rect->seek(0);
  rect->clear_area();
  EXPECT_EQ(rect->header.min_y, min_y);
  EXPECT_EQ(rect->header.max_x, 5.0);
  rect->inside_rectangle(0, 1, 10, 1.5);
  // The minimum is inclusive, so y = 1 is delivered while y = 2 lies beyond 1.5.
  EXPECT_EQ(read_xs(*rect.reader), (std::vector<int32_t>{5000}));

  MemoryReader outside(grid({{5000, 1000}}, 0.001));
  ASSERT_TRUE(outside.opened);
  outside->inside_rectangle(100, 100, 200, 200);
  EXPECT_FALSE(outside->read_point());
  // The rectangle misses the file's box altogether, so reading ends before a single point is
  // taken. A filter that rejects everything would have to read them all.
  EXPECT_EQ(outside->p_count, 0);
}
