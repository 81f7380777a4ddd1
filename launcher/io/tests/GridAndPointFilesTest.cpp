// Whole rasters and point shapefiles written here from the layouts their
// formats publish, and the same written by an outside GIS tool (GDAL's
// programs): the readers give exactly the cells and points written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "FormatFixtures.h"
#include "PointReader_asc.h"
#include "PointReader_bil.h"
#include "PointReader_shp.h"
#include "ReaderSupport.h"
#include "ShapeFiles.h"

namespace {

struct Cell {
  double x, y, z;
};

// Drains the reader and compares cells in the order they come, so the right cells in another row
// order fail too. The sizes must match first because the loop indexes both lists. A failed ASSERT
// leaves this helper, not the calling test.
template <class Reader>
void expect_same_cells(Reader& reader, const std::vector<Cell>& expected, const std::string& what) {
  std::vector<Cell> got;
  while (reader.read_point())
    got.push_back({reader.point.get_x(), reader.point.get_y(), reader.point.get_z()});
  ASSERT_EQ(got.size(), expected.size()) << what;
  // Two empty lists would pass the size check and prove nothing.
  ASSERT_FALSE(expected.empty());
  // A value kept as a whole number of z steps is off by at most half a step: a z scale of 0.01
  // allows 0.005. The small extra absorbs floating point noise.
  double half_step = reader.header.z_scale_factor / 2 + 1e-9;
  for (size_t i = 0; i < got.size(); i++) {
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-6) << what << " cell " << i;
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-6) << what << " cell " << i;
    EXPECT_NEAR(got[i].z, expected[i].z, half_step) << what << " cell " << i;
  }
}

// A 23 x 17 grid of values from 1 to 200 with decimals and a few no-data
// cells (250), its lower-left corner at (431000.5, 5210000), cells 2.5 wide.
constexpr int kCols = 23, kRows = 17;
// The no-data value lies above the grid's values and still fits an unsigned byte, so the 8-bit
// rasters can hold it.
constexpr double kLeft = 431000.5, kBottom = 5210000, kCell = 2.5, kNoData = 250;

// Cells are counted row by row, and each 37th from number 5 on is no-data: column 5 of row 0, then
// number 42, which is column 19 of row 1. Elsewhere fmod keeps the sum below 199: row 2, column 3
// gives 27.4 + 21.9 = 49.3, so the value is 50.3.
double source_value(int row, int col) {
  return (row * kCols + col) % 37 == 5 ? kNoData : 1 + std::fmod(row * 13.7 + col * 7.3, 199);
}

// The grid's cells from the top row down, as the sample kind holds them,
// without the no-data cells.
std::vector<Cell> expected_cells(bool integer) {
  std::vector<Cell> out;
  for (int r = 0; r < kRows; r++)
    for (int c = 0; c < kCols; c++) {
      double v = source_value(r, c);
      if (v == kNoData) continue;
      // Points are cell centres, and row 0 is the top row, so y falls as r grows: the first cell
      // is at x 431001.75 and y 5210000 + 16.5 * 2.5 = 5210041.25.
      out.push_back(
          {kLeft + (c + 0.5) * kCell, kBottom + (kRows - r - 0.5) * kCell, integer ? std::round(v) : v});
    }
  return out;
}

// --- the same formats written by an outside GIS tool (GDAL's programs): our
// readers give exactly the cells and points the tool lists for them.

void run_ok(const std::vector<std::string>& command) {
  auto result = testkit::run(command);
  ASSERT_EQ(result.exitCode, 0) << command[0] << ": " << result.err;
}

// Band 1 as the tool lists it, without the no-data cells.
std::vector<Cell> tool_cells(const std::string& raster, const testkit::TempDir& dir) {
  std::string xyz = (dir / "list.xyz").string();
  run_ok({"gdal_translate", "-q", "-of", "XYZ", "-b", "1", raster, xyz});
  std::vector<Cell> out;
  std::istringstream in(testkit::readFile(xyz));
  Cell c;
  // The tool lists one cell centre and its value per line from the top row down, the order in
  // which expect_same_cells compares.
  while (in >> c.x >> c.y >> c.z)
    if (c.z != kNoData) out.push_back(c);
  return out;
}

// The grid as an ASCII grid for the tool to convert.
std::string source_grid(const testkit::TempDir& dir) {
  std::ostringstream g;
  // Seventeen digits bring each double back unchanged; the default six would lose the half in
  // 431000.5.
  g.precision(17);
  g << "ncols " << kCols << "\nnrows " << kRows << "\nxllcorner " << kLeft << "\nyllcorner " << kBottom
    << "\ncellsize " << kCell << "\nNODATA_value " << kNoData << "\n";
  for (int r = 0; r < kRows; r++) {
    for (int c = 0; c < kCols; c++) g << source_value(r, c) << " ";
    g << "\n";
  }
  return fixtures::write(dir, "source.asc", g.str());
}

}  // namespace

// The grid as a BIL raster of each sample kind, alone and as band 1 of three
// (band 2 the grid upside down, band 3 its negation), with the full header
// that the format describes.
TEST(GridFiles, BilRastersOfEverySampleKind) {
  testkit::TempDir dir;
  struct {
    const char* pixel;
    int bits;
    bool integer;
  } kinds[] = {{"UNSIGNEDINT", 8, true}, {"SIGNEDINT", 16, true},   {"UNSIGNEDINT", 16, true},
               {"SIGNEDINT", 32, true},  {"UNSIGNEDINT", 32, true}, {"FLOAT", 32, false}};
  for (const auto& k : kinds) {
    for (int bands : {1, 3}) {
      const std::string what =
          std::string(k.pixel) + " " + std::to_string(k.bits) + " x" + std::to_string(bands);
      fixtures::Bytes samples;
      // Signed kinds go through unsigned types of the same width, which gives the same bytes. In
      // band 3 a no-data cell is 200 - 250 = -50, stored as 206 in a byte and as 65486 in 16 bits.
      auto sample = [&](double v) {
        if (!k.integer)
          samples.le(float(v));
        else if (k.bits == 8)
          samples.le(uint8_t(std::lround(v)));
        else if (k.bits == 16)
          samples.le(uint16_t(std::lround(v)));
        else
          samples.le(uint32_t(std::lround(v)));
      };
      // Band interleaved by line: each grid row holds its whole line of band 1, then of band 2 and
      // band 3. With three 8-bit bands, row 1 of band 1 starts at byte 69, not 23, so the reader
      // has to step over the other bands.
      for (int r = 0; r < kRows; r++)
        for (int band = 0; band < bands; band++)
          for (int c = 0; c < kCols; c++)
            sample(band == 0   ? source_value(r, c)
                   : band == 1 ? source_value(kRows - 1 - r, c)
                               : 200 - source_value(r, c));
      std::ostringstream h;
      h.precision(12);
      const int row_bytes = kCols * k.bits / 8;
      // The samples are little-endian, hence byte order I. ULXMAP and ULYMAP name the centre of
      // the upper left cell, not its corner, so both are half a cell inside the grid: 431001.75
      // and 5210041.25.
      h << "BYTEORDER      I\nLAYOUT         BIL\nNROWS          " << kRows << "\nNCOLS          " << kCols
        << "\nNBANDS         " << bands << "\nNBITS          " << k.bits << "\nBANDROWBYTES   " << row_bytes
        << "\nTOTALROWBYTES  " << row_bytes * bands << "\nPIXELTYPE      " << k.pixel << "\nULXMAP         "
        << kLeft + kCell / 2 << "\nULYMAP         " << kBottom + (kRows - 0.5) * kCell << "\nXDIM           "
        << kCell << "\nYDIM           " << kCell << "\nNODATA         " << kNoData << "\n";
      // The reader is given only the .bil path, so the header has to be beside it under the same
      // stem before the opening.
      fixtures::write(dir, "r.hdr", h.str());
      const std::string bil = fixtures::write(dir, "r.bil", samples.data);
      PointReader_bil reader;
      CollectingSink sink;
      reader.set_message_sink(&sink);
      ASSERT_TRUE(reader.open(bil.c_str())) << what;
      expect_same_cells(reader, expected_cells(k.integer), what);
      EXPECT_TRUE(sink.errors.empty()) << what;
    }
  }
}

// The grid as an ASCII grid of decimals and of whole numbers.
TEST(GridFiles, AsciiGrids) {
  testkit::TempDir dir;
  for (bool integer : {false, true}) {
    std::ostringstream g;
    g.precision(9);
    // The fixed format stays on for both corners and the cell size, giving them nine decimals. It
    // is switched off before the no-data value, so the cells below are written with nine
    // significant digits.
    g << "ncols        " << kCols << "\nnrows        " << kRows << "\nxllcorner    " << std::fixed << kLeft
      << "\nyllcorner    " << kBottom << "\ncellsize     " << kCell << "\nNODATA_value " << std::defaultfloat
      << kNoData << "\n";
    for (int r = 0; r < kRows; r++) {
      for (int c = 0; c < kCols; c++) {
        const double v = source_value(r, c);
        // A rounded value prints without a decimal point, 50.3 as 50, so the second pass has only
        // whole numbers in its rows.
        g << " " << (integer ? std::round(v) : v);
      }
      g << "\n";
    }
    const std::string asc = fixtures::write(dir, "g.asc", g.str());
    PointReader_asc reader;
    ASSERT_TRUE(reader.open(asc.c_str())) << integer;
    expect_same_cells(reader, expected_cells(integer), integer ? "whole numbers" : "decimals");
  }
}

// A full set (.shp, .shx, .dbf) of each point type: z only where the type
// has it, never the measure, which differs from z here.
TEST(PointShapefiles, EveryPointType) {
  testkit::TempDir dir;
  const std::vector<shapes::Point> points = {
      {431000.25, 5210000.5, 12.75, 3.5}, {431010, 5210003.125, -3.5, 7.25}, {431020.5, 5210010, 0, -1}};
  // The published type codes: 1, 11 and 21 are a point, one with z and one with a measure; 8, 18
  // and 28 are the same for multipoints.
  for (int32_t type : {1, 11, 21, 8, 18, 28}) {
    std::vector<shapes::Record> records;
    std::vector<std::vector<std::string>> rows;
    // A multipoint puts all three points into one record with one attribute row; the other types
    // need a record and a row for each point. Either way the reader should give the same three
    // points in order.
    if (shapes::is_multipoint(type)) {
      records.push_back({{0}, points, {}});
      rows.push_back({"1"});
    } else {
      for (size_t i = 0; i < points.size(); i++) {
        records.push_back({{0}, {points[i]}, {}});
        rows.push_back({std::to_string(i)});
      }
    }
    const std::string shp = shapes::write(dir / "points.shp", type, records, {{"id", 'N', 10, 0}}, rows);
    PointReader_shp reader;
    CollectingSink sink;
    reader.set_message_sink(&sink);
    ASSERT_TRUE(reader.open(shp.c_str())) << type;
    for (const shapes::Point& p : points) {
      ASSERT_TRUE(reader.read_point()) << type;
      EXPECT_NEAR(reader.point.get_x(), p.x, 0.005) << type;
      EXPECT_NEAR(reader.point.get_y(), p.y, 0.005) << type;
      // Without z in the type the height must be 0; the first point's measure of 3.5 showing up
      // here would fail.
      EXPECT_NEAR(reader.point.get_z(), shapes::has_z(type) ? p.z : 0.0, 0.005) << type;
    }
    EXPECT_FALSE(reader.read_point()) << type;
    EXPECT_TRUE(sink.errors.empty() && sink.warnings.empty()) << type;
  }
}

// The expected cells come from the tool's own listing of the raster it wrote, so its rounding to
// each sample type is already in them and source_value is not consulted.
TEST(GridFiles, BilRastersFromAGisTool) {
  testkit::TempDir dir;
  std::string source = source_grid(dir);
  for (const char* type : {"Byte", "Int16", "UInt16", "Int32", "UInt32", "Float32"}) {
    for (int bands : {1, 3}) {
      std::string what = std::string(type) + " x" + std::to_string(bands);
      std::string bil = (dir / "r.bil").string();
      std::vector<std::string> command = {"gdal_translate", "-q", "-of", "EHdr", "-ot", type};
      // All three output bands copy the source's band 1, but the second is scaled from 0..200 to
      // 200..0, so 50 becomes 150 there and reading band 2 by mistake shows.
      if (bands == 3) command.insert(command.end(), {"-b", "1", "-b", "1", "-b", "1", "-scale_2", "0", "200", "200", "0"});
      command.insert(command.end(), {source, bil});
      run_ok(command);
      PointReader_bil reader;
      CollectingSink sink;
      reader.set_message_sink(&sink);
      ASSERT_TRUE(reader.open(bil.c_str())) << what;
      expect_same_cells(reader, tool_cells(bil, dir), what);
      EXPECT_TRUE(sink.errors.empty()) << what;
    }
  }
}

TEST(GridFiles, AsciiGridsFromAGisTool) {
  testkit::TempDir dir;
  std::string source = source_grid(dir);
  for (const char* type : {"Float32", "Int16"}) {
    std::string asc = (dir / "g.asc").string();
    run_ok({"gdal_translate", "-q", "-of", "AAIGrid", "-ot", type, source, asc});
    PointReader_asc reader;
    ASSERT_TRUE(reader.open(asc.c_str())) << type;
    // The listing is made from the converted grid, not from the source, so the Int16 pass expects
    // the whole numbers the tool wrote.
    expect_same_cells(reader, tool_cells(asc, dir), type);
  }
}

TEST(PointShapefiles, FromAGisTool) {
  testkit::TempDir dir;
  std::vector<Cell> points = {{431000.25, 5210000.5, 12.75}, {431010, 5210003.125, -3.5}, {431020.5, 5210010, 0}};
  struct {
    const char* type;
    bool multi, z;
  } cases[] = {{"POINT", false, false},     {"POINTZ", false, true},     {"POINTM", false, false},
               {"MULTIPOINT", true, false}, {"MULTIPOINTZ", true, true}, {"MULTIPOINTM", true, false}};
  for (auto& c : cases) {
    std::ostringstream csv;
    csv.precision(12);
    csv << "id,WKT\n";
    // The suffix comes from the type name: POINTZ gives Z and MULTIPOINTM gives M. Only the last
    // letter is tested for M because MULTIPOINT begins with one.
    std::string kind = std::string(c.type).find("Z") != std::string::npos ? " Z" : std::string(c.type).back() == 'M' ? " M" : "";
    auto coordinates = [&](const Cell& p) {
      std::ostringstream s;
      s.precision(12);
      // The third number is the height for Z types and the measure for M types. A POINTM thus
      // carries 12.75 as its measure, while the check below expects z to be 0.
      s << p.x << " " << p.y << (kind.empty() ? "" : " " + std::to_string(p.z));
      return s.str();
    };
    if (c.multi) {
      csv << "1,\"MULTIPOINT" << kind << " (";
      // The geometry contains commas, so the whole field is quoted in the CSV, as in 1,"MULTIPOINT
      // Z ((431000.25 5210000.5 12.750000),(...))".
      for (size_t i = 0; i < points.size(); i++) csv << (i ? "," : "") << "(" << coordinates(points[i]) << ")";
      csv << ")\"\n";
    } else {
      for (size_t i = 0; i < points.size(); i++) csv << i << ",\"POINT" << kind << " (" << coordinates(points[i]) << ")\"\n";
    }
    std::string source = fixtures::write(dir, "points.csv", csv.str());
    std::string shp = (dir / "points.shp").string();
    // The cases share one output name but differ in geometry type, so the layer of the previous
    // case has to be overwritten, and -nlt sets the type to write.
    run_ok({"ogr2ogr", "-q", "-overwrite", "-f", "ESRI Shapefile", "-nlt", c.type, shp, source});
    PointReader_shp reader;
    CollectingSink sink;
    reader.set_message_sink(&sink);
    ASSERT_TRUE(reader.open(shp.c_str())) << c.type;
    for (const Cell& p : points) {
      ASSERT_TRUE(reader.read_point()) << c.type;
      EXPECT_NEAR(reader.point.get_x(), p.x, 0.005) << c.type;
      EXPECT_NEAR(reader.point.get_y(), p.y, 0.005) << c.type;
      EXPECT_NEAR(reader.point.get_z(), c.z ? p.z : 0.0, 0.005) << c.type;
    }
    EXPECT_FALSE(reader.read_point()) << c.type;
    EXPECT_TRUE(sink.errors.empty() && sink.warnings.empty()) << c.type;
  }
}
