// Header summaries of real files: failed files leave the list, counts and
// bounds add up, compression versions, units and projection texts, the
// table's limit, and the information fields they give.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "FileSummary.h"
#include "IndexBuilder.h"
#include "LasBuilder.h"
#include "GLUI.h"
#include "LauncherMain.h"
#include "LauncherState.h"
#include "MapView.h"
#include "PointReader.h"
#include "PointWriter_las.h"
#include "TestKit.h"
#include "WindowMessages.h"

namespace {

namespace fs = std::filesystem;

using lastest::BuilderPoint;
using lastest::BuilderRecord;
using lastest::LasBuilder;

void forget() {
  while (reader_factory.file_count() > 0) reader_factory.remove_name(0);
  summaries.clear();
  summary_count = 0;
  picked_file = -1;
}

LasBuilder tile(double x0, double y0, uint8_t minor = 2, uint8_t format = 1) {
  LasBuilder b(minor, format);
  for (int i = 0; i < 4; ++i) {
    BuilderPoint p;
    p.x = int32_t((x0 + 10 * (i % 2)) * 100);
    p.y = int32_t((y0 + 10 * (i / 2)) * 100);
    p.z = 100 * i;
    b.add_point(p);
  }
  return b;
}

// GeoTIFF keys as the LAS projection record holds them.
std::string geo_keys(std::vector<std::array<uint16_t, 4>> keys) {
  std::string out = lastest::bytes_of<uint16_t>(1) + lastest::bytes_of<uint16_t>(1) +
                    lastest::bytes_of<uint16_t>(0) + lastest::bytes_of<uint16_t>(uint16_t(keys.size()));
  for (auto k : keys)
    for (uint16_t v : k) out += lastest::bytes_of(v);
  return out;
}

struct Summaries : ::testing::Test {
  testkit::TempDir dir;
  void SetUp() override { forget(); }
  void TearDown() override { forget(); }
  std::string put(const std::string& name, const LasBuilder& b) {
    testkit::writeFile(dir / name, b.build());
    return (dir / name).string();
  }
  void add(const std::string& path) { reader_factory.add_name(path.c_str(), false); }
};

TEST_F(Summaries, FailedFilesLeaveTheListAndBoundsAddUp) {
  add(put("a.las", tile(1000, 2000)));
  testkit::writeFile(dir / "b.las", "not a point file at all, nothing here");
  add((dir / "b.las").string());
  add(put("c.las", tile(1100, 2100)));
  testing::internal::CaptureStderr();
  load_summaries();
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(summary_count, 2);
  ASSERT_EQ(reader_factory.file_count(), 2u);
  EXPECT_EQ(base_name(reader_factory.name_at(0)), "a.las");
  EXPECT_EQ(base_name(reader_factory.name_at(1)), "c.las");
  EXPECT_EQ(total_points, 8u);
  EXPECT_DOUBLE_EQ(bounds_min_x, 1000);
  EXPECT_DOUBLE_EQ(bounds_max_y, 2110);
  EXPECT_EQ(picked_file, 0);
  // The origin is the centre snapped to 0.01 * 10000 = 100 units.
  EXPECT_FLOAT_EQ(view_origin_x, 1100);
  EXPECT_FLOAT_EQ(view_origin_y, 2100);
  EXPECT_FLOAT_EQ(summaries[1].view_max_x, 10);
  EXPECT_EQ(summaries[0].projection_text, "no projection keys");
  EXPECT_EQ(summaries[0].header.vlrs, nullptr);

  // A second run keeps the origin and widens the bounds.
  add(put("d.las", tile(5000, -3000)));
  load_summaries();
  EXPECT_EQ(summary_count, 3);
  EXPECT_EQ(picked_file, 2);
  EXPECT_FLOAT_EQ(view_origin_x, 1100);
  EXPECT_DOUBLE_EQ(bounds_max_x, 5010);
  EXPECT_DOUBLE_EQ(bounds_min_y, -3000);
  EXPECT_FLOAT_EQ(summaries[2].view_min_x, 3900);
}

// A FIFO or a folder among the names is refused at once (a FIFO would block
// the start for ever); the files around it load.
TEST_F(Summaries, OnlyRegularFilesAreRead) {
  add(put("a.las", tile(1000, 2000)));
  const fs::path fifo = dir / "fifo.las";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  add(fifo.string());
  fs::create_directories(dir / "folder.las");
  add((dir / "folder.las").string());
  add(put("c.las", tile(1100, 2100)));
  std::atomic<bool> done = false;
  std::string err;
  std::thread loading([&] {
    testing::internal::CaptureStderr();
    load_summaries();
    err = testing::internal::GetCapturedStderr();
    done = true;
  });
  for (int i = 0; i < 3000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!done) {
    ADD_FAILURE() << "blocked on the FIFO";
    ::close(::open(fifo.c_str(), O_WRONLY));   // lets the reader see the end
  }
  loading.join();
  EXPECT_EQ(summary_count, 2);
  ASSERT_EQ(reader_factory.file_count(), 2u);
  EXPECT_EQ(base_name(reader_factory.name_at(1)), "c.las");
  // Each refusal said once.
  for (const char* refused : {"fifo.las' is not a regular file", "folder.las' is not a regular file"}) {
    const size_t at = err.find(refused);
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find(refused, at + 1), std::string::npos) << err;
  }
}

// What goes wrong with the named files shows in the window as the launcher
// names them: a missing name, a file that is no point file, a LAS file cut
// short (the header it is given counts the points it holds, its own count
// is in the warning), a LAZ file cut short before its chunk table (none of
// its points lies in a chunk whose end is proven).
TEST_F(Summaries, ProblemsWithTheNamedFilesShowInTheWindow) {
  put("whole.las", tile(1000, 2000));
  const std::string cut = testkit::readFile(fs::path(put("cut.las", tile(1000, 2000))));
  testkit::writeFile(dir / "cut.las", cut.substr(0, cut.size() - 10));
  testkit::writeFile(dir / "bad.las", "not a point file at all, nothing here");
  {
    PointReaderFactory f;
    f.add_name((dir / "whole.las").c_str(), false);
    PointReader* r = f.open();
    ASSERT_NE(r, nullptr);
    FILE* out = std::fopen((dir / "cut.laz").c_str(), "wb");
    PointWriter_las w;
    ASSERT_TRUE(w.open_stdio(out, &r->header, 2));
    while (r->read_point()) w.write_point(&r->point);
    w.close();
    std::fclose(out);
    r->close();
    delete r;
  }
  fs::copy_file(dir / "cut.laz", dir / "whole.laz");
  fs::resize_file(dir / "cut.laz", fs::file_size(dir / "cut.laz") - 30);   // into the points
  // The chunk table's offset before the points, little-endian: -1 with the
  // offset in the last 8 bytes (a writer that could not go back) is whole;
  // pointing at itself (a writer that never came back) is not.
  {
    std::string laz = testkit::readFile(dir / "whole.laz");
    uint32_t points_at;
    std::memcpy(&points_at, laz.data() + 96, 4);
    const std::string table_at = laz.substr(points_at, 8);
    std::string streamed = laz;
    streamed.replace(points_at, 8, std::string(8, '\xff'));
    testkit::writeFile(dir / "streamed.laz", streamed + table_at);
    std::string unfinished = laz;
    unfinished.replace(points_at, 8, lastest::bytes_of<int64_t>(int64_t(points_at)));
    testkit::writeFile(dir / "unfinished.laz", unfinished);
  }
  // Whole files of other formats, smaller than LAS records of their points
  // would be: a grid of 200 x 200 cells, 5,000 text points, and 3,000 PLY
  // vertices whose first lies inside their extent (0 to 2999 in x).
  std::string grid = "ncols 200\nnrows 200\nxllcorner 1000\nyllcorner 2000\ncellsize 1\n";
  for (int row = 0; row < 200; ++row)
    for (int col = 0; col < 200; ++col) grid += std::to_string((row + col) % 7) + (col == 199 ? "\n" : " ");
  testkit::writeFile(dir / "dem.asc", grid);
  std::string text;
  for (int i = 0; i < 5000; ++i) text += std::to_string(i % 100) + " " + std::to_string(i / 100) + " 1\n";
  testkit::writeFile(dir / "short.txt", text);
  std::string ply = "ply\nformat ascii 1.0\nelement vertex 3000\nproperty float x\nproperty float y\n"
                    "property float z\nend_header\n";
  for (int i = 0; i < 3000; ++i) ply += std::to_string((i + 1500) % 3000) + " " + std::to_string(i % 10) + " 2\n";
  testkit::writeFile(dir / "cloud.ply", ply);
  GLUI glui;
  GLUI_StaticText* points = new GLUI_StaticText(&glui, "");
  controls.info[5] = points;   // L44
  const fs::path was = fs::current_path();
  fs::current_path(dir.path());
  const struct {
    const char* name;
    std::string message;   // empty: none
    const char* points;
    double max_x;   // of the summary's header
  } cases[] = {
      {"nosuch.las", "ERROR: cannot find '" + (dir / "nosuch.las").string() + "'", nullptr, 0},
      {"bad.las", "bad.las", nullptr, 0},
      {"cut.las", "cut.las': the point count is 4 but its point data holds only 3 records of 28 bytes", "3 points",
       1010},
      {"whole.las", "", "4 points", 1010},
      {"cut.laz", "cut.laz' ends early: its chunk table is missing", "0 points", 1010},
      {"whole.laz", "", "4 points", 1010},
      {"streamed.laz", "", "4 points", 1010},
      {"unfinished.laz", "unfinished.laz' ends early: its chunk table is missing", "0 points", 1010},
      {"dem.asc", "", "40000 points", 1199.5},
      {"short.txt", "", "5000 points", 99},
      {"cloud.ply", "", "3000 points", 2999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    forget();
    const int before = shown_message_count();
    char arg0[] = "launcher";
    std::string name = c.name;
    char* argv[] = {arg0, name.data(), nullptr};
    testing::internal::CaptureStderr();
    read_command_line(2, argv);
    load_summaries();
    const std::string err = testing::internal::GetCapturedStderr();
    if (!c.message.empty()) {
      EXPECT_GT(shown_message_count(), before);
      EXPECT_NE(shown_message().find(c.message), std::string::npos) << shown_message();
      EXPECT_NE(err.find(shown_message()), std::string::npos) << "and on standard error: " << err;
    } else {
      EXPECT_EQ(shown_message_count(), before) << shown_message();
      EXPECT_EQ(err.find("WARNING"), std::string::npos) << err;
    }
    EXPECT_EQ(summary_count, c.points ? 1 : 0);
    if (c.points) {
      EXPECT_STREQ(points->get_text(), c.points);
      EXPECT_DOUBLE_EQ(summaries[0].header.max_x, c.max_x);
    }
  }
  fs::current_path(was);
  controls.info[5] = nullptr;
}

TEST_F(Summaries, UnitsAndProjectionComeFromEachFilesOwnKeys) {
  // UTM zone 18 north in metres, then a file with geographic keys only.
  LasBuilder utm = tile(500000, 4000000);
  utm.add_vlr({"LASF_Projection", 34735, geo_keys({{1024, 0, 1, 1}, {3072, 0, 1, 32618}, {3076, 0, 1, 9001}})});
  LasBuilder geo = tile(10, 50);
  geo.add_vlr({"LASF_Projection", 34735, geo_keys({{1024, 0, 1, 2}, {2048, 0, 1, 4326}})});
  add(put("utm.las", utm));
  add(put("geo.las", geo));
  add(put("plain.las", tile(0, 0)));
  load_summaries();
  ASSERT_EQ(summary_count, 3);
  EXPECT_NE(summaries[0].projection_text.find("18"), std::string::npos) << summaries[0].projection_text;
  EXPECT_EQ(summaries[0].horizontal_unit, 0);
  EXPECT_EQ(summaries[1].horizontal_unit, 255) << "angular units, whatever loaded before";
  EXPECT_EQ(summaries[1].vertical_unit, 255);
  EXPECT_EQ(summaries[2].horizontal_unit, 255);
  EXPECT_EQ(summaries[2].projection_text, "no projection keys");
}

TEST_F(Summaries, CompressionVersionAndFootprint) {
  // A compressed copy of a tile, written by the library's writer.
  const std::string plain = put("plain.las", tile(100, 100));
  {
    PointReaderFactory f;
    f.add_name(plain.c_str(), false);
    PointReader* r = f.open();
    ASSERT_NE(r, nullptr);
    FILE* out = std::fopen((dir / "tile.laz").c_str(), "wb");
    PointWriter_las w;
    ASSERT_TRUE(w.open_stdio(out, &r->header, 2));
    while (r->read_point()) w.write_point(&r->point);
    w.close();
    std::fclose(out);
    r->close();
    delete r;
  }
  // An index beside the plain file: two of four cells occupied.
  lastest::IndexBuilder index;
  index.levels = 1;
  index.min_x = 100, index.max_x = 120, index.min_y = 100, index.max_y = 120;
  index.index_points({{101, 101}, {111, 101}, {101, 101}, {111, 101}});
  testkit::writeFile(dir / "plain.lax", index.build());
  add((dir / "tile.laz").string());
  add(plain);
  load_summaries();
  ASSERT_EQ(summary_count, 2);
  EXPECT_EQ(summaries[0].vennik_version, 204801091u) << "3.4 r4, chunk 50000";
  EXPECT_EQ(summaries[1].vennik_version, 0u);
  EXPECT_EQ(summaries[0].footprint, nullptr);
  ASSERT_NE(summaries[1].footprint, nullptr);
  ASSERT_EQ(summaries[1].footprint_polygons.size(), 1u);
  const auto& p = summaries[1].footprint_polygons[0];
  EXPECT_FLOAT_EQ(p[1].x, 2);   // the lower row of the 2 x 2 cells
  EXPECT_FLOAT_EQ(p[1].y, 1);
}

TEST_F(Summaries, TheTableHoldsAtMost4096Files) {
  const std::string f = put("a.las", tile(0, 0));
  for (int i = 0; i < 4097; ++i) add(f);
  testing::internal::CaptureStderr();
  load_summaries();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(summary_count, 4096);
  EXPECT_EQ(reader_factory.file_count(), 4096u);
  EXPECT_NE(err.find("only 4096 files"), std::string::npos) << err;
}

// The points summed are those the files hold: a header that counts five
// billion over four records counts four (its own count is in the warning).
TEST_F(Summaries, ThePointsSummedAreThoseTheFilesHold) {
  LasBuilder big = tile(0, 0, 4, 6);
  big.legacy_point_count = 0;
  big.extended_point_count = 5000000000ull;
  add(put("big.las", big));
  add(put("plain.las", tile(100, 0)));
  testing::internal::CaptureStderr();
  load_summaries();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(summary_count, 2);
  EXPECT_EQ(total_points, 8u);
  EXPECT_NE(err.find("the point count is 5000000000 but its point data holds only 4 records"), std::string::npos)
      << err;
}

// Marker lines: a letter other than x, y, z and s reads nothing (a message
// naming the rest of the format) and the line still gives its point.
TEST(MarkerLine, FieldsByFormatLetters) {
  struct Case {
    const char* format;
    const char* line;
    bool ok;
    double x, y, z;
    bool message;
  } cases[] = {
      {"xyz", "1.5 2.5 3.5", true, 1.5, 2.5, 3.5, false},
      {"sxy", "9,4\t5", true, 4, 5, 0, false},
      {"xyq", "7 8 9", true, 7, 8, 0, true},
      {"qxy", "7 8 9", true, 7, 8, 0, true},
      {"xqy", "7 8", true, 7, 8, 0, true},
      {"", "anything", true, 0, 0, 0, false},
      {"xyz", "1 2", false, 1, 2, 0, false},
      {"xy", "1 abc", false, 1, 0, 0, false},
  };
  for (const Case& c : cases) {
    double x = 0, y = 0, z = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse_xyz_line(c.format, c.line, &x, &y, &z), c.ok) << c.format << " " << c.line;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(!err.empty(), c.message) << c.format << ": " << err;
    if (c.message) {
      EXPECT_NE(err.find('q'), std::string::npos) << err;
    }
    if (c.ok) {
      EXPECT_EQ(x, c.x) << c.format;
      EXPECT_EQ(y, c.y) << c.format;
      EXPECT_EQ(z, c.z) << c.format;
    }
  }
}

// A header whose bounds are no numbers, or lie far beyond any survey, would
// leave the map nothing to show: such a file is listed with a warning and
// kept out of the map's extent, wherever it comes in the list.
TEST_F(Summaries, DamagedBoundsAreListedButKeptOutOfTheMap) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    std::vector<double> bounds;
  } cases[] = {{"no numbers", {nan, nan, 0, nan, nan, 0}},
               {"huge", {-1e300, 2000, 0, 1e300, 2010, 0}},
               {"infinite", {1000, -std::numeric_limits<double>::infinity(), 0, 1010, 2010, 0}}};
  for (const auto& c : cases) {
    for (bool bad_first : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (bad_first ? ", first" : ", second"));
      forget();
      LasBuilder bad = tile(5000, 5000);
      bad.bounds = c.bounds;
      const std::string bad_name = put("bad.las", bad), good_name = put("good.las", tile(1000, 2000));
      add(bad_first ? bad_name : good_name);
      add(bad_first ? good_name : bad_name);
      const int before = shown_message_count();
      load_summaries();
      ASSERT_EQ(summary_count, 2) << "both are listed";
      EXPECT_EQ(shown_message_count(), before + 1);
      EXPECT_NE(shown_message().find("'" + bad_name + "'"), std::string::npos) << shown_message();
      EXPECT_EQ(shown_message().rfind("WARNING", 0), 0u) << shown_message();
      EXPECT_EQ(bounds_min_x, 1000);
      EXPECT_EQ(bounds_max_x, 1010);
      EXPECT_EQ(bounds_min_y, 2000);
      EXPECT_EQ(bounds_max_y, 2010);
      EXPECT_NEAR(extent_x, 10, 1e-3);
      EXPECT_NEAR(extent_y, 10, 1e-3);
    }
  }
}

// A backslash is a character of the name, as the file system has it.
TEST(BaseName, CutsAtTheLastSeparator) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {{"/data/back\\slash.las", "back\\slash.las"}, {"/data/x/tile.laz", "tile.laz"}, {"tile.las", "tile.las"},
               {"dir/", ""}, {"/", "/"}, {"", ""}};
  for (auto c : cases) EXPECT_EQ(base_name(c.path), c.name) << c.path;
}

}  // namespace
