// The options of the field operations: files read line by line, registers kept
// from point to point, the parser's checks, change bits and option texts.
#include <gtest/gtest.h>

#include "FifoRescue.h"
#include "PointTableTest.h"
#include "TestKit.h"

using namespace pointtable;
using testcloud::Args;

namespace {

// Parses option lines into a chain of field operations and applies it to fresh points, to check
// what single-option tables can't: state kept between points, files of numbers, refused options,
// change bits and texts that parse back. Each test makes a Chain, calls parse once, then calls
// point as often as it needs; registers and file positions live in the transform and survive from
// point to point until reset. The scale and the attributes belong to the Chain, so it must outlive
// the use of its points.
struct Chain {
  LasScaleOffset scale_offset;
  Attributes attributes;
  PointTransform transform;

  // Parses the line; false (with the message in error) when the parser refuses it.
  bool parse(const std::string& line, std::string* error = nullptr) {
    Args args(line);
    // GoogleTest allows one capture of stderr at a time, so it must be ended before returning, on
    // success as well as on failure; an early return here would break the next parse.
    testing::internal::CaptureStderr();
    bool ok = transform.parse(args.argc(), args.argv());
    std::string err = testing::internal::GetCapturedStderr();
    if (error) *error = err;
    return ok;
  }
  // A fresh point of format 8, changed by the transform.
  void point(PointRecord& p, std::initializer_list<std::pair<Field, double>> input = {}) {
    // The record is rebuilt before the input fields are set, so nothing is carried over in the
    // point itself. Whatever a later point remembers comes from the transform, which is what the
    // tests on registers and files rely on.
    make_point(p, 8, &scale_offset, &attributes.part);
    for (const auto& [field, value] : input) set(p, field, value);
    transform.transform(p);
  }
};

TEST(FieldOptions, RegistersKeepTheirValuesFromPointToPointUntilReset) {
  Chain run;
  // Reading the register before filling it exposes what the previous point left there: the first
  // point gets 0 though its user data is 30, and the second gets that 30. With the two options
  // swapped the test could not tell a kept register from a fresh one.
  ASSERT_TRUE(run.parse("-intensity_from_register 0 -register_from_user_data 0"));
  PointRecord p;
  run.point(p, {{UD, 30}});
  EXPECT_EQ(p.intensity, 0);
  run.point(p, {{UD, 40}});
  EXPECT_EQ(p.intensity, 30);
  run.transform.reset();
  run.point(p);
  EXPECT_EQ(p.intensity, 0);
}

TEST(FieldOptions, AttributeFromTextFileReadsOneNumberPerPointAndStartsAgainAfterReset) {
  testkit::TempDir dir;
  // The blank line and the blanks around -2 are deliberate: an empty line takes up no point, and
  // surrounding spaces do not spoil a number.
  testkit::writeFile(dir / "values.txt", "1.5\n\n  -2 \n");
  Chain run;
  std::string line = "-attribute_from_text_file 2 " + (dir / "values.txt").string();
  ASSERT_TRUE(run.parse(line));
  PointRecord p;
  // Two numbers serve four points. Once the file is used up, the attribute is left alone and shows
  // the 2.5 that a new point starts with, not the last number read.
  for (double expected : {1.5, -2.0, 2.5, 2.5}) {
    run.point(p);
    EXPECT_EQ(get(p, A2), expected);
  }
  run.transform.reset();
  run.point(p);
  EXPECT_EQ(get(p, A2), 1.5);
  char text[256];
  // The text must repeat the file name as well as the attribute index, or parsing it again could
  // not open the same file.
  run.transform.operation(0)->write_option_text(text, sizeof(text));
  EXPECT_EQ(text, line);
}

TEST(FieldOptions, PaletteTakesTheNearestKeyAndTheEarlierOfTwo) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "palette.txt", "10 1 2 3\n20 4 5 6\n30\t7 8 9\n");
  Chain run;
  ASSERT_TRUE(run.parse("-rgb_from_attribute_palette 2 " + (dir / "palette.txt").string()));
  // Keys 10, 20 and 30 lead to reds 1, 4 and 7. The 15 lies exactly halfway and goes to the
  // earlier key, whereas 16 goes to 20; 5 and 99 lie outside the keys and take the nearest end.
  // Green and blue follow red by 1 and 2, so one number describes the whole entry, and the 77 in
  // the fourth channel must survive.
  for (auto [key, red] : {std::pair{14.0, 1}, {15.0, 1}, {16.0, 4}, {5.0, 1}, {99.0, 7}, {26.0, 7}}) {
    PointRecord p;
    run.point(p, {{A2, key}, {N, 77}});
    EXPECT_EQ(p.rgb[0], red) << key;
    EXPECT_EQ(p.rgb[1], red + 1) << key;
    EXPECT_EQ(p.rgb[2], red + 2) << key;
    EXPECT_EQ(p.rgb[3], 77) << key;
  }
}

TEST(FieldOptions, TableFilesRemapTheirValues) {
  testkit::TempDir dir;
  // The value 5 is listed twice and the later line wins, so it maps to 9. Values without a line,
  // such as 6 and 255, keep themselves.
  testkit::writeFile(dir / "user.txt", "5 7\n5 9\n\n25 0\n");
  testkit::writeFile(dir / "source.txt", "3 65535\n");
  Chain run;
  ASSERT_TRUE(run.parse("-user_data_table_file " + (dir / "user.txt").string() +
                        " -point_source_table_file " + (dir / "source.txt").string()));
  for (auto [in, out] : {std::pair{5, 9}, {25, 0}, {6, 6}, {255, 255}}) {
    PointRecord p;
    run.point(p, {{UD, in}});
    EXPECT_EQ(p.user_data, out) << in;
    // New points start with point source 3, which the second table maps to 65535 whatever the user
    // data is, showing that both tables act on one point.
    EXPECT_EQ(p.point_source_ID, 65535);
  }
}

// Each bad line of a file is refused with its line number.
TEST(FieldOptions, FileLinesAreCheckedOneByOne) {
  testkit::TempDir dir;
  struct Case {
    const char* option;
    const char* content;
    const char* message;
  };
  const Case cases[] = {
      {"-attribute_from_text_file 0", "1\n2 3\n", "line 2 of"},
      {"-attribute_from_text_file 0", "1\nx\n", "line 2 of"},
      {"-rgb_from_attribute_palette 0", "10 1 2 3\n\n20 1 2 256\n", "line 3 of"},
      {"-rgb_from_attribute_palette 0", "10 1 2\n", "line 1 of"},
      {"-user_data_table_file", "300 1\n", "line 1 of"},
      {"-user_data_table_file", "1 2.5\n", "line 1 of"},
      {"-point_source_table_file", "1 2\n3 65536\n", "line 2 of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.content);
    testkit::writeFile(dir / "file.txt", c.content);
    Chain run;
    std::string error;
    EXPECT_FALSE(run.parse(std::string(c.option) + " " + (dir / "file.txt").string(), &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    std::string option(c.option);
    // The message must quote the option without its attribute index, so the name is cut at the
    // first blank. Table options have no blank; find then returns npos and substr yields the whole
    // name.
    EXPECT_NE(error.find("'" + option.substr(0, option.find(' ')) + "'"), std::string::npos) << error;
    // A refused line must leave no half-built operation behind, since a later transform would run
    // it.
    EXPECT_EQ(run.transform.operation_count(), 0u);
  }
}

// A file of numbers named by an option is opened as every input is: a FIFO
// is refused at once with a message naming it, never waited on for a writer.
TEST(FieldOptions, AFifoNamedByAFileOptionIsRefusedAtOnce) {
  testkit::TempDir dir;
  const std::string fifo = (dir / "numbers.txt").string();
  testkit::makeFifo(fifo);
  for (const char* option : {"-attribute_from_text_file 0", "-rgb_from_attribute_palette 0", "-user_data_table_file",
                             "-intensity_table_file"}) {
    SCOPED_TRACE(option);
    // Set up before parsing, because an open that waits for a writer would hang the whole test;
    // rescued then tells whether help was needed. Being inside the loop, it starts anew for each
    // option.
    testkit::FifoRescue rescue(fifo, true);
    Chain run;
    std::string error;
    EXPECT_FALSE(run.parse(std::string(option) + " " + fifo, &error));
    EXPECT_NE(error.find("'" + fifo + "' is not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(rescue.rescued()) << "the option waited for a writer of the FIFO";
  }
}

TEST(FieldOptions, BadOptionsFailWithAMessage) {
  struct Case {
    const char* line;
    const char* message;
  };
  // Many rows sit one past a limit: registers run to 15, scanner channels to 3, return numbers to
  // 7 or, extended, to 15, and scan angles to 180 degrees either way. Bin sizes and factors of the
  // intensity options must be above zero. Which number is the register depends on the option: it
  // comes second in -register_from_attribute and first in -attribute_from_register.
  const Case cases[] = {
      {"-set_register 16 1", "register 16"},
      {"-add_registers 1 2 16", "register 16"},
      {"-register_from_attribute 0 20", "register 20"},
      {"-attribute_from_register 16 0", "register 16"},
      {"-set_classification 256", "256"},
      {"-class_if_intensity_below 70000 2", "70000"},
      {"-class_if_z_between 1 2 300", "300"},
      {"-set_withheld_flag 2", "2"},
      {"-set_scanner_channel 4", "4"},
      {"-set_return_number 8", "8"},
      {"-set_extended_return_number 16", "16"},
      {"-replace_extended_number_of_returns 1 16", "16"},
      {"-set_user_data 256", "256"},
      {"-set_point_source 70000", "70000"},
      {"-set_rgb 1 2 65536", "65536"},
      {"-set_rgb_for_class 256 1 2 3", "256"},
      {"-set_scan_angle 181", "above"},
      {"-set_scan_angle -181", "below"},
      {"-point_source_from_z_bins 0", "-point_source_from_z_bins"},
      {"-point_source_from_z_bins 3000000000", "3000000000"},
      {"-point_source_from_scan_angle_bins 0", "-point_source_from_scan_angle_bins"},
      {"-intensity_from_gps_time_bins -1", "-intensity_from_gps_time_bins"},
      {"-multiply_red_by_intensity 0", "-multiply_red_by_intensity"},
      {"-multiply_nir_by_intensity_over 0", "-multiply_nir_by_intensity_over"},
      {"-shift_z_by_multiplied_attribute 0 0", "-shift_z_by_multiplied_attribute"},
      {"-apply_matrix 1,0,0 0,1,0 0,0,1", "'-apply_matrix' needs 4 arguments"},
      {"-apply_matrix 1,0 0,1,0 0,0,1 0,0,0", "'1,0'"},
      {"-apply_matrix 1,0,0 0,1,0 0,0,1 0,0,0,0", "'0,0,0,0'"},
      {"-attribute_from_text_file 0 /nonexistent/values.txt", "/nonexistent/values.txt"},
      {"-set_attribute x 1", "'x'"},
      {"-gps_time_week_to_adjusted -1", "'-1'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Chain run;
    std::string error;
    EXPECT_FALSE(run.parse(c.line, &error));
    EXPECT_NE(error.find("ERROR: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(FieldOptions, ChangeMask) {
  struct Case {
    const char* line;
    std::uint32_t mask;
  };
  // The masks of the operations are combined bit by bit: x and y from registers give 3, z alone
  // gives 4. A mask of 0 does not mean that the point stays the same, as -swap_x_y and
  // -z_from_user_data change coordinates and report nothing, so don't use it as a test for an idle
  // chain.
  const Case cases[] = {
      {"-x_from_register 0 -y_from_register 0", 3},
      {"-z_from_register 0", 4},
      {"-intensity_from_register 0 -set_classification 3 -swap_x_y -apply_matrix 1,0,0 0,1,0 0,0,1 0,0,0", 0},
      {"-z_from_intensity", 4},
      {"-z_from_user_data", 0},
      {"-shift_z_by_attribute 0", 4},
      {"-shift_z_by_multiplied_attribute 0 2", 4},
      {"-multiply_blue_by_intensity 2", 0x20000},
      {"-multiply_nir_by_intensity_over 2", 0x2000000},
      {"-set_rgb 1 2 3 -multiply_rgb 2 2 2", 0},
  };
  for (const Case& c : cases) {
    Chain run;
    ASSERT_TRUE(run.parse(c.line)) << c.line;
    EXPECT_EQ(run.transform.change_mask(), c.mask) << c.line;
  }
}

// The option text of every operation parses back to the same operation.
TEST(FieldOptions, OptionTextsParseBackToTheSameChain) {
  // The string is joined from pieces, some broken between an option and its arguments, so each
  // piece but the last must end in a blank. Without it two words would merge, for example
  // "-class_if_attribute_between 2 13 5".
  const char* line =
      "-set_register 1 2.5 -shift_register 2 -1 -multiply_register 3 0.1 -add_registers 1 2 3 "
      "-subtract_registers 4 5 6 -multiply_registers 7 8 9 -divide_registers 10 11 12 "
      "-register_from_intensity 0 "
      "-register_from_nir 1 -register_from_attribute 3 4 -x_from_register 1 -user_data_from_register 2 "
      "-infrared_from_register 3 -attribute_from_register 4 5 -set_attribute 1 2.25 -shift_attribute 2 -3 "
      "-multiply_attribute 3 0.3 -attribute_from_z 1 -user_data_from_attribute 2 -shift_z_by_attribute 3 "
      "-shift_z_by_multiplied_attribute 4 0.5 -shift_user_data_by_multiplied_attribute 5 2 "
      "-set_classification 40 -replace_class 2 3 -classification_from_flags -class_if_z_below 1.5 2 "
      "-class_if_intensity_between 10 20 3 -class_if_attribute_above 1 2.5 4 -class_if_attribute_between 2 1 "
      "3 5 "
      "-user_data_from_classification -set_withheld_flag 1 -set_overlap 0 -set_extended_scanner_channel 2 "
      "-set_extended_number_of_returns 9 -replace_return_number 0 1 -fix_zero_return_numbers "
      "-scanner_channel_from_user_data -point_source_with_scanner_channel -set_user_data 3 "
      "-multiply_user_data 1.5 -replace_point_source 4 5 -point_source_from_user_data -set_point_source 7 "
      "-point_source_from_z_bins 10 -point_source_from_scan_angle_bins 0.5 -point_source_from_gps_time_bins "
      "2.5 "
      "-set_scan_angle -12.5 -shift_then_multiply_scan_angle 1 2 -set_gps_time 3.25 "
      "-gps_time_week_to_adjusted 2000 "
      "-gps_time_adjusted_to_week -intensity_from_gps_time_bins 4 -swap_y_z -apply_matrix 1,2,3 4,5,6 7,8,9 "
      "0,0,1 "
      "-z_from_user_data -multiply_waveform_vector -set_rgb 1 2 3 -set_rgb_for_class 4 5 6 7 -set_nir 8 "
      "-scale_rgb 1 2 3 -multiply_nir 0.5 -nir_to_16_bit_if_needed -swap_red_blue -rotate_nir_into_rgb "
      "-intensity_from_rgb -nir_from_green -multiply_green_by_intensity 0.5 -multiply_nir_by_intensity_over "
      "4 "
      "-mark_rgb_present";
  expect_option_texts_parse_back(line);
}

}  // namespace
