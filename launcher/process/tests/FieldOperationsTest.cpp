// The operations on registers, attributes, classes, flags, user data, point
// source, scan angle, GPS time and colour: each option line run on a point of a
// legacy and of an extended format, with the fields it must change.
#include <gtest/gtest.h>

#include <cfloat>

#include "CaseNames.h"
#include "PointTableTest.h"

using namespace pointtable;

namespace {

// Runs one table row at a time: an option line is parsed into operations, applied to a prepared
// point, and the point is compared with the fields the row lists. The parameterised fixture
// carries no state of its own; check does the work, and the suites below supply rows grouped by
// the kind of field they touch. A row gives the line, the fields set beforehand, the fields
// expected afterwards, a number, and the format when the two formats differ. Options on one line
// act from left to right, so later ones see what earlier ones stored.
class FieldTable : public testing::TestWithParam<Case> {};
// Expected values follow from the starting point, which the rows reveal: raw X, Y and Z of 200,
// 400 and 100 at a scale of 0.01, intensity 200, class 2, user data 25, point source 3, and
// colours 2000, 5000, 7000 with 1000 for NIR. Changing one of these defaults shifts the results of
// many rows. The fourth value is 1 where a result is cut to the limits of its field, and also for
// 0 / 0; the rows on z bins reach 0 and 65535 without it.
TEST_P(FieldTable, ChangesThePoint) {
  // A long register row shows the arithmetic: intensity 200 times user data 25 is 5000, divided by
  // 1000 is 5, plus 0.25 is 5.25, stored as raw Z 525. Registers hold doubles in between, so
  // limits apply when a value reaches a field: -3 may pass through register 7 and still serve in
  // sums before the point source turns it into 0. Fractions differ by target: 4.5 becomes point
  // source 4, while coordinate -275.51 becomes -276.
  check(GetParam());
}

// The largest unsigned 64-bit integer has no exact double; the literal rounds up to 2 to the power
// 64. The same integer converted to double rounds the same way, so comparing the two as doubles
// holds.
constexpr double kU64Max = 18446744073709551615.0;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Registers, FieldTable, testing::Values(
    Case{"-register_from_intensity 0 -user_data_from_register 0", {}, {{UD, 200}}},
    Case{"-register_from_intensity 0 -user_data_from_register 0", {{I, 300}}, {{UD, 255}}, 1},
    Case{"-register_from_intensity 0 -user_data_from_register 0", {{I, 0}}, {{UD, 0}}},
    Case{"-set_register 3 2.75 -x_from_register 3", {}, {{X, 275}}},
    Case{"-set_register 3 -2.7551 -y_from_register 3", {}, {{Y, -276}}},
    Case{"-set_register 0 5e7 -z_from_register 0", {}, {{Z, INT32_MAX}}, 1},
    Case{"-register_from_red 0 -register_from_green 1 -add_registers 0 1 2 -red_from_register 2", {}, {{R, 7000}}},
    Case{"-register_from_blue 0 -register_from_nir 1 -subtract_registers 0 1 2 -green_from_register 2", {}, {{G, 6000}}},
    Case{"-register_from_point_source 0 -multiply_register 0 1.5 -point_source_from_register 0", {}, {{PS, 4}}},
    Case{"-register_from_user_data 0 -set_register 1 0.5 -multiply_registers 0 1 2 -blue_from_register 2", {}, {{B, 12}}},
    Case{"-register_from_intensity 0 -shift_register 0 -250 -intensity_from_register 0", {}, {{I, 0}}, 1},
    Case{"-set_register 0 1 -divide_registers 0 1 2 -nir_from_register 2", {}, {{N, 65535}}, 1},
    Case{"-divide_registers 1 1 2 -infrared_from_register 2", {}, {}, 1},  // 0 / 0 stores nothing
    Case{"-register_from_attribute 1 4 -y_from_register 4", {}, {{Y, 10050}}},
    Case{"-register_from_attribute 9 4 -y_from_register 4", {}, {{Y, 0}}},
    Case{"-register_from_attribute 5 0 -intensity_from_register 0", {}, {{I, 0}}},  // 4 bytes hold no double
    Case{"-set_register 15 -3.5 -attribute_from_register 15 1", {}, {{A1, -10350}}},
    Case{"-set_register 0 300 -attribute_from_register 0 0", {}, {{A0, 255}}, 1},
    Case{"-register_from_intensity 0 -register_from_user_data 1 -multiply_registers 0 1 2 -set_register 3 1000 "
         "-divide_registers 2 3 4 -shift_register 4 0.25 -z_from_register 4", {}, {{Z, 525}}},
    Case{"-register_from_point_source 7 -set_register 8 -1 -multiply_registers 7 8 7 -add_registers 7 7 9 "
         "-subtract_registers 9 8 9 -register_from_user_data 10 -add_registers 9 10 10 -user_data_from_register 10 "
         "-point_source_from_register 7", {}, {{UD, 20}, {PS, 0}}, 1}), casenames::ByLine());

// Attribute values pass through scale and offset. Attribute 1 uses scale 0.01 and offset 100, so
// 101.234 is stored as 123, and the starting raw 50 means 100.5; adding 0.5 gives raw 100. Storing
// 12.5 in attribute 0 rounds to 13, but reading 100.5 into user data gives 100. An index with no
// attribute reads as 0 and writes nothing, hence user data 0 from attribute 8. The 0.1 for
// attribute 4 goes through float in the expected value because the stored number has float
// precision.
INSTANTIATE_TEST_SUITE_P(Attributes, FieldTable, testing::Values(
    Case{"-set_attribute 0 300", {}, {{A0, 255}}, 1},
    Case{"-set_attribute 0 -2", {}, {{A0, 0}}, 1},
    Case{"-set_attribute 0 12.5", {}, {{A0, 13}}},
    Case{"-set_attribute 1 101.234", {}, {{A1, 123}}},
    Case{"-set_attribute 2 -7.25", {}, {{A2, -7.25}}},
    Case{"-set_attribute 3 1e30", {}, {{A3, kU64Max}}, 1},
    Case{"-set_attribute 4 0.1", {}, {{A4, static_cast<double>(0.1f)}}},
    Case{"-set_attribute 5 1", {}, {}},  // four undocumented bytes: not written
    Case{"-set_attribute 6 1", {}, {}},
    Case{"-shift_attribute 0 3", {}, {{A0, 10}}},
    Case{"-shift_attribute 1 0.5", {}, {{A1, 100}}},
    Case{"-multiply_attribute 2 4", {}, {{A2, 10}}},
    Case{"-multiply_attribute 9 4", {}, {}},
    Case{"-attribute_from_user_data 0", {}, {{A0, 25}}},
    Case{"-attribute_from_intensity 1", {}, {{A1, 10000}}},
    Case{"-attribute_from_z 2", {}, {{A2, 1}}},
    Case{"-user_data_from_attribute 1", {}, {{UD, 100}}},
    Case{"-user_data_from_attribute 3", {}, {{UD, 9}}},
    Case{"-user_data_from_attribute 8", {}, {{UD, 0}}},
    Case{"-shift_z_by_attribute 0", {}, {{Z, 800}}},
    Case{"-shift_z_by_multiplied_attribute 2 -2", {}, {{Z, -400}}},
    Case{"-shift_user_data_by_multiplied_attribute 4 2", {}, {{UD, 28}}},
    Case{"-shift_user_data_by_multiplied_attribute 4 -100", {}, {{UD, 0}}, 1}), casenames::ByLine());

// CL holds classes up to 31 and EC the full class, so class 40 is stored as CL 0 and EC 40, and
// matching must look at EC when it is in use. Limits of below and above are strict while between
// includes both ends: z is 1, so "above 1" changes nothing and "between 1 1" does. Taking the
// class from flags puts withheld 4 above the five class bits: 4 * 32 + 2 = 130; the overlap bit 8
// stays in EF. A user data value of 40 leaves the class of a legacy point as it was.
INSTANTIATE_TEST_SUITE_P(Classification, FieldTable, testing::Values(
    Case{"-set_classification 40", {{FL, 4}}, {{CL, 0}, {EC, 40}}},
    Case{"-set_class 7", {}, {{CL, 7}, {EC, 7}}},
    Case{"-set_classification_now 6", {}, {{CL, 6}, {EC, 6}}},  // a prefix option
    Case{"-replace_classification 2 40", {}, {{CL, 0}, {EC, 40}}},
    Case{"-replace_classification 2 40 -replace_classification 40 6", {}, {{CL, 6}, {EC, 6}}},
    Case{"-replace_classification 0 5", {{CL, 0}, {EC, 40}}, {}},  // class 40 is no class 0
    Case{"-replace_classification 0 5", {{CL, 0}}, {{CL, 5}, {EC, 5}}, 0, kLegacy},
    Case{"-replace_class 3 4", {}, {}},
    Case{"-change_classification_from_to 2 3", {}, {{CL, 3}, {EC, 3}}},
    Case{"-change_class_from_to 2 31", {}, {{CL, 31}, {EC, 31}}},
    Case{"-classification_from_flags", {{FL, 4}, {EF, 12}}, {{EC, 130}, {CL, 0}, {FL, 0}, {EF, 8}}},
    Case{"-classification_from_flags", {}, {}},
    Case{"-class_if_z_below 1.5 9", {}, {{CL, 9}, {EC, 9}}},
    Case{"-class_if_z_above 1 9", {}, {}},
    Case{"-class_if_z_between 1 1 9", {}, {{CL, 9}, {EC, 9}}},
    Case{"-class_if_intensity_below 200 9", {}, {}},
    Case{"-class_if_intensity_above 199 33", {}, {{CL, 0}, {EC, 33}}},
    Case{"-class_if_intensity_between 200 200 7", {}, {{CL, 7}, {EC, 7}}},
    Case{"-class_if_attribute_below 2 3 9", {}, {{CL, 9}, {EC, 9}}},
    Case{"-class_if_attribute_above 1 100.5 9", {}, {}},
    Case{"-class_if_attribute_between 1 100 101 9", {}, {{CL, 9}, {EC, 9}}},
    Case{"-class_if_attribute_below 7 0.5 9", {}, {{CL, 9}, {EC, 9}}},
    Case{"-classification_from_user_data", {}, {{CL, 25}, {EC, 25}}},
    Case{"-classification_from_user_data", {{UD, 40}}, {}, 0, kLegacy},
    Case{"-classification_from_user_data", {{UD, 40}}, {{CL, 0}, {EC, 40}}, 0, kExtended},
    Case{"-classification_from_intensity", {}, {}},
    Case{"-classification_from_intensity", {{I, 258}, {CL, 5}, {EC, 5}}, {{CL, 2}, {EC, 2}}},
    Case{"-user_data_from_classification", {}, {{UD, 2}}},
    Case{"-user_data_from_classification", {{CL, 0}, {EC, 40}}, {{UD, 40}}},
    Case{"-point_source_from_classification", {}, {{PS, 2}}}), casenames::ByLine());

// Withheld, synthetic and keypoint are kept both in FL and in EF and must change together, overlap
// in EF alone; clearing keypoint takes 7 to 5 and 15 to 13, leaving the neighbours. Packing the
// channel computes point source * 4 + channel in 16 bits: 20000 * 4 + 3 = 80003 wraps to 14467.
// Unpacking yields channel 3 and 3616, so the old 20000 is lost. The last row uses 16383, the
// largest point source that survives the round trip: 16383 * 4 + 2 = 65534.
INSTANTIATE_TEST_SUITE_P(Flags, FieldTable, testing::Values(
    Case{"-set_withheld_flag 1", {}, {{FL, 4}, {EF, 4}}},
    Case{"-set_synthetic_flag 1", {}, {{FL, 1}, {EF, 1}}},
    Case{"-set_keypoint_flag 1", {}, {{FL, 2}, {EF, 2}}},
    Case{"-set_keypoint_flag 0", {{FL, 7}, {EF, 15}}, {{FL, 5}, {EF, 13}}},
    Case{"-set_overlap_flag 1", {}, {{EF, 8}}},
    Case{"-set_overlap 0", {{EF, 15}}, {{EF, 7}}},
    Case{"-set_scan_direction_flag 1", {}, {{SD, 1}}},
    Case{"-set_edge_of_flight_line 1", {}, {{EDGE, 1}}},
    Case{"-set_scanner_channel 3", {}, {{CH, 3}}},
    Case{"-set_extended_scanner_channel 0", {}, {{CH, 0}}},
    Case{"-set_return_number 7", {}, {{RN, 7}}},
    Case{"-set_extended_return_number 15", {}, {{ERN, 15}}},
    Case{"-set_number_of_returns 0", {}, {{NR, 0}}},
    Case{"-set_extended_number_of_returns 9", {}, {{ENR, 9}}},
    Case{"-replace_return_number 1 3", {}, {{RN, 3}}},
    Case{"-replace_number_of_returns 2 3", {}, {}},
    Case{"-replace_extended_return_number 1 12", {}, {{ERN, 12}}},
    Case{"-replace_extended_number_of_returns 1 2", {}, {{ENR, 2}}},
    Case{"-fix_zero_return_numbers", {{RN, 0}, {NR, 0}}, {{RN, 1}, {NR, 1}}},
    Case{"-fix_zero_return_numbers", {{RN, 2}, {NR, 0}}, {{NR, 1}}},
    Case{"-scanner_channel_from_user_data", {{UD, 27}}, {{CH, 3}}},
    Case{"-point_source_from_scanner_channel", {}, {{PS, 1}}},
    Case{"-user_data_from_scanner_channel", {}, {{UD, 1}}},
    Case{"-point_source_with_scanner_channel", {{PS, 20000}, {CH, 3}}, {{PS, 14467}}},
    Case{"-scanner_channel_out_of_point_source", {{PS, 14467}}, {{CH, 3}, {PS, 3616}}},
    Case{"-point_source_with_scanner_channel -scanner_channel_out_of_point_source", {{PS, 16383}, {CH, 2}}, {}}), casenames::ByLine());

// Z bins divide the raw coordinate, not the scaled height: 100 / 40 gives bin 2, and a negative Z
// goes to bin 0. Scan angle bins use the size of the angle in degrees without its sign: -10 / 4
// gives 2, while the extended -1000 is 6 degrees at 0.006 per step and gives 1. Time bins divide
// the time, so 1000.5 / 100 gives 10, and 700000 / 10 = 70000 is cut to 65535.
INSTANTIATE_TEST_SUITE_P(UserDataAndPointSource, FieldTable, testing::Values(
    Case{"-set_user_data 255", {}, {{UD, 255}}},
    Case{"-multiply_user_data 2", {}, {{UD, 50}}},
    Case{"-multiply_user_data 20", {}, {{UD, 255}}, 1},
    Case{"-multiply_user_data -1", {}, {{UD, 0}}, 1},
    Case{"-replace_user_data 25 26", {}, {{UD, 26}}},
    Case{"-replace_point_source 3 70", {}, {{PS, 70}}},
    Case{"-replace_point_source 4 70", {}, {}},
    Case{"-point_source_from_user_data", {}, {{PS, 25}}},
    Case{"-set_point_source 7", {}, {{PS, 7}}},
    Case{"-set_point_source_id 9", {}, {{PS, 9}}},  // a prefix option
    Case{"-point_source_from_z_bins 40", {}, {{PS, 2}}},
    Case{"-point_source_from_z_bins 100", {{Z, -50}}, {{PS, 0}}},
    Case{"-point_source_from_z_bins 100", {{Z, 10000000}}, {{PS, 65535}}},
    Case{"-point_source_from_scan_angle_bins 4", {{SA, -10}}, {{PS, 2}}, 0, kLegacy},
    Case{"-point_source_from_scan_angle_bins 4", {{ESA, -1000}}, {{PS, 1}}, 0, kExtended},
    Case{"-point_source_from_gps_time_bins 100", {}, {{PS, 10}}},
    Case{"-point_source_from_gps_time_bins 10", {{T, 700000}}, {{PS, 65535}}, 1}), casenames::ByLine());

INSTANTIATE_TEST_SUITE_P(ScanAngleTimeAndAxes, FieldTable, testing::Values(
    Case{"-set_scan_angle 12.4", {}, {{SA, 12}}, 0, kLegacy},
    Case{"-set_scan_angle 12.4", {}, {{ESA, 2067}}, 0, kExtended},
    Case{"-set_scan_angle -0.5", {}, {{SA, -1}}, 0, kLegacy},
    Case{"-shift_scan_angle 100", {{SA, 90}}, {{SA, 127}}, 1, kLegacy},
    Case{"-multiply_scan_angle -2", {{SA, 70}}, {{SA, -128}}, 1, kLegacy},
    Case{"-multiply_scan_angle 2", {}, {{SA, 20}}, 0, kLegacy},
    Case{"-multiply_scan_angle 2", {}, {{ESA, 2000}}, 0, kExtended},
    Case{"-shift_scan_angle 3", {}, {{SA, 13}}, 0, kLegacy},
    Case{"-shift_scan_angle 3", {}, {{ESA, 1500}}, 0, kExtended},
    Case{"-shift_then_multiply_scan_angle 2 0.5", {}, {{SA, 6}}, 0, kLegacy},
    Case{"-shift_then_multiply_scan_angle 2 0.5", {}, {{ESA, 667}}, 0, kExtended},
    Case{"-set_gps_time 5", {}, {{T, 5}}},
    Case{"-shift_gps_time -0.5", {}, {{T, 1000}}},
    Case{"-gps_time_week_to_adjusted 1500", {}, {{T, 1000.5 - 92800000}}},
    Case{"-gps_time_adjusted_to_week", {{T, 1000.5 - 92800000}}, {{T, 1000.5}}},
    Case{"-gps_time_week_to_adjusted 4000 -gps_time_adjusted_to_week", {}, {}},
    Case{"-gps_time_week_to_adjusted 3551 -gps_time_adjusted_to_week", {{T, 604799.5}}, {}},
    Case{"-intensity_from_gps_time_bins 2", {}, {{I, 500}}},
    Case{"-swap_x_y", {}, {{X, 400}, {Y, 200}}},
    Case{"-swap_x_z", {}, {{X, 100}, {Z, 200}}},
    Case{"-swap_y_z", {}, {{Y, 100}, {Z, 400}}},
    Case{"-swap_x_y -swap_x_y", {}, {}},
    Case{"-apply_matrix 0,1,0 1,0,0 0,0,1 1,0,0", {}, {{X, 500}, {Y, 200}}},
    Case{"-z_from_user_data", {}, {{Z, 2500}}},
    Case{"-z_from_intensity", {}, {{Z, 20000}}},
    Case{"-multiply_waveform_vector", {{WXT, 0.5}}, {{WXT, 500}}}), casenames::ByLine());

// Conversion to 8 bits divides by 256 and drops the rest (2000 gives 7); conversion to 16 bits
// multiplies by 256 and wraps, so 300 becomes 76800 - 65536 = 11264. The "if needed" forms judge
// the three colours together: one value above 255 makes all of them count as 16-bit. Rotating NIR
// into RGB leaves NIR itself unchanged. Intensity from RGB is the weighted sum 0.299 * 2000 +
// 0.587 * 5000 + 0.114 * 7000 = 4331. The "over" forms multiply by intensity / divisor: 5000 * 200
// / 400 = 2500.
INSTANTIATE_TEST_SUITE_P(Colour, FieldTable, testing::Values(
    Case{"-set_rgb 1 2 3", {}, {{R, 1}, {G, 2}, {B, 3}}},
    Case{"-set_nir 9", {}, {{N, 9}}},
    Case{"-set_rgb_for_class 2 1 2 3", {}, {{R, 1}, {G, 2}, {B, 3}}},
    Case{"-set_rgb_for_class 40 1 2 3", {{CL, 0}, {EC, 40}}, {{R, 1}, {G, 2}, {B, 3}}},
    Case{"-set_rgb_for_class 40 1 2 3", {}, {}},
    Case{"-set_rgb_for_class 0 1 2 3", {{CL, 0}, {EC, 40}}, {}},  // class 40 is no class 0
    Case{"-multiply_rgb 0.5 2 10", {}, {{R, 1000}, {G, 10000}, {B, 65535}}, 1},
    Case{"-scale_rgb 1 1 1", {}, {}},
    Case{"-multiply_nir 0.5", {}, {{N, 500}}},
    Case{"-scale_nir 100", {}, {{N, 65535}}, 1},
    Case{"-convert_rgb_to_8_bit", {}, {{R, 7}, {G, 19}, {B, 27}}},
    Case{"-rgb_to_16_bit", {{R, 300}, {G, 1}, {B, 2}}, {{R, 11264}, {G, 256}, {B, 512}}},
    Case{"-convert_rgb_to_8_bit_if_needed", {{R, 300}, {G, 20}, {B, 30}}, {{R, 1}, {G, 0}, {B, 0}}},
    Case{"-rgb_to_8_bit_if_needed", {{R, 10}, {G, 20}, {B, 30}}, {}},
    Case{"-convert_rgb_to_16_bit_if_needed", {{R, 10}, {G, 20}, {B, 30}}, {{R, 2560}, {G, 5120}, {B, 7680}}},
    Case{"-convert_rgb_to_16_bit_if_needed", {{R, 300}, {G, 20}, {B, 30}}, {}},
    Case{"-convert_nir_to_8_bit", {}, {{N, 3}}},
    Case{"-nir_to_16_bit", {{N, 300}}, {{N, 11264}}},
    Case{"-convert_nir_to_8_bit_if_needed", {{N, 200}}, {}},
    Case{"-nir_to_8_bit_if_needed", {}, {{N, 3}}},
    Case{"-convert_nir_to_16_bit_if_needed", {{N, 200}}, {{N, 51200}}},
    Case{"-nir_to_16_bit_if_needed", {}, {}},
    Case{"-swap_red_green", {}, {{R, 5000}, {G, 2000}}},
    Case{"-swap_red_blue", {}, {{R, 7000}, {B, 2000}}},
    Case{"-swap_green_blue", {}, {{G, 7000}, {B, 5000}}},
    Case{"-rotate_nir_into_rgb", {{R, 1}, {G, 2}, {B, 3}, {N, 4}}, {{R, 4}, {G, 1}, {B, 2}}},
    Case{"-rotate_intensity_into_rgb", {}, {{R, 200}, {G, 2000}, {B, 5000}}},
    Case{"-intensity_from_rgb", {}, {{I, 4331}}},
    Case{"-intensity_from_red", {}, {{I, 2000}}},
    Case{"-intensity_from_green", {}, {{I, 5000}}},
    Case{"-intensity_from_blue", {}, {{I, 7000}}},
    Case{"-intensity_from_nir", {}, {{I, 1000}}},
    Case{"-nir_from_red", {}, {{N, 2000}}},
    Case{"-nir_from_green", {}, {{N, 5000}}},
    Case{"-nir_from_blue", {}, {{N, 7000}}},
    Case{"-nir_from_intensity", {}, {{N, 200}}},
    Case{"-multiply_red_by_intensity 0.001", {}, {{R, 400}}},
    Case{"-multiply_nir_by_intensity 1", {}, {{N, 65535}}, 1},
    Case{"-multiply_green_by_intensity_over 400", {}, {{G, 2500}}},
    Case{"-multiply_blue_by_intensity_over 400", {}, {{B, 3500}}},
    Case{"-mark_rgb_present", {}, {{RGB_PRESENT, 1}}}), casenames::ByLine());
// clang-format on

}  // namespace
