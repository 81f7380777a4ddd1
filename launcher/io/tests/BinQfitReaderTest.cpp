/*
 * Builds small binary point and QFIT files in memory and checks what their readers make of them:
 * header fields, stream positions after a seek, point values and messages. Most tests hand the
 * bytes to Opened, which opens a reader on them and keeps the outcome and the collected messages;
 * others write files, since opening by name adds the file's name to messages and, for QFIT, a
 * coordinate system. The rescaling readers are compared point by point with a plain reader over
 * the same bytes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ByteInput.h"
#include "FormatFixtures.h"
#include "PointReader_bin.h"
#include "PointReader_qfit.h"
#include "ReaderSupport.h"
#include "TestKit.h"

using fixtures::Bytes;
using fixtures::BinLayout;
using fixtures::BinPoint;
using fixtures::bin_file;
using fixtures::qfit_file;

namespace {

// Point i is (100 * i, 5000 + i, -i), so a read value tells which point it came from.
std::vector<BinPoint> line_of_points(int n) {
  std::vector<BinPoint> points;
  for (int i = 0; i < n; i++) points.push_back(BinPoint{i * 100, 5000 + i, -i});
  return points;
}

// A reader over bytes in memory.
template <class Reader>
struct Opened {
  // The stream is given a pointer into this string and the reader a pointer to the sink. Members
  // are destroyed in reverse order, so both must stay declared before the reader.
  std::string bytes;
  CollectingSink sink;
  std::unique_ptr<Reader> reader;
  bool ok;
  // Takes ownership of the reader passed in, which lets a test supply a derived one.
  explicit Opened(std::string data, Reader* r = new Reader) : bytes(std::move(data)), reader(r) {
    reader->set_message_sink(&sink);
    ok = reader->open(new ByteInput_array(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size())));
  }
};

}  // namespace

TEST(BinReader, VersionsAndFlags) {
  struct {
    int32_t version;
    bool time, colour;
    // The length is that of the LAS record, the stride that of a point in the file. The newer
    // version takes 20 bytes plus 4 each for time and colour, 28 with both; the older takes 16, or
    // 20 with one of them.
    int format, length, stride;
  } cases[] = {{20020715, false, false, 0, 20, 20}, {20020715, true, true, 3, 34, 28}, {20010712, true, false, 1, 28, 20},
               {20010712, false, true, 2, 26, 20},  {20010712, false, false, 0, 20, 16}};
  for (auto& c : cases) {
    BinLayout l;
    l.version = c.version, l.time = c.time, l.colour = c.colour;
    auto points = line_of_points(5);
    // Echo 3 is expected back as return 2 of 2. The seek goes to point 2, so this point is the
    // second one read.
    points[3].echo = 3;
    Opened<PointReader_bin> r(bin_file(l, points));
    ASSERT_TRUE(r.ok) << c.version << c.time << c.colour;
    EXPECT_EQ(r.reader->header.point_data_format, c.format);
    EXPECT_EQ(r.reader->header.point_data_record_length, c.length);
    ASSERT_TRUE(r.reader->seek(2));
    // The header takes 56 bytes, so with a stride of 28 point 2 starts at 112.
    EXPECT_EQ(r.reader->stream->tell(), 56 + 2 * c.stride);
    ASSERT_TRUE(r.reader->read_point());
    EXPECT_EQ(r.reader->point.X, 200);
    ASSERT_TRUE(r.reader->read_point());
    EXPECT_EQ(r.reader->point.return_number, 2);
    EXPECT_EQ(r.reader->point.number_of_returns, 2);
    EXPECT_EQ(r.reader->point.classification, 2);
    EXPECT_EQ(r.reader->point.point_source_ID, 7);
    EXPECT_EQ(r.reader->point.intensity, 300);
    if (c.time) {
      EXPECT_DOUBLE_EQ(r.reader->point.gps_time, 1.0);
    }
    if (c.colour) {
      EXPECT_EQ(r.reader->point.rgb[2], 7680);
    }
  }
}

TEST(BinReader, HeaderValuesEchoWordAndSampledBounds) {
  BinLayout l;
  // Coordinates are (stored - origin) / units: 1000 units give a scale of 0.001 and an origin of
  // 500000 an offset of -500.
  l.version = 1, l.units = 1000, l.origin[0] = 500000, l.origin[1] = 4000000;
  auto points = line_of_points(25);
  points[1].x = 999999;  // an odd point is not among the samples
  points[0].echo = 3, points[0].intensity = 0x123;
  Opened<PointReader_bin> r(bin_file(l, points));
  ASSERT_TRUE(r.ok);
  EXPECT_DOUBLE_EQ(r.reader->header.x_scale_factor, 0.001);
  EXPECT_DOUBLE_EQ(r.reader->header.x_offset, -500);
  EXPECT_DOUBLE_EQ(r.reader->header.y_offset, -4000);
  // Of points 0, 2, ... 24 the last has the largest x, 2400 units or 2.4, so the bounds at opening
  // miss the outlier.
  EXPECT_DOUBLE_EQ(r.reader->header.max_x, 2.4 - 500);
  ASSERT_TRUE(r.reader->read_point());
  EXPECT_EQ(r.reader->point.return_number, 2);
  // Echo and intensity both come back whole, so neither spills into the other.
  EXPECT_EQ(r.reader->point.intensity, 0x123);
  // Every point is counted by return once, however often it is read.
  while (r.reader->read_point()) {
  }
  ASSERT_TRUE(r.reader->seek(0));
  while (r.reader->read_point()) {
  }
  // Two passes read 50 points but count 25, while the bounds have grown to include the outlier.
  EXPECT_EQ(r.reader->header.number_of_points_by_return[0] + r.reader->header.number_of_points_by_return[1], 25u);
  EXPECT_DOUBLE_EQ(r.reader->header.max_x, 999.999 - 500);
}

TEST(BinReader, RefusedAndEmptyFiles) {
  struct {
    const char* what;
    BinLayout layout;
    bool opens;
  } cases[] = {{"header size 60", [] { BinLayout l; l.header_size = 60; return l; }(), false},
               {"recognition value", [] { BinLayout l; l.recognition = 970402; return l; }(), false},
               {"units 0", [] { BinLayout l; l.units = 0; return l; }(), false}};
  for (auto& c : cases) {
    Opened<PointReader_bin> r(bin_file(c.layout, line_of_points(3)));
    EXPECT_EQ(r.ok, c.opens) << c.what;
    // A refusal gives exactly one message, not one from each level that notices it.
    EXPECT_EQ(r.sink.errors.size(), 1u) << c.what;
  }
  // Bytes that are no text are shown by their values.
  BinLayout foreign;
  foreign.recognition_string = "\x1bXYZ";
  Opened<PointReader_bin> r(bin_file(foreign, line_of_points(3)));
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.sink.errors.size(), 1u);
  EXPECT_EQ(r.sink.errors[0], "binary point recognition string of the stream is '\\x1bXYZ' instead of 'CXYZ'");
  // A file without points is sound: it opens, and the first read returns false.
  Opened<PointReader_bin> empty(bin_file(BinLayout(), {}));
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.reader->npoints, 0);
  EXPECT_FALSE(empty.reader->read_point());
}

TEST(BinReader, VariantsKeepTheRealCoordinates) {
  BinLayout l;
  l.units = 1000, l.origin[0] = 1000;
  auto points = line_of_points(30);
  // Makes x values that the coarser scale cannot hold, such as 713 for point 1, so the variants
  // really have to round.
  for (auto& p : points) p.x = p.x * 7 + 13;
  std::string bytes = bin_file(l, points);
  Opened<PointReader_bin> plain(bytes);
  // A scale of 0 keeps the file's own, so y stays at 0.001. The second variant also moves the
  // offsets.
  Opened<PointReader_bin> rescaled(bytes, new PointReader_bin_rescale(0.01, 0, 0.1));
  Opened<PointReader_bin> both(bytes, new PointReader_bin_rescale_reoffset(0.01, 0.01, 0.01, 3, 4, 5));
  ASSERT_TRUE(plain.ok && rescaled.ok && both.ok);
  EXPECT_EQ(rescaled.reader->header.x_scale_factor, 0.01);
  EXPECT_EQ(rescaled.reader->header.y_scale_factor, 0.001);
  EXPECT_EQ(both.reader->header.z_offset, 5);
  while (plain.reader->read_point()) {
    ASSERT_TRUE(rescaled.reader->read_point());
    ASSERT_TRUE(both.reader->read_point());
    // Rounding may move a coordinate by half a unit of the new scale: 0.005 for 0.01 and 0.05 for
    // 0.1.
    EXPECT_NEAR(rescaled.reader->point.get_x(), plain.reader->point.get_x(), 0.005);
    EXPECT_NEAR(rescaled.reader->point.get_z(), plain.reader->point.get_z(), 0.05);
    EXPECT_NEAR(both.reader->point.get_x(), plain.reader->point.get_x(), 0.005);
    EXPECT_NEAR(both.reader->point.get_y(), plain.reader->point.get_y(), 0.005);
  }
  EXPECT_DOUBLE_EQ(both.reader->header.max_x, plain.reader->header.max_x);
}

TEST(QfitReader, ByteOrdersAndLengths) {
  for (bool big : {false, true}) {
    for (int32_t length : {40, 48, 56}) {
      SCOPED_TRACE(testing::Message() << (big ? "big" : "little") << " " << length);
      Opened<PointReader_qfit> r(qfit_file(length, big, 10, 2 * length, 20));
      ASSERT_TRUE(r.ok);
      auto& h = r.reader->header;
      EXPECT_EQ(r.reader->npoints, 10);
      EXPECT_EQ(h.point_data_format, 1);
      // Format 1 takes 28 bytes and the three attributes 12 more; a 48-byte record adds a fourth
      // of one byte.
      EXPECT_EQ(h.point_data_record_length, length == 48 ? 41 : 40);
      EXPECT_EQ(h.attribute_count, length == 48 ? 4 : 3);
      ASSERT_TRUE(r.reader->seek(3));
      // The records start two lengths into the file, so record 3 is at five lengths, 200 for
      // 40-byte records.
      EXPECT_EQ(r.reader->stream->tell(), 3 * length + 2 * length);
      ASSERT_TRUE(r.reader->seek(0));
      // Longitudes in millionths of a degree; record 1 is the wrapped one and comes back negative.
      int32_t expected_x[4] = {180000000, -500000, 179999998, 179999997};
      // Records 2 and 3 expect the two ends of a signed byte's range.
      int8_t expected_angle[4] = {90, 90, -128, 127};
      for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(r.reader->read_point());
        const PointRecord& p = r.reader->point;
        EXPECT_EQ(p.X, expected_x[i]);
        EXPECT_EQ(p.Y, 70000000 + i);
        EXPECT_EQ(p.Z, 1500 + i);
        EXPECT_DOUBLE_EQ(p.gps_time, i);
        EXPECT_EQ(p.intensity, 77);
        EXPECT_EQ(p.scan_angle_rank, expected_angle[i]);
        int32_t pitch;
        // Copied rather than cast, since an attribute may start at any byte and need not be
        // aligned for an int32_t.
        std::memcpy(&pitch, p.extra_bytes + r.reader->attribute_starts[1], 4);
        EXPECT_EQ(pitch, -45000);
        if (length == 48) {
          EXPECT_EQ(p.extra_bytes[r.reader->attribute_starts[3]], 0x34);
        }
      }
    }
  }
}

TEST(QfitReader, SampledBoundsAndRefusals) {
  Opened<PointReader_qfit> hundred(qfit_file(40, false, 100, 80));
  ASSERT_TRUE(hundred.ok);
  // Records 0, 2, 4, ... 98: record 1's wrapped longitude is not among them.
  EXPECT_NEAR(hundred.reader->header.min_x, 180 - 0.000098, 1e-9);
  EXPECT_NEAR(hundred.reader->header.max_x, 180, 1e-9);
  Opened<PointReader_qfit> thirty(qfit_file(40, false, 30, 80));
  EXPECT_EQ(thirty.reader->header.min_x, thirty.reader->header.max_x);

  // Opened by name, the header describes WGS 84 in GeoTIFF keys.
  testkit::TempDir dir;
  PointReader_qfit by_name;
  ASSERT_TRUE(by_name.open(fixtures::write(dir, "a.qi", qfit_file(40, false, 3, 80)).c_str()));
  // Has to be an ASSERT, as the next lines dereference the pointer.
  ASSERT_NE(by_name.header.geotiff_directory, nullptr);
  EXPECT_EQ(by_name.header.geotiff_directory->number_of_keys, 4);
  // 4326 is the EPSG code of WGS 84.
  EXPECT_EQ(by_name.header.geotiff_keys[1].value_offset, 4326);

  Opened<PointReader_qfit> wrong(qfit_file(44, false, 3, 88));
  EXPECT_FALSE(wrong.ok);
  // The explicit size keeps the zero bytes, at the first of which the string would otherwise end.
  // The first byte is 40, a valid record length, but the file stops after 6 bytes.
  Opened<PointReader_qfit> shortfile(std::string("\x28\0\0\0\0\0", 6));
  EXPECT_FALSE(shortfile.ok);
  EXPECT_EQ(shortfile.sink.errors.size(), 1u);
}

// Opened by name, each message names the file, and a refusal is said once.
TEST(BinQfitReader, MessagesNameTheFileOnce) {
  testkit::TempDir dir;
  const std::string missing = (dir / "none.bin").string();
  const std::string cut = fixtures::write(dir, "cut.bin", [] {
    std::string b = bin_file(BinLayout(), line_of_points(3));
    // Without its last 5 bytes the file still announces three points but holds two whole ones. It
    // therefore opens, and the message comes while reading, at point 2 counted from 0.
    return b.substr(0, b.size() - 5);
  }());
  const std::string odd = fixtures::write(dir, "odd.qi", qfit_file(44, false, 3, 88));
  CollectingSink sink;
  {
    PointReader_bin reader;
    reader.set_message_sink(&sink);
    // The same reader is used again after the failed open, which must leave it fit for the next
    // file.
    EXPECT_FALSE(reader.open(missing.c_str()));
    ASSERT_TRUE(reader.open(cut.c_str()));
    while (reader.read_point()) {
    }
  }
  {
    PointReader_qfit reader;
    reader.set_message_sink(&sink);
    EXPECT_FALSE(reader.open((dir / "none.qi").c_str()));
    EXPECT_FALSE(reader.open(odd.c_str()));
  }
  // Comparing the whole list checks the wording, the order and that no message was given twice.
  EXPECT_EQ(sink.errors, (std::vector<std::string>{
                             "cannot open '" + missing + "': No such file or directory",
                             "binary point file '" + cut + "' ends at point 2 of 3",
                             "cannot open '" + (dir / "none.qi").string() + "': No such file or directory",
                             "QFIT record length 44 of '" + odd + "' is neither 40, 48 nor 56 in either byte order",
                         }));
}

TEST(QfitReader, RescaleVariantKeepsTheRealCoordinates) {
  std::string bytes = qfit_file(48, true, 60, 96);
  Opened<PointReader_qfit> plain(bytes);
  Opened<PointReader_qfit> rescaled(bytes, new PointReader_qfit_rescale(0.0001, 0.0001, 0.01));
  ASSERT_TRUE(plain.ok && rescaled.ok);
  while (plain.reader->read_point()) {
    ASSERT_TRUE(rescaled.reader->read_point());
    EXPECT_NEAR(rescaled.reader->point.get_x(), plain.reader->point.get_x(), 0.00005);
    // Half of the new 0.01 unit, with a little room for floating-point error when a height falls
    // exactly between two steps.
    EXPECT_NEAR(rescaled.reader->point.get_z(), plain.reader->point.get_z(), 0.005 + 1e-9);
  }
}
