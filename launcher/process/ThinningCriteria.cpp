/*
 * Thins points by remembering which grid or time cells are already taken; a filter result of true
 * drops the point. Coordinates and times become integer cells through cell_key, and the first
 * point in a cell claims it. Grid cells go to compact bitmaps near the first cell seen and to an
 * ordered set elsewhere. Results depend on point order, and reset() must run before an independent
 * pass.
 */
#include "ThinningCriteria.h"

#include <cmath>

#include "OptionText.h"
#include "PointFields.h"

using namespace point_fields;

std::int64_t cell_key(double value, double step) {
  // Rounding down keeps cells equally wide across zero: with step 2, the value 1 gives 0 and -1
  // gives -1.
  double q = std::floor(value / step);
  if (!(q > -9.2e18)) return INT64_MIN;  // also not a number
  if (q >= 9.2e18) return INT64_MAX;
  return static_cast<std::int64_t>(q);
}

int GridThinningCriterion::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << step_).write(buffer, size);
}

void GridThinningCriterion::reset() {
  anchored_ = false;
  lower_ = Half();
  upper_ = Half();
  far_cells_.clear();
}

bool GridThinningCriterion::filter(const PointRecord& point) {
  std::int64_t row = cell_key(y(point), step_);
  std::int64_t col = cell_key(x(point), step_);
  if (!anchored_) {
    anchor_row_ = row;
    anchored_ = true;
  }
  return mark(row, col);
}

// The anchors stay fixed until reset, so a given cell is looked up in the same store each time;
// otherwise it could pass as new twice.
bool GridThinningCriterion::mark(std::int64_t absolute_row, std::int64_t col) {
  constexpr std::int64_t kFar = std::int64_t{1} << 62;
  auto far = [](std::int64_t key) { return key <= -kFar || key >= kFar; };
  // Far rows are sorted out before the subtraction below; with both keys inside 2^62 the
  // difference cannot overflow.
  if (far(absolute_row) || far(anchor_row_)) return !far_cells_.emplace(absolute_row, col).second;
  std::int64_t row = absolute_row - anchor_row_;
  Half& half = row >= 0 ? upper_ : lower_;
  // Row -1 relative to the anchor becomes index 0 of the lower half, -2 becomes 1; columns left of
  // their anchor are mirrored likewise.
  std::int64_t r = row >= 0 ? row : -row - 1;
  if (r >= kMaxRowsPerHalf || col < INT32_MIN || col > INT32_MAX) {
    return !far_cells_.emplace(absolute_row, col).second;
  }
  // The first cell of a row sets the column anchor and lands in the right set at c = 0, so a
  // filled right row proves that the anchor is valid.
  bool exists = r < static_cast<std::int64_t>(half.right.rows.size()) && !half.right.rows[r].empty();
  CellSet* set = &half.right;
  std::int64_t c = 0;
  if (exists) {
    c = col - half.column_anchor[r];
    if (c < 0) {
      set = &half.left;
      c = -c - 1;
    }
  }
  if (c / 32 >= kMaxWordsPerRow) return !far_cells_.emplace(absolute_row, col).second;
  if (r >= static_cast<std::int64_t>(set->rows.size())) {
    std::size_t rows = (static_cast<std::size_t>(r) / 1024 + 1) * 1024;
    set->rows.resize(rows);
    if (set == &half.right) half.column_anchor.resize(rows);
  }
  if (!exists) half.column_anchor[r] = static_cast<std::int32_t>(col);
  std::vector<std::uint32_t>& words = set->rows[r];
  std::size_t word = static_cast<std::size_t>(c / 32);
  // Growth is in whole blocks: c = 8200 lies in word 256, so the row grows to 512 words.
  if (word >= words.size()) words.resize((word / 256 + 1) * 256, 0u);
  std::uint32_t bit = 1u << (c % 32);
  if (words[word] & bit) return true;
  words[word] |= bit;
  return false;
}

int PulseThinningCriterion::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << step_).write(buffer, size);
}

std::uint32_t PulseThinningCriterion::needed_fields() const {
  return kGpsTime;
}

bool PulseThinningCriterion::filter(const PointRecord& point) {
  auto [it, inserted] = first_times_.emplace(cell_key(point.gps_time, step_), point.gps_time);
  // Further returns with exactly the stored time survive: with step 1, times 5.1, 5.1, 5.4 give
  // keep, keep, reject.
  return !inserted && it->second != point.gps_time;
}

int TimeThinningCriterion::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << step_).write(buffer, size);
}

std::uint32_t TimeThinningCriterion::needed_fields() const {
  return kGpsTime;
}

bool TimeThinningCriterion::filter(const PointRecord& point) {
  return !cells_.emplace(cell_key(point.gps_time, step_)).second;
}
