/*
 * Checks the synthetic clouds from two sides: some tests call write_demo_cloud directly, others
 * start the program as a child process and look at its exit status and error text. What was
 * written is then judged by reading it back with PointReader_las, by its size or by its bytes.
 * Each test works in a temporary directory of its own, so listing that directory also shows
 * whether a run left a stray file behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "DemoCloud.h"
#include "FifoRescue.h"
#include "PointReader_las.h"
#include "TestKit.h"

// Reads each cloud back point by point and holds what it gathers against the header, so a header
// that disagrees with its points fails.
TEST(DemoCloud, WritesARealisticCloudInAnyFormat) {
  testkit::TempDir dir;
  // Formats 6 and up keep the class and the counts by return in extended fields; 1 stands for the
  // older layout.
  for (uint8_t format : {1, 6, 8, 10}) {
    SCOPED_TRACE(int(format));
    DemoCloudOptions options;
    options.points = 20000;
    options.point_format = format;
    options.extra_bytes = 4;
    options.density = 1;
    auto path = (dir / ("cloud" + std::to_string(format) + ".las")).string();
    ASSERT_TRUE(write_demo_cloud(path, options));

    PointReader_las reader;
    ASSERT_TRUE(reader.open_file(path.c_str()));
    EXPECT_EQ(reader.npoints, 20000);
    EXPECT_EQ(reader.header.point_data_format, format);
    EXPECT_EQ(reader.header.attribute_count, 2);
    std::set<int> classes;
    int multiple = 0, by_return1 = 0;
    double last_time = 0;
    bool time_grows = true;
    const LasFileHeader& h = reader.header;
    while (reader.read_point()) {
      const PointRecord& p = reader.point;
      classes.insert(format >= 6 ? p.extended_classification : p.classification);
      if (p.number_of_returns > 1) multiple++;
      if (p.return_number == 1) by_return1++;
      EXPECT_GE(p.get_x(), h.min_x);
      EXPECT_LE(p.get_x(), h.max_x);
      EXPECT_GE(p.get_z(), h.min_z);
      EXPECT_LE(p.get_z(), h.max_z);
      // Equal times are fine, only a step back fails.
      if (p.gps_time < last_time) time_grows = false;
      last_time = p.gps_time;
    }
    // The loop ends at the first failed read, so only the count shows that it got through the
    // whole file.
    EXPECT_EQ(reader.p_count, 20000);
    EXPECT_TRUE(time_grows);
    for (int c : {2, 3, 5, 6}) EXPECT_TRUE(classes.count(c)) << c;
    EXPECT_GT(multiple, 1000);
    uint64_t first_returns =
        format >= 6 ? h.extended_number_of_points_by_return[0] : h.number_of_points_by_return[0];
    EXPECT_EQ(first_returns, uint64_t(by_return1));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4);  // no temporary left
}

TEST(DemoCloud, SameSeedSameFile) {
  testkit::TempDir dir;
  DemoCloudOptions options;
  options.points = 3000;
  ASSERT_TRUE(write_demo_cloud((dir / "a.las").string(), options));
  ASSERT_TRUE(write_demo_cloud((dir / "b.las").string(), options));
  EXPECT_EQ(testkit::readFile(dir / "a.las"), testkit::readFile(dir / "b.las"));
  // Points and format stay as they were, so a difference in c.las can only come from the seed.
  options.seed = 2;
  ASSERT_TRUE(write_demo_cloud((dir / "c.las").string(), options));
  EXPECT_NE(testkit::readFile(dir / "a.las"), testkit::readFile(dir / "c.las"));
}

TEST(DemoCloud, Program) {
  testkit::TempDir dir;
  auto out = (dir / "p.las").string();
  auto ok = testkit::run({DEMO_CLOUDS_EXE, "-points", "500", "-format", "3", out});
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  // A 227-byte header and 500 records of 34 bytes, the size of format 3, make 17227 bytes with
  // nothing between or after them.
  EXPECT_EQ(std::filesystem::file_size(out), 227u + 500 * 34);
  auto unwritable = testkit::run({DEMO_CLOUDS_EXE, (dir / "no" / "such" / "dir.las").string()});
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_EQ(unwritable.err, "ERROR: cannot create a temporary file for '" + (dir / "no/such/dir.las").string() +
                                "': No such file or directory\n");
  // A device is written, never replaced by a file.
  auto device = testkit::run({DEMO_CLOUDS_EXE, "-points", "10", "/dev/null"});
  EXPECT_EQ(device.exitCode, 0) << device.err;
  // Renaming a finished file over the name would have left a regular file here.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// Numbers are taken whole and in range; anything else is a usage error
// that names the problem.
TEST(DemoCloud, ArgumentsOutOfRangeAreRefused) {
  testkit::TempDir dir;
  const std::string out = (dir / "x.laz").string();
  const std::string usage =
      "usage: demo_clouds [-points n] [-format 0-10] [-extra_bytes n] [-seed n] [-density d] "
      "output.las|output.laz\n";
  // One bad command line: args follow the output name, and error is the message without its
  // "ERROR: " and line end. The 65507 comes from format 1, whose records take 28 bytes of a 16-bit
  // record length: 65535 - 28 = 65507.
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"-points", "-1"}, "'-points' wants a whole number from 0 to 4294967295, not '-1'"},
      {{"-points", "abc"}, "'-points' wants a whole number from 0 to 4294967295, not 'abc'"},
      {{"-points", "10x"}, "'-points' wants a whole number from 0 to 4294967295, not '10x'"},
      {{"-points", "4294967296"}, "'-points' wants a whole number from 0 to 4294967295, not '4294967296'"},
      {{"-format", "256"}, "'-format' wants a whole number from 0 to 10, not '256'"},
      {{"-format", "12"}, "'-format' wants a whole number from 0 to 10, not '12'"},
      {{"-format", "abc"}, "'-format' wants a whole number from 0 to 10, not 'abc'"},
      {{"-extra_bytes", "65536"}, "'-extra_bytes' wants a whole number from 0 to 65535, not '65536'"},
      {{"-extra_bytes", "65535"}, "point format 1 takes at most 65507 extra bytes, not 65535"},
      {{"-seed", "-5"}, "'-seed' wants a whole number from 0 to 4294967295, not '-5'"},
      {{"-density", "nan"}, "a density of nan is not between 0.0001 and 10000 points per square metre"},
      {{"-density", "1e-300"}, "a density of 1e-300 is not between 0.0001 and 10000 points per square metre"},
      {{"-density", "inf"}, "a density of inf is not between 0.0001 and 10000 points per square metre"},
      {{"-density", "0"}, "a density of 0 is not between 0.0001 and 10000 points per square metre"},
      {{"-density", "2m"}, "'-density' wants a number, not '2m'"},
      {{"-points"}, "'-points' wants a whole number from 0 to 4294967295, not ''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    // The output name goes first, so that a lone "-points" ends the line and has no value to take.
    std::vector<std::string> argv = {DEMO_CLOUDS_EXE, out};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = testkit::run(argv);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "ERROR: " + c.error + "\n" + usage);
  }
  EXPECT_FALSE(std::filesystem::exists(out));
  // The library refuses the same options.
  DemoCloudOptions options;
  // Within uint16_t but over the 65507 of the default format, so the refusal has to come from
  // write_demo_cloud itself.
  options.extra_bytes = 65535;
  EXPECT_FALSE(write_demo_cloud(out, options));
}

// A write that fails (here at a file-size limit) fails the run with the
// reason, and the old file stays.
TEST(DemoCloud, WriteErrorKeepsTheOldFile) {
  testkit::TempDir dir;
  for (const char* name : {"old.las", "old.laz"}) {
    SCOPED_TRACE(name);
    const std::string out = (dir / name).string();
    testkit::writeFile(out, "old");
    testkit::RunOptions limited;
    // The full LAS file would take 227 + 20000 * 34 = 680227 bytes, so the limit strikes in the
    // middle of writing. For the LAZ file it leaves less than one byte a point.
    limited.fileSizeLimit = 16384;
    auto r = testkit::run({DEMO_CLOUDS_EXE, "-points", "20000", "-format", "3", out}, limited);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("ERROR: writing '" + out + "' failed: File too large\n"), std::string::npos) << r.err;
    EXPECT_EQ(testkit::readFile(out), "old");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);  // no temporary left
}

// Pieces cut from the output and a copy kept by hand beside it are the
// user's: they stay, where the file system has unnamed files and where it has
// neither them nor locks. There a failed run leaves no temporary either, and
// the replaced file keeps its mode.
TEST(DemoCloud, WritesBesideTheUsersFilesAndLeavesNoTemporary) {
  testkit::TempDir dir;
  const std::vector<std::string> users = {"x.las.part-000000", "x.las.part-000001", "x.las.part-backup",
                                          "x.las.part-q7Xk2M"};
  for (const std::string& name : users) testkit::writeFile(dir / name, "user's " + name);
  testkit::writeFile(dir / "x.las", "old");
  // Not the 0644 a new file gets under the common umask 022, so a lost mode would show.
  std::filesystem::permissions(dir / "x.las", std::filesystem::perms(0640));
  std::vector<std::string> expected = users;
  expected.push_back("x.las");
  // Sorted because the list is compared in order with dir.names().
  std::sort(expected.begin(), expected.end());
  testkit::RunOptions plain, noLocks;
  plain.workDir = noLocks.workDir = dir.path();
  noLocks.extraEnv = testkit::preloadEnv(NOLOCKFS_LIB);
  // Goes through pointers, so that the limit set below changes the options the next run gets. The
  // second round starts from the file the first one wrote.
  for (testkit::RunOptions* options : {&plain, &noLocks}) {
    SCOPED_TRACE(options == &plain ? "plain" : "no locks, no unnamed files");
    auto r = testkit::run({DEMO_CLOUDS_EXE, "-points", "500", "-format", "3", "x.las"}, *options);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(std::filesystem::file_size(dir / "x.las"), 227u + 500 * 34);
    EXPECT_EQ(std::filesystem::status(dir / "x.las").permissions(), std::filesystem::perms(0640));
    const std::string written = testkit::readFile(dir / "x.las");
    // Set only now: the good file of 17227 bytes would itself go over this limit.
    options->fileSizeLimit = 16384;
    r = testkit::run({DEMO_CLOUDS_EXE, "-points", "20000", "-format", "3", "x.las"}, *options);
    options->fileSizeLimit = 0;
    EXPECT_EQ(r.exitCode, 1);
    // A plain comparison keeps the binary contents out of the failure message.
    EXPECT_TRUE(testkit::readFile(dir / "x.las") == written);
    EXPECT_EQ(dir.names(), expected);
    for (const std::string& name : users) EXPECT_EQ(testkit::readFile(dir / name), "user's " + name);
  }
}

// The header is filled in at the end: a FIFO, even one a program reads, is
// refused at once and stays a FIFO.
TEST(DemoCloud, AFifoIsRefusedAtOnce) {
  testkit::TempDir dir;
  const std::string fifo = (dir / "f.las").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  testkit::FifoRescue reader(fifo, false, 0);
  auto r = testkit::run({DEMO_CLOUDS_EXE, "-points", "10", fifo});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "ERROR: cannot write '" + fifo + "': it is a FIFO, and this file is written with seeks\n");
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  // The FIFO is the sole entry, so no temporary was left beside it.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"f.las"});
}

TEST(DemoCloud, LazNameWritesTheSamePointsCompressed) {
  testkit::TempDir dir;
  // One format from each side of the split at 6; both carry the GPS time and colours compared
  // below.
  for (uint8_t format : {3, 7}) {
    SCOPED_TRACE(int(format));
    auto las = (dir / "c.las").string(), laz = (dir / "c.laz").string();
    auto a = testkit::run({DEMO_CLOUDS_EXE, "-points", "5000", "-format", std::to_string(format), las});
    auto b = testkit::run({DEMO_CLOUDS_EXE, "-points", "5000", "-format", std::to_string(format), laz});
    ASSERT_EQ(a.exitCode + b.exitCode, 0) << a.err << b.err;
    // For format 3 the LAS file has 170227 bytes, so the LAZ file must stay below 56742.
    EXPECT_LT(std::filesystem::file_size(laz), std::filesystem::file_size(las) / 3);

    PointReader_las plain, packed;
    ASSERT_TRUE(plain.open_file(las.c_str()));
    ASSERT_TRUE(packed.open_file(laz.c_str()));
    int same = 0;
    // When plain has no more points, the && leaves packed unread, so the last check below really
    // asks it for a 5001st point.
    while (plain.read_point() && packed.read_point()) {
      const PointRecord &p = plain.point, &q = packed.point;
      same += p.X == q.X && p.Y == q.Y && p.Z == q.Z && p.intensity == q.intensity &&
              p.gps_time == q.gps_time && p.rgb[0] == q.rgb[0] && p.rgb[2] == q.rgb[2];
    }
    EXPECT_EQ(same, 5000);
    EXPECT_FALSE(packed.read_point());
  }
}
