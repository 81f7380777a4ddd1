/*
 * Checks how PLY files are read as points, from the header's element and property lines to the
 * vertex values. The tests generate files in ASCII and both binary byte orders from one table of
 * vertices, read them back and compare coordinates, intensity, colours and extra attributes. They
 * also cover reading again after a seek, headers that must be refused with a message naming the
 * file, overlong lines, and opening through the factory with a new scale.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoundedLine.h"
#include "FormatFixtures.h"
#include "PointReaderFactory.h"
#include "PointReader_txt.h"
#include "ReaderSupport.h"

using fixtures::Bytes;

namespace {

struct Vertex {
  double x, y, z;
  float intensity, nx;
  uint8_t red, green, blue, label;
  int32_t signed_id;
  uint32_t count;
};

// x grows and y falls with i, so the last vertex holds both the largest x (500006.25) and the
// smallest y (3999997.5), which the populated-header check relies on. The counts start at
// 4000000000, beyond a signed 32-bit integer, so a reader that mixed up the signed and unsigned
// types would show it.
std::vector<Vertex> vertices() {
  std::vector<Vertex> out;
  for (int i = 0; i < 6; i++)
    out.push_back({500000 + i * 1.25, 4000000 - i * 0.5, i * 0.125, float(100 + i), 0.5f - i * 0.1f, uint8_t(i * 40),
                   uint8_t(i * 30), uint8_t(200 - i), uint8_t(i + 1), -i * 1000, 4000000000u + i});
  return out;
}

// A PLY file of the vertices, written by this test from the published
// layout; a face element before or after the vertices when asked.
std::string ply_file(const std::string& format, bool face_first = false, bool face_after = false) {
  // The property order here must match the order in which the values are written below, because a
  // PLY body carries no names or types of its own.
  std::string h = "ply\nformat " + format + " 1.0\ncomment made by the test\n";
  if (face_first) h += "element face 1\nproperty list uchar int vertex_indices\n";
  h += "element vertex 6\nproperty double x\nproperty double y\nproperty double z\nproperty float intensity\n"
       "property float nx\nproperty uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar label\n"
       "property int signed_id\nproperty uint count\n";
  if (face_after) h += "element face 1\nproperty list uchar int vertex_indices\n";
  h += "end_header\n";
  Bytes b;
  b.data = h;
  bool big = format == "binary_big_endian";
  for (const Vertex& v : vertices()) {
    if (format == "ascii") {
      b.data += std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z) + " " +
                std::to_string(v.intensity) + " " + std::to_string(v.nx) + " " + std::to_string(v.red) + " " +
                std::to_string(v.green) + " " + std::to_string(v.blue) + " " + std::to_string(v.label) + " " +
                std::to_string(v.signed_id) + " " + std::to_string(v.count) + "\n";
      continue;
    }
    // Writes a value at the width of its C++ type, so the Vertex members have to agree with the
    // declared properties: three doubles, two floats, four single bytes and two 4-byte integers,
    // 44 bytes per vertex.
    auto put = [&](auto value) { big ? b.be(value) : b.le(value); };
    put(v.x), put(v.y), put(v.z), put(v.intensity), put(v.nx);
    put(v.red), put(v.green), put(v.blue), put(v.label), put(v.signed_id), put(v.count);
  }
  // The length 13 is given because the literal contains zero bytes, at which construction from a
  // plain C string would stop: one count byte and three 4-byte indices.
  if (face_after) b.data += format == "ascii" ? "3 0 1 2\n" : std::string("\3\0\0\0\0\1\0\0\0\2\0\0\0", 13);
  return b.data;
}

}  // namespace

TEST(PlyReader, EncodingsTypesAndSeekingBack) {
  testkit::TempDir dir;
  for (const char* format : {"ascii", "binary_little_endian", "binary_big_endian"})
  for (bool populate : {false, true}) {
    SCOPED_TRACE(std::string(format) + (populate ? ", header populated" : ""));
    PointReader_txt reader;
    CollectingSink sink;
    reader.set_message_sink(&sink);
    // The face element follows the vertices, so the file still opens and the element only causes a
    // warning.
    ASSERT_TRUE(reader.open(fixtures::write(dir, "v.ply", ply_file(format, false, true)).c_str(), 0, populate));
    // Populated, the header holds the extent of every vertex before any is read.
    if (populate) {
      // Half of a 0.01 step, the rounding that storing a coordinate as a scaled integer may add.
      EXPECT_NEAR(reader.header.max_x, vertices().back().x, 0.005);
      EXPECT_NEAR(reader.header.min_y, vertices().back().y, 0.005);
    }
    // The letters follow the property order. The digits number the properties without a point
    // field of their own: 0 is nx, 1 label, 2 signed_id and 3 count, which makes four attributes.
    EXPECT_EQ(reader.parse_string, "xyzi0RGB123");
    EXPECT_EQ(reader.header.point_data_format, 2);
    EXPECT_EQ(reader.header.attribute_count, 4);
    EXPECT_EQ(reader.header.attribute_descriptors[0].data_type, 4);  // normal: scaled 16-bit
    EXPECT_EQ(reader.header.attribute_descriptors[2].data_type, 6);
    EXPECT_EQ(reader.header.attribute_descriptors[3].data_type, 5);
    EXPECT_STREQ(reader.header.attribute_descriptors[3].name, "count");
    EXPECT_TRUE(sink.warned("face"));
    auto expected = vertices();
    // The second pass shows that reading to the end and seeking back loses nothing, in the text
    // encoding as well as the binary ones.
    for (int pass = 0; pass < 2; pass++) {
      for (const Vertex& v : expected) {
        ASSERT_TRUE(reader.read_point());
        const PointRecord& p = reader.point;
        EXPECT_NEAR(p.get_x(), v.x, 0.005 + 1e-9);
        EXPECT_NEAR(p.get_y(), v.y, 0.005 + 1e-9);
        // z moves in steps of 0.125, which can fall exactly halfway between two hundredths, so the
        // 1e-9 leaves room for floating-point error at the limit.
        EXPECT_NEAR(p.get_z(), v.z, 0.005 + 1e-9);
        EXPECT_EQ(p.intensity, uint16_t(v.intensity));
        EXPECT_EQ(p.rgb[0], v.red);
        EXPECT_EQ(p.rgb[2], v.blue);
        int16_t normal;
        // Extra bytes have no alignment guarantee, so the values are copied out with memcpy at the
        // start recorded for the attribute.
        std::memcpy(&normal, p.extra_bytes + reader.header.attribute_starts[0], 2);
        // The stored integer counts steps of 0.00005, so nx = 0.5 is kept as 10000.
        EXPECT_NEAR(normal * 0.00005, v.nx, 0.00005);
        int32_t id;
        std::memcpy(&id, p.extra_bytes + reader.header.attribute_starts[2], 4);
        EXPECT_EQ(id, v.signed_id);
        uint32_t count;
        std::memcpy(&count, p.extra_bytes + reader.header.attribute_starts[3], 4);
        EXPECT_EQ(count, v.count);
      }
      EXPECT_FALSE(reader.read_point());
      EXPECT_EQ(reader.header.number_of_point_records, 6u);
      ASSERT_TRUE(reader.seek(0));  // back to the first vertex
    }
    // Seeking counts vertices from zero: the next read gives x = 500000 + 4 * 1.25 = 500005.
    ASSERT_TRUE(reader.seek(4));
    ASSERT_TRUE(reader.read_point());
    EXPECT_NEAR(reader.point.get_x(), expected[4].x, 0.005);
  }
}

TEST(PlyReader, RefusedFiles) {
  testkit::TempDir dir;
  struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no magic", "format ascii 1.0\nelement vertex 1\nproperty float x\nend_header\n1\n"},
      {"face first", ply_file("ascii", true)},
      {"unknown type", "ply\nformat ascii 1.0\nelement vertex 1\nproperty short x\nend_header\n1\n"},
      {"unknown format", "ply\nformat binary 1.0\nelement vertex 1\nproperty float x\nend_header\n1\n"},
      {"no end", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\n"},
      {"no vertices", "ply\nformat ascii 1.0\nelement vertex 0\nproperty float x\nend_header\n"},
      // A header without line ends is not taken into memory whole.
      {"endless header line", "ply\nformat ascii 1.0\ncomment " + std::string(kMaxTextLine, 'c')},
  };
  // Each refusal names the file (a window lists messages apart from it).
  for (auto& c : cases) {
    PointReader_txt reader;
    CollectingSink sink;
    reader.set_message_sink(&sink);
    // The same name is written again for each case, so the message check can build the expected
    // text from it.
    const std::string file = fixtures::write(dir, "bad.ply", c.bytes);
    EXPECT_FALSE(reader.open(file.c_str())) << c.what;
    ASSERT_FALSE(sink.errors.empty()) << c.what;
    EXPECT_NE(sink.errors[0].find("'" + file + "'"), std::string::npos) << sink.errors[0];
  }
  // A vertex line beyond any vertex's length is read past, said, and the
  // vertices after it are read.
  {
    PointReader_txt reader;
    CollectingSink sink;
    reader.set_message_sink(&sink);
    const std::string file = fixtures::write(
        dir, "long.ply",
        "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
        "end_header\n1 2 3\n" + std::string(kMaxTextLine + 1, '4') + "\n5 6 7\n");
    ASSERT_TRUE(reader.open(file.c_str()));
    // Three vertices are declared but two come back: the overlong middle line is dropped without
    // ending the read.
    EXPECT_EQ(x_values(reader), (std::vector<double>{1, 5}));
    EXPECT_TRUE(sink.warned("'" + file + "': a PLY vertex line is longer than"));
  }
  // So does the warning about an element that is not read.
  {
    PointReader_txt reader;
    CollectingSink sink;
    reader.set_message_sink(&sink);
    const std::string file = fixtures::write(dir, "face.ply", ply_file("ascii", false, true));
    EXPECT_TRUE(reader.open(file.c_str()));
    EXPECT_TRUE(sink.warned("'" + file + "': the PLY element 'face' is not read"));
  }
  // A 33rd attribute is refused.
  std::string many = "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\nproperty float z\n";
  // The coordinates have point fields of their own, so the 33 integers a0 to a32 alone make up the
  // attributes.
  for (int i = 0; i < 33; i++) many += "property int a" + std::to_string(i) + "\n";
  many += "end_header\n1 2 3" + std::string(33 * 2, ' ') + "\n";
  PointReader_txt reader;
  CollectingSink sink;
  reader.set_message_sink(&sink);
  EXPECT_FALSE(reader.open(fixtures::write(dir, "many.ply", many).c_str()));
}

// A vertex file opened by name through the factory has to reach the PLY reader, take the requested
// scale and still deliver its six vertices.
TEST(PlyReader, ThroughTheOpener) {
  testkit::TempDir dir;
  std::string name = fixtures::write(dir, "v.ply", ply_file("binary_big_endian"));
  PointReaderFactory factory;
  const double scale[3] = {0.01, 0.01, 0.001};
  factory.set_new_scale(scale);
  std::unique_ptr<PointReader> reader(factory.open(name.c_str()));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->format_code(), 4);
  EXPECT_EQ(reader->header.x_scale_factor, 0.01);
  EXPECT_EQ(x_values(*reader).size(), 6u);
}
