// What an outside GIS tool (GDAL's ogr2ogr and ogrinfo, from
// scripts/packages.txt) makes of our files, and what we make of its files.
// The byte-level fixtures of InputsTest cover the damaged cases; these check
// that our reading and writing of each format agree with software not ours.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TestKit.h"

namespace {

class GisTool : public ::testing::Test {
 protected:
  // Writes the WKT rows as a shapefile through ogr2ogr with the given options.
  std::string shapefile(const std::string& name, const std::vector<std::string>& wkt,
                        const std::vector<std::string>& options) {
    std::string csv = "WKT,id\n";
    for (size_t i = 0; i < wkt.size(); i++) csv += "\"" + wkt[i] + "\"," + std::to_string(i + 1) + "\n";
    const std::string source = (dir / (name + ".csv")).string(), shp = (dir / (name + ".shp")).string();
    testkit::writeFile(source, csv);
    std::vector<std::string> argv = {"ogr2ogr", "-f", "ESRI Shapefile", shp, source,
                                     "-oo", "GEOM_POSSIBLE_NAMES=WKT", "-oo", "KEEP_GEOM_COLUMNS=NO"};
    argv.insert(argv.end(), options.begin(), options.end());
    const auto r = testkit::run(argv);
    EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err;
    return shp;
  }
  testkit::TempDir dir;
};

TEST_F(GisTool, OpensOurShapefileAndKml) {
  // two polylines, the second a ring, around a real-world offset
  testkit::writeFile(dir / "in.sla",
                     "# offset_d 350000 5800000 100\n"
                     "v 0 0 0\nv 10 0 1\nl 1 2\nv 10 10 2\nl -2 -1\nx 1\n"
                     "v 20 20 0\nv 30 20 0\nl 4 5\nv 30 30 0\nl -2 6\nl -1 -3\n");
  struct Case {
    const char* file;
    std::vector<std::string> expected;
  } cases[] = {
      {"out.shp",
       {"Feature Count: 2", "LINESTRING ZM (350010 5800010 102 0,350010 5800000 102 0,350000 5800000 102 0)",
        "LINESTRING ZM (350020 5800020 100 0,350030 5800020 100 0,350030 5800030 100 0,350020 5800020 100 "
        "0)"}},
      // one placemark holds every polyline
      {"out.kml",
       {"Feature Count: 1", "Name (String) = Elevation Contours",
        "MULTILINESTRING Z ((350010 5800010 102,350010 5800000 101,350000 5800000 100),"
        "(350020 5800020 100,350030 5800020 100,350030 5800030 100,350020 5800020 100))"}}};
  for (const Case& c : cases) {
    std::string out = (dir / c.file).string();
    auto r = testkit::run({OSTVALE_EXE, "-i", (dir / "in.sla").string(), "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto info = testkit::run({"ogrinfo", "-ro", "-al", out});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(info.err, "") << c.file;
    for (const std::string& e : c.expected)
      EXPECT_NE(info.out.find(e), std::string::npos) << e << "\n" << info.out;
  }
}

// Polylines in their plain, Z and M forms: the collinear vertex (1,0) goes,
// every other one is a bend or an end; z comes only from the Z form.
TEST_F(GisTool, ReadsItsPolylineShapefiles) {
  const std::vector<std::string> lines = {"LINESTRING Z (0 0 1,1 0 1,2 0 1,2 5 1)",
                                          "MULTILINESTRING Z ((10 10 2,20 10 2),(30 30 3,30 40 3,40 40 3))"};
  struct {
    const char* name;
    std::vector<std::string> options;
    bool z;
  } const cases[] = {{"plain", {"-dim", "XY"}, false},
                     {"z", {}, true},
                     {"m", {"-dim", "XYM", "-nlt", "MULTILINESTRINGM"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shp = shapefile(c.name, lines, c.options);
    auto r = testkit::run({OSTVALE_EXE, "-i", shp, "-opoly"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const double xy[8][2] = {{2, 0}, {0, 0}, {2, 5}, {10, 10}, {20, 10}, {30, 40}, {30, 30}, {40, 40}};
    const int z[8] = {1, 1, 1, 2, 2, 3, 3, 3};
    std::string expected = "8 3 0 0\n";
    for (int i = 0; i < 8; i++) {
      char line[100];
      std::snprintf(line, sizeof line, "%d %f %f %f\n", i, xy[i][0], xy[i][1], c.z ? double(z[i]) : 0.0);
      expected += line;
    }
    expected += "5 0\n0 0 1\n1 0 2\n2 3 4\n3 5 6\n4 5 7\n";
    EXPECT_EQ(r.out, expected);
  }
}

// A polygon's rings read as the same rings that the tool itself turns into
// polylines, in the plain, Z and M forms.
TEST_F(GisTool, ReadsItsPolygonShapefilesAsTheirRings) {
  const std::string polygon = "POLYGON Z ((0 0 4,0 10 4,10 10 5,10 0 5,0 0 4),(2 2 6,4 2 6,4 4 7,2 2 6))";
  struct {
    const char* name;
    std::vector<std::string> options;
    const char* lines;
  } const cases[] = {{"plain", {"-dim", "XY"}, "MULTILINESTRING"},
                     {"z", {}, "MULTILINESTRINGZ"},
                     {"m", {"-dim", "XYM"}, "MULTILINESTRINGM"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string area = shapefile(std::string("area_") + c.name, {polygon}, c.options);
    const std::string rings = (dir / (std::string("rings_") + c.name + ".shp")).string();
    const auto converted = testkit::run({"ogr2ogr", "-f", "ESRI Shapefile", "-nlt", c.lines, rings, area});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    auto from_polygon = testkit::run({OSTVALE_EXE, "-i", area, "-opoly"});
    auto from_rings = testkit::run({OSTVALE_EXE, "-i", rings, "-opoly"});
    EXPECT_EQ(from_polygon.exitCode, 0) << from_polygon.err;
    EXPECT_EQ(from_rings.exitCode, 0) << from_rings.err;
    EXPECT_EQ(from_polygon.out.rfind("9 3 0 0\n", 0), 0u) << from_polygon.out;
    EXPECT_EQ(from_polygon.out, from_rings.out);
  }
}

}  // namespace
