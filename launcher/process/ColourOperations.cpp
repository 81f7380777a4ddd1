/*
 * Changes the four colour words of a point, indexed 0 red, 1 green, 2 blue and 3 near infrared, or
 * derives the intensity from them. Every transform works in place on a single point, so the order
 * of reads and writes within a channel move matters. Results computed in floating point go through
 * the store helpers together with overflow_count.
 */
#include "ColourOperations.h"

#include <utility>

#include "OptionText.h"
#include "PointFields.h"
#include "Quantize.h"

SetRgbOperation::SetRgbOperation(const std::uint16_t rgb[3], bool for_class, std::uint8_t c)
    : for_class_(for_class), c_(c) {
  for (int i = 0; i < 3; ++i) rgb_[i] = rgb[i];
}

int SetRgbOperation::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name());
  // The class comes before the colour, and only in the form limited to a class.
  if (for_class_) text << c_;
  return (text << rgb_[0] << rgb_[1] << rgb_[2]).write(buffer, size);
}

std::uint32_t SetRgbOperation::needed_fields() const {
  return for_class_ ? point_fields::kClassification : 0;
}

// A class below 32 must match the 5-bit class and the 8-bit one: a point of class
// 40 has the 5-bit class 0 and is no point of class 0.
void SetRgbOperation::transform(PointRecord& point) {
  if (for_class_) {
    if (point_fields::extended_classification(point) != c_) return;
    if (c_ < 32 && point.classification != c_) return;
  }
  for (int i = 0; i < 3; ++i) point.rgb[i] = rgb_[i];
}

void ConvertColourOperation::transform(PointRecord& point) {
  // Near infrared is the single channel 3; otherwise the range covers channels 0 to 2.
  int first = nir_ ? 3 : 0, last = nir_ ? 3 : 2;
  if (if_needed_) {
    // 8-bit values are all below 256; one value of 256 or more shows 16 bits.
    bool wide = false;
    for (int c = first; c <= last; ++c) wide = wide || point.rgb[c] >= 256;
    // Skips points already in the target form. The three colours are judged together, so one wide
    // channel makes all three count as 16-bit.
    if (wide == to_16_bit_) return;
  }
  // Widening multiplies by 256 and narrowing drops the low byte: 200 becomes 51200, and 51200
  // becomes 200 again.
  for (int c = first; c <= last; ++c)
    point.rgb[c] = static_cast<std::uint16_t>(to_16_bit_ ? point.rgb[c] << 8 : point.rgb[c] >> 8);
}

const char* SwapChannelsOperation::name() const {
  // The names fit only pairs given with the lower channel first: 0 and 1, 0 and 2, or 1 and 2.
  return a_ == 0 ? (b_ == 1 ? "-swap_red_green" : "-swap_red_blue") : "-swap_green_blue";
}

void SwapChannelsOperation::transform(PointRecord& point) {
  std::swap(point.rgb[a_], point.rgb[b_]);
}

std::uint32_t RotateIntoRgbOperation::needed_fields() const {
  return intensity_ ? 0 : point_fields::kRgb | point_fields::kNir;
}

void RotateIntoRgbOperation::transform(PointRecord& point) {
  // Blue must be filled first and red last, or a channel would be overwritten before its old value
  // has moved on.
  point.rgb[2] = point.rgb[1];
  point.rgb[1] = point.rgb[0];
  point.rgb[0] = intensity_ ? point.intensity : point.rgb[3];
}

void IntensityFromRgbOperation::transform(PointRecord& point) {
  // The weights add up to 1, so the sum stays within the range of the channels: red 100, green
  // 200, blue 50 give 117.4 + 5.7 + 29.9 = 153.
  double s = point.rgb[1] * kGreenWeight + point.rgb[2] * kBlueWeight + point.rgb[0] * kRedWeight;
  store_rounded(s, point.intensity, overflow_count);
}

int MultiplyByIntensityOperation::write_option_text(char* buffer, std::size_t size) const {
  // Indexed by channel, so the text names the real option while name() is the same for all four.
  static const char* const kOptions[] = {"-multiply_red_by_intensity", "-multiply_green_by_intensity",
                                         "-multiply_blue_by_intensity", "-multiply_nir_by_intensity"};
  return (OptionText(kOptions[channel_]) << factor_).write(buffer, size);
}

std::uint32_t MultiplyByIntensityOperation::needed_fields() const {
  return point_fields::kIntensity | (channel_ == 3 ? point_fields::kNir : point_fields::kRgb);
}

void MultiplyByIntensityOperation::transform(PointRecord& point) {
  // Intensity 3, factor 0.5 and channel value 5 give 7.5, which is stored as 7.
  float v = static_cast<float>(point.intensity) * factor_ * static_cast<float>(point.rgb[channel_]);
  store_truncated(v, point.rgb[channel_], overflow_count);
}

void MarkRgbPresentOperation::transform(PointRecord& point) {
  point.has_rgb = 1;
}
