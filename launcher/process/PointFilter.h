#pragma once
// The point filter: a chain of criteria, each made by one command-line option.
// A point is rejected by the first criterion that rejects it, and that
// criterion's rejection count grows by one.
#include <cstdint>
#include <memory>
#include <vector>

#include "FilterCriterion.h"

class PointRecord;

class PointFilter {
 public:
  PointFilter() = default;
  ~PointFilter();
  PointFilter(const PointFilter&) = delete;
  PointFilter& operator=(const PointFilter&) = delete;

  // Turns the filter options among argv[1..argc-1] into criteria and empties the
  // strings it used; unknown arguments stay. False (after a message on standard
  // error) on a bad option.
  bool parse(int argc, char* argv[]);
  // Prints the usage lines of all filter options on standard error.
  static void usage();

  // Takes ownership; the chain grows in steps of 16 entries.
  void append_criterion(FilterCriterion* criterion);
  // Deletes every criterion; the filter is then empty.
  void clear();
  // Resets every criterion (thinning and sampling start afresh).
  void reset();
  // True when some criterion rejects the point.
  bool filter(const PointRecord& point) {
    for (std::uint32_t i = 0; i < count_; ++i) {
      if (criteria_[i]->filter(point)) {
        ++rejections_[i];
        return true;
      }
    }
    return false;
  }

  std::uint32_t criteria_count() const { return count_; }
  std::uint32_t capacity() const { return capacity_; }
  const FilterCriterion* criterion(std::uint32_t index) const { return criteria_[index].get(); }
  std::uint32_t rejection_count(std::uint32_t index) const { return rejections_[index]; }
  // The OR of the needed fields of all criteria.
  std::uint32_t needed_fields() const;

  // Used by the option parser to merge or combine the last criteria again.
  std::unique_ptr<FilterCriterion> take_last();

 private:
  std::uint32_t count_ = 0;
  std::uint32_t capacity_ = 0;
  std::unique_ptr<std::unique_ptr<FilterCriterion>[]> criteria_;
  std::unique_ptr<std::uint32_t[]> rejections_;
};
