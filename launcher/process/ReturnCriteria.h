#pragma once
// Criteria on the pulse structure and the flag bits of a point.
#include <cstdint>

#include "FilterCriterion.h"

// A criterion without values: rejects the points the test function names.
class FlagCriterion final : public FilterCriterion {
 public:
  using Test = bool (*)(const PointRecord&);
  FlagCriterion(const char* name, Test rejects, std::uint32_t fields)
      : name_(name), rejects_(rejects), fields_(fields) {}
  const char* name() const override { return name_; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override { return fields_; }
  bool filter(const PointRecord& point) override { return rejects_(point); }

 private:
  const char* name_;
  Test rejects_;
  std::uint32_t fields_;
};

// Keeps (or removes) the points whose pulse had n returns. The options for one
// to four returns have names of their own.
class NumberOfReturnsCriterion final : public FilterCriterion {
 public:
  NumberOfReturnsCriterion(bool keep, std::int32_t n) : keep_(keep), n_(n) {}
  const char* name() const override;
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override { return 0; }
  bool filter(const PointRecord& point) override;

 private:
  bool keep_;
  std::int32_t n_;
};

// Keeps (or removes) the return numbers of a set of 16 bits. The keep kind stores
// the complement of what it keeps, so both kinds reject a set bit.
class ReturnMaskCriterion final : public FilterCriterion {
 public:
  ReturnMaskCriterion(bool keep, std::uint32_t selected)
      : keep_(keep), mask_(keep ? ~selected & 0xFFFFu : selected & 0xFFFFu) {}
  const char* name() const override { return keep_ ? "-only_return_number" : "-omit_return_number"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override { return 0; }
  bool filter(const PointRecord& point) override;
  // The return numbers the option named (kept or removed).
  std::uint32_t selected() const { return keep_ ? ~mask_ & 0xFFFFu : mask_; }

 private:
  bool keep_;
  std::uint32_t mask_;
};

// Keeps the points where the scan direction flag differs from the point before.
class ScanDirectionChangeCriterion final : public FilterCriterion {
 public:
  const char* name() const override { return "-only_scan_direction_change"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override;
  bool filter(const PointRecord& point) override;
  void reset() override { previous_ = -1; }

 private:
  std::int32_t previous_ = -1;
};
