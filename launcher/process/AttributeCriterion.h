#pragma once
// Compares the value of one extra-bytes attribute with a bound or an interval.
#include "FieldCriterion.h"

class AttributeCriterion final : public FilterCriterion {
 public:
  AttributeCriterion(const char* name, FieldTest test, std::int32_t index, double a, double b = 0.0)
      : name_(name), test_(test), index_(index), a_(a), b_(b) {}
  const char* name() const override { return name_; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override;
  bool filter(const PointRecord& point) override;

 private:
  const char* name_;
  FieldTest test_;
  std::int32_t index_;
  double a_, b_;
};
