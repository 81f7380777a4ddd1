#pragma once
// Operations that set or change the class of a point. A point carries its class
// twice: the 5-bit class of the legacy formats and the 8-bit class. Every
// operation assigns both through assign_class, so they stay consistent.
#include <cstdint>

#include "PlainOperation.h"
#include "TransformOperation.h"

class PointRecord;

// 8-bit class = c; the 5-bit class = c when c is below 32, else 0. The flag bits
// stay.
void assign_class(PointRecord& point, std::uint8_t c);

// Assigns class c to every point.
class SetClassificationOperation final : public TransformOperation {
 public:
  explicit SetClassificationOperation(std::uint8_t c) : c_(c) {}
  const char* name() const override { return "-set_classification"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  std::uint8_t c_;
};

// Assigns class to to the points of class from (the 8-bit class; for points of
// the legacy formats that carry no 8-bit class, their 5-bit class).
class ReplaceClassificationOperation final : public TransformOperation {
 public:
  ReplaceClassificationOperation(std::uint8_t from, std::uint8_t to) : from_(from), to_(to) {}
  const char* name() const override { return "-replace_classification"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  std::uint8_t from_, to_;
};

// Assigns class c where the z coordinate, the intensity or an attribute's value
// lies below a threshold, above it, or between two bounds (inclusive).
class ClassIfOperation final : public TransformOperation {
 public:
  enum class Source { kZ, kIntensity, kAttribute };
  enum class Test { kBelow, kAbove, kBetween };
  ClassIfOperation(Source source, Test test, std::uint32_t index, double low, double high, std::uint8_t c)
      : source_(source), test_(test), index_(index), low_(low), high_(high), c_(c) {}
  const char* name() const override;
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override;
  void transform(PointRecord& point) override;

 private:
  Source source_;
  Test test_;
  std::uint32_t index_;
  double low_, high_;  // the threshold of below and above is low_
  std::uint8_t c_;
};

// Moves between the class and the flags, the user data, the intensity or the
// point source ID.
class ClassificationCopyOperation final : public PlainOperation {
 public:
  enum class Kind { kFromFlags, kFromUserData, kFromIntensity, kToUserData, kToPointSource };
  explicit ClassificationCopyOperation(Kind kind) : kind_(kind) {}
  const char* name() const override;
  std::uint32_t needed_fields() const override;
  void transform(PointRecord& point) override;

 private:
  Kind kind_;
};
