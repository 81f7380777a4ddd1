#pragma once
// Operations on the sixteen registers of the transform: arithmetic between
// registers, constants, loads of point fields into a register and stores of a
// register into a point field. Each keeps a pointer to the registers of the
// transform that made it.
#include <cstdint>

#include "PointValue.h"
#include "TransformOperation.h"

// register c = register a (+ - * /) register b; a zero divisor is no error.
class RegisterArithmeticOperation final : public TransformOperation {
 public:
  enum class Kind { kAdd, kSubtract, kMultiply, kDivide };
  RegisterArithmeticOperation(Kind kind, double* registers, std::uint32_t a, std::uint32_t b, std::uint32_t c)
      : kind_(kind), registers_(registers), a_(a), b_(b), c_(c) {}
  const char* name() const override;
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  Kind kind_;
  double* registers_;
  std::uint32_t a_, b_, c_;
};

// register r = value, register r + value or register r * factor.
class RegisterConstantOperation final : public TransformOperation {
 public:
  enum class Kind { kSet, kShift, kMultiply };
  RegisterConstantOperation(Kind kind, double* registers, std::uint32_t r, double value)
      : kind_(kind), registers_(registers), r_(r), value_(value) {}
  const char* name() const override;
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  Kind kind_;
  double* registers_;
  std::uint32_t r_;
  double value_;  // a factor is kept as the single-precision value it was read as
};

// register r = a field of the point, or the value of an extra-bytes attribute.
class RegisterLoadOperation final : public TransformOperation {
 public:
  RegisterLoadOperation(PointValue field, double* registers, std::uint32_t r)
      : field_(field), registers_(registers), r_(r) {}
  // From attribute index.
  RegisterLoadOperation(std::uint32_t index, double* registers, std::uint32_t r)
      : attribute_(true), index_(index), registers_(registers), r_(r) {}
  const char* name() const override;
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override;
  void transform(PointRecord& point) override;

 private:
  PointValue field_ = PointValue::kIntensity;
  bool attribute_ = false;
  std::uint32_t index_ = 0;
  double* registers_;
  std::uint32_t r_;
};

// A point field = register r: a coordinate (re-quantised), a byte or word field
// (truncated and kept within the field's range) or an extra-bytes attribute.
class RegisterStoreOperation final : public TransformOperation {
 public:
  enum class Target { kX, kY, kZ, kField, kAttribute };
  RegisterStoreOperation(Target target, double* registers, std::uint32_t r,
                         PointValue field = PointValue::kIntensity, std::uint32_t index = 0)
      : target_(target), registers_(registers), r_(r), field_(field), index_(index) {}
  const char* name() const override;
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  Target target_;
  double* registers_;
  std::uint32_t r_;
  PointValue field_;
  std::uint32_t index_;
};
