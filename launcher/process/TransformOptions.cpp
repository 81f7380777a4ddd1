// The transform options: one entry per option name, each with the values it reads,
// its usage line and the function that builds its operation; the argument loop of
// PointTransform::parse and the usage text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "CoordinateOperations.h"
#include "OptionArguments.h"
#include "PointTransform.h"
#include "RotationOperations.h"
#include "ValueOperations.h"

namespace {

struct TransformOption;

struct ParseState {
  PointTransform& transform;
  OptionArguments args;
  const TransformOption* option = nullptr;

  bool add(TransformOperation* operation, std::uint32_t change_mask = 0) {
    transform.add_change_mask(change_mask);
    transform.append_operation(operation);
    return true;
  }
};

using Build = bool (*)(ParseState&);

struct TransformOption {
  const char* name;
  int values;         // number of value arguments
  const char* usage;  // the values and what the option does
  Build build;
};

constexpr std::uint32_t kAxisMask[3] = {PointTransform::kChangesX, PointTransform::kChangesY,
                                        PointTransform::kChangesZ};

// -shift_x, -shift_then_multiply_x, -multiply_x and their y and z forms. A factor
// of 1 alone changes nothing and sets no change bit.
template <int Axis, bool Shift, bool Factor>
bool axis_option(ParseState& s) {
  double d = 0.0, f = 1.0;
  bool read = Shift && Factor ? s.args.values(d, f) : Shift ? s.args.values(d) : s.args.values(f);
  if (!read) return false;
  double add[3] = {}, factor[3] = {1.0, 1.0, 1.0};
  add[Axis] = d;
  factor[Axis] = f;
  std::vector<double> values;
  if (Shift) values.push_back(d);
  if (Factor) values.push_back(f);
  std::uint32_t mask = Shift || f != 1.0 ? kAxisMask[Axis] : 0;
  return s.add(new ShiftMultiplyOperation(s.option->name, 1u << Axis, add, factor, values), mask);
}

// -shift_xyz (also made by -similarity_3d with three numbers, then without change
// bits) and -multiply_xyz: a bit for each axis whose value changes something.
bool xyz_operation(ParseState& s, const char* name, bool shift, const double v[3], bool with_mask) {
  const double none[3] = {0.0, 0.0, 0.0}, one[3] = {1.0, 1.0, 1.0};
  std::uint32_t mask = 0;
  for (int axis = 0; axis < 3; ++axis)
    if (with_mask && v[axis] != (shift ? 0.0 : 1.0)) mask |= kAxisMask[axis];
  return s.add(new ShiftMultiplyOperation(name, 7u, shift ? v : none, shift ? one : v, {v[0], v[1], v[2]}),
               mask);
}

template <bool Shift>
bool xyz_option(ParseState& s) {
  double v[3];
  if (!s.args.values(v[0], v[1], v[2])) return false;
  return xyz_operation(s, s.option->name, Shift, v, true);
}

template <int Axis>
bool shift_raw_option(ParseState& s) {
  std::int32_t shift[3] = {};
  if (!s.args.values(shift[Axis])) return false;
  return s.add(new RawShiftOperation(s.option->name, 1u << Axis, shift), kAxisMask[Axis]);
}

bool shift_raw_xyz_option(ParseState& s) {
  std::int32_t shift[3];
  if (!s.args.values(shift[0], shift[1], shift[2])) return false;
  std::uint32_t mask = 0;
  for (int axis = 0; axis < 3; ++axis)
    if (shift[axis] != 0) mask |= kAxisMask[axis];
  return s.add(new RawShiftOperation("-shift_raw_xyz", 7u, shift), mask);
}

bool perturb_option(ParseState& s) {
  std::int32_t rx = 0, ry = 0;
  if (!s.args.values(rx, ry)) return false;
  return s.add(new PerturbOperation(rx, ry),
               (rx != 0 ? PointTransform::kChangesX : 0) | (ry != 0 ? PointTransform::kChangesY : 0));
}

bool limit_z_option(ParseState& s) {
  double lo = 0.0, hi = 0.0;
  if (!s.args.values(lo, hi)) return false;
  return s.add(new LimitZOperation("-limit_z", true, lo, true, hi), PointTransform::kChangesZ);
}

template <bool Below>
bool limit_z_one_option(ParseState& s) {
  double v = 0.0;
  if (!s.args.values(v)) return false;
  return s.add(new LimitZOperation(s.option->name, Below, v, !Below, v), PointTransform::kChangesZ);
}

bool limit_raw_z_option(ParseState& s) {
  std::int32_t lo = 0, hi = 0;
  if (!s.args.values(lo, hi)) return false;
  return s.add(new LimitRawZOperation(lo, hi), PointTransform::kChangesZ);
}

template <int Axis>
bool coordinate_from_attribute_option(ParseState& s) {
  std::uint32_t index = 0;
  if (!s.args.values(index)) return false;
  return s.add(new CoordinateFromAttributeOperation(Axis, index), kAxisMask[Axis]);
}

// The angle is checked before the centre is read.
template <int First, int Second>
bool turn_option(ParseState& s) {
  double angle = 0.0, c1 = 0.0, c2 = 0.0;
  if (!s.args.get(1, angle)) return false;
  if (angle == 0.0) return s.args.fail("'%s' needs an angle other than 0", s.option->name);
  if (!s.args.get(2, c1) || !s.args.get(3, c2)) return false;
  return s.add(new TurnOperation(First, Second, angle, c1, c2), kAxisMask[First] | kAxisMask[Second]);
}

// Reads up to max numbers joined by commas from one argument; returns how many.
int read_joined(const char* text, double* values, int max) {
  int count = 0;
  while (count < max) {
    char* end = nullptr;
    values[count] = std::strtod(text, &end);
    if (end == text) break;
    ++count;
    if (*end != ',') break;
    text = end + 1;
  }
  return count;
}

bool similarity_3d_option(ParseState& s) {
  double v[7];
  int count = read_joined(s.args.text(1), v, 7);
  if (count == 3) return xyz_operation(s, "-shift_xyz", true, v, false);
  if (count != 7)
    return s.args.fail("'%s' needs seven numbers tx,ty,tz,rx,ry,rz,s or three dx,dy,dz", s.option->name);
  return s.add(new Similarity3dOperation(v));
}

bool similarity_2d_option(ParseState& s) {
  double v[4];
  int count = read_joined(s.args.text(1), v, 4);
  if (count != 4) return s.args.fail("'%s' needs four numbers scale,angle,tx,ty", s.option->name);
  return s.add(new Similarity2dOperation(v));
}

template <bool Offset, bool Factor>
bool scale_intensity_option(ParseState& s) {
  float offset = 0.0f, factor = 1.0f;
  bool ok = Offset && Factor ? s.args.values(offset, factor)
            : Offset         ? s.args.values(offset)
                             : s.args.values(factor);
  if (!ok) return false;
  return s.add(new ScaleIntensityOperation(s.option->name, offset, factor, Offset, Factor));
}

bool set_intensity_option(ParseState& s) {
  std::uint32_t v = 0;
  if (!s.args.values(v) || !s.args.at_most(v, 65535)) return false;
  return s.add(new SetIntensityOperation(static_cast<std::uint16_t>(v)));
}

bool limit_intensity_option(ParseState& s) {
  std::uint32_t lower = 0, upper = 0;
  if (!s.args.values(lower, upper) || !s.args.at_most(lower, 65535) || !s.args.at_most(upper, 65535))
    return false;
  return s.add(new LimitIntensityOperation("-limit_intensity", true, static_cast<std::uint16_t>(lower), true,
                                           static_cast<std::uint16_t>(upper)));
}

template <bool Below>
bool limit_intensity_one_option(ParseState& s) {
  std::uint32_t v = 0;
  if (!s.args.values(v) || !s.args.at_most(v, 65535)) return false;
  auto bound = static_cast<std::uint16_t>(v);
  return s.add(new LimitIntensityOperation(s.option->name, Below, bound, !Below, bound));
}

bool intensity_table_option(ParseState& s) {
  const char* file_name = s.args.text(1);
  auto operation = std::make_unique<IntensityTableOperation>();
  if (!operation->load(file_name)) {
    return s.args.fail("cannot open the intensity table file '%s' of '%s'", file_name, s.option->name);
  }
  return s.add(operation.release());
}

bool cap_rgb_option(ParseState& s) {
  return s.add(new CapRgbOperation, PointTransform::kChangesRgb);
}

template <ValueFromAttributeOperation::Target Target, std::uint32_t Channel = 0>
bool value_from_attribute_option(ParseState& s) {
  std::uint32_t index = 0;
  if (!s.args.values(index)) return false;
  return s.add(new ValueFromAttributeOperation(Target, index, Channel));
}

using Target = ValueFromAttributeOperation::Target;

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
  {"-shift_intensity", 1, "d: intensity + d (kept within 0 to 65535)", scale_intensity_option<true, false>},
  {"-shift_then_multiply_intensity", 2, "d f: (intensity + d) * f (kept within 0 to 65535)", scale_intensity_option<true, true>},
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
  {"-multiply_intensity", 1, "f: intensity * f (kept within 0 to 65535)", scale_intensity_option<false, true>},
  {"-intensity_table_file", 1, "file: remaps the intensity by the lines 'from to' of the file", intensity_table_option},
  {"-similarity_3d", 1, "tx,ty,tz,rx,ry,rz,s: similarity (angles in arc seconds, s in ppm); dx,dy,dz: shift", similarity_3d_option},
  {"-similarity_2d", 1, "scale,angle,tx,ty: similarity in the xy plane (angle in arc seconds)", similarity_2d_option},
};
// clang-format on

}  // namespace

bool PointTransform::parse(int argc, char* argv[]) {
  ParseState s{*this, OptionArguments(argc, argv)};
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (argument[0] == '\0') continue;
    if (is_help_option(argument)) {
      usage();
      return true;
    }
    s.args.start(i);
    if (std::strcmp(argument, "-transform_selected_only") == 0) {
      filtered_ = true;
    } else {
      const TransformOption* option = find_option(kOptions, argument);
      if (!option) continue;
      s.option = option;
      if (!s.args.need(option->values, option->usage) || !option->build(s)) return false;
    }
    s.args.consume();
    i += s.args.used();
  }
  return true;
}

void PointTransform::usage() {
  std::fprintf(stderr, "Transform options (applied in the order given):\n");
  for (const TransformOption& option : kOptions)
    std::fprintf(stderr, "  %-30s %s\n", option.name, option.usage);
  std::fprintf(stderr, "  %-30s %s\n", "-transform_selected_only",
               "transforms only the points the filter options select");
  std::fprintf(stderr, "  %-30s %s\n", "-h, -help", "prints these lines");
}
