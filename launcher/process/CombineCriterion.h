#pragma once
// Combines the two criteria before it: the or-combination keeps a point that either
// keeps, the and-combination a point that both keep.
#include <memory>

#include "FilterCriterion.h"

class CombineCriterion final : public FilterCriterion {
 public:
  CombineCriterion(bool keep_either, std::unique_ptr<FilterCriterion> first,
                   std::unique_ptr<FilterCriterion> second)
      : keep_either_(keep_either), first_(std::move(first)), second_(std::move(second)) {}
  const char* name() const override { return keep_either_ ? "-combine_or" : "-combine_and"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override { return first_->needed_fields() | second_->needed_fields(); }
  bool filter(const PointRecord& point) override {
    if (keep_either_) return first_->filter(point) && second_->filter(point);
    return first_->filter(point) || second_->filter(point);
  }
  void reset() override {
    first_->reset();
    second_->reset();
  }

 private:
  bool keep_either_;
  std::unique_ptr<FilterCriterion> first_;
  std::unique_ptr<FilterCriterion> second_;
};
