// Which of a list's bounding rectangles meet a given rectangle. Rectangles
// are numbered in the order they are added (the file's place in its list);
// a query yields the numbers of the overlapping ones, ascending, each once.
// Bounds are closed: rectangles that touch overlap.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class RectangleKdTree {
 public:
  struct Rectangle {
    double min_x, min_y, max_x, max_y;
    int32_t index;
  };

  RectangleKdTree();
  ~RectangleKdTree();
  RectangleKdTree(const RectangleKdTree&) = delete;
  RectangleKdTree& operator=(const RectangleKdTree&) = delete;

  void clear();
  // Adding after build marks the tree for building again.
  void add(double min_x, double min_y, double max_x, double max_y);
  bool is_built() const { return root_ && results_; }
  bool build();
  // False before build; otherwise collects the overlapping rectangles.
  bool query(double min_x, double min_y, double max_x, double max_y);
  bool first();
  bool next(int32_t& index);

  int32_t count() const { return count_; }
  const Rectangle& bounds() const { return bounds_; }

 private:
  struct Node;
  void split(Node& node, Rectangle region, int axis, int depth);
  void query_node(const Node& node, const Rectangle& area, int axis);

  int32_t count_ = 0;
  Rectangle bounds_{0, 0, 0, 0, 0};
  std::vector<Rectangle> rectangles_;  // all added, in insertion order
  std::unique_ptr<Node> root_;
  std::unique_ptr<std::set<int32_t>> results_;
  std::set<int32_t>::const_iterator cursor_;
};
