// A run killed between the renames of a shapefile set's three files: what
// stays on the disk. The test program is linked with rename wrapped, so that
// a child running ostvale can kill itself right after a given rename.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Ostvale.h"
#include "TestKit.h"

namespace {
int renames_until_kill = 0;  // 0: never
}  // namespace

extern "C" int __real_rename(const char* from, const char* to);
extern "C" int __wrap_rename(const char* from, const char* to) {
  const int result = __real_rename(from, to);
  if (renames_until_kill > 0 && --renames_until_kill == 0) ::raise(SIGKILL);
  return result;
}

namespace {

// Runs ostvale in a child that is killed after the given number of renames
// (0: not at all); the child's wait status.
int run_killed_after(int renames, std::vector<std::string> args) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    renames_until_kill = renames;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::_exit(ostvale::run(int(argv.size() - 1), argv.data()));
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  return status;
}

struct ShapeSet {
  std::string shp, shx, dbf;
  bool operator==(const ShapeSet&) const = default;
};

ShapeSet read_set(const std::filesystem::path& stem) {
  return {testkit::readFile(stem.string() + ".shp"), testkit::readFile(stem.string() + ".shx"),
          testkit::readFile(stem.string() + ".dbf")};
}

// A new .shp never stands beside an old .shx or .dbf: the .shp is renamed
// last, after the others are complete; a run after a kill makes the set whole.
TEST(ShapefileSet, KillBetweenRenamesKeepsTheOldShp) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "one.sla", "v 0 0 0\nv 10 0 0\nl -2 -1\n");
  testkit::writeFile(dir / "two.sla", "v 0 0 0\nv 10 0 0\nl -2 -1\nv 0 20 0\nv 10 20 5\nl -2 -1\n");
  const std::string out = (dir / "out.shp").string();
  const std::string fresh = (dir / "fresh.shp").string();
  ASSERT_EQ(run_killed_after(0, {"ostvale", "-i", (dir / "two.sla").string(), "-o", fresh}), 0);
  const ShapeSet wanted = read_set(dir / "fresh");

  for (int kill_after : {1, 2}) {
    SCOPED_TRACE("killed after rename " + std::to_string(kill_after));
    ASSERT_EQ(run_killed_after(0, {"ostvale", "-i", (dir / "one.sla").string(), "-o", out}), 0);
    const ShapeSet old = read_set(dir / "out");
    ASSERT_NE(old.shp, wanted.shp);
    ASSERT_NE(old.shx, wanted.shx);
    ASSERT_NE(old.dbf, wanted.dbf);

    const int status = run_killed_after(kill_after, {"ostvale", "-i", (dir / "two.sla").string(), "-o", out});
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const ShapeSet left = read_set(dir / "out");
    EXPECT_TRUE(left.shp == old.shp) << "a new .shp beside an older .shx or .dbf";
    EXPECT_TRUE(left.dbf == wanted.dbf) << "the .dbf goes first";
    EXPECT_TRUE(left.shx == (kill_after == 1 ? old.shx : wanted.shx)) << "the .shx goes second";

    ASSERT_EQ(run_killed_after(0, {"ostvale", "-i", (dir / "two.sla").string(), "-o", out}), 0);
    EXPECT_TRUE(read_set(dir / "out") == wanted) << "the next run makes the set whole";
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"fresh.dbf", "fresh.shp", "fresh.shx", "one.sla",
                                                     "out.dbf", "out.shp", "out.shx", "two.sla"}));
  }
}

}  // namespace
