#pragma once
// Criteria that thin the points: only the first point of each square grid cell,
// or of each GPS time cell, or the returns of the first pulse of each time cell
// survive. They forget what they saw on reset.
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "FilterCriterion.h"

// floor(value / step) as a 64-bit key; values beyond the range of the key (and
// values that are not numbers) go to its ends.
std::int64_t cell_key(double value, double step);

class GridThinningCriterion final : public FilterCriterion {
 public:
  explicit GridThinningCriterion(float step) : step_(step) {}
  const char* name() const override { return "-sift_points_by_grid"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override { return 0; }
  bool filter(const PointRecord& point) override;
  void reset() override;

  // Cells of a row are kept as bits relative to the first column seen in the row,
  // in blocks of 256 words on either side; rows in blocks of 1024 rows on either
  // side of the first row. Cells beyond these limits go to an ordered set.
  static constexpr std::uint32_t kMaxWordsPerRow = 65280;
  static constexpr std::int64_t kMaxRowsPerHalf = 1 << 20;

 private:
  struct CellSet {
    std::vector<std::vector<std::uint32_t>> rows;  // bitmap words of each row
  };
  struct Half {
    std::vector<std::int32_t> column_anchor;
    CellSet left, right;
  };
  // Marks the cell; true when it was marked already.
  bool mark(std::int64_t row, std::int64_t col);

  float step_;
  bool anchored_ = false;
  std::int64_t anchor_row_ = 0;
  Half lower_, upper_;
  std::set<std::pair<std::int64_t, std::int64_t>> far_cells_;
};

// Keeps the returns of the first pulse (the first GPS time) seen in each time cell.
class PulseThinningCriterion final : public FilterCriterion {
 public:
  explicit PulseThinningCriterion(double step) : step_(step) {}
  const char* name() const override { return "-sift_pulses_by_time"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override;
  bool filter(const PointRecord& point) override;
  void reset() override { first_times_.clear(); }

 private:
  double step_;
  std::map<std::int64_t, double> first_times_;
};

// Keeps the first point seen in each time cell.
class TimeThinningCriterion final : public FilterCriterion {
 public:
  explicit TimeThinningCriterion(double step) : step_(step) {}
  const char* name() const override { return "-sift_points_by_time"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override;
  bool filter(const PointRecord& point) override;
  void reset() override { cells_.clear(); }

 private:
  double step_;
  std::set<std::int64_t> cells_;
};
