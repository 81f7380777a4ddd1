// The transform options: what each operation makes of a point of the test cloud,
// how many values it could not store, and the parser's checks.
#include <gtest/gtest.h>

#include <cstring>

#include "CaseNames.h"
#include "LasBuilder.h"
#include "PointTableTest.h"
#include "PointTransform.h"
#include "TestCloud.h"
#include "TestKit.h"

using testcloud::Args;
using testcloud::Cloud;

namespace {

// A new member also needs a case in field() and a place in the list that check() walks, or changes
// to it go unseen.
enum Field { X, Y, Z, I, PS, R, G, B, N };

// Widens to 64 signed bits, so 16-bit unsigned and 32-bit signed fields share one expected type,
// and both INT32_MIN and 65535 keep their value.
std::int64_t field(const PointRecord& p, Field f) {
  switch (f) {
    case X:
      return p.X;
    case Y:
      return p.Y;
    case Z:
      return p.Z;
    case I:
      return p.intensity;
    case PS:
      return p.point_source_ID;
    case R:
      return p.rgb[0];
    case G:
      return p.rgb[1];
    case B:
      return p.rgb[2];
    case N:
      return p.rgb[3];
  }
  return 0;
}

struct Case {
  const char* line;
  // The fields that change, with their new values; all others must stay.
  std::vector<std::pair<Field, std::int64_t>> changes;
  std::uint64_t overflows = 0;
};
// A case prints as its line.
void PrintTo(const Case& c, std::ostream* os) { *os << c.line; }

// The values of point 2 of the cloud, on a point made for a point format: x 2,
// y 4, z 1 (raw 200, 400, 100); intensity 200; point source 3; red 2000, green 5000,
// blue 7000, near infrared 1000.
void set_values(PointRecord& p, const LasScaleOffset* scale_offset) {
  // Only the pointer is stored, so the scale and offset must outlive the point.
  p.scale_offset = scale_offset;
  p.X = 200;
  p.Y = 400;
  p.Z = 100;
  p.intensity = 200;
  p.point_source_ID = 3;
  const std::uint16_t rgb[4] = {2000, 5000, 7000, 1000};
  std::memcpy(p.rgb, rgb, sizeof(rgb));
}

// Runs one line on point formats 0 to 10 and expects the same result from each, even where the
// format stores no colour. Expected values start from an untouched copy and give way only to the
// changes the case names, so a side effect on another listed field fails too.
void check(const Case& c) {
  SCOPED_TRACE(c.line);
  LasScaleOffset scale_offset;
  PointRecord original;
  set_values(original, &scale_offset);
  for (int format = 0; format <= 10; ++format) {
    SCOPED_TRACE(format);
    // Parsing takes the options it handles out of the list, so each format needs fresh arguments.
    // The fresh transform keeps overflows of one format out of the count of the next.
    Args args(c.line);
    PointTransform transform;
    ASSERT_TRUE(transform.parse(args.argc(), args.argv()));
    EXPECT_EQ(args.rest(), "");
    PointRecord point;
    // The record has just the base size and no attribute part, so the lines that read from an
    // attribute find none and expect 0.
    ASSERT_TRUE(point.init(&scale_offset, static_cast<std::uint8_t>(format),
                           lastest::base_record_size(static_cast<std::uint8_t>(format)), nullptr));
    set_values(point, &scale_offset);
    transform.transform(point);
    for (Field f : {X, Y, Z, I, PS, R, G, B, N}) {
      std::int64_t expected = field(original, f);
      for (const auto& [changed, value] : c.changes)
        if (changed == f) expected = value;
      EXPECT_EQ(field(point, f), expected) << "field " << f;
    }
    // Values cut to a field's range count, and so does the nan product that leaves z as it was. A
    // raw shift that wraps expects no count.
    std::uint64_t overflows = 0;
    for (std::uint32_t i = 0; i < transform.operation_count(); ++i)
      overflows += transform.operation(i)->overflow_count;
    EXPECT_EQ(overflows, c.overflows);
  }
}

class OperationTable : public testing::TestWithParam<Case> {};
TEST_P(OperationTable, ChangesThePoint) {
  check(GetParam());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Coordinates, OperationTable, testing::Values(
    Case{"-shift_x 0.25", {{X, 225}}},
    Case{"-shift_y -1.5", {{Y, 250}}},
    Case{"-shift_z 0.004", {}},
    Case{"-shift_xyz 0 0 5", {{Z, 600}}},
    Case{"-shift_then_multiply_x 1 2", {{X, 600}}},
    Case{"-shift_then_multiply_y -4 3", {{Y, 0}}},
    Case{"-shift_then_multiply_z 1 -1", {{Z, -200}}},
    Case{"-shift_raw_x -5", {{X, 195}}},
    Case{"-shift_raw_y 1", {{Y, 401}}},
    Case{"-shift_raw_z 1", {{Z, 101}}},
    Case{"-shift_raw_xyz 1 2 3", {{X, 201}, {Y, 402}, {Z, 103}}},
    Case{"-shift_raw_x 2147483647", {{X, -2147483449}}},  // raw values wrap
    Case{"-perturb_raw_xy 0 0", {}},
    Case{"-limit_z 1.5 3", {{Z, 150}}},
    Case{"-limit_z 0 1", {}},
    Case{"-limit_z_below 0.5", {}},
    Case{"-limit_z_above 0.5", {{Z, 50}}},
    Case{"-limit_raw_z 120 200", {{Z, 120}}},
    Case{"-limit_raw_z 0 99", {{Z, 99}}},
    Case{"-multiply_x 1.5", {{X, 300}}},
    Case{"-multiply_y -1", {{Y, -400}}},
    Case{"-multiply_z 0", {{Z, 0}}},
    Case{"-multiply_xyz 2 2 2", {{X, 400}, {Y, 800}, {Z, 200}}},
    Case{"-x_from_attribute 5", {{X, 0}}},
    Case{"-y_from_attribute 0", {{Y, 0}}},
    Case{"-z_from_attribute 0", {{Z, 0}}},
    Case{"-shift_x 3e7", {{X, INT32_MAX}}, 1},
    Case{"-shift_y -3e7", {{Y, INT32_MIN}}, 1},
    Case{"-multiply_xyz 1e9 1e9 1", {{X, INT32_MAX}, {Y, INT32_MAX}}, 2},
    Case{"-multiply_z nan", {}, 1}), casenames::ByLine());

// Turns take degrees, then the centre: -90 about (2, 0) takes (2, 4) to (6, 0). In -similarity_3d
// the rotations are arc seconds and the last value is parts per million, so 1000000 doubles. Its
// rotation is linear in the angle, without sine or cosine: at rz = 1 radian x becomes 2 - 4 = -2
// and y becomes 4 + 2 = 6. -similarity_2d scales before it shifts: 2 * 2 + 1 = 5.
INSTANTIATE_TEST_SUITE_P(Rotations, OperationTable, testing::Values(
    Case{"-turn_in_xy_plane 90 0 0", {{X, -400}, {Y, 200}}},
    Case{"-turn_in_xy_plane -90 2 0", {{X, 600}, {Y, 0}}},
    Case{"-turn_in_xz_plane 180 2 0", {{Z, -100}}},
    Case{"-turn_in_yz_plane 90 4 1", {}},  // the centre stays
    Case{"-similarity_3d 1,2,3,0,0,0,0", {{X, 300}, {Y, 600}, {Z, 400}}},
    Case{"-similarity_3d 1,2,3", {{X, 300}, {Y, 600}, {Z, 400}}},
    Case{"-similarity_3d 0,0,0,0,0,0,1000000", {{X, 400}, {Y, 800}, {Z, 200}}},
    Case{"-similarity_3d 0,0,0,0,0,206264.80624709636,0", {{X, -200}, {Y, 600}}},  // rz = 1 radian
    Case{"-similarity_2d 2,0,1,1", {{X, 500}, {Y, 900}}},
    Case{"-similarity_2d 1,324000,0,0", {{X, 400}, {Y, -200}}}), casenames::ByLine());  // a quarter turn, clockwise

// Fractions are dropped before the range check: 200 - 200.5 = -0.5 stores 0 without a count, while
// 200 - 300 = -100 is cut to 0 and counted. The limits expect no count. Operations build on each
// other's result, so two shifts of 1 move raw x from 200 to 400.
INSTANTIATE_TEST_SUITE_P(Values, OperationTable, testing::Values(
    Case{"-shift_intensity -300", {{I, 0}}, 1},
    Case{"-shift_intensity -200.5", {{I, 0}}},
    Case{"-shift_intensity 70000", {{I, 65535}}, 1},
    Case{"-shift_intensity 10.9", {{I, 210}}},
    Case{"-multiply_intensity 0.5", {{I, 100}}},
    Case{"-multiply_intensity 0.004", {{I, 0}}},
    Case{"-shift_then_multiply_intensity 1 0.5", {{I, 100}}},
    Case{"-set_intensity 7", {{I, 7}}},
    Case{"-limit_intensity 250 300", {{I, 250}}},
    Case{"-limit_intensity 100 150", {{I, 150}}},
    Case{"-limit_intensity_below 100", {}},
    Case{"-limit_intensity_above 150", {{I, 150}}},
    Case{"-cap_rgb_at_255", {{R, 255}, {G, 255}, {B, 255}}},
    Case{"-intensity_from_attribute 0", {{I, 0}}},
    Case{"-point_source_from_attribute 0", {{PS, 0}}},
    Case{"-red_from_attribute 0", {{R, 0}}},
    Case{"-green_from_attribute 0", {{G, 0}}},
    Case{"-blue_from_attribute 0", {{B, 0}}},
    Case{"-nir_from_attribute 0", {{N, 0}}},
    Case{"-infrared_from_attribute 0", {{N, 0}}},
    Case{"-shift_x 1 -shift_x 1", {{X, 400}}}), casenames::ByLine());
// clang-format on

TEST(Operations, CoordinatesRoundAwayFromTheOffset) {
  // Both results land exactly half way between raw values, where the rounding rule shows. 1.5 +
  // 0.25 = 1.75 is raw 3.5 and gives 4. With offset 10, 8.5 + 0.25 = 8.75 is raw -2.5 and gives
  // -3, where rounding half up would give -2.
  Cloud cloud;
  LasScaleOffset half;
  half.x_scale_factor = 0.5;
  PointRecord& p = cloud[0];
  p.scale_offset = &half;
  p.X = 3;  // x = 1.5
  PointTransform transform;
  Args args("-shift_x 0.25");
  ASSERT_TRUE(transform.parse(args.argc(), args.argv()));
  transform.transform(p);
  EXPECT_EQ(p.X, 4);
  half.x_offset = 10;
  p.X = -3;  // x = 8.5
  transform.transform(p);
  EXPECT_EQ(p.X, -3);
}

// One double attribute feeds a 16-bit colour and a scaled coordinate. Red loses the fraction and
// is held within 0 to 65535, so 12.9 gives 12 and -3.7 gives 0; z keeps the fraction, as 12.9 /
// 0.01 = 1290.
TEST(Operations, AttributesSaturateIntoSixteenBits) {
  Cloud cloud;
  LasAttributeDescriptor descriptor = {};
  descriptor.data_type = 10;  // double
  std::int32_t start = 0;
  LasAttributePart part;
  part.attribute_count = 1;
  part.attribute_descriptors = &descriptor;
  part.attribute_starts = &start;
  PointRecord& p = cloud[0];
  p.attribute_part = &part;
  double value = 0.0;
  // The extra bytes are the variable itself, so assigning to value changes the attribute that the
  // next transform reads.
  p.extra_bytes = reinterpret_cast<std::uint8_t*>(&value);
  p.num_extra_bytes = 8;
  PointTransform transform;
  Args args("-red_from_attribute 0 -z_from_attribute 0");
  ASSERT_TRUE(transform.parse(args.argc(), args.argv()));
  for (auto [v, red, z] : {std::tuple{-3.7, 0, -370}, {65535.9, 65535, 6553590}, {12.9, 12, 1290}}) {
    value = v;
    transform.transform(p);
    EXPECT_EQ(p.rgb[0], red) << v;
    EXPECT_EQ(p.Z, z) << v;
  }
  EXPECT_EQ(transform.operation(0)->overflow_count,
            1u);  // -3.7 did not fit; 65535.9 truncates into the range
  // Both pointers lead to locals declared after cloud, which are gone before it is destroyed, so
  // they are cleared while everything still exists.
  p.extra_bytes = nullptr;
  p.attribute_part = nullptr;
}

TEST(Operations, PerturbationReachesBothWaysAndRepeatsAfterReset) {
  Cloud cloud;
  PointRecord& p = cloud[0];
  PointTransform transform;
  Args args("-perturb_raw_xy 100000 3");
  ASSERT_TRUE(transform.parse(args.argc(), args.argv()));
  std::vector<std::pair<std::int32_t, std::int32_t>> moves;
  for (int i = 0; i < 1000; ++i) {
    // Starting from zero makes the transformed coordinates the moves themselves.
    p.X = p.Y = 0;
    transform.transform(p);
    moves.emplace_back(p.X, p.Y);
  }
  // Pairs compare by x first, so this finds the extremes of x only. If the draws spread evenly,
  // about 5 percent fall below -90000 and as many above 90000, so 1000 of them reach both ends.
  auto [min_x, max_x] = std::minmax_element(moves.begin(), moves.end());
  EXPECT_LT(min_x->first, -90000);
  EXPECT_GT(max_x->first, 90000);
  for (auto [x, y] : moves) {
    EXPECT_LE(std::abs(x), 100000);
    EXPECT_LE(std::abs(y), 3);
  }
  // Starts the sequence of moves over, so the next one must equal the first.
  transform.reset();
  p.X = p.Y = 0;
  transform.transform(p);
  EXPECT_EQ(std::make_pair(p.X, p.Y), moves[0]);
}

// A later line for the same intensity wins (10 gives 30), a third number is ignored (7 gives 8),
// and an input above 65535 is not cut to fit, so 65535 keeps its value. Intensities without an
// entry, such as 11, stay too.
TEST(Operations, IntensityTableFile) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "table.txt",
                     "10 20\n10\t30\n70000 5\nno numbers\n7 8 9\n" + std::string(300, '1') + " 2\n");
  Cloud cloud;
  PointRecord& p = cloud[0];
  std::string line = "-intensity_table_file " + (dir / "table.txt").string();
  PointTransform transform;
  Args args(line);
  ASSERT_TRUE(transform.parse(args.argc(), args.argv()));
  EXPECT_EQ(args.rest(), "");
  for (auto [in, out] : {std::pair{10, 30}, {11, 11}, {7, 8}, {65535, 65535}}) {
    p.intensity = static_cast<std::uint16_t>(in);
    transform.transform(p);
    EXPECT_EQ(p.intensity, out) << in;
  }
  char text[256];
  // The text and its closing zero share 256 bytes, so a temporary path that makes the line longer
  // than 255 characters could not match.
  transform.operation(0)->write_option_text(text, sizeof(text));
  EXPECT_EQ(text, line);
}

TEST(TransformParse, BadOptionsFailWithAMessage) {
  struct Case {
    const char* line;
    const char* message;
  };
  // The lines cover missing values, text that is no number, and numbers out of range, such as
  // 65536 for a 16-bit intensity. -similarity_3d takes 3 or 7 numbers, so 5 fail. In the last line
  // a good option comes first, and the parse still fails as a whole.
  const Case cases[] = {
      {"-shift_x", "'-shift_x' needs 1 argument"},
      {"-shift_x abc", "'abc'"},
      {"-shift_xyz 1 2", "'-shift_xyz' needs 3 arguments"},
      {"-set_intensity 70000", "70000"},
      {"-limit_intensity 1 65536", "65536"},
      {"-turn_in_xy_plane 0 1 1", "-turn_in_xy_plane"},
      {"-turn_in_xz_plane 0 a b", "-turn_in_xz_plane"},
      {"-similarity_3d 1,2,3,4,5", "-similarity_3d"},
      {"-similarity_2d 1,2,3", "-similarity_2d"},
      {"-intensity_table_file /nonexistent/table.txt", "/nonexistent/table.txt"},
      {"-x_from_attribute -1", "'-1'"},
      {"-shift_raw_x 3000000000", "3000000000"},
      {"-shift_x 1 -perturb_raw_xy 1 x -help", "'x'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PointTransform transform;
    Args args(c.line);
    // Only one capture of stderr can be open at a time, so each must be ended by
    // GetCapturedStderr() before the next begins.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(transform.parse(args.argc(), args.argv()));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERROR: "), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  // An option without its values stays in the list.
  PointTransform transform;
  Args args("-shift_x 1 -shift_y");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(transform.parse(args.argc(), args.argv()));
  // Called just to end the capture; the text is not compared.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(args.rest(), "-shift_y");
  EXPECT_EQ(transform.operation_count(), 1u);
}

// Reading stops at the first character that does not fit the type: 1e2 is 1 as an integer but 100
// as a floating-point number, which is raw 10000 from a point at 0.
TEST(TransformParse, ValuesReadTheirLeadingNumber) {
  Cloud cloud;
  PointTransform transform;
  Args args("-set_intensity 1e2 -shift_x 1e2 -shift_y 2abc");
  ASSERT_TRUE(transform.parse(args.argc(), args.argv()));
  transform.transform(cloud[0]);
  EXPECT_EQ(cloud[0].intensity, 1);
  EXPECT_EQ(cloud[0].X, 10000);
  EXPECT_EQ(cloud[0].Y, 200);
}

// Bits 1, 2 and 4 stand for x, y and z, so a turn in the xz plane gives 5; 0x20000 stands for
// colour. -multiply_x 1 sets no bit, but -shift_then_multiply_y 0 1 sets its bit although y keeps
// its value.
TEST(TransformParse, ChangeMask) {
  struct Case {
    const char* line;
    std::uint32_t mask;
  };
  const Case cases[] = {
      {"-multiply_x 1", 0},
      {"-multiply_x 2", 1},
      {"-shift_xyz 0 0 5", 4},
      {"-similarity_3d 1,2,3", 0},
      {"-similarity_3d 1,2,3,0,0,0,0", 0},
      {"-cap_rgb_at_255", 0x20000},
      {"-perturb_raw_xy 0 3", 2},
      {"-turn_in_xz_plane 10 0 0", 5},
      {"-shift_raw_xyz 0 1 0", 2},
      {"-multiply_xyz 1 1 2", 4},
      {"-limit_raw_z 0 1", 4},
      {"-set_intensity 3 -shift_then_multiply_y 0 1", 2},
  };
  for (const Case& c : cases) {
    PointTransform transform;
    Args args(c.line);
    ASSERT_TRUE(transform.parse(args.argc(), args.argv())) << c.line;
    EXPECT_EQ(transform.change_mask(), c.mask) << c.line;
  }
}

// The option text of every operation parses back to the same operation.
TEST(TransformParse, OptionTextsParseBackToTheSameChain) {
  // An operation is covered only if it is listed here. Differing arguments within an option, such
  // as 1 2 3, let a swapped value show in the text.
  const char* line =
      "-shift_x 0.1 -shift_y 2 -shift_z -3 -shift_xyz 1 2 3 -shift_then_multiply_x 1 2 -shift_raw_x -5 "
      "-shift_raw_xyz 1 0 3 -perturb_raw_xy 5 6 -limit_z 1 2 -limit_z_below 1 -limit_z_above 2 -limit_raw_z "
      "3 4 "
      "-x_from_attribute 1 -multiply_z 1.5 -multiply_xyz 1 2 3 -turn_in_yz_plane 30 1 2 "
      "-similarity_3d 1,2,3,4,5,6,7 -similarity_2d 1,2,3,4 -shift_intensity -2.5 "
      "-shift_then_multiply_intensity 1 2 -multiply_intensity 0.5 -set_intensity 9 -limit_intensity 1 2 "
      "-limit_intensity_below 3 -limit_intensity_above 4 -cap_rgb_at_255 -intensity_from_attribute 2 "
      "-point_source_from_attribute 3";
  pointtable::expect_option_texts_parse_back(line);
}

}  // namespace
