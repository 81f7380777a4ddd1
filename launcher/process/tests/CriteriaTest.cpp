// Every filter option on the ten-point test cloud: which points it keeps and how
// many points each criterion of the chain rejected.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "PointFilter.h"
#include "TestCloud.h"

using testcloud::Args;
using testcloud::Cloud;

namespace {

// One row of a table: the option line to parse and the indices of the points that must survive it,
// in ascending order, because check collects them in that order and compares whole vectors.
struct Case {
  const char* line;
  std::vector<int> kept;
  // Rejections per criterion; empty: one criterion that rejects every other point.
  std::vector<std::uint32_t> rejections = {};
};
// A case prints as its line.
void PrintTo(const Case& c, std::ostream* os) { *os << c.line; }

// Parses the line into a new filter, runs the cloud through it once and compares the survivors and
// the rejection counts. Cloud and filter are local, so criteria that remember earlier points, such
// as the thinning ones, start afresh for each row.
void check(const Case& c) {
  SCOPED_TRACE(c.line);
  Cloud cloud;
  Args args(c.line);
  PointFilter filter;
  // ASSERT leaves check at once when parsing fails, so the points are not run through a filter
  // that was not set up.
  ASSERT_TRUE(filter.parse(args.argc(), args.argv()));
  // Nothing may be left over: an option or argument that the filter did not take would otherwise
  // go unnoticed.
  EXPECT_EQ(args.rest(), "");
  std::vector<int> kept;
  // filter returns true for a point to be dropped. The points must go through in index order and
  // once each, since thinning and direction-change criteria depend on the sequence and the counts
  // add up over the calls.
  for (int i = 0; i < testcloud::kPoints; ++i)
    if (!filter.filter(cloud[i])) kept.push_back(i);
  EXPECT_EQ(kept, c.kept);
  std::vector<std::uint32_t> rejections;
  // Read after the loop, when the counts are final. The number of criteria is checked too, because
  // the vectors must agree in length.
  for (std::uint32_t i = 0; i < filter.criteria_count(); ++i) rejections.push_back(filter.rejection_count(i));
  std::vector<std::uint32_t> expected = c.rejections;
  // Without explicit counts the row claims exactly one criterion. "-only_x_range 2 5" keeps three
  // of ten points, so {7} is expected; a row that keeps everything expects {0}, not an empty list.
  if (expected.empty()) expected.push_back(static_cast<std::uint32_t>(testcloud::kPoints - c.kept.size()));
  EXPECT_EQ(rejections, expected);
}

// Must list every index below kPoints, or the rows that use it fail.
const std::vector<int> kAll = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
const std::vector<int> kNone = {};

// The suites below share this fixture, and each row runs as a test of its own. In the coordinate
// rows a range includes its lower end and excludes its upper one: "-only_x_range 2 5" keeps 2, 3
// and 4. Reversed bounds form an empty range, so the only form keeps nothing and the omit form
// keeps everything.
class CriteriaTable : public testing::TestWithParam<Case> {};
TEST_P(CriteriaTable, KeepsAndCounts) {
  check(GetParam());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Coordinates, CriteriaTable, testing::Values(
    Case{"-only_x_range 2 5", {2, 3, 4}},
    Case{"-only_x_range 5 2", kNone},
    Case{"-omit_x_range 5 2", kAll},
    Case{"-only_y_range 4 10", {2, 3, 4}},
    Case{"-only_z_range 1 2", {2, 3}},
    Case{"-only_z_at_least 3.5", {7, 8, 9}},
    Case{"-only_z_under 1", {0, 1}},
    Case{"-omit_x_range 1 9", {0, 9}},
    Case{"-omit_y_range 0 2", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    Case{"-omit_z_range 1 4", {0, 1, 8, 9}},
    Case{"-omit_x_under 7", {7, 8, 9}},
    Case{"-omit_x_at_least 2", {0, 1}},
    Case{"-omit_y_under 14", {7, 8, 9}},
    Case{"-omit_y_at_least 16", {0, 1, 2, 3, 4, 5, 6, 7}},
    Case{"-omit_z_under 4", {8, 9}},
    Case{"-omit_z_at_least 0.5", {0}},
    Case{"-only_xy_rect 1 2 4 8", {1, 2, 3}},
    Case{"-omit_xy_rect 1 2 4 8", {0, 4, 5, 6, 7, 8, 9}},
    Case{"-only_xyz_box 1 0 1 9 100 3", {2, 3, 4, 5}},
    Case{"-omit_xyz_box 1 0 1 9 100 3", {0, 1, 6, 7, 8, 9}},
    Case{"-only_tile 0 0 3", {0, 1}},
    Case{"-only_circle 0 2 5", {0, 1, 2}},  // point 3 lies on the circle
    Case{"-only_corridor 0 1 10 1 3", {0, 1}},
    Case{"-only_corridor 1 1 1 1 5", kNone},
    Case{"-only_raw_x_range 200 500", {2, 3, 4}},
    Case{"-only_raw_y_range 0 401", {0, 1, 2}},
    Case{"-only_raw_z_range 100 200", {2, 3}},
    Case{"-only_raw_z_at_least 400", {8, 9}},
    Case{"-only_raw_z_under 100", {0, 1}},
    Case{"-only_raw_xy_rect 100 0 300 1000", {1, 2}},
    Case{"-omit_raw_x_range 0 100", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    Case{"-omit_raw_y_range 200 1800", {0, 9}},
    Case{"-omit_raw_z_range 0 400", {8, 9}},
    Case{"-omit_raw_x_under 800", {8, 9}},
    Case{"-omit_raw_x_at_least 100", {0}},
    Case{"-omit_raw_y_under 1800", {9}},
    Case{"-omit_raw_y_at_least 200", {0}},
    Case{"-omit_raw_z_under 50", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    Case{"-omit_raw_z_at_least 50", {0}}), casenames::ByLine());

// The kept sets fit pulses of three returns (points 0 to 2), one (3), two (4 and 5) and four (6 to
// 9). Point 3 is thus both first and last, but neither first nor last of many. Masks use the bit
// numbered like the return: 6 is bits 1 and 2, so returns 1 and 2. Repeated only options for
// return numbers merge into one criterion that keeps the union. A direction change is judged
// against the preceding point, and point 0 does not count as one. The index "abc" selects the same
// points as those left by omitting index 1.
INSTANTIATE_TEST_SUITE_P(ReturnsAndFlags, CriteriaTable, testing::Values(
    Case{"-only_first_return", {0, 3, 4, 6}},
    Case{"-first_only", {0, 3, 4, 6}},
    Case{"-only_first_of_many", {0, 4, 6}},
    Case{"-only_middle_return", {1, 7, 8}},
    Case{"-only_last_return", {2, 3, 5, 9}},
    Case{"-last_only", {2, 3, 5, 9}},
    Case{"-only_last_of_many", {2, 5, 9}},
    Case{"-only_second_last_return", {1, 4, 8}},
    Case{"-omit_first_return", {1, 2, 5, 7, 8, 9}},
    Case{"-omit_first_of_many", {1, 2, 3, 5, 7, 8, 9}},
    Case{"-omit_middle_return", {0, 2, 3, 4, 5, 6, 9}},
    Case{"-omit_last_return", {0, 1, 4, 6, 7, 8}},
    Case{"-omit_last_of_many", {0, 1, 3, 4, 6, 7, 8}},
    Case{"-omit_second_last_return", {0, 2, 3, 5, 6, 7, 9}},
    Case{"-only_single_returns", {3}},
    Case{"-only_double_returns", {4, 5}},
    Case{"-only_triple_returns", {0, 1, 2}},
    Case{"-only_quadruple_returns", {6, 7, 8, 9}},
    Case{"-only_quintuple_returns", kNone},
    Case{"-only_number_of_returns 2", {4, 5}},
    Case{"-only_number_of_returns 9", kNone},
    Case{"-omit_single_returns", {0, 1, 2, 4, 5, 6, 7, 8, 9}},
    Case{"-omit_double_returns", {0, 1, 2, 3, 6, 7, 8, 9}},
    Case{"-omit_triple_returns", {3, 4, 5, 6, 7, 8, 9}},
    Case{"-omit_quadruple_returns", {0, 1, 2, 3, 4, 5}},
    Case{"-omit_quintuple_returns", kAll},
    Case{"-omit_number_of_returns 9", kAll},
    Case{"-omit_number_of_returns 3", {3, 4, 5, 6, 7, 8, 9}},
    Case{"-only_return_number 1 -only_return_number 3", {0, 2, 3, 4, 6, 8}},
    Case{"-only_return_mask 2 -only_return_number 3", {0, 2, 3, 4, 6, 8}},
    Case{"-only_return_number 9", kNone},
    Case{"-only_return_mask 6", {0, 1, 3, 4, 5, 6, 7}},
    Case{"-omit_return_number 1 4", {1, 2, 5, 7, 8}},
    Case{"-omit_return_mask 8", {0, 1, 3, 4, 5, 6, 7, 9}},
    Case{"-omit_scan_direction 1", {0, 1, 4, 5, 8, 9}},
    Case{"-only_scan_direction_change", {2, 4, 6, 8}},
    Case{"-only_scanner_channel 2", {2, 6}},
    Case{"-omit_scanner_channel 0", {1, 2, 3, 5, 6, 7, 9}},
    Case{"-only_synthetic", {0, 4, 8}},
    Case{"-only_keypoint", {1}},
    Case{"-only_withheld", {2}},
    Case{"-only_overlap", {3}},
    Case{"-only_flight_line_edge", {1, 3, 5, 7, 9}},
    Case{"-omit_synthetic", {1, 2, 3, 5, 6, 7, 9}},
    Case{"-omit_keypoint", {0, 2, 3, 4, 5, 6, 7, 8, 9}},
    Case{"-omit_withheld", {0, 1, 3, 4, 5, 6, 7, 8, 9}},
    Case{"-omit_overlap", {0, 1, 2, 4, 5, 6, 7, 8, 9}},
    Case{"-only_wave_packet_index 1", {1, 3, 5, 7, 9}},
    Case{"-omit_wave_packet_index 1", {0, 2, 4, 6, 8}},
    Case{"-only_wave_packet_index abc", {0, 2, 4, 6, 8}}), casenames::ByLine());

// Several classes in one option form one criterion, and so do two 5-bit only options: 2 and then 6
// keeps both. Mask 36 is 4 + 32, bits 2 and 5, hence classes 2 and 5. An omit_class_5bit next to
// an omit_class stays a separate criterion, which is why that row has two counts, the first of
// them zero. In the last row the 5-bit option alone decides: point 8 survives although the earlier
// option names only 2 and 6.
INSTANTIATE_TEST_SUITE_P(Classification, CriteriaTable, testing::Values(
    Case{"-only_class 2", {0, 1, 4}},
    Case{"-only_class 2 6", {0, 1, 3, 4}},
    Case{"-only_classification 40", {7}},
    Case{"-omit_class 2 40", {2, 3, 5, 6, 8, 9}},
    Case{"-omit_classification 31", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    Case{"-omit_class 7 -omit_class_mask 0 0 0 0 0 0 0 1", {0, 1, 2, 3, 4, 5, 7, 8, 9}},
    Case{"-omit_class 9 -only_x_range 0 9", {0, 1, 2, 3, 4, 5, 6, 7}, {1, 1}},  // the class test comes last
    Case{"-only_class_5bit 0", {6}},
    Case{"-omit_class_5bit 0", {0, 1, 2, 3, 4, 5, 7, 8, 9}},
    Case{"-only_class_5bit 2 -only_class_5bit 6", {0, 1, 3, 4}},
    Case{"-only_classification_5bit 9", {8}},
    Case{"-only_class_5bit_mask 36", {0, 1, 2, 4}},
    Case{"-omit_class_5bit_mask 4", {2, 3, 5, 6, 7, 8, 9}},
    Case{"-omit_class_5bit 31 9", {0, 1, 2, 3, 4, 5, 6, 7}},
    Case{"-omit_classification_5bit 1", {0, 1, 2, 3, 4, 6, 7, 8, 9}},
    Case{"-omit_class_5bit 7 -omit_class 9", {0, 1, 2, 3, 4, 5, 6, 7, 9}, {0, 1}},
    Case{"-only_class 2 6 -only_class_5bit 9", {8}}), casenames::ByLine());

// Ranges here include both ends, unlike those on coordinates: intensity 200 to 400 keeps points 2,
// 3 and 4. Reversed bounds empty the intensity range but do not matter for scan angles. Over and
// under are strict, so a point at the limit survives the omit forms. Omitting several user data or
// point source values makes one criterion per value, in the order given: sources 1 and 3 reject 4
// and 3 points. The only form of point source makes a single criterion.
INSTANTIATE_TEST_SUITE_P(Values, CriteriaTable, testing::Values(
    Case{"-only_intensity_range 200 400", {2, 3, 4}},
    Case{"-only_intensity_range 400 200", kNone},
    Case{"-only_intensity_over 700", {8, 9}},
    Case{"-only_intensity_under 200", {0, 1}},
    Case{"-omit_intensity_range 100 800", {0, 9}},
    Case{"-omit_intensity_over 100", {0, 1}},
    Case{"-omit_intensity_under 0", kAll},
    Case{"-omit_intensity_under 100", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    Case{"-only_scan_angle_range 10 -10", {2, 3, 4, 5, 6}},
    Case{"-only_scan_angle_between -10 10", {2, 3, 4, 5, 6}},
    Case{"-omit_scan_angle_range 10 -10", {0, 1, 7, 8, 9}},
    Case{"-omit_scan_angle_over 15", {0, 1, 2, 3, 4, 5, 6, 7}},
    Case{"-omit_scan_angle_under -15", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    Case{"-omit_abs_scan_angle_over 10", {2, 3, 4, 5, 6}},
    Case{"-omit_abs_scan_angle_under 6", {0, 1, 2, 6, 7, 8, 9}},
    Case{"-only_user_data 50", {2}},
    Case{"-only_user_data_under 50", {0, 1}},
    Case{"-only_user_data_over 200", {9}},
    Case{"-only_user_data_range 25 75", {1, 2, 3}},
    Case{"-omit_user_data 25 75", {0, 2, 4, 5, 6, 7, 8, 9}, {1, 1}},
    Case{"-omit_user_data_under 50", {2, 3, 4, 5, 6, 7, 8, 9}},
    Case{"-omit_user_data_over 200", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    Case{"-omit_user_data_range 0 100", {5, 6, 7, 8, 9}},
    Case{"-only_point_source 1 3", {0, 2, 3, 5, 6, 8, 9}},
    Case{"-only_point_source_range 2 3", {1, 2, 4, 5, 7, 8}},
    Case{"-omit_point_source 1 3", {1, 4, 7}, {4, 3}},
    Case{"-omit_point_source_under 2", {1, 2, 4, 5, 7, 8}},
    Case{"-omit_point_source_over 2", {0, 1, 3, 4, 6, 7, 9}},
    Case{"-omit_point_source_range 2 3", {0, 3, 6, 9}}), casenames::ByLine());

// Several spellings select the same points and are checked side by side. The times fit 10 plus
// half the index, so 11 to 12 keeps points 2, 3 and 4 with both ends included. The omit ranges
// also cover both ends: 10.5 to 14 drops points 1 to 8.
INSTANTIATE_TEST_SUITE_P(GpsTime, CriteriaTable, testing::Values(
    Case{"-only_gps_time_range 11 12", {2, 3, 4}},
    Case{"-only_gps_time_range 20 10", kNone},
    Case{"-only_gps_time_between 11 12", {2, 3, 4}},
    Case{"-only_gps_time_interval 11 12", {2, 3, 4}},
    Case{"-only_gps_time_span 11 12", {2, 3, 4}},
    Case{"-only_gps_time_at_least 14", {8, 9}},
    Case{"-only_gps_time_from 14", {8, 9}},
    Case{"-only_gps_time_at_most 10.5", {0, 1}},
    Case{"-only_gps_time_until 10.5", {0, 1}},
    Case{"-omit_gps_time_under 14", {8, 9}},
    Case{"-omit_gps_time_below 14", {8, 9}},
    Case{"-omit_gps_time_over 10.5", {0, 1}},
    Case{"-omit_gps_time_above 10.5", {0, 1}},
    Case{"-omit_gps_time_range 10.5 14", {0, 9}},
    Case{"-omit_gps_time_between 10.5 14", {0, 9}}), casenames::ByLine());

// The results fit red at 1000 times the index, green fixed at 5000 and blue at 9000 minus red.
// Excess green, twice green minus red minus blue, is then 10000 - 9000 = 1000 at each point, so
// its rows keep all or none. Reversed red bounds act like ordered ones. The index of two channels
// is their difference over their sum; where both are 0, as nir and red at point 0, the only option
// drops the point.
INSTANTIATE_TEST_SUITE_P(Colour, CriteriaTable, testing::Values(
    Case{"-only_rgb_red 2000 4000", {2, 3, 4}},
    Case{"-only_rgb_red 4000 2000", {2, 3, 4}},
    Case{"-only_rgb_green 0 4999", kNone},
    Case{"-only_rgb_blue 0 1000", {8, 9}},
    Case{"-only_rgb_nir 4000 5000", {8, 9}},
    Case{"-only_rgb_excess_green 1000 1000", kAll},
    Case{"-only_rgb_excess_green 0 0", kNone},
    Case{"-omit_rgb_red 0 1000", {2, 3, 4, 5, 6, 7, 8, 9}},
    Case{"-omit_rgb_green 5000 5000", kNone},
    Case{"-omit_rgb_blue 0 1000", {0, 1, 2, 3, 4, 5, 6, 7}},
    Case{"-omit_rgb_nir 0 0", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    Case{"-only_ndi_nir_red -0.5 0", {1, 2, 3, 4, 5, 6, 7, 8, 9}},  // 0 / 0 at point 0
    Case{"-only_ndi_green_red 0 1", {0, 1, 2, 3, 4, 5}},
    Case{"-only_ndi_blue_red 0 1", {0, 1, 2, 3, 4}},
    Case{"-only_ndi_red_green 0 1", {5, 6, 7, 8, 9}},
    Case{"-only_ndi_intensity_red -1 0", {1, 2, 3, 4, 5, 6, 7, 8, 9}}), casenames::ByLine());

// Counting starts at one, so every third point means indices 2, 5 and 8. The grid keeps the first
// point of each 3 by 3 cell in x and y: points 0 (0, 0) and 1 (1, 2) share a cell, so 1 goes. With
// points half a unit of time apart, a spacing of 1 keeps every second one.
INSTANTIATE_TEST_SUITE_P(SamplingAndThinning, CriteriaTable, testing::Values(
    Case{"-only_every_nth 3", {2, 5, 8}},
    Case{"-omit_every_nth 1", kNone},
    Case{"-omit_every_nth 4", {0, 1, 2, 4, 5, 6, 8, 9}},
    Case{"-sift_points_by_grid 3", {0, 2, 3, 5, 6, 8, 9}},
    Case{"-sift_points_by_time 1", {0, 2, 4, 6, 8}},
    Case{"-sift_pulses_by_time 1", {0, 2, 4, 6, 8}},
    Case{"-sift_pulses_with_time 1", {0, 2, 4, 6, 8}}), casenames::ByLine());

// The combine options work in postfix order: they replace the two preceding criteria with one, so
// these rows expect a single count. Uncombined criteria run in turn, and a point counts only for
// the first that rejects it: the x range takes points 8 and 9, then the return test takes 1, 2, 5
// and 7, giving {2, 4}. In the last row the or leaves 0, 1, 2, 7, 8 and 9, of which only point 0
// is a first return.
INSTANTIATE_TEST_SUITE_P(Combinations, CriteriaTable, testing::Values(
    Case{"-only_x_range 0 2 -only_x_range 8 10 -combine_or", {0, 1, 8, 9}},
    Case{"-only_x_range 0 5 -only_y_range 4 100 -combine_and", {2, 3, 4}},
    Case{"-only_x_range 0 8 -only_first_return", {0, 3, 4, 6}, {2, 4}},
    Case{"-only_x_range 0 3 -only_x_range 7 10 -combine_or -only_first_return -combine_and", {0}}), casenames::ByLine());
// clang-format on

}  // namespace
