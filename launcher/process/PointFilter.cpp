/*
 * Manages the array of owned criteria and a parallel array of rejection counters. Entries below
 * count_ are non-null, so loops call them without a test. append_criterion and take_last work at
 * the end of the chain, while clear drops both arrays.
 */
#include "PointFilter.h"

PointFilter::~PointFilter() {
  clear();
}

void PointFilter::append_criterion(FilterCriterion* criterion) {
  if (!criterion) return;  // the chain never holds an unusable entry
  if (count_ == capacity_) {
    std::uint32_t grown = capacity_ + 16;
    auto criteria = std::make_unique<std::unique_ptr<FilterCriterion>[]>(grown);
    auto rejections = std::make_unique<std::uint32_t[]>(grown);
    for (std::uint32_t i = 0; i < count_; ++i) {
      criteria[i] = std::move(criteria_[i]);
      rejections[i] = rejections_[i];
    }
    criteria_ = std::move(criteria);
    rejections_ = std::move(rejections);
    capacity_ = grown;
  }
  criteria_[count_].reset(criterion);
  // take_last leaves its counter behind, so a reused slot has to be zeroed.
  rejections_[count_] = 0;
  ++count_;
}

std::unique_ptr<FilterCriterion> PointFilter::take_last() {
  if (count_ == 0) return nullptr;
  --count_;
  return std::move(criteria_[count_]);
}

void PointFilter::clear() {
  for (std::uint32_t i = 0; i < count_; ++i) criteria_[i].reset();
  criteria_.reset();
  rejections_.reset();
  count_ = 0;
  capacity_ = 0;
}

void PointFilter::reset() {
  // Only the criteria start afresh; the rejection counts keep their values.
  for (std::uint32_t i = 0; i < count_; ++i) criteria_[i]->reset();
}

std::uint32_t PointFilter::needed_fields() const {
  std::uint32_t fields = 0;
  for (std::uint32_t i = 0; i < count_; ++i) fields |= criteria_[i]->needed_fields();
  return fields;
}
