#pragma once
// Criteria on the classification of a point.
#include <cstdint>

#include "FilterCriterion.h"

// Removes the points whose 8-bit classification is in a set of 256 classes.
class ClassSetCriterion final : public FilterCriterion {
 public:
  explicit ClassSetCriterion(const std::uint32_t words[8]);
  const char* name() const override { return "-omit_class_mask"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override;
  bool filter(const PointRecord& point) override;

 private:
  std::uint32_t words_[8];
};

// Keeps (or removes) the points of a set of 5-bit classes. The keep kind stores the
// complement of what it keeps. A point whose 5-bit class is 0 but whose 8-bit class
// is not (a class the 5-bit field cannot hold) is rejected by the keep kind and
// kept by the removal kind.
class Class5BitCriterion final : public FilterCriterion {
 public:
  Class5BitCriterion(bool keep, std::uint32_t selected) : keep_(keep), mask_(keep ? ~selected : selected) {}
  const char* name() const override { return keep_ ? "-only_class_5bit" : "-omit_class_5bit"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override;
  bool filter(const PointRecord& point) override;
  // The classes the option named (kept or removed).
  std::uint32_t selected() const { return keep_ ? ~mask_ : mask_; }

 private:
  bool keep_;
  std::uint32_t mask_;
};
