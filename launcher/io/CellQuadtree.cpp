/*
 * Reads, queries and rasterises a quadtree over the area of a point file. read() takes the level
 * count and bounds from a stream, and mark_leaf() records which cells are subdivided, after which
 * queries stop at leaves instead of at the finest level. The rectangle, tile and circle queries
 * share one recursive descent that fills result_cells_, and first_cell() and next_cell() walk that
 * list until another query replaces it. Marking must be finished before a query, because the list
 * holds global cell numbers in a marked tree but finest-level indexes in an unmarked one.
 */
#include "CellQuadtree.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ByteInput.h"
#include "LasRecordIds.h"
#include "Messages.h"

// Adding each level's 4^l cells gives the offsets 0, 1, 5, 21, 85 and so on. Entry 16 is needed
// although levels end at 15, since cell_limit() reads one entry past the deepest level.
CellQuadtree::CellQuadtree() {
  level_offset[0] = 0;
  uint32_t cells = 1;
  for (int l = 0; l < 16; l++) {
    level_offset[l + 1] = level_offset[l] + cells;
    cells *= 4;
  }
}

bool CellQuadtree::read(ByteInput& stream, MessageSink* sink) {
  // Names the field being read, so that the single catch below can say where the data ran out.
  const char* step = "signature";
  try {
    char signature[4];
    stream.get_bytes(signature, 4);
    if (std::memcmp(signature, las_ids::quadtree_signature, 4) != 0) {
      report_error(sink, "wrong quadtree signature %s", escaped_bytes(signature, 4).c_str());
      return false;
    }
    step = "type";
    uint32_t type;
    stream.get_32bits_le(&type);
    if (type != 0) {
      report_error(sink, "quadtree type %u is not 0", type);
      return false;
    }
    step = "levels";
    char word[4];
    stream.get_bytes(word, 4);
    if (std::memcmp(word, las_ids::quadtree_version_signature, 4) == 0) {
      step = "version";
      uint32_t version;
      stream.get_32bits_le(&version);
      step = "levels";
      stream.get_32bits_le(&levels);
    } else {
      // Without the version signature these four bytes are already the level count, so nothing
      // more is read for it.
      std::memcpy(&levels, word, 4);
    }
    step = "reserved words";
    uint32_t ignored[2];
    stream.get_32bits_le(&ignored[0]);
    stream.get_32bits_le(&ignored[1]);
    step = "bounds";
    stream.get_32bits_le(&min_x);
    stream.get_32bits_le(&max_x);
    stream.get_32bits_le(&min_y);
    stream.get_32bits_le(&max_y);
  } catch (const EndOfData&) {
    report_error(sink, "quadtree ends while reading its %s", step);
    return false;
  }
  if (levels > max_levels) {
    report_error(sink, "quadtree has %u levels, at most %u are supported", levels, max_levels);
    // Back to 0 so that lookups such as level_offset[levels + 1] stay inside the 17 entries.
    levels = 0;
    return false;
  }
  return true;
}

void CellQuadtree::mark_leaf(uint32_t cell) {
  marked_ = true;
  uint32_t w = cell / 32;
  if (w < subdivided_bits_.size()) subdivided_bits_[w] &= ~(1u << (cell % 32));  // beyond: clear already
  uint32_t level = level_of_cell(cell);
  uint32_t index = index_in_level(cell, level);
  // Cell 11 is index 6 on level 2, so the climb visits index 1 on level 1 (cell 2) and then the
  // root. A parent whose bit is set had its own ancestors set by an earlier call, so the climb can
  // end there.
  while (level > 0) {
    level--;
    index /= 4;
    uint32_t parent = cell_index(index, level);
    if (is_subdivided(parent)) break;
    // Parents come in falling cell number, so only the first bit set can need more memory. If that
    // fails, no ancestor bit has been changed.
    if (!set_subdivided(parent)) return;
  }
}

// The words grow to hold the bit, doubling, but never beyond the tree's cells.
bool CellQuadtree::set_subdivided(uint32_t cell) {
  size_t w = cell / 32;
  if (w >= subdivided_bits_.size()) {
    size_t limit = (size_t(cell_limit()) + 31) / 32;
    try {
      // The doubling is capped at the tree's size; w + 1 covers the first call, when the size is
      // still 0.
      subdivided_bits_.resize(std::max(w + 1, std::min(2 * subdivided_bits_.size(), limit)), 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  subdivided_bits_[w] |= 1u << (cell % 32);
  return true;
}

bool CellQuadtree::is_subdivided(uint32_t cell) const {
  uint32_t w = cell / 32;
  return w < subdivided_bits_.size() && (subdivided_bits_[w] >> (cell % 32)) & 1;
}

// Ends at 15 at the latest, which keeps level + 1 inside the table. Cell 11 passes the offsets 1
// and 5 but not 21, so its level is 2.
uint32_t CellQuadtree::level_of_cell(uint32_t cell) const {
  uint32_t level = 0;
  while (level < 15 && cell >= level_offset[level + 1]) level++;
  return level;
}

template <class Value, class Touches>
uint32_t CellQuadtree::intersect(Value box_min_x, Value box_min_y, Value box_max_x, Value box_max_y,
                                 const Touches& touches) {
  result_cells_.clear();
  result_position_ = 0;
  // An area that ends exactly at min_x misses the root, while one that starts exactly at max_x
  // still touches it. The test is negated as a whole so that a NaN coordinate also gives 0.
  if (!(min_x < box_max_x && max_x >= box_min_x && min_y < box_max_y && max_y >= box_min_y)) return 0;
  descend(Box{min_x, max_x, min_y, max_y}, 0, 0, box_min_x, box_min_y, box_max_x, box_max_y, touches);
  return uint32_t(result_cells_.size());
}

template <class Value, class Touches>
void CellQuadtree::descend(const Box& cell, uint32_t level, uint32_t index, Value box_min_x, Value box_min_y,
                           Value box_max_x, Value box_max_y, const Touches& touches) {
  bool bits = has_subdivided_bits();
  if (level == levels || (bits && !is_subdivided(cell_index(index, level)))) {
    // A marked tree has leaves on several levels, so the global number is stored; in an unmarked
    // one the level is known and the index is enough. The shape test runs only here, on cells that
    // the area's bounding box has already selected.
    if (touches(cell)) result_cells_.push_back(bits ? cell_index(index, level) : index);
    return;
  }
  float mid_x = (cell.min_x + cell.max_x) / 2;
  float mid_y = (cell.min_y + cell.max_y) / 2;
  bool low_x = true, high_x = true, low_y = true, high_y = true;
  // In a cell from 0 to 8 the middle is 4: an area from 1 to 4 keeps only the lower half, one from
  // 4 to 6 only the upper half. An area of no width at 4 goes to the lower half, as this test
  // comes first.
  if (mid_x >= box_max_x)
    high_x = false;
  else if (mid_x <= box_min_x)
    low_x = false;
  if (mid_y >= box_max_y)
    high_y = false;
  else if (mid_y <= box_min_y)
    low_y = false;
  // Going through the codes in rising order is what leaves the results in Z order.
  for (uint32_t code = 0; code < 4; code++) {
    bool upper_x = code & 1, upper_y = code & 2;
    if (!(upper_x ? high_x : low_x) || !(upper_y ? high_y : low_y)) continue;
    Box child{upper_x ? mid_x : cell.min_x, upper_x ? cell.max_x : mid_x, upper_y ? mid_y : cell.min_y,
              upper_y ? cell.max_y : mid_y};
    descend(child, level + 1, index * 4 + code, box_min_x, box_min_y, box_max_x, box_max_y, touches);
  }
}

uint32_t CellQuadtree::intersect_rectangle(double r_min_x, double r_min_y, double r_max_x, double r_max_y) {
  return intersect(r_min_x, r_min_y, r_max_x, r_max_y, [](const Box&) { return true; });
}

uint32_t CellQuadtree::intersect_tile(float ll_x, float ll_y, float size) {
  float ur_x = ll_x + size, ur_y = ll_y + size;
  return intersect(ll_x, ll_y, ur_x, ur_y, [](const Box&) { return true; });
}

uint32_t CellQuadtree::intersect_circle(double centre_x, double centre_y, double radius) {
  // The shortest distance from the centre to the cell must be below the
  // radius: beside a corner squared distances are compared, beside a side
  // the plain ones.
  auto touches = [=](const Box& c) {
    double dx = 0, dy = 0;
    bool beside_x = true, beside_y = true;
    if (centre_x < c.min_x)
      dx = c.min_x - centre_x;
    else if (centre_x > c.max_x)
      dx = centre_x - c.max_x;
    else
      beside_x = false;
    if (centre_y < c.min_y)
      dy = c.min_y - centre_y;
    else if (centre_y > c.max_y)
      dy = centre_y - c.max_y;
    else
      beside_y = false;
    // The comparison is strict: with dx 3, dy 4 and radius 5 it is 25 < 25, so a corner lying on
    // the circle does not count.
    if (beside_x && beside_y) return dx * dx + dy * dy < radius * radius;
    if (beside_x) return dx < radius;
    if (beside_y) return dy < radius;
    return true;
  };
  return intersect(centre_x - radius, centre_y - radius, centre_x + radius, centre_y + radius, touches);
}

// Only rewinds; current_cell is not valid for this walk until next_cell() has returned true.
bool CellQuadtree::first_cell() {
  result_position_ = 0;
  return !result_cells_.empty();
}

bool CellQuadtree::next_cell() {
  if (result_position_ >= result_cells_.size()) return false;
  current_cell = result_cells_[result_position_++];
  // Turns a finest-level index into a global number: with 2 levels, index 6 becomes 5 + 6 = 11.
  if (!has_subdivided_bits()) current_cell += level_offset[levels];
  return true;
}

std::vector<uint32_t> CellQuadtree::occupied_cell_bitmap(const std::function<int(uint32_t)>& occupied) const {
  std::vector<uint32_t> raster;
  try {
    // There are 4^levels finest cells; with 15 levels that is 2^30 bits, or 128 MiB.
    uint64_t bits = uint64_t(1) << (2 * levels);
    raster.assign(size_t((bits + 31) / 32), 0);
  } catch (const std::bad_alloc&) {
    return {};
  }
  fill_raster(raster, 0, 0, 0, 0, occupied);
  return raster;
}

void CellQuadtree::fill_raster(std::vector<uint32_t>& raster, uint32_t level, uint32_t index, uint32_t x,
                               uint32_t y, const std::function<int(uint32_t)>& occupied) const {
  uint32_t cell = cell_index(index, level);
  // The cell's side in finest cells: with 3 levels, a level 1 cell covers 4 by 4 bits.
  uint32_t g = 1u << (levels - level);
  bool subdivided = is_subdivided(cell);
  if (!subdivided || level >= levels) {
    // A finest-level cell that is itself subdivided had leaves marked below it, so it is filled
    // without asking `occupied`.
    if (subdivided || occupied(cell)) {
      uint64_t columns = uint64_t(1) << levels;
      for (uint32_t row = y; row < y + g; row++)
        for (uint32_t column = x; column < x + g; column++) {
          uint64_t bit = column + row * columns;
          raster[bit / 32] |= 1u << (bit % 32);
        }
    }
    return;
  }
  uint32_t h = g / 2;
  // The x and y shifts must match the child codes used in descend(): bit 0 for larger x, bit 1 for
  // larger y.
  fill_raster(raster, level + 1, index * 4, x, y, occupied);
  fill_raster(raster, level + 1, index * 4 + 1, x + h, y, occupied);
  fill_raster(raster, level + 1, index * 4 + 2, x, y + h, occupied);
  fill_raster(raster, level + 1, index * 4 + 3, x + h, y + h, occupied);
}
