/*
 * Carries out per-point edits that write an extra-bytes attribute or use its value to change z,
 * user data or colour. Attribute access goes through attribute_value and set_attribute_value, so a
 * point without the attribute reads as 0.0 and gets no attribute written. Values that do not fit
 * their target are counted in overflow_count. The two operations fed by text files have a static
 * check that reports bad lines; their own reading later passes over such lines silently. Only the
 * text file operation carries a position from point to point, so its result depends on point order
 * and on reset.
 */
#include "AttributeOperations.h"

#include <cmath>

#include "AttributeValue.h"
#include "OptionText.h"
#include "Quantize.h"

// The names are indexed by the enum value, so their order must stay that of Kind: set, shift,
// multiply.
const char* AttributeArithmeticOperation::name() const {
  static const char* const kNames[] = {"-set_attribute", "-shift_attribute", "-multiply_attribute"};
  return kNames[static_cast<int>(kind_)];
}

int AttributeArithmeticOperation::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name());
  text << index_;
  if (kind_ == Kind::kMultiply) {
    // Written as a float so that the text shows the factor in the precision it was read with, not
    // the extra digits of its double form.
    text << static_cast<float>(value_);
  } else {
    text << value_;
  }
  return text.write(buffer, size);
}

// Works on the scaled value, not the stored one: with scale 0.01 and no offset, a stored 1000
// reads as 10, a shift by 2.5 gives 12.5, and 1250 is stored.
void AttributeArithmeticOperation::transform(PointRecord& point) {
  auto index = static_cast<std::int32_t>(index_);
  double v = value_;
  if (kind_ != Kind::kSet) {
    double old = attribute_value(point, index);
    v = kind_ == Kind::kShift ? old + value_ : old * value_;
  }
  set_attribute_value(point, index, v, overflow_count);
}

const char* AttributeFromFieldOperation::name() const {
  static const char* const kNames[] = {"-attribute_from_user_data", "-attribute_from_intensity",
                                       "-attribute_from_z"};
  return kNames[static_cast<int>(source_)];
}

int AttributeFromFieldOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << index_).write(buffer, size);
}

void AttributeFromFieldOperation::transform(PointRecord& point) {
  double v = source_ == Source::kUserData    ? point.user_data
             : source_ == Source::kIntensity ? point.intensity
                                             : point_fields::z(point);
  set_attribute_value(point, static_cast<std::int32_t>(index_), v, overflow_count);
}

AttributeFromTextFileOperation::AttributeFromTextFileOperation(std::uint32_t index, const char* file_name)
    : index_(index), file_name_(file_name) {
  reset();
}

bool AttributeFromTextFileOperation::check(const char* option, const char* file_name) {
  // A null result accepts the line, so any line holding one number passes.
  return check_number_lines(option, file_name, 1, [](const double*) -> const char* { return nullptr; });
}

int AttributeFromTextFileOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << index_ << file_name_.c_str()).write(buffer, size);
}

// Reopening the file also sets open_ again after transform cleared it at the end of the file. The
// constructor relies on this for the first opening.
void AttributeFromTextFileOperation::reset() {
  TransformOperation::reset();
  open_ = lines_.open(file_name_.c_str());
}

void AttributeFromTextFileOperation::transform(PointRecord& point) {
  if (!open_) return;
  double value;
  // A line that no longer reads (the file changed since it was checked) is skipped.
  while (!lines_.next(&value, 1)) {
    // A failed read with no error text means the end of the file; with an error text it is a bad
    // line, and the loop tries the next one.
    if (lines_.error().empty()) {
      open_ = false;
      return;
    }
  }
  // The number is already consumed here, so a point that lacks the attribute still uses up its
  // line and later points keep their pairing.
  set_attribute_value(point, static_cast<std::int32_t>(index_), value, overflow_count);
}

int ShiftZByAttributeOperation::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name());
  text << index_;
  if (has_factor_) text << factor_;
  return text.write(buffer, size);
}

std::uint32_t ShiftZByAttributeOperation::needed_fields() const {
  return point_fields::kExtraBytes | point_fields::kZ;
}

void ShiftZByAttributeOperation::transform(PointRecord& point) {
  double a = attribute_value(point, static_cast<std::int32_t>(index_));
  if (has_factor_) a *= factor_;
  store_coordinate(point, 2, point_fields::z(point) + a, overflow_count);
}

int ShiftUserDataByAttributeOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << index_ << factor_).write(buffer, size);
}

std::uint32_t ShiftUserDataByAttributeOperation::needed_fields() const {
  return point_fields::kExtraBytes | point_fields::kUserData;
}

void ShiftUserDataByAttributeOperation::transform(PointRecord& point) {
  // The sum is formed in floating point and rounded once: attribute 4, factor 0.3 and user data 10
  // give 11.2, stored as 11.
  double c = attribute_value(point, static_cast<std::int32_t>(index_)) * factor_ + point.user_data;
  store_rounded(c, point.user_data, overflow_count);
}

namespace {
// Returns null for a good line, otherwise the message to report. v holds the key, then red, green
// and blue.
const char* check_palette_line(const double* v) {
  for (int c = 1; c <= 3; ++c)
    if (!is_whole_in(v[c], 255)) return "red, green and blue must be whole numbers from 0 to 255";
  return std::isfinite(v[0]) ? nullptr : "the key must be a number";
}
}  // namespace

bool PaletteOperation::check(const char* option, const char* file_name) {
  return check_number_lines(option, file_name, 4, check_palette_line);
}

PaletteOperation::PaletteOperation(std::uint32_t index, const char* file_name)
    : index_(index), file_name_(file_name) {
  NumberLines lines;
  if (!lines.open(file_name)) return;
  double v[4];
  // The loop goes on after a bad line, which leaves an error text, and ends when a read fails
  // without one.
  while (lines.next(v, 4) || !lines.error().empty()) {
    if (!lines.error().empty() || check_palette_line(v)) continue;
    entries_.push_back({v[0],
                        {static_cast<std::uint8_t>(v[1]), static_cast<std::uint8_t>(v[2]),
                         static_cast<std::uint8_t>(v[3])}});
  }
}

int PaletteOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << index_ << file_name_.c_str()).write(buffer, size);
}

// An absent attribute reads as 0.0, so the point still gets a colour. Values at or beyond the
// first and last keys take those entries directly.
void PaletteOperation::transform(PointRecord& point) {
  if (entries_.empty()) return;
  double a = attribute_value(point, static_cast<std::int32_t>(index_));
  const Entry* best = &entries_.front();
  if (a > entries_.front().key) {
    if (a >= entries_.back().key) {
      best = &entries_.back();
    } else {
      double distance = std::fabs(a - best->key);
      for (const Entry& entry : entries_) {
        double d = std::fabs(a - entry.key);
        // The strict comparison keeps the earlier entry on a tie: with keys 0, 10 and 20, both 14
        // and 15 choose 10.
        if (d < distance) {
          distance = d;
          best = &entry;
        }
      }
    }
  }
  for (int c = 0; c < 3; ++c) point.rgb[c] = best->rgb[c];
}
