/*
 * Changes small point fields in place, reading and writing them through point_values so that one
 * class serves several fields. The operations that write option text start from their name and add
 * their stored parameters. The table operation does its file work once, in the constructor,
 * leaving one lookup per point.
 */
#include "FieldValueOperations.h"

#include "NumberLines.h"
#include "OptionText.h"

int SetValueOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name_) << value_).write(buffer, size);
}

void SetValueOperation::transform(PointRecord& point) {
  point_values::set(point, field_, value_);
}

MultiplyValuesOperation::MultiplyValuesOperation(const char* name, PointValue first, int count,
                                                 const float* factors)
    : name_(name), first_(first), count_(count) {
  // The factors are copied into an array of three, so count must not exceed 3.
  for (int i = 0; i < count; ++i) factors_[i] = factors[i];
}

int MultiplyValuesOperation::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name_);
  for (int i = 0; i < count_; ++i) text << factors_[i];
  return text.write(buffer, size);
}

void MultiplyValuesOperation::transform(PointRecord& point) {
  for (int i = 0; i < count_; ++i) {
    // Counts on the fields from first_ on being consecutive enumerators of PointValue.
    auto field = static_cast<PointValue>(static_cast<int>(first_) + i);
    float v = static_cast<float>(point_values::get(point, field)) * factors_[i];
    // Passes overflow_count along with the unclamped product.
    point_values::store_truncated(point, field, v, overflow_count);
  }
}

int ReplaceValueOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name_) << from_ << to_).write(buffer, size);
}

void ReplaceValueOperation::transform(PointRecord& point) {
  if (point_values::get(point, field_) == from_) point_values::set(point, field_, to_);
}

namespace {
double table_size(PointValue field) {
  return field == PointValue::kUserData ? 256.0 : 65536.0;
}
}  // namespace

bool ValueTableOperation::check(const char* option, PointValue field, const char* file_name) {
  // The highest allowed number: 255 for user data, 65535 otherwise.
  double limit = table_size(field) - 1;
  return check_number_lines(option, file_name, 2, [limit](const double* v) -> const char* {
    return is_whole_in(v[0], limit) && is_whole_in(v[1], limit) ? nullptr : "a value is out of range";
  });
}

ValueTableOperation::ValueTableOperation(const char* name, PointValue field, const char* file_name)
    : name_(name), field_(field), table_(new std::uint16_t[65536]), file_name_(file_name) {
  double limit = table_size(field) - 1;
  // Starts as the identity, so unnamed values map to themselves, also when the file does not open.
  for (std::uint32_t i = 0; i < 65536; ++i) table_[i] = static_cast<std::uint16_t>(i);
  NumberLines lines;
  if (!lines.open(file_name)) return;
  double v[2];
  // An unreadable line sets an error but does not end the loop; it is skipped. When two lines name
  // the same value, the later one wins.
  while (lines.next(v, 2) || !lines.error().empty())
    if (lines.error().empty() && is_whole_in(v[0], limit) && is_whole_in(v[1], limit))
      table_[static_cast<std::uint32_t>(v[0])] = static_cast<std::uint16_t>(v[1]);
}

int ValueTableOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name_) << file_name_.c_str()).write(buffer, size);
}

void ValueTableOperation::transform(PointRecord& point) {
  // The table has 65536 entries for user data too, so one indexing form fits both sizes.
  point_values::set(point, field_, table_[point_values::get(point, field_)]);
}

void CopyValueOperation::transform(PointRecord& point) {
  point_values::set(point, to_, point_values::get(point, from_));
}
