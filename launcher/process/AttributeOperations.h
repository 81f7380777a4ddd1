#pragma once
// Operations that write extra-bytes attributes, or change a point by the value of
// one: arithmetic on an attribute, copies of point fields into it, values read
// from a text file, heights and user data shifted by it, and colours from a
// palette keyed by it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "NumberLines.h"
#include "PointValue.h"
#include "TransformOperation.h"

// attribute = value, attribute + value or attribute * factor (an absent attribute
// is left alone).
class AttributeArithmeticOperation final : public TransformOperation {
 public:
  enum class Kind { kSet, kShift, kMultiply };
  AttributeArithmeticOperation(Kind kind, std::uint32_t index, double value)
      : kind_(kind), index_(index), value_(value) {}
  const char* name() const override;
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  Kind kind_;
  std::uint32_t index_;
  double value_;  // a factor is kept as the single-precision value it was read as
};

// attribute = user data, intensity or the z coordinate.
class AttributeFromFieldOperation final : public TransformOperation {
 public:
  enum class Source { kUserData, kIntensity, kZ };
  AttributeFromFieldOperation(Source source, std::uint32_t index) : source_(source), index_(index) {}
  const char* name() const override;
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  Source source_;
  std::uint32_t index_;
};

// attribute = the next number of a text file (one number a line), point after
// point; at the end of the file the points stay as they are. A reset starts
// again at the first line.
class AttributeFromTextFileOperation final : public TransformOperation {
 public:
  AttributeFromTextFileOperation(std::uint32_t index, const char* file_name);
  // Checks the file (every line not blank holds one number); false after a message.
  static bool check(const char* option, const char* file_name);
  const char* name() const override { return "-attribute_from_text_file"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;
  void reset() override;

 private:
  std::uint32_t index_;
  std::string file_name_;
  NumberLines lines_;
  bool open_ = false;
};

// z = z + attribute (* factor), re-quantised.
class ShiftZByAttributeOperation final : public TransformOperation {
 public:
  ShiftZByAttributeOperation(std::uint32_t index, bool has_factor, float factor)
      : index_(index), has_factor_(has_factor), factor_(factor) {}
  const char* name() const override {
    return has_factor_ ? "-shift_z_by_multiplied_attribute" : "-shift_z_by_attribute";
  }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override;
  void transform(PointRecord& point) override;

 private:
  std::uint32_t index_;
  bool has_factor_;
  float factor_;
};

// user data = attribute * factor + user data, rounded and kept within 0 to 255.
class ShiftUserDataByAttributeOperation final : public TransformOperation {
 public:
  ShiftUserDataByAttributeOperation(std::uint32_t index, float factor) : index_(index), factor_(factor) {}
  const char* name() const override { return "-shift_user_data_by_multiplied_attribute"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override;
  void transform(PointRecord& point) override;

 private:
  std::uint32_t index_;
  float factor_;
};

// Red, green and blue from the palette entry whose key is nearest to the
// attribute's value (entries of a file of lines "key red green blue").
class PaletteOperation final : public TransformOperation {
 public:
  // Checks the file (every line not blank holds a key and three values 0 to 255);
  // false after a message.
  static bool check(const char* option, const char* file_name);
  PaletteOperation(std::uint32_t index, const char* file_name);
  const char* name() const override { return "-rgb_from_attribute_palette"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  struct Entry {
    double key;
    std::uint8_t rgb[3];
  };
  std::uint32_t index_;
  std::string file_name_;
  std::vector<Entry> entries_;
};
