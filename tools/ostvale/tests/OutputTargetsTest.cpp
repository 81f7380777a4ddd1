// Where the outputs go: files named like the writer's temporaries are the
// user's and stay, on file systems with and without unnamed files; a
// shapefile set, whose headers are filled in at the end, is never written
// to a FIFO; a seek that fails fails the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FifoRescue.h"
#include "SLwriter_shp.h"
#include "TestKit.h"

namespace {

const std::string kPolylines = "v 0 0 0\nv 1 0 0\nl 1 2\nv 2 0 0\nl -2 3\nv 3 5 0\nl -2 -1\n";

std::vector<std::string> with_names(std::vector<std::string> names, const std::vector<std::string>& more) {
  names.insert(names.end(), more.begin(), more.end());
  std::sort(names.begin(), names.end());
  return names;
}

// Pieces cut from an output, copies kept by hand: ostvale writes the set,
// fails a run, and does both where the file system has neither locks nor
// unnamed files. Every file of the user's stays as it was, and nothing else
// is left beside the outputs.
TEST(Outputs, FilesNamedLikeTemporariesAreTheUsers) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "in.sla", kPolylines);
  testkit::writeFile(dir / "bad.sla", "v 0 0 0\nv 1 zwei 0\nl -2 -1\n");
  const std::vector<std::string> users = {"out.shp.part-000000", "out.shp.part-000001", "out.shx.part-backup",
                                          "out.dbf.part-Ab12Cd", "out.sla.part-x7Yz09"};
  for (const std::string& name : users) testkit::writeFile(dir / name, "user's " + name);
  const std::vector<std::string> inputs = {"bad.sla", "in.sla"};
  testkit::RunOptions plain, noLocks;
  plain.workDir = noLocks.workDir = dir.path();
  noLocks.extraEnv = testkit::preloadEnv(NOLOCKFS_LIB);
  for (const testkit::RunOptions* options : {&plain, &noLocks}) {
    SCOPED_TRACE(options == &plain ? "plain" : "no locks, no unnamed files");
    for (const char* out : {"out.shp", "out.sla"}) {
      SCOPED_TRACE(out);
      auto r = testkit::run({OSTVALE_EXE, "-i", "in.sla", "-o", out}, *options);
      EXPECT_EQ(r.exitCode, 0) << r.err;
      r = testkit::run({OSTVALE_EXE, "-i", "bad.sla", "-o", out}, *options);
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_NE(r.err.find("ERROR: corrupt line 'v 1 zwei 0' in *.sla file\n"), std::string::npos) << r.err;
    }
    EXPECT_EQ(dir.names(), with_names(users, {"bad.sla", "in.sla", "out.dbf", "out.shp", "out.shx", "out.sla"}));
    for (const std::string& name : users) EXPECT_EQ(testkit::readFile(dir / name), "user's " + name);
  }
}

// A FIFO as the .shp (a program reads it) or as one of its companions (none
// does): refused at once, naming it; the run ends 1 and leaves nothing.
TEST(Outputs, AShapefileSetIsNeverWrittenToAFifo) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "in.sla", kPolylines);
  testkit::RunOptions inDir;
  inDir.workDir = dir.path();
  for (const char* fifo : {"g.shp", "h.dbf", "k.shx"}) {
    SCOPED_TRACE(fifo);
    ASSERT_EQ(::mkfifo((dir / fifo).c_str(), 0600), 0);
    const std::vector<std::string> before = dir.names();
    const std::string shp = std::filesystem::path(fifo).replace_extension(".shp").string();
    // The .shp's FIFO has its reader from the start; the others get one
    // only when ostvale still waits after the deadline.
    testkit::FifoRescue reader(dir / fifo, false, std::string(fifo) == "g.shp" ? 0 : 20000);
    auto r = testkit::run({OSTVALE_EXE, "-i", "in.sla", "-o", shp}, inDir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, std::string("ERROR: cannot write '") + fifo + "': it is a FIFO, and this file is written with seeks\n");
    EXPECT_EQ(dir.names(), before);
    EXPECT_TRUE(std::filesystem::is_fifo(dir / fifo));
  }
}

// The header patch of a .shp whose stream cannot seek (here a pipe) fails
// the close with the reason, and the companions are dropped.
TEST(Outputs, AFailedSeekFailsTheShapefile) {
  testkit::TempDir dir;
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  FILE* stream = ::fdopen(ends[1], "wb");
  ASSERT_NE(stream, nullptr);
  const std::string shp = (dir / "p.shp").string();
  testing::internal::CaptureStderr();
  bool closed = true;
  {
    ostvale::SLwriter_shp writer;
    ASSERT_TRUE(writer.open(stream, shp));
    closed = writer.close(true);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(closed);
  EXPECT_EQ(err, "ERROR: cannot write '" + shp + "': Illegal seek\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{});
  ::close(ends[0]);
}

}  // namespace
