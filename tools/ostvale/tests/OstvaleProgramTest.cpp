// The program as a whole: its command line and the simplification, on small
// .sla streams whose output follows by hand from the rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestKit.h"

namespace {

const std::string kUsage = std::string("ostvale usage error. contact '") + OSTVALE_CONTACT + "'\n";
const std::string kNoInput = "ERROR: there is no input\n";
testkit::RunResult run_with_input(const std::vector<std::string>& argv, const std::string& input) {
  testkit::RunOptions options;
  options.stdinData = input;
  return testkit::run(argv, options);
}

const std::string kArea1 = "removing bumps with less area than 1 square units ...\n";

struct ArgsCase {
  const char* name;
  std::vector<std::string> args;
  std::string err;
};
void PrintTo(const ArgsCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandLine : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLine, IsAUsageError) {
  std::vector<std::string> argv = {OSTVALE_EXE};
  argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
  auto r = run_with_input(argv, "v 0 0 0\n");
  EXPECT_EQ(r.err, GetParam().err);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exitCode, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        ArgsCase{"none", {}, kNoInput + kUsage}, ArgsCase{"help", {"-h", "-isla", "-osla"}, kUsage},
        ArgsCase{"no_input", {"-osla"}, kNoInput + kUsage}, ArgsCase{"no_output", {"-isla"}, kUsage},
        ArgsCase{"input_name_missing", {"-osla", "-i"}, kUsage},
        ArgsCase{"output_name_missing", {"-isla", "-o"}, kUsage},
        ArgsCase{"length_value_missing", {"-isla", "-osla", "-length"}, kUsage},
        ArgsCase{"area_not_a_number", {"-isla", "-osla", "-area", "big"}, kUsage},
        ArgsCase{"area_negative", {"-isla", "-osla", "-area", "-1"}, kUsage},
        ArgsCase{"area_infinite", {"-isla", "-osla", "-area", "inf"}, kUsage},
        ArgsCase{"length_nan", {"-isla", "-osla", "-length", "nan"}, kUsage},
        ArgsCase{"length_negative", {"-isla", "-osla", "-length", "-0.5"}, kUsage},
        ArgsCase{"unknown_option", {"-isla", "-osla", "-fast"}, kUsage},
        ArgsCase{"unknown_input_format",
                 {"-ixyz", "-osla"},
                 "ERROR: cannot determine the reader for format 'xyz'\n"},
        ArgsCase{"unknown_output_format",
                 {"-isla", "-oxyz"},
                 "ERROR: cannot determine the writer for format 'xyz'\n"},
        ArgsCase{"missing_file",
                 {"-i", "/nonexistent/a.sla", "-osla"},
                 "ERROR: cannot open file '/nonexistent/a.sla': No such file or directory\n"},
        ArgsCase{"unguessable_name",
                 {"-i", "/nonexistent/a.txt", "-osla"},
                 "ERROR: could not guess file format from file name '/nonexistent/a.txt'\n"}));

struct SimplifyCase {
  const char* name;
  std::vector<std::string> args;
  std::string in, out, err;
};
void PrintTo(const SimplifyCase& c, std::ostream* os) {
  *os << c.name;
}

class Simplify : public ::testing::TestWithParam<SimplifyCase> {};

TEST_P(Simplify, WritesExactly) {
  const SimplifyCase& c = GetParam();
  std::vector<std::string> argv = {OSTVALE_EXE, "-isla", "-osla"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  auto r = run_with_input(argv, c.in);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.exitCode, 0);
}

// three vertices in a row, x 0, 1, 2; the middle one is settled by the second line
const std::string kRow = "v 0 0 0\nv 1 0 0\nl 1 2\nv 2 0 0\nl -2 -1\n";
const std::string kRowKept = "v 1 0 0\nv 2 0 0\nl 1 -1\nv 0 0 0\nl -3 -1\n";
const std::string kRowMerged = "v 0 0 0\nv 2 0 0\nl -2 -1\n";
// a right angle at (1,0) whose bump area is exactly 1
const std::string kCorner = "v 0 0 0\nv 1 0 0\nl 1 2\nv 1 1 0\nl -2 -1\n";
const std::string kCornerKept = "v 1 0 0\nv 1 1 0\nl 1 -1\nv 0 0 0\nl -3 -1\n";
const std::string kCornerMerged = "v 0 0 0\nv 1 1 0\nl -2 -1\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Simplify,
    ::testing::Values(
        // A bend survives, the collinear vertex before it goes; the last
        // segment is written as soon as both ends are settled.
        SimplifyCase{"bend",
                     {},
                     "v 0 0 0\nv 1 0 0\nl 1 2\nv 2 0 0\nl -2 3\nv 3 5 0\nl -2 -1\n",
                     "v 2 0 0\nv 3 5 0\nl 1 -1\nv 0 0 0\nl -3 -1\n",
                     kArea1},
        SimplifyCase{"collinear_run_merges",
                     {},
                     "v 0 0 0\nv 1 0 0\nl 1 2\nv 2 0 0\nl -2 3\nv 3 0 0\nl -2 4\nv 4 0 0\nl -2 -1\n",
                     "v 0 0 0\nv 4 0 0\nl -2 -1\n",
                     kArea1},
        SimplifyCase{"length_equal_keeps",
                     {"-length", "1"},
                     kRow,
                     kRowKept,
                     "removing segments shorter than 1 units ...\n"},
        SimplifyCase{"length_shorter_removes",
                     {"-length", "1.01"},
                     kRow,
                     kRowMerged,
                     "removing segments shorter than 1.01 units ...\n"},
        SimplifyCase{"area_equal_keeps", {"-area", "1"}, kCorner, kCornerKept, kArea1},
        SimplifyCase{"area_smaller_removes",
                     {"-area", "1.5"},
                     kCorner,
                     kCornerMerged,
                     "removing bumps with less area than 1.5 square units ...\n"},
        SimplifyCase{"both_tests",
                     {"-area", "0.5", "-length", "2"},
                     kCorner,
                     kCornerMerged,
                     "removing segments shorter than 2 units ...\n"
                     "removing bumps with less area than 0.5 square units ...\n"},
        SimplifyCase{"unused_vertex_dropped",
                     {},
                     "v 7 7 7\nv 0 0 0\nv 1 0 0\nl 2 -1\nx 1\n",
                     "v 0 0 0\nv 1 0 0\nl -2 -1\n",
                     kArea1},
        // A vertex shared by three segments is kept, and every segment is
        // written once both its ends are settled.
        SimplifyCase{"junction_of_three",
                     {},
                     "v 0 0 0\nv 10 0 0\nl 1 2\nv 0 10 0\nl 1 3\nv -10 0 0\nl -4 -1\n",
                     "v 0 0 0\nv -10 0 0\nl 1 -1\nv 10 0 0\nl 1 -1\nv 0 10 0\nl -4 -1\n",
                     kArea1 + "WARNING: vertex 0 is used by the third line segment. not supported yet.\n"},
        SimplifyCase{"junction_of_four",
                     {},
                     "v 0 0 0\nv 10 0 0\nl 1 2\nv 0 10 0\nl 1 3\nv -10 0 0\nl 1 4\nv 0 -10 0\nl -5 -1\n",
                     "v 0 0 0\nv 0 -10 0\nl 1 -1\nv 10 0 0\nl 1 -1\nv 0 10 0\nl 1 -1\nv -10 0 0\nl -5 -1\n",
                     kArea1 + "WARNING: vertex 0 is used by the third line segment. not supported yet.\n"
                              "WARNING: vertex 0 is used by 4 line segments. not supported yet.\n"},
        SimplifyCase{"segment_to_itself", {}, "v 3 4 5\nl -1 -1\n", "v 3 4 5\nl 1 -1\n", kArea1}));

// A small triangle without finalisations collapses in the end flush: its
// ring shrinks to two vertices and then to a segment from a vertex to itself.
TEST(Simplify, CollapsingRingKeepsOneDegenerateSegment) {
  auto r = run_with_input({OSTVALE_EXE, "-ipoly", "-opoly"},
                          "3 2 0 0\n0 0 0\n1 0.1 0\n2 0 0.1\n3 0\n0 0 1\n1 1 2\n2 2 0\n");
  EXPECT_EQ(r.out, "1 3 0 0\n0 0 0.1 0\n1 0\n0 0 0\n");
  EXPECT_EQ(r.exitCode, 0);
}

// Vertices that are never finalised are judged in the end flush, in the
// order of the vertex table (by index here), which decides the neighbours
// each judgement sees.
TEST(Simplify, PolyInputIsJudgedInTableOrder) {
  const std::string poly =
      "# a zigzag numbered from 1\n"
      "5 2 0 0\n1 0 0\n2 1 0\n3 2 0\n4 3 3\n5 4 3\n"
      "4 0\n1 1 2\n2 2 3\n3 3 4\n4 4 5\n";
  auto r = run_with_input({OSTVALE_EXE, "-ipoly", "-osla"}, poly);
  // 1 lies on the line from 0 to 2 and goes; 2 and 3 are bends and stay.
  EXPECT_EQ(r.out, "v 2 0 0\nv 0 0 0\nl 1 -1\nv 3 3 0\nl 3 -3\nv 4 3 0\nl -2 -1\n");
  EXPECT_EQ(r.err, kArea1 + "WARNING: skipped 1 comment(s) or empty line(s).\n");
  EXPECT_EQ(r.exitCode, 0);
}

TEST(Simplify, MissingVertexEndsTheRunWithoutOutput) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "in.sla", "v 0 0 0\nv 1 1 0\nl 1 5\n");
  auto r = testkit::run({OSTVALE_EXE, "-i", (dir / "in.sla").string(), "-o", (dir / "out.sla").string()});
  EXPECT_EQ(r.err, kArea1 + "FATAL ERROR: vertex not in hash\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.sla"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left
}

TEST(Simplify, FinalisingAnUnknownVertexIsFatal) {
  auto r = run_with_input({OSTVALE_EXE, "-isla", "-osla"}, "v 0 0 0\nx 4\n");
  EXPECT_EQ(r.err, kArea1 + "FATAL ERROR: vertex 3 not in hash\n");
  EXPECT_EQ(r.exitCode, 1);
}

// -compact re-orders a pre-order stream before the simplification.
TEST(Simplify, CompactReordersPreOrderInput) {
  const std::string pre = "v 0 0 0\nv 5 0 0\nv 5 5 0\nl 1 2\nl 2 3\nx 1\nx 2\nx 3\n";
  auto r = run_with_input({OSTVALE_EXE, "-isla", "-osla", "-compact"}, pre);
  EXPECT_EQ(r.out, "v 5 0 0\nv 0 0 0\nl 1 -1\nv 5 5 0\nl -3 -1\n");
  EXPECT_EQ(r.err, "WARNING: applying filter PreAsCompactPre...\n" + kArea1);
  EXPECT_EQ(r.exitCode, 0);
}

}  // namespace

namespace {

// Binary streams pass through standard input and output unchanged.
TEST(Formats, SlbThroughStandardStreams) {
  auto slb = run_with_input({OSTVALE_EXE, "-isla", "-oslb"},
                            "v 0 0 0\nv 1 0 0\nl 1 2\nv 2 0 0\nl -2 3\nv 3 5 0\nl -2 -1\n");
  ASSERT_EQ(slb.exitCode, 0);
  auto sla = run_with_input({OSTVALE_EXE, "-islb", "-osla"}, slb.out);
  EXPECT_EQ(sla.out, "v 2 0 0\nv 3 5 0\nl 1 -1\nv 0 0 0\nl -3 -1\n");
  EXPECT_EQ(sla.exitCode, 0);
}

// Formats come from the option word, else from the first known ending
// found in the name (".shp" is tested before ".poly").
TEST(Formats, ExplicitFormatWinsAndNamesAreGuessedInOrder) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "in.sla", "v 0 0 0\nv 1 1 0\nl -2 -1\n");
  auto r = testkit::run(
      {OSTVALE_EXE, "-i", (dir / "in.sla").string(), "-o", (dir / "out.sla").string(), "-opoly"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(testkit::readFile(dir / "out.sla"), "2 3 0 0\n0 0 0 0\n1 1 1 0\n1 0\n0 0 1\n");
  r = testkit::run({OSTVALE_EXE, "-i", (dir / "in.sla").string(), "-o", (dir / "two.shp.poly").string()});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(testkit::readFile(dir / "two.shp.poly").substr(0, 4), std::string("\0\0\x27\x0a", 4));
  r = testkit::run({OSTVALE_EXE, "-i", (dir / "two.shp.poly").string(), "-osla"});
  EXPECT_EQ(r.out,
            "# offset_d 0.500000 0.500000 0.000000\n# bb_min_f -0.5 -0.5 0\n# bb_max_f 0.5 0.5 0\n"
            "# bb_with_offset_min 0.000000 0.000000 0.000000\n"
            "# bb_with_offset_max 1.000000 1.000000 0.000000\n"
            "v -0.5 -0.5 0\nv 0.5 0.5 0\nl -2 -1\n");
  r = testkit::run({OSTVALE_EXE, "-i", (dir / "in.sla").string(), "-o", (dir / "out.txt").string()});
  EXPECT_EQ(r.err,
            "ERROR: could not guess file format from file name '" + (dir / "out.txt").string() + "'\n");
  EXPECT_EQ(r.exitCode, 1);
}

// Inputs and outputs that fail say which and why: a shapefile cut inside
// its header is named, a standard output that cannot be written gives its
// reason.
TEST(Formats, CutShapefileAndUnwritableOutputAreNamed) {
  testkit::TempDir dir;
  const std::string shp = (dir / "lines.shp").string();
  testkit::writeFile(dir / "in.sla", "v 0 0 0\nv 1 1 0\nl -2 -1\n");
  auto r = testkit::run({OSTVALE_EXE, "-i", (dir / "in.sla").string(), "-o", shp});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string whole = testkit::readFile(shp);
  testkit::writeFile(shp, whole.substr(0, 60));
  r = testkit::run({OSTVALE_EXE, "-i", shp, "-osla"});
  EXPECT_EQ(r.err, "ERROR: input file '" + shp + "' is cut or damaged: it ends after 60 of the 100 bytes of its header\n");
  EXPECT_EQ(r.exitCode, 1);
  // Cut right after its header, or inside a record: the file is named, with
  // the length its header gives.
  for (size_t cut : {size_t(100), whole.size() - 5}) {
    SCOPED_TRACE(cut);
    testkit::writeFile(shp, whole.substr(0, cut));
    r = testkit::run({OSTVALE_EXE, "-i", shp, "-osla"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("ERROR: input file '" + shp + "' is cut or damaged: it ends after " + std::to_string(cut) +
                         " of the " + std::to_string(whole.size()) + " bytes its header gives\n"),
              std::string::npos)
        << r.err;
  }

  r = run_with_input({"/bin/sh", "-c", "exec \"$0\" -isla -osla >/dev/full", OSTVALE_EXE},
                     "v 0 0 0\nv 1 1 0\nl -2 -1\n");
  EXPECT_EQ(r.err, kArea1 + "ERROR: cannot write to standard output: No space left on device\n");
  EXPECT_EQ(r.exitCode, 1);
}

// Started with standard error (or all three streams) closed, ostvale opens
// /dev/null in their place first: the output it opens next would otherwise
// take the closed number and get its messages. The output is the one a run
// with its streams open writes.
TEST(ClosedStreams, TheOutputGetsNoMessages) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "in.sla", kRow);
  testkit::RunOptions in_dir;
  in_dir.workDir = dir.path();
  const auto open = testkit::run({"sh", "-c", "exec \"$0\" -isla -o open.sla < in.sla", OSTVALE_EXE}, in_dir);
  ASSERT_EQ(open.exitCode, 0) << open.err;
  const std::string expected = testkit::readFile(dir / "open.sla");
  ASSERT_NE(open.err.find(kArea1), std::string::npos) << open.err;
  for (const char* closed : {"2>&-", "<&- >&- 2>&-"}) {
    SCOPED_TRACE(closed);
    const std::string input = std::string(closed).find("<&-") == 0 ? "-i in.sla" : "-isla";
    const auto r = testkit::run(
        {"sh", "-c", "exec \"$0\" " + input + " -o out.sla < in.sla " + closed, OSTVALE_EXE}, in_dir);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(testkit::readFile(dir / "out.sla"), expected);
  }
}

}  // namespace
