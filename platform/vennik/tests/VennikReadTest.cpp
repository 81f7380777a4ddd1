/*
 * Checks what the point library gives when it reads LAS and LAZ files, against three references:
 * the raw bytes of a generated file, the values that file was built from, and the points the
 * launcher's reader returns. Small clouds come from LasBuilder and are compressed with the
 * launcher's writer; larger ones come from write_demo_cloud. A test opens a handle, fetches the
 * point pointer once and then reads, each read refilling the record behind that pointer. Calls
 * return 0 for success, and the handle's error() holds the text of a failure. The last tests open
 * damaged files and one with a wrong record length.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ByteOutput.h"
#include "DemoCloud.h"
#include "IndexBuilder.h"
#include "LasBuilder.h"
#include "PointReader_las.h"
#include "PointWriter_las.h"
#include "SpatialIndex.h"
#include "TestKit.h"
#include "VennikLibrary.h"

using lastest::BuilderPoint;
using lastest::LasBuilder;

namespace {

bool has_gps(int f) {
  return f != 0 && f != 2;
}
bool has_rgb(int f) {
  return f == 2 || f == 3 || f == 5 || f == 7 || f == 8 || f == 10;
}
bool has_nir(int f) {
  return f == 8 || f == 10;
}
bool has_wave(int f) {
  return f == 4 || f == 5 || f == 9 || f == 10;
}

// Each field follows i with its own multiplier or modulus, so a field taken from the wrong place
// or the wrong record shows as a mismatch. Nothing is random, so a failure repeats. From format 6
// on, the wider ranges of the newer records are used.
LasBuilder varied_cloud(uint8_t minor, uint8_t format, uint16_t extra, int n) {
  LasBuilder b(minor, format, extra);
  b.file_source_ID = 77;
  b.global_encoding = 1;
  for (int i = 0; i < 16; i++) b.guid[i] = uint8_t(0x10 + i);
  b.scale[0] = 0.001, b.scale[1] = 0.01, b.scale[2] = 0.1;
  b.offset[0] = 400000, b.offset[1] = 5000000, b.offset[2] = -10;
  for (int i = 0; i < n; i++) {
    BuilderPoint p;
    // The remainder keeps X between -5000 and 4999, so both signs occur: point 0 has -5000, point
    // 1 has 2919, point 2 has 838.
    p.x = -5000 + i * 7919 % 10000;
    p.y = 200000 + i * 104729 % 7000;
    p.z = i * 31 % 300 - 100;
    // Wraps at 16 bits from point 32 on: 32 * 2113 = 67616 is stored as 2080.
    p.intensity = uint16_t(i * 2113);
    // The count has three bits below format 6 and four from there on, hence 7 and 15. The return
    // is taken modulo the count, so it stays between 1 and the count: point 10 in format 1 has 4
    // returns and is return 1 + 3 % 4 = 4.
    p.number_of_returns = uint8_t(1 + i % (format >= 6 ? 15 : 7));
    p.return_number = uint8_t(1 + (i / 3) % p.number_of_returns);
    p.scan_direction = i % 2, p.edge_of_flight_line = i % 3 == 0;
    p.classification = uint8_t(format >= 6 ? i * 37 % 256 : i % 32);
    p.synthetic = i % 5 == 0, p.keypoint = i % 7 == 0, p.withheld = i % 11 == 0;
    p.overlap = format >= 6 && i % 13 == 0;
    p.scanner_channel = uint8_t(i % 4);
    // Both angle fields are filled; expect_point_is compares this one below format 6 and the
    // 16-bit one from format 6 on.
    p.scan_angle_rank = int8_t(i % 181 - 90);
    p.scan_angle = int16_t((i * 977) % 60001 - 30000);
    p.user_data = uint8_t(i * 3);
    p.point_source_ID = uint16_t(i * 101);
    p.gps_time = 1e6 + i * 0.25;
    p.red = uint16_t(i * 257), p.green = uint16_t(i * 3 + 0x1200), p.blue = uint16_t(0xFF00 - i);
    p.nir = uint16_t(i * 11);
    for (int k = 0; k < 29; k++) p.wave_packet[k] = uint8_t(i + k * 5);
    p.extra_bytes = std::string(extra, char('a' + i % 26));
    b.add_point(p);
  }
  b.add_vlr({"owner", 42, "payload of a record"});
  return b;
}

// Copies a LAS file into its compressed form with the launcher's writer.
void compress(const std::string& from, const std::string& to) {
  PointReader_las reader;
  ASSERT_TRUE(reader.open_file(from.c_str()));
  FILE* out = std::fopen(to.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  PointWriter_las writer;
  uint8_t format = reader.header.point_data_format;
  ASSERT_TRUE(writer.open(new ByteOutput_file(out), &reader.header, format >= 6 ? 3 : 2));
  while (reader.read_point()) ASSERT_TRUE(writer.write_point(&reader.point));
  // The writer must be closed before the FILE, as it may still put out data through it. fclose
  // then flushes, so the copy is complete when a caller opens it.
  ASSERT_GT(writer.close(), 0);
  std::fclose(out);
}

// The header record against the bytes of the file it was read from.
void expect_header_is_file(const Tvennik_header& h, const std::string& file) {
  // Compares raw memory, so it relies on the record having the file's field order and byte order.
  // The record leaves out the four signature bytes, so its byte 0 is file byte 4; alignment gaps
  // change that shift further down.
  const auto* r = reinterpret_cast<const uint8_t*>(&h);
  const auto* f = reinterpret_cast<const uint8_t*>(file.data());
  EXPECT_EQ(0, std::memcmp(r, f + 4, 100)) << "identification, sizes and record count";
  // A compressed file marks itself in the top bits of this byte: 131 & 63 gives format 3.
  EXPECT_EQ(h.point_data_format, f[104] & 0x3F);
  // A gap byte follows the one-byte format, so the shift drops from 4 to 3. The 26 bytes are the
  // 2-byte record length, the 4-byte count and five 4-byte counts by return.
  EXPECT_EQ(0, std::memcmp(r + 102, f + 105, 26)) << "record length and counts";
  EXPECT_EQ(0, std::memcmp(r + 128, f + 131, 96)) << "scale, offset, bounds";
  // Byte 25 is the minor version. The header is 227 bytes long up to 1.2, 235 in 1.3 and 375 in
  // 1.4, so later fields are compared only where the file has them.
  const uint8_t minor = f[25];
  if (minor >= 3) {
    EXPECT_EQ(0, std::memcmp(r + 224, f + 227, 8)) << "waveform start";
  }
  if (minor >= 4) {
    EXPECT_EQ(0, std::memcmp(r + 232, f + 235, 12)) << "extended records";
    // The fields before end at record byte 244, but 8-byte counts must start at 248. The 128 bytes
    // are the total and 15 counts by return.
    EXPECT_EQ(0, std::memcmp(r + 248, f + 247, 128)) << "extended counts";
  } else {
    EXPECT_EQ(h.extended_number_of_point_records, 0u);
  }
  // The sixteenth slot and the GPS limits have no source in these headers and must stay zero.
  EXPECT_EQ(h.extended_number_of_points_by_return[15], 0u);
  EXPECT_EQ(h.gps_max, 0.0);
  EXPECT_EQ(h.gps_min, 0.0);
  // The record count is filled while this list stays null, so the list must not be walked by that
  // count.
  EXPECT_EQ(h.user_data_in_header, nullptr);
  EXPECT_EQ(h.vlrs, nullptr);
  EXPECT_EQ(h.user_data_after_header, nullptr);
}

// The flags are compared in the older bit fields for every format, so the library has to fill
// those from format 6 on as well. Returns, class and angle are compared in the older or the
// extended fields, depending on the format.
void expect_point_is(const Tvennik_point& p, const BuilderPoint& b, int format, uint16_t extra) {
  EXPECT_EQ(p.X, b.x);
  EXPECT_EQ(p.Y, b.y);
  EXPECT_EQ(p.Z, b.z);
  EXPECT_EQ(p.intensity, b.intensity);
  // From the lowest bit: three bits for the return, three for the count, one for direction, one
  // for the edge. Return 2 of 3 with direction 1 gives 2 + 24 + 64 = 90; 90 >> 6 is 1 and 90 >> 3
  // & 7 is 3.
  EXPECT_EQ(p.bitblock1 >> 6, b.scan_direction | b.edge_of_flight_line << 1);
  EXPECT_EQ(p.bitblock2 >> 5, b.synthetic | b.keypoint << 1 | b.withheld << 2);
  EXPECT_EQ(p.user_data, b.user_data);
  EXPECT_EQ(p.point_source_ID, b.point_source_ID);
  if (format < 6) {
    EXPECT_EQ(p.bitblock1 & 7, b.return_number);
    EXPECT_EQ(p.bitblock1 >> 3 & 7, b.number_of_returns);
    EXPECT_EQ(p.bitblock2 & 31, b.classification);
    EXPECT_EQ(p.scan_angle_rank, b.scan_angle_rank);
  } else {
    EXPECT_EQ(p.bitblock4, b.return_number | b.number_of_returns << 4);
    EXPECT_EQ(p.extended_classification, b.classification);
    EXPECT_EQ(p.extended_scan_angle, b.scan_angle);
    EXPECT_EQ(p.bitblock3 >> 2 & 3, b.scanner_channel);
    EXPECT_EQ(p.bitblock3 >> 4, b.synthetic | b.keypoint << 1 | b.withheld << 2 | b.overlap << 3);
  }
  if (has_gps(format)) {
    EXPECT_EQ(p.gps_time, b.gps_time);
  }
  if (has_rgb(format)) {
    EXPECT_EQ(p.rgb[0], b.red);
    EXPECT_EQ(p.rgb[1], b.green);
    EXPECT_EQ(p.rgb[2], b.blue);
  }
  if (has_nir(format)) {
    EXPECT_EQ(p.rgb[3], b.nir);
  }
  if (has_wave(format)) {
    EXPECT_EQ(0, std::memcmp(p.wave_packet, b.wave_packet, 29));
  }
  // Has to stop on a mismatch, because the comparison below reads the expected number of bytes
  // through the pointer.
  ASSERT_EQ(+p.num_extra_bytes, extra);
  if (extra) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.extra_bytes), extra), b.extra_bytes);
  }
}

class VennikRead : public ::testing::TestWithParam<int> {
 protected:
  testkit::TempDir dir;
  VennikLibrary& lib = VennikLibrary::get();
};

// Every point format: header record equals the file's bytes, every point
// field equals what was written, the compressed copy reads the same.
TEST_P(VennikRead, HeaderAndPointsAreTheFilesBytes) {
  // Formats 6 and up need version 1.4; below that, even formats use 1.2 and odd ones 1.3, so three
  // header lengths occur. Formats 0, 3, 6 and 9 carry three extra bytes.
  const int format = GetParam();
  const uint8_t minor = format >= 6 ? 4 : 2 + format % 2;
  const uint16_t extra = format % 3 == 0 ? 3 : 0;
  LasBuilder b = varied_cloud(minor, uint8_t(format), extra, 300);
  const std::string bytes = b.build();
  const std::string las = (dir / "cloud.las").string(), laz = (dir / "cloud.laz").string();
  testkit::writeFile(las, bytes);
  compress(las, laz);

  VennikHandleRef r;
  int32_t compressed = -1;
  ASSERT_EQ(lib.vennik_open_reader(r.h, las.c_str(), &compressed), 0) << r.error();
  EXPECT_EQ(compressed, 0);
  Tvennik_header* header = nullptr;
  Tvennik_point* point = nullptr;
  ASSERT_EQ(lib.vennik_get_header_pointer(r.h, &header), 0);
  ASSERT_EQ(lib.vennik_get_point_pointer(r.h, &point), 0);
  expect_header_is_file(*header, bytes);
  int64_t count = 0;
  ASSERT_EQ(lib.vennik_get_point_count(r.h, &count), 0);
  ASSERT_EQ(count, 300);
  for (const BuilderPoint& expected : b.points()) {
    ASSERT_EQ(lib.vennik_read_point(r.h), 0) << r.error();
    expect_point_is(*point, expected, format, extra);
    double xyz[3];
    ASSERT_EQ(lib.vennik_get_coordinates(r.h, xyz), 0);
    // Point 1 has x 2919 and z -69, which must give 400002.919 and -16.9.
    EXPECT_DOUBLE_EQ(xyz[0], expected.x * 0.001 + 400000);
    EXPECT_DOUBLE_EQ(xyz[2], expected.z * 0.1 - 10);
  }
  EXPECT_NE(lib.vennik_read_point(r.h), 0);
  EXPECT_NE(r.error(), "");
  ASSERT_EQ(lib.vennik_close_reader(r.h), 0);

  // The compressed copy: the same points, the format without its
  // compression bit, and the records as stored (with the compression record).
  ASSERT_EQ(lib.vennik_open_reader(r.h, laz.c_str(), &compressed), 0) << r.error();
  EXPECT_EQ(compressed, 1);
  ASSERT_EQ(lib.vennik_get_header_pointer(r.h, &header), 0);
  EXPECT_EQ(header->point_data_format, format);
  EXPECT_EQ(header->number_of_variable_length_records, 2u);
  lib.vennik_close_reader(r.h);
  EXPECT_EQ(read_all_points(laz), read_all_points(las));
}

INSTANTIATE_TEST_SUITE_P(Formats, VennikRead, ::testing::Range(0, 11));

// Demo clouds as LAS and LAZ: the library gives the launcher reader's
// points, and a seek followed by reads gives the points read in order, on
// several handles of one file at once.
TEST(VennikDemo, LasAndLazReadAsTheLauncherReadsAndSeekReadsInOrder) {
  testkit::TempDir dir;
  VennikLibrary& lib = VennikLibrary::get();
  for (uint8_t format : {1, 3, 6, 8}) {
    for (bool compressed : {false, true}) {
      SCOPED_TRACE(std::to_string(format) + (compressed ? " laz" : " las"));
      DemoCloudOptions options;
      options.points = 20000;
      options.point_format = format;
      options.compressed = compressed;
      const std::string path = (dir / (compressed ? "demo.laz" : "demo.las")).string();
      ASSERT_TRUE(write_demo_cloud(path, options));
      const std::vector<std::string> in_order = read_all_points(path);
      ASSERT_EQ(in_order, launcher_points(path));

      // Two handles read one file in turns, so a position shared between them would show as wrong
      // bytes.
      VennikHandleRef first, second;
      Tvennik_point *p1 = nullptr, *p2 = nullptr;
      int32_t c = 0;
      ASSERT_EQ(lib.vennik_open_reader(first.h, path.c_str(), &c), 0);
      ASSERT_EQ(lib.vennik_open_reader(second.h, path.c_str(), &c), 0);
      lib.vennik_get_point_pointer(first.h, &p1);
      lib.vennik_get_point_pointer(second.h, &p2);
      for (int64_t start : {int64_t(19999), int64_t(12345), int64_t(0), int64_t(50001 % 20000)}) {
        ASSERT_EQ(lib.vennik_seek_point(first.h, start), 0) << first.error();
        // The second handle runs 7000 points ahead, wrapped at the end: start 19999 gives 6999 and
        // 12345 gives 19345. From none of the starts do its reads reach the end of the file.
        ASSERT_EQ(lib.vennik_seek_point(second.h, (start + 7000) % 20000), 0);
        for (int64_t i = start; i < std::min<int64_t>(start + 60, 20000); i++) {
          ASSERT_EQ(lib.vennik_read_point(first.h), 0) << first.error();
          ASSERT_EQ(lib.vennik_read_point(second.h), 0) << second.error();
          ASSERT_EQ(point_bytes(*p1), in_order[size_t(i)]) << "point " << i;
          ASSERT_EQ(point_bytes(*p2), in_order[size_t((i + 7000) % 20000)]);
        }
      }
      // Positions count from 0, so 20000 is one past the last. The refused seek leaves the handle
      // usable, as the next calls show.
      EXPECT_NE(lib.vennik_seek_point(first.h, 20000), 0);
      EXPECT_EQ(first.error(), "'" + path + "': vennik_seek_point: point 20000 is not among the 20000 points");
      ASSERT_EQ(lib.vennik_seek_point(first.h, 19999), 0);
      ASSERT_EQ(lib.vennik_read_point(first.h), 0);
      EXPECT_NE(lib.vennik_read_point(first.h), 0);
      // This text counts points read, not positions: after position 19999 it says point 20000.
      EXPECT_EQ(first.error(), "'" + path + "': vennik_read_point: no point after point 20000 of 20000");
    }
  }
}

// A rectangle restricts the reading to the points inside it, through the
// index beside the file or without one.
TEST(VennikDemo, InsideRectangleReadsThePointsInside) {
  testkit::TempDir dir;
  VennikLibrary& lib = VennikLibrary::get();
  DemoCloudOptions options;
  options.points = 20000;
  const std::string path = (dir / "area.las").string();
  ASSERT_TRUE(write_demo_cloud(path, options));

  PointReader_las reader;
  ASSERT_TRUE(reader.open_file(path.c_str()));
  // Starts a quarter of the way across and is 20 wide: with x from 0 to 100 it would span 25 to
  // 45. In y it takes the lower half.
  const double min_x = (reader.header.min_x * 3 + reader.header.max_x) / 4, max_x = min_x + 20;
  const double min_y = reader.header.min_y, max_y = (reader.header.min_y + reader.header.max_y) / 2;
  std::vector<std::string> inside;
  for (const std::string& p : read_all_points(path)) {
    int32_t x, y;
    std::memcpy(&x, p.data(), 4);
    std::memcpy(&y, p.data() + 4, 4);
    double rx = x * reader.header.x_scale_factor + reader.header.x_offset;
    double ry = y * reader.header.y_scale_factor + reader.header.y_offset;
    // Lower edges belong to the rectangle, upper edges do not.
    if (min_x <= rx && rx < max_x && min_y <= ry && ry < max_y) inside.push_back(p);
  }
  // With nothing inside, an empty result would match and prove nothing.
  ASSERT_FALSE(inside.empty());

  VennikHandleRef r;
  int32_t compressed = 0, empty = -1, done = 0, indexed = -1, appended = -1;
  Tvennik_point* point = nullptr;
  ASSERT_EQ(lib.vennik_exploit_spatial_index(r.h, 1), 0);
  ASSERT_EQ(lib.vennik_open_reader(r.h, path.c_str(), &compressed), 0);
  ASSERT_EQ(lib.vennik_has_spatial_index(r.h, &indexed, &appended), 0);
  EXPECT_EQ(indexed, 0);
  lib.vennik_get_point_pointer(r.h, &point);
  ASSERT_EQ(lib.vennik_inside_rectangle(r.h, min_x, min_y, max_x, max_y, &empty), 0);
  EXPECT_EQ(empty, 0);
  // Reaching the end is a success with done set to 1, while an error ends the loop by its result;
  // done tells them apart afterwards. The points must also come in file order, as inside was
  // collected that way.
  std::vector<std::string> got;
  while (lib.vennik_read_inside_point(r.h, &done) == 0 && !done) got.push_back(point_bytes(*point));
  EXPECT_EQ(done, 1) << r.error();
  EXPECT_EQ(got, inside);

  ASSERT_EQ(lib.vennik_inside_rectangle(r.h, 0, 0, 1, 1, &empty), 0);
  EXPECT_EQ(empty, 1);
  lib.vennik_close_reader(r.h);

  // With an index beside the file: found, and used only when exploited.
  lastest::IndexBuilder index;
  index.levels = 5;
  index.min_x = float(reader.header.min_x), index.max_x = float(reader.header.max_x);
  index.min_y = float(reader.header.min_y), index.max_y = float(reader.header.max_y);
  // This reader has read no point so far, since read_all_points takes only a path, so pair i
  // belongs to point i.
  std::vector<std::pair<double, double>> xy;
  while (reader.read_point()) xy.emplace_back(reader.point.get_x(), reader.point.get_y());
  index.index_points(xy);
  testkit::writeFile(SpatialIndex::index_file_name(path.c_str()), index.build());
  // The index is reported in both rounds. Using it must change neither which points come nor their
  // order.
  for (int32_t exploit : {0, 1}) {
    VennikHandleRef indexed_reader;
    ASSERT_EQ(lib.vennik_exploit_spatial_index(indexed_reader.h, exploit), 0);
    ASSERT_EQ(lib.vennik_open_reader(indexed_reader.h, path.c_str(), &compressed), 0);
    ASSERT_EQ(lib.vennik_has_spatial_index(indexed_reader.h, &indexed, &appended), 0);
    EXPECT_EQ(indexed, 1);
    EXPECT_EQ(appended, 0);
    lib.vennik_get_point_pointer(indexed_reader.h, &point);
    ASSERT_EQ(lib.vennik_inside_rectangle(indexed_reader.h, min_x, min_y, max_x, max_y, &empty), 0);
    got.clear();
    while (lib.vennik_read_inside_point(indexed_reader.h, &done) == 0 && !done)
      got.push_back(point_bytes(*point));
    EXPECT_EQ(got, inside) << "exploit " << exploit;
  }
}

// Damaged and foreign files give a non-zero result and a text, never a crash.
TEST(VennikBadFiles, FailWithAText) {
  testkit::TempDir dir;
  VennikLibrary& lib = VennikLibrary::get();
  DemoCloudOptions options;
  options.points = 5000;
  options.point_format = 6;
  options.compressed = true;
  const std::string good = (dir / "good.laz").string();
  ASSERT_TRUE(write_demo_cloud(good, options));
  const std::string laz = testkit::readFile(good);
  std::string bad_signature = laz;
  bad_signature[0] = 'X';
  std::string bad_offset = laz;
  // Bytes 96 to 99 hold the offset to the point data, lowest byte first; 1 lies inside the header.
  bad_offset[96] = 1, bad_offset[97] = bad_offset[98] = bad_offset[99] = 0;
  std::string garbled_points = laz;
  for (size_t i = laz.size() / 2; i < laz.size() / 2 + 4000; i++) garbled_points[i] = char(i * 7);

  // A cut at 150 bytes is shorter than the smallest LAS header of 227. A cut at the middle leaves
  // the header whole, so opening works although the 5000 points it promises are not all there.
  struct Case {
    const char* name;
    std::string bytes;
    bool opens;      // the damage shows only while reading
    bool cut_short;  // reading must stop early (garbled bytes may decode to points)
  } cases[] = {
      {"empty", "", false, false},
      {"text", "just some text, not points", false, false},
      {"signature", bad_signature, false, false},
      {"offset below header", bad_offset, false, false},
      {"cut header", laz.substr(0, 150), false, false},
      {"cut points", laz.substr(0, laz.size() / 2), true, true},
      {"garbled points", garbled_points, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / "bad.laz").string();
    testkit::writeFile(path, c.bytes);
    VennikHandleRef r;
    int32_t compressed = 0;
    const int32_t opened = lib.vennik_open_reader(r.h, path.c_str(), &compressed);
    if (!c.opens) {
      EXPECT_NE(opened, 0);
      EXPECT_NE(r.error(), "");
      continue;
    }
    ASSERT_EQ(opened, 0) << r.error();
    // Garbled data may still give all 5000 points; then the read past the end supplies the text,
    // so the check after the loop holds either way.
    int64_t read = 0;
    while (lib.vennik_read_point(r.h) == 0) read++;
    if (c.cut_short) {
      EXPECT_LT(read, 5000);
    }
    EXPECT_NE(r.error(), "");
  }

  VennikHandleRef r;
  int32_t compressed = 0;
  // A failed open leaves no reader on the handle, so the next read says that, and its text
  // replaces the one naming the file.
  EXPECT_NE(lib.vennik_open_reader(r.h, (dir / "missing.las").c_str(), &compressed), 0);
  EXPECT_NE(r.error().find("missing.las"), std::string::npos) << r.error();
  EXPECT_NE(lib.vennik_read_point(r.h), 0);
  EXPECT_EQ(r.error(), "vennik_read_point: no reader is open");
}

// A record length field below the point format's: the library reads the
// records the file holds and says so through its warning, naming the file.
TEST(VennikBadFiles, ShortRecordLengthIsReadAsTheDataSays) {
  testkit::TempDir dir;
  VennikLibrary& lib = VennikLibrary::get();
  lastest::LasBuilder b(2, 1);
  for (int i = 0; i < 4; i++) {
    lastest::BuilderPoint p;
    p.x = 100 * i;
    p.gps_time = 10.5 + i;
    b.add_point(p);
  }
  // The four records still take 4 * 28 = 112 bytes, which is no multiple of 26. Read with 26, the
  // second record would start 2 bytes early and its fields would be wrong.
  b.record_length = 26;
  const std::string path = (dir / "short.las").string();
  testkit::writeFile(path, b.build());
  VennikHandleRef r;
  int32_t compressed = 0;
  ASSERT_EQ(lib.vennik_open_reader(r.h, path.c_str(), &compressed), 0) << r.error();
  char* warning = nullptr;
  ASSERT_EQ(lib.vennik_get_warning(r.h, &warning), 0);
  ASSERT_NE(warning, nullptr);
  EXPECT_NE(std::string(warning).find("'" + path +
                                      "': point record length 26 does not fit point format 1 of 28 bytes; the "
                                      "point data holds 4 records of 28 bytes, which are read"),
            std::string::npos)
      << warning;
  Tvennik_header* header = nullptr;
  Tvennik_point* point = nullptr;
  lib.vennik_get_header_pointer(r.h, &header);
  lib.vennik_get_point_pointer(r.h, &point);
  EXPECT_EQ(header->point_data_record_length, 28);
  for (int i = 0; i < 4; i++) {
    ASSERT_EQ(lib.vennik_read_point(r.h), 0) << r.error();
    EXPECT_EQ(point->X, 100 * i);
    EXPECT_EQ(point->gps_time, 10.5 + i);
  }
}

}  // namespace
