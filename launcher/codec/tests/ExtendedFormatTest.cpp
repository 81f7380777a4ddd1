/*
 * Checks the layered coder of point formats 6 to 10 by coding generated clouds and comparing
 * decoded records byte for byte. A description built here fixes the item list, item version and
 * chunk size, and encoder and decoder are both set up from it. Some tests read everything back in
 * order or after seeks; others decode chosen layers by mask, inspect the raw chunk bytes or damage
 * the layer sizes before reading. Offsets into the coded bytes allow for an 8-byte field that
 * stands once, before the first chunk.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "RawItems.h"
#include "RecordCoderFixture.h"

namespace {

using namespace codec_test;

// Record length without extra bytes, indexed by format. The zeros fill the places of formats 0 to
// 5, so describe_extended is meant for 6 to 10.
const uint16_t base_sizes[] = {0, 0, 0, 0, 0, 0, 30, 36, 38, 59, 67};

// Overwrites the version of every item after describe returns, so that a test can choose 3 or 4
// for the whole list. Validation comes last because it has to see the changed versions.
std::unique_ptr<LazDescription> describe_extended(uint8_t format, uint16_t extra, uint16_t version,
                                                  uint32_t chunk_size) {
  auto d = describe(format, static_cast<uint16_t>(base_sizes[format] + extra),
                    LazDescription::compressor_layered, 2, chunk_size);
  for (uint16_t i = 0; i < d->item_count; i++) d->items[i].version = version;
  EXPECT_TRUE(d->validate(0)) << d->get_error();
  return d;
}

// Copies the four bytes because a count in the coded stream need not be aligned; the value comes
// out in the host's byte order.
uint32_t u32_at(const Bytes& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

TEST(ExtendedFormats, EveryFormatRoundTripsWithSeeking) {
  for (uint8_t format = 6; format <= 10; format++) {
    for (uint16_t version : {3, 4}) {
      for (uint32_t chunk_size : {1000u, LazDescription::variable_chunk_size}) {
        SCOPED_TRACE(testing::Message()
                     << "format " << int(format) << " version " << version << " chunk " << chunk_size);
        // Format 6 gets 20 extra bytes and the others 3, so a format 6 record has 30 + 20 = 50
        // bytes and a format 7 record 36 + 3 = 39.
        auto d = describe_extended(format, format == 6 ? 20 : 3, version, chunk_size);
        const std::vector<uint32_t> chunks = chunk_size == LazDescription::variable_chunk_size
                                                 ? std::vector<uint32_t>{1, 900, 2200, 2201}
                                                 : std::vector<uint32_t>{};
        const Coded coded = encode_cloud(*d, 3000, format, chunks);
        Reading reading(coded.bytes, *d);
        for (size_t i = 0; i < coded.records.size(); i++) {
          ASSERT_TRUE(reading.read())
              << i << " " << (reading.decoder.get_error() ? reading.decoder.get_error() : "");
          ASSERT_EQ(reading.record(), coded.records[i]) << "point " << i;
        }
        EXPECT_TRUE(reading.decoder.verify_end()) << reading.decoder.get_error();
        std::mt19937 rng(format);
        // The sequential pass has consumed all 3000 points, so the first seek starts from the end.
        // The caller tells seek the current position, and reading a point moves it on by one:
        // after landing on 1234 the next call must pass 1235.
        uint32_t current = 3000;
        for (int k = 0; k < 15; k++) {
          const uint32_t target = rng() % 3000;
          ASSERT_TRUE(reading.decoder.seek(current, target));
          ASSERT_TRUE(reading.read());
          ASSERT_EQ(reading.record(), coded.records[target]) << "after seeking to " << target;
          current = target + 1;
        }
      }
    }
  }
}

TEST(ExtendedFormats, SelectiveDecompressionDecodesTheAskedLayers) {
  // With 20 extra bytes there are some beyond the sixteenth, which the last row of the table
  // needs. Chunks of 700 split the 2000 points into 700, 700 and 600, so the mask is also tested
  // across chunk starts.
  auto d = describe_extended(10, 20, 4, 700);
  const Coded coded = encode_cloud(*d, 2000, 5);
  struct Field {
    uint32_t mask;
    size_t offset,
        size;  // inside record_bytes: core 0-24 + time 25-32, then rgb+nir 33-40, wave 41-69, extra
  };
  // Each row pairs a mask with the one slice of the record it must bring back. Extra byte 3 is
  // asked for with bit 16 + 3 = 19 and lies at offset 70 + 3.
  const Field fields[] = {
      {0, 0, 8},              // X, Y only
      {1, 8, 4},              // Z
      {1u << 3, 12, 2},       // intensity
      {1u << 7, 25, 8},       // GPS time
      {1u << 8, 33, 6},       // colour
      {1u << 9, 39, 2},       // NIR
      {1u << 10, 41, 29},     // wave packet
      {1u << 19, 70 + 3, 1},  // extra byte 3
      {0, 70 + 16, 4},        // extra bytes from the 17th on, always
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.mask);
    ByteInput_array input(coded.bytes.data(), coded.bytes.size());
    PointRecord p;
    give_items(p, *d);
    // The mask is given at construction, so every row needs a decoder of its own, with an input
    // that starts again at the first byte.
    PointRecordDecoder dec(f.mask);
    ASSERT_TRUE(dec.setup(d->item_count, d->items, d.get()));
    ASSERT_TRUE(dec.init(&input));
    for (size_t i = 0; i < coded.records.size(); i++) {
      ASSERT_TRUE(dec.read(p.item_pointers)) << dec.get_error();
      const Bytes got = record_bytes(p);
      // Compares just the asked slice, since fields of skipped layers need not match the coded
      // record.
      ASSERT_EQ(Bytes(got.begin() + f.offset, got.begin() + f.offset + f.size),
                Bytes(coded.records[i].begin() + f.offset, coded.records[i].begin() + f.offset + f.size))
          << "point " << i;
    }
  }
}

TEST(ExtendedFormats, LayeredChunkBytes) {
  // One channel, and only X, Y, Z and the returns change: the seven other
  // layers of the core point are dropped.
  auto d = describe_extended(6, 0, 3, 100);
  PointRecord p;
  give_items(p, *d);
  CloudMaker maker(1);
  // The generated point is used once, so the fields the loop leaves alone stay constant and their
  // layers have nothing to store.
  maker.next(p);
  ByteOutput_array out;
  PointRecordEncoder enc;
  ASSERT_TRUE(enc.setup(d->item_count, d->items, d.get()));
  ASSERT_TRUE(enc.init(&out));
  uint8_t first_file[30];
  pack_extended_point(p.core(), first_file);
  for (int i = 0; i < 150; i++) {
    p.X += 10 + i % 3;
    p.Y -= 7;
    p.Z = 1000 + (i * 13) % 50;
    p.extended_return_number = 1 + i % 2;
    p.extended_number_of_returns = 2;
    // The chunk opens with the first point as it was written, so the expected bytes are packed
    // after the loop has changed it.
    if (i == 0) pack_extended_point(p.core(), first_file);
    ASSERT_TRUE(enc.write(p.item_pointers));
  }
  ASSERT_TRUE(enc.finish());
  const Bytes b(out.data(), out.data() + out.size());
  // Offset field, raw first record in file layout, point count, 9 counts.
  EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 38), Bytes(first_file, first_file + 30));
  EXPECT_EQ(u32_at(b, 38), 100u);
  uint64_t sum = 0;
  for (int layer = 0; layer < 9; layer++) {
    const uint32_t count = u32_at(b, 42 + 4 * layer);
    // Layer 0 holds the returns and XY, layer 1 holds Z. A layer whose fields did not change has
    // size 0 and adds no bytes to the sum.
    if (layer < 2) {
      EXPECT_GT(count, 0u) << layer;
    } else {
      EXPECT_EQ(count, 0u) << layer;
    }
    sum += count;
  }
  // The second chunk starts right after the layers.
  const size_t second = 42 + 36 + sum;
  // The second chunk has no offset field, so its point count follows directly after 30 raw bytes;
  // 150 points less the first 100 leave 50.
  EXPECT_EQ(u32_at(b, second + 30), 50u);
}

TEST(ExtendedFormats, DamagedLayerCountsFailCleanly) {
  // Chunks of 500 split the points into 500, 500 and 200. Format 7 has ten layers, nine of the
  // core point and one of colour, so index 9 below is the colour size.
  auto d = describe_extended(7, 0, 3, 500);
  const Coded coded = encode_cloud(*d, 1200);
  // Layer counts of the first chunk: after the offset, the raw record (36
  // bytes) and the point count.
  struct Damage {
    int layer;
    uint32_t count;
  };
  std::vector<Damage> damages = {{0, 0}};  // no returns-and-XY layer
  for (uint32_t count : {0xFFFFFFFFu, 0x7FFFFFFFu, 5000u}) {
    for (int layer : {0, 4, 9}) damages.push_back({layer, count});
  }
  for (const auto [layer, damage] : damages) {
    {
      Bytes b = coded.bytes;
      std::memcpy(b.data() + 8 + 36 + 4 + 4 * layer, &damage, 4);
      Reading reading(b, *d);
      bool failed = false;
      // Stops at the first failed read. The next read must then give point 500, wherever in the
      // first chunk the failure came.
      for (int i = 0; i < 500 && !failed; i++) failed = !reading.read();
      // The first chunk cannot be read; reading goes on at the second.
      EXPECT_TRUE(failed) << damage << " " << layer;
      for (int i = 500; i < 1200; i++) {
        ASSERT_TRUE(reading.read()) << i << " "
                                    << (reading.decoder.get_error() ? reading.decoder.get_error() : "");
        ASSERT_EQ(reading.record(), coded.records[i]);
      }
    }
  }
}

}  // namespace

namespace {

TEST(ExtendedFormats, SkippedWavePacketIsTheChunkStartsAfterASeek) {
  auto d = describe_extended(9, 0, 4, 100);
  const Coded coded = encode_cloud(*d, 300, 8);
  ByteInput_array input(coded.bytes.data(), coded.bytes.size());
  PointRecord p;
  give_items(p, *d);
  PointRecordDecoder dec(0);  // X and Y only
  ASSERT_TRUE(dec.setup(d->item_count, d->items, d.get()));
  ASSERT_TRUE(dec.init(&input));
  // These reads load the wave packet of the first chunk, so a seek that kept it instead of taking
  // the one at the new chunk's start, point 200, would show below.
  for (int i = 0; i < 10; i++) ASSERT_TRUE(dec.read(p.item_pointers));
  ASSERT_TRUE(dec.seek(10, 250));
  ASSERT_TRUE(dec.read(p.item_pointers));
  const Bytes got = record_bytes(p);
  const size_t wave = 33;  // after the core point's fields and GPS time
  EXPECT_EQ(Bytes(got.begin() + wave, got.end()),
            Bytes(coded.records[200].begin() + wave, coded.records[200].end()));
  // Guards the check above: if points 0 and 200 carried equal wave packets, a stale one would pass
  // unnoticed.
  EXPECT_NE(Bytes(coded.records[200].begin() + wave, coded.records[200].end()),
            Bytes(coded.records[0].begin() + wave, coded.records[0].end()));
}

}  // namespace

namespace {

TEST(ExtendedFormats, VersionsThreeAndFourDifferOnlyInTheOtherItems) {
  // The core point's own layers do not depend on the version; the colour
  // item after it follows the contexts differently.
  auto point3 = describe_extended(6, 0, 3, 500), point4 = describe_extended(6, 0, 4, 500);
  EXPECT_EQ(encode_cloud(*point3, 1200, 6).bytes, encode_cloud(*point4, 1200, 6).bytes);
  auto rgb3 = describe_extended(7, 0, 3, 500), rgb4 = describe_extended(7, 0, 4, 500);
  EXPECT_NE(encode_cloud(*rgb3, 1200, 6).bytes, encode_cloud(*rgb4, 1200, 6).bytes);
}

}  // namespace
