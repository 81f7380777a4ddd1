/*
 * Operations that calculate with registers, load them from a point and store them back into it.
 * The arithmetic and constant operations ignore the point they are given. A load copies a field or
 * an extra-bytes attribute into a register, and a store writes a register to a coordinate,
 * attribute or field, passing overflow_count along for values that do not fit. Chain order
 * matters, since a store writes whatever its register holds when it runs. Names and option texts
 * are derived from the same kind, field or target that steers transform.
 */
#include "RegisterOperations.h"

#include "AttributeValue.h"
#include "OptionText.h"
#include "Quantize.h"

const char* RegisterArithmeticOperation::name() const {
  // Indexed by kind_, so the names must stay in the order of Kind.
  static const char* const kNames[] = {"-add_registers", "-subtract_registers", "-multiply_registers",
                                       "-divide_registers"};
  return kNames[static_cast<int>(kind_)];
}

int RegisterArithmeticOperation::write_option_text(char* buffer, std::size_t size) const {
  return (OptionText(name()) << a_ << b_ << c_).write(buffer, size);
}

void RegisterArithmeticOperation::transform(PointRecord&) {
  // c_ may equal a_ or b_: with 6 and 2 in registers 0 and 1, dividing into register 0 leaves 3
  // there.
  double a = registers_[a_], b = registers_[b_];
  switch (kind_) {
    case Kind::kAdd:
      registers_[c_] = a + b;
      break;
    case Kind::kSubtract:
      registers_[c_] = a - b;
      break;
    case Kind::kMultiply:
      registers_[c_] = a * b;
      break;
    case Kind::kDivide:
      // A zero divisor is not caught: 1 / 0 gives infinity, which a later store to intensity
      // clamps to 65535 and counts; 0 / 0 gives NaN, which leaves the field as it was and counts.
      registers_[c_] = a / b;
      break;
  }
}

const char* RegisterConstantOperation::name() const {
  static const char* const kNames[] = {"-set_register", "-shift_register", "-multiply_register"};
  return kNames[static_cast<int>(kind_)];
}

int RegisterConstantOperation::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name());
  text << r_;
  if (kind_ == Kind::kMultiply) {
    // The cast keeps the text short: the float 0.1 prints as 0.1, but widened to double it would
    // print as 0.10000000149011612.
    text << static_cast<float>(value_);
  } else {
    text << value_;
  }
  return text.write(buffer, size);
}

void RegisterConstantOperation::transform(PointRecord&) {
  // Changed in place and not reset between points here, so a shift by 1 with no set or load ahead
  // of it turns 0 into 1, then 2.
  double& r = registers_[r_];
  switch (kind_) {
    case Kind::kSet:
      r = value_;
      break;
    case Kind::kShift:
      r += value_;
      break;
    case Kind::kMultiply:
      r *= value_;
      break;
  }
}

const char* RegisterLoadOperation::name() const {
  // Follows PointValue up to kPointSource. kScannerChannel has no name here, so field_ must not
  // hold it unless attribute_ is set.
  static const char* const kNames[] = {"-register_from_intensity",   "-register_from_red",
                                       "-register_from_green",       "-register_from_blue",
                                       "-register_from_nir",         "-register_from_user_data",
                                       "-register_from_point_source"};
  return attribute_ ? "-register_from_attribute" : kNames[static_cast<int>(field_)];
}

int RegisterLoadOperation::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name());
  if (attribute_) text << index_;
  return (text << r_).write(buffer, size);
}

std::uint32_t RegisterLoadOperation::needed_fields() const {
  // An attribute asks for all the extra-bytes bits, whatever its index.
  return attribute_ ? point_fields::kExtraBytes : point_values::needed(field_);
}

void RegisterLoadOperation::transform(PointRecord& point) {
  registers_[r_] = attribute_ ? attribute_value(point, static_cast<std::int32_t>(index_))
                              : static_cast<double>(point_values::get(point, field_));
}

const char* RegisterStoreOperation::name() const {
  static const char* const kFieldNames[] = {"-intensity_from_register",   "-red_from_register",
                                            "-green_from_register",       "-blue_from_register",
                                            "-nir_from_register",         "-user_data_from_register",
                                            "-point_source_from_register"};
  switch (target_) {
    case Target::kX:
      return "-x_from_register";
    case Target::kY:
      return "-y_from_register";
    case Target::kZ:
      return "-z_from_register";
    case Target::kAttribute:
      return "-attribute_from_register";
    case Target::kField:
      break;
  }
  return kFieldNames[static_cast<int>(field_)];
}

int RegisterStoreOperation::write_option_text(char* buffer, std::size_t size) const {
  OptionText text(name());
  text << r_;
  // The register comes before the attribute index, the reverse of the load option.
  if (target_ == Target::kAttribute) text << index_;
  return text.write(buffer, size);
}

void RegisterStoreOperation::transform(PointRecord& point) {
  double v = registers_[r_];
  switch (target_) {
    case Target::kX:
    case Target::kY:
    case Target::kZ:
      // target_ doubles as the axis number, so kX, kY and kZ must stay 0, 1 and 2. With offset 100
      // and scale 0.01, 101.5 is stored as raw 150.
      store_coordinate(point, static_cast<int>(target_), v, overflow_count);
      break;
    case Target::kAttribute:
      set_attribute_value(point, static_cast<std::int32_t>(index_), v, overflow_count);
      break;
    case Target::kField:
      // Truncates instead of rounding: 200.9 goes into user data as 200, while 300 becomes 255 and
      // counts as one overflow.
      point_values::store_truncated(point, field_, v, overflow_count);
      break;
  }
}
