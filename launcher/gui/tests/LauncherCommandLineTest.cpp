// The launcher's command line: what reaches the opener's list and the flag
// option, and the program's exit codes and texts when it ends before its
// window opens (run without a display, which also shows no window opens).
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "FifoRescue.h"
#include "LauncherMain.h"
#include "LauncherState.h"
#include "TestKit.h"

namespace {

struct InFolder {
  explicit InFolder(const std::filesystem::path& dir) : was(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InFolder() { std::filesystem::current_path(was); }
  std::filesystem::path was;
};

void forget_files() {
  while (reader_factory.file_count() > 0) reader_factory.remove_name(0);
  extra_option_flag = 0;
}

TEST(LauncherCommandLine, NamesAndFlagReachTheOpenerAndTheRunSettings) {
  testkit::TempDir dir;
  for (const char* f : {"a.las", "b.laz", "c.las"}) testkit::writeFile(dir / f, "x");
  InFolder in(dir.path());
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> names;
    int flag;
  } cases[] = {
      {{}, {}, 0},
      {{"a.las"}, {"a.las"}, 0},
      {{"-v"}, {}, 1},
      {{"-v", "a.las", "-verbose"}, {"a.las"}, 1},
      {{"-i", "b.laz", "a.las"}, {"b.laz", "a.las"}, 0},
      {{"c.las", "-only_class", "2", "a.las"}, {"c.las", "a.las"}, 0},
      {{"a.las", "a.las"}, {"a.las", "a.las"}, 0},
  };
  for (const Case& c : cases) {
    forget_files();
    std::vector<std::string> store = {"launcher"};
    store.insert(store.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (auto& s : store) argv.push_back(s.data());
    argv.push_back(nullptr);
    read_command_line(static_cast<int>(store.size()), argv.data());
    std::vector<std::string> names;
    for (uint32_t i = 0; i < reader_factory.file_count(); ++i)
      names.push_back(std::filesystem::path(reader_factory.name_at(i)).filename());
    EXPECT_EQ(names, c.names) << testing::PrintToString(c.args);
    EXPECT_EQ(extra_option_flag, c.flag) << testing::PrintToString(c.args);
    EXPECT_EQ(start_directory, dir.path().string());
  }
  forget_files();
  EXPECT_EQ(program_directory, std::filesystem::canonical("/proc/self/exe").parent_path().string());
}

TEST(LauncherCommandLine, EndsBeforeAnyWindowWithItsCodes) {
  const std::string launcher = LAUNCHER_PROGRAM;
  struct Case {
    std::vector<std::string> args;
    int code;
    std::vector<std::string> texts;   // in this order on standard error
  } cases[] = {
      {{"-version"}, 0, {"build 251223"}},
      {{"-x"}, 1, {"'-x'"}},
      {{"-i"}, 1, {"'-i'"}},   // one argument: the opener does not parse it
      {{"a.las", "-x"}, 1, {"'-x'"}},
      {{"-h"}, 0, {"build 251223", "usage:", "-verbose"}},
      {{"a.las", "-h"}, 0, {"-iparse", "build 251223", "usage:", "-verbose"}},
      {{"a.las", "-only_class"}, 1, {"-only_class"}},
      {{"a.las", "-stdin"}, 1, {"'-stdin'", "not points from standard input"}},
      {{"a.las", "-io_ibuffer", "-1"}, 1, {"'-io_ibuffer' needs a size from 1 to 1073741824 bytes, not -1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {"env", "-u", "DISPLAY", launcher};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const testkit::RunResult r = testkit::run(argv);
    EXPECT_EQ(r.exitCode, c.code) << testing::PrintToString(c.args) << r.err;
    size_t at = 0;
    for (const std::string& t : c.texts) {
      const size_t found = r.err.find(t, at);
      EXPECT_NE(found, std::string::npos) << t << " in " << r.err;
      if (found != std::string::npos) at = found + t.size();
    }
  }
}

// A list file is read as every input is: never the launcher's own error
// file (each "cannot find" message would be read back as the next name, the
// log growing without end), never a FIFO (the start would wait for a
// writer). Refused with a message, the launcher ends as for any list file it
// cannot open, at once and with a short log.
TEST(LauncherCommandLine, AListFileThatIsItsOwnErrorFileOrAFifoIsRefused) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "a.txt", "1 2 3\n");
  testkit::writeFile(dir / "log.txt", "a.txt\nnothere.txt\n");
  testkit::makeFifo(dir / "fifo.txt");
  testkit::FifoRescue rescue(dir / "fifo.txt", true);
  const std::string launcher = LAUNCHER_PROGRAM;
  struct Case {
    std::string line, log, said;
  } cases[] = {
      {"-list log.txt 2>> log.txt", "log.txt", "'log.txt' is where this program writes its standard error"},
      {"-i nothere.las -list /dev/stderr 2> log.txt", "log.txt",
       "'/dev/stderr' is where this program writes its standard error"},
      {"-list fifo.txt 2> err.txt", "err.txt", "'fifo.txt' is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    testkit::writeFile(dir / "log.txt", "a.txt\nnothere.txt\n");
    testkit::RunOptions in_dir;
    in_dir.workDir = dir.path();
    // A run that wrote without end is stopped by the size limit.
    in_dir.fileSizeLimit = 1 << 20;
    const testkit::RunResult r =
        testkit::run({"sh", "-c", "exec env -u DISPLAY \"$0\" " + c.line, launcher}, in_dir);
    EXPECT_EQ(r.exitCode, 1);
    const std::string log = testkit::readFile(dir / c.log);
    EXPECT_LT(log.size(), 2000u) << log.substr(0, 2000);
    EXPECT_NE(log.find(c.said), std::string::npos) << log.substr(0, 2000);
    EXPECT_NE(log.find("cannot open the list file"), std::string::npos) << log.substr(0, 2000);
  }
  EXPECT_FALSE(rescue.rescued()) << "the launcher waited for a writer of the FIFO";
}

}  // namespace
