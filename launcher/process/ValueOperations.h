#pragma once
// Operations on the intensity and the colour values, and copies of extra-bytes
// attributes into the intensity, the point source ID or a colour channel.
#include <cstdint>
#include <memory>
#include <string>

#include "PlainOperation.h"
#include "ShiftFactorOperation.h"
#include "TransformOperation.h"

class SetIntensityOperation final : public TransformOperation {
 public:
  explicit SetIntensityOperation(std::uint16_t value) : value_(value) {}
  const char* name() const override { return "-set_intensity"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  std::uint16_t value_;
};

// intensity = (intensity + offset) * factor in single precision, saturated at 0
// and 65535: the shift, the factor and the shift followed by a factor.
class ScaleIntensityOperation final : public ShiftFactorOperation {
 public:
  using ShiftFactorOperation::ShiftFactorOperation;
  void transform(PointRecord& point) override;
};

// Raises the intensity to lower and lowers it to upper (either bound may be off).
class LimitIntensityOperation final : public TransformOperation {
 public:
  LimitIntensityOperation(const char* name, bool below, std::uint16_t lower, bool above, std::uint16_t upper)
      : name_(name), below_(below), above_(above), lower_(lower), upper_(upper) {}
  const char* name() const override { return name_; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  const char* name_;
  bool below_, above_;
  std::uint16_t lower_, upper_;
};

// Remaps the intensity through a table read from a text file of lines "source
// target"; values the file does not name keep their value.
class IntensityTableOperation final : public TransformOperation {
 public:
  // False with *error set when the file cannot be opened (InputFileOpen.h).
  bool load(const char* file_name, std::string* error);
  const char* name() const override { return "-intensity_table_file"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  std::unique_ptr<std::uint16_t[]> table_{new std::uint16_t[65536]};
  std::string file_name_;
};

// Caps red, green and blue at 255.
class CapRgbOperation final : public PlainOperation {
 public:
  const char* name() const override { return "-cap_rgb_at_255"; }
  void transform(PointRecord& point) override;
};

// Stores the value of an extra-bytes attribute, truncated and kept within the
// field's range, into the intensity, the point source ID, a colour channel (0 red,
// 1 green, 2 blue, 3 near infrared) or the user data.
class ValueFromAttributeOperation final : public TransformOperation {
 public:
  enum class Target { kIntensity, kPointSource, kColour, kUserData };
  ValueFromAttributeOperation(Target target, std::uint32_t index, std::uint32_t channel = 0)
      : target_(target), index_(index), channel_(channel) {}
  const char* name() const override;
  int write_option_text(char* buffer, std::size_t size) const override;
  void transform(PointRecord& point) override;

 private:
  Target target_;
  std::uint32_t index_;
  std::uint32_t channel_;
};
