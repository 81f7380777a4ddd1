#pragma once
// Criteria that keep every n-th point or a pseudo-random fraction of the points.
#include <cstdint>

#include "FilterCriterion.h"

// Keeps (or removes) the points n, 2n, 3n, ... of those it examines. Its count
// goes on across files.
class EveryNthCriterion final : public FilterCriterion {
 public:
  EveryNthCriterion(bool keep, std::uint32_t n) : keep_(keep), n_(n) {}
  const char* name() const override { return keep_ ? "-only_every_nth" : "-omit_every_nth"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override { return 0; }
  bool filter(const PointRecord& point) override;

 private:
  bool keep_;
  std::uint32_t counter_ = 1;
  std::uint32_t n_;
};

// Keeps about the given fraction of the points. The selection depends only on the
// seed: every read with the same seed keeps the same points.
class RandomFractionCriterion final : public FilterCriterion {
 public:
  RandomFractionCriterion(float fraction, std::uint32_t seed)
      : initial_seed_(seed), current_seed_(seed), fraction_(fraction) {}
  const char* name() const override { return "-only_random_fraction"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override { return 0; }
  bool filter(const PointRecord& point) override;
  void reset() override { current_seed_ = initial_seed_; }

 private:
  std::uint32_t initial_seed_;
  std::uint32_t current_seed_;
  float fraction_;
};
