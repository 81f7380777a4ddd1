// Shared pieces of the record coder tests: descriptions, generated clouds
// coded into memory, and records read back item by item.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ByteInput.h"
#include "ByteOutput.h"
#include "CloudMaker.h"
#include "LazDescription.h"
#include "PointRecord.h"
#include "PointRecordDecoder.h"
#include "PointRecordEncoder.h"

namespace codec_test {

using Bytes = std::vector<uint8_t>;

// A description for a point format: compressor 0 gives version-0 items.
inline std::unique_ptr<LazDescription> describe(uint8_t format, uint16_t length, uint16_t compressor,
                                                uint16_t version = 2, uint32_t chunk_size = 50000) {
  auto d = std::make_unique<LazDescription>();
  uint16_t count = 0;
  LazItem* list = nullptr;
  EXPECT_TRUE(d->items_for_point_type(count, list, format, length, compressor));
  EXPECT_TRUE(d->assign_items(count, list, compressor));
  delete[] list;
  if (compressor != 0) {
    EXPECT_TRUE(d->set_item_versions(version));
    if (compressor != LazDescription::compressor_pointwise) {
      EXPECT_TRUE(d->set_chunk_size(chunk_size));
    }
  } else {
    EXPECT_TRUE(d->set_item_versions(0));
  }
  return d;
}

// A point whose items are those of the description.
inline void give_items(PointRecord& p, const LazDescription& d) {
  p.reset();
  LazItem* copy = new LazItem[d.item_count];
  for (uint16_t i = 0; i < d.item_count; i++) copy[i] = d.items[i];
  ASSERT_TRUE(p.init_items(d.item_count, copy));
}

// The point's item bytes, one item after another; the extended core point
// as its expanded fields (bytes 0-24) and the GPS time.
inline Bytes record_bytes(const PointRecord& p) {
  Bytes out;
  for (uint16_t i = 0; i < p.item_count; i++) {
    const uint8_t* item = p.item_pointers[i];
    if (p.items[i].type == LazItemType::point_extended) {
      out.insert(out.end(), item, item + 25);
      out.insert(out.end(), item + 32, item + 40);
    } else {
      out.insert(out.end(), item, item + p.items[i].size);
    }
  }
  return out;
}

// An output that cannot change its position.
class UnseekableOutput : public ByteOutput_array {
 public:
  bool is_seekable() const override { return false; }
  bool seek(int64_t) override { return false; }
};

class UnseekableInput : public ByteInput_array {
 public:
  using ByteInput_array::ByteInput_array;
  bool is_seekable() const override { return false; }
  bool seek(int64_t) override { return false; }
};

struct Coded {
  Bytes bytes;
  std::vector<Bytes> records;  // what each point's items held
};

// Codes `count` generated points; `chunk_at` lists the points before which
// the encoder is asked for a new chunk.
inline Coded encode_cloud(const LazDescription& d, uint32_t count, uint32_t seed = 1,
                          const std::vector<uint32_t>& chunk_at = {}, ByteOutput_array* output = nullptr,
                          bool finish = true) {
  ByteOutput_array own;
  ByteOutput_array& out = output ? *output : own;
  Coded coded;
  PointRecord p;
  give_items(p, d);
  CloudMaker maker(seed);
  PointRecordEncoder enc;
  EXPECT_TRUE(enc.setup(d.item_count, d.items, d.compressor ? &d : nullptr));
  EXPECT_TRUE(enc.init(&out));
  size_t next_chunk = 0;
  for (uint32_t i = 0; i < count; i++) {
    while (next_chunk < chunk_at.size() && chunk_at[next_chunk] == i) {
      EXPECT_TRUE(enc.chunk());
      next_chunk++;
    }
    maker.next(p);
    EXPECT_TRUE(enc.write(p.item_pointers));
    coded.records.push_back(record_bytes(p));
  }
  if (finish) {
    EXPECT_TRUE(enc.finish());
  }
  coded.bytes.assign(out.data(), out.data() + out.size());
  return coded;
}

// A decoder attached to the bytes, and the point it reads into.
struct Reading {
  ByteInput_array input;
  PointRecord point;
  PointRecordDecoder decoder;

  Reading(const Bytes& bytes, const LazDescription& d) : input(bytes.data(), bytes.size()) {
    give_items(point, d);
    EXPECT_TRUE(decoder.setup(d.item_count, d.items, d.compressor ? &d : nullptr));
    EXPECT_TRUE(decoder.init(&input));
  }
  bool read() { return decoder.read(point.item_pointers); }
  Bytes record() const { return record_bytes(point); }
};

}  // namespace codec_test
