#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ByteInput.h"
#include "ByteOutput.h"
#include "CellIntervals.h"
#include "CellQuadtree.h"
#include "IndexBuilder.h"
#include "LasBuilder.h"
#include "LasRecordIds.h"
#include "PointReader_cached.h"
#include "ReaderSupport.h"
#include "SpatialIndex.h"
#include "TestKit.h"

using lastest::IndexBuilder;
using lastest::IndexCell;

namespace {

ByteInput_array over(const std::string& bytes) {
  return ByteInput_array(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
}

std::unique_ptr<SpatialIndex> index_of(const std::string& bytes, CollectingSink* sink = nullptr) {
  auto index = std::make_unique<SpatialIndex>();
  index->set_message_sink(sink);
  ByteInput_array stream = over(bytes);
  if (!index->read(stream)) return nullptr;
  return index;
}

std::vector<uint32_t> cells_of(CellQuadtree& tree) {
  std::vector<uint32_t> cells;
  if (tree.first_cell())
    while (tree.next_cell()) cells.push_back(tree.current_cell);
  return cells;
}

std::vector<std::pair<uint32_t, uint32_t>> intervals_of(SpatialIndex& index) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  while (index.next_interval()) out.push_back({index.start, index.end});
  return out;
}

// A complete tree of the given levels over (0, 0) to (8, 8).
CellQuadtree complete_tree(uint32_t levels) {
  CellQuadtree tree;
  tree.levels = levels;
  tree.max_x = tree.max_y = 8;
  return tree;
}

}  // namespace

TEST(CellQuadtree, NumberingAndCompleteTreeQueries) {
  CellQuadtree tree = complete_tree(1);
  EXPECT_EQ(tree.level_offset[2], 5u);
  EXPECT_EQ(tree.level_offset[16], 1431655765u);
  EXPECT_EQ(tree.level_of_cell(4), 1u);
  EXPECT_EQ(tree.level_of_cell(5), 2u);
  EXPECT_EQ(tree.index_in_level(7, 2), 2u);

  // Whole root: ascending Z order, global numbers of the finest level.
  EXPECT_EQ(tree.intersect_rectangle(0, 0, 8, 8), 4u);
  EXPECT_EQ(cells_of(tree), (std::vector<uint32_t>{1, 2, 3, 4}));
  // On the border x = 4 (the middle): box max x = mid takes only the lower
  // half, box min x = mid only the upper half.
  tree.intersect_rectangle(1, 1, 4, 2);
  EXPECT_EQ(cells_of(tree), (std::vector<uint32_t>{1}));
  tree.intersect_rectangle(4, 1, 5, 2);
  EXPECT_EQ(cells_of(tree), (std::vector<uint32_t>{2}));
  // Missing the root: no cells, and the walk is empty.
  EXPECT_EQ(tree.intersect_rectangle(9, 9, 10, 10), 0u);
  EXPECT_FALSE(tree.first_cell());

  CellQuadtree root = complete_tree(0);
  EXPECT_EQ(root.intersect_circle(4, 4, 1), 1u);
  EXPECT_EQ(cells_of(root), (std::vector<uint32_t>{0}));
  EXPECT_EQ(root.occupied_cell_bitmap([](uint32_t) { return 1; }), (std::vector<uint32_t>{1}));
}

TEST(CellQuadtree, TileCircleAndRectangleAgree) {
  CellQuadtree tree = complete_tree(3);
  for (float x : {0.f, 1.f, 2.5f, 5.f})
    for (float size : {1.f, 2.f, 3.5f}) {
      tree.intersect_tile(x, 1.f, size);
      auto tile = cells_of(tree);
      tree.intersect_rectangle(x, 1.0, double(x) + size, 1.0 + size);
      EXPECT_EQ(cells_of(tree), tile) << x << " " << size;
    }
  // Centred inside a cell of size 1: always that cell.
  tree.intersect_circle(2.5, 2.5, 0.1);
  EXPECT_EQ(cells_of(tree).size(), 1u);
  // The bounding box of this circle reaches into cell (3, 3) beyond the
  // corner (3, 3), but the rim stays 0.8 * sqrt(2) - 1 away from it.
  tree.intersect_circle(2.2, 2.2, 1.0);
  auto around = cells_of(tree);
  tree.intersect_rectangle(3, 3, 3.2, 3.2);
  uint32_t diagonal = cells_of(tree)[0];
  EXPECT_EQ(std::count(around.begin(), around.end(), diagonal), 0);
  EXPECT_EQ(around.size(), 8u);  // the 3 x 3 block around (2, 2) without its corner
}

TEST(CellQuadtree, LeavesFromTheIndexAndTheRaster) {
  // A one-level tree whose index lists cells 1 and 2 (the lower half).
  IndexBuilder b;
  b.levels = 1;
  b.max_x = b.max_y = 8;
  b.cells = {{1, 1, {{0, 0}}}, {2, 1, {{1, 1}}}};
  auto index = index_of(b.build());
  ASSERT_TRUE(index);
  CellQuadtree& tree = *index->get_quadtree();
  EXPECT_TRUE(tree.is_subdivided(0));
  for (uint32_t cell : {1u, 2u, 3u, 4u}) EXPECT_FALSE(tree.is_subdivided(cell));
  CellIntervals& intervals = *index->get_intervals();
  auto raster = tree.occupied_cell_bitmap([&](uint32_t cell) { return intervals.find_cell(cell); });
  EXPECT_EQ(raster, (std::vector<uint32_t>{0b0011}));

  // Marking below a subdivided parent changes no ancestor; a deeper mark
  // subdivides the path down to it.
  CellQuadtree deep = complete_tree(2);
  deep.mark_leaf(5);  // level 2, index 0
  EXPECT_TRUE(deep.is_subdivided(0));
  EXPECT_TRUE(deep.is_subdivided(1));
  deep.mark_leaf(6);
  EXPECT_FALSE(deep.is_subdivided(2));
  deep.mark_leaf(2);
  EXPECT_EQ(deep.intersect_rectangle(0, 0, 8, 8), 7u);  // cells 5 to 8, then 2, 3, 4
  EXPECT_EQ(cells_of(deep), (std::vector<uint32_t>{5, 6, 7, 8, 2, 3, 4}));
}

TEST(CellIntervals, MergingClosesSmallGapsOnly) {
  struct Case {
    std::vector<std::pair<uint32_t, uint32_t>> a, b;
    std::vector<std::pair<uint32_t, uint32_t>> merged;
    uint32_t covered;
  };
  const Case cases[] = {
      {{{0, 99}}, {{1050, 1100}}, {{0, 1100}}, 1101},               // gap 951: joined
      {{{0, 99}}, {{1101, 1200}}, {{0, 99}, {1101, 1200}}, 200},    // gap 1002: apart
      {{{0, 500}}, {{10, 20}, {600, 700}}, {{0, 700}}, 701},        // inside adds nothing
      {{{5000, 5010}}, {{0, 9}}, {{0, 9}, {5000, 5010}}, 21},       // ordered by start
  };
  for (const Case& c : cases) {
    IndexBuilder b;
    b.cells = {{1, 7, c.a}, {4, 3, c.b}};
    auto index = index_of(b.build());
    ASSERT_TRUE(index);
    ASSERT_TRUE(index->query_rectangle(0, 0, 1, 1));
    EXPECT_EQ(index->covered_count, c.covered);
    EXPECT_EQ(index->point_count, 10u);
    EXPECT_EQ(intervals_of(*index), c.merged);
  }
}

TEST(CellIntervals, OneCellIsUsedAsStoredAndRepeatsKeepTheFirst) {
  IndexBuilder b;
  b.cells = {{1, 2, {{0, 9}, {20, 29}}}, {1, 5, {{100, 200}}}, {4, 1, {}}};
  auto index = index_of(b.build());
  ASSERT_TRUE(index);
  ASSERT_TRUE(index->query_rectangle(0, 0, 0.4, 0.4));
  EXPECT_EQ(intervals_of(*index), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 9}, {20, 29}}));
  EXPECT_EQ(index->point_count, 2u);
  // A cell without intervals, or none at all, selects nothing, and nothing
  // of the earlier query stays selected.
  EXPECT_FALSE(index->query_rectangle(0.6, 0.6, 0.9, 0.9));
  EXPECT_FALSE(index->next_interval());
  EXPECT_FALSE(index->query_rectangle(0.6, 0.1, 0.9, 0.4));
  EXPECT_FALSE(index->next_interval());

  // No cell at all under 15 levels: nothing to find, and no walk over the
  // billion finest cells of a complete tree.
  IndexBuilder empty;
  empty.levels = 15;
  auto nothing = index_of(empty.build());
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(nothing->query_rectangle(0, 0, 1, 1));
}

TEST(SpatialIndex, IndexFileNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"tile.las", "tile.lax"},       {"TILE.LAZ", "TILE.LAX"},     {"points.bin", "points.lax"},
      {"dir.las/cloud.txt", "dir.las/cloud.txx"}, {"ab", ""},
  };
  for (auto [point_file, index_file] : cases)
    EXPECT_EQ(SpatialIndex::index_file_name(point_file), index_file) << point_file;
}

// A FIFO or a folder where the index would be is passed over with a
// warning, at once: nothing waits for a writer that never comes.
TEST(SpatialIndex, OnlyARegularFileIsReadAsTheIndexBeside) {
  testkit::TempDir dir;
  const std::string las = (dir / "tile.las").string(), lax = (dir / "tile.lax").string();
  testkit::writeFile(las, lastest::LasBuilder(2, 0).build());
  for (const char* kind : {"fifo", "folder"}) {
    SCOPED_TRACE(kind);
    std::filesystem::remove_all(lax);
    if (std::strcmp(kind, "fifo") == 0)
      ASSERT_EQ(::mkfifo(lax.c_str(), 0600), 0);
    else
      std::filesystem::create_directory(lax);
    CollectingSink sink;
    SpatialIndex index;
    index.set_message_sink(&sink);
    auto read = std::async(std::launch::async, [&] { return index.read_beside(las.c_str()); });
    if (read.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      // Let the blocked open go before failing.
      const int writer = ::open(lax.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      read.wait();
      FAIL() << "reading the index beside waited for a writer";
    }
    EXPECT_FALSE(read.get());
    EXPECT_TRUE(sink.warned("'" + lax + "' is not a regular file")) << testing::PrintToString(sink.warnings);
    EXPECT_TRUE(sink.errors.empty()) << testing::PrintToString(sink.errors);
  }
}

TEST(SpatialIndex, DamagedIndexesAreRefused) {
  IndexBuilder good;
  good.levels = 2;
  good.cells = {{5, 1, {{0, 0}}}, {20, 2, {{1, 2}}}};
  IndexBuilder old_layout = good;
  old_layout.old_layout = true;
  EXPECT_TRUE(index_of(good.build()));
  EXPECT_TRUE(index_of(old_layout.build()));

  struct Case {
    const char* what;
    IndexBuilder builder;
    const char* message;
  };
  std::vector<Case> cases;
  cases.push_back({"index signature", good, "spatial index signature 'XXXX'"});
  cases.back().builder.index_signature = "XXXX";
  // Bytes that are no text are shown as their values, never sent to a terminal.
  cases.push_back({"index signature of control bytes", good, "spatial index signature '\\x1b[2\\x00'"});
  cases.back().builder.index_signature = std::string("\x1b[2\0", 4);
  cases.push_back({"quadtree signature", good, "quadtree signature 'QQQQ'"});
  cases.back().builder.quadtree_signature = "QQQQ";
  cases.push_back({"quadtree signature of control bytes", good, "quadtree signature '\\x07Q\\x0aQ'"});
  cases.back().builder.quadtree_signature = "\aQ\nQ";
  cases.push_back({"quadtree type", good, "quadtree type 3"});
  cases.back().builder.quadtree_type = 3;
  cases.push_back({"levels", good, "16 levels"});
  cases.back().builder.levels = 16;
  cases.push_back({"intervals signature", good, "intervals signature 'IIII'"});
  cases.back().builder.intervals_signature = "IIII";
  cases.push_back({"intervals signature of control bytes", good, "intervals signature '\\xffI\\x27I'"});
  cases.back().builder.intervals_signature = "\xffI'I";
  cases.push_back({"cell beyond the tree", good, "cell number 21"});
  cases.back().builder.cells[1].number = 21;
  for (const Case& c : cases) {
    CollectingSink sink;
    EXPECT_FALSE(index_of(c.builder.build(), &sink)) << c.what;
    ASSERT_FALSE(sink.errors.empty()) << c.what;
    EXPECT_NE(sink.errors.front().find(c.message), std::string::npos) << sink.errors.front();
  }
  // Cut short anywhere: refused with a message, never read past the end.
  std::string bytes = good.build();
  for (size_t n = 0; n < bytes.size(); n++) {
    CollectingSink sink;
    EXPECT_FALSE(index_of(bytes.substr(0, n), &sink)) << n;
    EXPECT_FALSE(sink.errors.empty()) << n;
  }
}

// Reading a cloud through its index: the same points as a full scan, and
// only the points of the merged intervals are read.
namespace {

struct CountingReader : PointReader_las {
  int64_t reads = 0;
  bool read_next_point() override {
    reads++;
    return PointReader_las::read_next_point();
  }
};

struct IndexedCloud {
  testkit::TempDir dir;
  std::string las_name;
  std::vector<std::pair<double, double>> xy;

  // n points scattered over (0, 0) to (64, 64) in runs along short tracks,
  // like a scanner's lines, with an index of the given levels beside them.
  IndexedCloud(int n, uint32_t levels, bool write_index = true) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(0, 64), step(-0.2, 0.2);
    lastest::LasBuilder b(2, 0);
    double x = 0, y = 0;
    for (int i = 0; i < n; i++) {
      if (i % 50 == 0) x = place(random), y = place(random);
      x = std::clamp(x + step(random), 0.0, 63.99);
      y = std::clamp(y + step(random), 0.0, 63.99);
      lastest::BuilderPoint p;
      p.x = int32_t(std::lround(x * 100));
      p.y = int32_t(std::lround(y * 100));
      b.add_point(p);
      xy.push_back({p.x * 0.01, p.y * 0.01});
    }
    las_name = (dir / "cloud.las").string();
    testkit::writeFile(las_name, b.build());
    IndexBuilder index;
    index.levels = levels;
    index.max_x = index.max_y = 64;
    index.index_points(xy);
    if (write_index) testkit::writeFile(dir / "cloud.lax", index.build());
  }

  std::unique_ptr<CountingReader> open() const {
    auto reader = std::make_unique<CountingReader>();
    EXPECT_TRUE(reader->open_file(las_name.c_str()));
    auto index = std::make_unique<SpatialIndex>();
    if (index->read_beside(las_name.c_str())) reader->set_index(index.release());
    return reader;
  }
};

std::multiset<std::pair<int32_t, int32_t>> read_all(PointReader& reader) {
  std::multiset<std::pair<int32_t, int32_t>> points;
  while (reader.read_point()) points.insert({reader.point.X, reader.point.Y});
  return points;
}

}  // namespace

TEST(SpatialIndex, AreaQueriesEqualAFullScan) {
  IndexedCloud cloud(20000, 5);
  struct Area {
    int kind;  // 0 rectangle, 1 circle, 2 tile
    double a, b, c, d;
  };
  const Area areas[] = {{0, 10, 10, 14, 12}, {0, 0, 0, 64, 64}, {0, 30.5, 2, 31, 60},
                        {1, 20, 40, 3, 0},   {1, 0, 0, 5, 0},    {2, 40, 8, 6, 0}};
  for (const Area& area : areas) {
    auto indexed = cloud.open();
    ASSERT_TRUE(indexed->get_index());
    CountingReader plain;
    ASSERT_TRUE(plain.open_file(cloud.las_name.c_str()));
    for (PointReader* reader : {static_cast<PointReader*>(indexed.get()), static_cast<PointReader*>(&plain)}) {
      if (area.kind == 0) reader->inside_rectangle(area.a, area.b, area.c, area.d);
      if (area.kind == 1) reader->inside_circle(area.a, area.b, area.c);
      if (area.kind == 2) reader->inside_tile(float(area.a), float(area.b), float(area.c));
    }
    auto expected = read_all(plain);
    EXPECT_EQ(read_all(*indexed), expected) << area.kind << " " << area.a;
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(indexed->reads, int64_t(indexed->get_index()->covered_count)) << area.kind << " " << area.a;
    if (area.kind == 0 && area.c - area.a < 10 && area.d - area.b < 10) {
      EXPECT_LT(indexed->reads, plain.reads / 10);
    }
  }
}

TEST(SpatialIndex, IndexThatDoesNotFitItsFileEnds) {
  IndexedCloud cloud(300, 1, false);
  IndexBuilder b;
  b.levels = 1;
  b.max_x = b.max_y = 64;
  // Intervals past the last point, backwards, and a one-point interval.
  b.cells = {{1, 9, {{5, 5}, {250, 100000}, {400, 500}, {20, 10}}}};
  testkit::writeFile(cloud.dir / "cloud.lax", b.build());
  auto reader = cloud.open();
  ASSERT_TRUE(reader->get_index());
  reader->inside_rectangle(0, 0, 64, 64);
  std::vector<int32_t> read;
  while (reader->read_point()) read.push_back(int32_t(reader->p_count - 1));
  std::vector<int32_t> expected{5};
  for (int32_t i = 250; i < 300; i++) expected.push_back(i);
  EXPECT_EQ(read, expected);
  EXPECT_EQ(reader->reads, 51);
}

TEST(SpatialIndex, EmbeddedInACompressedFile) {
  // A compressed copy of a cloud (the stored reader makes it), with an index
  // appended as a special extended record that the compression record names.
  IndexedCloud cloud(3000, 4, false);
  PointReader_cached cached;
  ASSERT_TRUE(cached.open(cloud.open().release()));
  while (cached.read_point()) {
  }
  std::string laz(reinterpret_cast<const char*>(cached.output->data()), size_t(cached.output->size()));
  size_t user_id = laz.find(las_ids::compressor_user_id);
  ASSERT_NE(user_id, std::string::npos);
  size_t payload = user_id - 2 + 54;
  int64_t special_count = 1, special_offset = int64_t(laz.size());
  std::memcpy(&laz[payload + 16], &special_count, 8);
  std::memcpy(&laz[payload + 24], &special_offset, 8);
  IndexBuilder index;
  index.levels = 4;
  index.max_x = index.max_y = 64;
  index.index_points(cloud.xy);
  std::string record(60, '\0');
  std::memcpy(&record[2], las_ids::tool_user_id, std::strlen(las_ids::tool_user_id));
  uint16_t record_id = las_ids::spatial_index_record_id;
  uint64_t length = index.build().size();
  std::memcpy(&record[18], &record_id, 2);
  std::memcpy(&record[20], &length, 8);
  laz += record + index.build();

  MemoryReader embedded(laz);
  ASSERT_TRUE(embedded.opened);
  ASSERT_TRUE(embedded->get_index());
  MemoryReader plain(laz);
  plain->set_index(nullptr);
  embedded->inside_circle(30, 30, 8);
  plain->inside_circle(30, 30, 8);
  auto expected = read_all(*plain.reader);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(read_all(*embedded.reader), expected);
}
