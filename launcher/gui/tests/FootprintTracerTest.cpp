// Footprints of rasters: exact polygons for small shapes, and closed
// axis-parallel outlines for random rasters.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "FootprintTracer.h"

namespace {

using Polygon = std::vector<std::pair<int, int>>;

// Rows from the top: '#' occupied. Row 0 of the raster is the last line.
FootprintTracer raster(const std::vector<std::string>& rows) {
  // Bit x + w * y stands for cell (x, y), packed 32 to a word and rounded up to whole words: the
  // middle cell of a 3 by 3 raster is bit 4 of the single word. Needs at least one row, and all
  // rows as long as the first, which sets the width.
  FootprintTracer t;
  const int h = int(rows.size()), w = int(rows[0].size());
  std::vector<uint32_t> bits((size_t(w) * h + 31) / 32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (rows[h - 1 - y][x] == '#') bits[(x + w * y) / 32] |= 1u << ((x + w * y) % 32);
  t.setup_raster(100.0, 200.0, 2.0f, w, h, bits);
  return t;
}

// Gives the outlines in cell corners counted from the raster's lower left, not in world units: the
// origin of 100, 200 and the cell size of 2 do not show in the expected polygons.
std::vector<Polygon> trace(FootprintTracer& t) {
  std::vector<Polygon> out;
  for (const auto& p : t.trace_all()) {
    Polygon poly;
    for (auto q : p) poly.emplace_back(int(q.x), int(q.y));
    out.push_back(poly);
  }
  return out;
}

TEST(FootprintTracer, TracesTheOuterBoundariesOfRasters) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::vector<Polygon> polygons;
  } cases[] = {
      {"one cell", {"...", ".#.", "..."}, {{{2, 2}, {2, 1}, {1, 1}, {1, 2}, {2, 2}}}},
      // A polygon starts at the first corner of its start cell, which may lie
      // on an edge; a straight run gives no corners between its ends.
      {"a run", {"....", ".###", "...."}, {{{2, 2}, {4, 2}, {4, 1}, {1, 1}, {1, 2}, {2, 2}}}},
      {"a ring: no hole", {"###", "#.#", "###"}, {{{1, 3}, {3, 3}, {3, 0}, {0, 0}, {0, 3}, {1, 3}}}},
      {"two regions", {"#..", "...", "..#"},
       {{{1, 3}, {1, 2}, {0, 2}, {0, 3}, {1, 3}}, {{3, 1}, {3, 0}, {2, 0}, {2, 1}, {3, 1}}}},
      {"touching at a corner: one outline through the corner", {".#", "#."},
       {{{2, 2}, {2, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}}}},
      {"an L on the border", {"#.", "##"}, {{{1, 2}, {1, 1}, {2, 1}, {2, 0}, {0, 0}, {0, 2}, {1, 2}}}},
      {"empty", {"..", ".."}, {}},
  };
  for (auto& c : cases) {
    FootprintTracer t = raster(c.rows);
    EXPECT_EQ(trace(t), c.polygons) << c.what;
  }
  // Cells beside the raster count as empty instead of wrapping into a neighbouring row's bits.
  FootprintTracer t = raster({"#"});
  EXPECT_TRUE(t.is_occupied(0, 0));
  EXPECT_FALSE(t.is_occupied(-1, 0));
  EXPECT_FALSE(t.is_occupied(1, 0));
  EXPECT_DOUBLE_EQ(t.origin_x, 100.0);
  EXPECT_FLOAT_EQ(t.cell_size, 2.0f);
}

TEST(FootprintTracer, RandomRastersGiveClosedAxisParallelOutlines) {
  // The fixed seed, with plain remainders instead of a library distribution, gives the same 200
  // rasters on every platform, so a failure can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const int w = 1 + int(random() % 24), h = 1 + int(random() % 24);
    std::vector<std::string> rows(h, std::string(w, '.'));
    for (auto& row : rows)
      for (char& c : row) c = random() % 3 ? '#' : '.';
    FootprintTracer t = raster(rows);
    bool any = false;
    for (auto& r : rows) any |= r.find('#') != std::string::npos;
    const auto polygons = trace(t);
    EXPECT_EQ(polygons.empty(), !any);
    for (const Polygon& p : polygons) {
      // The smallest outline is a rectangle: four corners and the first one again.
      ASSERT_GE(p.size(), 5u);
      EXPECT_EQ(p.front(), p.back()) << "closed";
      for (size_t i = 1; i < p.size(); ++i) {
        EXPECT_TRUE(p[i].first == p[i - 1].first || p[i].second == p[i - 1].second) << "axis-parallel";
        EXPECT_GE(p[i].first, 0);
        // Corners run from 0 to w inclusive, one more than there are cells across.
        EXPECT_LE(p[i].first, w);
        EXPECT_GE(p[i].second, 0);
        EXPECT_LE(p[i].second, h);
      }
    }
  }
}

}  // namespace
