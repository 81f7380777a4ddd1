/*
 * Writes small ASC, BIL and DTM grids into a temporary directory, opens them with the matching
 * point reader and compares points, header box, records and messages with expected values. A text
 * or a fixture struct becomes a file, open reads its header and settles the point count, and
 * all_points then drains the reader. Cases within a test reuse one file name, so a reader must be
 * done with its file before the next case is written. Where messages are counted, the
 * CollectingSink is attached before open, because opening already raises some of them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormatFixtures.h"
#include "PointReader_asc.h"
#include "PointReader_bil.h"
#include "PointReader_dtm.h"
#include "RasterDescription.h"
#include "ReaderSupport.h"

using fixtures::Bytes;
using fixtures::Dtm;

namespace {

// Equality allows for quantised coordinates: z may be off by just over half of a 0.01 step, so a
// height rounded to two decimals still matches. x and y must agree to a millionth.
struct Xyz {
  double x, y, z;
  bool operator==(const Xyz& o) const {
    return std::abs(x - o.x) < 1e-6 && std::abs(y - o.y) < 1e-6 && std::abs(z - o.z) < 0.0051;
  }
};
// Lets a failed comparison print the coordinates instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Xyz& p) {
  return out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

// Reads from the reader's current position to the end, so a second call on the same reader would
// start where the first one stopped.
template <class Reader>
std::vector<Xyz> all_points(Reader& reader) {
  std::vector<Xyz> out;
  while (reader.read_point()) out.push_back({reader.point.get_x(), reader.point.get_y(), reader.point.get_z()});
  return out;
}

// Looks for the first record that has the raster id and whose 80-byte payload parses. The result
// points at the caller's own out, so it is valid as long as that object is, and null means that no
// record qualified.
const RasterDescription* raster_record(LasFileHeader& h, RasterDescription& out) {
  for (uint32_t i = 0; i < h.number_of_variable_length_records; i++)
    if (h.vlrs[i].record_id == RasterDescription::id && out.payload_from_buffer(h.vlrs[i].data, 80)) return &out;
  return nullptr;
}

// Rows run from north to south. With the lower-left corner at (100, 200) and cells of 10, the
// first row's centres lie at y = 200 + 1.5 * 10 = 215 and the first column's at x = 105. The -9999
// cell yields no point, which leaves five of six.
const std::string corner_grid =
    "ncols 3\nnrows 2\nxllcorner 100\nyllcorner 200\ncellsize 10\nNODATA_value -9999\n"
    "1.5 -9999 3\n4 5 6.25\n";

}  // namespace

TEST(AscReader, CornerCentreCommaAndWrappedRows) {
  testkit::TempDir dir;
  const std::vector<Xyz> expected = {{105, 215, 1.5}, {125, 215, 3}, {105, 205, 4}, {115, 205, 5}, {125, 205, 6.25}};
  // The rows spell the same grid in different ways, so one expected list serves them all. Cell
  // centre 105, 205 equals corner 100, 200 plus half a cell. Apart from the first, the texts have
  // no NODATA_value line, so -9999 must also be the default. When both placements are given, the
  // corner pair, which comes last here, is the one that counts.
  struct {
    const char* what;
    std::string text;
    bool comma;
  } cases[] = {
      {"corner", corner_grid, false},
      {"centre", "NCOLS 3\nNROWS 2\nXLLCENTER 105\nYLLCENTER 205\nCELLSIZE 10\n1.5 -9999 3\n4 5 6.25\n", false},
      {"wrapped", "ncols 3\nnrows 2\nxllcorner 100\nyllcorner 200\ncellsize 10\n1.5 -9999 3 4\n5\n6.25\n", false},
      {"comma", "ncols 3\nnrows 2\nxllcorner 100\nyllcorner 200\ncellsize 10\n1,5 -9999 3\n4 5 6,25\n", true},
      {"both placements", "ncols 3\nnrows 2\nxllcenter 0\nyllcenter 0\nxllcorner 100\nyllcorner 200\ncellsize 10\n"
                          "1.5 -9999 3\n4 5 6.25\n", false},
  };
  for (auto& c : cases) {
    PointReader_asc reader;
    CollectingSink sink;
    reader.set_message_sink(&sink);
    ASSERT_TRUE(reader.open(fixtures::write(dir, "g.asc", c.text).c_str(), c.comma)) << c.what;
    EXPECT_EQ(reader.npoints, 5) << c.what;
    EXPECT_EQ(reader.header.min_x, 105) << c.what;
    EXPECT_EQ(reader.header.max_y, 215) << c.what;
    EXPECT_EQ(all_points(reader), expected) << c.what;
    RasterDescription r;
    ASSERT_TRUE(raster_record(reader.header, r)) << c.what;
    // The record holds the outer corner of the grid, not a cell centre: the centre case also has
    // to give 105 - 5 = 100.
    EXPECT_EQ(r.origin_x, 100);
    EXPECT_EQ(r.ncols, 3u);
  }
  // Without the comma option, "1,5" is 1.
  PointReader_asc reader;
  // Index 3 picks the comma row, so a case inserted before it would change what is checked here.
  ASSERT_TRUE(reader.open(fixtures::write(dir, "g.asc", cases[3].text).c_str(), false));
  EXPECT_EQ(all_points(reader)[0].z, 1);
}

TEST(AscReader, EdgesAndDamage) {
  testkit::TempDir dir;
  // Damage in the cell values is tolerated with a warning, while a header without a cell size, or
  // with far more cells than the text could hold, makes open fail. The short grid has 3 of 4
  // values and gives 3 points; the grid with x and y as tokens gives the 4 readable ones.
  struct {
    const char* what;
    std::string text;
    bool opens;
    int64_t points;
    size_t warnings;
  } cases[] = {
      {"all no-data", "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n-9999 -9999\n", true, 0, 1},
      {"no cell size", "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\n1 2\n", false, 0, 0},
      {"huge size", "ncols 2000000000\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n", false, 0, 0},
      {"short", "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n3\n", true, 3, 1},
      {"bad tokens", "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 3\nx 4 y\n", true, 4, 1},
  };
  for (auto& c : cases) {
    PointReader_asc reader;
    CollectingSink sink;
    reader.set_message_sink(&sink);
    EXPECT_EQ(reader.open(fixtures::write(dir, "g.asc", c.text).c_str()), c.opens) << c.what;
    // The points and warnings columns mean nothing for a refused file, so they are not compared.
    if (!c.opens) continue;
    EXPECT_EQ(reader.npoints, c.points) << c.what;
    EXPECT_EQ(int64_t(all_points(reader).size()), c.points) << c.what;
    // Counted after the points are read, so the number covers opening and reading together: a
    // problem reported in both phases would show up as 2.
    EXPECT_EQ(sink.warnings.size(), c.warnings) << c.what;
  }
  // A line far longer than any buffer is read whole.
  std::string wide = "ncols 20000\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
  // Fourteen characters per value make a single line of 280000 characters.
  for (int i = 0; i < 20000; i++) wide += "123456789.125 ";
  wide += "\n";
  PointReader_asc reader;
  ASSERT_TRUE(reader.open(fixtures::write(dir, "w.asc", wide).c_str()));
  EXPECT_EQ(all_points(reader).size(), 20000u);
}

TEST(AscReader, VariantsAndCompressedGrid) {
  testkit::TempDir dir;
  std::string name = fixtures::write(dir, "g.asc", corner_grid);
  PointReader_asc plain;
  ASSERT_TRUE(plain.open(name.c_str()));
  auto expected = all_points(plain);
  // The arguments are three scales followed by three offsets. A y step of 0.5 from offset 200
  // still hits the cell centres exactly (215 is 30 steps, 205 is 10), so the points must equal
  // those of the plain reader.
  PointReader_asc_rescale_reoffset changed(0, 0.5, 0.001, 100, 200, 0);
  ASSERT_TRUE(changed.open(name.c_str(), false));
  EXPECT_EQ(changed.header.x_scale_factor, plain.header.x_scale_factor);  // 0 keeps the axis
  EXPECT_EQ(changed.header.y_scale_factor, 0.5);
  EXPECT_EQ(changed.header.x_offset, 100);
  EXPECT_EQ(all_points(changed), expected);
  // Needs the xz program on the machine. The -k option keeps g.asc and puts g.asc.xz beside it.
  ASSERT_EQ(testkit::run({"xz", "-k", name}).exitCode, 0);
  PointReader_asc xz;
  ASSERT_TRUE(xz.open((name + ".xz").c_str()));
  EXPECT_EQ(all_points(xz), expected);
}

namespace {

// The default header describes a 2 x 2 raster of one 16-bit band and gives neither position nor
// cell size, so a test appends those lines or replaces the whole header. An empty world means that
// there is no world file.
struct Bil {
  std::string header = "nrows 2\nncols 2\nnbands 1\nnbits 16\nbyteorder I\nlayout bil\nnodata 0\n";
  std::string samples;
  std::string world;
};

// Writes the header and the optional world file next to the samples and returns the .bil path
// alone, so the reader has to find the other two by their names.
std::string write_bil(const testkit::TempDir& dir, const Bil& b) {
  fixtures::write(dir, "r.hdr", b.header);
  // The directory is shared between calls, and an r.blw from an earlier raster would otherwise
  // override the placement of this one. Removing a file that does not exist is no error.
  std::filesystem::remove(dir / "r.blw");
  if (!b.world.empty()) fixtures::write(dir, "r.blw", b.world);
  return fixtures::write(dir, "r.bil", b.samples);
}

}  // namespace

TEST(BilReader, PlacementAndSamples) {
  testkit::TempDir dir;
  Bil b;
  b.header += "ulxmap 0.5\nulymap 1.5\nxdim 1\nydim 1\n";
  // The second sample equals the nodata value 0 and is dropped, leaving three points. 65535 shows
  // that 16-bit samples are unsigned unless the header says otherwise; read as signed it would be
  // -1.
  b.samples = Bytes().le<uint16_t>(7).le<uint16_t>(0).le<uint16_t>(9).le<uint16_t>(65535).data;
  PointReader_bil reader;
  CollectingSink quiet;
  reader.set_message_sink(&quiet);
  ASSERT_TRUE(reader.open(write_bil(dir, b).c_str()));
  EXPECT_EQ(reader.npoints, 3);
  EXPECT_EQ(reader.header.min_x, 0.5);
  EXPECT_EQ(reader.header.max_y, 1.5);
  EXPECT_EQ(all_points(reader), (std::vector<Xyz>{{0.5, 1.5, 7}, {0.5, 0.5, 9}, {1.5, 0.5, 65535}}));

  // No placement: the lower-left corner at (0, 0), with two warnings (and
  // one for the missing world file).
  Bil none;
  none.header = "nrows 10\nncols 1\nnbands 1\nnbits 8\nxdim 1\nydim 1\n";
  none.samples = std::string(10, '\1');
  PointReader_bil placed;
  CollectingSink sink;
  placed.set_message_sink(&sink);
  ASSERT_TRUE(placed.open(write_bil(dir, none).c_str()));
  // Both values are the centre of the upper-left cell: half a cell right of 0, and 10 rows of
  // height 1 minus half a cell, which is 9.5.
  EXPECT_EQ(placed.ulxmap, 0.5);
  EXPECT_EQ(placed.ulymap, 9.5);
  EXPECT_EQ(sink.warnings.size(), 3u);

  // The world file replaces the header's values; its cell height is negated.
  none.world = "0.25\n0\n0\n-2\n1000\n2000\n";
  PointReader_bil world;
  world.set_message_sink(&quiet);
  ASSERT_TRUE(world.open(write_bil(dir, none).c_str()));
  EXPECT_EQ(world.ydim, 2);
  EXPECT_EQ(world.header.x_scale_factor, 0.001);  // cell width below 0.5
  // The scale is chosen for each axis by itself: the cell height of 2 keeps 0.01 although the
  // width of 0.25 needs the finer step.
  EXPECT_EQ(world.header.y_scale_factor, 0.01);

  Bil incomplete;
  incomplete.header = "nrows 2\nncols 2\nnbands 1\n";
  PointReader_bil failing;
  CollectingSink errors;
  failing.set_message_sink(&errors);
  // write_bil has deleted the r.blw of the previous raster, so no world file can fill in the cell
  // size that this header lacks.
  EXPECT_FALSE(failing.open(write_bil(dir, incomplete).c_str()));
  EXPECT_GE(errors.errors.size(), 5u);  // the message, the four values, the file
}

// A short or damaged world file: an error per missing or unreadable line,
// the values of the lines read are used, the rest come from the header.
TEST(BilReader, WorldFileReadAsFarAsItGoes) {
  testkit::TempDir dir;
  // The header gives no position, so a missing ulxmap or ulymap is derived from the corner (0, 0)
  // with the cell size already taken from the world file. In the first case that is 10 rows * 2 -
  // 1 = 19, not the 9.5 of the header's own cell height; in the second, x is 0.25 / 2 = 0.125. A
  // file that stops after one line costs a single error.
  struct {
    const char* world;
    float xdim, ydim;
    double ulxmap, ulymap;
    size_t errors;
  } cases[] = {
      {"0.25\n0\n0\n-2\n1000\n", 0.25f, 2, 1000, 19, 1},        // no line 6
      {"0.25\n0\n0\n-2\nabc\n2000\n", 0.25f, 2, 0.125, 2000, 1},  // line 5 unreadable
      {"0.5\n", 0.5f, 1, 0.25, 9.5, 1},
      {"0.5\nx\ny\n-3\n7\n8\n", 0.5f, 3, 7, 8, 0},                // lines 2 and 3 are not used
  };
  for (auto& c : cases) {
    Bil b;
    b.header = "nrows 10\nncols 1\nnbands 1\nnbits 8\nxdim 1\nydim 1\n";
    b.samples = std::string(10, '\1');
    b.world = c.world;
    PointReader_bil reader;
    CollectingSink sink;
    reader.set_message_sink(&sink);
    // Errors in the world file do not stop the raster from opening, and the ten points stay
    // complete.
    ASSERT_TRUE(reader.open(write_bil(dir, b).c_str())) << c.world;
    EXPECT_EQ(reader.xdim, c.xdim) << c.world;
    EXPECT_EQ(reader.ydim, c.ydim) << c.world;
    EXPECT_EQ(reader.ulxmap, c.ulxmap) << c.world;
    EXPECT_EQ(reader.ulymap, c.ulymap) << c.world;
    EXPECT_EQ(sink.errors.size(), c.errors) << c.world;
    EXPECT_EQ(reader.npoints, 10) << c.world;
  }
}

TEST(BilReader, LayoutsByteOrdersAndSampleKinds) {
  testkit::TempDir dir;
  // Band 1 of a 2 x 2 raster holds 1 2 / 3 4; bands 2 and 3 hold 100 + that.
  struct {
    // An empty pixel string stands for unsignedint when the header is written below. The sizes and
    // byte orders are spread over the layouts rather than fully combined.
    const char* layout;
    int bits;
    const char* pixel;
    bool big;
  } cases[] = {{"bil", 8, "", false},       {"bip", 8, "signedint", false}, {"bsq", 8, "", false},
               {"bil", 16, "signedint", true}, {"bip", 16, "", false},       {"bsq", 16, "", true},
               {"bil", 32, "float", false}, {"bip", 32, "signedint", true}, {"bsq", 32, "", false},
               {"bip", 32, "float", true}};
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layout << " " << c.bits << " " << c.pixel << (c.big ? " big" : ""));
    // Appends one sample in the width, kind and byte order of the case. Unsigned cases go through
    // the signed types too, which gives the same bytes for these small positive values.
    auto sample = [&](Bytes& out, int v) {
      if (c.bits == 8) out.le(uint8_t(v));
      else if (c.bits == 16) c.big ? out.be(int16_t(v)) : out.le(int16_t(v));
      else if (std::string(c.pixel) == "float") c.big ? out.be(float(v)) : out.le(float(v));
      else c.big ? out.be(int32_t(v)) : out.le(int32_t(v));
    };
    // Each band, row and column has its own number, at most 204, so it fits 8 bits. Band 1, row 1,
    // column 0 gives 103.
    auto value = [](int band, int row, int col) { return band * 100 + row * 2 + col + 1; };
    Bytes s;
    std::string layout = c.layout;
    // For bip the bands of one pixel stand together: 1 101 201 2 102 202 and so on. For the other
    // layouts this loop writes nothing.
    for (int row = 0; row < 2; row++)
      for (int col = 0; col < 2; col++)
        for (int band = 0; band < 3; band++) {
          if (layout == "bip") sample(s, value(band, row, col));
        }
    // For bil each row is stored band after band: 1 2 101 102 201 202, then 3 4 and so on.
    if (layout == "bil")
      for (int row = 0; row < 2; row++)
        for (int band = 0; band < 3; band++)
          for (int col = 0; col < 2; col++) sample(s, value(band, row, col));
    // For bsq a whole band comes before the next: 1 2 3 4, then 101 to 104, then 201 to 204.
    if (layout == "bsq")
      for (int band = 0; band < 3; band++)
        for (int row = 0; row < 2; row++)
          for (int col = 0; col < 2; col++) sample(s, value(band, row, col));
    Bil b;
    b.header = "nrows 2\nncols 2\nnbands 3\nnbits " + std::to_string(c.bits) + "\nlayout " + layout +
               "\nbyteorder " + (c.big ? "M" : "I") + "\npixeltype " + (c.pixel[0] ? c.pixel : "unsignedint") +
               "\nulxmap 0.5\nulymap 1.5\nxdim 1\nydim 1\n";
    b.samples = s.data;
    PointReader_bil reader;
    CollectingSink sink;
    reader.set_message_sink(&sink);
    ASSERT_TRUE(reader.open(write_bil(dir, b).c_str()));
    // Points come from the first band alone. A wrong stride between samples, rows or bands would
    // bring in a value above 100 or a wrong order.
    EXPECT_EQ(all_points(reader), (std::vector<Xyz>{{0.5, 1.5, 1}, {1.5, 1.5, 2}, {0.5, 0.5, 3}, {1.5, 0.5, 4}}));
  }
}

namespace {

// Flattens the GeoTIFF keys into id, value, id, value, so that a case can list them in one row.
// Without a key directory the result is empty.
std::vector<uint16_t> keys(const LasFileHeader& h) {
  std::vector<uint16_t> out;
  if (!h.geotiff_directory) return out;
  for (int k = 0; k < h.geotiff_directory->number_of_keys; k++)
    out.insert(out.end(), {h.geotiff_keys[k].key_id, h.geotiff_keys[k].value_offset});
  return out;
}

}  // namespace

TEST(DtmReader, ElevationTypesAndGrid) {
  testkit::TempDir dir;
  for (int16_t type : {0, 1, 2, 3}) {
    Dtm d;
    d.fields[2] = type;
    // Types 0 and 1 get whole numbers, types 2 and 3 quarter steps, which would show a fraction
    // being cut off. Cell 6 is marked as no data in every type.
    for (int i = 0; i < 12; i++) d.elevations.push_back(i == 6 ? -9999 : type >= 2 ? 10 + i * 0.25 : 10 + i);
    PointReader_dtm reader;
    ASSERT_TRUE(reader.open(fixtures::write(dir, "g.dtm", d.bytes()).c_str())) << type;
    EXPECT_EQ(reader.npoints, 11) << type;
    EXPECT_EQ(reader.header.min_x, 1001);
    EXPECT_EQ(reader.header.max_x, 1005);
    EXPECT_EQ(reader.header.max_y, 2007);
    auto points = all_points(reader);
    ASSERT_EQ(points.size(), 11u);
    // Elevations are stored column by column from south to north, four to a column, so elevation 4
    // starts the second column at x = 1003. With cell 6 dropped, point 6 is elevation 7, the top
    // of that column.
    EXPECT_EQ(points[0], (Xyz{1001, 2001, d.elevations[0]})) << type;
    EXPECT_EQ(points[4], (Xyz{1003, 2001, d.elevations[4]})) << type;
    EXPECT_EQ(points[6], (Xyz{1003, 2007, d.elevations[7]})) << type;  // the no-data cell is left out
    RasterDescription r;
    ASSERT_TRUE(raster_record(reader.header, r));
    // DTM points sit on the grid nodes, so the origin equals the smallest x, unlike the ASC grid,
    // where it lies half a cell further out.
    EXPECT_EQ(r.origin_x, 1001);
    EXPECT_EQ(r.nrows, 4u);
  }
  Dtm bad;
  // 4 is the first value past the four accepted types, and the error has to name it.
  bad.fields[2] = 4;
  PointReader_dtm reader;
  CollectingSink sink;
  reader.set_message_sink(&sink);
  EXPECT_FALSE(reader.open(fixtures::write(dir, "g.dtm", bad.bytes()).c_str()));
  ASSERT_EQ(sink.errors.size(), 1u);
  EXPECT_NE(sink.errors[0].find("4"), std::string::npos);
}

// A header that claims more elevations than the file holds is refused.
TEST(DtmReader, CellCountBeyondTheFileIsRefused) {
  testkit::TempDir dir;
  // The sizes in the header are set apart from the elevations written. 2000000000 squared is 4e18,
  // far beyond 32 bits, so the product needs 64-bit arithmetic; 3 x 4 is just one elevation short;
  // 2147483647 is the largest count the field can hold.
  struct {
    int32_t columns, points;
    size_t elevations;
  } cases[] = {{2000000000, 2000000000, 8}, {3, 4, 11}, {-5, 4, 0}, {1, 2147483647, 4}};
  for (auto& c : cases) {
    Dtm d;
    d.columns = c.columns, d.points = c.points;
    d.elevations.assign(c.elevations, 1.0);
    PointReader_dtm reader;
    CollectingSink sink;
    reader.set_message_sink(&sink);
    const bool opened = reader.open(fixtures::write(dir, "big.dtm", d.bytes()).c_str());
    // Negative sizes count as 0 cells: an empty grid, not a damaged one.
    EXPECT_EQ(opened, c.columns < 0) << c.columns << " x " << c.points;
    if (!opened) {
      ASSERT_EQ(sink.errors.size(), 1u);
      EXPECT_NE(sink.errors[0].find("big.dtm"), std::string::npos) << sink.errors[0];
    }
  }
}

TEST(DtmReader, GeoKeys) {
  testkit::TempDir dir;
  // The keys column lists the expected id and value pairs. With datum 2, zone 17 becomes 26900 +
  // 17, while zone 32 becomes 25800 + 32; zone 119 with datum 3 means southern zone 19, so 32700 +
  // 19. Unit 2 and vertical datum 0 add no key of their own. Zone 1600 is not known, which leaves
  // no keys at all and one warning, whereas system 0 gives no keys silently.
  struct {
    int16_t units_h, units_v, system, zone, datum_h, datum_v;
    std::vector<uint16_t> keys;
  } cases[] = {
      {1, 1, 2, 17, 2, 2, {1024, 1, 3072, 26917, 3076, 9001, 4099, 9001, 4096, 5103}},
      {1, 1, 2, 119, 3, 0, {1024, 1, 3072, 32719, 3076, 9001, 4099, 9001}},
      {0, 2, 3, 1601, 2, 1, {1024, 1, 3072, 2205, 3076, 9002, 4096, 5102}},
      {2, 2, 3, 1602, 2, 0, {1024, 1, 3072, 26980}},
      {2, 2, 3, 1600, 2, 0, {}},
      {2, 2, 0, 0, 0, 0, {}},
      {2, 2, 2, 32, 2, 3, {1024, 1, 3072, 25832, 4096, 5030}},
  };
  for (auto& c : cases) {
    Dtm d;
    // The order must match the fixture's fields array; the fixed 2 in the third place is the
    // elevation type.
    int16_t fields[7] = {c.units_h, c.units_v, 2, c.system, c.zone, c.datum_h, c.datum_v};
    std::copy(fields, fields + 7, d.fields);
    d.elevations.assign(12, 1.0);
    PointReader_dtm reader;
    CollectingSink sink;
    reader.set_message_sink(&sink);
    ASSERT_TRUE(reader.open(fixtures::write(dir, "g.dtm", d.bytes()).c_str()));
    EXPECT_EQ(keys(reader.header), c.keys) << c.system << " " << c.zone;
    EXPECT_EQ(sink.warnings.size(), c.zone == 1600 ? 1u : 0u) << c.zone;
    if (!c.keys.empty()) {
      // The directory takes 8 bytes plus 8 for each key. c.keys has two numbers per key, hence the
      // factor 4: five keys are ten numbers and 48 bytes.
      EXPECT_EQ(reader.header.vlrs[0].record_length_after_header, 8 + 4 * c.keys.size());
    }
  }
}

TEST(DtmReader, RescaleVariantKeepsTheRealCoordinates) {
  testkit::TempDir dir;
  Dtm d;
  for (int i = 0; i < 12; i++) d.elevations.push_back(100 + i * 0.37);
  std::string name = fixtures::write(dir, "g.dtm", d.bytes());
  PointReader_dtm plain;
  PointReader_dtm_rescale rescaled(0.5, 0.5, 0.1);
  ASSERT_TRUE(plain.open(name.c_str()) && rescaled.open(name.c_str()));
  auto a = all_points(plain), b = all_points(rescaled);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); i++) {
    // Rounding to a step of 0.5 moves x by at most 0.25. For z, half of the 0.1 step is joined by
    // 0.005, the rounding of the plain reader's own 0.01 step.
    EXPECT_NEAR(a[i].x, b[i].x, 0.25);
    EXPECT_NEAR(a[i].z, b[i].z, 0.05 + 0.005);
  }
}
