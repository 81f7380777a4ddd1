/*
 * Finds the rectangles that meet a query area with a tree that halves the region alternately in x
 * and y. Rectangles are added first, then build() makes the tree, query() collects the matching
 * numbers in a set, and first() and next() walk that set. Adding drops the tree, so build() must
 * run again before the next query.
 */
#include "RectangleKdTree.h"

#include <algorithm>
#include <new>

struct RectangleKdTree::Node {
  double split = 0;
  std::unique_ptr<Node> left, right;
  std::vector<int32_t> rectangles;  // leaves only: positions in rectangles_
};

RectangleKdTree::RectangleKdTree() = default;
RectangleKdTree::~RectangleKdTree() = default;

namespace {

constexpr double unset_min = 2e+307;
constexpr double unset_max = -2e+307;

double low(const RectangleKdTree::Rectangle& r, int axis) { return axis == 0 ? r.min_x : r.min_y; }
double high(const RectangleKdTree::Rectangle& r, int axis) { return axis == 0 ? r.max_x : r.max_y; }

bool overlap(const RectangleKdTree::Rectangle& p, const RectangleKdTree::Rectangle& q) {
  return p.max_x >= q.min_x && p.max_y >= q.min_y && q.max_x >= p.min_x && q.max_y >= p.min_y;
}

}  // namespace

void RectangleKdTree::clear() {
  // With min above max, the first rectangle added afterwards sets all four bounds.
  bounds_ = {unset_min, unset_min, unset_max, unset_max, 0};
  count_ = 0;
  rectangles_.clear();
  root_.reset();
  results_.reset();
}

void RectangleKdTree::add(double min_x, double min_y, double max_x, double max_y) {
  bounds_.min_x = std::min(bounds_.min_x, min_x);
  bounds_.min_y = std::min(bounds_.min_y, min_y);
  bounds_.max_x = std::max(bounds_.max_x, max_x);
  bounds_.max_y = std::max(bounds_.max_y, max_y);
  rectangles_.push_back({min_x, min_y, max_x, max_y, int32_t(rectangles_.size())});
  count_++;
  root_.reset();  // a tree built before no longer holds every rectangle
}

bool RectangleKdTree::build() {
  root_.reset();
  try {
    root_ = std::make_unique<Node>();
    std::vector<int32_t> all(rectangles_.size());
    for (size_t i = 0; i < all.size(); i++) all[i] = int32_t(i);
    root_->rectangles = std::move(all);
    split(*root_, bounds_, 0, 0);
    results_ = std::make_unique<std::set<int32_t>>();
  } catch (const std::bad_alloc&) {
    root_.reset();
    return false;
  }
  // The old set is gone, so the cursor moves to the new one's end; next() yields nothing until
  // first() succeeds.
  cursor_ = results_->cend();
  return true;
}

void RectangleKdTree::split(Node& node, Rectangle region, int axis, int depth) {
  std::vector<int32_t>& list = node.rectangles;
  // Here depth counts successive splits that left a child with its parent's whole list, so
  // inseparable rectangles stop dividing. Five equal ones that span the whole region go to both
  // children each time and stay in leaves at depth 4.
  if (list.size() <= 4 || depth >= 4) return;
  node.split = (low(region, axis) + high(region, axis)) * 0.5;
  node.left = std::make_unique<Node>();
  node.right = std::make_unique<Node>();
  for (int32_t r : list) {
    // A rectangle across the split goes into both halves. One ending exactly on it, such as 3 to 5
    // with split 5, goes right as well, because a query from 5 to 8 descends only there.
    if (low(rectangles_[r], axis) < node.split) node.left->rectangles.push_back(r);
    if (node.split <= high(rectangles_[r], axis)) node.right->rectangles.push_back(r);
  }
  Rectangle left_region = region, right_region = region;
  (axis == 0 ? left_region.max_x : left_region.max_y) = node.split;
  (axis == 0 ? right_region.min_x : right_region.min_y) = node.split;
  // Taken before the list is emptied, since the children's sizes are compared with it below.
  size_t all = list.size();
  list.clear();
  list.shrink_to_fit();
  int next_axis = (axis + 1) % 2;
  split(*node.left, left_region, next_axis, node.left->rectangles.size() < all ? 0 : depth + 1);
  split(*node.right, right_region, next_axis, node.right->rectangles.size() < all ? 0 : depth + 1);
}

bool RectangleKdTree::query(double min_x, double min_y, double max_x, double max_y) {
  if (!is_built()) return false;
  results_->clear();
  query_node(*root_, {min_x, min_y, max_x, max_y, 0}, 0);
  cursor_ = results_->cend();
  return true;
}

void RectangleKdTree::query_node(const Node& node, const Rectangle& area, int axis) {
  if (!node.left) {
    // The descent only narrows the candidates, so each is tested in full; the set absorbs numbers
    // met in several leaves.
    for (int32_t r : node.rectangles)
      if (overlap(rectangles_[r], area)) results_->insert(rectangles_[r].index);
    return;
  }
  if (low(area, axis) < node.split) query_node(*node.left, area, (axis + 1) % 2);
  if (node.split <= high(area, axis)) query_node(*node.right, area, (axis + 1) % 2);
}

bool RectangleKdTree::first() {
  if (!results_ || results_->empty()) return false;
  cursor_ = results_->cbegin();
  return true;
}

bool RectangleKdTree::next(int32_t& index) {
  if (!results_ || cursor_ == results_->cend()) return false;
  index = *cursor_++;
  return true;
}
