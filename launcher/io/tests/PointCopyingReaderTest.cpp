/*
 * Checks two readers that wrap another reader and copy the points passing through them: one keeps
 * a compressed copy in memory, the other writes uncompressed LAS to standard output. The tests
 * build LAS files, read them plainly for reference, then read them through a wrapper and compare
 * both the delivered points and the copy, which is itself read back. Header records, point
 * formats, an area restriction and the conversion of legacy points are covered too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ByteOutput.h"
#include "LasBuilder.h"
#include "PointReader_cached.h"
#include "PointReader_tee.h"
#include "ReaderSupport.h"
#include "TestKit.h"

using lastest::BuilderPoint;
using lastest::LasBuilder;

namespace {

// The values differ from point to point so that a lost, repeated or reordered point shows up. The
// one variable-length record lets the tests see where such records end up.
std::string cloud(int n) {
  LasBuilder b(2, 3);
  b.add_vlr({"LASF_Projection", 2112, "WKT text"});
  for (int i = 0; i < n; i++) {
    BuilderPoint p;
    p.x = i * 7;
    p.y = i * 3 % 500;
    p.z = i % 11;
    p.intensity = uint16_t(i);
    p.return_number = 2, p.number_of_returns = 3;
    p.gps_time = i * 0.5;
    p.red = uint16_t(i * 5);
    b.add_point(p);
  }
  return b.build();
}

// Writes the given bytes to a file, or cloud(n) when they are empty; n is ignored otherwise.
// open() returns a new reader that the caller has to own or hand to a wrapper.
struct Cloud {
  testkit::TempDir dir;
  std::string name;
  explicit Cloud(int n, const std::string& bytes = {}) {
    name = (dir / "cloud.las").string();
    testkit::writeFile(name, bytes.empty() ? cloud(n) : bytes);
  }
  PointReader_las* open() const {
    auto* reader = new PointReader_las();
    EXPECT_TRUE(reader->open_file(name.c_str()));
    return reader;
  }
};

// Drains the reader into rows of seven fields, using the stored integers for coordinates so that
// comparison is exact. A field missing from the row is not compared by the tests that use it.
std::vector<std::vector<double>> points_of(PointReader& reader) {
  std::vector<std::vector<double>> out;
  while (reader.read_point())
    out.push_back({double(reader.point.X), double(reader.point.Y), double(reader.point.Z),
                   double(reader.point.intensity), double(reader.point.return_number), reader.point.gps_time,
                   double(reader.point.rgb[0])});
  return out;
}

}  // namespace

TEST(PointReaderCached, KeepsACompressedCopyOfThePointsItPasses) {
  Cloud file(1000);
  std::unique_ptr<PointReader_las> plain(file.open());
  auto expected = points_of(*plain);

  PointReader_cached cached;
  ASSERT_TRUE(cached.open(file.open()));
  EXPECT_EQ(cached.output->capacity(), 2000);
  EXPECT_EQ(cached.npoints, 1000);
  // The records changed owner: the wrapper lists them, the inner header has none.
  EXPECT_EQ(cached.header.number_of_variable_length_records, 1u);
  ASSERT_TRUE(cached.header.vlrs);
  // The inner reader is examined before any point is read, because it is gone once the points end.
  // Having no records left, its header places the points directly after itself.
  EXPECT_EQ(cached.inner->header.vlrs, nullptr);
  EXPECT_EQ(cached.inner->header.offset_to_point_data, cached.inner->header.header_size);

  EXPECT_EQ(points_of(cached), expected);
  EXPECT_EQ(cached.inner, nullptr);  // closed at the end of the points
  ASSERT_TRUE(cached.output);
  // The copy is taken after the last point has passed, then opened like a file to show that it is
  // complete on its own.
  std::string copy(reinterpret_cast<const char*>(cached.output->data()), size_t(cached.output->size()));
  MemoryReader reread(copy);
  ASSERT_TRUE(reread.opened);
  EXPECT_TRUE(reread->header.laz_description);
  EXPECT_EQ(points_of(*reread.reader), expected);
}

// Formats 6 to 10 go to the copy with the layered compressor.
TEST(PointReaderCached, KeepsEveryPointFormat) {
  for (uint8_t format = 0; format <= 10; format++) {
    SCOPED_TRACE(int(format));
    // Formats 6 and up belong to LAS 1.4, hence the higher minor version for them.
    LasBuilder b(format >= 6 ? 4 : 2, format);
    for (int i = 0; i < 200; i++) {
      BuilderPoint p;
      p.x = i * 7, p.y = i * 3, p.z = i % 11;
      p.intensity = uint16_t(i);
      p.gps_time = i * 0.5;
      p.red = p.nir = uint16_t(i * 5);
      p.wave_packet[0] = uint8_t(i);
      b.add_point(p);
    }
    Cloud file(0, b.build());
    std::unique_ptr<PointReader_las> plain(file.open());
    auto expected = points_of(*plain);
    PointReader_cached cached;
    CollectingSink sink;
    cached.set_message_sink(&sink);
    ASSERT_TRUE(cached.open(file.open())) << (sink.errors.empty() ? "" : sink.errors[0]);
    EXPECT_EQ(points_of(cached), expected);
    std::string copy(reinterpret_cast<const char*>(cached.output->data()), size_t(cached.output->size()));
    MemoryReader reread(copy);
    ASSERT_TRUE(reread.opened);
    EXPECT_EQ(reread->header.point_data_format, format);
    EXPECT_EQ(points_of(*reread.reader), expected);
  }
}

TEST(PointReaderTee, CopiesCompressedInputToStandardOutputAsLas) {
  // A compressed file: the stored reader's copy.
  Cloud source(300);
  // The cached reader serves here to produce a compressed file: its bytes are written out and
  // become the tee's input.
  PointReader_cached cached;
  ASSERT_TRUE(cached.open(source.open()));
  auto expected = points_of(cached);
  std::string laz(reinterpret_cast<const char*>(cached.output->data()), size_t(cached.output->size()));
  Cloud compressed(0, laz);

  // Flushing first keeps earlier buffered output out of the captured LAS bytes.
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  {
    // The tee lives in an inner scope so that it is destroyed, and its output finished, before the
    // capture is read.
    PointReader_tee tee;
    CollectingSink sink;
    tee.set_message_sink(&sink);
    ASSERT_TRUE(tee.open(compressed.open()));
    tee.inside_rectangle(0, 0, 10, 1000);  // through to the inner reader
    auto passed = points_of(tee);
    // With coordinates in hundredths, i = 142 gives x = 9.94 and i = 143 gives 10.01, so points 0
    // to 142 pass.
    EXPECT_EQ(passed.size(), 143u);  // x = 7 i below 10
  }
  std::fflush(stdout);
  std::string piped = testing::internal::GetCapturedStdout();
  ASSERT_GT(piped.size(), 105u);
  EXPECT_EQ(uint8_t(piped[104]) & 0x80, 0);  // no compression bit
  MemoryReader reread(piped);
  ASSERT_TRUE(reread.opened);
  EXPECT_FALSE(reread->header.laz_description);
  // The projection record is still there, while the compression record has no place in
  // uncompressed output.
  EXPECT_EQ(reread->header.number_of_variable_length_records, 1u);
  auto written = points_of(*reread.reader);
  // The rectangle keeps a leading run of the points, so cutting the reference to 143 rows gives
  // what was written.
  expected.resize(143);
  EXPECT_EQ(written, expected);
}

namespace {

// An inner reader with legacy points under a header of point format 6.
struct LegacyUnderExtended : PointReader {
  int left = 1;
  LegacyUnderExtended() {
    header.version_minor = 4;
    header.header_size = header.offset_to_point_data = 375;
    header.point_data_format = 6;
    header.point_data_record_length = 30;
    header.extended_number_of_point_records = 1;
    point.init(header.scale_offset_part(), 1, 28, nullptr);
  }
  int format_code() const override { return 0; }
  bool seek(int64_t) override { return false; }
  void close(bool) override {}
  bool read_next_point() override {
    if (left-- <= 0) return false;
    point.return_number = 2;
    point.number_of_returns = 3;
    point.classification = 5;
    point.withheld_flag = 1;
    point.scan_angle_rank = -15;
    return true;
  }
};

}  // namespace

TEST(PointReaderTee, LegacyPointsBecomeExtended) {
  testing::internal::CaptureStdout();
  PointReader_tee tee;
  ASSERT_TRUE(tee.open(new LegacyUnderExtended));
  ASSERT_TRUE(tee.read_point());
  EXPECT_EQ(tee.point.extended_return_number, 2);
  EXPECT_EQ(tee.point.extended_number_of_returns, 3);
  EXPECT_EQ(tee.point.extended_classification, 5);
  // The withheld flag is the third bit of the extended flags, value 4.
  EXPECT_EQ(tee.point.extended_classification_flags, 4);
  // Extended angles count steps of 0.006 degrees: -15 / 0.006 = -2500.
  EXPECT_EQ(tee.point.extended_scan_angle, -2500);
  EXPECT_NE(tee.point.extended_point_type, 0);
  EXPECT_FALSE(tee.read_point());
  std::fflush(stdout);
  testing::internal::GetCapturedStdout();

  PointReader_cached none;
  CollectingSink sink;
  none.set_message_sink(&sink);
  EXPECT_FALSE(none.open(nullptr));
  EXPECT_EQ(sink.errors.size(), 1u);
}
