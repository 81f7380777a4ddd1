// Overlays and attribute tables: shapefile sets of polylines and polygons
// give their vertices and part breaks, again after a rewind, and the fields
// of their tables; text overlays; damaged shapefiles. Each set comes twice:
// written here from the format's layout, and written by an outside GIS tool
// (GDAL's ogr2ogr, whose ogrinfo also lists the fields it wrote).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include <array>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DbfTable.h"
#include "OverlayReader.h"
#include "ShapeFiles.h"
#include "TestKit.h"

namespace {

using Line = std::vector<std::array<double, 3>>;

// The polylines an overlay delivers, split where the flags say.
std::vector<Line> read_all(OverlayReader& r) {
  std::vector<Line> lines;
  while (r.next_point()) {
    if (r.starts_polyline) lines.emplace_back();
    if (lines.empty()) ADD_FAILURE() << "a point before any start";
    else lines.back().push_back({r.point[0], r.point[1], r.point[2]});
  }
  return lines;
}

// Two polylines with z and measures: "a" of one part, "b" of two.
const Line kA = {{0, 0, 1}, {10, 0, 2}, {10, 5, 3}}, kB1 = {{20, 0, 4}, {30, 0, 5}},
           kB2 = {{20, 5, 6}, {30, 5, 7}, {30, 9, 8}};

std::vector<shapes::Record> line_records() {
  auto points = [](std::initializer_list<Line> parts) {
    shapes::Record r;
    r.parts.clear();
    for (const Line& part : parts) {
      r.parts.push_back(int32_t(r.points.size()));
      for (const auto& p : part) r.points.push_back({p[0], p[1], p[2], 100 + p[2]});
    }
    return r;
  };
  return {points({kA}), points({kB1, kB2})};
}

// The same polylines and polygon as the GIS tool's source text.
const char* kSource = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"a","len":1.5,"n":3},
 "geometry":{"type":"LineString","coordinates":[[0,0,1],[10,0,2],[10,5,3]]}},
{"type":"Feature","properties":{"name":"b","len":2.25,"n":4},
 "geometry":{"type":"MultiLineString","coordinates":[[[20,0,4],[30,0,5]],[[20,5,6],[30,5,7],[30,9,8]]]}}]})";
const char* kPolygon = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"id":1},
 "geometry":{"type":"Polygon","coordinates":[[[0,0],[0,10],[10,10],[10,0],[0,0]],[[2,2],[4,2],[4,4],[2,4],[2,2]]]}}]})";

// The GIS tool's shapefile of the source text.
std::string tool_shapefile(const testkit::TempDir& dir, const char* source, const char* name,
                           const std::vector<std::string>& options) {
  testkit::writeFile(dir / "source.geojson", source);
  std::vector<std::string> argv = {"ogr2ogr", "-f", "ESRI Shapefile", (dir / name).string(),
                                   (dir / "source.geojson").string()};
  argv.insert(argv.end(), options.begin(), options.end());
  const testkit::RunResult r = testkit::run(argv);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return (dir / name).string();
}

// The shapefile holds "a" and "b" (flat without z) of that shape type, again after a rewind.
void expect_the_lines(const std::string& file, int type, bool keeps_z) {
  SCOPED_TRACE(file);
  auto flat = [](Line l) {
    for (auto& p : l) p[2] = 0;
    return l;
  };
  OverlayReader_shp r;
  ASSERT_TRUE(r.open(file.c_str(), false));
  EXPECT_EQ(r.shape_type, type);
  EXPECT_FALSE(r.closed_rings());
  const std::vector<Line> expected =
      keeps_z ? std::vector<Line>{kA, kB1, kB2} : std::vector<Line>{flat(kA), flat(kB1), flat(kB2)};
  EXPECT_EQ(read_all(r), expected);
  EXPECT_DOUBLE_EQ(r.bb_max[0], 30);
  ASSERT_TRUE(r.rewind());
  EXPECT_EQ(read_all(r), expected) << "after a rewind";
}

TEST(OverlayShp, ShapefileOverlaysGiveTheVerticesAndParts) {
  testkit::TempDir dir;
  struct Case {
    const char* name;
    int32_t type;
    bool with_m, keeps_z;
    std::vector<std::string> tool_options;
  } cases[] = {
      {"lines.shp", 3, false, false, {"-dim", "XY"}},
      {"lines_z.shp", 13, false, true, {}},
      {"lines_m.shp", 23, true, false, {"-nlt", "LINESTRINGM"}},
      {"lines_zm.shp", 13, true, true, {"-nlt", "LINESTRINGZM"}},
  };
  for (const Case& c : cases) {
    shapes::Options o;
    o.z_with_m = c.with_m;
    expect_the_lines(shapes::write(dir / c.name, c.type, line_records(), {}, {}, o), c.type, c.keeps_z);
    expect_the_lines(tool_shapefile(dir, kSource, (std::string("tool_") + c.name).c_str(), c.tool_options), c.type,
                     c.keeps_z);
  }
}

// The outer ring clockwise, the hole counter-clockwise.
TEST(OverlayShp, APolygonWithAHoleGivesTwoClosedRings) {
  testkit::TempDir dir;
  shapes::Record area;
  area.parts = {0, 5};
  area.points = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}};
  for (const std::string& file :
       {shapes::write(dir / "area.shp", 5, {area}), tool_shapefile(dir, kPolygon, "tool_area.shp", {})}) {
    SCOPED_TRACE(file);
    OverlayReader_shp r;
    ASSERT_TRUE(r.open(file.c_str(), false));
    EXPECT_EQ(r.shape_type, 5);
    EXPECT_TRUE(r.closed_rings());
    const std::vector<Line> rings = read_all(r);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].size(), 5u);
    EXPECT_EQ(rings[1].size(), 5u);
    EXPECT_DOUBLE_EQ(rings[1][0][0] + rings[1][2][0], 6) << "the hole";
  }
}

// The fields: as written here, and as the GIS tool lists those it wrote.
TEST(OverlayShp, AttributeTableHasTheFieldsWritten) {
  testkit::TempDir dir;
  const std::vector<shapes::Field> fields = {{"name", 'C', 80, 0}, {"len", 'N', 24, 15}, {"n", 'N', 10, 0}};
  const std::string ours =
      shapes::write(dir / "attr.shp", 13, line_records(), fields, {{"a", "1.5", "3"}, {"b", "2.25", "4"}});
  const std::string tools = tool_shapefile(dir, kSource, "tool_attr.shp", {});
  const testkit::RunResult info = testkit::run({"ogrinfo", "-so", tools, "tool_attr"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  std::vector<shapes::Field> listed;
  const std::regex field(R"(^(\w+): \w+ \((\d+)\.(\d+)\)$)");
  std::smatch m;
  std::istringstream lines(info.out);
  for (std::string line; std::getline(lines, line);)
    if (std::regex_match(line, m, field)) listed.push_back({m[1], 'N', uint8_t(std::stoi(m[2])), uint8_t(std::stoi(m[3]))});
  ASSERT_EQ(listed.size(), 3u) << info.out;
  for (const auto& [file, expected] : {std::pair{ours, fields}, std::pair{tools, listed}}) {
    SCOPED_TRACE(file);
    OverlayReader_shp r;
    ASSERT_TRUE(r.open(file.c_str(), true));
    ASSERT_NE(r.attributes, nullptr);
    const DbfTable& t = *r.attributes;
    EXPECT_EQ(t.header_length, 32 + 3 * 32 + 1);
    ASSERT_EQ(t.field_count, 3);
    int record_length = 0;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_STREQ(t.fields[i].name, expected[i].name.c_str());
      EXPECT_EQ(t.fields[i].length, expected[i].length);
      EXPECT_EQ(t.fields[i].decimals, expected[i].decimals);
      record_length += expected[i].length;
    }
    EXPECT_EQ(t.record_length, record_length);
  }
}

TEST(DbfTable, RefusesNamesAndHeadersItCannotUse) {
  testkit::TempDir dir;
  DbfTable t;
  EXPECT_FALSE(t.open((dir / "noending").c_str())) << "no three-letter ending";
  EXPECT_FALSE(t.open((dir / "missing.shp").c_str()));
  // A header length below 33 holds no terminator.
  std::string header(32, '\0');
  header[8] = 20;
  testkit::writeFile(dir / "short.dbf", header);
  EXPECT_FALSE(t.open((dir / "short.shp").c_str()));
  // An 11-character name keeps its terminator.
  std::string full(32, '\0');
  full[8] = 65;
  std::string descriptor(32, '\0');
  std::memcpy(descriptor.data(), "ELEVENCHARS", 11);
  descriptor[16] = 7;
  descriptor[17] = 2;
  testkit::writeFile(dir / "full.dbf", full + descriptor + "\r");
  ASSERT_TRUE(t.open((dir / "full.shp").c_str()));
  EXPECT_STREQ(t.fields[0].name, "ELEVENCHARS");
  EXPECT_EQ(t.record_length, 7);
  t.close();
  EXPECT_EQ(t.current_record, -1);
  EXPECT_EQ(t.field_count, 0);
}

TEST(OverlayText, BlankLinesSeparatePolylines) {
  testkit::TempDir dir;
  const std::string long_comment(5000, '#');
  testkit::writeFile(dir / "o.txt", long_comment + "\n1 2\n3,4,5\n\n6\t7\n" + long_comment + "\n8 9 10");
  OverlayReader_txt r;
  ASSERT_TRUE(r.open((dir / "o.txt").c_str()));
  const std::vector<Line> expected = {{{1, 2, 0}, {3, 4, 5}}, {{6, 7, 0}}, {{8, 9, 10}}};
  EXPECT_EQ(read_all(r), expected);
  EXPECT_DOUBLE_EQ(r.bb_max[2], 10);
  ASSERT_TRUE(r.rewind());
  EXPECT_EQ(read_all(r), expected);
  EXPECT_FALSE(OverlayReader_txt().open((dir / "none.txt").c_str()));
}

// An overlay is read when it is opened: a redraw after the file changed or
// went still draws what was read, and a file over the bound is refused with
// a message, whatever its kind.
TEST(OverlayText, ReadOnceAtOpenAndBounded) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "o.txt", "1 2\n3 4\n");
  OverlayReader_txt r;
  ASSERT_TRUE(r.open((dir / "o.txt").c_str()));
  const std::vector<Line> expected = {{{1, 2, 0}, {3, 4, 0}}};
  testkit::writeFile(dir / "o.txt", "50 60\n");
  ASSERT_TRUE(r.rewind());
  EXPECT_EQ(read_all(r), expected) << "the file changed after the open";
  std::filesystem::remove(dir / "o.txt");
  ASSERT_TRUE(r.rewind());
  EXPECT_EQ(read_all(r), expected) << "the file went after the open";

  testkit::writeFile(dir / "big.txt", "1 2\n3 4\n");
  testkit::writeFile(dir / "big.shp", std::string(100, '\0'));
  for (const char* name : {"big.txt", "big.shp"}) {
    SCOPED_TRACE(name);
    OverlayReader_txt txt;
    OverlayReader_shp shp;
    OverlayReader& o = name[4] == 't' ? static_cast<OverlayReader&>(txt) : shp;
    o.size_limit = 7;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(name[4] == 't' ? txt.open((dir / name).c_str()) : shp.open((dir / name).c_str(), false));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("larger than 7 bytes"), std::string::npos);
  }
}

TEST(OverlayShp, DamagedRecordsFailWithoutHugeAllocations) {
  testkit::TempDir dir;
  auto be = [](int32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  auto le = [](auto v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
  std::string header = be(9994) + std::string(20, '\0') + be(50) + le(int32_t(1000)) + le(int32_t(3));
  for (int i = 0; i < 8; ++i) header += le(0.0);
  // A record claiming a billion points in 28 words of content.
  const std::string record =
      be(1) + be(28) + le(int32_t(3)) + std::string(32, '\0') + le(int32_t(1)) + le(int32_t(1000000000)) + le(int32_t(0));
  testkit::writeFile(dir / "bad.shp", header + record);
  OverlayReader_shp r;
  ASSERT_TRUE(r.open((dir / "bad.shp").c_str(), false));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(r.next_point());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("does not fit"), std::string::npos);
  testkit::writeFile(dir / "point.shp", header.substr(0, 32) + le(int32_t(1)) + header.substr(36));
  EXPECT_FALSE(OverlayReader_shp().open((dir / "point.shp").c_str(), false)) << "points are no overlay";
}

// Record lengths below the shape type's 2 words, past the end of the file or
// with the sign bit set are refused before anything is allocated; the fuzz
// seeds (one found a length of 0x80000000 that wrapped) are read through.
TEST(OverlayShp, RecordLengthsThatCannotFitAreRefused) {
  testkit::TempDir dir;
  auto be = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  auto le = [](auto v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
  std::string header = be(9994) + std::string(20, '\0') + be(94) + le(int32_t(1000)) + le(int32_t(3));
  for (int i = 0; i < 8; ++i) header += le(0.0);
  // One part of two points: 2 + 16 + 2 + 2 + 2 + 16 = 40 words of content.
  const std::string content = le(int32_t(3)) + std::string(32, '\0') + le(int32_t(1)) + le(int32_t(2)) +
                              le(int32_t(0)) + le(0.0) + le(0.0) + le(1.0) + le(1.0);
  for (uint32_t length : {0x80000000u, 0xFFFFFFFCu, 0u, 1u, 41u, 1000u, 0x7FFFFFFFu}) {
    testkit::writeFile(dir / "r.shp", header + be(1) + be(length) + content);
    OverlayReader_shp r;
    ASSERT_TRUE(r.open((dir / "r.shp").c_str(), false));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.next_point()) << length;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("does not fit"), std::string::npos) << length;
  }
  testkit::writeFile(dir / "r.shp", header + be(1) + be(40) + content);
  OverlayReader_shp good;
  ASSERT_TRUE(good.open((dir / "r.shp").c_str(), false));
  EXPECT_EQ(read_all(good), (std::vector<Line>{{{0, 0, 0}, {1, 1, 0}}}));

  for (const auto& seed : std::filesystem::directory_iterator(OVERLAY_SHP_SEEDS)) {
    OverlayReader_shp r;
    testing::internal::CaptureStderr();
    if (r.open(seed.path().c_str(), false))
      for (int i = 0; i < 1000000 && r.next_point(); ++i) {
      }
    testing::internal::GetCapturedStderr();
  }
}

// Runs `body` with standard input reading from a pipe that a second thread
// fills with `bytes` and then closes, as when a program's output is piped in.
template <class Body>
void with_piped_stdin(const std::string& bytes, Body body) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const int saved = ::dup(0);
  ASSERT_EQ(::dup2(fds[0], 0), 0);
  ::close(fds[0]);
  std::clearerr(stdin);
  std::thread writer([&] {
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(fds[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    ::close(fds[1]);
  });
  body();
  // A reader that stopped early: what is left in the pipe goes, so the writer ends.
  char sink[4096];
  while (::read(0, sink, sizeof sink) > 0) {
  }
  writer.join();
  ::dup2(saved, 0);
  ::close(saved);
  std::clearerr(stdin);
}

// Without a name the overlay is read from standard input, without
// attributes: from a pipe, which cannot seek, read once and drawn again and
// again as the map redraws; and no more of it than the bound.
TEST(OverlayShp, ReadsStandardInputWithoutAName) {
  auto be = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  auto le = [](auto v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
  std::string file = be(9994) + std::string(20, '\0') + be(94) + le(int32_t(1000)) + le(int32_t(3));
  for (int i = 0; i < 8; ++i) file += le(0.0);
  file += be(1) + be(40) + le(int32_t(3)) + std::string(32, '\0') + le(int32_t(1)) + le(int32_t(2)) +
          le(int32_t(0)) + le(2.5) + le(3.5) + le(4.5) + le(5.5);
  const std::vector<Line> line = {{{2.5, 3.5, 0}, {4.5, 5.5, 0}}};
  with_piped_stdin(file, [&] {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OverlayReader_shp().open(nullptr, true));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("standard input"), std::string::npos);
  });
  with_piped_stdin(file, [&] {
    OverlayReader_shp r;
    ASSERT_TRUE(r.open(nullptr, false));
    EXPECT_EQ(read_all(r), line);
    for (int redraw = 0; redraw < 2; ++redraw) {
      ASSERT_TRUE(r.rewind()) << "redraw " << redraw;
      EXPECT_EQ(read_all(r), line) << "redraw " << redraw;
    }
  });
  // One byte over the bound is refused with a message, and nothing is kept.
  with_piped_stdin(file, [&] {
    OverlayReader_shp r;
    r.size_limit = int64_t(file.size()) - 1;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.open(nullptr, false));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("larger than"), std::string::npos);
    EXPECT_FALSE(r.rewind());
  });
  with_piped_stdin(file, [&] {
    OverlayReader_shp r;
    r.size_limit = int64_t(file.size());
    EXPECT_TRUE(r.open(nullptr, false)) << "exactly the bound";
  });
  EXPECT_NE(::fcntl(0, F_GETFD), -1) << "standard input stays open";
}

}  // namespace
