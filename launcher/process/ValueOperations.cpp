/*
 * Rewrites single fields of a point record: intensity, colour, or a field filled from an
 * extra-bytes attribute. Each transform changes the record in place from settings held in the
 * operation, and most of the write_option_text methods print those settings back as an option with
 * its arguments. The intensity table is the one operation with a separate loading step: load must
 * run before transform, because it is what fills the table.
 */
#include "ValueOperations.h"

#include <cstdio>

#include "AttributeValue.h"
#include "InputFileOpen.h"
#include "OptionArguments.h"
#include "OptionText.h"
#include "PointValue.h"
#include "Quantize.h"

int SetIntensityOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << value_).write(buffer, size);
}

void SetIntensityOperation::transform(PointRecord& point) {
  point.intensity = value_;
}

// Adds and multiplies in double and rounds to float once, before the truncation. Intensity 1001
// with offset 0 and factor 0.5 gives 500.5 and is stored as 500.
void ScaleIntensityOperation::transform(PointRecord& point) {
  float v = static_cast<float>((point.intensity + static_cast<double>(offset_)) * factor_);
  store_truncated(v, point.intensity, overflow_count);
}

int LimitIntensityOperation::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name_);
  if (below_) text << lower_;
  if (above_) text << upper_;
  return text.write(buffer, size);
}

void LimitIntensityOperation::transform(PointRecord& point) {
  // The upper bound is tested first and only one bound acts per point. With lower 300 and upper
  // 200, intensity 250 becomes 200 and is not raised again.
  if (above_ && point.intensity > upper_) {
    point.intensity = upper_;
  } else if (below_ && point.intensity < lower_) {
    point.intensity = lower_;
  }
}

bool IntensityTableOperation::load(const char* file_name, std::string* error) {
  // Starting from the identity keeps unnamed values unchanged, and entries from an earlier load do
  // not linger.
  for (std::uint32_t i = 0; i < 65536; ++i) table_[i] = static_cast<std::uint16_t>(i);
  std::FILE* file = posixplat::fopen_input_file(file_name, nullptr, error);
  if (!file) return false;
  // A longer line is read in pieces, each taken as a line of its own.
  char line[128];
  while (std::fgets(line, sizeof(line), file)) {
    std::uint32_t source = 0, target = 0;
    char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (!read_unsigned(p, source)) continue;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p != ' ' && *p != '\t') continue;
    while (*p == ' ' || *p == '\t') ++p;
    if (!read_unsigned(p, target)) continue;
    // Pairs outside 16 bits are skipped, and a later line for the same source wins. Entries do not
    // chain: "10 20" and "20 30" send 10 to 20, not to 30.
    if (source < 65536 && target < 65536) table_[source] = static_cast<std::uint16_t>(target);
  }
  std::fclose(file);
  file_name_ = file_name;
  return true;
}

int IntensityTableOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << file_name_.c_str()).write(buffer, size);
}

void IntensityTableOperation::transform(PointRecord& point) {
  point.intensity = table_[point.intensity];
}

void CapRgbOperation::transform(PointRecord& point) {
  // Stops before channel 3, so near infrared is not capped.
  for (int c = 0; c < 3; ++c)
    if (point.rgb[c] > 255) point.rgb[c] = 255;
}

const char* ValueFromAttributeOperation::name() const {
  switch (target_) {
    case Target::kIntensity:
      return "-intensity_from_attribute";
    case Target::kPointSource:
      return "-point_source_from_attribute";
    case Target::kUserData:
      return "-user_data_from_attribute";
    case Target::kColour:
      break;
  }
  return "-rgb_from_attribute";
}

int ValueFromAttributeOperation::write_option_text(char* buffer, std::size_t size) const {
  static const char* const kChannels[4] = {"R", "G", "B", "NIR"};
  OptionText text(name());
  // The mask keeps the index inside the array and matches the one in transform, so text and effect
  // name the same channel.
  if (target_ == Target::kColour) text << kChannels[channel_ & 3];
  return (text << index_).write(buffer, size);
}

void ValueFromAttributeOperation::transform(PointRecord& point) {
  double value = attribute_value(point, static_cast<std::int32_t>(index_));
  // Relies on the colour enumerators of PointValue standing at 1 to 4 in channel order: channel 2,
  // blue, becomes 3.
  PointValue field = target_ == Target::kIntensity     ? PointValue::kIntensity
                     : target_ == Target::kPointSource ? PointValue::kPointSource
                     : target_ == Target::kUserData    ? PointValue::kUserData
                                                       : static_cast<PointValue>(1 + (channel_ & 3));
  point_values::store_truncated(point, field, value, overflow_count);
}
