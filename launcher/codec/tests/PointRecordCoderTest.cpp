/*
 * Codes generated point clouds into memory and checks that decoding gives the same item bytes
 * back, for complete, unfinished, damaged and truncated streams. The usual path is a description
 * from describe, a stream from encode_cloud, which also keeps each record's bytes, and a Reading
 * that decodes the stream into a point with the same items. Several tests inspect or alter the
 * bytes between those steps and so depend on the chunked layout: an 8-byte table offset, the
 * chunks, then the chunk table. Some decoder messages are compared literally, so rewording one
 * means changing it here too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "RecordCoderFixture.h"

namespace {

using namespace codec_test;

// Copies with memcpy because the offset need not be aligned for the type. The bytes are taken in
// the machine's own order, and the range is not checked: at + 8 must not exceed b.size().
int64_t i64_at(const Bytes& b, size_t at) {
  int64_t v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}

uint32_t u32_at(const Bytes& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// The ASSERT macros return from this helper only, so a calling test carries on after a mismatch.
// verify_end comes after the loop because it fails while the current chunk still has records to
// read.
void expect_reads_back(const Coded& coded, const LazDescription& d) {
  Reading reading(coded.bytes, d);
  for (size_t i = 0; i < coded.records.size(); i++) {
    ASSERT_TRUE(reading.read()) << "point " << i << ": "
                                << (reading.decoder.get_error() ? reading.decoder.get_error() : "");
    ASSERT_EQ(reading.record(), coded.records[i]) << "point " << i;
  }
  EXPECT_TRUE(reading.decoder.verify_end()) << reading.decoder.get_error();
  // A chunk table that is missing or damaged can leave every record readable and show up as a
  // warning alone, so equal records do not prove the table was accepted.
  EXPECT_EQ(reading.decoder.get_warning(), nullptr);
}

struct FormatCase {
  uint8_t format;
  uint16_t length;
  uint16_t compressor;
  uint16_t version;
  uint32_t chunk_size;
};

TEST(PointRecordCoder, EveryLegacyFormatRoundTrips) {
  const uint16_t base[] = {20, 28, 26, 34, 57, 63};
  std::vector<FormatCase> cases;
  for (uint8_t f = 0; f <= 5; f++) {
    // The 5 additional bytes lengthen the record beyond the format's base length, for example 28
    // to 33 for format 1, so the description must cover them with an item as well.
    for (uint16_t extra : {0, 5}) {
      const uint16_t length = base[f] + extra;
      cases.push_back({f, length, 0, 0, 0});
      cases.push_back({f, length, 1, 1, 0});
      // With 3000 points, chunks of 777 leave 3000 - 3 * 777 = 669 points in a part-full last
      // chunk, while the chunks of 1000 below end exactly with the cloud.
      cases.push_back({f, length, 2, 1, 777});
      cases.push_back({f, length, 2, 2, 1000});
      cases.push_back({f, length, 1, 2, 0});
    }
  }
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << int(c.format) << " length " << c.length << " compressor "
                                    << c.compressor << " version " << c.version);
    auto d = describe(c.format, c.length, c.compressor, c.version, c.chunk_size);
    const Coded coded = encode_cloud(*d, 3000, c.format + 1);
    // Uncompressed output is the bare records with no offset field or table, so its size is exact:
    // 3000 points of format 0 at 20 bytes give 60000.
    if (c.compressor == 0) {
      EXPECT_EQ(coded.bytes.size(), size_t{3000} * c.length);
    }
    expect_reads_back(coded, *d);
  }
}

TEST(PointRecordCoder, CompressesTheGeneratedCloudWell) {
  auto d = describe(3, 34, 2);
  const Coded coded = encode_cloud(*d, 20000);
  // The bound is a quarter of the raw size: 20000 * 34 / 4 = 170000 bytes. It guards against a
  // coder that still round-trips but has stopped predicting well.
  EXPECT_LT(coded.bytes.size(), size_t{20000} * 34 / 4);
}

TEST(PointRecordCoder, SeeksToArbitraryPoints) {
  struct SeekCase {
    uint16_t compressor;
    uint32_t chunk_size;
    // Points before which a new chunk is requested; used with the variable chunk size. The
    // repeated 701 in the last case must not disturb seeking.
    std::vector<uint32_t> chunk_at;
  };
  const SeekCase cases[] = {
      {0, 0, {}},
      {1, 0, {}},
      {2, 1000, {}},
      {2, LazDescription::variable_chunk_size, {1, 700, 701, 701, 2500, 4000}},
  };
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(c.compressor);
    auto d = describe(5, 66, c.compressor, 2, c.chunk_size);
    const Coded coded = encode_cloud(*d, 5000, 9, c.chunk_at);
    Reading reading(coded.bytes, *d);
    // Seeded inside the loop, so each compressor and chunk size meets the same targets and the
    // same read counts.
    std::mt19937 rng(5);
    uint32_t current = 0;
    // The fixed targets cover the first and last point, a jump back to the start, and both sides
    // of the chunk borders at 1000, 2500 and 701.
    std::vector<uint32_t> targets = {0, 4999, 0, 1000, 999, 1001, 2500, 2499, 700, 701};
    for (int i = 0; i < 30; i++) targets.push_back(rng() % 5000);
    for (uint32_t target : targets) {
      // seek is told where the reader stands, so current has to follow every successful read; a
      // stale value would describe a different jump from the one being made.
      ASSERT_TRUE(reading.decoder.seek(current, target))
          << current << " -> " << target << " "
          << (reading.decoder.get_error() ? reading.decoder.get_error() : "");
      const uint32_t reads = 1 + rng() % 3;
      // The second condition stops at the cloud's end: from target 4999 only k = 0 runs, whatever
      // reads is, and current becomes 5000, one past the last point.
      for (uint32_t k = 0; k < reads && target + k < 5000; k++) {
        ASSERT_TRUE(reading.read()) << reading.decoder.get_error();
        ASSERT_EQ(reading.record(), coded.records[target + k]) << current << " -> " << target << " + " << k;
        current = target + k + 1;
      }
    }
  }
}

TEST(PointRecordCoder, ChunkLayoutAndTableBytes) {
  auto d = describe(1, 28, 2, 2, 1000);
  const Coded coded = encode_cloud(*d, 2500);
  const Bytes& b = coded.bytes;
  // The offset field names the table: version 0, three chunks.
  const int64_t table = i64_at(b, 0);
  ASSERT_GT(table, 8);
  ASSERT_LT(static_cast<size_t>(table), b.size());
  EXPECT_EQ(u32_at(b, table), 0u);
  EXPECT_EQ(u32_at(b, table + 4), 3u);
  // The first chunk starts with the raw first record.
  EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 8 + 28), coded.records[0]);

  // The decoder's chunk starts hold raw records 1000 and 2000: find them
  // by decoding the chunk table with an integer decoder of our own.
  ByteInput_array in(b.data(), b.size());
  // Skips the table's version and chunk count, 4 bytes each; the coded chunk sizes follow them.
  ASSERT_TRUE(in.seek(table + 8));
  ArithDecoder dec;
  dec.init(&in);
  IntegerDiffDecoder ic(&dec, 32, 2);
  ic.init();
  // The first chunk lies directly behind the 8-byte offset field.
  int64_t start = 8;
  int32_t last = 0;
  for (int chunk = 0; chunk < 3; chunk++) {
    EXPECT_EQ(Bytes(b.begin() + start, b.begin() + start + 28), coded.records[chunk * 1000]) << chunk;
    // Each entry is a chunk's size in bytes, coded as a difference from the previous size, with 0
    // as the prediction for the first. Adding it to start gives the next chunk's position, so
    // after three entries start must have arrived at the table.
    last = ic.decompress(last, 1);
    start += last;
  }
  EXPECT_EQ(start, table);
  dec.done();
  // The table is the last thing in the stream, so its decoder must have consumed the input exactly
  // to the end.
  EXPECT_EQ(static_cast<size_t>(in.tell()), b.size());
}

TEST(PointRecordCoder, UnseekableOutputAppendsTheTableOffset) {
  auto d = describe(3, 34, 2, 2, 500);
  UnseekableOutput out;
  const Coded coded = encode_cloud(*d, 1200, 3, {}, &out);
  // The offset field cannot be filled in afterwards on such an output. It holds -1 instead, and
  // the real offset is in the stream's last 8 bytes.
  EXPECT_EQ(i64_at(coded.bytes, 0), -1);
  const int64_t table = i64_at(coded.bytes, coded.bytes.size() - 8);
  EXPECT_EQ(u32_at(coded.bytes, table + 4), 3u);
  expect_reads_back(coded, *d);

  // Reading from an input that cannot seek works without the table.
  UnseekableInput in(coded.bytes.data(), coded.bytes.size());
  PointRecord p;
  give_items(p, *d);
  PointRecordDecoder dec;
  ASSERT_TRUE(dec.setup(d->item_count, d->items, d.get()));
  ASSERT_TRUE(dec.init(&in));
  for (size_t i = 0; i < coded.records.size(); i++) {
    ASSERT_TRUE(dec.read(p.item_pointers));
    ASSERT_EQ(record_bytes(p), coded.records[i]);
  }
  EXPECT_FALSE(dec.seek(1200, 5));
}

TEST(PointRecordCoder, ZeroRecordsGiveAnEmptyTable) {
  auto d = describe(0, 20, 2);
  const Coded coded = encode_cloud(*d, 0);
  // The offset field holds 8, the position right behind itself, where the table starts with
  // version 0 and count 0. With no chunks there are no coded sizes, which makes 16 bytes in all.
  EXPECT_EQ(coded.bytes, (Bytes{8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// What the chunks tell of the records they hold, for a header that lost its
// count; the records are read as ever afterwards.
TEST(PointRecordCoder, RecordsHeldFromTheChunks) {
  const uint32_t variable = LazDescription::variable_chunk_size;
  struct Case {
    const char* name;
    uint8_t format;
    uint16_t length;
    uint16_t compressor;
    uint32_t chunk_size;
    uint32_t points;
    std::vector<uint32_t> chunk_at;
    bool finish;
    // Expected result of records_held; -1 means the stream does not tell its count. A fixed chunk
    // size with one arithmetic stream per chunk gives -1 because the table has byte sizes only,
    // and nothing says how full the last chunk is.
    int64_t held;
  };
  const Case cases[] = {
      {"chunks of varying size", 1, 28, 2, variable, 2500, {1, 700, 701, 2000}, true, 2500},
      {"layered, last chunk part full", 6, 30, 3, 1000, 2500, {}, true, 2500},
      {"layered, last chunk full", 8, 38, 3, 1000, 2000, {}, true, 2000},
      {"layered, one point", 6, 30, 3, 1000, 1, {}, true, 1},
      {"layered chunks of varying size", 7, 36, 3, variable, 2500, {900}, true, 2500},
      {"chunks of a fixed size keep no count", 1, 28, 2, 1000, 2500, {}, true, -1},
      {"no chunks", 1, 28, 1, 0, 2500, {}, true, -1},
      // Layered chunks tell where the next begins: their starts are scanned.
      {"layered, no chunk table", 6, 30, 3, 1000, 2500, {}, false, 2000},
      {"no chunk table", 1, 28, 2, 1000, 2500, {}, false, -1},
      {"no points, chunked", 1, 28, 2, 1000, 0, {}, true, 0},
      {"no points, layered", 6, 30, 3, 1000, 0, {}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = describe(c.format, c.length, c.compressor, 2, c.chunk_size);
    const Coded coded = encode_cloud(*d, c.points, c.format, c.chunk_at, nullptr, c.finish);
    Reading reading(coded.bytes, *d);
    EXPECT_EQ(reading.decoder.records_held(), c.held);
    // An unfinished layered writer has not yet written its last chunk.
    const size_t written = c.finish ? c.points : c.points / c.chunk_size * c.chunk_size;
    // Unfinished cases stop at the last full chunk: 2500 / 1000 * 1000 = 2000 records. They all
    // have a chunk size of 1000, so the division is never reached with the 0 of the point-wise
    // case.
    for (size_t i = 0; i < written; i++) {
      ASSERT_TRUE(reading.read()) << i << " "
                                  << (reading.decoder.get_error() ? reading.decoder.get_error() : "");
      ASSERT_EQ(reading.record(), coded.records[i]) << "point " << i;
    }
    if (c.finish) {
      EXPECT_TRUE(reading.decoder.verify_end()) << reading.decoder.get_error();
    }
    // The same bytes from an input that cannot seek give no count, since finding it means visiting
    // the table or the chunk starts and then returning to the first record.
    if (c.held > 0) {
      UnseekableInput stream(coded.bytes.data(), coded.bytes.size());
      PointRecordDecoder decoder;
      ASSERT_TRUE(decoder.setup(d->item_count, d->items, d.get()));
      ASSERT_TRUE(decoder.init(&stream));
      EXPECT_EQ(decoder.records_held(), -1);
    }
  }
}

TEST(PointRecordCoder, ChunkCalledTwiceOrAtTheStartAddsNoEmptyChunk) {
  auto d = describe(1, 28, 2, 2, LazDescription::variable_chunk_size);
  // Requests at 0 and the repeated ones at 100 succeed without effect, which leaves chunks of 100,
  // 199 and 1 points, three in all.
  const Coded coded = encode_cloud(*d, 300, 4, {0, 0, 100, 100, 100, 299});
  const int64_t table = i64_at(coded.bytes, 0);
  EXPECT_EQ(u32_at(coded.bytes, table + 4), 3u);
  expect_reads_back(coded, *d);

  auto fixed = describe(1, 28, 2, 2, 100);
  PointRecordEncoder enc;
  ByteOutput_array out;
  ASSERT_TRUE(enc.setup(fixed->item_count, fixed->items, fixed.get()));
  ASSERT_TRUE(enc.init(&out));
  EXPECT_FALSE(enc.chunk());  // fixed chunk size
}

TEST(PointRecordCoder, MissingTableReadsWithWarningForFixedChunks) {
  for (uint32_t chunk_size : {400u, LazDescription::variable_chunk_size}) {
    auto d = describe(1, 28, 2, 2, chunk_size);
    ByteOutput_array out;
    const bool variable = chunk_size == LazDescription::variable_chunk_size;
    const Coded coded = encode_cloud(
        *d, 1000, 2, variable ? std::vector<uint32_t>{400, 800} : std::vector<uint32_t>{}, &out, false);
    // What a writer leaves when it stops before finishing: the offset field
    // still holds its own position.
    EXPECT_EQ(i64_at(coded.bytes, 0), 0);
    Reading reading(coded.bytes, *d);
    if (chunk_size == LazDescription::variable_chunk_size) {
      // Chunks of varying size can be told apart only with the table, so the very first read is
      // refused. With a fixed size the decoder can count records to find each border.
      EXPECT_FALSE(reading.read());
      EXPECT_NE(reading.decoder.get_error(), nullptr);
      continue;
    }
    // Only the two chunks of 400 that were closed are compared; the last 200 points belong to a
    // chunk the encoder never finished.
    for (size_t i = 0; i < 800; i++) {
      ASSERT_TRUE(reading.read()) << i;
      ASSERT_EQ(reading.record(), coded.records[i]);
    }
    EXPECT_NE(reading.decoder.get_warning(), nullptr);
    // Seeking back learns nothing new and stays exact.
    ASSERT_TRUE(reading.decoder.seek(800, 399));
    ASSERT_TRUE(reading.read());
    EXPECT_EQ(reading.record(), coded.records[399]);
  }
}

TEST(PointRecordCoder, DamagedTableFallsBackWithWarning) {
  // Each damage gets the stream and the table's position t: the version is at t, the chunk count
  // at t + 4 and the coded sizes from t + 8. Cutting at t + 10 therefore keeps the header but only
  // two bytes of the sizes. Setting b[1] to 0x70 raises the offset to at least 0x7000 = 28672.
  struct Damage {
    const char* what;
    void (*apply)(Bytes&, int64_t table);
  };
  const Damage damages[] = {
      {"huge chunk count", [](Bytes& b, int64_t t) { std::memset(b.data() + t + 4, 0xFF, 4); }},
      {"wrong version", [](Bytes& b, int64_t t) { b[t] = 1; }},
      {"offset beyond the end", [](Bytes& b, int64_t) { b[1] = 0x70; }},
      {"table cut off", [](Bytes& b, int64_t t) { b.resize(t + 10); }},
      {"garbage entries", [](Bytes& b, int64_t t) { std::memset(b.data() + t + 8, 0xFF, b.size() - t - 8); }},
  };
  auto d = describe(1, 28, 2, 2, 500);
  const Coded coded = encode_cloud(*d, 1500);
  const int64_t table = i64_at(coded.bytes, 0);
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    // A fresh copy for every case, so that damages do not add up.
    Bytes b = coded.bytes;
    damage.apply(b, table);
    Reading reading(b, *d);
    for (size_t i = 0; i < 1500; i++) {
      ASSERT_TRUE(reading.read()) << i << " "
                                  << (reading.decoder.get_error() ? reading.decoder.get_error() : "");
      ASSERT_EQ(reading.record(), coded.records[i]);
    }
    EXPECT_NE(reading.decoder.get_warning(), nullptr);
    // Record 1200 is number 200 of the third chunk. Reaching it from the end shows that the chunk
    // starts learned while reading serve for seeking without the table.
    ASSERT_TRUE(reading.decoder.seek(1500, 1200));
    ASSERT_TRUE(reading.read());
    EXPECT_EQ(reading.record(), coded.records[1200]);
  }
}

TEST(PointRecordCoder, CorruptChunkIsReportedAndReadingGoesOnAtTheNext) {
  auto d = describe(3, 34, 2, 2, 500);
  const Coded coded = encode_cloud(*d, 1500);
  Bytes b = coded.bytes;
  // Damage the coded part of the middle chunk: its end no longer matches.
  ByteInput_array in(b.data(), b.size());
  Reading probe(coded.bytes, *d);
  // 501 reads take the probe past the first record of the second chunk, so its input position
  // marks where the damage may begin.
  for (int i = 0; i < 501; i++) ASSERT_TRUE(probe.read());
  const int64_t second = probe.input.tell();
  // XOR with a nonzero value is certain to change every byte, and starting 10 bytes further on
  // leaves the chunk's raw first record intact.
  for (int64_t i = second + 10; i < second + 400; i++) b[i] ^= 0x5A;

  Reading reading(b, *d);
  uint32_t failures = 0, index = 0;
  while (index < 1500) {
    if (!reading.read()) {
      failures++;
      ASSERT_NE(reading.decoder.get_error(), nullptr);
      // Counted from 1, of the three chunks there are.
      EXPECT_STREQ(reading.decoder.get_error(), "chunk 2 of 3 is corrupt");
      index = 1000;  // the reader continues at the next chunk
      continue;
    }
    // Damaged code may decode to wrong values for a while before the fault is noticed, so records
    // 500 to 999 are read but not compared.
    if (index < 500 || index >= 1000) {
      ASSERT_EQ(reading.record(), coded.records[index]) << index;
    }
    index++;
  }
  EXPECT_EQ(failures, 1u);
}

TEST(PointRecordCoder, TruncatedStreamFailsWithText) {
  for (uint16_t compressor : {0, 1, 2}) {
    auto d = describe(1, 28, compressor, 2, 300);
    Coded coded = encode_cloud(*d, 1000);
    // For raw records half of 28000 bytes is 14000, exactly 500 records, so the read with index
    // 500 is the first to fail. The compressed streams can break off in the middle of a record.
    coded.bytes.resize(coded.bytes.size() / 2);
    Reading reading(coded.bytes, *d);
    bool failed = false;
    for (int i = 0; i < 1000 && !failed; i++) failed = !reading.read();
    EXPECT_TRUE(failed) << compressor;
    EXPECT_NE(reading.decoder.get_error(), nullptr);
    // The coder stopped inside a step: later reads fail too, a seek
    // restarts cleanly.
    if (compressor != 0) {
      for (int i = 0; i < 5; i++) EXPECT_FALSE(reading.read());
    }
    // Record 1 lies well inside the half that was kept, so only a decoder state left over from the
    // failure could make this read go wrong.
    ASSERT_TRUE(reading.decoder.seek(500, 1));
    ASSERT_TRUE(reading.read());
    EXPECT_EQ(reading.record(), coded.records[1]);
  }
}

TEST(PointRecordCoder, ReadingPastTheLastChunkFails) {
  auto d = describe(1, 28, 2, 2, 300);
  const Coded coded = encode_cloud(*d, 600);
  Reading reading(coded.bytes, *d);
  for (int i = 0; i < 600; i++) ASSERT_TRUE(reading.read());
  EXPECT_FALSE(reading.read());
  ASSERT_NE(reading.decoder.get_error(), nullptr);
  // Chunks are counted from 1 in the messages: 600 points in chunks of 300 fill two, and the next
  // read would need a third.
  EXPECT_STREQ(reading.decoder.get_error(), "no chunk 3: the data holds 2 chunks");
}

// A chunk size above the chunks' own: the record after a chunk's last is
// not decoded from the next chunk's bytes.
TEST(PointRecordCoder, NoRecordComesFromBytesBeyondItsChunk) {
  auto d = describe(1, 28, 2, 2, 300);
  const Coded coded = encode_cloud(*d, 600);
  // Under this description the 301st record still belongs to chunk 1, while the table says that
  // the chunk's bytes are used up after 300.
  auto larger = describe(1, 28, 2, 2, 301);
  Reading reading(coded.bytes, *larger);
  for (int i = 0; i < 300; i++) ASSERT_TRUE(reading.read()) << i;
  EXPECT_FALSE(reading.read());
  ASSERT_NE(reading.decoder.get_error(), nullptr);
  EXPECT_STREQ(reading.decoder.get_error(), "chunk 1 of 2 ends before this point: it holds fewer points than are read");
}

TEST(PointRecordCoder, VerifyEndFindsTrailingData) {
  auto d = describe(1, 28, 2, 2, 300);
  const Coded coded = encode_cloud(*d, 600);
  Reading reading(coded.bytes, *d);
  for (int i = 0; i < 599; i++) ASSERT_TRUE(reading.read());
  EXPECT_FALSE(reading.decoder.verify_end());  // one record short of the chunk's end
  ASSERT_NE(reading.decoder.get_error(), nullptr);
  EXPECT_STREQ(reading.decoder.get_error(), "chunk 2 of 2 does not end where the chunk table starts");
}

TEST(PointRecordCoder, SetupRefusesMismatchesAndUnknownVersions) {
  auto d = describe(3, 34, 2);
  PointRecordDecoder dec;
  PointRecordEncoder enc;
  // A copy of the description's three items, so either side can be changed alone. The steps below
  // keep one reason for refusal at a time: first the two lists differ, then they agree but the
  // coder is unknown, then they agree on a version that has no coder.
  LazItem other[3] = {d->items[0], d->items[1], d->items[2]};
  EXPECT_TRUE(dec.setup(3, other, d.get()));
  EXPECT_FALSE(dec.setup(2, other, d.get()));
  other[2].version = 1;
  EXPECT_FALSE(dec.setup(3, other, d.get()));
  EXPECT_FALSE(enc.setup(3, other, d.get()));
  d->items[2].version = 1;
  d->coder = 1;
  EXPECT_FALSE(enc.setup(3, other, d.get()));
  d->coder = 0;
  d->items[0].version = 3;  // no coder of the core point has version 3
  other[0].version = 3;
  EXPECT_FALSE(dec.setup(3, other, d.get()));
  EXPECT_FALSE(enc.setup(3, other, d.get()));
  EXPECT_FALSE(dec.init(nullptr));
  EXPECT_FALSE(enc.init(nullptr));
}

}  // namespace

// Chunks without their table: at open up to a limit of records, beyond it
// while reading, a chunk is handed out only once it decodes whole and the
// first record of the next one (one of the cloud's chunk starts here) begins
// where it ends.
TEST(PointRecordCoder, ChunksWithoutTableAreProvenBeforeTheirPointsAreRead) {
  auto d = describe(1, 28, 2, 2, 100);
  const Coded coded = encode_cloud(*d, 500);
  Bytes b = coded.bytes;
  std::memset(b.data(), 0, 8);  // the table's offset as a writer that stopped leaves it
  Reading probe(coded.bytes, *d);
  for (int i = 0; i < 301; i++) ASSERT_TRUE(probe.read());
  // Chunk 4 damaged after its first record.
  for (int64_t i = probe.input.tell() + 10; i < probe.input.tell() + 60; i++) b[size_t(i)] ^= 0x5A;
  // The first 12 bytes of every hundredth record, the three 32-bit coordinates that the check
  // below receives.
  std::vector<Bytes> starts;
  for (size_t i = 0; i < coded.records.size(); i += 100)
    starts.push_back(Bytes(coded.records[i].begin(), coded.records[i].begin() + 12));
  // Accepts a position only if it equals one of the five known chunk starts. It refers to starts,
  // which must outlive every decoder using the check.
  auto chunk_start = [&](const int32_t* xyz) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(xyz);
    return std::find(starts.begin(), starts.end(), Bytes(bytes, bytes + 12)) != starts.end();
  };
  // 150 ends the proof at open inside the second chunk and leaves the rest to be proven while
  // reading; 1000 exceeds the cloud, so the damage ends it. Both must lead to the same 300
  // readable points.
  for (uint64_t limit : {150u, 1000u}) {
    SCOPED_TRACE(limit);
    Reading reading(b, *d);
    reading.decoder.set_record_check(chunk_start);
    EXPECT_EQ(reading.decoder.records_held(), -1);
    // At most the limit, or the three chunks that can be proven.
    EXPECT_EQ(reading.decoder.whole_chunk_records(limit), limit == 150 ? 150 : 300);
    for (size_t i = 0; i < 300; i++) {
      ASSERT_TRUE(reading.read()) << i << " "
                                  << (reading.decoder.get_error() ? reading.decoder.get_error() : "");
      ASSERT_EQ(reading.record(), coded.records[i]) << i;
    }
    // The first record of chunk 4 is intact, yet it is withheld too because its chunk does not
    // decode whole. The second attempt below must fail as well instead of moving on to chunk 5.
    EXPECT_FALSE(reading.read());
    ASSERT_NE(reading.decoder.get_error(), nullptr);
    EXPECT_STREQ(
        reading.decoder.get_error(),
        "chunk table missing: chunk 4 does not end where a next chunk begins; its points are not read");
    EXPECT_FALSE(reading.read());
  }
}

// A point-wise stream begins with its first record; one that begins with a
// chunk table's offset (that of the chunks of another description, or of a
// writer that stopped) is refused.
TEST(PointRecordCoder, PointwiseStreamMustNotBeginWithAChunkTableOffset) {
  auto pointwise = describe(1, 28, 1);
  auto chunked = describe(1, 28, 2, 2, 100);
  // Without finish the offset field keeps its own position, 0, so this stream and the finished one
  // begin with different offset values, and both have to be recognized.
  Bytes stopped = encode_cloud(*chunked, 250, 3, {}, nullptr, false).bytes;
  const struct {
    const char* name;
    Bytes bytes;
    bool fits;
  } cases[] = {
      {"point-wise", encode_cloud(*pointwise, 250).bytes, true},
      {"chunks", encode_cloud(*chunked, 250).bytes, false},
      {"chunks of a writer that stopped", stopped, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reading reading(c.bytes, *pointwise);
    EXPECT_EQ(reading.decoder.fits_description(), c.fits);
    if (!c.fits) {
      ASSERT_NE(reading.decoder.get_error(), nullptr);
      EXPECT_NE(std::string(reading.decoder.get_error()).find("begin with the offset of a chunk table"),
                std::string::npos)
          << reading.decoder.get_error();
    }
    // It stands at the first record.
    if (c.fits) {
      ASSERT_TRUE(reading.read());
      // Matches because both clouds use the default seed 1, so the first point is the same
      // whatever the count. It also shows that fits_description put the input back.
      EXPECT_EQ(reading.record(), encode_cloud(*pointwise, 1).records[0]);
    }
  }
}

// A layered chunk is its first record, its count and its layers: chunks
// coded as one arithmetic stream each, told layered, are refused at their
// first record (at open, the first chunk's and the last one's).
TEST(PointRecordCoder, LayeredChunkMustBeFilledByItsLayers) {
  auto d = describe(1, 28, 2, 2, 100);
  const Coded coded = encode_cloud(*d, 250);
  Reading sound(coded.bytes, *d);
  EXPECT_EQ(sound.decoder.records_held(), -1);
  EXPECT_TRUE(sound.decoder.fits_description()) << sound.decoder.get_error();
  ASSERT_TRUE(sound.read());
  EXPECT_EQ(sound.record(), coded.records[0]);

  // Changes only what the description says, not the coded bytes. The reading above is done with by
  // now, which matters because it was set up with this same description.
  d->compressor = LazDescription::compressor_layered;
  Reading told_layered(coded.bytes, *d);
  told_layered.decoder.records_held();
  EXPECT_FALSE(told_layered.decoder.fits_description());
  ASSERT_NE(told_layered.decoder.get_error(), nullptr);
  EXPECT_STREQ(told_layered.decoder.get_error(), "chunk 1 of 3 is corrupt");
  EXPECT_FALSE(told_layered.read());
  EXPECT_STREQ(told_layered.decoder.get_error(), "chunk 1 of 3 is corrupt");
}
