#pragma once
// Operations on the colour words (red, green, blue, near infrared) and the
// intensity: set colours (for a class), convert between 8 and 16 bits, swap and
// rotate channels, the intensity from the colour, a channel scaled by the
// intensity, and marking a point as coloured.
#include <cstdint>

#include "PlainOperation.h"
#include "TransformOperation.h"

// The weights of red, green and blue in -intensity_from_rgb.
constexpr double kRedWeight = 0.299;
constexpr double kGreenWeight = 0.587;
constexpr double kBlueWeight = 0.114;

// red, green, blue = r, g, b; for a class only: points of that class (the 5-bit
// and the 8-bit class for a class below 32, the 8-bit class otherwise).
class SetRgbOperation final : public TransformOperation {
 public:
  SetRgbOperation(const std::uint16_t rgb[3], bool for_class = false, std::uint8_t c = 0);
  const char* name() const override { return for_class_ ? "-set_rgb_for_class" : "-set_rgb"; }
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override;
  void transform(PointRecord& point) override;

 private:
  bool for_class_;
  std::uint8_t c_;
  std::uint16_t rgb_[3];
};

// Converts red, green and blue (or the near infrared) between 8 and 16 bits:
// always, or only where the values show they are of the other kind.
class ConvertColourOperation final : public PlainOperation {
 public:
  ConvertColourOperation(const char* name, bool nir, bool to_16_bit, bool if_needed)
      : name_(name), nir_(nir), to_16_bit_(to_16_bit), if_needed_(if_needed) {}
  const char* name() const override { return name_; }
  void transform(PointRecord& point) override;

 private:
  const char* name_;
  bool nir_, to_16_bit_, if_needed_;
};

// Exchanges two colour channels (0 red, 1 green, 2 blue).
class SwapChannelsOperation final : public PlainOperation {
 public:
  SwapChannelsOperation(int a, int b) : a_(a), b_(b) {}
  const char* name() const override;
  void transform(PointRecord& point) override;

 private:
  int a_, b_;
};

// red = near infrared (or intensity), green = old red, blue = old green.
class RotateIntoRgbOperation final : public PlainOperation {
 public:
  explicit RotateIntoRgbOperation(bool intensity) : intensity_(intensity) {}
  const char* name() const override {
    return intensity_ ? "-rotate_intensity_into_rgb" : "-rotate_nir_into_rgb";
  }
  std::uint32_t needed_fields() const override;
  void transform(PointRecord& point) override;

 private:
  bool intensity_;
};

// intensity = the weighted sum of red, green and blue, rounded.
class IntensityFromRgbOperation final : public PlainOperation {
 public:
  const char* name() const override { return "-intensity_from_rgb"; }
  void transform(PointRecord& point) override;
};

// channel = intensity * factor * channel in single precision, truncated and kept
// within 0 to 65535 (channel 0 red, 1 green, 2 blue, 3 near infrared).
class MultiplyByIntensityOperation final : public TransformOperation {
 public:
  MultiplyByIntensityOperation(int channel, float factor) : channel_(channel), factor_(factor) {}
  const char* name() const override { return "-multiply_channel_by_intensity"; }
  // Written as the option of the channel, with the factor in use.
  int write_option_text(char* buffer, std::size_t size) const override;
  std::uint32_t needed_fields() const override;
  void transform(PointRecord& point) override;

 private:
  int channel_;
  float factor_;
};

// Marks the point as carrying colour.
class MarkRgbPresentOperation final : public PlainOperation {
 public:
  const char* name() const override { return "-mark_rgb_present"; }
  void transform(PointRecord& point) override;
};
