// LAZ files of the point formats 0 to 10 written by the LAS writer and read by
// the LAS reader: every point back bit for bit, seeking, and the bytes the
// format fixes (compression record, chunk-table offset, table, raw first
// point of a chunk).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "CloudMaker.h"
#include "LazDescription.h"
#include "PointReader_las.h"
#include "PointWriter_las.h"
#include "RecordCoderFixture.h"
#include "TestKit.h"

namespace {

using codec_test::Bytes;
using codec_test::record_bytes;

// Reads a field at a byte offset by copying, since header and record fields need not be aligned
// for T. The caller must keep the offset plus the size of T inside the string.
template <class T>
T at(const std::string& b, size_t offset) {
  T v;
  std::memcpy(&v, b.data() + offset, sizeof v);
  return v;
}

// The whole file as written, with the expected record of every point in writing order, so that
// tests can check the layout and the decoded points against one source.
struct Written {
  std::string bytes;
  std::vector<Bytes> records;
};

// Writes a generated cloud to a file and keeps each record as it was handed to the writer. The
// seed comes from format and compressor, so a failing case can be repeated: format 3 with
// compressor 2 always uses seed 23.
Written write_laz(const std::filesystem::path& file, uint8_t format, uint16_t length, uint32_t compressor,
                  uint32_t version, int32_t chunk_size, uint32_t count) {
  Written w;
  LasFileHeader header;
  header.point_data_format = format;
  header.point_data_record_length = length;
  if (format >= 6) {
    // Formats 6 and up need the LAS 1.4 header of 375 bytes; both sizes are set together because
    // the point data offset starts out equal to the header size.
    header.version_minor = 4;
    header.header_size = header.offset_to_point_data = 375;
  }
  PointRecord p;
  EXPECT_TRUE(p.init(header.scale_offset_part(), format, length, nullptr));
  FILE* f = std::fopen(file.c_str(), "wb");
  PointWriter_las writer;
  EXPECT_TRUE(writer.open_stdio(f, &header, compressor, version, chunk_size));
  CloudMaker maker(format * 7 + compressor);
  for (uint32_t i = 0; i < count; i++) {
    maker.next(p);
    EXPECT_TRUE(writer.write_point(&p));
    writer.update_inventory(&p);
    w.records.push_back(record_bytes(p));
  }
  EXPECT_GT(writer.close(true), 0);
  // Closing the stream flushes it, so the file has to be closed before its bytes are read back.
  std::fclose(f);
  w.bytes = testkit::readFile(file);
  return w;
}

// The payload of the compression record, located through the header.
std::string compression_payload(const std::string& b) {
  const uint16_t header_size = at<uint16_t>(b, 94);
  const uint32_t records = at<uint32_t>(b, 100);
  size_t pos = header_size;
  // Steps over the variable length records, each with a 54-byte header that holds the record ID at
  // 18 and the payload length at 20. If no record has the wanted ID, the result is empty.
  for (uint32_t i = 0; i < records; i++) {
    const uint16_t id = at<uint16_t>(b, pos + 18);
    const uint16_t length = at<uint16_t>(b, pos + 20);
    if (id == 22204) return b.substr(pos + 54, length);
    pos += 54 + length;
  }
  return {};
}

TEST(LasLazRoundTrip, EveryFormatThroughWriterAndReader) {
  struct Case {
    uint32_t compressor, version;
    int32_t chunk_size;
  };
  // A chunk size of -1 leaves the choice to the writer, which then records 50000.
  const Case legacy_cases[] = {{2, 2, 1000}, {2, 1, 333}, {1, 2, -1}};
  const Case layered_cases[] = {{3, 0, 1000}, {3, 2, 333}};
  const uint16_t base[] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
  testkit::TempDir dir;
  const uint32_t count = 4000;
  for (uint8_t format = 0; format <= 10; format++) {
    const bool layered = format >= 6;
    for (const Case& c : layered ? std::vector<Case>(std::begin(layered_cases), std::end(layered_cases))
                                 : std::vector<Case>(std::begin(legacy_cases), std::end(legacy_cases))) {
      SCOPED_TRACE(testing::Message() << "format " << int(format) << " compressor " << c.compressor
                                      << " version " << c.version << " chunk " << c.chunk_size);
      // Four extra bytes are added to every format, so the item list always ends in an extra bytes
      // item.
      const uint16_t length = static_cast<uint16_t>(base[format] + 4);
      const auto file = dir / "cloud.laz";
      const Written w = write_laz(file, format, length, c.compressor, c.version, c.chunk_size, count);

      // Compression record: 34 bytes plus 6 per item, fields in order.
      const std::string payload = compression_payload(w.bytes);
      ASSERT_FALSE(payload.empty());
      const uint16_t items = at<uint16_t>(payload, 32);
      // Each item takes six bytes: type, size and version, two bytes each. The first therefore has
      // its type at 34 and its version at 38.
      EXPECT_EQ(payload.size(), 34u + 6u * items);
      EXPECT_EQ(at<uint16_t>(payload, 0), c.compressor);
      EXPECT_EQ(at<uint16_t>(payload, 2), 0);
      EXPECT_EQ(payload[4], 3);
      EXPECT_EQ(payload[5], 4);
      EXPECT_EQ(at<uint16_t>(payload, 6), 4);
      EXPECT_EQ(at<uint32_t>(payload, 8), 0u);
      EXPECT_EQ(at<uint32_t>(payload, 12), c.chunk_size > 0 ? uint32_t(c.chunk_size) : 50000u);
      EXPECT_EQ(at<int64_t>(payload, 16), -1);
      EXPECT_EQ(at<int64_t>(payload, 24), -1);
      EXPECT_EQ(at<uint16_t>(payload, 34), layered ? 10 : 6);  // core point first
      // Layered files carry item version 3 whether version 0 or 2 was asked for.
      EXPECT_EQ(at<uint16_t>(payload, 38), layered ? 3 : c.version);
      EXPECT_EQ(at<uint16_t>(payload, 34 + 6 * (items - 1)), layered ? 14 : 0);  // extra bytes last
      EXPECT_EQ(at<uint16_t>(payload, 36 + 6 * (items - 1)), 4);

      // Point data: table offset, raw first point, chunk table.
      const uint32_t data_at = at<uint32_t>(w.bytes, 96);
      if (!layered) {
        // Compressor 2 puts the 8-byte chunk table offset before the first point; compressor 1 has
        // none. Layered files are left out because their raw record is in file layout, which
        // record_bytes does not reproduce.
        const std::string first_raw = w.bytes.substr(data_at + (c.compressor == 2 ? 8 : 0), length);
        EXPECT_EQ(Bytes(first_raw.begin(), first_raw.end()), w.records[0]);
      }
      if (c.compressor >= 2) {
        const int64_t table = at<int64_t>(w.bytes, data_at);
        EXPECT_EQ(at<uint32_t>(w.bytes, table), 0u);
        // Rounds up so that a short last chunk counts: 4000 points in chunks of 333 give 4332 /
        // 333 = 13.
        EXPECT_EQ(at<uint32_t>(w.bytes, table + 4), (count + c.chunk_size - 1) / c.chunk_size);
      }

      PointReader_las reader;
      ASSERT_TRUE(reader.open_file(file.c_str()));
      EXPECT_EQ(reader.format_code(), 2);
      EXPECT_EQ(reader.npoints, count);
      for (uint32_t i = 0; i < count; i++) {
        ASSERT_TRUE(reader.read_point()) << i;
        ASSERT_EQ(record_bytes(reader.point), w.records[i]) << i;
      }
      EXPECT_FALSE(reader.read_point());  // the end, checked without complaint
      std::mt19937 rng(format);
      for (int k = 0; k < 12; k++) {
        // The first of these seeks comes after the reader has hit the end, so it must be able to
        // leave that state.
        const uint32_t target = rng() % count;
        ASSERT_TRUE(reader.seek(target));
        ASSERT_TRUE(reader.read_point());
        ASSERT_EQ(record_bytes(reader.point), w.records[target]) << "after seeking to " << target;
      }
    }
  }
}

}  // namespace
