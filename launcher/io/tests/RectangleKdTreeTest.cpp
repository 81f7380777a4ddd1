/*
 * Fills a tree with rectangles, builds it and checks which indices each query returns. The calls
 * have an order: clear, add, build, then query, followed by first and next to walk the hits.
 * Random rectangles are compared with a plain scan over the same data.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "RectangleKdTree.h"

namespace {

// Results keep the order in which next delivers them; the callers compare against ascending
// indices, so that order is checked as well.
std::vector<int32_t> found(RectangleKdTree& tree, double min_x, double min_y, double max_x, double max_y) {
  std::vector<int32_t> out;
  EXPECT_TRUE(tree.query(min_x, min_y, max_x, max_y));
  int32_t index;
  if (tree.first())
    while (tree.next(index)) out.push_back(index);
  return out;
}

}  // namespace

TEST(RectangleKdTree, RowOfRectanglesAndTouchingBounds) {
  RectangleKdTree tree;
  tree.clear();
  for (int i = 0; i < 5; i++) tree.add(i * 10, 0, i * 10 + 10, 10);
  EXPECT_FALSE(tree.query(0, 0, 1, 1));  // not built yet
  ASSERT_TRUE(tree.build());
  EXPECT_EQ(found(tree, 25, 0, 30, 5), (std::vector<int32_t>{2, 3}));  // 3 touches at x = 30
  EXPECT_EQ(found(tree, 0, 0, 50, 10), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(found(tree, 60, 0, 70, 10).empty());
  // The last query found nothing, so there is no first hit.
  EXPECT_FALSE(tree.first());
  EXPECT_EQ(tree.bounds().max_x, 50);
}

TEST(RectangleKdTree, IdenticalAndRandomRectanglesMatchAPlainScan) {
  RectangleKdTree same;
  same.clear();
  // Nine equal rectangles cannot be separated by any split, so build has to stop dividing them.
  for (int i = 0; i < 9; i++) same.add(1, 1, 2, 2);
  ASSERT_TRUE(same.build());
  EXPECT_EQ(found(same, 0, 0, 1.5, 1.5).size(), 9u);

  // The fixed seed gives the same rectangles on each run.
  std::mt19937 random(3);
  std::uniform_real_distribution<double> place(0, 1000), extent(0, 80);
  std::vector<RectangleKdTree::Rectangle> rectangles;
  RectangleKdTree tree;
  tree.clear();
  for (int i = 0; i < 300; i++) {
    double x = place(random), y = place(random);
    rectangles.push_back({x, y, x + extent(random), y + extent(random), i});
    tree.add(rectangles.back().min_x, rectangles.back().min_y, rectangles.back().max_x,
             rectangles.back().max_y);
  }
  ASSERT_TRUE(tree.build());
  for (int q = 0; q < 50; q++) {
    double x = place(random), y = place(random), w = extent(random) * 3, h = extent(random) * 3;
    std::vector<int32_t> expected;
    // All comparisons include equality, since touching edges count as overlap.
    for (const auto& r : rectangles)
      if (r.max_x >= x && r.max_y >= y && x + w >= r.min_x && y + h >= r.min_y) expected.push_back(r.index);
    EXPECT_EQ(found(tree, x, y, x + w, y + h), expected);
  }
}
