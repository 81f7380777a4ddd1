// The launcher's command line: what reaches the opener's list and the flag
// option, and the program's exit codes and texts when it ends before its
// window opens (run without a display, which also shows no window opens).
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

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

}  // namespace
