// The other half of a spatial index: per cell, the intervals of point
// numbers whose points lie in it. A query selects cells and merges their
// intervals into one ascending list, closing gaps up to max_gap points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class ByteInput;
class MessageSink;

struct IntervalNode {
  uint32_t start;
  uint32_t end;  // inclusive
};

struct CellRecord {
  std::vector<IntervalNode> intervals;
  uint32_t point_count = 0;    // the cell's point count from the file
  uint32_t covered_count = 0;  // sum of end - start + 1 over the intervals
};

class CellIntervals {
 public:
  uint32_t cell = 0;
  uint32_t start = 0, end = 0;
  uint32_t point_count = 0, covered_count = 0;
  int32_t max_gap;

  explicit CellIntervals(int32_t max_gap = 1000) : max_gap(max_gap) {}

  // Reads the intervals block. Cell numbers at or beyond cell_limit are
  // refused (the quadtree cannot place them). False (after a message) on a
  // wrong signature, such a cell or a short read.
  bool read(ByteInput& stream, uint32_t cell_limit, MessageSink* sink = nullptr);

  // Walk over every cell (in no particular order).
  void first_cell();
  bool next_cell();
  // 1 when the cell is listed (it becomes current), else 0.
  int find_cell(uint32_t cell_number);

  bool add_current_to_merge();
  bool merge();
  void clear_merge();
  bool next_interval();

  size_t cell_total() const { return cells_.size(); }

 private:
  void select(const CellRecord& record);

  std::unordered_map<uint32_t, CellRecord> cells_;
  std::vector<const CellRecord*> merge_list_;  // in the order added, each once
  std::unordered_set<const CellRecord*> merge_set_;
  std::unordered_map<uint32_t, CellRecord>::const_iterator walk_;
  bool walk_started_ = false;
  const CellRecord* current_record_ = nullptr;
  const CellRecord* found_ = nullptr;  // the record of the last find_cell
  size_t current_interval_ = 0;
  CellRecord merged_;  // several cells merged
};
