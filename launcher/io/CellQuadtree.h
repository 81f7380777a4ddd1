// The geometric half of a spatial index: the square area of a point file
// cut into cells on `levels` levels, with the cells that are subdivided.
// Answers which cells an area (rectangle, tile, circle) touches, and which
// finest cells lie under occupied leaves (the footprint raster).
//
// Cell numbers: level L starts at level_offset[L] = (4^L - 1) / 3; within a
// level a cell's index is its Z-order code (bit 0 of each child code: the
// larger-x half, bit 1: the larger-y half, the root's child code highest).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class ByteInput;
class MessageSink;

class CellQuadtree {
 public:
  // Levels 0 to max_levels work: the offset table and the raster need it.
  static constexpr uint32_t max_levels = 15;

  uint32_t levels = 0;
  float min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  uint32_t current_cell = 0;
  uint32_t level_offset[17];

  CellQuadtree();

  // Reads the quadtree block; false (after a message) on a wrong signature,
  // a type other than 0, too many levels or a short read.
  bool read(ByteInput& stream, MessageSink* sink = nullptr);

  // The cell is a leaf and all its ancestors are subdivided.
  void mark_leaf(uint32_t cell);
  bool is_subdivided(uint32_t cell) const;
  bool has_subdivided_bits() const { return marked_; }

  uint32_t level_of_cell(uint32_t cell) const;
  uint32_t index_in_level(uint32_t cell, uint32_t level) const { return cell - level_offset[level]; }
  uint32_t cell_index(uint32_t index, uint32_t level) const { return level_offset[level] + index; }
  // One past the largest cell number of this tree.
  uint32_t cell_limit() const { return level_offset[levels + 1]; }

  // Each collects the touched cells (ascending Z order) and returns their
  // number; 0 when the area misses the root.
  uint32_t intersect_rectangle(double r_min_x, double r_min_y, double r_max_x, double r_max_y);
  uint32_t intersect_tile(float ll_x, float ll_y, float size);
  uint32_t intersect_circle(double centre_x, double centre_y, double radius);

  // Walk over the last query's cells: current_cell is a global number.
  bool first_cell();
  bool next_cell();

  // One bit per finest cell (bit column + row * 2^levels, row 0 at min_y),
  // set where an occupied leaf lies; `occupied` says whether a leaf (global
  // cell number) holds points. Empty when the raster cannot be allocated.
  std::vector<uint32_t> occupied_cell_bitmap(const std::function<int(uint32_t)>& occupied) const;

 private:
  struct Box {
    float min_x, max_x, min_y, max_y;
  };
  template <class Value, class Touches>
  uint32_t intersect(Value box_min_x, Value box_min_y, Value box_max_x, Value box_max_y,
                     const Touches& touches);
  template <class Value, class Touches>
  void descend(const Box& cell, uint32_t level, uint32_t index, Value box_min_x, Value box_min_y,
               Value box_max_x, Value box_max_y, const Touches& touches);
  void fill_raster(std::vector<uint32_t>& raster, uint32_t level, uint32_t index, uint32_t x, uint32_t y,
                   const std::function<int(uint32_t)>& occupied) const;

  bool set_subdivided(uint32_t cell);

  bool marked_ = false;  // some cell was marked: the tree is adaptive
  std::vector<uint32_t> subdivided_bits_;
  std::vector<uint32_t> result_cells_;
  uint32_t result_position_ = 0;
};
