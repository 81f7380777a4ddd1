// The filter options: one entry per option name, each with the values it reads,
// its usage line and the function that builds its criterion; the argument loop of
// PointFilter::parse and the usage text.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "AttributeCriterion.h"
#include "AttributeValue.h"
#include "ClassCriteria.h"
#include "CombineCriterion.h"
#include "CoordinateCriteria.h"
#include "FieldCriterion.h"
#include "OptionArguments.h"
#include "PointFilter.h"
#include "ReturnCriteria.h"
#include "SamplingCriteria.h"
#include "ThinningCriteria.h"

using namespace point_fields;

namespace {

// The single-precision grid step and the double-precision time step must be above
// these bounds.
constexpr float kGridStepBound = 0.0f;
constexpr double kTimeStepBound = kMissingAttribute;

// Declared early because the two structs refer to each other: the parser state points at the
// current option, and an option's build function takes the parser state.
struct FilterOption;

// What the parser keeps while it walks the arguments.
struct ParseState {
  // Criteria go into this filter as they are parsed, so those built before a failing option are
  // already in it when the parse returns false.
  PointFilter& filter;
  OptionArguments args;
  // The table row being built. It is set only for options from kOptions; the colour options pass
  // their own name instead.
  const FilterOption* option = nullptr;
  // A set of 256 classes: class c is bit c & 31 of word c >> 5. It is collected over all the
  // arguments, and finish turns it into the set of classes to remove.
  std::uint32_t keep_classes[8] = {};
  std::uint32_t omit_classes[8] = {};
  // Set by the options that keep 5-bit classes, not by those that remove them; finish then leaves
  // out the 8-bit class set.
  bool class_5bit = false;

  // Reads the first values of the option, in order.
  template <class... T>
  bool get(T&... values) {
    return args.values(values...);
  }
  bool at_most(std::uint32_t value, std::uint32_t limit) { return args.at_most(value, limit); }
  // Returns true so that a build function can end with it. The caller hands the new object over
  // and does not touch it again.
  bool add(FilterCriterion* criterion) {
    filter.append_criterion(criterion);
    return true;
  }
  // Defined below, once FilterOption is complete.
  const char* criterion_name() const;
  bool finish();
};

using Build = bool (*)(ParseState&);

// One row of the option table. The parser checks the number of arguments against values before it
// calls build, and a false result from build ends the parse.
struct FilterOption {
  const char* name;
  int values;         // number of values (a list: at least 1)
  const char* usage;  // the values and what the option does
  Build build;
  // Two options with the same effect share one criterion name: -only_z_at_least 5 rejects z < 5
  // just as -omit_z_under 5 does, so it is stored, and written back as text, under the second
  // name.
  const char* criterion = nullptr;  // the criterion's name when it is not the option's
};

const char* ParseState::criterion_name() const {
  return option->criterion ? option->criterion : option->name;
}

// An option that compares one field: reads one value (or two for an interval) of
// kind R, checks each against Limit when Limit is not 0 (as unsigned numbers, so a
// negative value fails), orders an interval when Sorted, and stores them as T.
template <class Field, FieldTest Test, class R, class T = R, std::uint32_t Limit = 0, bool Sorted = false>
bool field_option(ParseState& s) {
  // For a one-value test b stays 0 and is passed on unused.
  R a{}, b{};
  if (is_interval(Test) ? !s.get(a, b) : !s.get(a)) return false;
  // The limit also protects the later cast to T: 65535 fits 16 bits and 255 fits 8 bits, so
  // nothing is cut off. A value of -1 becomes 4294967295 here and exceeds either limit.
  if constexpr (Limit != 0) {
    if (!s.at_most(static_cast<std::uint32_t>(a), Limit)) return false;
    if (is_interval(Test) && !s.at_most(static_cast<std::uint32_t>(b), Limit)) return false;
  }
  // Use Sorted with interval tests only: with one value b is 0, and the swap would replace a
  // positive a by 0. Without Sorted, reversed bounds form an empty interval, so a keep option
  // rejects every point that has the field and an omit option removes none.
  if (Sorted && b < a) std::swap(a, b);
  return s.add(new FieldCriterion<Field, T>(s.criterion_name(), Test, static_cast<T>(a), static_cast<T>(b)));
}

template <FieldTest Test, class R>
bool attribute_option(ParseState& s) {
  // R is only the type the index is read as; the criterion receives a signed 32-bit index either
  // way. The index comes first on the command line, before the bounds.
  R index{};
  double a = 0.0, b = 0.0;
  if (is_interval(Test) ? !s.get(index, a, b) : !s.get(index, a)) return false;
  return s.add(new AttributeCriterion(s.criterion_name(), Test, static_cast<std::int32_t>(index), a, b));
}

template <bool Keep>
bool rect_option(ParseState& s) {
  // The corners are passed on in the order given, minimum before maximum, without sorting.
  double v[4];
  if (!s.get(v[0], v[1], v[2], v[3])) return false;
  return s.add(new RectCriterion(Keep, v[0], v[1], v[2], v[3]));
}

template <bool Keep>
bool box_option(ParseState& s) {
  double v[6];
  if (!s.get(v[0], v[1], v[2], v[3], v[4], v[5])) return false;
  // The first three numbers are the minimum corner and the last three the maximum corner, so v + 3
  // points at the maximum x.
  return s.add(new BoxCriterion(Keep, v, v + 3));
}

template <FlagCriterion::Test Rejects, std::uint32_t Fields = 0>
bool flag_option(ParseState& s) {
  // The test function is a template argument, so each table row gets its own build function and
  // reads no values. Fields names the mask bits the test needs; the return tests leave it at 0 and
  // the flag tests pass kFlags.
  return s.add(new FlagCriterion(s.criterion_name(), Rejects, Fields));
}

template <bool Keep, std::int32_t N>
bool returns_option(ParseState& s) {
  // The count comes from the table row, so -only_double_returns builds the same criterion as
  // -only_number_of_returns 2.
  return s.add(new NumberOfReturnsCriterion(Keep, N));
}

template <bool Keep, std::uint32_t Limit>
bool number_of_returns_option(ParseState& s) {
  std::uint32_t n = 0;
  // A Limit of 0 means no upper check. The keep option uses that, while the omit option accepts at
  // most 15.
  if (!s.get(n) || (Limit != 0 && !s.at_most(n, Limit))) return false;
  return s.add(new NumberOfReturnsCriterion(Keep, static_cast<std::int32_t>(n)));
}

// Reads the values of a list option: the first one always, further ones as long
// as the next argument is a whole unsigned number. Each is checked against the limit.
template <class Each>
bool read_list(ParseState& s, std::uint32_t limit, Each each) {
  // Values are numbered from 1. For -only_class 2 6 followed by another option, k = 1 reads 2, the
  // list goes on, k = 2 reads 6, and the next argument is no number, so the loop ends. On a
  // failure, the callback has already run for the earlier values.
  for (int k = 1;; ++k) {
    std::uint32_t value = 0;
    if (!s.args.get(k, value) || !s.at_most(value, limit)) return false;
    each(value);
    if (!s.args.list_goes_on(k)) return true;
  }
}

// Appends a set criterion of kind C; a directly preceding criterion of the same
// kind is merged into it.
template <class C>
void append_merged(ParseState& s, bool keep, std::uint32_t selected) {
  // Merging makes repeated options add up: -only_return_number 1 followed directly by
  // -only_return_number 2 keeps both numbers. As two separate criteria they would reject every
  // point, since no point has both return numbers.
  std::uint32_t count = s.filter.criteria_count();
  if (count > 0) {
    // The cast gives null for another kind of criterion, and the set is then appended as a new
    // one.
    auto* last = dynamic_cast<const C*>(s.filter.criterion(count - 1));
    // The class is the same for keeping and removing, so the names are compared as well; a keep
    // set must not be joined with an omit set.
    if (last && std::strcmp(last->name(), C(keep, 0).name()) == 0) {
      // The old set must be read before take_last, because last points at the criterion that is
      // being taken out.
      selected |= last->selected();
      s.filter.take_last();
    }
  }
  // The merged set is appended again at the end, so the place of the criterion in the filter does
  // not change.
  s.add(new C(keep, selected));
}

template <bool Keep>
bool return_number_option(ParseState& s) {
  // Bit r stands for return number r: the values 1 and 2 give the mask 6. The limit of 15 keeps
  // the mask within the 16 bits that the mask options accept.
  std::uint32_t selected = 0;
  if (!read_list(s, 15, [&](std::uint32_t r) { selected |= 1u << r; })) return false;
  append_merged<ReturnMaskCriterion>(s, Keep, selected);
  return true;
}

template <bool Keep>
bool return_mask_option(ParseState& s) {
  std::uint32_t mask = 0;
  if (!s.get(mask) || !s.at_most(mask, 65535)) return false;
  // Appended without merging, so a mask option after another return number option is a further
  // test. A number list that follows it can still merge into it, because both build the same
  // class.
  return s.add(new ReturnMaskCriterion(Keep, mask));
}

template <bool Keep>
bool class_option(ParseState& s) {
  // Only collects bits and adds no criterion. The combine options therefore do not see the 8-bit
  // class options, whatever their position on the command line.
  std::uint32_t* set = Keep ? s.keep_classes : s.omit_classes;
  // Class 37 goes to word 1, bit 5. The limit of 255 keeps the word index at 7 or below.
  return read_list(s, 255, [&](std::uint32_t c) { set[c >> 5] |= 1u << (c & 31u); });
}

bool class_mask_option(ParseState& s) {
  std::uint32_t w[8];
  // The words are given highest first, so the first one lands in w[7] and covers classes 224 to
  // 255, and the last one in w[0] covers classes 0 to 31.
  if (!s.get(w[7], w[6], w[5], w[4], w[3], w[2], w[1], w[0])) return false;
  // Assigns the eight words rather than adding bits, so the mask replaces the omit set collected
  // up to here; a later -omit_class adds to it.
  std::copy(w, w + 8, s.omit_classes);
  return true;
}

template <bool Keep>
bool class_5bit_option(ParseState& s) {
  std::uint32_t selected = 0;
  // The limit of 31 keeps the shift below the width of the word, as a shift by 32 or more is
  // undefined.
  if (!read_list(s, 31, [&](std::uint32_t c) { selected |= 1u << c; })) return false;
  append_merged<Class5BitCriterion>(s, Keep, selected);
  // Set whether or not the list was merged into the preceding criterion.
  if (Keep) s.class_5bit = true;
  return true;
}

template <bool Keep>
bool class_5bit_mask_option(ParseState& s) {
  std::uint32_t mask = 0;
  // No limit check is needed, since each of the 32 bits names a valid 5-bit class.
  if (!s.get(mask)) return false;
  if (Keep) s.class_5bit = true;
  return s.add(new Class5BitCriterion(Keep, mask));
}

// A scan angle interval from bounds computed in 64 bits: ordered, then held to the
// 32-bit range.
bool scan_angle_interval(ParseState& s, const char* name, FieldTest test, std::int64_t a, std::int64_t b) {
  // Ordering comes before clamping, while the bounds still have their exact 64-bit values.
  if (b < a) std::swap(a, b);
  // Clamping instead of a plain cast keeps a bound just outside the range at the end of the range:
  // 2147483648 becomes 2147483647, where a cast would wrap to the negative end.
  auto held = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return s.add(new FieldCriterion<FieldScanAngle, std::int32_t>(name, test, held(a), held(b)));
}

// Keeps -v <= angle <= v.
bool abs_scan_angle_over_option(ParseState& s) {
  std::int32_t v = 0;
  if (!s.get(v)) return false;
  // The bound is widened before it is negated, because the negative of the smallest 32-bit number
  // does not fit 32 bits. The criterion carries the name of the range option, so the value 15 is
  // written back as a range from -15 to 15.
  return scan_angle_interval(s, "-only_scan_angle_range", FieldTest::kKeepClosed, -std::int64_t{v}, v);
}

// Removes 1 - v <= angle <= v - 1.
bool abs_scan_angle_under_option(ParseState& s) {
  std::int32_t v = 0;
  if (!s.get(v)) return false;
  // Angles are whole numbers here, so |angle| < 10 is the closed interval from -9 to 9. It is
  // stored under the range option's name and written with two bounds.
  return scan_angle_interval(s, "-omit_scan_angle_range", FieldTest::kOmitClosed, 1 - std::int64_t{v},
                             std::int64_t{v} - 1);
}

bool omit_user_data_option(ParseState& s) {
  // Each value becomes a criterion of its own. Removing several values needs no joining, since a
  // point goes as soon as one criterion rejects it. A combine option that follows sees each value
  // as a separate filter.
  return read_list(s, 255, [&](std::uint32_t v) {
    s.add(new FieldCriterion<FieldUserData, std::uint8_t>("-omit_user_data", FieldTest::kRejectEqual,
                                                          static_cast<std::uint8_t>(v)));
  });
}

bool only_point_source_option(ParseState& s) {
  // Tells the first value, which stands alone, from the later ones, which are joined to what the
  // list has built so far.
  bool first = true;
  return read_list(s, 65535, [&](std::uint32_t v) {
    // Rejects every other ID. Two such criteria in a row would reject all points, which is why the
    // values of one list are joined below.
    s.add(new FieldCriterion<FieldPointSource, std::uint16_t>("-only_point_source", FieldTest::kRejectUnequal,
                                                              static_cast<std::uint16_t>(v)));
    // The values 5 6 7 become ((5 or 6) or 7). After each step the list is one criterion again, so
    // a combine option that follows takes the whole list as one filter.
    if (!first) {
      // The newest criterion comes off first; the one below it holds the earlier values of this
      // list.
      auto second = s.filter.take_last();
      auto older = s.filter.take_last();
      s.add(new CombineCriterion(true, std::move(older), std::move(second)));
    }
    first = false;
  });
}

bool omit_point_source_option(ParseState& s) {
  // One criterion per value, as for the user data list: rejecting any one ID is enough to remove
  // the point, so the criteria are not joined.
  return read_list(s, 65535, [&](std::uint32_t v) {
    s.add(new FieldCriterion<FieldPointSource, std::uint16_t>("-omit_point_source", FieldTest::kRejectEqual,
                                                              static_cast<std::uint16_t>(v)));
  });
}

template <bool Keep>
bool every_nth_option(ParseState& s) {
  std::uint32_t n = 0;
  if (!s.get(n)) return false;
  // Zero names no n-th point, so it is refused before a criterion is built.
  if (n == 0) return s.args.fail("'%s' needs a value above 0", s.args.option());
  return s.add(new EveryNthCriterion(Keep, n));
}

bool random_fraction_option(ParseState& s) {
  float fraction = 0.0f;
  std::uint32_t seed = 0;
  if (!s.get(fraction)) return false;
  // The seed is optional. It is read only when the argument after the fraction is a whole unsigned
  // number; otherwise the next argument is left alone and the seed stays 0.
  if (s.args.list_goes_on(1) && !s.args.get(2, seed)) return false;
  return s.add(new RandomFractionCriterion(fraction, seed));
}

bool grid_option(ParseState& s) {
  float step = 0.0f;
  if (!s.get(step)) return false;
  // Written as a negated comparison so that a step that is not a number fails too, as step <=
  // bound would be false for it.
  if (!(step > kGridStepBound))
    return s.args.fail("step %g of '%s' must be above %g", step, s.args.option(), kGridStepBound);
  return s.add(new GridThinningCriterion(step));
}

// Shared by the pulse and the point thinning by time, which are both built from the step alone;
// the table row chooses the class.
template <class C>
bool time_step_option(ParseState& s) {
  double step = 0.0;
  if (!s.get(step)) return false;
  // Negated for the same reason as the grid step: a step that is not a number must not pass.
  if (!(step > kTimeStepBound))
    return s.args.fail("step %g of '%s' must be above %g", step, s.args.option(), kTimeStepBound);
  return s.add(new C(step));
}

template <bool KeepEither>
bool combine_option(ParseState& s) {
  // Counts criteria, not options: merged lists count once, a list of omitted user data counts once
  // per value, and the 8-bit class options do not count at all.
  if (s.filter.criteria_count() < 2) {
    return s.args.fail("'%s' needs two filter options before it", s.args.option());
  }
  // Works like a stack, so the last criterion comes off first and is the second operand. With
  // filters A B C, then -combine_or, then -combine_and, the result is A and (B or C).
  auto second = s.filter.take_last();
  auto first = s.filter.take_last();
  return s.add(new CombineCriterion(KeepEither, std::move(first), std::move(second)));
}

bool tile_option(ParseState& s) {
  // The tile is read in single precision, unlike the circle and the corridor, which are read in
  // double precision.
  float v[3];
  if (!s.get(v[0], v[1], v[2])) return false;
  return s.add(new TileCriterion(v[0], v[1], v[2]));
}

bool circle_option(ParseState& s) {
  double v[3];
  if (!s.get(v[0], v[1], v[2])) return false;
  return s.add(new CircleCriterion(v[0], v[1], v[2]));
}

bool corridor_option(ParseState& s) {
  // Two end points and then the width, in the order the usage line gives.
  double v[5];
  if (!s.get(v[0], v[1], v[2], v[3], v[4])) return false;
  return s.add(new CorridorCriterion(v[0], v[1], v[2], v[3], v[4]));
}

bool raw_rect_option(ParseState& s) {
  // Whole numbers, to be compared with the raw X and Y rather than with coordinates.
  std::int32_t v[4];
  if (!s.get(v[0], v[1], v[2], v[3])) return false;
  return s.add(new RawRectCriterion(v[0], v[1], v[2], v[3]));
}

// The tests of the return and flag options (true rejects).
using P = const PointRecord&;
// The keep tests and the omit tests are not always opposites. A return number of 0 passes here and
// is also not matched by is_first, so neither -only_first_return nor -omit_first_return removes
// such a point.
bool first_return(P p) {
  return return_number(p) > 1;
}
bool first_of_many(P p) {
  // Keeps a point when its return number is 0 or 1 and its pulse does not have exactly one return.
  // A count of 0 therefore passes, while is_first_of_many requires at least 2.
  return !(number_of_returns(p) != 1 && return_number(p) <= 1);
}
bool middle_return(P p) {
  // Return 2 of 3 is kept, while 1 of 3 and 3 of 3 are rejected. Return number 0 of 3 also passes
  // here, but is_middle does not match it.
  return !(return_number(p) != 1 && return_number(p) < number_of_returns(p));
}
bool last_return(P p) {
  // A return number above the count is treated as last, for instance 3 of 2. This test and is_last
  // are exact opposites.
  return !(return_number(p) >= number_of_returns(p));
}
bool last_of_many(P p) {
  // Asks for a return number other than 1 and not for a count of at least 2, so return 2 of 1 is
  // kept here and yet is not matched by is_last_of_many.
  return !(return_number(p) != 1 && return_number(p) >= number_of_returns(p));
}
bool second_last(P p) {
  // Matches 2 of 3 and 1 of 2. The lower limit on the count leaves out return number 0 of 1, which
  // would satisfy the second condition.
  return number_of_returns(p) >= 2 && number_of_returns(p) == return_number(p) + 1;
}
bool not_second_last(P p) {
  return !second_last(p);
}
bool is_first(P p) {
  return return_number(p) == 1;
}
bool is_first_of_many(P p) {
  return return_number(p) == 1 && number_of_returns(p) >= 2;
}
bool is_middle(P p) {
  return 1 < return_number(p) && return_number(p) < number_of_returns(p);
}
bool is_last(P p) {
  return return_number(p) >= number_of_returns(p);
}
bool is_last_of_many(P p) {
  return return_number(p) >= number_of_returns(p) && number_of_returns(p) >= 2;
}
// The flag tests come in pairs: the omit options reject on the flag itself and the keep options on
// its absence. Each row that uses them must pass kFlags, because flag_option requests no field by
// default.
bool is_synthetic(P p) {
  return synthetic_flag(p);
}
bool is_keypoint(P p) {
  return keypoint_flag(p);
}
bool is_withheld(P p) {
  return withheld_flag(p);
}
bool is_overlap(P p) {
  return overlap_flag(p);
}
bool not_synthetic(P p) {
  return !synthetic_flag(p);
}
bool not_keypoint(P p) {
  return !keypoint_flag(p);
}
bool not_withheld(P p) {
  return !withheld_flag(p);
}
bool not_overlap(P p) {
  return !overlap_flag(p);
}
bool not_edge(P p) {
  return !edge_of_flight_line(p);
}

template <bool Keep>
bool wave_packet_index_option(ParseState& s) {
  // The index is used as get_plain returns it, without a success check, so this build function
  // does not fail by itself.
  std::int32_t index = s.args.get_plain(1);
  return s.add(new FieldCriterion<FieldWavePacketIndex, std::int32_t>(
      s.criterion_name(), Keep ? FieldTest::kRejectUnequal : FieldTest::kRejectEqual, index));
}

using T = FieldTest;
using i32 = std::int32_t;
using u32 = std::uint32_t;
using u16 = std::uint16_t;
using u8 = std::uint8_t;

// clang-format off
const FilterOption kOptions[] = {
  // coordinates
  {"-only_x_range", 2, "min max: keeps min <= x < max", field_option<FieldX, T::kKeepHalfOpen, double>},
  {"-only_y_range", 2, "min max: keeps min <= y < max", field_option<FieldY, T::kKeepHalfOpen, double>},
  {"-only_z_range", 2, "min max: keeps min <= z < max", field_option<FieldZ, T::kKeepHalfOpen, double>},
  {"-only_z_at_least", 1, "v: keeps z >= v", field_option<FieldZ, T::kRejectBelow, double>, "-omit_z_under"},
  {"-only_z_under", 1, "v: keeps z < v", field_option<FieldZ, T::kRejectAtLeast, double>, "-omit_z_at_least"},
  {"-only_xy_rect", 4, "min_x min_y max_x max_y: keeps the points inside the rectangle", rect_option<true>},
  {"-only_xyz_box", 6, "min_x min_y min_z max_x max_y max_z: keeps the points inside the box", box_option<true>},
  {"-only_tile", 3, "ll_x ll_y size: keeps the points inside the square tile", tile_option},
  {"-only_circle", 3, "x y radius: keeps the points inside the circle", circle_option},
  {"-only_corridor", 5, "x1 y1 x2 y2 width: keeps the points inside the corridor along the segment", corridor_option},
  {"-omit_x_range", 2, "min max: removes min <= x < max", field_option<FieldX, T::kOmitHalfOpen, double>},
  {"-omit_y_range", 2, "min max: removes min <= y < max", field_option<FieldY, T::kOmitHalfOpen, double>},
  {"-omit_z_range", 2, "min max: removes min <= z < max", field_option<FieldZ, T::kOmitHalfOpen, double>},
  {"-omit_x_under", 1, "v: removes x < v", field_option<FieldX, T::kRejectBelow, double>},
  {"-omit_x_at_least", 1, "v: removes x >= v", field_option<FieldX, T::kRejectAtLeast, double>},
  {"-omit_y_under", 1, "v: removes y < v", field_option<FieldY, T::kRejectBelow, double>},
  {"-omit_y_at_least", 1, "v: removes y >= v", field_option<FieldY, T::kRejectAtLeast, double>},
  {"-omit_z_under", 1, "v: removes z < v", field_option<FieldZ, T::kRejectBelow, double>},
  {"-omit_z_at_least", 1, "v: removes z >= v", field_option<FieldZ, T::kRejectAtLeast, double>},
  {"-omit_xy_rect", 4, "min_x min_y max_x max_y: removes the points inside the rectangle", rect_option<false>},
  {"-omit_xyz_box", 6, "min_x min_y min_z max_x max_y max_z: removes the points inside the box", box_option<false>},
  {"-only_raw_x_range", 2, "min max: keeps min <= X < max (raw integers)", field_option<FieldRawX, T::kKeepHalfOpen, i32>},
  {"-only_raw_y_range", 2, "min max: keeps min <= Y < max", field_option<FieldRawY, T::kKeepHalfOpen, i32>},
  {"-only_raw_z_range", 2, "min max: keeps min <= Z < max", field_option<FieldRawZ, T::kKeepHalfOpen, i32>},
  {"-only_raw_z_at_least", 1, "v: keeps Z >= v", field_option<FieldRawZ, T::kRejectBelow, i32>, "-omit_raw_z_under"},
  {"-only_raw_z_under", 1, "v: keeps Z < v", field_option<FieldRawZ, T::kRejectAtLeast, i32>, "-omit_raw_z_at_least"},
  {"-only_raw_xy_rect", 4, "min_X min_Y max_X max_Y: keeps the points inside the raw rectangle", raw_rect_option},
  {"-omit_raw_x_range", 2, "min max: removes min <= X < max", field_option<FieldRawX, T::kOmitHalfOpen, i32>},
  {"-omit_raw_y_range", 2, "min max: removes min <= Y < max", field_option<FieldRawY, T::kOmitHalfOpen, i32>},
  {"-omit_raw_z_range", 2, "min max: removes min <= Z < max", field_option<FieldRawZ, T::kOmitHalfOpen, i32>},
  {"-omit_raw_x_under", 1, "v: removes X < v", field_option<FieldRawX, T::kRejectBelow, i32>},
  {"-omit_raw_x_at_least", 1, "v: removes X >= v", field_option<FieldRawX, T::kRejectAtLeast, i32>},
  {"-omit_raw_y_under", 1, "v: removes Y < v", field_option<FieldRawY, T::kRejectBelow, i32>},
  {"-omit_raw_y_at_least", 1, "v: removes Y >= v", field_option<FieldRawY, T::kRejectAtLeast, i32>},
  {"-omit_raw_z_under", 1, "v: removes Z < v", field_option<FieldRawZ, T::kRejectBelow, i32>},
  {"-omit_raw_z_at_least", 1, "v: removes Z >= v", field_option<FieldRawZ, T::kRejectAtLeast, i32>},
  // returns and flags
  {"-only_first_return", 0, "keeps the first returns", flag_option<first_return>},
  {"-first_only", 0, "same as -only_first_return", flag_option<first_return>, "-only_first_return"},
  {"-only_first_of_many", 0, "keeps the first returns of pulses with several returns", flag_option<first_of_many>},
  {"-only_middle_return", 0, "keeps the returns between the first and the last", flag_option<middle_return>},
  {"-only_last_return", 0, "keeps the last returns", flag_option<last_return>},
  {"-last_only", 0, "same as -only_last_return", flag_option<last_return>, "-only_last_return"},
  {"-only_last_of_many", 0, "keeps the last returns of pulses with several returns", flag_option<last_of_many>},
  {"-only_second_last_return", 0, "keeps the second-last returns", flag_option<not_second_last>},
  {"-omit_first_return", 0, "removes the first returns", flag_option<is_first>},
  {"-omit_first_of_many", 0, "removes the first returns of pulses with several returns", flag_option<is_first_of_many>},
  {"-omit_middle_return", 0, "removes the returns between the first and the last", flag_option<is_middle>},
  {"-omit_last_return", 0, "removes the last returns", flag_option<is_last>},
  {"-omit_last_of_many", 0, "removes the last returns of pulses with several returns", flag_option<is_last_of_many>},
  {"-omit_second_last_return", 0, "removes the second-last returns", flag_option<second_last>},
  {"-only_single_returns", 0, "keeps the points of pulses with one return", returns_option<true, 1>},
  {"-only_double_returns", 0, "keeps the points of pulses with two returns", returns_option<true, 2>},
  {"-only_triple_returns", 0, "keeps the points of pulses with three returns", returns_option<true, 3>},
  {"-only_quadruple_returns", 0, "keeps the points of pulses with four returns", returns_option<true, 4>},
  {"-only_quintuple_returns", 0, "keeps the points of pulses with five returns", returns_option<true, 5>},
  {"-only_number_of_returns", 1, "n: keeps the points of pulses with n returns", number_of_returns_option<true, 0>},
  {"-omit_single_returns", 0, "removes the points of pulses with one return", returns_option<false, 1>},
  {"-omit_double_returns", 0, "removes the points of pulses with two returns", returns_option<false, 2>},
  {"-omit_triple_returns", 0, "removes the points of pulses with three returns", returns_option<false, 3>},
  {"-omit_quadruple_returns", 0, "removes the points of pulses with four returns", returns_option<false, 4>},
  {"-omit_quintuple_returns", 0, "removes the points of pulses with five returns", returns_option<false, 5>},
  {"-omit_number_of_returns", 1, "n: removes the points of pulses with n returns (n <= 15)", number_of_returns_option<false, 15>},
  {"-only_return_number", 1, "r1 r2 ...: keeps these return numbers (each <= 15)", return_number_option<true>},
  {"-only_return_mask", 1, "m: keeps the return numbers whose bit is set in m (m <= 65535)", return_mask_option<true>, "-only_return_number"},
  {"-omit_return_number", 1, "r1 r2 ...: removes these return numbers (each <= 15)", return_number_option<false>},
  {"-omit_return_mask", 1, "m: removes the return numbers whose bit is set in m (m <= 65535)", return_mask_option<false>, "-omit_return_number"},
  {"-omit_scan_direction", 1, "d: removes the points with scan direction flag d (0 or 1)", field_option<FieldScanDirection, T::kRejectEqual, u32, i32, 1>},
  {"-only_scan_direction_change", 0, "keeps the points where the scan direction flag changes", [](ParseState& s) { return s.add(new ScanDirectionChangeCriterion); }},
  {"-only_scanner_channel", 1, "c: keeps scanner channel c (0 to 3)", field_option<FieldScannerChannel, T::kRejectUnequal, i32, i32, 3>},
  {"-omit_scanner_channel", 1, "c: removes scanner channel c (0 to 3)", field_option<FieldScannerChannel, T::kRejectEqual, u32, i32, 3>},
  {"-only_synthetic", 0, "keeps the points flagged synthetic", flag_option<not_synthetic, kFlags>},
  {"-only_keypoint", 0, "keeps the points flagged key-point", flag_option<not_keypoint, kFlags>},
  {"-only_withheld", 0, "keeps the points flagged withheld", flag_option<not_withheld, kFlags>},
  {"-only_overlap", 0, "keeps the points flagged overlap", flag_option<not_overlap, kFlags>},
  {"-only_flight_line_edge", 0, "keeps the points on the edge of the flight line", flag_option<not_edge, kFlags>},
  {"-omit_synthetic", 0, "removes the points flagged synthetic", flag_option<is_synthetic, kFlags>},
  {"-omit_keypoint", 0, "removes the points flagged key-point", flag_option<is_keypoint, kFlags>},
  {"-omit_withheld", 0, "removes the points flagged withheld", flag_option<is_withheld, kFlags>},
  {"-omit_overlap", 0, "removes the points flagged overlap", flag_option<is_overlap, kFlags>},
  {"-only_wave_packet_index", 1, "i: keeps the points with wave packet descriptor index i", wave_packet_index_option<true>},
  {"-omit_wave_packet_index", 1, "i: removes the points with wave packet descriptor index i", wave_packet_index_option<false>},
  // classification
  {"-only_class", 1, "c1 c2 ...: keeps these classes (each <= 255)", class_option<true>},
  {"-only_classification", 1, "same as -only_class", class_option<true>},
  {"-omit_class", 1, "c1 c2 ...: removes these classes (each <= 255)", class_option<false>},
  {"-omit_classification", 1, "same as -omit_class", class_option<false>},
  {"-omit_class_mask", 8, "w7 w6 ... w0: removes the classes whose bit is set in the 256-bit mask", class_mask_option},
  {"-only_class_5bit", 1, "c1 c2 ...: keeps these 5-bit classes (each <= 31)", class_5bit_option<true>},
  {"-only_classification_5bit", 1, "same as -only_class_5bit", class_5bit_option<true>},
  {"-only_class_5bit_mask", 1, "m: keeps the 5-bit classes whose bit is set in m", class_5bit_mask_option<true>},
  {"-omit_class_5bit", 1, "c1 c2 ...: removes these 5-bit classes (each <= 31)", class_5bit_option<false>},
  {"-omit_classification_5bit", 1, "same as -omit_class_5bit", class_5bit_option<false>},
  {"-omit_class_5bit_mask", 1, "m: removes the 5-bit classes whose bit is set in m", class_5bit_mask_option<false>},
  // intensity, scan angle, user data, point source
  {"-only_intensity_range", 2, "min max: keeps min <= intensity <= max (each <= 65535)", field_option<FieldIntensity, T::kKeepClosed, u32, u16, 65535>},
  {"-only_intensity_over", 1, "v: keeps intensity > v (v <= 65535)", field_option<FieldIntensity, T::kRejectAtMost, u32, u16, 65535>},
  {"-only_intensity_under", 1, "v: keeps intensity < v (v <= 65535)", field_option<FieldIntensity, T::kRejectAtLeast, u32, u16, 65535>},
  {"-omit_intensity_range", 2, "min max: removes min <= intensity <= max", field_option<FieldIntensity, T::kOmitClosed, i32>},
  {"-omit_intensity_over", 1, "v: removes intensity > v", field_option<FieldIntensity, T::kRejectAbove, i32>},
  {"-omit_intensity_under", 1, "v: removes intensity < v", field_option<FieldIntensity, T::kRejectBelow, i32>},
  {"-only_scan_angle_range", 2, "a b: keeps the scan angles from a to b", field_option<FieldScanAngle, T::kKeepClosed, i32, i32, 0, true>},
  {"-only_scan_angle_between", 2, "same as -only_scan_angle_range", field_option<FieldScanAngle, T::kKeepClosed, i32, i32, 0, true>, "-only_scan_angle_range"},
  {"-omit_scan_angle_range", 2, "a b: removes the scan angles from a to b", field_option<FieldScanAngle, T::kOmitClosed, i32, i32, 0, true>},
  {"-omit_scan_angle_over", 1, "v: removes scan angle > v", field_option<FieldScanAngle, T::kRejectAbove, i32>},
  {"-omit_scan_angle_under", 1, "v: removes scan angle < v", field_option<FieldScanAngle, T::kRejectBelow, i32>},
  {"-omit_abs_scan_angle_over", 1, "v: removes |scan angle| > v", abs_scan_angle_over_option},
  {"-omit_abs_scan_angle_under", 1, "v: removes |scan angle| < v", abs_scan_angle_under_option},
  {"-only_user_data", 1, "v: keeps user data v (v <= 255)", field_option<FieldUserData, T::kRejectUnequal, i32, u8, 255>},
  {"-only_user_data_under", 1, "v: keeps user data < v (v <= 255)", field_option<FieldUserData, T::kRejectAtLeast, i32, u8, 255>},
  {"-only_user_data_over", 1, "v: keeps user data > v (v <= 255)", field_option<FieldUserData, T::kRejectAtMost, i32, u8, 255>},
  {"-only_user_data_range", 2, "min max: keeps min <= user data <= max (each <= 255)", field_option<FieldUserData, T::kKeepClosed, i32, u8, 255>},
  {"-omit_user_data", 1, "v1 v2 ...: removes these user data values (each <= 255)", omit_user_data_option},
  {"-omit_user_data_under", 1, "v: removes user data < v (v <= 255)", field_option<FieldUserData, T::kRejectBelow, u32, u8, 255>},
  {"-omit_user_data_over", 1, "v: removes user data > v (v <= 255)", field_option<FieldUserData, T::kRejectAbove, u32, u8, 255>},
  {"-omit_user_data_range", 2, "min max: removes min <= user data <= max (each <= 255)", field_option<FieldUserData, T::kOmitClosed, u32, u8, 255>},
  {"-only_point_source", 1, "id1 id2 ...: keeps these point source IDs (each <= 65535)", only_point_source_option},
  {"-only_point_source_range", 2, "min max: keeps min <= point source ID <= max (each <= 65535)", field_option<FieldPointSource, T::kKeepClosed, u32, u16, 65535>},
  {"-omit_point_source", 1, "id1 id2 ...: removes these point source IDs (each <= 65535)", omit_point_source_option},
  {"-omit_point_source_under", 1, "v: removes point source ID < v (v <= 65535)", field_option<FieldPointSource, T::kRejectBelow, u32, u16, 65535>},
  {"-omit_point_source_over", 1, "v: removes point source ID > v (v <= 65535)", field_option<FieldPointSource, T::kRejectAbove, u32, u16, 65535>},
  {"-omit_point_source_range", 2, "min max: removes min <= point source ID <= max (each <= 65535)", field_option<FieldPointSource, T::kOmitClosed, i32, u16, 65535>},
  // GPS time
  {"-only_gps_time_range", 2, "min max: keeps min <= GPS time <= max", field_option<FieldGpsTime, T::kKeepClosed, double>},
  {"-only_gps_time_between", 2, "same as -only_gps_time_range", field_option<FieldGpsTime, T::kKeepClosed, double>, "-only_gps_time_range"},
  {"-only_gps_time_interval", 2, "same as -only_gps_time_range", field_option<FieldGpsTime, T::kKeepClosed, double>, "-only_gps_time_range"},
  {"-only_gps_time_span", 2, "same as -only_gps_time_range", field_option<FieldGpsTime, T::kKeepClosed, double>, "-only_gps_time_range"},
  {"-only_gps_time_at_least", 1, "v: keeps GPS time >= v", field_option<FieldGpsTime, T::kRejectBelow, double>, "-omit_gps_time_under"},
  {"-only_gps_time_from", 1, "same as -only_gps_time_at_least", field_option<FieldGpsTime, T::kRejectBelow, double>, "-omit_gps_time_under"},
  {"-only_gps_time_at_most", 1, "v: keeps GPS time <= v", field_option<FieldGpsTime, T::kRejectAbove, double>, "-omit_gps_time_over"},
  {"-only_gps_time_until", 1, "same as -only_gps_time_at_most", field_option<FieldGpsTime, T::kRejectAbove, double>, "-omit_gps_time_over"},
  {"-omit_gps_time_under", 1, "v: removes GPS time < v", field_option<FieldGpsTime, T::kRejectBelow, double>},
  {"-omit_gps_time_below", 1, "same as -omit_gps_time_under", field_option<FieldGpsTime, T::kRejectBelow, double>, "-omit_gps_time_under"},
  {"-omit_gps_time_over", 1, "v: removes GPS time > v", field_option<FieldGpsTime, T::kRejectAbove, double>},
  {"-omit_gps_time_above", 1, "same as -omit_gps_time_over", field_option<FieldGpsTime, T::kRejectAbove, double>, "-omit_gps_time_over"},
  {"-omit_gps_time_range", 2, "min max: removes min <= GPS time <= max", field_option<FieldGpsTime, T::kOmitClosed, double>},
  {"-omit_gps_time_between", 2, "same as -omit_gps_time_range", field_option<FieldGpsTime, T::kOmitClosed, double>, "-omit_gps_time_range"},
  // extra-bytes attributes
  {"-only_attribute_under", 2, "index v: keeps attribute value < v", attribute_option<T::kRejectAtLeast, i32>},
  {"-only_attribute_over", 2, "index v: keeps attribute value > v", attribute_option<T::kRejectAtMost, i32>},
  {"-only_attribute_range", 3, "index min max: keeps min <= attribute value <= max", attribute_option<T::kKeepClosed, i32>},
  {"-omit_attribute_under", 2, "index v: removes attribute value < v", attribute_option<T::kRejectBelow, u32>},
  {"-omit_attribute_over", 2, "index v: removes attribute value > v", attribute_option<T::kRejectAbove, u32>},
  {"-omit_attribute_range", 3, "index min max: removes min <= attribute value <= max", attribute_option<T::kOmitClosed, u32>},
  // sampling and thinning
  {"-only_every_nth", 1, "n: keeps every n-th point", every_nth_option<true>},
  {"-omit_every_nth", 1, "n: removes every n-th point", every_nth_option<false>},
  {"-only_random_fraction", 1, "f [seed]: keeps about the fraction f of the points (same seed, same points)", random_fraction_option},
  {"-sift_points_by_grid", 1, "step: keeps the first point of each grid cell", grid_option},
  {"-sift_pulses_by_time", 1, "step: keeps the returns of the first pulse of each time cell", time_step_option<PulseThinningCriterion>},
  {"-sift_pulses_with_time", 1, "same as -sift_pulses_by_time", time_step_option<PulseThinningCriterion>, "-sift_pulses_by_time"},
  {"-sift_points_by_time", 1, "step: keeps the first point of each time cell", time_step_option<TimeThinningCriterion>},
  // combinations
  {"-combine_or", 0, "keeps the points that either of the two filters before it keeps", combine_option<true>},
  {"-combine_and", 0, "keeps the points that both filters before it keep", combine_option<false>},
};

// The colour options: a prefix, then a channel or index word.
struct ColourOption {
  // The first ten characters are the family prefix by which parse_colour recognises the option, so
  // a new row needs a prefix of that length ending in an underscore.
  const char* name;
  const char* usage;
  // Takes the bounds as double whatever type they were read as, so that one function type serves
  // the integer and the floating-point options.
  FilterCriterion* (*make)(const char* name, double min, double max);
};

// Casts the bounds back to the type they were read in. Nothing is lost on the way, because a
// double holds every 32-bit integer and every float exactly. V must match what parse_colour reads
// for the family.
template <class Field, FieldTest Test, class V>
FilterCriterion* colour_criterion(const char* name, double min, double max) {
  return new FieldCriterion<Field, V>(name, Test, static_cast<V>(min), static_cast<V>(max));
}

// Separate from kOptions because a whole family shares the reading of its two values; only the
// field and the test differ between rows.
const ColourOption kColourOptions[] = {
  {"-only_rgb_red", "min max: keeps red in [min, max]", colour_criterion<FieldColour<0>, T::kKeepClosed, i32>},
  {"-only_rgb_green", "min max: keeps green in [min, max]", colour_criterion<FieldColour<1>, T::kKeepClosed, i32>},
  {"-only_rgb_blue", "min max: keeps blue in [min, max]", colour_criterion<FieldColour<2>, T::kKeepClosed, i32>},
  {"-only_rgb_nir", "min max: keeps near infrared in [min, max]", colour_criterion<FieldColour<3>, T::kKeepClosed, i32>},
  {"-only_rgb_excess_green", "min max: keeps 2 green - red - blue in [min, max]", colour_criterion<FieldExcessGreen, T::kKeepClosed, i32>},
  {"-omit_rgb_red", "min max: removes red in [min, max]", colour_criterion<FieldColour<0>, T::kOmitClosed, i32>},
  {"-omit_rgb_green", "min max: removes green in [min, max]", colour_criterion<FieldColour<1>, T::kOmitClosed, i32>},
  {"-omit_rgb_blue", "min max: removes blue in [min, max]", colour_criterion<FieldColour<2>, T::kOmitClosed, i32>},
  {"-omit_rgb_nir", "min max: removes near infrared in [min, max]", colour_criterion<FieldColour<3>, T::kOmitClosed, i32>},
  {"-only_ndi_nir_red", "min max: keeps (nir - red) / (nir + red) in [min, max]", colour_criterion<FieldNdiAgainstRed<3>, T::kKeepClosed, float>},
  {"-only_ndi_green_red", "min max: keeps (green - red) / (green + red) in [min, max]", colour_criterion<FieldNdiAgainstRed<1>, T::kKeepClosed, float>},
  {"-only_ndi_blue_red", "min max: keeps (blue - red) / (blue + red) in [min, max]", colour_criterion<FieldNdiAgainstRed<2>, T::kKeepClosed, float>},
  {"-only_ndi_red_green", "min max: keeps (red - green) / (red + green) in [min, max]", colour_criterion<FieldNdiRedGreen, T::kKeepClosed, float>},
  {"-only_ndi_intensity_red", "min max: keeps (intensity - red) / (intensity + red) in [min, max]", colour_criterion<FieldNdiIntensityRed, T::kKeepClosed, float>},
};
// clang-format on

enum class Outcome { kNone, kDone, kFailed };

// A colour option: both values are read before the word is looked at; an unknown
// word leaves the argument for the next parser.
Outcome parse_colour(ParseState& s) {
  // The length of -only_rgb_, -omit_rgb_ and -only_ndi_, which all have ten characters.
  constexpr std::size_t kPrefixLength = 10;
  const char* argument = s.args.option();
  const ColourOption* family = nullptr;
  for (const ColourOption& option : kColourOptions) {
    // Any row of the family will do, since it only tells which kind of numbers to read. A shorter
    // argument cannot match, as its terminating zero differs from the prefix.
    if (std::strncmp(argument, option.name, kPrefixLength) == 0) family = &option;
  }
  if (!family) return Outcome::kNone;
  // Colour values are whole numbers and the normalised differences are fractions, so the prefix
  // decides the type the bounds are read as.
  bool integer = std::strncmp(family->name, "-only_ndi_", kPrefixLength) != 0;
  double min = 0.0, max = 0.0;
  // Failing here ends the whole parse, even if the word after the prefix would turn out to be
  // unknown.
  if (!s.args.need(2, "min max")) return Outcome::kFailed;
  if (integer) {
    std::int32_t a = 0, b = 0;
    if (!s.get(a, b)) return Outcome::kFailed;
    min = a;
    max = b;
  } else {
    float a = 0.0f, b = 0.0f;
    if (!s.get(a, b)) return Outcome::kFailed;
    min = a;
    max = b;
  }
  // Reversed bounds are accepted: -only_rgb_red 200 100 keeps red from 100 to 200.
  if (max < min) std::swap(min, max);
  for (const ColourOption& option : kColourOptions) {
    if (std::strcmp(argument, option.name) == 0) {
      // The name comes from the row and not from criterion_name, because s.option still refers to
      // an earlier table option or to none.
      s.add(option.make(option.name, min, max));
      return Outcome::kDone;
    }
  }
  // The prefix matched but the word did not. The values read are dropped, and no criterion has
  // been added.
  return Outcome::kNone;
}

bool starts_with(const char* text, const char* prefix) {
  // The comparison stops at the end of the text, so a text shorter than the prefix does not match.
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Returns false in every case, so that the parse can print the list of position options and fail
// in one statement.
bool refuse_trim(const char* argument) {
  std::fprintf(stderr,
               "ERROR: '%s' is not a filter option.\n"
               "Points are selected by position with these options:\n"
               "  -only_x_range min max, -only_y_range min max, -only_z_range min max\n"
               "  -only_xy_rect min_x min_y max_x max_y\n"
               "  -only_xyz_box min_x min_y min_z max_x max_y max_z\n"
               "  -only_tile ll_x ll_y size\n"
               "  -only_circle x y radius\n"
               "  -only_corridor x1 y1 x2 y2 width\n",
               argument);
  return false;
}

// Runs once after the last argument, because the 8-bit class sets are complete only then. Its
// criterion therefore stands behind all those the options added themselves.
bool ParseState::finish() {
  auto any = [](const std::uint32_t* words) {
    return std::any_of(words, words + 8, [](std::uint32_t w) { return w; });
  };
  if (any(keep_classes)) {
    // Checked before the keep set is inverted, since the inversion overwrites omit_classes and
    // would hide the conflict.
    if (any(omit_classes)) {
      return args.fail("classes to keep (-only_class) and classes to remove (-omit_class) cannot be mixed");
    }
    // Keeping is stored as removing the rest. Keeping only class 2 gives word 0 of the keep set
    // the value 4, so the omit set has 0xFFFFFFFB there and all bits set in the other seven words.
    for (int i = 0; i < 8; ++i) omit_classes[i] = ~keep_classes[i];
  }
  // An empty set adds no criterion. That is also the result when all 256 classes are to be kept,
  // because the inverted set is then zero.
  if (any(omit_classes)) {
    // The 8-bit set is dropped with a warning, and the parse still succeeds.
    if (class_5bit) {
      std::fprintf(stderr,
                   "WARNING: the class options -only_class and -omit_class are ignored together with\n"
                   "         -only_class_5bit; the 5-bit class filter is used alone.\n");
    } else {
      add(new ClassSetCriterion(omit_classes));
    }
  }
  return true;
}

}  // namespace

// Walks the arguments once and appends criteria in command-line order, which the merging lists and
// the combine options depend on. Returns false as soon as an option fails; arguments it does not
// know are passed over.
bool PointFilter::parse(int argc, char* argv[]) {
  if (argc < 2) return true;
  ParseState s{*this, OptionArguments(argc, argv)};
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    // Empty arguments are neither options nor errors.
    if (argument[0] == '\0') continue;
    if (is_help_option(argument)) {
      usage();
      // Stops the walk without calling finish, so class sets collected before the help option do
      // not become a criterion.
      return true;
    }
    // Must come before any value is read, because the builders ask for values by their position
    // after the current option.
    s.args.start(i);
    const FilterOption* option = find_option(kOptions, argument);
    if (!option) {
      // The colour families are tried only after the main table has no match.
      Outcome colour = parse_colour(s);
      if (colour == Outcome::kFailed) return false;
      if (colour == Outcome::kNone) {
        bool in_family = starts_with(argument, "-only_") || starts_with(argument, "-omit_");
        if (!in_family && starts_with(argument, "-trim_")) return refuse_trim(argument);
        // Leaves the loop step before consume, so an unknown argument stays in place and the walk
        // goes on with the next one.
        continue;
      }
    } else {
      // Set before build, as criterion_name reads it.
      s.option = option;
      // Makes sure the arguments exist before build reads them. For a list option this covers the
      // first value only; read_list looks ahead for the others.
      if (!s.args.need(option->values, option->usage)) return false;
      if (!option->build(s)) return false;
    }
    s.args.consume();
    // Skips the values the option read, and the loop's own step then moves past the option. With
    // -only_class 2 6 at position 1, two values are used and the walk continues at position 4.
    i += s.args.used();
  }
  return s.finish();
}

void PointFilter::usage() {
  // The lines come from the same tables the parser uses, so a new row shows up in the help without
  // a change here.
  std::fprintf(stderr, "Filter options (a point is dropped by the first option that rejects it):\n");
  for (const FilterOption& option : kOptions) std::fprintf(stderr, "  %-28s %s\n", option.name, option.usage);
  for (const ColourOption& option : kColourOptions)
    std::fprintf(stderr, "  %-28s %s\n", option.name, option.usage);
  std::fprintf(stderr, "  %-28s %s\n", "-h, -help", "prints these lines");
}
