// The transform options: one entry per option name, each with the values it reads,
// its usage line and the function that builds its operation; the argument loop of
// PointTransform::parse and the usage text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AttributeOperations.h"
#include "ClassificationOperations.h"
#include "ColourOperations.h"
#include "CoordinateOperations.h"
#include "FieldValueOperations.h"
#include "FlagOperations.h"
#include "MatrixOperation.h"
#include "OptionArguments.h"
#include "PointTransform.h"
#include "RegisterOperations.h"
#include "RotationOperations.h"
#include "ScanTimeOperations.h"
#include "SetPointSourceOperation.h"
#include "ValueOperations.h"

namespace {

// Declared ahead because the types refer to each other: ParseState points to the table row in use,
// and each row holds a function that takes a ParseState.
struct TransformOption;

// What one run of PointTransform::parse shares with the build functions. A single object lives
// through the whole argument loop; args is moved to each option in turn and option follows it, so
// a build function finds its values and its own table row here and keeps nothing between calls.
struct ParseState {
  PointTransform& transform;
  OptionArguments args;
  // Null until the loop finds its first option. The build functions read option->name without a
  // test, for messages and operation names, so they may run only after parse has set this.
  const TransformOption* option = nullptr;

  // The common last step of the build functions. It passes on a newly allocated operation with the
  // change bits it brings, and its constant true lets a builder end with one return statement. The
  // pointer is neither kept nor deleted here. Operations join the transform in the order of these
  // calls, which is the order of the options on the command line.
  bool add(TransformOperation* operation, std::uint32_t change_mask = 0) {
    // The bits are merged for the transform as a whole and not stored with the operation, so a
    // builder must state them here or they are lost. The default of 0 adds none.
    transform.add_change_mask(change_mask);
    // The raw pointer leaves this code here; no builder touches its operation after this call.
    transform.append_operation(operation);
    return true;
  }
};

using Build = bool (*)(ParseState&);

// One row of the option table. parse looks up the row by name, checks the number of values, then
// calls build; usage prints name and usage from the same row, so a new option needs just a row and
// a build function.
struct TransformOption {
  const char* name;
  // Must agree with what the build function reads: parse checks this count first, and builders
  // then ask for values 1 up to this number without a test of their own. A row for a function that
  // calls text(2) must therefore say at least 2.
  int values;         // number of value arguments
  // Serves twice: it goes to the check of the value count and is printed by usage().
  const char* usage;  // the values and what the option does
  // Returns false when a value is unreadable or out of range, which makes parse stop and return
  // false.
  Build build;
  // The initializer lets table rows leave this out, so only the rows that want prefix matching
  // mention it.
  bool prefix = false;  // matches every argument that begins with the name
};

// Indexed by the axis number 0, 1 or 2 that the templates below take, so the order x, y, z must
// stay.
constexpr std::uint32_t kAxisMask[3] = {PointTransform::kChangesX, PointTransform::kChangesY,
                                        PointTransform::kChangesZ};

// -shift_x, -shift_then_multiply_x, -multiply_x and their y and z forms. A factor
// of 1 alone changes nothing and sets no change bit.
template <int Axis, bool Shift, bool Factor>
bool axis_option(ParseState& s) {
  // Both start neutral, so a form that reads just one of them leaves the other without effect:
  // '-multiply_x 2' gives d = 0 and f = 2, and '-shift_x 5' gives d = 5 and f = 1.
  double d = 0.0, f = 1.0;
  // Shift and Factor are fixed for each table row, so one of the three reads is used for a given
  // option: both values, the shift alone, or the factor alone. When both are read, the shift comes
  // first.
  bool read = Shift && Factor ? s.args.values(d, f) : Shift ? s.args.values(d) : s.args.values(f);
  if (!read) return false;
  // The other two axes keep a shift of 0 and a factor of 1.
  double add[3] = {}, factor[3] = {1.0, 1.0, 1.0};
  add[Axis] = d;
  factor[Axis] = f;
  // Holds just the numbers the option was given, in their order on the command line:
  // '-shift_then_multiply_x 5 2' gives {5, 2}, while '-multiply_x 2' gives {2} and not the neutral
  // shift.
  std::vector<double> values;
  if (Shift) values.push_back(d);
  if (Factor) values.push_back(f);
  // The condition groups as (Shift || f != 1.0). A form with a shift sets the bit even for a shift
  // of 0; for a pure factor, 1 gives no bit and 2 gives the bit of the axis.
  std::uint32_t mask = Shift || f != 1.0 ? kAxisMask[Axis] : 0;
  // The second argument is a set of axes with one bit each: 1 for x, 2 for y, 4 for z. The
  // three-axis form below passes 7, which is all of them.
  return s.add(new ShiftMultiplyOperation(s.option->name, 1u << Axis, add, factor, values), mask);
}

// -shift_xyz (also made by -similarity_3d with three numbers, then without change
// bits) and -multiply_xyz: a bit for each axis whose value changes something.
bool xyz_operation(ParseState& s, const char* name, bool shift, const double v[3], bool with_mask) {
  // Stand in for whichever half the option does not give: a shift goes with factors of 1, a
  // multiplication with shifts of 0.
  const double none[3] = {0.0, 0.0, 0.0}, one[3] = {1.0, 1.0, 1.0};
  std::uint32_t mask = 0;
  // A value counts as a change when it differs from the neutral one, 0 for a shift and 1 for a
  // factor. '-shift_xyz 0 0 5' sets the z bit alone, and so does '-multiply_xyz 1 1 2'.
  for (int axis = 0; axis < 3; ++axis)
    if (with_mask && v[axis] != (shift ? 0.0 : 1.0)) mask |= kAxisMask[axis];
  // The operation covers all three axes even where a value is neutral; only the change mask is
  // narrowed. The braced list repeats the three numbers as the option's own values, as the vector
  // in axis_option does.
  return s.add(new ShiftMultiplyOperation(name, 7u, shift ? v : none, shift ? one : v, {v[0], v[1], v[2]}),
               mask);
}

// Shift selects the meaning of the three numbers: shifts for true, factors for false.
template <bool Shift>
bool xyz_option(ParseState& s) {
  // Left unset on purpose of speed or not, it is read only after values() has filled all three and
  // returned true.
  double v[3];
  if (!s.args.values(v[0], v[1], v[2])) return false;
  return xyz_operation(s, s.option->name, Shift, v, true);
}

// Axis picks the array element, the axis bit and the change bit together, so the three cannot
// disagree. The shift is a whole number in raw units, not a distance in coordinates.
template <int Axis>
bool shift_raw_option(ParseState& s) {
  // The two axes that are not read stay 0. The change bit is set without a look at the number, so
  // '-shift_raw_x 0' still counts as a change of x, unlike a 0 in -shift_raw_xyz.
  std::int32_t shift[3] = {};
  if (!s.args.values(shift[Axis])) return false;
  return s.add(new RawShiftOperation(s.option->name, 1u << Axis, shift), kAxisMask[Axis]);
}

// The three-axis form decides the change bits axis by axis: '-shift_raw_xyz 0 0 7' reports z
// alone, although the operation is built for all three axes.
bool shift_raw_xyz_option(ParseState& s) {
  std::int32_t shift[3];
  if (!s.args.values(shift[0], shift[1], shift[2])) return false;
  std::uint32_t mask = 0;
  for (int axis = 0; axis < 3; ++axis)
    if (shift[axis] != 0) mask |= kAxisMask[axis];
  return s.add(new RawShiftOperation("-shift_raw_xyz", 7u, shift), mask);
}

// A range of 0 leaves its coordinate where it is and sets no bit, so '-perturb_raw_xy 0 5' reports
// a change of y only.
bool perturb_option(ParseState& s) {
  std::int32_t rx = 0, ry = 0;
  if (!s.args.values(rx, ry)) return false;
  return s.add(new PerturbOperation(rx, ry),
               (rx != 0 ? PointTransform::kChangesX : 0) | (ry != 0 ? PointTransform::kChangesY : 0));
}

// The two true arguments switch on the lower and the upper bound. The change bit is set for
// whatever bounds are given, because only the points decide whether a z is really moved.
bool limit_z_option(ParseState& s) {
  double lo = 0.0, hi = 0.0;
  if (!s.args.values(lo, hi)) return false;
  return s.add(new LimitZOperation("-limit_z", true, lo, true, hi), PointTransform::kChangesZ);
}

// One number serves as either bound. It is passed in both places and the flags say which one is in
// force: '-limit_z_below 10' gives (true, 10, false, 10), and '-limit_z_above 10' gives (false,
// 10, true, 10).
template <bool Below>
bool limit_z_one_option(ParseState& s) {
  double v = 0.0;
  if (!s.args.values(v)) return false;
  return s.add(new LimitZOperation(s.option->name, Below, v, !Below, v), PointTransform::kChangesZ);
}

// The bounds are read as whole numbers because they are compared with the stored raw Z; -limit_z
// takes real numbers for the coordinate instead.
bool limit_raw_z_option(ParseState& s) {
  std::int32_t lo = 0, hi = 0;
  if (!s.args.values(lo, hi)) return false;
  return s.add(new LimitRawZOperation(lo, hi), PointTransform::kChangesZ);
}

// Axis chooses both the coordinate that is written and the change bit, so a table row has to name
// it only once.
template <int Axis>
bool coordinate_from_attribute_option(ParseState& s) {
  std::uint32_t index = 0;
  if (!s.args.values(index)) return false;
  return s.add(new CoordinateFromAttributeOperation(Axis, index), kAxisMask[Axis]);
}

// The angle is checked before the centre is read.
template <int First, int Second>
bool turn_option(ParseState& s) {
  // c1 belongs to the axis First and c2 to Second: '-turn_in_xz_plane 90 10 20' turns about x =
  // 10, z = 20, and sets the change bits of x and z but not y.
  double angle = 0.0, c1 = 0.0, c2 = 0.0;
  // Values are numbered from 1, the argument right after the option name. They are fetched one at
  // a time here so that the angle can be refused before the other two are looked at.
  if (!s.args.get(1, angle)) return false;
  if (angle == 0.0) return s.args.fail("'%s' needs an angle other than 0", s.option->name);
  if (!s.args.get(2, c1) || !s.args.get(3, c2)) return false;
  return s.add(new TurnOperation(First, Second, angle, c1, c2), kAxisMask[First] | kAxisMask[Second]);
}

// Reads up to max numbers joined by commas from one argument; returns how many.
int read_joined(const char* text, double* values, int max) {
  // Counts the numbers read so far and is also the next free place in values. The result lies
  // between 0 and max: "1,2,3" gives 3, "1,2," gives 2, and a text without a leading number gives
  // 0.
  int count = 0;
  // Reading stops at max even if more numbers follow. A caller that must notice an extra number
  // passes a max one higher than it wants, as apply_matrix_option does.
  while (count < max) {
    char* end = nullptr;
    // strtod skips leading white space and leaves end at the first character it did not use. When
    // it finds no number it returns 0 with end equal to text; that 0 is stored but not counted, so
    // callers must rely on the count and not on the contents.
    values[count] = std::strtod(text, &end);
    if (end == text) break;
    ++count;
    // Something other than a comma ends the list, be it the end of the text or a stray character.
    // The number before it still counts, so "5abc" gives 1.
    if (*end != ',') break;
    // Steps over the comma. Without this the next strtod would start on the comma, find no number
    // and end the list after one value.
    text = end + 1;
  }
  return count;
}

// All numbers come in one argument, so the table row asks for one value and the count inside it
// chooses the form: seven for a similarity, three for a shift.
bool similarity_3d_option(ParseState& s) {
  // With three numbers only the first three places are filled, and xyz_operation reads no further
  // than that.
  double v[7];
  int count = read_joined(s.args.text(1), v, 7);
  // The operation is made under the name -shift_xyz, since it is a plain shift from here on. The
  // last argument turns the change bits off, so this route adds none, whereas -shift_xyz itself
  // does.
  if (count == 3) return xyz_operation(s, "-shift_xyz", true, v, false);
  // Other counts, 0 when nothing could be read included, are refused, so the constructor below
  // sees seven filled numbers.
  if (count != 7)
    return s.args.fail("'%s' needs seven numbers tx,ty,tz,rx,ry,rz,s or three dx,dy,dz", s.option->name);
  return s.add(new Similarity3dOperation(v));
}

// Has no short form: fewer than four numbers are an error.
bool similarity_2d_option(ParseState& s) {
  double v[4];
  int count = read_joined(s.args.text(1), v, 4);
  if (count != 4) return s.args.fail("'%s' needs four numbers scale,angle,tx,ty", s.option->name);
  return s.add(new Similarity2dOperation(v));
}

// The shift and factor options of the intensity and the scan angle.
template <class Operation, bool Offset, bool Factor>
bool shift_factor_option(ParseState& s) {
  // Operation must have a constructor taking the name, the offset, the factor and the two flags.
  // The table uses this template with the operations for the intensity and for the scan angle. The
  // starting values 0 and 1 have no effect, so they are harmless where the option does not supply
  // them.
  float offset = 0.0f, factor = 1.0f;
  // The same choice among three reads as in axis_option, here in float: both, the offset alone, or
  // the factor alone.
  bool ok = Offset && Factor ? s.args.values(offset, factor)
            : Offset         ? s.args.values(offset)
                             : s.args.values(factor);
  if (!ok) return false;
  // The two flags tell the operation which numbers the option really gave, which the neutral
  // values alone could not show: '-shift_intensity 0' and a missing offset both leave 0.
  return s.add(new Operation(s.option->name, offset, factor, Offset, Factor));
}

// The number is read into 32 bits and tested before it is narrowed to 16. Without the test 65536
// would become 0 and 65537 would become 1 in the cast.
bool set_intensity_option(ParseState& s) {
  std::uint32_t v = 0;
  if (!s.args.values(v) || !s.args.at_most(v, 65535)) return false;
  return s.add(new SetIntensityOperation(static_cast<std::uint16_t>(v)));
}

// Each bound must fit 16 bits before either cast is made; the tests run from left to right and
// stop at the first that fails.
bool limit_intensity_option(ParseState& s) {
  std::uint32_t lower = 0, upper = 0;
  if (!s.args.values(lower, upper) || !s.args.at_most(lower, 65535) || !s.args.at_most(upper, 65535))
    return false;
  return s.add(new LimitIntensityOperation("-limit_intensity", true, static_cast<std::uint16_t>(lower), true,
                                           static_cast<std::uint16_t>(upper)));
}

// Uses the flags like limit_z_one_option: the same bound goes into both places, and Below decides
// whether it acts as the lower or the upper one.
template <bool Below>
bool limit_intensity_one_option(ParseState& s) {
  std::uint32_t v = 0;
  if (!s.args.values(v) || !s.args.at_most(v, 65535)) return false;
  // The cast keeps the value because at_most has limited it to 65535.
  auto bound = static_cast<std::uint16_t>(v);
  return s.add(new LimitIntensityOperation(s.option->name, Below, bound, !Below, bound));
}

// The table is loaded while the options are parsed, so an unreadable file stops the run of parse
// before an operation is added.
bool intensity_table_option(ParseState& s) {
  const char* file_name = s.args.text(1);
  // Held by a unique_ptr because load can fail: the return in that case then frees the operation.
  auto operation = std::make_unique<IntensityTableOperation>();
  std::string error;
  if (!operation->load(file_name, &error)) {
    return s.args.fail("cannot open the intensity table file '%s' of '%s': %s", file_name, s.option->name,
                       error.c_str());
  }
  // add() takes a plain pointer, so the unique_ptr must give the operation up; with get() it would
  // delete the operation that has just been appended.
  return s.add(operation.release());
}

// Takes no values. The colour bit is set for the option as such, whether or not a point has a
// channel above 255.
bool cap_rgb_option(ParseState& s) {
  return s.add(new CapRgbOperation, PointTransform::kChangesRgb);
}

// Channel matters for the colour target, where the table uses 0 for red, 1 for green, 2 for blue
// and 3 for near infrared. Rows with another target leave it at 0.
template <ValueFromAttributeOperation::Target Target, std::uint32_t Channel = 0>
bool value_from_attribute_option(ParseState& s) {
  std::uint32_t index = 0;
  if (!s.args.values(index)) return false;
  return s.add(new ValueFromAttributeOperation(Target, index, Channel));
}

// ---- registers

// Every register number must be below 16.
bool registers_valid(ParseState& s, std::initializer_list<std::uint32_t> numbers) {
  // Tests the numbers in the order given and reports the first that is too high: '-add_registers 3
  // 16 2' names register 16. Only the upper end needs a test, since the numbers are unsigned.
  for (std::uint32_t r : numbers)
    if (r >= PointTransform::kRegisterCount)
      return s.args.fail("register %u of '%s' does not exist (0 to 15)", r, s.option->name);
  return true;
}

// a and b are the sources and c receives the result. The register tests come before the operation
// is made, so it is not built with a number of 16 or more.
template <RegisterArithmeticOperation::Kind Kind>
bool register_arithmetic_option(ParseState& s) {
  std::uint32_t a = 0, b = 0, c = 0;
  if (!s.args.values(a, b, c) || !registers_valid(s, {a, b, c})) return false;
  // The register builders all take registers() from the same transform; that is how a value put
  // into a register by one option can be used by a later one.
  return s.add(new RegisterArithmeticOperation(Kind, s.transform.registers(), a, b, c));
}

// A factor is read as float, a value to set or add as double. Both are then passed as double, so a
// factor keeps only float precision: 0.1 arrives as about 0.10000000149.
template <RegisterConstantOperation::Kind Kind>
bool register_constant_option(ParseState& s) {
  using K = RegisterConstantOperation::Kind;
  std::uint32_t r = 0;
  double value = 0.0;
  float factor = 0.0f;
  // The braces of the choice matter less than its types: each branch calls values() with a
  // different variable, and the one not read stays 0 and is not used below.
  bool read = Kind == K::kMultiply ? s.args.values(r, factor) : s.args.values(r, value);
  if (!read || !registers_valid(s, {r})) return false;
  return s.add(
      new RegisterConstantOperation(Kind, s.transform.registers(), r, Kind == K::kMultiply ? factor : value));
}

// Field is fixed by the table row, so the command line supplies just the number of the register
// that is filled.
template <PointValue Field>
bool register_from_field_option(ParseState& s) {
  std::uint32_t r = 0;
  if (!s.args.values(r) || !registers_valid(s, {r})) return false;
  return s.add(new RegisterLoadOperation(Field, s.transform.registers(), r));
}

// The attribute index comes first and the register second, the reverse of
// -attribute_from_register. Only r is tested against the register count; index is not a register
// number.
bool register_from_attribute_option(ParseState& s) {
  std::uint32_t index = 0, r = 0;
  if (!s.args.values(index, r) || !registers_valid(s, {r})) return false;
  // The type of the first argument picks the constructor: an unsigned index here, a PointValue in
  // register_from_field_option.
  return s.add(new RegisterLoadOperation(index, s.transform.registers(), r));
}

// Field has a meaning only with the target kField. Rows for x, y and z leave it at its default,
// which is there to fill the place.
template <RegisterStoreOperation::Target Target, PointValue Field = PointValue::kIntensity>
bool register_store_option(ParseState& s) {
  using T = RegisterStoreOperation::Target;
  std::uint32_t r = 0;
  if (!s.args.values(r) || !registers_valid(s, {r})) return false;
  // Only the three coordinate targets have a change bit here; a kField target adds 0.
  std::uint32_t mask = Target == T::kX   ? PointTransform::kChangesX
                       : Target == T::kY ? PointTransform::kChangesY
                       : Target == T::kZ ? PointTransform::kChangesZ
                                         : 0;
  return s.add(new RegisterStoreOperation(Target, s.transform.registers(), r, Field), mask);
}

// Reads the register first and the attribute index second, following the order of the usage line.
bool attribute_from_register_option(ParseState& s) {
  std::uint32_t r = 0, index = 0;
  if (!s.args.values(r, index) || !registers_valid(s, {r})) return false;
  // The field argument is a filler, needed because the index comes after it in the constructor.
  return s.add(new RegisterStoreOperation(RegisterStoreOperation::Target::kAttribute, s.transform.registers(),
                                          r, PointValue::kIntensity, index));
}

// ---- extra-bytes attributes

template <AttributeArithmeticOperation::Kind Kind>
bool attribute_arithmetic_option(ParseState& s) {
  // Reads the index, then either a float factor or a double value; the choice depends on Kind
  // alone and so is the same each time for a given option.
  std::uint32_t index = 0;
  double value = 0.0;
  float factor = 0.0f;
  bool multiply = Kind == AttributeArithmeticOperation::Kind::kMultiply;
  if (!(multiply ? s.args.values(index, factor) : s.args.values(index, value))) return false;
  // Mixing float and double in the choice gives a double, so the operation receives one type for
  // all kinds.
  return s.add(new AttributeArithmeticOperation(Kind, index, multiply ? factor : value));
}

// Source is fixed by the table row; the only value read is the index of the attribute to be
// written.
template <AttributeFromFieldOperation::Source Source>
bool attribute_from_field_option(ParseState& s) {
  std::uint32_t index = 0;
  if (!s.args.values(index)) return false;
  return s.add(new AttributeFromFieldOperation(Source, index));
}

// The file is checked before the operation is made, so a file that fails the check ends parse at
// the option that names it. check() is given the option name but its result is returned as plain
// false, without a call of fail() here.
bool attribute_from_text_file_option(ParseState& s) {
  std::uint32_t index = 0;
  if (!s.args.values(index)) return false;
  const char* file_name = s.args.text(2);
  if (!AttributeFromTextFileOperation::check(s.option->name, file_name)) return false;
  return s.add(new AttributeFromTextFileOperation(index, file_name));
}

// Works in the same steps as -attribute_from_text_file: index, file name, check, and only then the
// operation. The file name is value 2 because the index comes before it.
bool palette_option(ParseState& s) {
  std::uint32_t index = 0;
  if (!s.args.values(index)) return false;
  const char* file_name = s.args.text(2);
  if (!PaletteOperation::check(s.option->name, file_name)) return false;
  return s.add(new PaletteOperation(index, file_name));
}

// One function for both forms. Without Factor the factor stays 1, passes the test for 0 and is
// handed on with the flag false, so the operation can tell '1 not given' from '1 given'.
template <bool Factor>
bool shift_z_by_attribute_option(ParseState& s) {
  std::uint32_t index = 0;
  float factor = 1.0f;
  if (!(Factor ? s.args.values(index, factor) : s.args.values(index))) return false;
  // Tested after the read has succeeded, so an unreadable factor is reported as such and not as a
  // 0.
  if (factor == 0.0f) return s.args.fail("'%s' needs a factor other than 0", s.option->name);
  return s.add(new ShiftZByAttributeOperation(index, Factor, factor), PointTransform::kChangesZ);
}

// The factor is a required value, so its starting 0 never reaches the operation unless the command
// line says 0.
bool shift_user_data_by_attribute_option(ParseState& s) {
  std::uint32_t index = 0;
  float factor = 0.0f;
  if (!s.args.values(index, factor)) return false;
  return s.add(new ShiftUserDataByAttributeOperation(index, factor));
}

// ---- classification

// Reads an unsigned value no greater than the limit.
bool bounded(ParseState& s, int k, std::uint32_t& value, std::uint32_t limit) {
  // k counts the values from 1. The && matters: the limit is tested only when get() has stored a
  // value.
  return s.args.get(k, value) && s.args.at_most(value, limit);
}

// A class must fit one byte, hence 255; this keeps the cast from turning 256 into 0. The rows for
// this function allow prefix matching, so s.option may stand for a longer spelling of the name.
bool set_classification_option(ParseState& s) {
  std::uint32_t c = 0;
  if (!bounded(s, 1, c, 255)) return false;
  return s.add(new SetClassificationOperation(static_cast<std::uint8_t>(c)));
}

// a is the class to look for and b the one that replaces it. Both are tested in this order before
// either is narrowed to a byte.
bool replace_classification_option(ParseState& s) {
  std::uint32_t a = 0, b = 0;
  if (!bounded(s, 1, a, 255) || !bounded(s, 2, b, 255)) return false;
  return s.add(
      new ReplaceClassificationOperation(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)));
}

template <ClassIfOperation::Source Source, ClassIfOperation::Test Test>
bool class_if_option(ParseState& s) {
  using S = ClassIfOperation::Source;
  // Number of the value last read; it is raised before each read because the options differ in
  // length. For '-class_if_attribute_between 2 1.5 3 6' value 1 is the index 2, values 2 and 3 are
  // the bounds 1.5 and 3, and value 4 is class 6. For '-class_if_z_below 10 2' value 1 is the
  // bound and value 2 the class.
  int k = 0;
  std::uint32_t index = 0, c = 0;
  if (Source == S::kAttribute && !s.args.get(++k, index)) return false;
  // For a test with one bound the second stays 0 and is passed on with it, so the operation has to
  // go by Test and not by the number.
  double bounds[2] = {0.0, 0.0};
  // Two rounds for kBetween, one for the other tests. The counts in the table rows follow from
  // this: bounds plus one for the class, plus one more for an attribute index.
  for (int i = 0; i < (Test == ClassIfOperation::Test::kBetween ? 2 : 1); ++i) {
    // An intensity bound must be a whole number from 0 to 65535, while a z or attribute bound may
    // be fractional or negative. Both end up as double, which holds each 16-bit value exactly.
    if (Source == S::kIntensity) {
      std::uint32_t v = 0;
      if (!bounded(s, ++k, v, 65535)) return false;
      bounds[i] = v;
    } else if (!s.args.get(++k, bounds[i])) {
      return false;
    }
  }
  // The class is the last value in every form, so k now equals the count of values in the table
  // row.
  if (!bounded(s, ++k, c, 255)) return false;
  return s.add(new ClassIfOperation(Source, Test, index, bounds[0], bounds[1], static_cast<std::uint8_t>(c)));
}

// No values to read, hence nothing that can fail; Kind alone tells the copies apart.
template <ClassificationCopyOperation::Kind Kind>
bool classification_copy_option(ParseState& s) {
  return s.add(new ClassificationCopyOperation(Kind));
}

// ---- flags, returns, scanner channel

template <PointBits Bits>
bool set_bits_option(ParseState& s) {
  // The highest value comes from bits_limit for the field in question, so this one function serves
  // single flags as well as the wider return and channel fields.
  std::uint32_t v = 0;
  if (!bounded(s, 1, v, bits_limit(Bits))) return false;
  return s.add(new SetBitsOperation(Bits, v));
}

template <PointBits Bits>
bool replace_bits_option(ParseState& s) {
  // Both numbers are tested against the limit of the same field: a value to be replaced that the
  // field cannot hold is refused like a new value that does not fit.
  std::uint32_t a = 0, b = 0;
  if (!bounded(s, 1, a, bits_limit(Bits)) || !bounded(s, 2, b, bits_limit(Bits))) return false;
  return s.add(new ReplaceBitsOperation(Bits, a, b));
}

bool fix_zero_returns_option(ParseState& s) {
  return s.add(new FixZeroReturnsOperation);
}

// Pack selects the direction: true puts the scanner channel into the point source ID, false takes
// it out again.
template <bool Pack>
bool scanner_channel_pack_option(ParseState& s) {
  return s.add(new ScannerChannelPackOperation(Pack));
}

// ---- plain field values

template <PointValue From, PointValue To>
bool copy_value_option(ParseState& s) {
  // From comes before To, the reverse of most option names: -nir_from_red is the row with <kRed,
  // kNir>.
  return s.add(new CopyValueOperation(s.option->name, From, To));
}

// Limit is written in the table row beside the field and must not exceed what that field can hold,
// since the value is passed on in 32 bits without a cast here.
template <PointValue Field, std::uint32_t Limit>
bool set_value_option(ParseState& s) {
  std::uint32_t v = 0;
  if (!bounded(s, 1, v, Limit)) return false;
  return s.add(new SetValueOperation(s.option->name, Field, v));
}

// The value looked for and its replacement share one limit, as both must be possible contents of
// the field.
template <PointValue Field, std::uint32_t Limit>
bool replace_value_option(ParseState& s) {
  std::uint32_t a = 0, b = 0;
  if (!bounded(s, 1, a, Limit) || !bounded(s, 2, b, Limit)) return false;
  return s.add(new ReplaceValueOperation(s.option->name, Field, a, b));
}

// Count is 1 for a single field or 3 for red, green and blue together, where First is kRed. It
// must not be greater than 3, the size of f.
template <PointValue First, int Count>
bool multiply_values_option(ParseState& s) {
  // With a Count of 1 only f[0] is read and the other two stay at the neutral 1.
  float f[3] = {1.0f, 1.0f, 1.0f};
  bool read = Count == 3 ? s.args.values(f[0], f[1], f[2]) : s.args.values(f[0]);
  if (!read) return false;
  return s.add(new MultiplyValuesOperation(s.option->name, First, Count, f));
}

// The check is given the field as well as the file name, and it comes before the operation is
// made, so a refused file adds nothing.
template <PointValue Field>
bool value_table_option(ParseState& s) {
  const char* file_name = s.args.text(1);
  if (!ValueTableOperation::check(s.option->name, Field, file_name)) return false;
  return s.add(new ValueTableOperation(s.option->name, Field, file_name));
}

// The limit of 65535 makes the cast to 16 bits exact. Its table row also accepts longer names that
// begin with -set_point_source.
bool set_point_source_option(ParseState& s) {
  std::uint32_t v = 0;
  if (!bounded(s, 1, v, 65535)) return false;
  return s.add(new SetPointSourceOperation(static_cast<std::uint16_t>(v)));
}

// ---- scan angle, GPS time, bins, axes

bool set_scan_angle_option(ParseState& s) {
  // The two ends of the range are themselves allowed. They are tested separately so that the
  // message can name the limit that was passed.
  float angle = 0.0f;
  if (!s.args.values(angle)) return false;
  if (angle < kLowestScanAngle)
    return s.args.fail("scan angle %g of '%s' is below %g", angle, s.option->name, kLowestScanAngle);
  if (angle > kHighestScanAngle)
    return s.args.fail("scan angle %g of '%s' is above %g", angle, s.option->name, kHighestScanAngle);
  return s.add(new SetScanAngleOperation(angle));
}

// The conversion to time of week has no value: its table row says 0 and the && skips the read,
// which would otherwise ask for an argument that belongs to the next option. value then stays 0.
template <GpsTimeOperation::Kind Kind>
bool gps_time_option(ParseState& s) {
  double value = 0.0;
  if (Kind != GpsTimeOperation::Kind::kAdjustedToWeek && !s.args.values(value)) return false;
  return s.add(new GpsTimeOperation(Kind, value));
}

// Gets its operation ready made from a GpsTimeOperation function that takes the week number, in
// place of a Kind and a value as above.
bool week_to_adjusted_option(ParseState& s) {
  std::uint32_t week = 0;
  if (!s.args.values(week)) return false;
  return s.add(GpsTimeOperation::week_to_adjusted(week));
}

// The limit keeps the divisor within a signed 32-bit number, so it can be used with the signed raw
// Z without changing its sign.
bool z_bins_option(ParseState& s) {
  std::uint32_t divisor = 0;
  if (!bounded(s, 1, divisor, INT32_MAX)) return false;
  // bounded() sets only the upper end, so 0 needs a test of its own before it can become a
  // divisor.
  if (divisor == 0) return s.args.fail("'%s' needs a divisor other than 0", s.option->name);
  return s.add(new BinsOperation(BinsOperation::Kind::kPointSourceFromZ, divisor));
}

// Real is the type the divisor is read in: float for the scan angle and double for the GPS time.
template <BinsOperation::Kind Kind, class Real>
bool real_bins_option(ParseState& s) {
  Real divisor = 0;
  if (!s.args.values(divisor)) return false;
  // Written as 'not above 0' instead of 'at most 0' so that a NaN is refused too; a NaN compares
  // false both ways and would pass the simpler test.
  if (!(divisor > 0))
    return s.args.fail("'%s' needs a divisor above 0, not %g", s.option->name, double{divisor});
  return s.add(new BinsOperation(Kind, divisor));
}

// A and B are axis numbers, 0 for x, 1 for y and 2 for z, and come wholly from the table row.
template <int A, int B>
bool swap_axes_option(ParseState& s) {
  return s.add(new SwapAxesOperation(A, B));
}

template <bool Intensity>
bool z_from_field_option(ParseState& s) {
  return s.add(new ZFromFieldOperation(Intensity), Intensity ? PointTransform::kChangesZ : 0);
}

bool waveform_vector_option(ParseState& s) {
  return s.add(new MultiplyWaveformVectorOperation);
}

bool apply_matrix_option(ParseState& s) {
  // Twelve numbers in the order of the four arguments: m[0] to m[8] are the three rows of the
  // matrix and m[9] to m[11] the shift.
  double m[12];
  for (int k = 1; k <= 4; ++k) {
    const char* text = s.args.text(k);
    // One place more than a row needs. That lets read_joined return 4 for "1,2,3,4", which the
    // test below refuses; with room for three the extra number would go unnoticed.
    double row[4];
    if (read_joined(text, row, 4) != 3)
      return s.args.fail("'%s' needs four values of three numbers a,b,c each, not '%s'", s.option->name,
                         text);
    // Argument k fills three places from 3 * (k - 1): k = 1 fills m[0] to m[2], k = 2 fills m[3]
    // to m[5], and k = 4 fills m[9] to m[11].
    for (int i = 0; i < 3; ++i) m[3 * (k - 1) + i] = row[i];
  }
  return s.add(new MatrixOperation(m));
}

// ---- colours

bool set_rgb_option(ParseState& s) {
  // Filled by the loop below before use; the value number is i + 1 because values are counted from
  // 1.
  std::uint32_t v[3];
  for (int i = 0; i < 3; ++i)
    if (!bounded(s, i + 1, v[i], 65535)) return false;
  // The casts lose nothing, since each number has been limited to 65535.
  const std::uint16_t rgb[3] = {static_cast<std::uint16_t>(v[0]), static_cast<std::uint16_t>(v[1]),
                                static_cast<std::uint16_t>(v[2])};
  return s.add(new SetRgbOperation(rgb));
}

// The class comes first, so the colours start at value 2, hence i + 2 in the loop: i = 0 reads red
// as value 2 and i = 2 reads blue as value 4.
bool set_rgb_for_class_option(ParseState& s) {
  std::uint32_t c = 0, v[3];
  if (!bounded(s, 1, c, 255)) return false;
  for (int i = 0; i < 3; ++i)
    if (!bounded(s, i + 2, v[i], 65535)) return false;
  const std::uint16_t rgb[3] = {static_cast<std::uint16_t>(v[0]), static_cast<std::uint16_t>(v[1]),
                                static_cast<std::uint16_t>(v[2])};
  // The flag true together with the class restricts the operation to the points of that class;
  // -set_rgb leaves both out.
  return s.add(new SetRgbOperation(rgb, true, static_cast<std::uint8_t>(c)));
}

// The three switches cover the eight conversions: near infrared or the three colours, up to 16
// bits or down to 8, and with or without a look at whether the values need it. The option name is
// passed too, because several names lead to the same switches.
template <bool Nir, bool To16Bit, bool IfNeeded>
bool convert_colour_option(ParseState& s) {
  return s.add(new ConvertColourOperation(s.option->name, Nir, To16Bit, IfNeeded));
}

// Channels are numbered as in the table rows, 0 for red, 1 for green and 2 for blue.
template <int A, int B>
bool swap_channels_option(ParseState& s) {
  return s.add(new SwapChannelsOperation(A, B));
}

// Intensity chooses what enters red: the intensity for true, the near infrared for false.
template <bool Intensity>
bool rotate_into_rgb_option(ParseState& s) {
  return s.add(new RotateIntoRgbOperation(Intensity));
}

bool intensity_from_rgb_option(ParseState& s) {
  return s.add(new IntensityFromRgbOperation);
}

// The inverse form keeps 1 / f.
template <int Channel, bool Inverse>
bool multiply_by_intensity_option(ParseState& s) {
  // The starting 0 would be refused below, so a factor has to come from the command line.
  float f = 0.0f;
  if (!s.args.values(f)) return false;
  // Needed before the next line, where the inverse form divides by f; the direct form keeps to the
  // same rule. '-multiply_red_by_intensity_over 4' hands 0.25 to the operation, which thus needs
  // no division of its own.
  if (f == 0.0f) return s.args.fail("'%s' needs a factor other than 0", s.option->name);
  // Channel 3 is the near infrared and has its own change bit; channels 0 to 2 share the one for
  // the colours.
  return s.add(new MultiplyByIntensityOperation(Channel, Inverse ? 1.0f / f : f),
               Channel == 3 ? PointTransform::kChangesNir : PointTransform::kChangesRgb);
}

bool mark_rgb_present_option(ParseState& s) {
  return s.add(new MarkRgbPresentOperation);
}

using Target = ValueFromAttributeOperation::Target;
using PV = PointValue;
using RA = RegisterArithmeticOperation::Kind;
using RC = RegisterConstantOperation::Kind;
using RS = RegisterStoreOperation::Target;
using AA = AttributeArithmeticOperation::Kind;
using AF = AttributeFromFieldOperation::Source;
using CS = ClassIfOperation::Source;
using CT = ClassIfOperation::Test;
using CC = ClassificationCopyOperation::Kind;
using GK = GpsTimeOperation::Kind;
using BK = BinsOperation::Kind;

// clang-format off
const TransformOption kOptions[] = {
  {"-shift_x", 1, "dx: x = x + dx", axis_option<0, true, false>},
  {"-shift_y", 1, "dy: y = y + dy", axis_option<1, true, false>},
  {"-shift_z", 1, "dz: z = z + dz", axis_option<2, true, false>},
  {"-shift_xyz", 3, "dx dy dz: shifts x, y and z", xyz_option<true>},
  {"-shift_then_multiply_x", 2, "dx f: x = (x + dx) * f", axis_option<0, true, true>},
  {"-shift_then_multiply_y", 2, "dy f: y = (y + dy) * f", axis_option<1, true, true>},
  {"-shift_then_multiply_z", 2, "dz f: z = (z + dz) * f", axis_option<2, true, true>},
  {"-shift_raw_x", 1, "n: X = X + n (raw integer)", shift_raw_option<0>},
  {"-shift_raw_y", 1, "n: Y = Y + n (raw integer)", shift_raw_option<1>},
  {"-shift_raw_z", 1, "n: Z = Z + n (raw integer)", shift_raw_option<2>},
  {"-shift_raw_xyz", 3, "nx ny nz: shifts the raw X, Y and Z", shift_raw_xyz_option},
  {"-perturb_raw_xy", 2, "rx ry: moves X and Y by random raw offsets in [-rx, rx] and [-ry, ry]", perturb_option},
  {"-shift_intensity", 1, "d: intensity + d (kept within 0 to 65535)", shift_factor_option<ScaleIntensityOperation, true, false>},
  {"-shift_then_multiply_intensity", 2, "d f: (intensity + d) * f (kept within 0 to 65535)", shift_factor_option<ScaleIntensityOperation, true, true>},
  {"-turn_in_xy_plane", 3, "angle cx cy: turns about (cx, cy) by the angle in degrees", turn_option<0, 1>},
  {"-turn_in_xz_plane", 3, "angle cx cz: turns about (cx, cz) by the angle in degrees", turn_option<0, 2>},
  {"-turn_in_yz_plane", 3, "angle cy cz: turns about (cy, cz) by the angle in degrees", turn_option<1, 2>},
  {"-limit_z", 2, "lo hi: z below lo becomes lo, above hi becomes hi", limit_z_option},
  {"-limit_z_below", 1, "lo: z below lo becomes lo", limit_z_one_option<true>},
  {"-limit_z_above", 1, "hi: z above hi becomes hi", limit_z_one_option<false>},
  {"-cap_rgb_at_255", 0, "red, green and blue above 255 become 255", cap_rgb_option},
  {"-limit_intensity", 2, "lower upper: intensity kept within [lower, upper] (each <= 65535)", limit_intensity_option},
  {"-limit_intensity_below", 1, "lower: intensity below lower becomes lower (<= 65535)", limit_intensity_one_option<true>},
  {"-limit_intensity_above", 1, "upper: intensity above upper becomes upper (<= 65535)", limit_intensity_one_option<false>},
  {"-limit_raw_z", 2, "lo hi: raw Z kept within [lo, hi]", limit_raw_z_option},
  {"-x_from_attribute", 1, "index: x = value of the extra-bytes attribute", coordinate_from_attribute_option<0>},
  {"-y_from_attribute", 1, "index: y = value of the extra-bytes attribute", coordinate_from_attribute_option<1>},
  {"-z_from_attribute", 1, "index: z = value of the extra-bytes attribute", coordinate_from_attribute_option<2>},
  {"-intensity_from_attribute", 1, "index: intensity = value of the attribute (kept within 0 to 65535)", value_from_attribute_option<Target::kIntensity>},
  {"-point_source_from_attribute", 1, "index: point source ID = value of the attribute", value_from_attribute_option<Target::kPointSource>},
  {"-red_from_attribute", 1, "index: red = value of the attribute", value_from_attribute_option<Target::kColour, 0>},
  {"-green_from_attribute", 1, "index: green = value of the attribute", value_from_attribute_option<Target::kColour, 1>},
  {"-blue_from_attribute", 1, "index: blue = value of the attribute", value_from_attribute_option<Target::kColour, 2>},
  {"-nir_from_attribute", 1, "index: near infrared = value of the attribute", value_from_attribute_option<Target::kColour, 3>},
  {"-infrared_from_attribute", 1, "same as -nir_from_attribute", value_from_attribute_option<Target::kColour, 3>},
  {"-set_intensity", 1, "v: intensity = v (<= 65535)", set_intensity_option},
  {"-multiply_x", 1, "f: x = x * f", axis_option<0, false, true>},
  {"-multiply_y", 1, "f: y = y * f", axis_option<1, false, true>},
  {"-multiply_z", 1, "f: z = z * f", axis_option<2, false, true>},
  {"-multiply_xyz", 3, "fx fy fz: multiplies x, y and z", xyz_option<false>},
  {"-multiply_intensity", 1, "f: intensity * f (kept within 0 to 65535)", shift_factor_option<ScaleIntensityOperation, false, true>},
  {"-intensity_table_file", 1, "file: remaps the intensity by the lines 'from to' of the file", intensity_table_option},
  {"-similarity_3d", 1, "tx,ty,tz,rx,ry,rz,s: similarity (angles in arc seconds, s in ppm); dx,dy,dz: shift", similarity_3d_option},
  {"-similarity_2d", 1, "scale,angle,tx,ty: similarity in the xy plane (angle in arc seconds)", similarity_2d_option},
  {"-set_register", 2, "r v: register r = v (registers 0 to 15)", register_constant_option<RC::kSet>},
  {"-shift_register", 2, "r v: register r = register r + v", register_constant_option<RC::kShift>},
  {"-multiply_register", 2, "r f: register r = register r * f", register_constant_option<RC::kMultiply>},
  {"-add_registers", 3, "a b c: register c = register a + register b", register_arithmetic_option<RA::kAdd>},
  {"-subtract_registers", 3, "a b c: register c = register a - register b", register_arithmetic_option<RA::kSubtract>},
  {"-multiply_registers", 3, "a b c: register c = register a * register b", register_arithmetic_option<RA::kMultiply>},
  {"-divide_registers", 3, "a b c: register c = register a / register b", register_arithmetic_option<RA::kDivide>},
  {"-register_from_intensity", 1, "r: register r = intensity", register_from_field_option<PV::kIntensity>},
  {"-register_from_user_data", 1, "r: register r = user data", register_from_field_option<PV::kUserData>},
  {"-register_from_point_source", 1, "r: register r = point source ID", register_from_field_option<PV::kPointSource>},
  {"-register_from_red", 1, "r: register r = red", register_from_field_option<PV::kRed>},
  {"-register_from_green", 1, "r: register r = green", register_from_field_option<PV::kGreen>},
  {"-register_from_blue", 1, "r: register r = blue", register_from_field_option<PV::kBlue>},
  {"-register_from_nir", 1, "r: register r = near infrared", register_from_field_option<PV::kNir>},
  {"-register_from_attribute", 2, "index r: register r = value of the attribute (0 when missing)", register_from_attribute_option},
  {"-x_from_register", 1, "r: x = register r", register_store_option<RS::kX>},
  {"-y_from_register", 1, "r: y = register r", register_store_option<RS::kY>},
  {"-z_from_register", 1, "r: z = register r", register_store_option<RS::kZ>},
  {"-user_data_from_register", 1, "r: user data = register r (kept within 0 to 255)", register_store_option<RS::kField, PV::kUserData>},
  {"-intensity_from_register", 1, "r: intensity = register r (kept within 0 to 65535)", register_store_option<RS::kField, PV::kIntensity>},
  {"-point_source_from_register", 1, "r: point source ID = register r (kept within 0 to 65535)", register_store_option<RS::kField, PV::kPointSource>},
  {"-red_from_register", 1, "r: red = register r (kept within 0 to 65535)", register_store_option<RS::kField, PV::kRed>},
  {"-green_from_register", 1, "r: green = register r", register_store_option<RS::kField, PV::kGreen>},
  {"-blue_from_register", 1, "r: blue = register r", register_store_option<RS::kField, PV::kBlue>},
  {"-nir_from_register", 1, "r: near infrared = register r", register_store_option<RS::kField, PV::kNir>},
  {"-infrared_from_register", 1, "same as -nir_from_register", register_store_option<RS::kField, PV::kNir>},
  {"-attribute_from_register", 2, "r index: attribute = register r", attribute_from_register_option},
  {"-set_attribute", 2, "index v: attribute = v (integer types rounded, kept within the type's range)", attribute_arithmetic_option<AA::kSet>},
  {"-shift_attribute", 2, "index v: attribute = attribute + v", attribute_arithmetic_option<AA::kShift>},
  {"-multiply_attribute", 2, "index f: attribute = attribute * f", attribute_arithmetic_option<AA::kMultiply>},
  {"-attribute_from_user_data", 1, "index: attribute = user data", attribute_from_field_option<AF::kUserData>},
  {"-attribute_from_intensity", 1, "index: attribute = intensity", attribute_from_field_option<AF::kIntensity>},
  {"-attribute_from_z", 1, "index: attribute = z coordinate", attribute_from_field_option<AF::kZ>},
  {"-attribute_from_text_file", 2, "index file: attribute = the next number of the file (one number a line)", attribute_from_text_file_option},
  {"-user_data_from_attribute", 1, "index: user data = value of the attribute (kept within 0 to 255)", value_from_attribute_option<Target::kUserData>},
  {"-shift_z_by_attribute", 1, "index: z = z + value of the attribute", shift_z_by_attribute_option<false>},
  {"-shift_z_by_multiplied_attribute", 2, "index f: z = z + value of the attribute * f (f not 0)", shift_z_by_attribute_option<true>},
  {"-shift_user_data_by_multiplied_attribute", 2, "index f: user data = user data + value of the attribute * f, rounded", shift_user_data_by_attribute_option},
  {"-rgb_from_attribute_palette", 2, "index file: red, green, blue of the line 'key r g b' (0 to 255) whose key is nearest the attribute", palette_option},
  {"-set_classification", 1, "c: class = c (0 to 255)", set_classification_option, true},
  {"-set_class", 1, "same as -set_classification", set_classification_option, true},
  {"-replace_classification", 2, "a b: points of class a get class b (each 0 to 255)", replace_classification_option},
  {"-replace_class", 2, "same as -replace_classification", replace_classification_option},
  {"-change_classification_from_to", 2, "same as -replace_classification", replace_classification_option},
  {"-change_class_from_to", 2, "same as -replace_classification", replace_classification_option},
  {"-classification_from_flags", 0, "a point with flags gets the class byte with its flags (class + 32 synthetic + 64 keypoint + 128 withheld) as class", classification_copy_option<CC::kFromFlags>},
  {"-class_if_z_below", 2, "z c: class c where the z coordinate is below z", class_if_option<CS::kZ, CT::kBelow>},
  {"-class_if_z_above", 2, "z c: class c where the z coordinate is above z", class_if_option<CS::kZ, CT::kAbove>},
  {"-class_if_z_between", 3, "lo hi c: class c where lo <= z coordinate <= hi", class_if_option<CS::kZ, CT::kBetween>},
  {"-class_if_intensity_below", 2, "i c: class c where the intensity is below i", class_if_option<CS::kIntensity, CT::kBelow>},
  {"-class_if_intensity_above", 2, "i c: class c where the intensity is above i", class_if_option<CS::kIntensity, CT::kAbove>},
  {"-class_if_intensity_between", 3, "lo hi c: class c where lo <= intensity <= hi", class_if_option<CS::kIntensity, CT::kBetween>},
  {"-class_if_attribute_below", 3, "index v c: class c where the attribute is below v", class_if_option<CS::kAttribute, CT::kBelow>},
  {"-class_if_attribute_above", 3, "index v c: class c where the attribute is above v", class_if_option<CS::kAttribute, CT::kAbove>},
  {"-class_if_attribute_between", 4, "index lo hi c: class c where lo <= attribute <= hi", class_if_option<CS::kAttribute, CT::kBetween>},
  {"-classification_from_user_data", 0, "class = user data (points of the legacy formats: only below 32)", classification_copy_option<CC::kFromUserData>},
  {"-classification_from_intensity", 0, "class = low byte of the intensity when below 32", classification_copy_option<CC::kFromIntensity>},
  {"-user_data_from_classification", 0, "user data = class", classification_copy_option<CC::kToUserData>},
  {"-point_source_from_classification", 0, "point source ID = class", classification_copy_option<CC::kToPointSource>},
  {"-set_withheld_flag", 1, "v: withheld flag = v (0 or 1)", set_bits_option<PointBits::kWithheld>},
  {"-set_synthetic_flag", 1, "v: synthetic flag = v (0 or 1)", set_bits_option<PointBits::kSynthetic>},
  {"-set_keypoint_flag", 1, "v: keypoint flag = v (0 or 1)", set_bits_option<PointBits::kKeypoint>},
  {"-set_overlap_flag", 1, "v: overlap flag = v (0 or 1)", set_bits_option<PointBits::kOverlap>},
  {"-set_overlap", 1, "same as -set_overlap_flag", set_bits_option<PointBits::kOverlap>},
  {"-set_scan_direction_flag", 1, "v: scan direction flag = v (0 or 1)", set_bits_option<PointBits::kScanDirection>},
  {"-set_edge_of_flight_line", 1, "v: edge of flight line = v (0 or 1)", set_bits_option<PointBits::kEdgeOfFlightLine>},
  {"-set_scanner_channel", 1, "v: scanner channel = v (0 to 3)", set_bits_option<PointBits::kScannerChannel>},
  {"-set_extended_scanner_channel", 1, "same as -set_scanner_channel", set_bits_option<PointBits::kScannerChannel>},
  {"-set_return_number", 1, "v: return number = v (0 to 7)", set_bits_option<PointBits::kReturnNumber>},
  {"-set_extended_return_number", 1, "v: extended return number = v (0 to 15)", set_bits_option<PointBits::kExtendedReturnNumber>},
  {"-set_number_of_returns", 1, "v: number of returns = v (0 to 7)", set_bits_option<PointBits::kNumberOfReturns>},
  {"-set_extended_number_of_returns", 1, "v: extended number of returns = v (0 to 15)", set_bits_option<PointBits::kExtendedNumberOfReturns>},
  {"-replace_return_number", 2, "a b: return number a becomes b (0 to 7)", replace_bits_option<PointBits::kReturnNumber>},
  {"-replace_number_of_returns", 2, "a b: number of returns a becomes b (0 to 7)", replace_bits_option<PointBits::kNumberOfReturns>},
  {"-replace_extended_return_number", 2, "a b: extended return number a becomes b (0 to 15)", replace_bits_option<PointBits::kExtendedReturnNumber>},
  {"-replace_extended_number_of_returns", 2, "a b: extended number of returns a becomes b (0 to 15)", replace_bits_option<PointBits::kExtendedNumberOfReturns>},
  {"-fix_zero_return_numbers", 0, "number of returns 0 becomes 1, then return number 0 becomes 1", fix_zero_returns_option},
  {"-scanner_channel_from_user_data", 0, "scanner channel = user data mod 4", copy_value_option<PV::kUserData, PV::kScannerChannel>},
  {"-point_source_from_scanner_channel", 0, "point source ID = scanner channel", copy_value_option<PV::kScannerChannel, PV::kPointSource>},
  {"-user_data_from_scanner_channel", 0, "user data = scanner channel", copy_value_option<PV::kScannerChannel, PV::kUserData>},
  {"-point_source_with_scanner_channel", 0, "point source ID = point source ID * 4 + scanner channel (16 bits kept)", scanner_channel_pack_option<true>},
  {"-scanner_channel_out_of_point_source", 0, "scanner channel = point source ID mod 4, point source ID = point source ID / 4", scanner_channel_pack_option<false>},
  {"-set_user_data", 1, "v: user data = v (0 to 255)", set_value_option<PV::kUserData, 255>},
  {"-multiply_user_data", 1, "f: user data = user data * f (kept within 0 to 255)", multiply_values_option<PV::kUserData, 1>},
  {"-replace_user_data", 2, "a b: user data a becomes b (0 to 255)", replace_value_option<PV::kUserData, 255>},
  {"-user_data_table_file", 1, "file: remaps the user data by the lines 'from to' of the file (0 to 255)", value_table_option<PV::kUserData>},
  {"-point_source_from_user_data", 0, "point source ID = user data", copy_value_option<PV::kUserData, PV::kPointSource>},
  {"-set_point_source", 1, "v: point source ID = v (0 to 65535)", set_point_source_option, true},
  {"-replace_point_source", 2, "a b: point source ID a becomes b (0 to 65535)", replace_value_option<PV::kPointSource, 65535>},
  {"-point_source_table_file", 1, "file: remaps the point source ID by the lines 'from to' of the file (0 to 65535)", value_table_option<PV::kPointSource>},
  {"-point_source_from_z_bins", 1, "d: point source ID = raw Z / d (whole number, 1 to 2147483647; kept within 0 to 65535)", z_bins_option},
  {"-point_source_from_scan_angle_bins", 1, "d: point source ID = absolute scan angle in degrees / d (d above 0)", real_bins_option<BK::kPointSourceFromScanAngle, float>},
  {"-point_source_from_gps_time_bins", 1, "d: point source ID = GPS time / d, rounded (d above 0; kept within 0 to 65535)", real_bins_option<BK::kPointSourceFromGpsTime, double>},
  {"-set_scan_angle", 1, "a: scan angle = a degrees (-180 to 180; extended angle in steps of 0.006 degree)", set_scan_angle_option},
  {"-multiply_scan_angle", 1, "f: scan angle = scan angle * f (angle rank kept within -128 to 127)", shift_factor_option<ScaleScanAngleOperation, false, true>},
  {"-shift_scan_angle", 1, "d: scan angle = scan angle + d degrees", shift_factor_option<ScaleScanAngleOperation, true, false>},
  {"-shift_then_multiply_scan_angle", 2, "d f: scan angle = (scan angle + d degrees) * f", shift_factor_option<ScaleScanAngleOperation, true, true>},
  {"-set_gps_time", 1, "t: GPS time = t", gps_time_option<GK::kSet>},
  {"-shift_gps_time", 1, "d: GPS time = GPS time + d", gps_time_option<GK::kShift>},
  {"-gps_time_week_to_adjusted", 1, "week: time of week of this GPS week to adjusted standard GPS time", week_to_adjusted_option},
  {"-gps_time_adjusted_to_week", 0, "adjusted standard GPS time to time of week (weeks of 604800 s)", gps_time_option<GK::kAdjustedToWeek>},
  {"-intensity_from_gps_time_bins", 1, "d: intensity = GPS time / d, rounded (d above 0; kept within 0 to 65535)", real_bins_option<BK::kIntensityFromGpsTime, double>},
  {"-swap_x_y", 0, "exchanges raw X and raw Y", swap_axes_option<0, 1>},
  {"-swap_x_z", 0, "exchanges raw X and raw Z", swap_axes_option<0, 2>},
  {"-swap_y_z", 0, "exchanges raw Y and raw Z", swap_axes_option<1, 2>},
  {"-apply_matrix", 4, "a,b,c d,e,f g,h,i tx,ty,tz: x' = a x + b y + c z + tx, y' = d x + ..., z' = g x + ...", apply_matrix_option},
  {"-z_from_user_data", 0, "z = user data", z_from_field_option<false>},
  {"-z_from_intensity", 0, "z = intensity", z_from_field_option<true>},
  {"-multiply_waveform_vector", 0, "X(t), Y(t), Z(t) of the wave packet times 1000", waveform_vector_option},
  {"-set_rgb", 3, "r g b: red, green, blue = r, g, b (0 to 65535)", set_rgb_option},
  {"-set_rgb_for_class", 4, "c r g b: red, green, blue = r, g, b for the points of class c (0 to 255)", set_rgb_for_class_option},
  {"-set_nir", 1, "v: near infrared = v (0 to 65535)", set_value_option<PV::kNir, 65535>},
  {"-multiply_rgb", 3, "fr fg fb: red, green, blue times their factors (kept within 0 to 65535)", multiply_values_option<PV::kRed, 3>},
  {"-scale_rgb", 3, "same as -multiply_rgb", multiply_values_option<PV::kRed, 3>},
  {"-multiply_nir", 1, "f: near infrared times f (kept within 0 to 65535)", multiply_values_option<PV::kNir, 1>},
  {"-scale_nir", 1, "same as -multiply_nir", multiply_values_option<PV::kNir, 1>},
  {"-convert_rgb_to_8_bit", 0, "red, green, blue / 256", convert_colour_option<false, false, false>},
  {"-rgb_to_8_bit", 0, "same as -convert_rgb_to_8_bit", convert_colour_option<false, false, false>},
  {"-convert_rgb_to_16_bit", 0, "red, green, blue * 256 (16 bits kept)", convert_colour_option<false, true, false>},
  {"-rgb_to_16_bit", 0, "same as -convert_rgb_to_16_bit", convert_colour_option<false, true, false>},
  {"-convert_rgb_to_8_bit_if_needed", 0, "red, green, blue / 256 where one of them is 256 or more", convert_colour_option<false, false, true>},
  {"-rgb_to_8_bit_if_needed", 0, "same as -convert_rgb_to_8_bit_if_needed", convert_colour_option<false, false, true>},
  {"-convert_rgb_to_16_bit_if_needed", 0, "red, green, blue * 256 where all are below 256", convert_colour_option<false, true, true>},
  {"-rgb_to_16_bit_if_needed", 0, "same as -convert_rgb_to_16_bit_if_needed", convert_colour_option<false, true, true>},
  {"-convert_nir_to_8_bit", 0, "near infrared / 256", convert_colour_option<true, false, false>},
  {"-nir_to_8_bit", 0, "same as -convert_nir_to_8_bit", convert_colour_option<true, false, false>},
  {"-convert_nir_to_16_bit", 0, "near infrared * 256 (16 bits kept)", convert_colour_option<true, true, false>},
  {"-nir_to_16_bit", 0, "same as -convert_nir_to_16_bit", convert_colour_option<true, true, false>},
  {"-convert_nir_to_8_bit_if_needed", 0, "near infrared / 256 where it is 256 or more", convert_colour_option<true, false, true>},
  {"-nir_to_8_bit_if_needed", 0, "same as -convert_nir_to_8_bit_if_needed", convert_colour_option<true, false, true>},
  {"-convert_nir_to_16_bit_if_needed", 0, "near infrared * 256 where it is below 256", convert_colour_option<true, true, true>},
  {"-nir_to_16_bit_if_needed", 0, "same as -convert_nir_to_16_bit_if_needed", convert_colour_option<true, true, true>},
  {"-swap_red_green", 0, "exchanges red and green", swap_channels_option<0, 1>},
  {"-swap_red_blue", 0, "exchanges red and blue", swap_channels_option<0, 2>},
  {"-swap_green_blue", 0, "exchanges green and blue", swap_channels_option<1, 2>},
  {"-rotate_nir_into_rgb", 0, "red = near infrared, green = red, blue = green", rotate_into_rgb_option<false>},
  {"-rotate_intensity_into_rgb", 0, "red = intensity, green = red, blue = green", rotate_into_rgb_option<true>},
  {"-intensity_from_rgb", 0, "intensity = 0.299 red + 0.587 green + 0.114 blue, rounded", intensity_from_rgb_option},
  {"-intensity_from_red", 0, "intensity = red", copy_value_option<PV::kRed, PV::kIntensity>},
  {"-intensity_from_green", 0, "intensity = green", copy_value_option<PV::kGreen, PV::kIntensity>},
  {"-intensity_from_blue", 0, "intensity = blue", copy_value_option<PV::kBlue, PV::kIntensity>},
  {"-intensity_from_nir", 0, "intensity = near infrared", copy_value_option<PV::kNir, PV::kIntensity>},
  {"-nir_from_red", 0, "near infrared = red", copy_value_option<PV::kRed, PV::kNir>},
  {"-nir_from_green", 0, "near infrared = green", copy_value_option<PV::kGreen, PV::kNir>},
  {"-nir_from_blue", 0, "near infrared = blue", copy_value_option<PV::kBlue, PV::kNir>},
  {"-nir_from_intensity", 0, "near infrared = intensity", copy_value_option<PV::kIntensity, PV::kNir>},
  {"-multiply_red_by_intensity", 1, "f: red = intensity * f * red (f not 0; kept within 0 to 65535)", multiply_by_intensity_option<0, false>},
  {"-multiply_green_by_intensity", 1, "f: green = intensity * f * green", multiply_by_intensity_option<1, false>},
  {"-multiply_blue_by_intensity", 1, "f: blue = intensity * f * blue", multiply_by_intensity_option<2, false>},
  {"-multiply_nir_by_intensity", 1, "f: near infrared = intensity * f * near infrared", multiply_by_intensity_option<3, false>},
  {"-multiply_red_by_intensity_over", 1, "f: red = intensity / f * red (f not 0)", multiply_by_intensity_option<0, true>},
  {"-multiply_green_by_intensity_over", 1, "f: green = intensity / f * green", multiply_by_intensity_option<1, true>},
  {"-multiply_blue_by_intensity_over", 1, "f: blue = intensity / f * blue", multiply_by_intensity_option<2, true>},
  {"-multiply_nir_by_intensity_over", 1, "f: near infrared = intensity / f * near infrared", multiply_by_intensity_option<3, true>},
  {"-mark_rgb_present", 0, "marks the points as carrying colour", mark_rgb_present_option},
};
// clang-format on

// The option whose name begins the argument, among the prefix options.
const TransformOption* find_prefix_option(const char* argument) {
  // Rows are tried in table order and the first match wins. strncmp compares only as many
  // characters as the row's name has, so '-set_class_x' matches -set_class, while a shorter
  // argument such as '-set_cl' differs at its end and matches nothing. Rows without the prefix
  // mark are passed over.
  for (const TransformOption& option : kOptions)
    if (option.prefix && std::strncmp(argument, option.name, std::strlen(option.name)) == 0) return &option;
  // Null tells parse that the argument is no transform option at all.
  return nullptr;
}

}  // namespace

// Walks the command line once and turns each option it knows into an operation, in the order
// given. It returns false at the first option that lacks values or is refused; operations added
// before that stay in the transform. Arguments it does not know are no error.
bool PointTransform::parse(int argc, char* argv[]) {
  // option is not listed and so keeps its null. The state refers to this transform, so the
  // builders add to it directly.
  ParseState s{*this, OptionArguments(argc, argv)};
  // Starts at 1 because argv[0] is not an option.
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (argument[0] == '\0') continue;
    // A request for help ends the parse at once with true: later arguments are not looked at, and
    // operations already built remain.
    if (is_help_option(argument)) {
      usage();
      return true;
    }
    // Must come before values are counted or read, as the builders number their values from the
    // option that args stands on.
    s.args.start(i);
    // Handled outside the table because it makes no operation and takes no values. It sets one
    // flag for the whole transform, so its place among the options does not matter.
    if (std::strcmp(argument, "-transform_selected_only") == 0) {
      filtered_ = true;
    } else {
      // The general lookup has the first say and the prefix rows are tried only if it finds
      // nothing. A new option whose name begins like a prefix row is thus found by its own row.
      const TransformOption* option = find_option(kOptions, argument);
      if (!option) option = find_prefix_option(argument);
      // Left unconsumed and without a message. Only this one argument is passed over, so what
      // follows it is examined as a possible option in its turn.
      if (!option) continue;
      // Must be set before the build function runs, since builders take the operation name and the
      // name in their messages from it.
      s.option = option;
      // need() comes first and the || stops there on failure, so a builder runs only when its
      // values are present. Either failure ends the parse.
      if (!s.args.need(option->values, option->usage) || !option->build(s)) return false;
    }
    // Reached only after success, so a refused option is not consumed. -transform_selected_only
    // also comes through here.
    s.args.consume();
    // Skips the values so that they are not taken for options. With i = 4 and three values used, i
    // becomes 7 and the loop's own step leads to 8, the next option.
    i += s.args.used();
  }
  return true;
}

// Prints the table itself, so the text cannot fall behind the options that parse accepts. The
// lines go to stderr and leave stdout free.
void PointTransform::usage() {
  std::fprintf(stderr, "Transform options (applied in the order given):\n");
  // Table order is also the order of the printed lines.
  for (const TransformOption& option : kOptions) {
    // A long name gets a line of its own, so that the texts stay in one column.
    if (std::strlen(option.name) > 30) std::fprintf(stderr, "  %s\n", option.name);
    // The name is padded to 30 characters, or left blank when it already stands on the line above.
    // '-point_source_from_scan_angle_bins' has 34 characters and so takes two lines, with its text
    // in the same column as the others.
    std::fprintf(stderr, "  %-30s %s\n", std::strlen(option.name) > 30 ? "" : option.name, option.usage);
  }
  // These last options are not in the table, since parse handles them itself, so their lines are
  // written out here in the same format.
  std::fprintf(stderr, "  %-30s %s\n", "-transform_selected_only",
               "transforms only the points the filter options select");
  std::fprintf(stderr, "  %-30s %s\n", "-h, -help", "prints these lines");
}
