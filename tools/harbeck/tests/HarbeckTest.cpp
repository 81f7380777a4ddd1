#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FifoRescue.h"
#include "TestKit.h"

namespace {

const std::string kUsage =
    "usage:\n"
    "harbeck -i infile1 -i infile2\n"
    "harbeck -i infile1 -i infile2 -max_errors 20\n"
    "harbeck -h\n";

std::string bytes(size_t n, unsigned seed = 7) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i++) s[i] = static_cast<char>((i * 31 + seed) & 0xFF);
  return s;
}

struct Case {
  const char* name;
  std::string first, second;
  std::vector<std::string> extraArgs;
  std::string expectedErr;
  int expectedExit;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HarbeckCompare : public ::testing::TestWithParam<Case> {};

TEST_P(HarbeckCompare, ReportsExactly) {
  const Case& c = GetParam();
  testkit::TempDir dir;
  testkit::writeFile(dir / "a", c.first);
  testkit::writeFile(dir / "b", c.second);
  std::vector<std::string> argv = {HARBECK_EXE, "-i", (dir / "a").string(), "-i", (dir / "b").string()};
  argv.insert(argv.end(), c.extraArgs.begin(), c.extraArgs.end());
  auto r = testkit::run(argv);
  EXPECT_EQ(r.err, c.expectedErr);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exitCode, c.expectedExit);
}

std::string withChanges(std::string s, std::vector<size_t> at) {
  for (size_t p : at) s[p] = static_cast<char>(s[p] ^ 0x5A);
  return s;
}

// A block-sized file with differences on both sides of the internal block
// boundaries, to hold the block compare to the byte rule.
const std::string kBig = bytes(3 * (1 << 20) + 17);
const std::vector<size_t> kBigDiffs = {0, (1 << 20) - 1, 1 << 20, 2 * (1 << 20) + 5, 3 * (1 << 20) + 16};

INSTANTIATE_TEST_SUITE_P(
    Cases, HarbeckCompare,
    ::testing::Values(
        Case{"equal", bytes(100), bytes(100), {}, "0 bytes of 100 are different.\n", 0},
        Case{"empty", "", "", {}, "0 bytes of 0 are different.\n", 0},
        // The first file's extra byte differs from the end of the second and
        // is counted before the end of the first file stops the loop.
        Case{"firstLonger", bytes(101), bytes(100), {}, "1 bytes of 101 are different.\n", 1},
        Case{"firstLongerVerbose", bytes(3), bytes(2), {"-v"},
             "byte1 " + std::to_string(static_cast<unsigned char>(bytes(3)[2])) +
                 " != byte2 -1 after 2 bytes.\n1 bytes of 3 are different.\n",
             1},
        Case{"secondLonger", bytes(100), bytes(105), {"-v"},
             "byte1 -1 != byte2 " + std::to_string(static_cast<unsigned char>(bytes(105)[100])) +
                 " after 100 bytes.\n1 bytes of 100 are different.\n",
             1},
        Case{"stopsAtFifthByDefault", bytes(200), withChanges(bytes(200), {1, 3, 10, 50, 60, 70}), {},
             "5 bytes of 60 are different.\n", 1},
        Case{"maxErrorsTwo", bytes(200), withChanges(bytes(200), {1, 3, 10}), {"-max_errors", "2"},
             "2 bytes of 3 are different.\n", 1},
        Case{"maxErrorsZeroRunsToEnd", bytes(200), withChanges(bytes(200), {1, 3, 10, 50, 60, 70, 199}),
             {"-max_errors", "0"}, "7 bytes of 200 are different.\n", 1},
        Case{"verboseLines", std::string("abcdef"), std::string("abXdeY"), {"-verbose"},
             "byte1 99 != byte2 88 after 2 bytes.\nbyte1 102 != byte2 89 after 5 bytes.\n"
             "2 bytes of 6 are different.\n",
             1},
        Case{"blockBoundaries", kBig, withChanges(kBig, kBigDiffs), {"-max_errors", "0"},
             "5 bytes of " + std::to_string(kBig.size()) + " are different.\n", 1},
        Case{"blockBoundariesStop", kBig, withChanges(kBig, kBigDiffs), {"-max_errors", "3"},
             "3 bytes of " + std::to_string(1 << 20) + " are different.\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HarbeckArguments, UsageAndOpenErrors) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "a", "x");
  const std::string a = (dir / "a").string();
  const std::string missing = (dir / "missing").string();
  struct ArgCase {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-h"}, kUsage},
      {{"-i", a}, "ERROR: no input file specified\n" + kUsage},
      {{"-i", missing, "-i", a},
       "ERROR: could not open '" + missing + "' for read: No such file or directory\n" + kUsage},
      {{"-i", a, "-i", missing},
       "ERROR: could not open '" + missing + "' for read: No such file or directory\n" + kUsage},
      {{"-i", a, "-i", dir.path().string()},
       "ERROR: could not open '" + dir.path().string() + "' for read: it is not a regular file\n" + kUsage},
      {{"-i", a, "-i", a, "-i", a}, kUsage},
      {{"-i", a, "-i", a, "-max_errors"}, "ERROR: '-max_errors' needs 1 argument: max\n" + kUsage},
      {{"-i", a, "-i", a, "-max_errors", "abc"},
       "ERROR: '-max_errors' needs a whole number from 0, not 'abc'\n" + kUsage},
      {{"-i", a, "-i", a, "-max_errors", "-3"},
       "ERROR: '-max_errors' needs a whole number from 0, not '-3'\n" + kUsage},
      {{"-i", a, "-i", a, "-max_errors", "2x"},
       "ERROR: '-max_errors' needs a whole number from 0, not '2x'\n" + kUsage},
      {{"-i", a, "-frob"}, "ERROR: cannot understand argument '-frob'\n" + kUsage},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {HARBECK_EXE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = testkit::run(argv);
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, 1);
  }
}

TEST(HarbeckArguments, NoArgumentsPromptsAndWaits) {
  testkit::RunOptions enter;
  enter.stdinData = "\n";
  auto r = testkit::run({HARBECK_EXE}, enter);
  EXPECT_EQ(r.err, "ERROR: no input file specified\n" + kUsage + "<press ENTER>\n");
  EXPECT_EQ(r.exitCode, 1);
}

// A file harbeck writes into (its messages, its output) or a FIFO is not
// compared: it is refused at once, naming it, and the run ends. Before, the
// error file was read to its moving end and filled the disk. Under a watchdog
// and a file-size limit, so that a return of the fault ends.
TEST(HarbeckArguments, RefusesItsOwnOutputFilesAndFifos) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "a", bytes(4096));
  testkit::writeFile(dir / "log.txt", bytes(4096, 9));
  testkit::makeFifo(dir / "fifo");
  struct Shell {
    const char* what;
    std::string line;  // run in the temp folder, harbeck as $0; its messages go to err.txt
    std::string said;
  } cases[] = {
      {"its error file", "exec \"$0\" -i a -i err.txt -v -max_errors 100000000 2> err.txt",
       "ERROR: could not open 'err.txt' for read: it is where this program writes its standard error\n"},
      {"its output file", "exec \"$0\" -i log.txt -i a -v -max_errors 100000000 >> log.txt 2> err.txt",
       "ERROR: could not open 'log.txt' for read: it is where this program writes its standard output\n"},
      {"a FIFO", "exec \"$0\" -i a -i fifo 2> err.txt", "ERROR: could not open 'fifo' for read: it is not a regular file\n"},
  };
  for (const Shell& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::writeFile(dir / "log.txt", bytes(4096, 9));
    testkit::RunOptions opt;
    opt.workDir = dir.path();
    opt.fileSizeLimit = 1 << 20;
    const auto r = testkit::run({"timeout", "-s", "KILL", "120", "/bin/sh", "-c", c.line, HARBECK_EXE}, opt);
    EXPECT_EQ(r.exitCode, 1);
    const std::string err = testkit::readFile(dir / "err.txt");
    EXPECT_EQ(err, c.said + kUsage) << err.substr(0, 300);
    EXPECT_EQ(testkit::readFile(dir / "log.txt"), bytes(4096, 9));
  }
}

// Started with a standard stream closed, harbeck compares the files it was
// given: an input that took the closed number would be taken for the file
// its messages go to and refused. What it says goes where the streams still
// open point.
TEST(HarbeckClosedStreams, EqualFilesAreStillEqual) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "a", bytes(5000));
  testkit::writeFile(dir / "c", bytes(5000));
  testkit::RunOptions inDir;
  inDir.workDir = dir.path();
  struct Closed {
    const char* redirect;
    std::string err;  // what reaches standard error when it is open
  } cases[] = {
      {"2>&-", ""},
      {">&-", "0 bytes of 5000 are different.\n"},
      {"<&-", "0 bytes of 5000 are different.\n"},
      {"<&- >&- 2>&-", ""},
  };
  for (const Closed& c : cases) {
    SCOPED_TRACE(c.redirect);
    const auto r = testkit::run({"sh", "-c", std::string("exec \"$0\" -i a -i c ") + c.redirect, HARBECK_EXE}, inDir);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
