#pragma once
// Operations on the small integer fields of a point (user data, point source ID,
// intensity, colour words, scanner channel): set, scale, replace, remap through a
// table file and copy one into another. The option name is the operation's name.
#include <cstdint>
#include <memory>
#include <string>

#include "PlainOperation.h"
#include "PointValue.h"
#include "TransformOperation.h"

// field = value.
class SetValueOperation final : public TransformOperation {
 public:
  SetValueOperation(const char* name, PointValue field, std::uint32_t value)
      : name_(name), field_(field), value_(value) {}
  const char* name() const override { return name_; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  const char* name_;
  PointValue field_;
  std::uint32_t value_;
};

// Each of count fields from first on = field * its factor, in single precision,
// truncated and kept within the field's range.
class MultiplyValuesOperation final : public TransformOperation {
 public:
  MultiplyValuesOperation(const char* name, PointValue first, int count, const float* factors);
  const char* name() const override { return name_; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override { return point_values::needed(first_); }
  void transform(PointRecord& point) override;

 private:
  const char* name_;
  PointValue first_;
  int count_;
  float factors_[3];
};

// field = to where it is from.
class ReplaceValueOperation final : public TransformOperation {
 public:
  ReplaceValueOperation(const char* name, PointValue field, std::uint32_t from, std::uint32_t to)
      : name_(name), field_(field), from_(from), to_(to) {}
  const char* name() const override { return name_; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  const char* name_;
  PointValue field_;
  std::uint32_t from_, to_;
};

// Remaps user data or the point source ID through the lines "from to" of a text
// file; values the file does not name stay.
class ValueTableOperation final : public TransformOperation {
 public:
  ValueTableOperation(const char* name, PointValue field, const char* file_name);
  // Checks the file (every line not blank holds two whole numbers below the
  // table's size); false after a message.
  static bool check(const char* option, PointValue field, const char* file_name);
  const char* name() const override { return name_; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  const char* name_;
  PointValue field_;
  std::unique_ptr<std::uint16_t[]> table_;
  std::string file_name_;
};

// to = from (the low bits the target holds).
class CopyValueOperation final : public PlainOperation {
 public:
  CopyValueOperation(const char* name, PointValue from, PointValue to) : name_(name), from_(from), to_(to) {}
  const char* name() const override { return name_; }
  std::uint32_t needed_fields() const override { return point_values::needed(from_); }
  void transform(PointRecord& point) override;

 private:
  const char* name_;
  PointValue from_, to_;
};
