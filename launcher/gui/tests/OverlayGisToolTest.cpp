// Overlays and attribute tables against files that an outside GIS tool
// (GDAL's ogr2ogr and ogrinfo, from scripts/packages.txt) writes: the
// source's vertices and part breaks, again after a rewind, and the fields the
// tool reports. OverlayReaderTest covers the damaged and hand-made cases.
#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "DbfTable.h"
#include "OverlayReader.h"
#include "TestKit.h"

// A namespace of its own: the file may share a batch with OverlayReaderTest.
namespace overlay_gis_tool {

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

const char* kSource = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"a","len":1.5,"n":3},
 "geometry":{"type":"LineString","coordinates":[[0,0,1],[10,0,2],[10,5,3]]}},
{"type":"Feature","properties":{"name":"b","len":2.25,"n":4},
 "geometry":{"type":"MultiLineString","coordinates":[[[20,0,4],[30,0,5]],[[20,5,6],[30,5,7],[30,9,8]]]}}]})";

const char* kPolygon = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"id":1},
 "geometry":{"type":"Polygon","coordinates":[[[0,0],[0,10],[10,10],[10,0],[0,0]],[[2,2],[4,2],[4,4],[2,4],[2,2]]]}}]})";

struct GisTool : ::testing::Test {
  testkit::TempDir dir;
  std::string shapefile(const char* source, const char* name, std::vector<std::string> options) {
    testkit::writeFile(dir / "source.geojson", source);
    std::vector<std::string> argv = {"ogr2ogr", "-f", "ESRI Shapefile", (dir / name).string(),
                                     (dir / "source.geojson").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    const testkit::RunResult r = testkit::run(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return (dir / name).string();
  }
};

TEST_F(GisTool, ShapefileOverlaysGiveTheSourcesVerticesAndParts) {
  const Line a = {{0, 0, 1}, {10, 0, 2}, {10, 5, 3}}, b1 = {{20, 0, 4}, {30, 0, 5}},
             b2 = {{20, 5, 6}, {30, 5, 7}, {30, 9, 8}};
  auto flat = [](Line l) {
    for (auto& p : l) p[2] = 0;
    return l;
  };
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int type;
    bool keeps_z;
  } cases[] = {
      {"lines.shp", {"-dim", "XY"}, 3, false},
      {"lines_z.shp", {}, 13, true},
      {"lines_m.shp", {"-nlt", "LINESTRINGM"}, 23, false},
      {"lines_zm.shp", {"-nlt", "LINESTRINGZM"}, 13, true},
  };
  for (const Case& c : cases) {
    const std::string file = shapefile(kSource, c.name, c.options);
    OverlayReader_shp r;
    ASSERT_TRUE(r.open(file.c_str(), false)) << c.name;
    EXPECT_EQ(r.shape_type, c.type) << c.name;
    EXPECT_FALSE(r.closed_rings());
    const std::vector<Line> expected =
        c.keeps_z ? std::vector<Line>{a, b1, b2} : std::vector<Line>{flat(a), flat(b1), flat(b2)};
    EXPECT_EQ(read_all(r), expected) << c.name;
    EXPECT_DOUBLE_EQ(r.bb_max[0], 30);
    ASSERT_TRUE(r.rewind());
    EXPECT_EQ(read_all(r), expected) << c.name << " after a rewind";
  }
}

TEST_F(GisTool, APolygonWithAHoleGivesTwoClosedRings) {
  OverlayReader_shp r;
  ASSERT_TRUE(r.open(shapefile(kPolygon, "area.shp", {}).c_str(), false));
  EXPECT_EQ(r.shape_type, 5);
  EXPECT_TRUE(r.closed_rings());
  const std::vector<Line> rings = read_all(r);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0].size(), 5u);
  EXPECT_EQ(rings[1].size(), 5u);
  EXPECT_DOUBLE_EQ(rings[1][0][0] + rings[1][2][0], 6) << "the hole";
}

TEST_F(GisTool, AttributeTableHasTheFieldsTheToolReports) {
  const std::string file = shapefile(kSource, "attr.shp", {});
  const testkit::RunResult info = testkit::run({"ogrinfo", "-so", file, "attr"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  std::vector<std::tuple<std::string, int, int>> reported;
  const std::regex field(R"(^(\w+): \w+ \((\d+)\.(\d+)\)$)");
  std::smatch m;
  std::istringstream lines(info.out);
  for (std::string line; std::getline(lines, line);)
    if (std::regex_match(line, m, field)) reported.emplace_back(m[1], std::stoi(m[2]), std::stoi(m[3]));
  ASSERT_EQ(reported.size(), 3u);

  OverlayReader_shp r;
  ASSERT_TRUE(r.open(file.c_str(), true));
  ASSERT_NE(r.attributes, nullptr);
  const DbfTable& t = *r.attributes;
  EXPECT_EQ(t.header_length, 32 + 3 * 32 + 1);
  ASSERT_EQ(t.field_count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(t.fields[size_t(i)].name, std::get<0>(reported[size_t(i)]).c_str());
    EXPECT_EQ(t.fields[size_t(i)].length, std::get<1>(reported[size_t(i)]));
    EXPECT_EQ(t.fields[size_t(i)].decimals, std::get<2>(reported[size_t(i)]));
  }
}

}  // namespace overlay_gis_tool
