/*
 * Moves, scales, limits or replaces the coordinates of a point in place. Operations on scaled
 * values compute in double and write back through store_coordinate, which is handed
 * overflow_count. Those on raw values change the integers directly, and their additions wrap
 * around. Only the perturbation carries state from point to point, its seed, so its result depends
 * on the order of the points and on reset.
 */
#include "CoordinateOperations.h"

#include "AttributeValue.h"
#include "OptionText.h"
#include "Quantize.h"
#include "RandomDraw.h"

ShiftMultiplyOperation::ShiftMultiplyOperation(const char* name, unsigned axes, const double add[3],
                                               const double factor[3], std::vector<double> values)
    : name_(name), axes_(axes), values_(std::move(values)) {
  for (int i = 0; i < 3; ++i) {
    add_[i] = add[i];
    factor_[i] = factor[i];
  }
}

int ShiftMultiplyOperation::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name_);
  // The values are kept just for this text; transform uses add_ and factor_, so the two must
  // describe the same change.
  for (double v : values_) text << v;
  return text.write(buffer, size);
}

void ShiftMultiplyOperation::transform(PointRecord& point) {
  for (int axis = 0; axis < 3; ++axis) {
    if (!(axes_ & (1u << axis))) continue;
    // The shift comes before the factor: 10 with add 5 and factor 2 becomes 30, not 25. A pure
    // shift therefore needs factor 1, and a pure scaling add 0.
    store_coordinate(point, axis, (coordinate(point, axis) + add_[axis]) * factor_[axis], overflow_count);
  }
}

RawShiftOperation::RawShiftOperation(const char* name, unsigned axes, const std::int32_t shift[3])
    : name_(name), axes_(axes) {
  for (int i = 0; i < 3; ++i) shift_[i] = shift[i];
}

int RawShiftOperation::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name_);
  // Only the shifts of the selected axes are written, in the order x, y, z.
  for (int axis = 0; axis < 3; ++axis)
    if (axes_ & (1u << axis)) text << shift_[axis];
  return text.write(buffer, size);
}

namespace {
std::int32_t wrapping_add(std::int32_t a, std::int64_t b) {
  // Adding as unsigned avoids the undefined overflow of signed integers: 2147483647 plus 1 gives
  // -2147483648. A negative b works as well, since its conversion is modulo 2 to the 32nd.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
}  // namespace

void RawShiftOperation::transform(PointRecord& point) {
  if (axes_ & 1u) point.X = wrapping_add(point.X, shift_[0]);
  if (axes_ & 2u) point.Y = wrapping_add(point.Y, shift_[1]);
  if (axes_ & 4u) point.Z = wrapping_add(point.Z, shift_[2]);
}

int PerturbOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << rx_ << ry_).write(buffer, size);
}

// 32 bits a draw are enough for offsets across any 32-bit range in both directions.
void PerturbOperation::transform(PointRecord& point) {
  auto offset = [](std::uint32_t r, std::int32_t range) {
    // Widened before negating, because the negative of -2147483648 does not fit 32 bits. A
    // negative range acts like its positive counterpart.
    std::int64_t reach = range < 0 ? -static_cast<std::int64_t>(range) : range;
    // The remainder takes 2 * reach + 1 values, centred on 0: range 5 and draw 23 give 23 % 11 - 5
    // = -4. Range 0 gives offset 0.
    return static_cast<std::int64_t>(r % static_cast<std::uint64_t>(2 * reach + 1)) - reach;
  };
  // X takes the first draw and Y the second, even when a range is 0. Swapping or skipping a draw
  // would change every later offset.
  point.X = wrapping_add(point.X, offset(next_random_draw(seed_), rx_));
  point.Y = wrapping_add(point.Y, offset(next_random_draw(seed_), ry_));
}

int LimitZOperation::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name_);
  // Only the bounds in use are written, the lower one first.
  if (below_) text << lo_;
  if (above_) text << hi_;
  return text.write(buffer, size);
}

void LimitZOperation::transform(PointRecord& point) {
  double z = point_fields::z(point);
  // At most one bound is applied: with lo above hi, a z below lo is raised to lo and not lowered
  // again.
  if (below_ && z < lo_) {
    store_coordinate(point, 2, lo_, overflow_count);
  } else if (above_ && z > hi_) {
    store_coordinate(point, 2, hi_, overflow_count);
  }
}

int LimitRawZOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << lo_ << hi_).write(buffer, size);
}

void LimitRawZOperation::transform(PointRecord& point) {
  if (point.Z < lo_) {
    point.Z = lo_;
  } else if (point.Z > hi_) {
    point.Z = hi_;
  }
}

const char* CoordinateFromAttributeOperation::name() const {
  // Indexed by axis_, which must be 0, 1 or 2.
  static const char* const kNames[3] = {"-x_from_attribute", "-y_from_attribute", "-z_from_attribute"};
  return kNames[axis_];
}

int CoordinateFromAttributeOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << index_).write(buffer, size);
}

void CoordinateFromAttributeOperation::transform(PointRecord& point) {
  // The attribute's value is taken as a scaled coordinate, so it is converted to the raw integer
  // when stored.
  store_coordinate(point, axis_, attribute_value(point, static_cast<std::int32_t>(index_)), overflow_count);
}
