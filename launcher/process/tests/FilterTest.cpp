// The filter container, its option parser and the criteria that keep state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PointFilter.h"
#include "TestCloud.h"

using testcloud::Args;
using testcloud::Cloud;

namespace {

// Exercises a point filter from option line to verdict: parse takes its own options out of the
// arguments and builds criteria in order, then filter returns true for a point that is to be
// dropped. Two helpers serve the tests, one to read a criterion back as option text, the other to
// collect the verdicts for a whole cloud. Some criteria remember earlier points, so verdicts
// depend on the order of calls, and reset starts most of that memory afresh while keeping the
// criteria and their rejection counts. Parser tests look at the leftover arguments and at stderr,
// since a refusal has to explain itself.
std::string option_text(const FilterCriterion& criterion) {
  char buffer[1024];
  criterion.write_option_text(buffer, sizeof(buffer));
  return buffer;
}

// Entries are true for rejected points, in cloud order. The calls also advance rejection counts
// and the memory of stateful criteria, so a second run on the same filter may differ unless reset
// comes first.
std::vector<bool> run(PointFilter& filter, Cloud& cloud) {
  std::vector<bool> rejected;
  for (int i = 0; i < testcloud::kPoints; ++i) rejected.push_back(filter.filter(cloud[i]));
  return rejected;
}

TEST(PointFilter, EmptyFilterKeepsEverything) {
  Cloud cloud;
  PointFilter filter;
  Args args("");
  EXPECT_TRUE(filter.parse(args.argc(), args.argv()));
  EXPECT_EQ(run(filter, cloud), std::vector<bool>(testcloud::kPoints, false));
  EXPECT_EQ(filter.criteria_count(), 0u);
  // Clearing a filter that never held a criterion must work too, leaving both numbers at zero.
  filter.clear();
  EXPECT_EQ(filter.criteria_count(), 0u);
  EXPECT_EQ(filter.capacity(), 0u);
}

TEST(PointFilter, GrowsBySixteenAndKeepsOrderAndCounts) {
  Cloud cloud;
  PointFilter filter;
  std::string line;
  // Seventeen criteria are one more than the first block of sixteen holds, which forces a second
  // block and a capacity of 32. Criteria made before the growth must keep their place and text, as
  // the loop further down checks.
  for (int i = 0; i < 17; ++i) line += " -omit_x_range " + std::to_string(i) + " " + std::to_string(i + 1);
  Args args(line);
  ASSERT_TRUE(filter.parse(args.argc(), args.argv()));
  EXPECT_EQ(filter.criteria_count(), 17u);
  EXPECT_EQ(filter.capacity(), 32u);
  run(filter, cloud);
  for (std::uint32_t i = 0; i < 17; ++i) {
    EXPECT_EQ(option_text(*filter.criterion(i)),
              "-omit_x_range " + std::to_string(i) + " " + std::to_string(i + 1));
    // The first ten ranges reject one point each and the other seven none. A count of 2 would mean
    // that a point on a shared border, such as x = 1, was booked to the lower range as well as its
    // own.
    EXPECT_EQ(filter.rejection_count(i), i < 10 ? 1u : 0u);
  }
  filter.reset();  // the counts stay
  EXPECT_EQ(filter.rejection_count(3), 1u);
  filter.clear();
  EXPECT_EQ(filter.criteria_count(), 0u);
  EXPECT_EQ(filter.capacity(), 0u);
}

TEST(PointFilterParse, HelpEndsTheWalk) {
  PointFilter filter;
  // The -only_x_range behind -help lacks its second number and would fail if it were read. Parsing
  // still succeeds because the walk ends at -help, leaving that word and all after it in place,
  // while the class option before it has already been taken out.
  Args args("-only_class 2 -help -only_x_range 1 -trim_x");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(filter.parse(args.argc(), args.argv()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("-only_corridor"), std::string::npos);
  EXPECT_EQ(filter.criteria_count(), 0u);  // no class criterion either
  EXPECT_EQ(args.rest(), "-help -only_x_range 1 -trim_x");
}

TEST(PointFilterParse, LeavesWhatIsNotItsOwn) {
  struct Case {
    const char* line;
    const char* rest;
    std::uint32_t criteria;
  };
  // Lists stop at the first word that is not a plain number, so a file name such as 2017_tile.las
  // survives even though it begins with digits, and the same goes for the optional seed of the
  // random fraction. Two user data values make two criteria, but two classes share one. An unknown
  // colour with both of its numbers is left for others to read.
  const Case cases[] = {
      {"-only_something 3 -only_first_return", "-only_something 3", 1},
      {"-only_point_source 3 -5", "-5", 1},
      {"-omit_user_data 3 5 x", "x", 2},
      {"-only_class 2 3 2017_tile.las", "2017_tile.las", 1},
      {"-only_return_number 1 2x.las", "2x.las", 1},
      {"-only_random_fraction 0.5 2017.las", "2017.las", 1},
      {"-only_rgb_purple 1 2", "-only_rgb_purple 1 2", 0},
      {"in.las -o out.las -only_x_range 0 1", "in.las -o out.las", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PointFilter filter;
    Args args(c.line);
    EXPECT_TRUE(filter.parse(args.argc(), args.argv()));
    EXPECT_EQ(args.rest(), c.rest);
    EXPECT_EQ(filter.criteria_count(), c.criteria);
  }
}

TEST(PointFilterParse, BadOptionsFailWithAMessage) {
  struct Case {
    const char* line;
    const char* message;  // a part of the message
  };
  // Numbers are refused just past their limit, such as class 256, or 32 in the five-bit form. A
  // channel of -1 is read as unsigned 32-bit, so the message shows 4294967295. Combining needs two
  // criteria already made, hence the failures with none and with one. An unknown colour with a
  // single number fails, although the same name with two numbers is passed over.
  const Case cases[] = {
      {"-only_x_range 1", "'-only_x_range' needs 2 arguments"},
      {"-only_x_range a 2", "'a'"},
      {"-only_intensity_range 50 70000", "70000"},
      {"-omit_scan_direction 2", "2"},
      {"-only_scanner_channel -1", "4294967295"},
      {"-omit_point_source_range 5 -1", "-omit_point_source_range"},
      {"-omit_class 3 256", "256"},
      {"-omit_class_5bit 32", "32"},
      {"-only_return_number 16", "16"},
      {"-omit_number_of_returns 16", "16"},
      {"-only_user_data 300", "300"},
      {"-only_user_data_range 0 256", "256"},
      {"-only_every_nth 0", "-only_every_nth"},
      {"-sift_points_by_grid 0", "-sift_points_by_grid"},
      {"-sift_points_by_time 0", "-sift_points_by_time"},
      {"-sift_pulses_by_time -1", "-sift_pulses_by_time"},
      {"-only_rgb_purple 1", "-only_rgb_purple"},
      {"-only_ndi_nir_red 0 x", "'x'"},
      {"-combine_or", "-combine_or"},
      {"-only_first_return -combine_and", "-combine_and"},
      {"-only_class 2 -omit_class 7", "mixed"},
      {"-only_class", "-only_class"},
      {"-trim_x 3", "-trim_x"},
      {"-only_random_fraction 0.5 99999999999", "99999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PointFilter filter;
    Args args(c.line);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(filter.parse(args.argc(), args.argv()));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERROR: "), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST(PointFilterParse, FiveBitClassesWinOverClassSets) {
  PointFilter filter;
  // The set of classes 2 and 6 is dropped, not combined with the five-bit criterion: one criterion
  // remains, and parsing succeeds with a warning.
  Args args("-only_class 2 6 -only_class_5bit 9");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(filter.parse(args.argc(), args.argv()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("WARNING"), std::string::npos);
  ASSERT_EQ(filter.criteria_count(), 1u);
  EXPECT_STREQ(filter.criterion(0)->name(), "-only_class_5bit");
}

// The option text of every criterion parses back to the same criterion.
TEST(PointFilterParse, OptionTextsParseBackToTheSameChain) {
  // The number -2147483648 has no positive counterpart in 32 bits, so taking its absolute value
  // would overflow; it has to come through as text unharmed. The last line ends with a
  // combination, whose text must bring back the criteria inside it.
  const char* lines[] = {
      "-only_x_range 0.1 2.5 -only_z_at_least 3.5 -only_raw_z_under -7 -only_xyz_box 1 2 3 4 5 6",
      "-only_tile 0.1 0 100 -only_circle 500 500 50 -only_corridor 0 0 10 10 2 -only_raw_xy_rect 1 2 3 4",
      "-only_return_mask 6 -omit_return_number 0 15 -only_double_returns -only_quintuple_returns",
      "-only_number_of_returns 7 -omit_scan_direction 1 -first_only -only_wave_packet_index 3",
      "-only_class 2 200 -only_class_5bit 1 31 -omit_class_5bit_mask 4 -only_intensity_over 9",
      "-omit_abs_scan_angle_under 3 -only_scan_angle_range 5 -5 -only_user_data_range 1 2",
      "-omit_abs_scan_angle_over -2147483648 -omit_abs_scan_angle_under -2147483648",
      "-only_point_source 7 9 11 -omit_point_source_range 5 6 -only_gps_time_from 1.25",
      "-only_attribute_range 1 -0.5 7 -omit_attribute_over 0 1e300 -only_rgb_nir 3 1",
      "-only_ndi_green_red -0.25 0.5 -only_every_nth 3 -only_random_fraction 0.3 5",
      "-sift_points_by_grid 0.5 -sift_pulses_by_time 0.001 -only_x_range 1 2 -combine_and",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    PointFilter first;
    Args args(line);
    ASSERT_TRUE(first.parse(args.argc(), args.argv()));
    EXPECT_EQ(args.rest(), "");
    std::string texts;
    for (std::uint32_t i = 0; i < first.criteria_count(); ++i)
      texts += " " + option_text(*first.criterion(i));
    PointFilter second;
    Args again(texts);
    ASSERT_TRUE(second.parse(again.argc(), again.argv())) << texts;
    // Asserted and not merely expected, because the loop below uses the first filter's count to
    // index the second.
    ASSERT_EQ(second.criteria_count(), first.criteria_count()) << texts;
    for (std::uint32_t i = 0; i < first.criteria_count(); ++i) {
      EXPECT_EQ(option_text(*second.criterion(i)), option_text(*first.criterion(i)));
    }
  }
}

TEST(PointFilterParse, NeededFields) {
  struct Case {
    const char* line;
    std::uint32_t fields;
  };
  // Fields are bits that add up without repeats: red needs 256, red with NIR 256 + 512 = 768,
  // intensity with red 256 + 8. A criterion on x adds nothing, while one on z adds 1. A
  // combination must pass on the needs of its parts, otherwise the colours would be absent when it
  // reads them.
  const Case cases[] = {
      {"-only_x_range 0 1", 0},
      {"-only_z_range 0 1", 1},
      {"-only_synthetic", 4},
      {"-only_wave_packet_index 1", 1024},
      {"-only_rgb_red 0 1", 256},
      {"-only_rgb_nir 0 1", 768},
      {"-only_ndi_intensity_red 0 1", 256 | 8},
      {"-only_gps_time_range 0 1", 128},
      {"-only_class 2", 2},
      {"-only_x_range 0 1 -only_rgb_nir 0 1 -combine_or", 768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PointFilter filter;
    Args args(c.line);
    ASSERT_TRUE(filter.parse(args.argc(), args.argv()));
    EXPECT_EQ(filter.needed_fields(), c.fields);
  }
}

TEST(StatefulCriteria, ResetStartsThinningAndSamplingAfresh) {
  Cloud cloud;
  // The last line hides a thinning criterion inside a combination, so reset has to be handed down
  // to the parts. Without that the second run would still remember the times of the first and
  // reject more points.
  for (const char* line :
       {"-sift_points_by_grid 3", "-sift_points_by_time 1", "-only_scan_direction_change",
        "-only_random_fraction 0.5 7", "-only_x_range 0 9 -sift_pulses_by_time 1 -combine_and"}) {
    SCOPED_TRACE(line);
    PointFilter filter;
    Args args(line);
    ASSERT_TRUE(filter.parse(args.argc(), args.argv()));
    std::vector<bool> first = run(filter, cloud);
    filter.reset();
    EXPECT_EQ(run(filter, cloud), first);
  }
  // The every-n-th count goes on where it stopped.
  PointFilter filter;
  Args args("-only_every_nth 3");
  ASSERT_TRUE(filter.parse(args.argc(), args.argv()));
  // With n = 3, calls 3 and 6 are kept. Four calls come before reset, so the next one is call 5
  // and rejected, and the one after is call 6 and kept; a count restarted at zero would reject
  // both.
  for (int i = 0; i < 4; ++i) filter.filter(cloud[0]);
  filter.reset();
  EXPECT_TRUE(filter.filter(cloud[0]));
  EXPECT_FALSE(filter.filter(cloud[0]));
}

TEST(StatefulCriteria, RandomFractionDependsOnlyOnTheSeed) {
  auto selection = [](const char* line) {
    Cloud cloud;
    PointFilter filter;
    Args args(line);
    // The lambda returns a value, and the ASSERT macros work only in functions returning void, so
    // EXPECT is used.
    EXPECT_TRUE(filter.parse(args.argc(), args.argv()));
    std::vector<bool> kept;
    // The same point is offered 2000 times, so differences between the verdicts can come only from
    // the random sequence and not from the data.
    for (int i = 0; i < 2000; ++i) kept.push_back(!filter.filter(cloud[0]));
    return kept;
  };
  std::vector<bool> a = selection("-only_random_fraction 0.5 7");
  EXPECT_EQ(selection("-only_random_fraction 0.5 7"), a);
  EXPECT_NE(selection("-only_random_fraction 0.5 8"), a);
  EXPECT_EQ(selection("-only_random_fraction 0.5"), selection("-only_random_fraction 0.5 0"));
  auto kept = std::count(a.begin(), a.end(), true);
  // About 1000 of 2000 are expected at a fraction of 0.5. The margin of 100 is more than four
  // standard deviations (about 22), and the fixed seed keeps the result the same from run to run.
  EXPECT_GT(kept, 900);
  EXPECT_LT(kept, 1100);
}

// Turns coordinates into raw integers for a scale of 0.01. Rounding matters: 0.29 * 100 falls just
// below 29 as a double, and a plain cast would cut it to 28.
void place(PointRecord& p, double x, double y) {
  p.X = static_cast<std::int32_t>(std::lround(x * 100));
  p.Y = static_cast<std::int32_t>(std::lround(y * 100));
}

TEST(StatefulCriteria, GridThinningKeepsTheFirstPointOfEachCell) {
  Cloud cloud;
  PointRecord& p = cloud[0];
  PointFilter filter;
  Args args("-sift_points_by_grid 1");
  ASSERT_TRUE(filter.parse(args.argc(), args.argv()));
  // Cells are found by rounding down, not toward zero: x = -0.2 lies in cell -1 and is kept
  // although 0.2 was seen, and -0.9 then falls in the same cell -1. Likewise -30.5 and -30.1 share
  // cell -31. The jumps to 40, -31 and 5000 make the record of visited cells grow in both
  // directions without forgetting earlier ones.
  const struct {
    double x, y;
    bool rejected;
  } steps[] = {{0.2, 0.2, false},  {0.7, 0.9, true},     {-0.2, 0.2, false}, {-0.9, 0.1, true},
               {0.5, -0.5, false}, {0.5, -0.1, true},    {40.5, 0.5, false}, {-30.5, 0.5, false},
               {-30.1, 0.9, true}, {0.5, 5000.5, false}, {0.5, 5000.6, true}};
  for (const auto& s : steps) {
    place(p, s.x, s.y);
    EXPECT_EQ(filter.filter(p), s.rejected) << s.x << " " << s.y;
  }
  filter.reset();
  place(p, 0.7, 0.9);
  EXPECT_FALSE(filter.filter(p));
}

TEST(StatefulCriteria, GridThinningCopesWithHugeExtents) {
  Cloud cloud;
  LasScaleOffset fine;
  // With scale and cell size both at 1e-7, neighbouring raw integers are about one cell apart, so
  // the coordinates below span nearly the whole 32-bit range in cells. Storage for the full
  // rectangle would be out of reach; memory must follow the cells visited.
  fine.x_scale_factor = fine.y_scale_factor = 1e-7;
  PointRecord& p = cloud[0];
  p.scale_offset = &fine;
  PointFilter filter;
  Args args("-sift_points_by_grid 1e-7");
  ASSERT_TRUE(filter.parse(args.argc(), args.argv()));
  const std::int32_t coords[][2] = {{0, 0},         {INT32_MAX, 0}, {INT32_MIN, 0},         {0, INT32_MAX},
                                    {0, INT32_MIN}, {INT32_MAX, 0}, {INT32_MIN, INT32_MIN}, {0, INT32_MIN}};
  std::vector<bool> rejected;
  for (const auto& c : coords) {
    p.X = c[0];
    p.Y = c[1];
    rejected.push_back(filter.filter(p));
  }
  // The sixth position repeats the second and the eighth repeats the fifth, so these two are
  // rejected. The seventh shares x with the third and y with the fifth but is a cell of its own.
  EXPECT_EQ(rejected, (std::vector<bool>{false, false, false, false, false, true, false, true}));
}

TEST(StatefulCriteria, TimeThinning) {
  Cloud cloud;
  PointRecord& p = cloud[0];
  auto keeps = [&](const char* line, std::vector<double> times) {
    PointFilter filter;
    Args args(line);
    EXPECT_TRUE(filter.parse(args.argc(), args.argv()));
    std::vector<bool> kept;
    for (double t : times) {
      p.gps_time = t;
      kept.push_back(!filter.filter(p));
    }
    return kept;
  };
  // Equal times count as one pulse: both points at 10.2 are kept, 10.7 falls in the same second
  // and is dropped, and 11.1 opens a new one. The points variant below keeps just the first 10.2.
  EXPECT_EQ(keeps("-sift_pulses_by_time 1", {10.2, 10.2, 10.7, 11.1}),
            (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(keeps("-sift_points_by_time 1", {10.2, 10.2, 10.7, 11.1}),
            (std::vector<bool>{true, false, false, true}));
  // Intervals are rounded down, so -0.5 and -0.9 share interval -1 and 0.2 is in interval 0;
  // rounding toward zero would merge all three.
  EXPECT_EQ(keeps("-sift_points_by_time 1", {-0.5, 0.2, -0.9}), (std::vector<bool>{true, true, false}));
  // Here 1e300 / 1e-300 exceeds the range of a double and becomes infinity. The two signs must
  // still count as different intervals, and a repeat of the first must still be recognised.
  EXPECT_EQ(keeps("-sift_points_by_time 1e-300", {1e300, -1e300, 1e300}),
            (std::vector<bool>{true, true, false}));
}

TEST(Criteria, GpsTimeNeverRejectsAPointWithoutIt) {
  Cloud cloud;
  cloud[0].has_gps_time = 0;
  // The 99 lies outside 10 to 20 and above 1, so the time would cause a rejection if it were read
  // in spite of the cleared has_gps_time. The reversed range 20 10 must not reject either.
  cloud[0].gps_time = 99;
  for (const char* line :
       {"-only_gps_time_range 10 20", "-omit_gps_time_over 1", "-only_gps_time_range 20 10"}) {
    PointFilter filter;
    Args args(line);
    ASSERT_TRUE(filter.parse(args.argc(), args.argv()));
    EXPECT_FALSE(filter.filter(cloud[0])) << line;
  }
}

TEST(Criteria, AttributesReadByTheirDescriptor) {
  Cloud cloud;
  LasAttributeDescriptor descriptors[3] = {};
  descriptors[0].data_type = 3;  // unsigned 16-bit, scaled
  descriptors[0].options = 8;
  descriptors[0].scale[0] = 0.01;
  descriptors[1].data_type = 12;  // two signed 8-bit values: the first one counts
  descriptors[2].data_type = 10;  // a double that does not fit in the point's extra bytes
  descriptors[2].options = 16;
  descriptors[2].offset[0] = 5;
  // The attributes begin at bytes 0, 2 and 3 of five. The third would need eight bytes from byte 3
  // on, so it counts as missing.
  std::int32_t starts[3] = {0, 2, 3};
  LasAttributePart part;
  part.attribute_count = 3;
  part.attribute_descriptors = descriptors;
  part.attribute_starts = starts;
  std::uint8_t bytes[5] = {0xE8, 0x03, 0xFE, 0x07, 0};  // 1000, then -2 and 7
  PointRecord& p = cloud[0];
  p.attribute_part = &part;
  p.extra_bytes = bytes;
  p.num_extra_bytes = 5;
  struct Case {
    const char* line;
    bool rejected;
  };
  // Attribute 0 is 1000 * 0.01 = 10, which is inside 10 to 10 but not over 10. Attribute 1 must be
  // read as signed: as an unsigned byte it would be 254 and not under -1. A value that cannot be
  // read is plain 0, without the offset of 5 from its descriptor, and index -1 gives 0 as well,
  // which lies outside 1 to 2.
  const Case cases[] = {
      {"-only_attribute_range 0 10 10", false}, {"-only_attribute_over 0 10", true},
      {"-only_attribute_range 1 -2 -2", false}, {"-omit_attribute_under 1 -1", true},
      {"-only_attribute_range 2 0 0", false},  // cannot be read: the missing value 0
      {"-only_attribute_range 3 0 0", false},  // no such attribute
      {"-only_attribute_range -1 1 2", true},
  };
  for (const Case& c : cases) {
    PointFilter filter;
    Args args(c.line);
    ASSERT_TRUE(filter.parse(args.argc(), args.argv()));
    EXPECT_EQ(filter.filter(p), c.rejected) << c.line;
  }
  p.extra_bytes = nullptr;  // the cloud does not own these bytes
  p.attribute_part = nullptr;
}

}  // namespace
