// Fuzzes the point record decoder. Input: one byte choosing point format,
// compressor and item version, one byte choosing the chunk size and the
// layers to decode, then the point stream. With CODEC_FUZZ_SEEDS=<folder> the program first writes a
// seed corpus of valid streams there (as corpus/codec_fuzz/ was made).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CloudMaker.h"
#include "LazDescription.h"
#include "PointRecord.h"
#include "PointRecordDecoder.h"
#include "PointRecordEncoder.h"

namespace {

const uint16_t base_sizes[] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
// Every chunk starts its models afresh, which costs far more than its points:
// a run of 400 points crosses ten chunks of 40.
const uint32_t chunk_sizes[] = {50000, 100, 40, LazDescription::variable_chunk_size};

struct Choice {
  uint8_t format;
  uint16_t length;
  uint16_t compressor;
  uint16_t version;
  uint32_t chunk_size;
  uint32_t mask;  // layers to decode
};

Choice choose(uint8_t a, uint8_t b) {
  Choice c;
  c.format = a % 11;
  const bool extended = c.format >= 6;
  c.length = static_cast<uint16_t>(base_sizes[c.format] + (a & 0x40 ? 3 : 0));
  const uint16_t kind = (a >> 4) % 3;  // none, pointwise, chunked (layered for extended formats)
  c.compressor = extended && kind ? LazDescription::compressor_layered : kind;
  c.version = extended ? (a & 0x80 ? 4 : 3) : (a & 0x80 ? 2 : 1);
  c.chunk_size = chunk_sizes[b % 4];
  c.mask = b & 4 ? 0xFFFFFFFF : 0x00090081u * (b >> 3);
  return c;
}

bool describe(LazDescription& d, const Choice& c) {
  uint16_t count = 0;
  LazItem* list = nullptr;
  if (!d.items_for_point_type(count, list, c.format, c.length, c.compressor)) return false;
  const bool ok = d.assign_items(count, list, c.compressor) &&
                  d.set_item_versions(c.compressor ? std::min<uint16_t>(c.version, 2) : 0) &&
                  (c.compressor == LazDescription::compressor_pointwise || d.set_chunk_size(c.chunk_size));
  delete[] list;
  // Layered items take version 3 or 4.
  if (ok && c.compressor == LazDescription::compressor_layered) {
    for (uint16_t i = 0; i < d.item_count; i++) d.items[i].version = c.version;
  }
  return ok;
}

void give_items(PointRecord& p, const LazDescription& d) {
  LazItem* copy = new LazItem[d.item_count];
  for (uint16_t i = 0; i < d.item_count; i++) copy[i] = d.items[i];
  p.init_items(d.item_count, copy);
}

void write_seeds(const char* folder) {
  int n = 0;
  for (unsigned a = 0; a < 256; a += 17) {
    for (uint8_t b = 4; b < 8; b++) {
      const Choice c = choose(static_cast<uint8_t>(a), b);
      LazDescription d;
      if (!describe(d, c)) continue;
      PointRecord p;
      give_items(p, d);
      ByteOutput_array out;
      const uint8_t head[2] = {static_cast<uint8_t>(a), b};
      out.put_bytes(head, 2);
      PointRecordEncoder enc;
      enc.setup(d.item_count, d.items, d.compressor ? &d : nullptr);
      enc.init(&out);
      CloudMaker maker(a + b);
      for (int i = 0; i < 60; i++) {
        if (c.chunk_size == LazDescription::variable_chunk_size && i % 25 == 0) enc.chunk();
        maker.next(p);
        enc.write(p.item_pointers);
      }
      enc.finish();
      const std::string name = std::string(folder) + "/seed" + std::to_string(n++);
      if (FILE* f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* folder = std::getenv("CODEC_FUZZ_SEEDS")) write_seeds(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const Choice c = choose(data[0], data[1]);
  LazDescription d;
  if (!describe(d, c)) return 0;
  PointRecord p;
  give_items(p, d);
  // The stream starts at offset 2 of the input, as in a file behind a header.
  ByteInput_array in(data, static_cast<int64_t>(size));
  in.seek(2);
  PointRecordDecoder dec(c.mask);
  if (!dec.setup(d.item_count, d.items, d.compressor ? &d : nullptr) || !dec.init(&in)) return 0;
  uint32_t current = 0;
  for (uint32_t i = 0; i < 400; i++) {
    if (dec.read(p.item_pointers)) current++;
  }
  dec.verify_end();
  // A few seeks chosen by the input's last bytes.
  for (size_t k = 0; k < 3 && k < size; k++) {
    const uint32_t target = data[size - 1 - k] * 3u;
    if (dec.seek(current, target)) current = target;
    if (dec.read(p.item_pointers)) current++;
  }
  return 0;
}
