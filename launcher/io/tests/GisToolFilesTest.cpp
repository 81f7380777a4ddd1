// Rasters and shapefiles written by an outside GIS tool (GDAL's programs, from
// scripts/packages.txt): the readers must give exactly the cells and
// coordinates the tool lists for them. The byte-level fixtures of
// GridAndPointFilesTest cover the damaged cases; these check that our reading
// of each format agrees with software that is not ours.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FormatFixtures.h"
#include "PointReader_asc.h"
#include "PointReader_bil.h"
#include "PointReader_shp.h"
#include "ReaderSupport.h"

// A namespace of its own: the file shares a batch with GridAndPointFilesTest.
namespace gis_tool_files {

struct Cell {
  double x, y, z;
};

// A failed ASSERT leaves only this helper, not the calling test, which goes on and then fails at
// whatever needed the command's output.
void run_ok(const std::vector<std::string>& command) {
  auto result = testkit::run(command);
  ASSERT_EQ(result.exitCode, 0) << command[0] << ": " << result.err;
}

// Band 1 as GDAL lists it, without the no-data cells.
std::vector<Cell> gdal_cells(const std::string& raster, const testkit::TempDir& dir, double no_data) {
  std::string xyz = (dir / "list.xyz").string();
  // The XYZ format lists one "x y z" line per cell, with the cell centre as x and y, row by row
  // from the top.
  run_ok({"gdal_translate", "-q", "-of", "XYZ", "-b", "1", raster, xyz});
  std::vector<Cell> out;
  std::istringstream in(testkit::readFile(xyz));
  Cell c;
  while (in >> c.x >> c.y >> c.z)
    if (c.z != no_data) out.push_back(c);
  return out;
}

// Reads the open reader to its end and compares by position, so the reader must deliver the cells
// in GDAL's order as well as with the same values.
template <class Reader>
void expect_same_cells(Reader& reader, const std::vector<Cell>& expected, const std::string& what) {
  std::vector<Cell> got;
  while (reader.read_point()) got.push_back({reader.point.get_x(), reader.point.get_y(), reader.point.get_z()});
  // Fatal, because the loop below uses the same index for both lists.
  ASSERT_EQ(got.size(), expected.size()) << what;
  ASSERT_FALSE(expected.empty());
  // Rounding z to the nearest step moves it by at most half a step, such as 0.005 for a scale of
  // 0.01; the rest allows for floating-point noise.
  double half_step = reader.header.z_scale_factor / 2 + 1e-9;
  for (size_t i = 0; i < got.size(); i++) {
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-6) << what << " cell " << i;
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-6) << what << " cell " << i;
    EXPECT_NEAR(got[i].z, expected[i].z, half_step) << what << " cell " << i;
  }
}

// A 23 x 17 grid of values from 1 to 200 with decimals and a few no-data
// cells, as an ASCII grid for GDAL to convert.
std::string source_grid(const testkit::TempDir& dir) {
  std::ostringstream g;
  g << "ncols 23\nnrows 17\nxllcorner 431000.5\nyllcorner 5210000\ncellsize 2.5\nNODATA_value 250\n";
  for (int r = 0; r < 17; r++) {
    // Cells 5, 42, 79 and so on become no-data, 11 of the 391. The others stay from 1 to below
    // 200, so 250 cannot be a real value and still fits in a byte. Row 10, column 10 gives 137 +
    // 73 = 210, which wraps to 11 and becomes 12.
    for (int c = 0; c < 23; c++) g << ((r * 23 + c) % 37 == 5 ? 250.0 : 1 + std::fmod(r * 13.7 + c * 7.3, 199)) << " ";
    g << "\n";
  }
  return fixtures::write(dir, "source.asc", g.str());
}


TEST(GisToolFiles, BilRastersOfEverySampleKind) {
  testkit::TempDir dir;
  std::string source = source_grid(dir);
  for (const char* type : {"Byte", "Int16", "UInt16", "Int32", "UInt32", "Float32"}) {
    for (int bands : {1, 3}) {
      std::string what = std::string(type) + " x" + std::to_string(bands);
      std::string bil = (dir / "r.bil").string();
      std::vector<std::string> command = {"gdal_translate", "-q", "-of", "EHdr", "-ot", type};
      // All three output bands come from band 1, but the second is scaled in reverse, so 12
      // becomes 188. A reader that takes samples from the wrong place in a row then gives values
      // that differ.
      if (bands == 3) command.insert(command.end(), {"-b", "1", "-b", "1", "-b", "1", "-scale_2", "0", "200", "200", "0"});
      command.insert(command.end(), {source, bil});
      run_ok(command);
      PointReader_bil reader;
      CollectingSink sink;
      reader.set_message_sink(&sink);
      ASSERT_TRUE(reader.open(bil.c_str())) << what;
      // The expected cells are listed from the converted raster, not from the source grid, so
      // decimals lost in the integer types are lost on both sides.
      expect_same_cells(reader, gdal_cells(bil, dir, 250), what);
      EXPECT_TRUE(sink.errors.empty()) << what;
    }
  }
}

TEST(GisToolFiles, AsciiGrids) {
  testkit::TempDir dir;
  std::string source = source_grid(dir);
  for (const char* type : {"Float32", "Int16"}) {
    std::string asc = (dir / "g.asc").string();
    run_ok({"gdal_translate", "-q", "-of", "AAIGrid", "-ot", type, source, asc});
    PointReader_asc reader;
    ASSERT_TRUE(reader.open(asc.c_str())) << type;
    // As above, the list comes from the converted file, so the Int16 round compares whole numbers.
    expect_same_cells(reader, gdal_cells(asc, dir, 250), type);
  }
}

TEST(GisToolFiles, PointShapefiles) {
  testkit::TempDir dir;
  std::vector<Cell> points = {{431000.25, 5210000.5, 12.75}, {431010, 5210003.125, -3.5}, {431020.5, 5210010, 0}};
  struct {
    const char* type;
    // The z flag is false for the M kinds: their third number is a measure, and the reader's z
    // must then be 0.
    bool multi, z;
  } cases[] = {{"POINT", false, false},     {"POINTZ", false, true},     {"POINTM", false, false},
               {"MULTIPOINT", true, false}, {"MULTIPOINTZ", true, true}, {"MULTIPOINTM", true, false}};
  for (auto& c : cases) {
    std::ostringstream csv;
    csv.precision(12);
    csv << "id,WKT\n";
    std::string kind = std::string(c.type).find("Z") != std::string::npos ? " Z" : std::string(c.type).back() == 'M' ? " M" : "";
    auto coordinates = [&](const Cell& p) {
      std::ostringstream s;
      // The default of six significant digits would write 5210003.125 as 5.21e+06 and lose the
      // position.
      s.precision(12);
      s << p.x << " " << p.y << (kind.empty() ? "" : " " + std::to_string(p.z));
      return s.str();
    };
    if (c.multi) {
      // One record holds all the points here, while the other branch writes one record per point.
      // The quotes keep the commas of the geometry inside one CSV field.
      csv << "1,\"MULTIPOINT" << kind << " (";
      for (size_t i = 0; i < points.size(); i++) csv << (i ? "," : "") << "(" << coordinates(points[i]) << ")";
      csv << ")\"\n";
    } else {
      for (size_t i = 0; i < points.size(); i++) csv << i << ",\"POINT" << kind << " (" << coordinates(points[i]) << ")\"\n";
    }
    std::string source = fixtures::write(dir, "points.csv", csv.str());
    std::string shp = (dir / "points.shp").string();
    // -overwrite is needed because points.shp is still there from the round before, and -nlt fixes
    // the shape type instead of leaving it to be derived from the input.
    run_ok({"ogr2ogr", "-q", "-overwrite", "-f", "ESRI Shapefile", "-nlt", c.type, shp, source});
    PointReader_shp reader;
    CollectingSink sink;
    reader.set_message_sink(&sink);
    ASSERT_TRUE(reader.open(shp.c_str())) << c.type;
    // The points must come back one at a time in the order written, whether they share a record or
    // not.
    for (const Cell& p : points) {
      ASSERT_TRUE(reader.read_point()) << c.type;
      EXPECT_NEAR(reader.point.get_x(), p.x, 0.005) << c.type;
      EXPECT_NEAR(reader.point.get_y(), p.y, 0.005) << c.type;
      EXPECT_NEAR(reader.point.get_z(), c.z ? p.z : 0.0, 0.005) << c.type;
    }
    // No fourth point may follow, which a miscounted multipoint record could otherwise produce.
    EXPECT_FALSE(reader.read_point()) << c.type;
    EXPECT_TRUE(sink.errors.empty() && sink.warnings.empty()) << c.type;
  }
}

}  // namespace gis_tool_files
