#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <thread>

#include "ByteOutput.h"
#include "LasBuilder.h"
#include "LasRecordIds.h"
#include "LazDescription.h"
#include "PointWriter_las.h"
#include "ReaderSupport.h"
#include "TestKit.h"

using lastest::BuilderPoint;
using lastest::BuilderRecord;
using lastest::LasBuilder;

namespace {

BuilderPoint sample_point(int i, uint8_t format) {
  BuilderPoint p;
  p.x = 1000 + 37 * i;
  p.y = -2000 - 11 * i;
  p.z = 300 + i;
  p.intensity = uint16_t(100 * i + 7);
  p.number_of_returns = format >= 6 ? 12 : 3;
  p.return_number = uint8_t(1 + i % 3);
  p.scan_direction = i % 2;
  p.edge_of_flight_line = i == 2;
  p.classification = uint8_t(format >= 6 ? 2 + 20 * i : 2 + i);
  p.synthetic = i == 1;
  p.withheld = i == 2;
  p.overlap = format >= 6 && i == 1;
  p.scanner_channel = uint8_t(format >= 6 ? i % 4 : 0);
  p.scan_angle_rank = int8_t(-10 + i);
  p.scan_angle = int16_t(-1500 + 500 * i);
  p.user_data = uint8_t(i + 40);
  p.point_source_ID = uint16_t(7 + i);
  p.gps_time = 1000.25 + i;
  p.red = uint16_t(10 + i);
  p.green = uint16_t(20 + i);
  p.blue = uint16_t(30 + i);
  p.nir = uint16_t(40 + i);
  for (int k = 0; k < 29; k++) p.wave_packet[k] = uint8_t(k + i);
  p.extra_bytes = std::string("xyz") + char('0' + i);
  return p;
}

// The payload of an uncompressed compression description for a point layout.
std::string description_payload(uint8_t format, uint16_t record_length) {
  using lastest::bytes_of;
  LazDescription d;
  uint16_t count;
  LazItem* items;
  EXPECT_TRUE(d.items_for_point_type(count, items, format, record_length));
  std::string payload = bytes_of(uint16_t(0)) + bytes_of(uint16_t(0)) + "\3\4" + bytes_of(uint16_t(4)) +
                        bytes_of(uint32_t(0)) + bytes_of(uint32_t(50000)) + bytes_of(int64_t(-1)) +
                        bytes_of(int64_t(-1)) + bytes_of(count);
  for (int i = 0; i < count; i++)
    payload += bytes_of(uint16_t(items[i].type)) + bytes_of(items[i].size) + bytes_of(items[i].version);
  delete[] items;
  return payload;
}

}  // namespace

TEST(PointReaderLas, ReadsBuilderFilesOfEveryFormat) {
  for (uint8_t format = 0; format <= 10; format++) {
    SCOPED_TRACE(int(format));
    LasBuilder b(format >= 6 ? 4 : 2, format, 4);
    for (int i = 0; i < 3; i++) b.add_point(sample_point(i, format));
    MemoryReader r(b.build());
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r->format_code(), 1);
    EXPECT_EQ(r->npoints, 3);
    EXPECT_EQ(r->header.point_data_format, format);
    EXPECT_EQ(r->point.num_extra_bytes, 4);
    for (int i = 0; i < 3; i++) {
      // What a transform left in the extended fields of the previous point
      // must not carry over to the next.
      r->point.extended_classification = 200;
      r->point.extended_return_number = 15;
      ASSERT_TRUE(r->read_point());
      const BuilderPoint& e = b.points()[i];
      const PointRecord& p = r->point;
      EXPECT_EQ(p.X, e.x);
      EXPECT_EQ(p.Y, e.y);
      EXPECT_EQ(p.Z, e.z);
      EXPECT_EQ(p.intensity, e.intensity);
      EXPECT_EQ(p.scan_direction_flag, e.scan_direction);
      EXPECT_EQ(p.edge_of_flight_line, e.edge_of_flight_line);
      EXPECT_EQ(p.user_data, e.user_data);
      EXPECT_EQ(p.point_source_ID, e.point_source_ID);
      EXPECT_EQ(p.synthetic_flag, e.synthetic);
      EXPECT_EQ(p.withheld_flag, e.withheld);
      if (format >= 6) {
        EXPECT_EQ(p.extended_point_type, 1);
        EXPECT_EQ(p.extended_return_number, e.return_number);
        EXPECT_EQ(p.extended_number_of_returns, e.number_of_returns);
        EXPECT_EQ(p.extended_classification, e.classification);
        EXPECT_EQ(p.classification, e.classification < 32 ? e.classification : 0);
        EXPECT_EQ(p.extended_scanner_channel, e.scanner_channel);
        EXPECT_EQ(p.extended_scan_angle, e.scan_angle);
        EXPECT_EQ(p.extended_classification_flags, e.synthetic | e.withheld << 2 | e.overlap << 3);
        EXPECT_EQ(p.scan_angle_rank, std::lround(e.scan_angle * 0.006));
        EXPECT_EQ(p.number_of_returns, 7);
      } else {
        EXPECT_EQ(p.return_number, e.return_number);
        EXPECT_EQ(p.number_of_returns, e.number_of_returns);
        EXPECT_EQ(p.classification, e.classification);
        EXPECT_EQ(p.scan_angle_rank, e.scan_angle_rank);
        // The same values in the extended fields, for code that reads those.
        EXPECT_EQ(p.extended_point_type, 0);
        EXPECT_EQ(p.extended_classification, e.classification);
        EXPECT_EQ(p.extended_return_number, e.return_number);
        EXPECT_EQ(p.extended_number_of_returns, e.number_of_returns);
        EXPECT_EQ(p.extended_classification_flags, e.synthetic | e.keypoint << 1 | e.withheld << 2);
        EXPECT_EQ(p.extended_scan_angle, std::lround(e.scan_angle_rank / 0.006));
      }
      EXPECT_EQ(p.gps_time, p.has_gps_time ? e.gps_time : 0);
      EXPECT_EQ(p.rgb[0], p.has_rgb ? e.red : 0);
      EXPECT_EQ(p.rgb[2], p.has_rgb ? e.blue : 0);
      EXPECT_EQ(p.rgb[3], p.has_nir ? e.nir : 0);
      EXPECT_EQ(p.wave_packet[5], p.has_wave_packet ? e.wave_packet[5] : 0);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(p.extra_bytes), 4), e.extra_bytes);
      EXPECT_NEAR(p.get_x(), e.x * 0.01, 1e-9);
    }
    EXPECT_FALSE(r->read_point());
    EXPECT_TRUE(r.sink.errors.empty());
  }
}

TEST(PointReaderLas, HeaderChecks) {
  struct Case {
    const char* name;
    void (*change)(LasBuilder&);
    bool opens;
    const char* warning;
  };
  const Case cases[] = {
      {"signature", [](LasBuilder& b) { b.signature = "LASG"; }, false, nullptr},
      {"version 2.0", [](LasBuilder& b) { b.version_major = 2, b.version_minor = 0; }, true, "version"},
      {"header size 226", [](LasBuilder& b) { b.header_size = 226; }, false, nullptr},
      {"offset below header", [](LasBuilder& b) { b.offset_to_point_data = 200; }, false, nullptr},
      {"zero scale", [](LasBuilder& b) { b.scale[1] = 0; }, true, "y scale"},
      {"inverted bounds", [](LasBuilder& b) { b.bounds = std::vector<double>{5, 0, 0, 1, 1, 1}; }, true,
       "bounding"},
      {"inverted bounds far out",
       [](LasBuilder& b) { b.bounds = std::vector<double>{480000, 5420000.25, 0, 479999.5, 5420000, 0}; }, true,
       "[ 480000 5420000.25 0 / 479999.5 5420000 0 ]"},
      {"1.3 short header", [](LasBuilder& b) { b.version_minor = 3, b.header_size = 230; }, true,
       "header size"},
      {"1.4 short header", [](LasBuilder& b) { b.version_minor = 4, b.header_size = 350; }, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LasBuilder b(2, 1);
    b.add_point(sample_point(0, 1));
    c.change(b);
    MemoryReader r(b.build());
    EXPECT_EQ(r.opened, c.opens);
    EXPECT_EQ(r.sink.errors.empty(), c.opens);
    if (c.warning) {
      EXPECT_TRUE(r.sink.warned(c.warning));
    }
  }
}

// A short file of text is refused for what it is, not for the header
// field where its bytes run out.
TEST(PointReaderLas, ShortTextIsRefusedByItsSignature) {
  for (const std::string& text : {std::string("not a point file, only 31 bytes"), std::string(230, 'x')}) {
    MemoryReader r(text);
    EXPECT_FALSE(r.opened);
    ASSERT_EQ(r.sink.errors.size(), 1u) << text.size();
    EXPECT_NE(r.sink.errors[0].find("signature"), std::string::npos) << r.sink.errors[0];
  }
}

TEST(PointReaderLas, UserDataInAndAfterTheHeader) {
  LasBuilder b12(2, 0);
  b12.user_data_in_header = "0123456789";
  b12.user_data_after_header = "after";
  MemoryReader r12(b12.build());
  ASSERT_TRUE(r12.opened);
  EXPECT_EQ(r12->header.user_data_in_header_size, 10u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r12->header.user_data_in_header), 10), "0123456789");
  EXPECT_EQ(r12->header.user_data_after_header_size, 5u);

  LasBuilder b13(3, 0);
  b13.waveform_start = 4242;
  MemoryReader r13(b13.build());
  ASSERT_TRUE(r13.opened);
  EXPECT_EQ(r13->header.user_data_in_header_size, 0u);
  EXPECT_EQ(r13->header.start_of_waveform_data_packet_record, 4242u);

  LasBuilder short13(3, 0);
  short13.header_size = 230;
  MemoryReader rs(short13.build());
  ASSERT_TRUE(rs.opened);
  EXPECT_EQ(rs->header.user_data_in_header_size, 3u);
  EXPECT_EQ(rs->header.start_of_waveform_data_packet_record, 0u);
}

TEST(PointReaderLas, RecordSpaceRunsOut) {
  LasBuilder b(2, 0);
  b.add_vlr({"first", 1, std::string(40, 'a')});
  b.add_vlr({"second", 2, std::string(40, 'b')});
  b.offset_to_point_data = 227 + 60;
  std::string bytes = b.build();
  MemoryReader r(bytes);
  ASSERT_TRUE(r.opened);
  ASSERT_EQ(r->header.number_of_variable_length_records, 1u);
  EXPECT_EQ(r->header.vlrs[0].record_length_after_header, 6);
  // Two for the records, one for the bytes left before where the points
  // would begin, which are no whole records.
  EXPECT_EQ(r.sink.warnings.size(), 3u) << testing::PrintToString(r.sink.warnings);
  EXPECT_EQ(r->npoints, 0);
}

TEST(PointReaderLas, CompressionAndToolRecords) {
  std::string payload = description_payload(1, 28);

  // An uncompressed description under a foreign user id is still found by
  // its record id; it and the tool's own records leave the record list.
  LasBuilder b(2, 1);
  b.add_vlr({"other", 1, "keep"});
  b.add_vlr({"somebody else", las_ids::compressor_record_id, payload});
  b.add_vlr({las_ids::tool_user_id, las_ids::tiling_record_id, std::string(28, '\1')});
  b.add_vlr({las_ids::tool_user_id, 1500, "private"});
  b.add_point(sample_point(0, 1));
  MemoryReader r(b.build());
  ASSERT_TRUE(r.opened) << (r.sink.errors.empty() ? "" : r.sink.errors[0]);
  ASSERT_NE(r->header.laz_description, nullptr);
  EXPECT_EQ(r->header.laz_description->item_count, 2);
  EXPECT_EQ(r->header.number_of_variable_length_records, 1u);
  EXPECT_EQ(r->header.offset_to_point_data, 227u + 54 + 4);
  ASSERT_NE(r->header.record10_copy, nullptr);
  EXPECT_EQ(r->header.record10_copy->level, 0x01010101u);
  ASSERT_TRUE(r->read_point());
  EXPECT_EQ(r->point.X, b.points()[0].x);

  LasBuilder bad20(2, 0);
  bad20.add_vlr({las_ids::tool_user_id, las_ids::counts_bounds_record_id, std::string(170, '\0')});
  EXPECT_FALSE(MemoryReader(bad20.build()).opened);

  LasBuilder no_description(2, 0);
  no_description.compressed_bit = true;
  MemoryReader nd(no_description.build());
  EXPECT_FALSE(nd.opened);
  EXPECT_EQ(nd.sink.errors.size(), 2u);
}

TEST(PointReaderLas, ExtraBytesAndProjectionRecords) {
  LasBuilder b(4, 6, 7);
  b.add_vlr({las_ids::spec_user_id, las_ids::extra_bytes_id,
             lastest::extra_bytes_descriptor(5, "height") + lastest::extra_bytes_descriptor(0, "raw", 3)});
  std::string directory = lastest::bytes_of(uint16_t(2)) + lastest::bytes_of(uint16_t(1)) +
                          lastest::bytes_of(uint16_t(0)) + lastest::bytes_of(uint16_t(9)) +
                          lastest::bytes_of(uint64_t(0x0001000204000C00));
  b.add_vlr({las_ids::projection_user_id, las_ids::geotiff_directory_id, directory});
  b.add_vlr({las_ids::projection_user_id, las_ids::wkt_coordinate_system_id, "PROJCS[\"x\"]"});
  MemoryReader r(b.build());
  ASSERT_TRUE(r.opened);
  const LasFileHeader& h = r->header;
  ASSERT_EQ(h.attribute_count, 2);
  EXPECT_EQ(h.attribute_starts[1], 4);
  EXPECT_EQ(h.attribute_sizes[0], 4);
  EXPECT_EQ(h.attribute_sizes[1], 3);
  EXPECT_EQ(r->point.attribute_part->attribute_count, 2);
  ASSERT_NE(h.geotiff_directory, nullptr);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(h.geotiff_keys), reinterpret_cast<uint8_t*>(h.geotiff_directory) + 8);
  EXPECT_EQ(h.geotiff_keys[0].tiff_tag_location, 0x0400u);
  EXPECT_EQ(h.geotiff_directory->number_of_keys, 1);  // cut to what the record holds
  EXPECT_TRUE(r.sink.warned("version"));
  EXPECT_STREQ(h.wkt_coordinate_system, "PROJCS[\"x\"]");  // terminated though stored without a zero
}

TEST(PointReaderLas, ExtendedRecordsOnFilesAndPipes) {
  LasBuilder b(4, 6);
  b.add_point(sample_point(0, 6));
  b.add_evlr({las_ids::projection_user_id, las_ids::wkt_coordinate_system_id, std::string("GEOGCS[]\0", 9)});
  b.add_evlr({las_ids::tool_user_id, 77, "gone"});
  b.add_evlr({"mine", 5, std::string(100000, 'e')});
  std::string bytes = b.build();

  testkit::TempDir dir;
  testkit::writeFile(dir / "e.las", bytes);
  PointReader_las file_reader;
  ASSERT_TRUE(file_reader.open_file((dir / "e.las").c_str()));
  ASSERT_EQ(file_reader.header.number_of_extended_variable_length_records, 2u);
  EXPECT_STREQ(file_reader.header.wkt_coordinate_system, "GEOGCS[]");
  EXPECT_EQ(file_reader.header.evlrs[1].record_length_after_header, 100000u);
  ASSERT_TRUE(file_reader.read_point());
  EXPECT_EQ(file_reader.point.X, b.points()[0].x);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fds[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    ::close(fds[1]);
  });
  FILE* pipe_in = fdopen(fds[0], "rb");
  CollectingSink sink;
  {
    PointReader_las pipe_reader;
    pipe_reader.set_message_sink(&sink);
    EXPECT_TRUE(pipe_reader.open_stdio(pipe_in)) << (sink.errors.empty() ? "" : sink.errors[0]);
    EXPECT_EQ(pipe_reader.header.evlrs, nullptr);
    EXPECT_TRUE(sink.warned("extended variable-length records"));
    EXPECT_TRUE(pipe_reader.read_point());
    EXPECT_EQ(pipe_reader.point.X, b.points()[0].x);
    EXPECT_FALSE(pipe_reader.read_point());
    // A copy does not announce the records it does not have.
    ByteOutput_array copy;
    PointWriter_las writer;
    writer.set_message_sink(&sink);
    writer.delete_stream = 0;
    EXPECT_TRUE(writer.open(&copy, &pipe_reader.header));
    writer.close(false);
    uint32_t evlr_count = 1;
    std::memcpy(&evlr_count, copy.data() + 243, 4);
    EXPECT_EQ(evlr_count, 0u);
    EXPECT_TRUE(sink.warned("not at hand"));
    pipe_reader.close(true);
  }
  // Drain the pipe so the writer finishes.
  char scratch[4096];
  while (std::fread(scratch, 1, sizeof scratch, pipe_in) > 0) {
  }
  writer.join();
  std::fclose(pipe_in);
}

TEST(PointReaderLas, HeaderOnlyStopsAfterTheFixedHeader) {
  LasBuilder b(2, 3);
  b.compressed_bit = true;
  for (int i = 0; i < 3; i++) b.add_point(sample_point(i, 3));
  MemoryReader r(b.build(), 1);
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(r->npoints, 3);
  EXPECT_EQ(r->header.point_data_format, 3);
  EXPECT_EQ(r->decoder, nullptr);
  EXPECT_FALSE(r->read_point());
}

TEST(PointReaderLas, ReadingToTheEndAndSeeking) {
  LasBuilder b(2, 1);
  for (int i = 0; i < 3; i++) b.add_point(sample_point(i, 1));
  MemoryReader r(b.build());
  ASSERT_TRUE(r.opened);
  for (int i = 1; i <= 3; i++) {
    ASSERT_TRUE(r->read_point());
    EXPECT_EQ(r->p_count, i);
  }
  EXPECT_FALSE(r->read_point());
  EXPECT_FALSE(r->read_point());
  EXPECT_EQ(r->p_count, 3);
  EXPECT_FALSE(r->seek(3));
  EXPECT_TRUE(r->seek(0));
  ASSERT_TRUE(r->read_point());
  EXPECT_EQ(r->point.X, b.points()[0].x);
  EXPECT_TRUE(r->seek(2));
  ASSERT_TRUE(r->read_point());
  EXPECT_EQ(r->point.X, b.points()[2].x);
  r->close(false);
  EXPECT_FALSE(r->read_point());
  EXPECT_NE(r->stream, nullptr);

}

// A stream cannot be held against its size: its missing points end the
// read with an error.
TEST(PointReaderLas, MissingPointsAreAnErrorNotACrash) {
  LasBuilder b(2, 1);
  for (int i = 0; i < 3; i++) b.add_point(sample_point(i, 1));
  b.legacy_point_count = 5;
  const std::string bytes = b.build();
  PointReader_las r;
  CollectingSink sink;
  r.set_message_sink(&sink);
  struct Unseekable : ByteInput_array {
    using ByteInput_array::ByteInput_array;
    bool is_seekable() const override { return false; }
  };
  ASSERT_TRUE(r.open(new Unseekable(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()))));
  for (int i = 0; i < 3; i++) ASSERT_TRUE(r.read_point());
  EXPECT_FALSE(r.read_point());
  ASSERT_EQ(sink.errors.size(), 1u);
  EXPECT_NE(sink.errors[0].find("3 of 5"), std::string::npos);
}

TEST(PointReaderLas, DamagedSizesNeverAllocateWildly) {
  struct Case {
    const char* name;
    void (*change)(LasBuilder&);
  };
  const Case cases[] = {
      {"vlr count", [](LasBuilder& b) { b.vlr_count = 0xFFFFFFF0u; }},
      {"evlr count", [](LasBuilder& b) { b.evlr_count = 0xFFFFFFF0u; }},
      {"evlr start", [](LasBuilder& b) { b.evlr_start = 0xFFFFFFFFFFFFull; }},
      {"evlr length",
       [](LasBuilder& b) {
         b.add_evlr({"x", 1, "abc", 0xFFFFFFFFFFFFFFull});
       }},
      {"offset", [](LasBuilder& b) { b.offset_to_point_data = 0xFFFFFFF0u; }},
      {"vlr count and offset",
       [](LasBuilder& b) {
         b.vlr_count = 0xFFFFFFF0u;
         b.offset_to_point_data = 0xFFFFFFF0u;
       }},
      {"description items",
       [](LasBuilder& b) {
         b.add_vlr({las_ids::compressor_user_id, las_ids::compressor_record_id,
                    std::string(32, '\0') + lastest::bytes_of(uint16_t(60000))});
       }},
  };
  // Each file is read in a child whose address space may grow by 256 MB at
  // most: a size taken from the file unchecked asks for far more, and the
  // refused allocation ends the child.
  testkit::ChildLimits limits;
  limits.addressSpace = int64_t(256) << 20;
  limits.quiet = true;
  EXPECT_NE(testkit::runInChild(
                [] {
                  std::vector<char> wild(size_t(1) << 30, 'x');
                  return wild[12345] == 'x' ? 0 : 1;
                },
                limits),
            0)
      << "the bound does not hold";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LasBuilder b(4, 6);
    b.add_vlr({"a", 1, "payload"});
    b.add_evlr({"b", 2, "payload"});
    b.add_point(sample_point(0, 6));
    c.change(b);
    const std::string bytes = b.build();
    int code = testkit::runInChild(
        [&] {
          MemoryReader r(bytes);
          if (!r.opened) return r.sink.errors.empty() ? 2 : 0;
          while (r->read_point()) {
          }
          return 0;
        },
        limits);
    EXPECT_EQ(code, 0);
  }
}

TEST(PointReaderLas, CutAnywhereFailsCleanly) {
  LasBuilder b(4, 8, 2);
  b.add_vlr({"a", 1, "payload"});
  b.add_vlr({"other", las_ids::compressor_record_id, description_payload(8, 40)});
  b.add_vlr({las_ids::spec_user_id, las_ids::extra_bytes_id, lastest::extra_bytes_descriptor(3, "e")});
  b.add_evlr({"b", 2, "evlr payload"});
  for (int i = 0; i < 2; i++) b.add_point(sample_point(i, 8));
  std::string full = b.build();
  for (size_t cut = 0; cut < full.size(); cut++) {
    MemoryReader r(full.substr(0, cut));
    if (!r.opened) {
      EXPECT_FALSE(r.sink.errors.empty()) << cut;
      continue;
    }
    int read = 0;
    while (r->read_point()) read++;
    EXPECT_LT(read, 2) << cut;
  }
}

namespace {

// A reader opened on the bytes written as the file "<name>.las" in dir,
// with the messages it gave, and the message expected for the file with '@'
// made the file's name.
struct FileCase {
  std::string path, message;
  CollectingSink sink;
  PointReader_las reader;
  bool opened = false;
  FileCase(const testkit::TempDir& dir, const char* name, const std::string& bytes, const char* expected)
      : path((dir / (std::string(name) + ".las")).string()), message(expected) {
    testkit::writeFile(path, bytes);
    const size_t at = message.find('@');
    if (at != std::string::npos) message.replace(at, 1, path);
    reader.set_message_sink(&sink);
    opened = reader.open_file(path.c_str());
  }
};

}  // namespace

// The header held against its point data: a record length that does not fit
// the point format, its extra-bytes record or the data, and point counts the
// data does not hold. Records are read with the length they have and as many
// as the data holds (every point comes out right, and no point that is not
// the file's) with a warning naming the file, or the file is refused naming it.
TEST(PointReaderLas, RecordLengthAndCountFromThePointData) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string message;  // warning when the file opens (none when empty), else the error; '@' the file
    size_t points;
    uint8_t format;
    bool opens = true;
    bool ends_in_error = false;  // a compressed count the chunks cannot check: the read stops at the data's end
  };
  auto built = [](LasBuilder& b, uint8_t format, int points) {
    for (int i = 0; i < points; i++) b.add_point(sample_point(i, format));
    return b.build();
  };
  // The file compressed by our writer in chunks of `chunk` points.
  auto compressed = [](const std::string& las, uint32_t compressor, int32_t chunk) {
    MemoryReader in(las);
    EXPECT_TRUE(in.opened);
    ByteOutput_array out;
    PointWriter_las writer;
    writer.delete_stream = 0;
    EXPECT_TRUE(writer.open(&out, &in->header, compressor, 0, chunk));
    while (in->read_point()) EXPECT_TRUE(writer.write_point(&in->point));
    EXPECT_GT(writer.close(true), 0);
    return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.size()));
  };
  // The counts of a file's header set: the legacy one at 107, the 64-bit one at 247.
  auto counts = [](std::string bytes, uint32_t legacy, std::optional<uint64_t> extended = {}) {
    bytes.replace(107, 4, lastest::bytes_of(legacy));
    if (extended) bytes.replace(247, 8, lastest::bytes_of(*extended));
    return bytes;
  };
  const uint32_t layered = LazDescription::compressor_layered, chunked = LazDescription::compressor_chunked;
  // LAS 1.2, format 1 (28-byte records), with the counts and the length given.
  auto format1 = [&](uint32_t count, int points, uint16_t length = 28) {
    LasBuilder b(2, 1);
    b.legacy_point_count = count;
    b.record_length = length;
    return built(b, 1, points);
  };
  // Without counts by return (bytes 111 to 130), which would say otherwise.
  auto no_returns = [](std::string bytes) { return bytes.replace(111, 20, std::string(20, '\0')); };
  // Format 1 with 3 extra bytes that an extra-bytes record describes: records of 31 bytes.
  auto described = [&](uint8_t minor) {
    LasBuilder b(minor, 1, 3);
    b.add_vlr({las_ids::spec_user_id, las_ids::extra_bytes_id, lastest::extra_bytes_descriptor(0, "raw", 3)});
    return b;
  };
  const std::string with_extra =
      "does not fit point format 1 of 28 bytes with the 3 extra bytes its extra-bytes record describes";
  std::vector<Case> cases;
  for (uint16_t length : {20, 28, 29, 30, 32}) {
    LasBuilder b = described(2);
    b.record_length = length;
    cases.push_back({"extra bytes record, length " + std::to_string(length), built(b, 1, 5),
                     "'@': point record length " + std::to_string(length) + " " + with_extra +
                         "; the point data holds 5 records of 31 bytes, which are read",
                     5, 1});
  }
  {
    LasBuilder b(2, 3, 4);
    b.record_length = 30;
    // Records of 38 bytes could hold 4 undescribed extra bytes, or be cut
    // differently: nothing confirms a length the header does not give.
    cases.push_back({"undescribed extra bytes", built(b, 3, 5),
                     "'@': point record length 30 does not fit its point data, which holds 5 records of 38 bytes, "
                     "and nothing describes their extra bytes: the points cannot be read",
                     0, 3, false});
  }
  for (uint16_t length : {30, 56}) {
    cases.push_back({"length " + std::to_string(length) + " on 28-byte records", format1(5, 5, length),
                     "'@': point record length " + std::to_string(length) +
                         " does not fit its point data; the point data holds 5 records of 28 bytes, which are read",
                     5, 1});
  }
  {
    LasBuilder b(2, 0);
    std::string fields_missing = built(b, 0, 5);
    fields_missing[104] = 1;  // point format 1 of 28 bytes over records of 20
    cases.push_back({"records lack fields", fields_missing,
                     "'@': point record length 20 does not fit point format 1 of 28 bytes, and the point data "
                     "does not hold 5 records of a length that does: the points cannot be read",
                     0, 1, false});
    LasBuilder uneven(2, 3, 4);
    uneven.record_length = 30;
    cases.push_back({"no whole records", built(uneven, 3, 5) + "x", "does not hold 5 records", 0, 3, false});
  }
  {
    cases.push_back({"1.2 count of 0", format1(0, 5),
                     "'@': the point count is 0 but its point data holds 5 records of 28 bytes, which are read", 5,
                     1});
    cases.push_back({"count above the data", no_returns(format1(7, 5)),
                     "'@': the point count is 7 but its point data holds only 5 records of 28 bytes, which are read",
                     5, 1});
    // Never more points than the header counts: the records after them
    // (as bytes appended would be) are not read.
    cases.push_back({"count below the data", no_returns(format1(3, 5)),
                     "'@': 56 bytes follow its 3 records of 28 bytes in the point data; they are not read", 3, 1});
    cases.push_back({"counts by return", format1(7, 5),
                     "'@': the point count is 7 but its point data holds only 5 records of 28 bytes, which are read", 5,
                     1});
    // Every other record would lie within the bounds: the counts by return
    // tell the count, and the data the length.
    cases.push_back({"count above the data and twice the length", format1(9, 6, 56),
                     "'@': its point count of 9 and its point record length of 56 do not fit its point data but its "
                     "counts by return of 6 points of 28 bytes, its format's own length, do, which are read",
                     6, 1});
    cases.push_back({"count above the data and a length off the records", no_returns(format1(9, 6, 40)),
                     "'@': its first or its last record of 40 bytes does not lie within its bounds", 0, 1, false});
    cases.push_back({"bytes after the records", format1(4, 4) + "xyz",
                     "'@': 3 bytes follow its 4 records of 28 bytes in the point data; they are not read", 4, 1});
    // Two records' worth after the records: the counts by return agree
    // with the count, so the bytes are no records of the file.
    cases.push_back({"whole records' bytes after the records", format1(5, 5) + std::string(56, 'r'),
                     "'@': 56 bytes follow its 5 records of 28 bytes in the point data; they are not read", 5, 1});
    cases.push_back({"whole records' bytes after the records counted", counts(format1(5, 5) + std::string(56, 'r'), 7),
                     "'@': its point count of 7 fits its point data but its last record does not lie within its "
                     "bounds; its counts by return of 5 points are read and the 56 bytes after them are not",
                     5, 1});
    // Half the count of records of twice the length fill the data as the
    // counts by return do with the format's length: not every other record.
    cases.push_back({"no count and twice the length", counts(format1(6, 6, 56), 0),
                     "'@': the point count is 0 but its counts by return of 6 points fill its point data with records "
                     "of 28 bytes, its format's own length, which are read",
                     6, 1});
    // The counts by return would raise the count: neither is taken.
    cases.push_back({"half the count and twice the length", format1(3, 6, 56),
                     "'@': its point count of 3 and its point record length of 56 fit its point data, and so do its "
                     "counts by return of 6 points of 28 bytes: the points cannot be told apart",
                     0, 1, false});
    // The offset to the point data moved into the record before it, or
    // beyond where the records end: the points begin where they end.
    LasBuilder with_record(2, 1);
    with_record.add_vlr({"mine", 1, std::string(40, 'v')});
    const std::string recorded = built(with_record, 1, 5);
    const uint32_t points_at = lastest::value_at<uint32_t>(recorded, 96);
    // Moved within bytes that follow the records, no record's start.
    LasBuilder padded(2, 1);
    padded.user_data_after_header = "\xDD\xCC";
    std::string into_padding = built(padded, 1, 5);
    into_padding.replace(96, 4, lastest::bytes_of(lastest::value_at<uint32_t>(into_padding, 96) - 1));
    cases.push_back({"offset moved into the bytes after the records", into_padding,
                     "'@': 1 bytes follow its 5 records of 28 bytes in the point data, and its first or its last "
                     "record does not lie within its bounds: the points cannot be read",
                     0, 1, false});
    for (int by : {-4, -1, 1, 8}) {
      std::string moved = recorded;
      moved.replace(96, 4, lastest::bytes_of(uint32_t(points_at + by)));
      cases.push_back({"offset moved by " + std::to_string(by), moved,
                       "'@': its point data holds its 5 records of 28 bytes " + std::to_string(std::abs(by)) +
                           (by < 0 ? " bytes after" : " bytes before") +
                           " where its header says they begin, where its variable-length records end, which are read",
                       5, 1});
    }
  }
  for (uint64_t count : {~uint64_t(0), uint64_t(1) << 63, uint64_t(1) << 62}) {
    LasBuilder b(4, 6);
    b.extended_point_count = count;
    cases.push_back({"no file holds " + std::to_string(count), built(b, 6, 5),
                     "'@': point count " + std::to_string(count) +
                         " is more than any file can hold: the header is damaged",
                     0, 6, false});
  }
  {
    LasBuilder no_count(4, 6);
    no_count.extended_point_count = 0;
    no_count.add_evlr({"mine", 5, std::string(45, 'e')});
    cases.push_back({"1.4 counts of 0", built(no_count, 6, 7),
                     "'@': the point count is 0 but its point data holds 7 records of 30 bytes, which are read", 7,
                     6});
    LasBuilder zero_length = described(4);
    zero_length.extended_point_count = 0;
    zero_length.legacy_point_count = 0;
    zero_length.record_length = 0;
    cases.push_back({"1.4 counts of 0 and record length 0", built(zero_length, 1, 5),
                     "'@': the point count is 0 but its point data holds 5 records of 31 bytes, which are read", 5,
                     1});
    LasBuilder legacy_only(4, 1);
    legacy_only.extended_point_count = 0;
    cases.push_back({"1.4 64-bit count of 0", built(legacy_only, 1, 4),
                     "'@': the 64-bit point count is 0; its 32-bit count of 4 points is used", 4, 1});
    LasBuilder differ(4, 1);
    differ.legacy_point_count = 4;
    cases.push_back({"1.4 counts differ", built(differ, 1, 5),
                     "'@': its 32-bit point count of 4 and its 64-bit point count of 5 differ; 5 points, as its "
                     "point data holds, are read",
                     5, 1});
    LasBuilder empty(4, 6);
    empty.add_evlr({"mine", 5, std::string(45, 'e')});
    cases.push_back({"1.4 without points, extended records at once", built(empty, 6, 0), "", 0, 6});
  }
  {
    LasBuilder six(4, 6);
    const std::string laz = compressed(built(six, 6, 7), layered, 3);
    cases.push_back({"compressed 1.4 counts of 0", counts(laz, 0, 0),
                     "'@': the point count is 0 but its compressed point data holds 7 points, which are read", 7,
                     6});
    cases.push_back({"compressed 1.4 counts differ", counts(laz, 6, 7),
                     "'@': its 32-bit point count of 6 and its 64-bit point count of 7 differ; 7 points, as its "
                     "point data holds, are read",
                     7, 6});
    cases.push_back({"compressed 1.4 32-bit count 1", counts(laz, 1, 7), "differ; 7 points", 7, 6});
    cases.push_back({"compressed 1.4 count above", counts(laz, 0, 9).replace(255, 120, std::string(120, '\0')),
                     "'@': the point count is 9 but its compressed point data holds 7 points, which are read", 7,
                     6});
    LasBuilder one(2, 1);
    const std::string laz12 = compressed(built(one, 1, 5), chunked, 50000);
    // Decoding the last chunk up to a count tells whether it ends there,
    // holds more or fewer: halving what is left finds how many it holds.
    cases.push_back({"compressed 1.2 count of 0", counts(laz12, 0),
                     "'@': the point count is 0 but its compressed point data holds 5 points, which are read", 5, 1});
    for (uint32_t raised : {6u, 7u, 4294967295u})
      cases.push_back({"compressed 1.2 count raised to " + std::to_string(raised), no_returns(counts(laz12, raised)),
                       "'@': the point count is " + std::to_string(raised) +
                           " but its compressed point data holds 5 points, which are read",
                       5, 1});
    // The chunk table must lie where the offset before the chunks says and
    // its chunks must end there: an offset to the point data moved, or the
    // table's offset damaged, find other bytes.
    const uint32_t laz_points_at = lastest::value_at<uint32_t>(laz12, 96);
    for (int by : {1, 2, 8, -1}) {
      std::string moved = laz12;
      moved.replace(96, 4, lastest::bytes_of(uint32_t(laz_points_at + by)));
      // Moved by 2, the 8 bytes taken for the table's offset point beyond
      // the end, as a file cut short has it: its first chunk does not begin
      // with a point within the bounds.
      if (by == 2)
        cases.push_back(
            {"compressed, offset moved by 2", moved,
             "'@': its first compressed point, or the first of its last chunk, does not lie within "
             "its bounds: its compressed points cannot be told from other bytes",
             0, 1, false});
      else
        cases.push_back({"compressed, offset moved by " + std::to_string(by), moved, "'@': ", 0, 1, false});
    }
    std::string table_inside = laz12;
    const int64_t table_at = lastest::value_at<int64_t>(laz12, laz_points_at);
    table_inside.replace(laz_points_at, 8, lastest::bytes_of(table_at - 3));
    cases.push_back({"compressed, table offset inside the chunks", table_inside,
                     "'@': its chunk table is not where its header says (chunk table at offset " +
                         std::to_string(table_at - 3) +
                         " lies inside the data but cannot be read): its compressed points cannot be told from other "
                         "bytes",
                     0, 1, false});
    std::string table_later = laz12;
    table_later.insert(size_t(table_at), "chunk");
    table_later.replace(laz_points_at, 8, lastest::bytes_of(table_at + 5));
    cases.push_back({"compressed, bytes between the chunks and the table", table_later,
                     "'@': its chunk table is not where its header says (the chunks of the chunk table at offset " +
                         std::to_string(table_at + 5) + " end at offset " + std::to_string(table_at) +
                         ", not where the table begins)",
                     0, 1, false});
    std::string table_negative = laz12;
    table_negative.replace(laz_points_at, 8, lastest::bytes_of(int64_t(-4294967295)));
    cases.push_back({"compressed, table offset negative", table_negative,
                     "'@': its chunk table is not where its header says (chunk table offset 18446744069414584321 "
                     "lies before the compressed points",
                     0, 1, false});
    // Beyond the end, as a copy cut short has it: the points of the chunks
    // whose end the next chunk's start proves, whatever the count says.
    LasBuilder three(2, 1);
    const std::string laz3 = compressed(built(three, 1, 5), chunked, 2);
    for (uint32_t count : {5u, 7u, 4294967294u}) {
      std::string beyond = counts(laz3, count);
      beyond.replace(laz_points_at, 8, lastest::bytes_of(int64_t(1) << 40));
      cases.push_back({"compressed, table beyond the end, count " + std::to_string(count), no_returns(beyond),
                       "'@': chunk table offset 1099511627776 lies", 4, 1});
    }
    // A chunk size in the compression record above the chunks' own.
    std::string bigger_chunks = laz3;
    const size_t chunk_size_at = bigger_chunks.find(std::string(las_ids::compressor_user_id)) - 2 + 54 + 12;
    bigger_chunks.replace(chunk_size_at, 4, lastest::bytes_of(uint32_t(3)));
    cases.push_back({"compressed, chunk size raised", bigger_chunks,
                     "'@': its first chunk does not hold the 3 points its compression record gives each chunk", 0, 1,
                     false});
    // A header naming another point format than its compression
    // description describes.
    std::string other_format = laz12;
    other_format[104] = char(0x80);
    cases.push_back({"compressed, another point format", other_format,
                     "'@': its header names point format 0 but its compression description describes point format 1",
                     0, 1, false});
    // The data must be what its compression description says and begin
    // with a point within the bounds, as the last chunk must: another
    // compressor named, points compressed point by point moved.
    auto told = [&](std::string bytes, uint16_t compressor) {
      return bytes.replace(chunk_size_at - 12, 2, lastest::bytes_of(compressor));
    };
    const std::string outside =
        "'@': its first compressed point, or the first of its last chunk, does not lie within its bounds: "
        "its compressed points cannot be told from other bytes";
    const std::string not_its = ": its compression description does not fit its point data";
    cases.push_back({"chunks told point-wise", told(laz12, LazDescription::compressor_pointwise),
                     "'@': its points are compressed point by point but begin with the offset of a chunk "
                     "table at offset " +
                         std::to_string(table_at) + not_its,
                     0, 1, false});
    cases.push_back(
        {"chunks told layered", told(laz12, layered), "'@': chunk 1 of 1 is corrupt" + not_its, 0, 1, false});
    std::string last_outside = laz3;
    last_outside.replace(179, 8, lastest::bytes_of(sample_point(3, 1).x * 0.01));  // max x
    cases.push_back({"compressed, last chunk begins outside the bounds", last_outside, outside, 0, 1, false});
    LasBuilder five(2, 1);
    const std::string pointwise = compressed(built(five, 1, 5), LazDescription::compressor_pointwise, -1);
    cases.push_back({"point-wise", pointwise, "", 5, 1});
    cases.push_back({"point-wise told chunked", told(pointwise, chunked), "'@': its chunk table is not where",
                     0, 1, false});
    for (int by : {1, 2, 4, 8}) {
      std::string moved = pointwise;
      moved.replace(96, 4, lastest::bytes_of(uint32_t(laz_points_at + by)));
      cases.push_back({"point-wise, offset moved by " + std::to_string(by), moved, outside, 0, 1, false});
    }
    // Counted by decoding up to the count within the point data.
    cases.push_back({"point-wise, count raised", no_returns(counts(pointwise, 7)),
                     "'@': the point count is 7 but its compressed point data holds 5 points, which are read",
                     5, 1});
    cases.push_back({"point-wise, count lowered", no_returns(counts(pointwise, 3)),
                     "bytes of its compressed point data follow its 3 points; they are not read", 3, 1});
    cases.push_back(
        {"point-wise, count raised and bytes appended",
         no_returns(counts(pointwise, 7)) + std::string(40, '\x5A'),
         "'@': its compressed point data does not tell how many points it holds, and its 7 points are "
         "more than it holds: the points cannot be read",
         0, 1, false});
  }

  testkit::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileCase f(dir, c.name.c_str(), c.bytes, c.message.c_str());
    const bool opened = f.opened;
    const std::string& message = f.message;
    CollectingSink& sink = f.sink;
    PointReader_las& reader = f.reader;
    if (!c.opens) {
      EXPECT_FALSE(opened);
      ASSERT_EQ(sink.errors.size(), 1u);
      EXPECT_NE(sink.errors[0].find(message), std::string::npos) << sink.errors[0];
      continue;
    }
    ASSERT_TRUE(opened) << (sink.errors.empty() ? "" : sink.errors[0]);
    if (!c.message.empty())
      EXPECT_TRUE(sink.warned(message)) << testing::PrintToString(sink.warnings);
    else
      EXPECT_TRUE(sink.warnings.empty()) << sink.warnings[0];
    for (size_t i = 0; i < c.points; i++) {
      ASSERT_TRUE(reader.read_point()) << i << " " << testing::PrintToString(sink.errors);
      const BuilderPoint e = sample_point(int(i), c.format);
      EXPECT_EQ(reader.point.X, e.x) << i;
      EXPECT_EQ(reader.point.Z, e.z) << i;
      EXPECT_EQ(reader.point.intensity, e.intensity) << i;
      EXPECT_EQ(reader.point.gps_time, c.format >= 1 ? e.gps_time : 0) << i;
    }
    EXPECT_FALSE(reader.read_point()) << "a point beyond the file's " << c.points;
    if (c.ends_in_error) {
      ASSERT_EQ(sink.errors.size(), 1u);
      EXPECT_EQ(sink.errors[0].rfind("'" + f.path + "': ", 0), 0u) << sink.errors[0];
    } else {
      EXPECT_TRUE(sink.errors.empty()) << sink.errors[0];
    }
  }
}

// Every point read is held to the header's bounds (to a scale unit): one
// outside them by less than their extent is read with one warning naming the
// file (some writers leave bounds a little off); one further outside, as a
// decoder or a start that lost its way gives it, ends the read with an error
// naming the file and the point. Bounds all zero hold nothing.
TEST(PointReaderLas, PointsAreHeldToTheBoundsAsTheyAreRead) {
  // x from 10.00 to 13.33 m (extent 3.33), y from -20.99 to -20.00, z from 3.00 to 3.09.
  const std::vector<double> bounds = {10.00, -20.99, 3.00, 13.33, -20.00, 3.09};
  const int32_t max_x = 1333;
  struct Case {
    const char* name;
    std::vector<std::pair<int, int32_t>> x;  // points given another x
    bool zero_bounds;
    size_t read;
    const char* warning;  // '@' the file; none when null
    const char* error;
  };
  const Case cases[] = {
      {"within", {}, false, 10, nullptr, nullptr},
      {"a scale unit beyond", {{4, max_x + 1}}, false, 10, nullptr, nullptr},
      {"slightly outside, twice",
       {{3, max_x + 100}, {6, 900}},
       false,
       10,
       "'@': its point 4 lies at 14.33 -20.33 3.03, outside its bounds; such points are read",
       nullptr},
      {"further outside than the extent",
       {{4, max_x + 340}},
       false,
       4,
       nullptr,
       "'@': its point 5 of 10 lies at 16.73 -20.44 3.04, further outside its bounds than their extent: the "
       "points "
       "from there on are not read"},
      {"no bounds", {{4, 1 << 30}}, true, 10, nullptr, nullptr},
  };
  testkit::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LasBuilder b(2, 1);
    b.bounds = c.zero_bounds ? std::vector<double>(6, 0.0) : bounds;
    std::vector<BuilderPoint> points;
    for (int i = 0; i < 10; i++) points.push_back(sample_point(i, 1));
    for (const auto& [index, x] : c.x) points[size_t(index)].x = x;
    for (const BuilderPoint& p : points) b.add_point(p);
    FileCase f(dir, c.name, b.build(), "");
    ASSERT_TRUE(f.opened) << testing::PrintToString(f.sink.errors);
    EXPECT_TRUE(f.sink.warnings.empty()) << f.sink.warnings[0];
    for (size_t i = 0; i < c.read; i++) {
      ASSERT_TRUE(f.reader.read_point()) << i << " " << testing::PrintToString(f.sink.errors);
      EXPECT_EQ(f.reader.point.X, points[i].x) << i;
    }
    EXPECT_FALSE(f.reader.read_point());
    auto named = [&](const char* text) {
      std::string t = text;
      t.replace(t.find('@'), 1, f.path);
      return std::vector<std::string>{t};
    };
    EXPECT_EQ(f.sink.warnings, c.warning ? named(c.warning) : std::vector<std::string>{});
    EXPECT_EQ(f.sink.errors, c.error ? named(c.error) : std::vector<std::string>{});
  }
}

// What a file's header does wrong is said with the file's name in front of
// every message, and bytes that are no text are shown by their values.
TEST(PointReaderLas, HeaderMessagesNameTheFile) {
  struct Case {
    const char* name;
    std::string bytes;
    bool opens;
    const char* message;  // one of the messages; '@' stands for the file's name
  };
  auto one_point = [](LasBuilder b) {
    b.add_point(sample_point(0, b.point_format));
    return b.build();
  };
  LasBuilder zero_scale(2, 1);
  zero_scale.scale[0] = 0;
  LasBuilder nan_scale(2, 1);
  nan_scale.scale[0] = std::nan("");
  LasBuilder negative_scale(2, 1);
  negative_scale.scale[1] = -0.01;
  LasBuilder wrong(2, 1);
  wrong.signature = std::string("\x1b]0;", 4);
  LasBuilder marked(2, 1);
  marked.compressed_bit = true;
  std::string format11 = one_point(LasBuilder(2, 1));
  format11[104] = 11;
  LasBuilder short14(4, 6);
  short14.header_size = 300;
  LasBuilder many_records(2, 1);
  many_records.vlr_count = 1000000;
  LasBuilder record_cut(2, 1);
  record_cut.add_vlr({"a", 1, std::string(10, 'a'), 400});
  LasBuilder payload(2, 1);
  payload.add_vlr({"a", 1, std::string(100, 'a')});
  const Case cases[] = {
      {"zero scale", one_point(zero_scale), true, "'@': x scale factor is zero"},
      {"scale no number", one_point(nan_scale), true, "'@': x scale factor is not a number"},
      {"scale below 0", one_point(negative_scale), true, "'@': y scale factor is -0.01, below 0"},
      {"cut in the signature", "LA", false, "'@': reading header.file_signature failed: the data ends early"},
      // The z scale factor fills bytes 147 to 154.
      {"cut in the header", one_point(zero_scale).substr(0, 150), false,
       "'@': reading header.z_scale_factor failed: the data ends early"},
      {"signature of control bytes", wrong.build(), false, "'@': wrong file signature '\\x1b]0;'"},
      {"compressed mark", one_point(marked), false,
       "'@': point format 129 marks compressed points but there is no compression description"},
      {"format 11", format11, false,
       "'@': point format 11 is none whose records this reader knows, and no compression description lays them out: "
       "the points cannot be read"},
      {"1.4 header size", one_point(short14), false,
       "'@': for LAS 1.4 the header size should be at least 375 but it is only 300"},
      {"record count", one_point(many_records), true,
       "'@': only 0 bytes left for variable-length record 0 of 1000000: the rest are dropped"},
      {"record cut", one_point(record_cut), true, "'@': only 10 bytes left for the 400 bytes of variable-length record 0, cut"},
      {"payload cut", one_point(payload).substr(0, 227 + 54 + 10), false,
       "'@': reading payload of record 0 failed: the data ends early"},
  };
  testkit::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileCase f(dir, c.name, c.bytes, c.message);
    EXPECT_EQ(f.opened, c.opens);
    const std::vector<std::string>& said = c.opens ? f.sink.warnings : f.sink.errors;
    const std::string all = testing::PrintToString(f.sink.errors) + testing::PrintToString(f.sink.warnings);
    EXPECT_NE(std::find(said.begin(), said.end(), f.message), said.end()) << all;
    for (const auto* list : {&f.sink.errors, &f.sink.warnings})
      for (const std::string& text : *list) EXPECT_EQ(text.rfind("'" + f.path + "': ", 0), 0u) << text;
  }
}
