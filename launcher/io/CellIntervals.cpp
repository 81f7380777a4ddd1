/*
 * Loads a table of cells, each with a point count and a list of inclusive index intervals, and
 * lets a caller step through the intervals of one cell or of several merged ones. next_cell,
 * find_cell and merge each pick a record through select, which publishes its counts and rewinds
 * the interval position; next_interval then hands out that record's intervals through start and
 * end. To merge, call find_cell and add_current_to_merge for each cell, then merge. The merge list
 * holds pointers to records inside cells_, so those must stay in place until clear_merge.
 */
#include "CellIntervals.h"

#include <algorithm>
#include <cstring>

#include "ByteInput.h"
#include "LasRecordIds.h"
#include "Messages.h"

bool CellIntervals::read(ByteInput& stream, uint32_t cell_limit, MessageSink* sink) {
  // Names the field being read, so that the handler for a short read can tell where the data
  // ended. It must be set before each read it describes.
  const char* step = "signature";
  uint32_t cell_number = 0, interval_start = 0, interval_end = 0;
  try {
    char signature[4];
    stream.get_bytes(signature, 4);
    if (std::memcmp(signature, las_ids::intervals_signature, 4) != 0) {
      report_error(sink, "wrong intervals signature %s", escaped_bytes(signature, 4).c_str());
      return false;
    }
    step = "version";
    uint32_t version, number_of_cells;
    stream.get_32bits_le(&version);
    step = "number of cells";
    stream.get_32bits_le(&number_of_cells);
    // No room is made ahead for the counts read: a damaged count ends in a
    // short read, not in a huge allocation.
    for (uint32_t c = 0; c < number_of_cells; c++) {
      step = "cell number";
      stream.get_32bits_le(&cell_number);
      if (cell_number >= cell_limit) {
        report_error(sink, "cell number %u is beyond the quadtree's %u cells", cell_number, cell_limit);
        return false;
      }
      CellRecord record;
      uint32_t n;
      step = "number of intervals";
      stream.get_32bits_le(&n);
      step = "number of points";
      stream.get_32bits_le(&record.point_count);
      for (uint32_t i = 0; i < n; i++) {
        step = "interval start";
        stream.get_32bits_le(&interval_start);
        step = "interval end";
        stream.get_32bits_le(&interval_end);
        record.intervals.push_back({interval_start, interval_end});
        // Both ends belong to the interval: 10 to 14 covers 14 - 10 + 1 = 5.
        record.covered_count += interval_end - interval_start + 1;
      }
      cells_.emplace(cell_number, std::move(record));  // a repeated number keeps its first record
    }
  } catch (const EndOfData&) {
    if (std::strcmp(step, "interval start") == 0)
      report_error(sink, "intervals end while reading an interval start of cell %u (last end %u)",
                   cell_number, interval_end);
    else if (std::strcmp(step, "interval end") == 0)
      report_error(sink, "intervals end while reading the end of the interval from %u of cell %u",
                   interval_start, cell_number);
    else
      report_error(sink, "intervals end while reading the %s", step);
    // Cells completed before the failure stay in cells_.
    return false;
  } catch (const std::bad_alloc&) {
    report_error(sink, "no memory for the intervals of cell %u", cell_number);
    return false;
  }
  return true;
}

void CellIntervals::first_cell() {
  walk_started_ = false;
  current_record_ = nullptr;
}

// After the last cell this returns false once and the following call starts again at the first. It
// does not set found_, so a cell reached by walking is not what add_current_to_merge adds.
bool CellIntervals::next_cell() {
  walk_ = walk_started_ ? std::next(walk_) : cells_.cbegin();
  walk_started_ = true;
  if (walk_ == cells_.cend()) {
    walk_started_ = false;
    return false;
  }
  cell = walk_->first;
  select(walk_->second);
  return true;
}

int CellIntervals::find_cell(uint32_t cell_number) {
  auto found = cells_.find(cell_number);
  if (found == cells_.end()) {
    // Clearing both makes next_interval and add_current_to_merge return false after a failed
    // lookup.
    current_record_ = found_ = nullptr;
    return 0;
  }
  cell = cell_number;
  found_ = &found->second;
  select(found->second);
  return 1;
}

void CellIntervals::select(const CellRecord& record) {
  current_record_ = &record;
  current_interval_ = 0;
  point_count = record.point_count;
  covered_count = record.covered_count;
}

bool CellIntervals::add_current_to_merge() {
  if (!found_) return false;
  // The set turns away a cell that was already added, which would otherwise have its points
  // counted twice; the list keeps the order of adding.
  if (merge_set_.insert(found_).second) merge_list_.push_back(found_);
  return true;
}

void CellIntervals::clear_merge() {
  merge_list_.clear();
  merge_set_.clear();
}

bool CellIntervals::merge() {
  merged_ = CellRecord();
  if (merge_list_.empty()) return false;
  if (merge_list_.size() == 1) {
    // A single record is used in place without a copy, and its intervals are not joined across
    // gaps.
    select(*merge_list_.front());
    return !current_record_->intervals.empty();
  }
  std::vector<IntervalNode> all;
  for (const CellRecord* record : merge_list_) {
    merged_.point_count += record->point_count;
    all.insert(all.end(), record->intervals.begin(), record->intervals.end());
  }
  // Sorted by start, each interval needs comparing only with the last merged one.
  std::stable_sort(all.begin(), all.end(),
                   [](const IntervalNode& a, const IntervalNode& b) { return a.start < b.start; });
  for (const IntervalNode& next : all) {
    if (merged_.intervals.empty()) {
      merged_.intervals.push_back(next);
      merged_.covered_count = next.end - next.start + 1;
      continue;
    }
    IntervalNode& last = merged_.intervals.back();
    // The signed difference makes an overlap negative instead of a huge unsigned number. With last
    // 10 to 14 and next 15 to 20 the difference is 1: a max_gap of 0 keeps them apart, a max_gap
    // of 1 joins them.
    if (int32_t(next.start - last.end) > max_gap) {
      merged_.intervals.push_back(next);
      merged_.covered_count += next.end - next.start + 1;
    } else if (int32_t(next.end - last.end) > 0) {
      // Counts from the old end, so a bridged gap is covered too: extending 10 to 14 up to 20 adds
      // 6 and gives 11. An interval that ends inside the last one adds nothing.
      merged_.covered_count += next.end - last.end;
      last.end = next.end;
    }
  }
  select(merged_);
  return !merged_.intervals.empty();
}

bool CellIntervals::next_interval() {
  if (!current_record_ || current_interval_ >= current_record_->intervals.size()) return false;
  start = current_record_->intervals[current_interval_].start;
  end = current_record_->intervals[current_interval_].end;
  current_interval_++;
  return true;
}
