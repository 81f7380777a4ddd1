#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "DemoCloud.h"
#include "PointReader_las.h"
#include "TestKit.h"

TEST(DemoCloud, WritesARealisticCloudInAnyFormat) {
  testkit::TempDir dir;
  for (uint8_t format : {1, 6, 8, 10}) {
    SCOPED_TRACE(int(format));
    DemoCloudOptions options;
    options.points = 20000;
    options.point_format = format;
    options.extra_bytes = 4;
    options.density = 1;
    auto path = (dir / ("cloud" + std::to_string(format) + ".las")).string();
    ASSERT_TRUE(write_demo_cloud(path, options));
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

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
      if (p.gps_time < last_time) time_grows = false;
      last_time = p.gps_time;
    }
    EXPECT_EQ(reader.p_count, 20000);
    EXPECT_TRUE(time_grows);
    for (int c : {2, 3, 5, 6}) EXPECT_TRUE(classes.count(c)) << c;
    EXPECT_GT(multiple, 1000);
    uint64_t first_returns =
        format >= 6 ? h.extended_number_of_points_by_return[0] : h.number_of_points_by_return[0];
    EXPECT_EQ(first_returns, uint64_t(by_return1));
  }
}

TEST(DemoCloud, SameSeedSameFile) {
  testkit::TempDir dir;
  DemoCloudOptions options;
  options.points = 3000;
  ASSERT_TRUE(write_demo_cloud((dir / "a.las").string(), options));
  ASSERT_TRUE(write_demo_cloud((dir / "b.las").string(), options));
  EXPECT_EQ(testkit::readFile(dir / "a.las"), testkit::readFile(dir / "b.las"));
  options.seed = 2;
  ASSERT_TRUE(write_demo_cloud((dir / "c.las").string(), options));
  EXPECT_NE(testkit::readFile(dir / "a.las"), testkit::readFile(dir / "c.las"));
}

TEST(DemoCloud, Program) {
  testkit::TempDir dir;
  auto out = (dir / "p.las").string();
  auto ok = testkit::run({DEMO_CLOUDS_EXE, "-points", "500", "-format", "3", out});
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_EQ(std::filesystem::file_size(out), 227u + 500 * 34);
  auto bad = testkit::run({DEMO_CLOUDS_EXE, "-format", "12", out});
  EXPECT_EQ(bad.exitCode, 1);
  auto unwritable = testkit::run({DEMO_CLOUDS_EXE, (dir / "no" / "such" / "dir.las").string()});
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_NE(unwritable.err.find("ERROR"), std::string::npos);
}

TEST(DemoCloud, LazNameWritesTheSamePointsCompressed) {
  testkit::TempDir dir;
  for (uint8_t format : {3, 7}) {
    SCOPED_TRACE(int(format));
    auto las = (dir / "c.las").string(), laz = (dir / "c.laz").string();
    auto a = testkit::run({DEMO_CLOUDS_EXE, "-points", "5000", "-format", std::to_string(format), las});
    auto b = testkit::run({DEMO_CLOUDS_EXE, "-points", "5000", "-format", std::to_string(format), laz});
    ASSERT_EQ(a.exitCode + b.exitCode, 0) << a.err << b.err;
    EXPECT_LT(std::filesystem::file_size(laz), std::filesystem::file_size(las) / 3);

    PointReader_las plain, packed;
    ASSERT_TRUE(plain.open_file(las.c_str()));
    ASSERT_TRUE(packed.open_file(laz.c_str()));
    int same = 0;
    while (plain.read_point() && packed.read_point()) {
      const PointRecord &p = plain.point, &q = packed.point;
      same += p.X == q.X && p.Y == q.Y && p.Z == q.Z && p.intensity == q.intensity &&
              p.gps_time == q.gps_time && p.rgb[0] == q.rgb[0] && p.rgb[2] == q.rgb[2];
    }
    EXPECT_EQ(same, 5000);
    EXPECT_FALSE(packed.read_point());
  }
}
