// Tool commands from the panel state, without a display: text and argument
// vector per tool, input and output forms, projections, option lists and
// rectangles; and running them with a recording stand-in tool, whose names
// with shell characters must arrive unchanged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "FileSummary.h"
#include "LasBuilder.h"
#include "LauncherCallbacks.h"
#include "LauncherState.h"
#include "MapView.h"
#include "NumberText.h"
#include "TestKit.h"
#include "ToolCommand.h"
#include "ToolRunner.h"
#include "WindowMessages.h"

namespace {

namespace fs = std::filesystem;
using launcher_tables::kFirstTool;
using launcher_tables::kToolCount;
using launcher_tables::tool_name;

std::string tile_bytes(int x0, int y0) {
  lastest::LasBuilder b(2, 1);
  for (int i = 0; i < 4; ++i) {
    lastest::BuilderPoint p;
    p.x = (x0 + 100 * (i % 2)) * 100;
    p.y = (y0 + 100 * (i / 2)) * 100;
    b.add_point(p);
  }
  return b.build();
}

void put_tool(const fs::path& file) {
  fs::create_directories(file.parent_path());
  testkit::writeFile(file, "#!/bin/sh\n");
  fs::permissions(file, fs::perms::owner_all);
}

struct Commands : ::testing::Test {
  testkit::TempDir dir;
  fs::path was = fs::current_path();
  std::vector<std::string> names = {"west tile.las", "east;$(rm -rf x)`id`'q'*ü.las"};
  // The picked file as every tool gets it: by its whole path.
  const std::string west = "-i " + (dir / names[0]).string();

  void SetUp() override {
    for (size_t i = 0; i < names.size(); ++i) testkit::writeFile(dir / names[i], tile_bytes(int(i) * 200, 0));
    fs::current_path(dir.path());
    start_directory = program_directory = dir.path().string();
    // The tools beside the launcher.
    for (int id = kFirstTool; id < kFirstTool + kToolCount; ++id) put_tool(dir / tool_name(id));
    while (reader_factory.file_count() > 0) reader_factory.remove_name(0);
    summaries.clear();
    summary_count = 0;
    for (const auto& n : names) reader_factory.add_name(n.c_str(), false);
    load_summaries();
    ASSERT_EQ(summary_count, 2);
    reset_tool_values();
    input_mode = 0, output_switch = 0, extra_option_flag = 0, picked_file = 0;
    run_text.clear();
    rectangle_mode = tile_mode = false;
    projection_kind = projection_unit_1 = projection_unit_2 = projection_choice = 0;
    option_items_1.clear(), option_items_2.clear(), tool104_items.clear();
  }
  void TearDown() override {
    discard_list_file();
    fs::current_path(was);
    while (reader_factory.file_count() > 0) reader_factory.remove_name(0);
    summaries.clear();
    summary_count = 0;
  }
  // The command's arguments after the program, joined by blanks.
  std::string args(int id) {
    ToolCommand c;
    EXPECT_TRUE(build_tool_command(id, c)) << id;
    std::string out;
    for (size_t i = 1; i < c.argv.size(); ++i) out += (i > 1 ? " " : "") + c.argv[i];
    return out;
  }
};

TEST_F(Commands, InputOutputAndProgramForms) {
  ToolCommand c;
  ASSERT_TRUE(build_tool_command(99, c));
  EXPECT_EQ(c.argv[0], "skelding") << "started in its own folder: the name alone";
  EXPECT_EQ(c.text, "skelding -i " + shell_quote((dir / names[0]).string()) + " -olaz -step_choice 2 lowest");
  EXPECT_FALSE(c.list_mode);

  program_directory = (dir / "suite").string();
  put_tool(dir / "suite" / "skelding");
  extra_option_flag = 1;
  run_text = "out dir";
  ASSERT_TRUE(build_tool_command(99, c));
  EXPECT_EQ(c.argv[0], program_directory + "/skelding");
  EXPECT_EQ(args(99), "-v " + west + " -odir " + (dir / "out dir").string() + " -olaz -step_choice 2 lowest");

  // All files: the list file, one full name per line, every file listed.
  program_directory = start_directory;
  extra_option_flag = 0;
  input_mode = 1;
  output_switch = 1;
  ASSERT_TRUE(build_tool_command(99, c));
  EXPECT_TRUE(c.list_mode);
  const std::string listed = args(99);  // builds the run's list file
  EXPECT_EQ(listed, "-lof " + list_file_path() + " -each -odir " + (dir / "out dir").string() +
                        " -olaz -step_choice 2 lowest");
  EXPECT_EQ(testkit::readFile(list_file_path()),
            (dir / names[0]).string() + "\n" + (dir / names[1]).string() + "\n");
  EXPECT_EQ(summaries[1].listed, 1);

  // One file only: never the list.
  reader_factory.remove_name(1);
  summaries.pop_back();
  summary_count = 1;
  ASSERT_TRUE(build_tool_command(99, c));
  EXPECT_FALSE(c.list_mode);
}

// The list file is a new file of the run's own: names that links or other
// files hold in the folder are left as they are, and each command built
// gets another file, the one before removed.
TEST_F(Commands, TheListFileIsANewFileOfItsOwn) {
  testkit::writeFile(dir / "mine.txt", "the user's own\n");
  const std::string prefix = launcher_tables::command::list_file_prefix;
  const fs::path links[] = {dir / (prefix + "txt"), dir / (prefix + "txt.tmp")};
  for (const fs::path& link : links) fs::create_symlink(dir / "mine.txt", link);
  input_mode = 1;
  ToolCommand c;
  ASSERT_TRUE(build_tool_command(114, c));
  const std::string first = list_file_path();
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(first))) << first;
  EXPECT_EQ(fs::path(first).parent_path(), dir.path());
  EXPECT_EQ(testkit::readFile(first), (dir / names[0]).string() + "\n" + (dir / names[1]).string() + "\n");
  EXPECT_EQ(c.argv[2], first);
  ASSERT_TRUE(build_tool_command(114, c));
  EXPECT_NE(list_file_path(), first);
  EXPECT_FALSE(fs::exists(first)) << "the list of the command before goes";
  discard_list_file();
  EXPECT_TRUE(list_file_path().empty());
  for (const fs::path& link : links) {
    EXPECT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(fs::read_symlink(link), dir / "mine.txt");
  }
  EXPECT_EQ(testkit::readFile(dir / "mine.txt"), "the user's own\n");
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_FALSE(e.path().filename().string().rfind(prefix, 0) == 0 && !e.is_symlink()) << e.path();
}

TEST_F(Commands, RectanglesSelectFilesAndEndCommands) {
  input_mode = 1;
  rectangle_mode = true;
  // Touching the east file's west edge (x 200) lists it.
  rect_min_x = 150, rect_min_y = 50, rect_max_x = 200, rect_max_y = 60;
  ToolCommand c;
  ASSERT_TRUE(build_tool_command(114, c));
  EXPECT_EQ(testkit::readFile(list_file_path()), (dir / names[1]).string() + "\n");
  EXPECT_EQ(summaries[0].listed, 0);
  EXPECT_NE(c.text.find("-inside 150 50 200 60"), std::string::npos) << c.text;

  tile_mode = true;
  tile_size = 0.1;
  rect_min_x = 199.9;
  rect_min_y = 0;
  rect_max_x = rect_min_x + tile_size, rect_max_y = tile_size;
  EXPECT_NE((build_tool_command(114, c), c.text).find("-inside_tile 199.9 0 0.1"), std::string::npos)
      << "the double fields keep their digits";

  tile_mode = false;
  rect_min_x = 1000, rect_max_x = 1100;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(build_tool_command(114, c));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no file lies in the rectangle"), std::string::npos);
  input_mode = 0;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(build_tool_command(114, c));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("outside the rectangle"), std::string::npos);

  // Tool 116 gets neither option items nor the rectangle.
  rect_min_x = 0, rect_max_x = 10;
  option_items_1 = {{"only_class", "2"}};
  EXPECT_EQ(args(116), west);
  EXPECT_EQ(args(114), west + " -olaz -only_class 2 -inside 0 0 10 0.1");
}

TEST_F(Commands, EveryToolWritesItsOptions) {
  ToolValues& t = tool;
  testkit::writeFile(dir / "marks.txt", "1 2 3\n");
  struct Case {
    int id;
    std::function<void()> set;
    std::string args;
  } cases[] = {
      {96, [&] { t.t96_2_5[1] = 1, t.t96_1 = 2; }, west + " -repair_counts -histograms"},
      {97, [&] { tool117_text_a = "missing.txt"; }, west},
      {97, [&] { t.t97_1 = 1000000, tool117_text_a = "marks.txt"; }, west + " -cell_points 1000000"},
      {98, [&] { t.t98_2 = 8, t.t98_6 = 1, t.t98_7 = 1, t.t98_8 = 0.1, t.t98_11 = 600; },
       west + " -olas -step_choice 1 custom -compute_height -height_range 0.1 0 -step_size 600"},
      {100, [&] { t.t100_1 = 1, t.t100_6 = 1; }, west + " -otxt -grid grid 10 -extra_pass"},
      {101, [&] { t.t101_1 = 1, t.t101_4 = 3; }, west + " -olaz -by_bounds"},
      {101, [&] { t.t101_4 = 3, t.t101_5 = 7; }, west + " -olaz -levels 3 -threshold 7"},
      {102, [&] { t.t102_1 = 0.5, t.t102_3 = 1; }, west + " -olaz -tolerance 0.5 -report"},
      {103, [&] { t.t103_1 = 1; }, west + " -odir " + (dir / "tiles").string() + " -olaz -split_points 1000000"},
      {104, [&] { tool104_items = {{"set_creation_year", "2024"}, {"auto_date"}}; },
       west + " -olaz -set_creation_year 2024 -auto_date"},
      {105, [&] { parse_string_text = "xyzi", t.t105_19 = 1, t.t105_20 = 2; },
       west + " -olaz -parse xyzi -point_type 2"},
      {106, [&] { t.t106_2 = 2048; }, west + " -tile_size 2048"},
      {106, [&] { t.t106_1 = 1, t.t106_2 = 2048; }, west + " -one_file"},
      {107, [&] { t.t107_5 = 1, t.t107_9 = 1; }, west + " -olas -step 5 -normalise -extra_pass"},
      {107, [&] { t.t107_3 = 2, t.t107_5 = 3, t.t107_6 = 1; },
       west + " -olas -step 5 -average -replace_z -height_range 0 0"},
      // "nearest" takes a whole count: cut toward zero, within an int.
      {108, [&] { t.t108_1 = 2, t.t108_2 = 2.7; }, west + " -olaz -nearest 2"},
      {108, [&] { t.t108_1 = 2, t.t108_2 = 1e20; }, west + " -olaz -nearest 2147483647"},
      {108, [&] { t.t108_1 = 0, t.t108_2 = 2.7; }, west + " -olaz -step 2.7"},
      {109, [&] { t.t109_2 = 1; }, west + " -oshp -extra_pass"},
      {110, [&] { t.t110_3 = 1; }, west + " -otxt -polygons " + (dir / "clip.shp").string() + " -classify_as 2"},
      {111, [&] { t.t111_2 = 1, t.t111_3 = 3, t.t111_4 = 1; }, west + " -olaz -last_only -by_z -min"},
      {112, [&] { t.t112_3 = 1, tool112_text_a = "2.50", tool112_text_b = "12,5"; },
       west + " -olaz -from 2.5 -to 12.5"},
      {113, [&] { t.t113_6 = 0; }, west + " -olaz -drop_y"},
      {113, [&] {}, west + " -olaz"},
      {114, [&] { t.t114_1 = 2; }, west + " -olaz -last"},
      {115, [&] { t.t115_1 = 60000, t.t115_3 = 1; }, west + " -otxt -buffer_points 60000 -keep_order"},
      {117, [&] { tool117_text_a = "marks.txt", t.t117_3 = 0, t.t117_7 = 0.5, tool117_text_c = "n"; },
       west + " -points " + (dir / "marks.txt").string() + " -step 0.5 -mark_objects -parse xyz -name n"},
  };
  for (const Case& c : cases) {
    reset_tool_values();
    tool117_text_a = "marks.txt", tool117_text_b = "xyz", tool117_text_c.clear();
    tool104_items.clear();
    c.set();
    EXPECT_EQ(args(c.id), c.args) << tool_name(c.id) << " (" << c.id << ")";
  }
  // An empty parse string: the tool's default and a message, still a command.
  reset_tool_values();
  parse_string_text.clear();
  testing::internal::CaptureStderr();
  EXPECT_EQ(args(105), west + " -olaz -parse_default");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no parse string"), std::string::npos);
  parse_string_text = "xyz";
}

// A value of the "between" pair that is no number is not sent as some other
// number: no command, and a message that names it.
TEST_F(Commands, BetweenValuesThatAreNoNumberStopTheCommand) {
  for (const char* text : {"abc", "12.5x", "1,2.5"}) {
    reset_tool_values();
    tool.t112_3 = 1, tool112_text_a = "1", tool112_text_b = text;
    ToolCommand c;
    const int before = shown_message_count();
    EXPECT_FALSE(build_tool_command(112, c)) << text;
    EXPECT_EQ(shown_message_count(), before + 1) << text;
    EXPECT_NE(shown_message().find(std::string("'") + text + "' in the field 'to'"), std::string::npos)
        << shown_message();
  }
  tool112_text_a.clear(), tool112_text_b.clear();
}

// A corner picked on the map is shown and sent as the file stores it.
TEST(PickedCoordinates, TakeTheFilesPrecision) {
  struct Case {
    double picked, scale, offset;
    const char* text;
  } cases[] = {{480233.5690590594, 0.01, 0, "480233.57"},          {5420885.728428245, 0.001, 5400000, "5420885.728"},
               {5420885.728428245, 0.01, 5420000.005, "5420885.725"}, {12.3456, 0.025, 0, "12.35"},
               {-0.004, 0.01, 0, "0"},                             {7.77, 0, 0, "7.77"}};
  for (const Case& c : cases)
    EXPECT_EQ(numtext::whole_number_text(to_file_precision(c.picked, c.scale, c.offset)), c.text) << c.picked;
}

TEST_F(Commands, ProjectionsOfEveryKind) {
  struct Case {
    int kind, zone, flag, unit_1, unit_2, choice;
    std::vector<double> values;
    std::string projection;
  } cases[] = {
      {1, 18, 1, 0, 0, 0, {}, "-utm 18N"},
      {1, 32, 0, 0, 0, 0, {}, "-utm 32M"},
      {2, 0, 0, 1, 2, 0, {}, "-sp83 AK_10 -feet -elevation_survey_feet"},
      {2, 100, 0, 0, 0, 0, {}, "-sp83 AL_E"},
      {3, 0, 0, 0, 1, 0, {}, "-sp27 AK_10 -elevation_feet"},
      {4, 0, 0, 0, 0, 1, {}, "-longlat -wgs84"},
      {5, 0, 0, 0, 1, 0, {}, "-ecef -elevation_feet"},
      {6, 0, 0, 1, 0, 2, {1, 2, 3, 4, 5, 6, 7}, "-lcc 1 2 feet 4 3 5 6 -nad83"},
      {7, 0, 0, 0, 0, 0, {0.1, 2, 3, 4, 5, 6, 0.9996}, "-tm 0.1 2 meter 4 3 0.9996"},
      // Every digit typed, where a float would give 6561666.5 and 34.033333.
      {6, 0, 0, 1, 0, 0, {6561666.667, 0, 41.75, -120.5, 34.0333, 35.4667, 0},
       "-lcc 6561666.667 0 feet -120.5 41.75 34.0333 35.4667"},
  };
  for (const Case& c : cases) {
    projection_kind = c.kind, projection_zone = c.zone, projection_flag = c.flag;
    projection_unit_1 = c.unit_1, projection_unit_2 = c.unit_2, projection_choice = c.choice;
    for (size_t i = 0; i < c.values.size(); ++i) projection_value[i] = c.values[i];
    EXPECT_EQ(args(114), west + " -olaz " + c.projection) << "kind " << c.kind;
    EXPECT_EQ(args(106), west) << "tool 106 takes no projection";
  }
}

// The stand-in tools' log: what each run really read, by the list reader of
// the tools themselves ("read <tool> <pid> <file>" lines, with \\, \n and \r
// for a backslash, a line feed and a carriage return).
std::vector<std::string> files_read(const fs::path& log) {
  std::vector<std::string> read;
  const std::string all = testkit::readFile(log);
  for (size_t start = 0, end; start < all.size(); start = end + 1) {
    end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    const std::string line = all.substr(start, end - start);
    if (line.rfind("read ", 0) != 0) continue;
    const size_t text = line.find(' ', line.find(' ', 5) + 1) + 1;
    std::string name;
    for (size_t i = text; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        const char e = line[++i];
        name += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
      } else {
        name += line[i];
      }
    }
    read.push_back(name);
  }
  std::sort(read.begin(), read.end());
  return read;
}

// In the all-files mode a tool reads exactly the files the window lists,
// whatever their names: a name that a list file line cannot hold (a trailing
// blank, tab or carriage return, a line break) reaches the tool as an
// argument, and a twin whose name lacks the trailing blank is not read in
// its place. The stand-in tools read the list as the suite's tools do.
TEST_F(Commands, AllFilesReachTheToolAsTheWindowListsThem) {
  const std::vector<std::string> odd = {"trail.las ", "trail.las", "tab.las\t", "cr.las\r", "line\nbreak.las"};
  for (size_t i = 0; i < odd.size(); ++i) {
    testkit::writeFile(dir / odd[i], tile_bytes(400 + 200 * int(i), 0));
    reader_factory.add_name(odd[i].c_str(), false);
  }
  load_summaries();
  ASSERT_EQ(summary_count, 7);
  std::vector<std::string> listed;
  for (int i = 0; i < summary_count; ++i) listed.push_back((dir / reader_factory.name_at(uint32_t(i))).string());
  std::sort(listed.begin(), listed.end());
  input_mode = 1;
  program_directory = BREKKANS_DIR;
  const fs::path log = dir / "standin.log";
  setenv("TAV_STANDIN_LOG", log.c_str(), 1);
  ToolCommand c;
  ASSERT_TRUE(build_tool_command(114, c));
  EXPECT_EQ(c.argv[1], "-i") << c.text;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run_command(c.argv, ""), 0);
  EXPECT_EQ(files_read(log), listed) << c.text;
  // The text the dialog shows, run by the shell, reads the same files.
  fs::remove(log);
  EXPECT_EQ(run_command({}, c.text), 0);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(files_read(log), listed) << c.text;
  unsetenv("TAV_STANDIN_LOG");

  // A name that neither way carries (a trailing blank, and a '*' the tool
  // would expand as an argument) stops the command, saying why.
  testkit::writeFile(dir / "star*.las ", tile_bytes(2000, 0));
  reader_factory.add_name("star*.las ", false);
  load_summaries();
  const int before = shown_message_count();
  EXPECT_FALSE(build_tool_command(114, c));
  EXPECT_EQ(shown_message_count(), before + 1);
  EXPECT_NE(shown_message().find("'star*.las ' cannot reach the tool: a list file cannot hold it"), std::string::npos)
      << shown_message();
  EXPECT_TRUE(list_file_path().empty());
}

// A start folder that takes no new file: the list goes to the temporary
// folder; where that fails too, the message names both folders and why.
TEST_F(Commands, TheListFileGoesToTheTemporaryFolderWhereTheStartFolderTakesNone) {
  const char* tmp_was = std::getenv("TMPDIR");
  const std::string tmp_before = tmp_was ? tmp_was : "";
  fs::create_directories(dir / "tmp");
  setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  start_directory = "/proc";   // no process, not even root's, makes a file there
  input_mode = 1;
  ToolCommand c;
  ASSERT_TRUE(build_tool_command(114, c));
  EXPECT_EQ(fs::path(list_file_path()).parent_path(), dir / "tmp");
  EXPECT_EQ(testkit::readFile(list_file_path()), "/proc/" + names[0] + "\n/proc/" + names[1] + "\n");

  setenv("TMPDIR", "/proc/self", 1);
  EXPECT_FALSE(build_tool_command(114, c));
  EXPECT_TRUE(list_file_path().empty());
  EXPECT_EQ(shown_message().rfind("ERROR: cannot write a list file in '/proc' nor in '/proc/self': ", 0), 0u)
      << shown_message();
  EXPECT_GT(shown_message().size(), std::string("ERROR: cannot write a list file in '/proc' nor in '/proc/self': ").size())
      << "with the reason";
  if (tmp_was)
    setenv("TMPDIR", tmp_before.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

// Values no tool can work with are refused with the reason, no command
// built; the projection chosen without typing a scale factor is one that
// works.
TEST_F(Commands, ValuesThatCannotWorkAreRefusedWithTheReason) {
  for (double& v : projection_value) v = 0;
  projection_value[6] = launcher_tables::kScaleFactorInitial;   // as the launcher starts
  projection_kind = 7;
  EXPECT_EQ(args(114), west + " -olaz -tm 0 0 meter 0 0 1") << "the scale factor starts at 1";
  struct Case {
    int id;
    std::function<void()> set;
    const char* reason;
  } cases[] = {
      {108, [] { tool.t108_1 = 2, tool.t108_2 = -3; }, "nearest takes a count of 1 or more, not -3"},
      {108, [] { tool.t108_1 = 2, tool.t108_2 = 0.5; }, "nearest takes a count of 1 or more, not 0.5"},
      {108, [] { tool.t108_1 = 0, tool.t108_2 = 0; }, "the step must be above 0, not 0"},
      {114, [] { rectangle_mode = tile_mode = true, tile_size = 0; }, "the tile size 0 makes no tile"},
      {114, [] { projection_kind = 7, projection_value[6] = 0; }, "the scale factor 0 makes no projection"},
      {114, [] { projection_kind = 7, projection_value[2] = 91; }, "the latitude of origin 91 lies outside -90 to 90"},
      {114, [] { projection_kind = 6, projection_value[4] = projection_value[5] = 0; },
       "the parallels 0 and 0 make no cone"},
      {114, [] { projection_kind = 6, projection_value[4] = 90, projection_value[5] = 30; },
       "the first parallel 90 lies outside -90 to 90 (both excluded)"},
  };
  for (const Case& c : cases) {
    reset_tool_values();
    projection_kind = 0;
    for (double& v : projection_value) v = 0;
    projection_value[6] = launcher_tables::kScaleFactorInitial;
    rectangle_mode = tile_mode = false;
    c.set();
    ToolCommand command;
    const int before = shown_message_count();
    EXPECT_FALSE(build_tool_command(c.id, command)) << c.reason;
    EXPECT_EQ(shown_message_count(), before + 1) << c.reason;
    EXPECT_NE(shown_message().find(c.reason), std::string::npos) << shown_message();
  }
  rectangle_mode = tile_mode = false;
  tile_size = launcher_tables::kTileSizeInitial;
  projection_kind = 6, projection_value[4] = 30, projection_value[5] = 60;
  EXPECT_EQ(args(114), west + " -olaz -lcc 0 0 meter 0 0 30 60");
  projection_kind = 0;
}

// An overlay the window refused to read is not sent to the tool as if it
// were fine: no command, and a message naming it.
TEST_F(Commands, ARefusedOverlayIsNotSent) {
  // A shapefile of polylines whose first record claims 100,000 words.
  auto be = [](int32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  auto le = [](auto v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
  std::string shp = be(9994) + std::string(20, '\0') + be(50 + 4 + 18) + le(int32_t(1000)) + le(int32_t(3));
  for (int i = 0; i < 8; ++i) shp += le(0.0);
  shp += be(1) + be(100000) + le(int32_t(3)) + std::string(32, '\0');
  testkit::writeFile(dir / "bad.shp", shp);
  overlay_file_text = "bad.shp";
  load_overlay(overlay_file_text.c_str());
  ToolCommand c;
  const int before = shown_message_count();
  EXPECT_FALSE(build_tool_command(110, c)) << c.text;
  EXPECT_GT(shown_message_count(), before);
  EXPECT_NE(shown_message().find("'" + (dir / "bad.shp").string() + "' was refused"), std::string::npos)
      << shown_message();
  // Named again once mended, it is read and sent.
  testkit::writeFile(dir / "good.txt", "0 0\n10 0\n10 10\n");
  overlay_file_text = "good.txt";
  load_overlay(overlay_file_text.c_str());
  EXPECT_EQ(args(110), west + " -otxt -polygons " + (dir / "good.txt").string());
  load_overlay("");
  overlay_file_text = launcher_tables::overlay_initial;
}

// A marker file of which the parse string reads no line (random bytes) is
// refused as the overlay is, with its reason, and not sent; lines it drops
// from a file it reads are said. The parse string edited later is checked
// again.
TEST_F(Commands, AMarkerFileWithoutAReadableLineIsNotSent) {
  std::mt19937 rng(7);
  std::string noise(4096, '\0');
  for (char& b : noise) b = char(rng() % 256);
  for (size_t i = 100; i < noise.size(); i += 300) noise[i] = '\n';
  testkit::writeFile(dir / "noise.txt", noise);
  testkit::writeFile(dir / "some.txt", "1 2 3\nnot a point\n\n4 5 6\n");
  tool117_text_b = "xyz";
  const struct {
    const char* file;
    const char* parse;
    std::string said;
    bool sent;
  } cases[] = {
      {"noise.txt", "xyz", "ERROR: the parse string 'xyz' reads no line of the marker file '" +
                               (dir / "noise.txt").string() + "'", false},
      {"some.txt", "xyz", "WARNING: the parse string 'xyz' reads 2 of the 3 lines of the marker file '" +
                              (dir / "some.txt").string() + "': the others are not drawn", true},
      {"some.txt", "xyzxyz", "ERROR: the parse string 'xyzxyz' reads no line of the marker file '" +
                                 (dir / "some.txt").string() + "'", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.parse);
    if (tool117_text_a != c.file) {
      tool117_text_a = c.file;
      control_changed(170);
    }
    if (tool117_text_b != c.parse) {
      tool117_text_b = c.parse;
      control_changed(172);
    }
    EXPECT_EQ(shown_message(), c.said);
    ToolCommand command;
    EXPECT_EQ(build_tool_command(117, command), c.sent) << command.text;
    if (!c.sent) {
      EXPECT_NE(shown_message().find("'" + (dir / c.file).string() + "' was refused"), std::string::npos)
          << shown_message();
    }
  }
  tool117_text_a = launcher_tables::tool117_a_initial;
  tool117_text_b = "xyz";
  load_markers(tool117_text_a.c_str(), true);
}

// Every file name a tool gets is the whole path of the file the launcher
// means, whatever the name looks like: one that begins with '-' is no option
// to the tool, a trailing blank stays, and a path too long to open is
// refused with a message rather than sent cut.
TEST_F(Commands, FileNamesReachToolsAsWholePaths) {
  for (const char* name : {"-dash.las", "blank.las "}) {
    testkit::writeFile(dir / name, tile_bytes(400, 0));
    reader_factory.add_name(name, false);
  }
  load_summaries();
  ASSERT_EQ(summary_count, 4);
  struct Case {
    int id, picked;
    std::function<void()> set;
    const char* option;
    std::string path;
  } cases[] = {
      {114, 2, [] {}, "-i", (dir / "-dash.las").string()},
      {114, 3, [] {}, "-i", (dir / "blank.las ").string()},
      {114, 0, [] { run_text = "-out"; }, "-odir", (dir / "-out").string()},
      {110, 0, [] { overlay_file_text = "-clip.shp"; }, "-polygons", (dir / "-clip.shp").string()},
      {110, 0, [] { overlay_file_text = "./sub/../area .txt "; }, "-polygons", (dir / "area .txt ").string()},
      {117, 0, [] { tool117_text_a = "-marks.txt"; }, "-points", (dir / "-marks.txt").string()},
  };
  for (const Case& c : cases) {
    picked_file = c.picked;
    run_text.clear();
    c.set();
    ToolCommand command;
    ASSERT_TRUE(build_tool_command(c.id, command)) << c.path;
    const auto at = std::find(command.argv.begin(), command.argv.end(), c.option);
    ASSERT_NE(at, command.argv.end()) << command.text;
    EXPECT_EQ(*(at + 1), c.path) << command.text;
  }
  // An overlay whose path is too long to open.
  overlay_file_text = std::string(5000, 'a') + ".shp";
  ToolCommand command;
  const int before = shown_message_count();
  EXPECT_FALSE(build_tool_command(110, command));
  EXPECT_EQ(shown_message_count(), before + 1);
  EXPECT_NE(shown_message().find("too long"), std::string::npos) << shown_message();
  overlay_file_text = launcher_tables::overlay_initial;
  tool117_text_a = launcher_tables::tool117_a_initial;
  run_text.clear();
}

// A tool or help text is taken from beside the launcher first, then from the
// folders on PATH in their order; one found nowhere is named in a message
// with the places looked at, and no command is built.
TEST_F(Commands, ToolsAndHelpTextsAreFoundBesideTheLauncherThenOnPath) {
  const std::string path_was = std::getenv("PATH") ? std::getenv("PATH") : "";
  const fs::path own = dir / "bin", first = dir / "path one", second = dir / "path two";
  fs::create_directories(own);
  program_directory = own.string();
  put_tool(second / "skelding");
  put_tool(second / "gridhal");
  put_tool(first / "gridhal");
  testkit::writeFile(first / "gridhal_README.md", "help");
  fs::create_directories(first / "velhaut");   // a folder is no tool
  put_tool(second / "velhaut");
  testkit::writeFile(first / "tarrow", "not executable");
  setenv("PATH", (first.string() + ":" + second.string()).c_str(), 1);
  struct Case {
    const char* name;
    bool executable;
    std::string found;
  } cases[] = {
      {"skelding", true, (second / "skelding").string()},
      {"gridhal", true, (first / "gridhal").string()},
      {"velhaut", true, (second / "velhaut").string()},
      {"gridhal_README.md", false, (first / "gridhal_README.md").string()},
      {"tarrow", true, ""},
      {"nothing_README.md", false, ""},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(locate_suite_file(c.name, "tool", c.executable), c.found) << c.name;
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.found.empty()) {
      EXPECT_NE(err.find(std::string("'") + c.name + "'"), std::string::npos) << err;
      EXPECT_NE(err.find(own.string()), std::string::npos) << err;
      EXPECT_NE(err.find(first.string() + ":" + second.string()), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "") << c.name;
    }
  }
  // Beside the launcher wins over PATH.
  put_tool(own / "gridhal");
  EXPECT_EQ(locate_suite_file("gridhal", "tool", true), (own / "gridhal").string());

  // The command names the program found; a tool found nowhere builds none.
  ToolCommand c;
  ASSERT_TRUE(build_tool_command(99, c));
  EXPECT_EQ(c.argv[0], (second / "skelding").string());
  EXPECT_EQ(c.text.rfind(shell_quote(c.argv[0]) + " -i ", 0), 0u) << c.text;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(build_tool_command(105, c));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("'tarrow'"), std::string::npos);
  setenv("PATH", path_was.c_str(), 1);
}

struct Running : Commands {
  fs::path log = dir / "record.log";
  fs::path tools = dir / "suite";
  void SetUp() override {
    Commands::SetUp();
    fs::create_directories(tools);
    fs::copy_file(RECORDING_TOOL, tools / tool_name(114));
    program_directory = tools.string();
    setenv("RECORDING_TOOL_LOG", log.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("RECORDING_TOOL_LOG");
    unsetenv("RECORDING_TOOL_EXIT");
    Commands::TearDown();
  }
  std::vector<std::string> recorded() {
    std::string all = testkit::readFile(log);
    std::vector<std::string> out;
    std::string field;
    for (char ch : all) {
      if (ch == '\0')
        out.push_back(field), field.clear();
      else if (ch != '\n')
        field += ch;
    }
    return out;
  }
};

TEST_F(Running, NamesWithShellCharactersArriveUnchanged) {
  picked_file = 1;
  run_text = "out $(x) `y` 'z'";
  ToolCommand c;
  ASSERT_TRUE(build_tool_command(114, c));
  EXPECT_EQ(c.argv[0], tools.string() + "/" + tool_name(114));
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run_command(c.argv, ""), 0);
  ::testing::internal::GetCapturedStdout();
  const std::vector<std::string> expected = {dir.path().string(), "-i", (dir / names[1]).string(), "-odir",
                                             (dir / run_text).string(), "-olaz"};
  EXPECT_EQ(recorded(), expected);

  // The text is what a shell reads back as the same words.
  fs::remove(log);
  EXPECT_EQ(run_command({}, c.text), 0);
  EXPECT_EQ(recorded(), expected);
}

TEST_F(Running, EditedCommandsRunThroughTheShellAndFailuresAreReported) {
  ToolCommand c;
  program_directory = tools.string();
  start_directory = dir.path().string();
  std::filesystem::current_path(tools);   // the tool is found by name in the launcher's folder
  ASSERT_TRUE(build_tool_command(114, c));
  EXPECT_EQ(run_command({}, std::string(tool_name(114)) + " -edited > shell_out.txt"), 0);
  EXPECT_EQ(testkit::readFile(dir / "shell_out.txt"), "recording tool ran\n") << "in the start folder";
  EXPECT_EQ(recorded().back(), "-edited");
  // The end of every run shows in the window, naming the tool.
  EXPECT_EQ(shown_message(), "'gaulden' ended with status 0");

  setenv("RECORDING_TOOL_EXIT", "3", 1);
  for (const std::string& shell : {std::string(), " " + std::string(tool_name(114)) + " -edited"}) {
    testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(shell.empty() ? run_command(c.argv, "") : run_command({}, shell), 3);
    ::testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ended with status 3"), std::string::npos);
    EXPECT_EQ(shown_message(), "ERROR: 'gaulden' ended with status 3") << shell;
  }
  unsetenv("RECORDING_TOOL_EXIT");
}

// What a tool says on its standard error as an error or a warning shows in
// the window too, each line once, before the end of its run.
TEST_F(Running, TheToolsErrorLinesShowInTheWindow) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_command({}, "echo 'ERROR: cannot read a.las' >&2; echo 'progress 50%' >&2; "
                            "echo '  WARNING: a.las ends early' >&2; echo 'ERROR: cannot read a.las' >&2; exit 2"),
            2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("progress 50%"), std::string::npos) << "all of it still on standard error";
  EXPECT_EQ(shown_messages(), (std::vector<std::string>{"echo: ERROR: cannot read a.las",
                                                        "echo: WARNING: a.las ends early",
                                                        "ERROR: 'echo' ended with status 2"}));
}

// What a descriptor of a process refers to ("pipe:[123]"); empty when gone.
std::string fd_target(const std::string& process, int fd) {
  std::error_code e;
  const fs::path target = fs::read_symlink("/proc/" + process + "/fd/" + std::to_string(fd), e);
  return e ? std::string() : target.string();
}

// The processes that hold `target` as a descriptor.
std::vector<std::string> holders(const std::string& target) {
  std::vector<std::string> found;
  std::error_code e;
  for (const auto& p : fs::directory_iterator("/proc", e)) {
    const std::string pid = p.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    for (const auto& f : fs::directory_iterator(p.path() / "fd", e))
      if (fd_target(pid, std::atoi(f.path().filename().c_str())) == target) {
        found.push_back(pid);
        break;
      }
  }
  return found;
}

// The run waits for the tool, not for a child it leaves behind holding its
// standard error: the child still runs when the run is over, and what it
// says later is not waited for, nor cut off: it goes on to standard error
// through a reader that is not the launcher, so the child is not ended by a
// closed pipe when the launcher ends. The child ends by itself once released
// (or after 20 s, so that a run that waits for it still ends).
TEST_F(Running, AChildTheToolLeavesBehindDoesNotHoldTheRun) {
  testkit::writeFile(dir / "linger.sh",
                     "echo $$ > pid.tmp; mv pid.tmp pid\n"
                     "i=0\n"
                     "while [ ! -e released ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
                     "echo 'ERROR: said after the tool ended' >&2\n"
                     ": > ended\n");
  // A program named cat found first through PATH is not the relay.
  fs::create_directory(dir / "bin");
  testkit::writeFile(dir / "bin" / "cat", "#!/bin/sh\n: > \"" + (dir / "wrong-cat").string() + "\"\nexec /bin/cat\n");
  fs::permissions(dir / "bin" / "cat", fs::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  ::setenv("PATH", ((dir / "bin").string() + ":" + path).c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_command({}, "echo 'WARNING: the tool says this' >&2; sh linger.sh >&2 &"), 0);
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_FALSE(fs::exists(dir / "ended")) << "the run waited for the child";
  const std::vector<std::string> shown = shown_messages();
  EXPECT_EQ(std::vector<std::string>(shown.end() - 2, shown.end()),
            (std::vector<std::string>{"echo: WARNING: the tool says this", "'echo' ended with status 0"}));
  for (int i = 0; i < 3000 && !fs::exists(dir / "pid"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::string child = testkit::readFile(dir / "pid").substr(0, testkit::readFile(dir / "pid").find('\n'));
  const std::string pipe = fd_target(child, 2);
  ASSERT_EQ(pipe.rfind("pipe:", 0), 0u) << pipe;
  // Not this process holds the pipe, but one reader of its own.
  const std::vector<std::string> all = holders(pipe);
  EXPECT_EQ(std::count(all.begin(), all.end(), std::to_string(::getpid())), 0)
      << "the launcher reads the child's standard error";
  std::vector<std::string> readers;
  for (const std::string& p : all)
    if (fd_target(p, 0) == pipe) readers.push_back(p);
  ASSERT_EQ(readers.size(), 1u) << testing::PrintToString(all);
  const std::string relay = readers[0];
  testkit::writeFile(dir / "released", "");
  for (int i = 0; i < 3000 && (!fs::exists(dir / "ended") || fs::exists("/proc/" + relay + "/fd")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(dir / "ended"));
  EXPECT_FALSE(fs::exists("/proc/" + relay + "/fd")) << "the reader ends with the pipe and is reaped";
  EXPECT_FALSE(fs::exists(dir / "wrong-cat")) << "the relay was found through PATH";
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ERROR: said after the tool ended\n"), std::string::npos);
  EXPECT_EQ(shown_message(), "'echo' ended with status 0");
}

// Lines end at a line feed or a carriage return, also when they arrive in
// pieces; a progress counter's text is no line of its own in the window.
TEST(ToolErrorLines, LinesEndAtEitherEndWhereverThePiecesBreak) {
  const std::string text = "10%\r20%\rERROR: a.las\r\nWARNING: b\n\nlast";
  for (size_t piece : {size_t(1), size_t(3), text.size()}) {
    std::vector<std::string> lines;
    ToolErrorLines split([&](std::string_view line) { lines.emplace_back(line); });
    for (size_t at = 0; at < text.size(); at += piece) split.take(text.data() + at, std::min(piece, text.size() - at));
    split.finish();
    EXPECT_EQ(lines, (std::vector<std::string>{"10%", "20%", "ERROR: a.las", "WARNING: b", "last"})) << piece;
  }
  std::vector<std::string> lines;
  ToolErrorLines split([&](std::string_view line) { lines.emplace_back(line); });
  const std::string long_line = "ERROR: " + std::string(3 * ToolErrorLines::kKept, 'x');
  split.take(long_line.data(), long_line.size());
  split.finish();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], long_line.substr(0, ToolErrorLines::kKept)) << "its start";
}

// The window lists the last few messages, each once: one that comes again
// becomes the newest, not a second line.
TEST(WindowMessages, TheLastFewEachOnce) {
  for (const char* text : {"old", "a", "b", "c"}) show_message("%s", text);
  EXPECT_EQ(shown_messages(), (std::vector<std::string>{"a", "b", "c"}));
  show_message("a");
  EXPECT_EQ(shown_messages(), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(shown_message(), "a");
  show_message("a\n");
  EXPECT_EQ(shown_messages(), (std::vector<std::string>{"b", "c", "a"}));
}

TEST(ShellQuote, QuotesOnlyWhatNeedsIt) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"tile_1.laz", "tile_1.laz"}, {"-odir", "-odir"},      {"", "''"},
               {"a b", "'a b'"},             {"it's", "'it'\\''s'"}, {"$(x)", "'$(x)'"},
               {"*.las", "'*.las'"},         {"ü", "'ü'"}};
  for (auto c : cases) EXPECT_EQ(shell_quote(c.in), c.out) << c.in;
}

// Numbers are written with every digit and read only when whole.
TEST(NumberText, WrittenWholeReadWhole) {
  EXPECT_EQ(numtext::whole_number_text(0.1f), "0.1") << "a float's own digits";
  EXPECT_EQ(numtext::whole_number_text(5412345.67), "5412345.67");
  EXPECT_EQ(numtext::whole_number_text(1000000.0), "1000000") << "no exponent";
  EXPECT_EQ(numtext::whole_number_text(0.0000001), "0.0000001");
  struct Case {
    const char* text;
    bool read;
    double value;
  } cases[] = {{"12,5", true, 12.5},  {" +7 ", true, 7},     {"-0,25", true, -0.25}, {"1e3", true, 1000},
               {"abc", false, 0},     {"12.5x", false, 0},   {"1,234.5", false, 0},  {"", false, 0},
               {"1 2", false, 0},     {"+-1", false, 0},     {"nan", false, 0},      {"1e999", false, 0}};
  for (const Case& c : cases) {
    double v = -99;
    EXPECT_EQ(numtext::read_whole_number(c.text, v), c.read) << c.text;
    EXPECT_EQ(v, c.read ? c.value : -99) << c.text;
  }
}

}  // namespace
