// Reading and writing the stream formats: round trips through each writer
// and its reader, and the layout details of each format.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "ByteOrder.h"
#include "PreAsCompactPre.h"
#include "SLreader_poly.h"
#include "SLreader_shp.h"
#include "SLreader_sla.h"
#include "SLreader_slb.h"
#include "SLwriter_kml.h"
#include "SLwriter_poly.h"
#include "SLwriter_shp.h"
#include "SLwriter_sla.h"
#include "SLwriter_slb.h"
#include "StreamText.h"
#include "TestKit.h"

using namespace ostvale;
using ostvale_test::elements;
using ostvale_test::MemoryInput;
using ostvale_test::MemoryOutput;

namespace {

// A small stream with every kind of element.
void write_sample(SLwriter& w) {
  // These values are exact in float and print in a few digits, so a round trip can be compared as
  // text without a tolerance.
  const float a[3] = {1, 2, 3}, b[3] = {4, 5, 6}, c[3] = {7.5f, 8, -9};
  w.write_vertex(a);
  w.write_vertex(b);
  w.write_line(0, 1);
  w.write_vertex(c);
  // Both ends are flagged final here, while vertex 0 is ended by its own finalisation below, so
  // the sample covers both ways to end a vertex.
  w.write_line(1, 2, true, true);
  w.finalize_vertex(0);
  w.finalize_cell(5);
}

// A star marks a line end flagged final, x a finalised vertex and c a finalised cell. Vertices are
// numbered from 0 here, even when the file counts from 1.
const std::string kSampleElements = "v0 1 2 3\nv1 4 5 6\nl0 1\nv2 7.5 8 -9\nl1* 2*\nx0\nc5\n";

template <class Reader>
std::string read_back(const std::string& data, bool split = false) {
  Reader reader;
  // release() passes the stream on, since the temporary MemoryInput is gone after this statement
  // while the reader still needs the stream.
  EXPECT_TRUE(reader.open(MemoryInput(data).release()));
  std::string text = elements(reader, split);
  reader.close(true);
  return text;
}

// Gives read_back a signature with one parameter: a default argument is not part of a function's
// type, so read_back itself would not fit RoundTrip::read.
template <class Reader>
std::string read_whole(const std::string& data) {
  return read_back<Reader>(data);
}

template <class Writer>
std::string write_with(const std::function<void(SLwriter&)>& fill) {
  // Declared before the writer, so it is destroyed after it.
  MemoryOutput out;
  Writer writer;
  EXPECT_TRUE(writer.open(out.file()));
  fill(writer);
  // The text is taken only after close, because a writer may hold data back: in .poly the line (0,
  // 1) has to wait until vertex 2 is listed.
  writer.close(true);
  return out.text();
}

// One row per format: write runs a filler on the format's writer and returns the bytes, read turns
// bytes into element text, and expected is what survives the format, which can be less than what
// was written.
struct RoundTrip {
  const char* name;
  std::function<std::string(const std::function<void(SLwriter&)>&)> write;
  std::function<std::string(const std::string&)> read;
  std::string expected;
};
// gtest finds this by argument-dependent lookup and prints the name for a row instead of the raw
// bytes of the struct.
void PrintTo(const RoundTrip& c, std::ostream* os) {
  *os << c.name;
}

class Formats : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(Formats, ReadBackWhatWasWritten) {
  EXPECT_EQ(GetParam().read(GetParam().write(write_sample)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Formats,
    ::testing::Values(RoundTrip{"sla", write_with<SLwriter_sla>, read_whole<SLreader_sla>, kSampleElements},
                      RoundTrip{"slb", write_with<SLwriter_slb>, read_whole<SLreader_slb>, kSampleElements},
                      // .poly keeps neither final flags nor finalisations, and lists
                      // all vertices before the segments
                      RoundTrip{"poly", write_with<SLwriter_poly>, read_whole<SLreader_poly>,
                                "v0 1 2 3\nv1 4 5 6\nv2 7.5 8 -9\nl0 1\nl1 2\n"}));

TEST(Sla, WritesTheDocumentedText) {
  std::string text = write_with<SLwriter_sla>(write_sample);
  // Plain indices count from 1, but a final end is written relative to the vertices so far: with 3
  // written, index 1 becomes 1 - 3 = -2 and index 2 becomes -1. A cell keeps its number.
  EXPECT_EQ(text, "v 1 2 3\nv 4 5 6\nl 1 2\nv 7.5 8 -9\nl -2 -1\nx 1\nx cell 5\n");
}

TEST(Sla, HeaderValuesReadBack) {
  std::string text = write_with<SLwriter_sla>([](SLwriter& w) {
    // The header calls come before write_vertex, as their lines stand above the first element.
    w.add_comment("made by hand");
    w.set_nverts(1);
    w.set_nlines(0);
    const double offset[3] = {1000.5, 2000.25, 10};
    w.set_offset(offset);
    const float lo[3] = {-1, -2, -3}, hi[3] = {1, 2, 3};
    w.set_boundingbox(lo, hi);
    const float v[3] = {0.5f, 0.25f, 0};
    w.write_vertex(v);
  });
  // The bb_with_offset lines are derived, box plus offset: 1000.5 - 1 = 999.5 for the lowest x and
  // 10 + 3 = 13 for the highest z.
  EXPECT_EQ(text,
            "# made by hand\n# nverts 1\n# nlines 0\n# offset_d 1000.500000 2000.250000 10.000000\n"
            "# bb_min_f -1 -2 -3\n# bb_max_f 1 2 3\n"
            "# bb_with_offset_min 999.500000 1998.250000 7.000000\n"
            "# bb_with_offset_max 1001.500000 2002.250000 13.000000\nv 0.5 0.25 0\n");
  SLreader_sla r;
  ASSERT_TRUE(r.open(MemoryInput(text).release()));
  // Of a comment line that is not taken as a header value, only the first word is kept. The
  // derived boxes land here too, so they cannot be mistaken for the box itself.
  EXPECT_EQ(r.comments, (std::vector<std::string>{"made", "bb_with_offset_min", "bb_with_offset_max"}));
  EXPECT_EQ(r.nverts, 1);
  EXPECT_EQ(r.nlines, 0);
  // ASSERT rather than EXPECT, because the next lines dereference all three.
  ASSERT_TRUE(r.offset_d && r.bb_min_f && r.bb_max_f);
  EXPECT_EQ(*r.offset_d, (Double3{1000.5, 2000.25, 10}));
  EXPECT_EQ(*r.bb_min_f, (Float3{-1, -2, -3}));
  EXPECT_EQ(*r.bb_max_f, (Float3{1, 2, 3}));
  EXPECT_FALSE(r.post_order);
  // The vertex must still be delivered although open has already looked at the first element to
  // settle post_order.
  EXPECT_EQ(elements(r), "v0 0.5 0.25 0\n");
  r.close(true);
}

// With 3 vertices read, -1 means index 3 - 1 = 2 and -2 means index 1. A negative value also marks
// the end as final, so with split on, x2 and x1 follow the line in the order of its ends.
TEST(Sla, ReadsRelativeIndicesAndPostOrder) {
  // negative values count back from the vertices read so far
  EXPECT_EQ(read_back<SLreader_sla>("v 0 0 0\nv 1 0 0\nv 2 0 0\nl -1 -2\nx -3\n", true),
            "v0 0 0 0\nv1 1 0 0\nv2 2 0 0\nl2* 1*\nx2\nx1\nx0\n");
  // lines first: every vertex is final when read
  SLreader_sla r;
  ASSERT_TRUE(r.open(MemoryInput("l 1 2\nv 0 0 0\nv 1 1 1\n").release()));
  // Known straight after open, before the first read_element, because the first element is a line.
  EXPECT_TRUE(r.post_order);
  EXPECT_EQ(elements(r, true), "l0 1\nv0 0 0 0\nx0\nv1 1 1 1\nx1\n");
  r.close(true);
}

// Eight lines are skipped. The first five are quoted by their first 10 characters, then one
// message announces silence, yet the total still counts all 7 + 1 = 8.
TEST(Sla, SkipsUnknownLinesWithFewWarnings) {
  std::string in = "# nverts 1\n";
  for (int i = 0; i < 7; i++) in += "garbage line number " + std::to_string(i) + "\n";
  in += "v 1 2 3\n\x01\x02 binary\n";
  testing::internal::CaptureStderr();
  EXPECT_EQ(read_back<SLreader_sla>(in), "v0 1 2 3\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "WARNING: skipping line 'garbage li...'.\n"
            "WARNING: skipping line 'garbage li...'.\n"
            "WARNING: skipping line 'garbage li...'.\n"
            "WARNING: skipping line 'garbage li...'.\n"
            "WARNING: skipping line 'garbage li...'.\n"
            "WARNING: skipping more than 5 lines. being quiet.\n"
            "WARNING: input file seems to be binary\n"
            "WARNING: skipped 8 lines.\n");
}

// A corrupt line costs only itself in this text format: the reader returns an error for it and
// goes on with the next line, hence two errors and two messages.
TEST(Sla, NonNumericElementIsAnError) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(read_back<SLreader_sla>("v 1 2 3\nv 1 x 3\nl 1 one\n"), "v0 1 2 3\nerror\nerror\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR: corrupt line 'v 1 x 3' in *.sla file\nERROR: corrupt line 'l 1 one' in *.sla file\n");
}

std::string slb_sample() {
  return write_with<SLwriter_slb>(write_sample);
}

// The .slb file of the sample in the other byte order, built field by field.
std::string big_endian_twin(const std::string& le) {
  // Works on a copy and relies on the sample's header having no comments, no offset and no box;
  // any of these would shift the fields below.
  std::string be = le;
  auto swap_at = [&be](size_t at, size_t n) { std::reverse(be.begin() + at, be.begin() + at + n); };
  // Byte 1 is the order flag: 0 for little-endian, 1 for big-endian.
  be[1] = 1;
  size_t at = 3 + 1;        // version, order, offset flag (0), reserved
  swap_at(at, 4), at += 4;  // comment count 0
  swap_at(at, 4), at += 4;  // nverts
  swap_at(at, 4), at += 4;  // nlines
  at += 1;                  // box flag 0
  // Mask and element data are all 4-byte words, so one loop can swap them alike. The sample has 4
  // + 7 * 12 = 88 bytes from offset 17 on, which is 22 whole words.
  while (at < be.size()) {  // blocks: mask and words
    swap_at(at, 4), at += 4;
  }
  return be;
}

// The 17 bytes of header are followed by a 4-byte mask and 12 bytes per element, 17 + 4 + 84 = 105
// in all. A block that is not full needs no closing block.
TEST(Slb, LayoutOfHeaderAndBlocks) {
  std::string f = slb_sample();
  // version, little-endian, no offset, reserved, 0 comments, nverts -1,
  // nlines -1, no box, then one block of 7 elements
  ASSERT_EQ(f.size(), 17u + 4 + 7 * 12);
  EXPECT_EQ(f.substr(0, 8), std::string("\x0a\x00\x00\x00\x00\x00\x00\x00", 8));
  // The sample never announces its counts, so nverts, at offset 8, holds -1 for unknown.
  EXPECT_EQ(load<int32_t>(reinterpret_cast<const unsigned char*>(f.data()) + 8), -1);
  // vertices are elements 0, 1 and 3 of the block
  EXPECT_EQ(load<uint32_t>(reinterpret_cast<const unsigned char*>(f.data()) + 17), 0b1011u);
  // The twin must give the same elements, which shows that the reader swaps header fields, masks,
  // indices and coordinates.
  EXPECT_EQ(read_back<SLreader_slb>(big_endian_twin(f)), kSampleElements);
}

// A mask has 32 bits, so 32 elements fill a block exactly and the reader cannot tell from it that
// the stream is over. An empty block says so: 17 + 4 + 384 + 4 = 409 bytes.
TEST(Slb, FullBlockIsFollowedByAnEmptyOne) {
  std::string f = write_with<SLwriter_slb>([](SLwriter& w) {
    for (int i = 0; i < 32; i++) {
      const float v[3] = {float(i), 0, 0};
      w.write_vertex(v);
    }
  });
  ASSERT_EQ(f.size(), 17u + 4 + 32 * 12 + 4);
  // The closing block is a mask of zeros with no elements after it.
  EXPECT_EQ(f.substr(f.size() - 4), std::string(4, '\0'));
  // One bit is set for each of the 32 vertices.
  EXPECT_EQ(f.substr(17, 4), std::string(4, '\xff'));
  SLreader_slb r;
  ASSERT_TRUE(r.open(MemoryInput(f).release()));
  // read_element returns 1 for a vertex, so the loop ends at the first other result; 32 means that
  // the closing block adds no vertex of its own.
  int vertices = 0;
  while (r.read_element() == 1) vertices++;
  EXPECT_EQ(vertices, 32);
  r.close(true);
  // the same file without its closing block is reported as cut short
  testing::internal::CaptureStderr();
  std::string text = read_back<SLreader_slb>(f.substr(0, f.size() - 4));
  // The last 17 characters are the 11 of the v31 line and the 6 of the error line: the vertices
  // are delivered first, and only then is the cut noticed.
  EXPECT_EQ(text.substr(text.size() - 17), "v31 31 0 0\nerror\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: truncated *.slb file\n");
}

TEST(Slb, FirstLineMeansPostOrderAndCorruptKindEndsTheStream) {
  // The line is element 0 of the block and the vertex element 1, the reverse of the pre-order
  // sample.
  std::string f = write_with<SLwriter_slb>([](SLwriter& w) {
    w.write_line(0, 1);
    const float v[3] = {1, 1, 1};
    w.write_vertex(v);
  });
  SLreader_slb r;
  ASSERT_TRUE(r.open(MemoryInput(f).release()));
  EXPECT_TRUE(r.post_order);
  r.close(true);
  // Skips the header (17), the mask (4) and the two vertex indices of element 0 (8), which leads
  // to its third word at offset 29.
  f.replace(17 + 4 + 8, 4, std::string("\x07\0\0\0", 4));  // kind of the line element
  testing::internal::CaptureStderr();
  // The valid vertex behind the corrupt element is not delivered, unlike in .sla, where reading
  // goes on after a bad line.
  EXPECT_EQ(read_back<SLreader_slb>(f), "error\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: corrupt l_idx[2] field contains 7\n");
}

// The first vertex number sets the base: the first input starts at 1, so its segment 1 2 becomes
// l0 1, while the second starts at 0. The extra 9 at the end of a segment line is ignored.
TEST(Poly, NumberingBaseDimensionsAndEmptySegmentList) {
  // numbered from 1, dimension 2 plus one attribute: the attribute is z
  EXPECT_EQ(
      read_back<SLreader_poly>("# comment\n\n3 2 1 0\n1 0 0 5\n2 1 0 6\n3 1 1 7\n2 0\n1 1 2\n2 2 3 9\n"),
      "v0 0 0 5\nv1 1 0 6\nv2 1 1 7\nl0 1\nl1 2\n");
  // two coordinates: z is 0; a segment list announcing none ends the stream
  EXPECT_EQ(read_back<SLreader_poly>("2 2 0 1\n0 1.5 2\n1 3 4\n0 1\n"), "v0 1.5 2 0\nv1 3 4 0\n");
}

TEST(Poly, WriterNumbersFromZeroWithThreeCoordinates) {
  std::string text = write_with<SLwriter_poly>([](SLwriter& w) {
    const float a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    w.write_vertex(a);
    w.write_vertex(b);
    // The ends are given in reverse to show that the writer keeps the direction of a line.
    w.write_line(1, 0);
  });
  EXPECT_EQ(text, "2 3 0 0\n0 1 2 3\n1 4 5 6\n1 0\n0 1 0\n");
  text = write_with<SLwriter_poly>([](SLwriter& w) {
    // Both arrays are double. Coordinates passed as double already contain the offset, so 101.5 is
    // written as it is and not as 201.5; compare the float vertices of the .kml test, to which the
    // offset is added.
    const double offset[3] = {100, 200, 0}, v[3] = {101.5, 202, 3};
    w.set_offset(offset);
    w.write_vertex(v);
  });
  // The segment header is written even when there are no segments.
  EXPECT_EQ(text, "1 3 0 0\n0 101.500000 202.000000 3.000000\n0 0\n");
}

// elements is the element text expected, or "not opened" when open itself has to fail; err is the
// exact text on stderr, warnings included.
struct PolyError {
  const char* name;
  std::string in, elements, err;
};
void PrintTo(const PolyError& c, std::ostream* os) {
  *os << c.name;
}
class PolyErrors : public ::testing::TestWithParam<PolyError> {};

TEST_P(PolyErrors, AreReported) {
  testing::internal::CaptureStderr();
  SLreader_poly r;
  bool opened = r.open(MemoryInput(GetParam().in).release());
  std::string text = opened ? elements(r) : "not opened\n";
  // An opened reader is closed and a refused one abandoned, both before the capture ends, so that
  // messages printed while closing are compared too.
  if (opened) r.close(true);
  if (!opened) r.abandon();
  EXPECT_EQ(text, GetParam().elements);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), GetParam().err);
}

// The first three rows fail in open, which therefore reads as far as the first vertex. Input that
// merely stops early ends the stream with warnings and no error element, while text that cannot be
// parsed gives an error element.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolyErrors,
    ::testing::Values(PolyError{"only_comments", "# a\n# b\n", "not opened\n",
                                "ERROR: running out of data after skipping 2 comments in *.poly file\n"},
                      PolyError{"bad_vertex_header", "3 2 0\n", "not opened\n",
                                "ERROR: corrupt vertices header in *.poly file\n"},
                      PolyError{"no_vertices", "3 2 0 0\n", "not opened\n",
                                "ERROR: running out of data in *.poly file after reading 0 of 3 vertices\n"},
                      PolyError{"early_end_of_vertices", "3 2 0 0\n0 1 1\n", "v0 1 1 0\n",
                                "WARNING: early end of poly file after 1 of 3 vertices\n"
                                "WARNING: wrong vertex count: v_count (1) != nverts (3)\n"},
                      PolyError{"bad_lines_header", "1 2 0 0\n0 1 1\nlines\n", "v0 1 1 0\nerror\n",
                                "ERROR: corrupt lines header in *.poly file\n"},
                      PolyError{"non_numeric_vertex", "2 2 0 0\n0 1 1\n1 a b\n", "v0 1 1 0\nerror\n",
                                "ERROR: corrupt vertex line in *.poly file: 1 a b\n"
                                "WARNING: wrong vertex count: v_count (1) != nverts (2)\n"},
                      PolyError{"early_end_of_lines", "2 2 0 0\n0 1 1\n1 2 2\n3 0\n0 0 1\n",
                                "v0 1 1 0\nv1 2 2 0\nl0 1\n",
                                "WARNING: early end of *.poly file after 1 of 3 lines\n"
                                "WARNING: wrong line count: l_count (1) != nlines (3)\n"}));

// Shapefiles: what the writer makes, read back by the reader.
struct ShapeFiles {
  // Must stay above shp, which is initialised from it: members are initialised in the order of
  // declaration.
  testkit::TempDir dir;
  std::filesystem::path shp = dir / "out.shp";

  // A failing ASSERT returns from this function only; the calling test goes on.
  void write(const std::function<void(SLwriter&)>& fill) {
    SLwriter_shp w;
    ASSERT_TRUE(w.open(std::fopen(shp.c_str(), "wb"), shp.string()));
    fill(w);
    ASSERT_TRUE(w.close(true));
  }
  std::string read() {
    SLreader_shp r;
    // EXPECT is used because ASSERT does not compile in a function that returns a value. The
    // second argument is how messages refer to the input.
    EXPECT_TRUE(r.open(std::fopen(shp.c_str(), "rb"), "input file"));
    std::string text = elements(r);
    r.close(true);
    return text;
  }
};

// Four vertices and four lines form a ring, stored as 5 points in one record. The file has 100 + 8
// + 2 * (40 + 80) = 348 bytes.
TEST(Shapefile, RingIsOneRecordWithItsFirstPointRepeated) {
  ShapeFiles f;
  const double offset[3] = {1000, 2000, 0};
  testing::internal::CaptureStderr();
  f.write([&](SLwriter& w) {
    w.set_offset(offset);
    const float p[4][3] = {{0, 0, 1}, {2, 0, 4}, {2, 2, 2}, {0, 2, 3}};
    for (auto& v : p) w.write_vertex(v);
    w.write_line(0, 1);
    w.write_line(1, 2, true, false);
    w.write_line(2, 3, true, false);
    w.write_line(3, 0, true, true);
  });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::string shp = testkit::readFile(f.shp);
  ASSERT_EQ(shp.size(), 100u + 8 + 2 * (40 + 16 * 5));
  const auto* b = reinterpret_cast<const unsigned char*>(shp.data());
  // The length counts 16-bit units, 348 / 2 = 174, and is big-endian (true), unlike the fields
  // checked below.
  EXPECT_EQ(load<int32_t>(b + 24, true), static_cast<int32_t>(shp.size() / 2));
  // Boxes and points hold absolute values, float coordinate plus offset: 0 + 1000 here and 2 +
  // 2000 for ymax.
  EXPECT_EQ(load<double>(b + 36), 1000);          // file box xmin
  EXPECT_EQ(load<double>(b + 60), 2002);          // ymax
  // The file box spans the z values as written, 1 to 4, although the points all get 4. Its centre
  // is 2.5, so every vertex reads back with z 4 - 2.5 = 1.5.
  EXPECT_EQ(load<double>(b + 76), 4);             // zmax
  EXPECT_EQ(load<int32_t>(b + 100 + 8 + 40), 5);  // points
  // the box centre becomes the reader's offset; every point has the highest z
  EXPECT_EQ(
      f.read(),
      "v0 -1 -1 1.5\nv1 1 -1 1.5\nl0* 1\nv2 1 1 1.5\nl1* 2\nv3 -1 1 1.5\nl2* 3\nv4 -1 -1 1.5\nl3* 4*\n");
  // The index file has 8 bytes per record and the .dbf one byte per record after 33 bytes of
  // header, so both sizes confirm a single record.
  EXPECT_EQ(std::filesystem::file_size(f.dir / "out.shx"), 100u + 8);
  EXPECT_EQ(std::filesystem::file_size(f.dir / "out.dbf"), 33u + 1);
}

// The line (4, 5) is final at both ends and becomes the first record, ahead of the polyline begun
// before it, which stays open until the close. That is why its vertices read back as v0 and v1: 9
// - 4.5 = 4.5 and 8 - 4.5 = 3.5.
TEST(Shapefile, GroupsJoinAndEachPolylineIsARecord) {
  ShapeFiles f;
  testing::internal::CaptureStderr();
  f.write([](SLwriter& w) {
    const float p[6][3] = {{0, 0, 0}, {1, 0, 0}, {5, 5, 0}, {6, 5, 0}, {9, 9, 9}, {9, 8, 9}};
    for (auto& v : p) w.write_vertex(v);
    w.write_line(0, 1);              // chain A
    w.write_line(2, 3);              // chain B
    w.write_line(1, 2);              // joins A and B into one polyline 0-1-2-3
    w.write_line(4, 5, true, true);  // a separate polyline, written at once
  });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::string dbf = testkit::readFile(f.dir / "out.dbf");
  EXPECT_EQ(dbf.size(), 33u + 2);
  EXPECT_EQ(dbf.substr(0, 12), std::string("\x03\x09\x09\x09\x02\x00\x00\x00\x21\x00\x01\x00", 12));
  EXPECT_EQ(dbf.substr(29, 6), std::string("\x57\x00\x00\x0d\x20\x20", 6));
  // box 0..9, 0..9, 0..9: offset 4.5 everywhere
  EXPECT_EQ(f.read(),
            "v0 4.5 4.5 4.5\nv1 4.5 3.5 4.5\nl0* 1*\n"
            "v2 -4.5 -4.5 -4.5\nv3 -3.5 -4.5 -4.5\nl2* 3\nv4 0.5 0.5 -4.5\nl3* 4\nv5 1.5 0.5 -4.5\nl4* 5*\n");
}

TEST(Shapefile, ThreeRecordsMakeA36ByteDbf) {
  ShapeFiles f;
  f.write([](SLwriter& w) {
    for (int i = 0; i < 3; i++) {
      const float a[3] = {float(i), 0, 0}, b[3] = {float(i), 1, 0};
      w.write_vertex(a);
      w.write_vertex(b);
      // Both ends final, so each line is a record of its own. The indices are 2i and 2i + 1, so 4
      // and 5 for the last one.
      w.write_line(2 * i, 2 * i + 1, true, true);
    }
  });
  EXPECT_EQ(std::filesystem::file_size(f.dir / "out.dbf"), 36u);
  EXPECT_EQ(std::filesystem::file_size(f.dir / "out.shx"), 100u + 3 * 8);
}

TEST(Shapefile, PolygonRingsAreReadAsOpenPolylines) {
  ShapeFiles f;
  f.write([](SLwriter& w) {
    const float p[3][3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    for (auto& v : p) w.write_vertex(v);
    w.write_line(0, 1);
    w.write_line(1, 2);
    w.write_line(2, 0);
  });
  // PolygonZ has the layout of PolyLineZ
  std::string shp = testkit::readFile(f.shp);
  // The shape type is stored twice, in the file header at 32 and in the first record at 100 + 8 =
  // 108, and both are changed to agree.
  shp[32] = 15;
  shp[108] = 15;
  testkit::writeFile(f.shp, shp);
  // The box runs from 0 to 4, so its centre 2 is subtracted. The repeated first point comes back
  // as a new vertex v3 and not as v0, which leaves the polyline open.
  EXPECT_EQ(f.read(), "v0 -2 -2 0\nv1 2 -2 0\nl0* 1\nv2 -2 2 0\nl1* 2\nv3 -2 -2 0\nl2* 3*\n");
}

TEST(Shapefile, HeaderErrorsFailTheOpen) {
  ShapeFiles f;
  // Without elements the writer leaves just the 100-byte header, enough for errors that open has
  // to find.
  f.write([](SLwriter&) {});
  std::string good = testkit::readFile(f.shp);
  ASSERT_EQ(good.size(), 100u);
  struct Case {
    size_t at;
    std::string bytes, err;
  } cases[] = {{0, std::string("\0\0\x27\x0b", 4), "ERROR: wrong file code 9995 != 9994 in input file 'a.shp'\n"},
               {28, std::string("\xe9\x03\0\0", 4), "ERROR: wrong version 1001 != 1000 in input file 'a.shp'\n"},
               {32, std::string("\x08\0\0\0", 4),
                "ERROR: input file 'a.shp' holds shapes of type 8; only polylines and polygons (types 3, 5, 13, 15, "
                "23 and 25) are read\n"}};
  // Each case damages a fresh copy, so only one field is wrong at a time. The file code is
  // big-endian (27 0b is 9995), version and type are little-endian (e9 03 is 1001).
  for (const Case& c : cases) {
    std::string bad = good;
    bad.replace(c.at, c.bytes.size(), c.bytes);
    SLreader_shp r;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(r.open(MemoryInput(bad).release(), "input file 'a.shp'"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    r.abandon();
  }
}

TEST(Shapefile, StandardOutputIsRefused) {
  SLwriter_shp w;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(w.open(stdout, ""));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: cannot use stdout for SLwriter_shp\n");
}

// %NAME stands for a whole name line and occurs twice, for the document and for the placemark;
// kml_head fills it in.
const std::string kKmlHead =
    "<kml>\n <Document>\n%NAME  <Style id=\"yellow\">\n   <LineStyle>\n   <color>7f00ffff</color>\n"
    "   <width>2</width>\n   </LineStyle>\n  </Style>\n  <Placemark>\n%NAME   <styleUrl>#yellow</styleUrl>\n"
    "   <MultiGeometry>\n";
const std::string kKmlTail = "  </MultiGeometry>\n  </Placemark>\n </Document>\n</kml>\n";
const std::string kLineStringHead =
    "   <LineString>\n    <tessellate>0</tessellate>\n    <extrude>0</extrude>\n"
    "    <altitudeMode>absolute</altitudeMode>\n    <coordinates>\n";
const std::string kLineStringTail = "    </coordinates>\n   </LineString>\n";

std::string kml_head(const std::string& name) {
  std::string h = kKmlHead;
  // Searches from the start again after each replacement, so the loop ends only if name does not
  // itself contain %NAME.
  for (size_t at; (at = h.find("%NAME")) != std::string::npos;)
    h.replace(at, 5, "  <name>" + name + "</name>\n");
  return h;
}

// A document without lines is still complete, head and tail, and without a box it gets the default
// name.
TEST(Kml, EmptyStreamWithoutBoxIsElevationContours) {
  EXPECT_EQ(write_with<SLwriter_kml>([](SLwriter&) {}), kml_head("Elevation Contours") + kKmlTail);
}

// The name is the lower corner of the box in thousands: 500 gives E0.5k and 700 gives N0.7k. The z
// of the first point has enough digits to tell the two formats apart: 1.23457 where the ring
// starts, 1.2345679 where it closes.
TEST(Kml, BoxNamesTheDocumentAndRingsCloseWithEightDigits) {
  std::string text = write_with<SLwriter_kml>([](SLwriter& w) {
    const float lo[3] = {500, 700, 0}, hi[3] = {600, 800, 10};
    w.set_boundingbox(lo, hi);
    const float p[3][3] = {{500, 700, 1.23456789f}, {600, 700, 2}, {600, 800, 3}};
    for (auto& v : p) w.write_vertex(v);
    w.write_line(0, 1);
    w.write_line(1, 2);
    w.write_line(2, 0, true, true);
  });
  EXPECT_EQ(text, kml_head("E0.5k N0.7k") + kLineStringHead +
                      "500.0000000000,700.0000000000,1.23457\n"
                      "600.0000000000,700.0000000000,2\n"
                      "600.0000000000,800.0000000000,3\n"
                      "500.0000000000,700.0000000000,1.2345679\n" +
                      kLineStringTail + kKmlTail);
}

// Float coordinates are relative: -50 + 350000 = 349950, and z 0.5 + 100 = 100.5. The corner
// 349.95 thousand appears in the name as E349.9k. The line has no final flags and is still written
// by the close.
TEST(Kml, OffsetIsAddedToNameAndCoordinates) {
  std::string text = write_with<SLwriter_kml>([](SLwriter& w) {
    const double offset[3] = {350000, 5800000, 100};
    w.set_offset(offset);
    const float lo[3] = {-50, -50, 0}, hi[3] = {50, 50, 0};
    w.set_boundingbox(lo, hi);
    const float a[3] = {-50, -50, 0}, b[3] = {50, 50, 0.5f};
    w.write_vertex(a);
    w.write_vertex(b);
    w.write_line(0, 1);
  });
  EXPECT_EQ(text, kml_head("E349.9k N5799.9k") + kLineStringHead +
                      "349950.0000000000,5799950.0000000000,100\n"
                      "350050.0000000000,5800050.0000000000,100.5\n" +
                      kLineStringTail + kKmlTail);
}

// The re-ordering filter over a pre-order .sla stream.
std::string compact(const std::string& sla, bool keep_order) {
  auto inner = std::make_unique<SLreader_sla>();
  EXPECT_TRUE(inner->open(MemoryInput(sla).release()));
  PreAsCompactPre filter;
  // The filter takes ownership of the reader, which has to be open by then.
  EXPECT_TRUE(filter.open(std::move(inner), keep_order));
  // Split shows each final end as an x line too, which makes visible where a vertex ends.
  std::string text = elements(filter, true);
  filter.close(true);
  return text;
}

TEST(PreAsCompactPre, DeliversEachVertexBeforeItsFirstLine) {
  // All three vertices precede the lines in the input, yet v2 is held until the second line needs
  // it. Stars appear although the input finalises nothing: the filter marks the last line of each
  // vertex.
  EXPECT_EQ(compact("v 0 0 0\nv 1 0 0\nv 2 0 0\nl 1 2\nl 2 3\n", true),
            "v0 0 0 0\nv1 1 0 0\nl0* 1\nx0\nv2 2 0 0\nl1* 2*\nx1\nx2\n");
  // a vertex that no line uses is never delivered; the first line ends vertex 0
  EXPECT_EQ(compact("v 9 9 9\nv 0 0 0\nv 1 0 0\nv 2 0 0\nl 2 3\nx 2\nl 3 4\n", true),
            "v0 0 0 0\nv1 1 0 0\nl0* 1\nx0\nv2 2 0 0\nl1* 2*\nx1\nx2\n");
}

TEST(PreAsCompactPre, KeepOrderHoldsBackLinesResolvedEarly) {
  // line (1,2) is resolved by the finalisations before line (0,1) is
  const std::string in = "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nl 1 2\nl 3 4\nx 3\nx 4\nx 2\nx 1\n";
  // Input vertices 3 and 4 are final first, but their line waits for the earlier one, so the
  // numbering follows the input.
  EXPECT_EQ(compact(in, true), "v0 0 0 0\nv1 1 0 0\nl0* 1*\nx0\nx1\nv2 2 0 0\nv3 3 0 0\nl2* 3*\nx2\nx3\n");
  // Here the line of vertices 3 and 4 leaves as soon as it is resolved. Vertices are numbered by
  // delivery, so 2 0 0 becomes v0.
  EXPECT_EQ(compact(in, false), "v0 2 0 0\nv1 3 0 0\nl0* 1*\nx0\nx1\nv2 0 0 0\nv3 1 0 0\nl2* 3*\nx2\nx3\n");
}

// The star belongs to the line delivered last, not to the one read last: a star on vertex 0 in the
// first line would end it while another line still has to use it.
TEST(PreAsCompactPre, WithoutKeptOrderTheLineDeliveredLastEndsTheVertex) {
  // (0,2) is resolved before the earlier (0,1), which waits for (1,4); the
  // vertex 9 9 9 comes after (0,2) has left, into a record of the pool
  const std::string in =
      "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nl 1 2\nl 1 3\nx 1\nx 3\nv 9 9 9\nl 2 5\nx 2\nx 5\n";
  EXPECT_EQ(compact(in, false),
            "v0 0 0 0\nv1 2 0 0\nl0 1*\nx1\n"   // vertex 0 is still used by (0,1)
            "v2 1 0 0\nl0* 2\nx0\n"              // (0,1) leaves last: it ends vertex 0
            "v3 9 9 9\nl2* 3*\nx2\nx3\n");
  // With the order kept, (0,1) leaves first and (0,2) second, so now (0,2) ends vertex 0.
  EXPECT_EQ(compact(in, true),
            "v0 0 0 0\nv1 1 0 0\nl0 1\nv2 2 0 0\nl0* 2*\nx0\nx2\nv3 9 9 9\nl1* 3*\nx1\nx3\n");
}

// The error comes first because the valid line is resolved only at the end of the input. Vertex 0
// still gets its star, so the skipped line leaves no use behind that would keep it open.
TEST(PreAsCompactPre, UnknownVertexIsReportedAndSkipped) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(compact("v 0 0 0\nv 1 0 0\nl 1 7\nl 1 2\n", true), "error\nv0 0 0 0\nv1 1 0 0\nl0* 1*\nx0\nx1\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "FATAL ERROR: line vertex not in hash. corrupt pre-order lines.\n");
}

}  // namespace
