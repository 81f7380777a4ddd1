/*
 * Tests the LAS/LAZ point writer mostly by round trip: a builder makes file bytes in memory, a
 * reader decodes them, the points go through the writer into a second byte string, and a second
 * reader must give back the same header fields and point bytes. Reading the expected points uses
 * up the reader that also feeds the copy, so it has to be rewound with seek(0) in between. The
 * remaining tests hand the writer a header directly, or give it a stream that runs full, a real
 * file or a pipe, to check refusals, warnings and what is repaired at close.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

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

// What a point holds, as comparable bytes (bytes 25 to 31 of the core are
// the coders' working space, not point data).
std::string snapshot(const PointRecord& p) {
  // Bytes 0 to 24 and 32 to 47 of the core plus the 29 wave packet bytes make 70 bytes, then come
  // the extra bytes, if any. The string holds its own copy, so it stays comparable after the
  // reader moves to the next point.
  std::string s(reinterpret_cast<const char*>(p.core()), 25);
  s.append(reinterpret_cast<const char*>(p.core()) + 32, 16);
  s.append(reinterpret_cast<const char*>(p.wave_packet), 29);
  if (p.extra_bytes) s.append(reinterpret_cast<const char*>(p.extra_bytes), size_t(p.num_extra_bytes));
  return s;
}

// Stops at the first read_point that returns false, be it the end or an error, so callers also
// compare the number of points or look at the sink. The reader is left at its end.
std::vector<std::string> read_all(PointReader& reader) {
  std::vector<std::string> points;
  while (reader.read_point()) points.push_back(snapshot(reader.point));
  return points;
}

// Everything derives from the index, so equal arguments give equal clouds. Keep n at about 20,500
// or below: beyond that i * 104729 overflows an int.
LasBuilder cloud(uint8_t minor, uint8_t format, uint16_t extra, int n) {
  LasBuilder b(minor, format, extra);
  for (int i = 0; i < n; i++) {
    BuilderPoint p;
    // The primes scatter neighbouring points within a bounded range: i = 1 gives x = 100000 + 2919
    // and y = 200000 + 6729.
    p.x = 100000 + (i * 7919) % 5000;
    p.y = 200000 + (i * 104729) % 7000;
    p.z = 1000 + (i * 31) % 300;
    p.intensity = uint16_t(i * 13);
    p.number_of_returns = uint8_t(1 + i % 3);
    // The modulo keeps the return number within the number of returns: i = 4 has 2 returns and is
    // number 1 + 1 % 2 = 2.
    p.return_number = uint8_t(1 + (i / 3) % p.number_of_returns);
    // Formats below 6 store the class in 5 bits, so it stays under 20 there; from 6 on it has a
    // whole byte, and values above 31 test that.
    p.classification = uint8_t(format >= 6 ? i % 70 : i % 20);
    p.scan_angle_rank = int8_t(i % 60 - 30);
    // The same angle in the steps of 0.006 degrees that formats from 6 on use, roughly 166 to a
    // degree: -30 becomes -4980.
    p.scan_angle = int16_t((i % 60 - 30) * 166);
    p.scanner_channel = uint8_t(i % 4);
    p.withheld = i % 17 == 0;
    p.user_data = uint8_t(i);
    p.point_source_ID = uint16_t(i / 100);
    p.gps_time = 5000.0 + i * 0.001;
    p.red = uint16_t(i * 3), p.green = uint16_t(i * 5), p.blue = uint16_t(i * 7), p.nir = uint16_t(i);
    for (int k = 0; k < 29; k++) p.wave_packet[k] = uint8_t(i + k);
    p.extra_bytes = std::string(extra, char('a' + i % 26));
    b.add_point(p);
  }
  b.add_vlr({"keep me", 7, "a payload"});
  // The header fields that announce extended records exist only from LAS 1.4 on.
  if (minor >= 4) b.add_evlr({"keep me too", 8, "an extended payload"});
  return b;
}

// Copies every point of the reader into a writer over memory.
std::string rewrite(MemoryReader& in, uint32_t compressor, CollectingSink& sink, int32_t chunk_size = -1) {
  auto* out = new ByteOutput_array();
  PointWriter_las writer;
  writer.set_message_sink(&sink);
  // The stream has to outlive close, because its bytes are copied out afterwards; it is deleted
  // here instead.
  writer.delete_stream = 0;
  EXPECT_TRUE(writer.open(out, &in->header, compressor, 0, chunk_size));
  while (in->read_point()) EXPECT_TRUE(writer.write_point(&in->point));
  EXPECT_GT(writer.close(true), 0);
  // Taken only after close, which still changes the output: the point count in the header, for
  // one, is settled there.
  std::string bytes(reinterpret_cast<const char*>(out->data()), size_t(out->size()));
  delete out;
  return bytes;
}

void expect_same_header(const LasFileHeader& a, const LasFileHeader& b) {
  EXPECT_EQ(a.version_minor, b.version_minor);
  EXPECT_EQ(a.point_data_format, b.point_data_format);
  EXPECT_EQ(a.point_data_record_length, b.point_data_record_length);
  EXPECT_EQ(a.number_of_point_records, b.number_of_point_records);
  EXPECT_EQ(a.extended_number_of_point_records, b.extended_number_of_point_records);
  // These are five 32-bit counts, one for each of the first five returns.
  EXPECT_EQ(std::memcmp(a.number_of_points_by_return, b.number_of_points_by_return, 20), 0);
  EXPECT_EQ(a.min_x, b.min_x);
  EXPECT_EQ(a.max_z, b.max_z);
  EXPECT_EQ(a.x_scale_factor, b.x_scale_factor);
  // Compressed copies are compared here too, so the reader must report the offset and the record
  // count without the compression record, although the file itself carries it and counts it.
  EXPECT_EQ(a.offset_to_point_data, b.offset_to_point_data);
  EXPECT_EQ(a.number_of_variable_length_records, b.number_of_variable_length_records);
  EXPECT_EQ(a.number_of_extended_variable_length_records, b.number_of_extended_variable_length_records);
  EXPECT_STREQ(a.system_identifier, b.system_identifier);
}

}  // namespace

// A LAS 1.2 header naming point format 6, which came with LAS 1.4: read
// with a word, and a copy written as LAS 1.4 keeps its count and points.
TEST(PointWriterLas, AnOlderHeaderWithAFormatOfLas14KeepsItsCountInACopy) {
  LasBuilder b = cloud(2, 6, 0, 30);
  // A LAS 1.2 header has no 64-bit count, so the 30 points are announced in the 32-bit one. The
  // copy must carry them over into the extended count checked below.
  b.legacy_point_count = 30;
  MemoryReader in(b.build());
  ASSERT_TRUE(in.opened) << in.sink.errors[0];
  EXPECT_TRUE(in.sink.warned("LAS 1.2 has no point format 6, which came with LAS 1.4: it is read as LAS 1.4"))
      << testing::PrintToString(in.sink.warnings);
  const std::vector<std::string> points = read_all(*in.reader);
  ASSERT_EQ(points.size(), 30u);
  in->seek(0);
  CollectingSink sink;
  MemoryReader copy(rewrite(in, 0, sink));
  ASSERT_TRUE(copy.opened) << copy.sink.errors[0];
  // The message is evaluated only when the expectation fails, and then there is a first warning to
  // index.
  EXPECT_TRUE(copy.sink.warnings.empty()) << copy.sink.warnings[0];
  EXPECT_EQ(copy->header.version_minor, 4);
  EXPECT_EQ(copy->header.extended_number_of_point_records, 30u);
  EXPECT_EQ(read_all(*copy.reader), points);
}

TEST(PointWriterLas, RoundTripsEveryFormat) {
  for (uint8_t format = 0; format <= 10; format++) {
    // A uint8_t would be streamed as a character, so the cast makes the trace show the number.
    SCOPED_TRACE(int(format));
    LasBuilder b = cloud(format >= 6 ? 4 : 2, format, 3, 50);
    MemoryReader original(b.build());
    ASSERT_TRUE(original.opened);
    std::vector<std::string> expected = read_all(*original.reader);
    original->seek(0);
    CollectingSink sink;
    MemoryReader copy(rewrite(original, 0, sink));
    ASSERT_TRUE(copy.opened);
    EXPECT_TRUE(sink.errors.empty() && sink.warnings.empty());
    expect_same_header(original->header, copy->header);
    EXPECT_EQ(read_all(*copy.reader), expected);
  }
}

TEST(PointWriterLas, CompressedRoundTrips) {
  for (uint8_t format = 0; format <= 10; format++) {
    SCOPED_TRACE(int(format));
    LasBuilder b = cloud(format >= 6 ? 4 : 2, format, format == 3 || format == 7 ? 2 : 0, 3000);
    MemoryReader original(b.build());
    ASSERT_TRUE(original.opened);
    std::vector<std::string> expected = read_all(*original.reader);
    original->seek(0);
    CollectingSink sink;
    // The coder has to suit the format: RefusesWhatItCannotWrite shows format 6 being turned down
    // with compressor 2 and accepted with 3.
    std::string laz =
        rewrite(original,
                format >= 6 ? LazDescription::compressor_layered : LazDescription::compressor_chunked, sink);
    EXPECT_TRUE(sink.errors.empty());
    MemoryReader copy(laz);
    ASSERT_TRUE(copy.opened) << (copy.sink.errors.empty() ? "" : copy.sink.errors[0]);
    EXPECT_EQ(copy->format_code(), 2);
    expect_same_header(original->header, copy->header);
    EXPECT_EQ(read_all(*copy.reader), expected);
    EXPECT_TRUE(copy.sink.errors.empty());
    // Going back from the end makes the decoder take up its work anew, so state left over from the
    // full read would show as a different snapshot.
    EXPECT_TRUE(copy->seek(2500));
    ASSERT_TRUE(copy->read_point());
    EXPECT_EQ(snapshot(copy->point), expected[2500]);
  }
}

TEST(PointWriterLas, AddedRecordsAndOffsets) {
  LasBuilder b(2, 1);
  b.add_vlr({"one", 1, "12345"});
  b.add_vlr({"two", 2, ""});
  MemoryReader in(b.build());
  ASSERT_TRUE(in.opened);
  const LasFileHeader& h = in->header;

  CollectingSink sink;
  MemoryReader plain(rewrite(in, 0, sink));
  ASSERT_TRUE(plain.opened);
  EXPECT_EQ(uint8_t(plain.bytes[104]), 1);  // bit 7 clear
  EXPECT_EQ(plain->header.offset_to_point_data, h.offset_to_point_data);

  in->seek(0);
  std::string laz = rewrite(in, LazDescription::compressor_chunked, sink);
  uint32_t offset, records;
  // In the LAS header the offset to the point data is at byte 96 and the number of records at byte
  // 100. Copying them straight into integers relies on a little-endian host.
  std::memcpy(&offset, laz.data() + 96, 4);
  std::memcpy(&records, laz.data() + 100, 4);
  // The compression record takes a 54-byte record header, 34 fixed bytes and 6 for each of the two
  // items of format 1 (core and GPS time), 100 in all: 340 becomes 440.
  EXPECT_EQ(offset, h.offset_to_point_data + 54 + 34 + 6 * 2);
  EXPECT_EQ(records, 3u);
  EXPECT_EQ(uint8_t(laz[104]), 0x81);
  // The compression record follows the header's own records.
  size_t third = 227 + 54 + 5 + 54;
  // The second record has no payload, so the third starts at 227 + 54 + 5 + 54 = 340. Its user ID
  // comes after a 2-byte reserved field, and the string ends at the zero that pads it.
  EXPECT_EQ(std::string(laz.data() + third + 2), las_ids::compressor_user_id);

  // The tool's records come back from their copies.
  in->header.rebuild_record20();
  in->header.record10_copy = static_cast<LasTilingRecord*>(std::calloc(1, sizeof(LasTilingRecord)));
  in->header.record10_copy->level = 3;
  in->seek(0);
  MemoryReader with_tool(rewrite(in, 0, sink));
  ASSERT_TRUE(with_tool.opened);
  ASSERT_NE(with_tool->header.record10_copy, nullptr);
  EXPECT_EQ(with_tool->header.record10_copy->level, 3u);
  ASSERT_NE(with_tool->header.record20_copy, nullptr);
  EXPECT_EQ(with_tool->header.record20_copy->min_x, h.min_x);
  // The tool's two records come back as copies and are not counted among the header's own records,
  // which are still "one" and "two".
  EXPECT_EQ(with_tool->header.number_of_variable_length_records, 2u);
}

TEST(PointWriterLas, RefusesWhatItCannotWrite) {
  struct Case {
    const char* name;
    void (*change)(LasFileHeader&);
    uint32_t compressor;
    // Also decides the messages: a case that opens must leave no error, and one that is refused
    // must leave at least one.
    bool opens;
  };
  // Each change starts from a default header of 227 bytes without records, whose points therefore
  // start at 227; an offset of 300 contradicts that. The LAS 1.3 header needs 235 bytes, so 230 is
  // refused although size and offset agree. Format 1 needs 28 bytes a point, and the wrapped
  // length comes to 27.
  const Case cases[] = {
      {"format 6 point-wise",
       [](LasFileHeader& h) { h.point_data_format = 6, h.point_data_record_length = 30; }, 2, false},
      {"format 6 layered",
       [](LasFileHeader& h) {
         // A LAS 1.4 header has 375 bytes and no records follow it, so size and offset have to be
         // set together; otherwise the case would fail for its offset and not test the format.
         h.version_minor = 4, h.header_size = 375, h.offset_to_point_data = 375;
         h.point_data_format = 6, h.point_data_record_length = 30;
       },
       3, true},
      {"1.4 with a 1.2 header size", [](LasFileHeader& h) { h.version_minor = 4; }, 0, false},
      {"1.3 with a short header size",
       [](LasFileHeader& h) { h.version_minor = 3, h.header_size = 230, h.offset_to_point_data = 230; }, 0,
       false},
      {"offset disagrees with records", [](LasFileHeader& h) { h.offset_to_point_data = 300; }, 0, false},
      {"signature", [](LasFileHeader& h) { h.file_signature[3] = 'X'; }, 0, false},
      {"format 11", [](LasFileHeader& h) { h.point_data_format = 11; }, 0, false},
      // A record length that wrapped around (28 + 65535 bytes as 16 bits).
      {"record shorter than its format",
       [](LasFileHeader& h) { h.point_data_format = 1, h.point_data_record_length = 27; }, 0, false},
      {"compressed record shorter than its format",
       [](LasFileHeader& h) { h.point_data_format = 1, h.point_data_record_length = 27; }, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LasFileHeader h;
    c.change(h);
    CollectingSink sink;
    // Declared after the header and the sink it gets pointers to, so it is destroyed before them.
    PointWriter_las writer;
    writer.set_message_sink(&sink);
    EXPECT_EQ(writer.open(new ByteOutput_array(), &h, c.compressor), c.opens);
    EXPECT_EQ(sink.errors.empty(), c.opens) << (sink.errors.empty() ? "" : sink.errors[0]);
  }
}

namespace {

// Takes `room` bytes, then fails every call; counts the calls after the
// first failure.
class FullOutput : public ByteOutput {
 public:
  explicit FullOutput(int64_t room) : room_(room) {}
  bool put_byte(uint8_t byte) override { return put_bytes(&byte, 1); }
  bool put_bytes(const void*, uint32_t n) override {
    if (refused()) return false;
    // A write that does not fit is refused whole: with 8000 bytes of room and 7990 taken, 28 more
    // leave the position at 7990. The failing call itself is not counted, since refused() ran
    // before full_ was set.
    if (position_ + n > room_) {
      full_ = true;
      return false;
    }
    position_ += n;
    // Going back to rewrite the header must not shrink the size, which seek_end relies on.
    size_ = std::max(size_, position_);
    return true;
  }
  // Claims to be seekable so that the writer has a reason to go back to its header, a step that
  // must not happen after a failure.
  bool is_seekable() const override { return true; }
  int64_t tell() const override { return position_; }
  bool seek(int64_t position) override {
    if (refused()) return false;
    position_ = position;
    return true;
  }
  bool seek_end() override { return seek(size_); }
  // Covers writes and seeks. Asking tell or is_seekable is not counted, as neither changes the
  // stream.
  int calls_after_failure = 0;

 private:
  bool refused() {
    if (full_) calls_after_failure++;
    return full_;
  }
  int64_t room_, position_ = 0, size_ = 0;
  bool full_ = false;
};

}  // namespace

// After a failed write the writer leaves its stream alone, even when it
// outlives it (the owner closed the stream on the error).
TEST(PointWriterLas, NothingReachesTheStreamAfterAWriteFailed) {
  for (uint32_t compressor : {0u, 2u}) {
    SCOPED_TRACE(compressor);
    LasBuilder b = cloud(2, 1, 0, 3000);
    MemoryReader in(b.build());
    ASSERT_TRUE(in.opened);
    CollectingSink sink;
    // 3000 points of 28 bytes need 84,000 bytes uncompressed, so the room runs out long before the
    // last point.
    auto* out = new FullOutput(8000);
    // On the heap so that the test can destroy it after the stream has been deleted.
    auto writer = std::make_unique<PointWriter_las>();
    writer->set_message_sink(&sink);
    writer->delete_stream = 0;
    ASSERT_TRUE(writer->open(out, &in->header, compressor));
    bool written = true;
    while (written && in->read_point()) written = writer->write_point(&in->point);
    // A compressor may hold bytes back, so the failure may surface only here. The chain stops at
    // the first step that fails, leaving the later calls to the checks below.
    written = written && writer->update_header(&in->header, true) && writer->close(true) > 0;
    EXPECT_FALSE(written);
    EXPECT_FALSE(sink.errors.empty());
    EXPECT_FALSE(writer->write_point(&in->point));
    EXPECT_FALSE(writer->update_header(&in->header, true));
    EXPECT_EQ(out->calls_after_failure, 0);
    delete out;
    writer.reset();  // the destructor must not touch the deleted stream
  }
}

TEST(PointWriterLas, VersionAndWaveformWarnings) {
  LasFileHeader h;
  h.version_minor = 7;
  h.header_size = 375;
  h.offset_to_point_data = 375;
  h.start_of_waveform_data_packet_record = 1000;
  CollectingSink sink;
  auto* out = new ByteOutput_array();
  PointWriter_las writer;
  writer.set_message_sink(&sink);
  writer.delete_stream = 0;
  ASSERT_TRUE(writer.open(out, &h));
  // The header is already in the stream after open; byte 25 holds the minor version, which is
  // lowered from 7 to 4.
  EXPECT_EQ(out->data()[25], 4);
  uint64_t waveform;
  // Byte 227 holds the start of the waveform data, which is written as 0 in place of the 1000
  // given above.
  std::memcpy(&waveform, out->data() + 227, 8);
  EXPECT_EQ(waveform, 0u);
  EXPECT_TRUE(sink.warned("version"));
  EXPECT_TRUE(sink.warned("waveform"));
  // The writer is destroyed only at the end of the scope, after the stream is deleted, so it has
  // to finish with the stream here.
  writer.close();
  delete out;
}

TEST(PointWriterLas, PointCountFixedAtClose) {
  testkit::TempDir dir;
  LasFileHeader h;
  PointRecord p;
  ASSERT_TRUE(p.init(&h, 0, 20, nullptr));
  // The header still counts 0 points when it is written at open; only close can put in the 5. The
  // file stays with the caller, who closes it after the writer is gone.
  auto write_five = [&](FILE* f, CollectingSink& sink) {
    PointWriter_las writer;
    writer.set_message_sink(&sink);
    EXPECT_TRUE(writer.open_stdio(f, &h));
    for (int i = 0; i < 5; i++) writer.write_point(&p);
    return writer.close(true);
  };
  FILE* f = std::fopen((dir / "five.las").c_str(), "wb");
  CollectingSink file_sink;
  // close returns the size of the output: 227 bytes of header and 5 points of 20 bytes, 327 in
  // all.
  EXPECT_EQ(write_five(f, file_sink), 227 + 5 * 20);
  std::fclose(f);
  EXPECT_TRUE(file_sink.warnings.empty());
  std::string bytes = testkit::readFile(dir / "five.las");
  uint32_t count;
  // Byte 107 holds the 32-bit point count.
  std::memcpy(&count, bytes.data() + 107, 4);
  EXPECT_EQ(count, 5u);

  // Through a pipe the header cannot be fixed.
  FILE* pipe_out = popen(("cat > " + (dir / "piped.las").string()).c_str(), "w");
  CollectingSink pipe_sink;
  write_five(pipe_out, pipe_sink);
  // Waits until cat has ended, so the file is complete before it is read.
  pclose(pipe_out);
  EXPECT_TRUE(pipe_sink.warned("cannot seek"));
  bytes = testkit::readFile(dir / "piped.las");
  std::memcpy(&count, bytes.data() + 107, 4);
  // The count stays as it was written at open.
  EXPECT_EQ(count, 0u);
}

TEST(PointWriterLas, ExtendedRecordsMoveToTheEnd) {
  // The header announces its extended records at a place that the written
  // points do not end at: the start is rewritten.
  LasBuilder good = cloud(4, 6, 0, 10);
  MemoryReader in2(good.build());
  ASSERT_TRUE(in2.opened);
  // 99 lies inside the header, so it can't be where any record starts.
  in2->header.start_of_first_extended_variable_length_record = 99;
  CollectingSink sink;
  MemoryReader copy(rewrite(in2, 0, sink));
  ASSERT_TRUE(copy.opened);
  ASSERT_EQ(copy->header.number_of_extended_variable_length_records, 1u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(copy->header.evlrs[0].data)), "an extended payload");
  // The extended records begin right behind the last of the ten 30-byte points.
  EXPECT_EQ(copy->header.start_of_first_extended_variable_length_record,
            uint64_t(copy->header.offset_to_point_data) + 10 * 30);
}

// A compressed LAS 1.4 file whose 64-bit point count is 0 is read with its
// 32-bit count, and says so.
// Compressed LAS 1.4 files that lost their 64-bit point count: the 32-bit
// count, else what the chunks tell, gives the points, with a warning; when
// nothing tells, a warning says that the points are not read. A file
// without points opens silently.
TEST(PointWriterLas, CompressedFileWithoutItsLongCount) {
  struct Case {
    const char* name;
    uint8_t format;
    uint16_t extra;
    int points;
    uint32_t compressor;
    int32_t chunk_size;
    // Matters only for formats up to 5; from format 6 on the writer leaves the 32-bit count at 0
    // anyway.
    bool keep_legacy;     // the 32-bit count stays
    const char* warning;  // none when null
    size_t read;          // points that come out
  };
  const uint32_t pointwise = LazDescription::compressor_pointwise;
  const uint32_t chunked = LazDescription::compressor_chunked;
  const uint32_t layered = LazDescription::compressor_layered;
  const char* const not_told =
      "the point count is 0 and the compressed point data that follows does not tell "
      "how many points it holds: no points are read";
  // The chunk sizes vary how the last chunk ends. 4000 points at 1500 a chunk make 1500, 1500 and
  // 1000, so three chunks times the size would wrongly give 4500; at 1000 a chunk the fourth is
  // exactly full. Point-wise data has no chunks to tell anything, so that file opens with 0 points
  // and a warning.
  const Case cases[] = {
      {"32-bit count", 1, 0, 300, chunked, -1, true,
       "the 64-bit point count is 0; its 32-bit count of 300 points is used", 300},
      {"layered, last chunk part full", 6, 0, 4000, layered, 1500, false,
       "the point count is 0 but its compressed point data holds 4000 points, which are read",
       4000},
      {"layered with extra bytes, last chunk full", 7, 2, 4000, layered, 1000, false,
       "holds 4000 points, which are read", 4000},
      // The last chunk decoded up to halves of what it may hold tells how many it does.
      {"chunks of a fixed size", 1, 0, 300, chunked, 100, false,
       "the point count is 0 but its compressed point data holds 300 points, which are read", 300},
      {"no chunks", 3, 0, 300, pointwise, -1, false, not_told, 0},
      {"empty, layered", 6, 0, 0, layered, -1, false, nullptr, 0},
      {"empty, chunked", 1, 0, 0, chunked, -1, false, nullptr, 0},
      {"empty, no chunks", 1, 0, 0, pointwise, -1, false, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For LAS 1.4 the cloud also has an extended record, so bytes follow the point data even in
    // the empty cases.
    MemoryReader in(cloud(4, c.format, c.extra, c.points).build());
    ASSERT_TRUE(in.opened);
    EXPECT_TRUE(in.sink.warnings.empty()) << in.sink.warnings[0];
    const std::vector<std::string> points = read_all(*in.reader);
    ASSERT_EQ(points.size(), size_t(c.points));
    in->seek(0);
    CollectingSink sink;
    std::string laz = rewrite(in, c.compressor, sink, c.chunk_size);
    ASSERT_TRUE(sink.errors.empty()) << sink.errors[0];
    uint32_t legacy = 0;
    std::memcpy(&legacy, laz.data() + 107, 4);
    ASSERT_EQ(legacy, c.format <= 5 ? uint32_t(c.points) : 0u);
    // Replaced by as many zero bytes, so that every offset in the file stays valid.
    if (!c.keep_legacy) laz.replace(107, 4, std::string(4, '\0'));
    laz.replace(247, 8, std::string(8, '\0'));  // the 64-bit count
    MemoryReader r(laz);
    ASSERT_TRUE(r.opened) << r.sink.errors[0];
    if (c.warning) {
      EXPECT_TRUE(r.sink.warned(c.warning)) << testing::PrintToString(r.sink.warnings);
      // Exactly one warning, so the loss is not reported twice in different words.
      EXPECT_EQ(r.sink.warnings.size(), 1u) << testing::PrintToString(r.sink.warnings);
    } else {
      EXPECT_TRUE(r.sink.warnings.empty()) << r.sink.warnings[0];
    }
    EXPECT_EQ(r->header.point_count(), c.read);
    const std::vector<std::string> read = read_all(*r.reader);
    EXPECT_TRUE(r.sink.errors.empty()) << r.sink.errors[0];
    ASSERT_EQ(read.size(), c.read);
    // The three-argument form needs the second range to be at least as long as the first; c.read
    // never exceeds c.points in the table. Where nothing is read, the comparison holds trivially.
    EXPECT_TRUE(std::equal(read.begin(), read.end(), points.begin()));
  }
}
