// Item readers and writers: one object per item of a point record moves that
// item's bytes between a stream and the caller's point record. Raw ones move
// the bytes as stored; coded ones run on the record coder's arithmetic coder.
#pragma once

#include <cstdint>

#include "ArithDecoder.h"
#include "ArithEncoder.h"
#include "IntegerDiffCoder.h"

class ItemReader {
 public:
  // Reads one item into `item`. `context` starts at 0 for every record and
  // passes from item to item.
  virtual void read(uint8_t* item, uint32_t& context) = 0;
  virtual ~ItemReader() = default;
  // Reads the chunk's layer byte counts (layered items only).
  virtual bool chunk_sizes() { return true; }
  // The bytes of the layers whose counts chunk_sizes read (0 for others).
  virtual uint64_t layer_bytes() const { return 0; }
  // Takes the raw first record of a chunk as the starting context.
  virtual bool init(const uint8_t* item, uint32_t& context) {
    (void)item;
    (void)context;
    return true;
  }
};

class ItemWriter {
 public:
  virtual bool write(const uint8_t* item, uint32_t& context) = 0;
  virtual ~ItemWriter() = default;
  virtual bool init(const uint8_t* item, uint32_t& context) {
    (void)item;
    (void)context;
    return true;
  }
  // Write the chunk's layer byte counts and layers (layered items only).
  virtual bool chunk_sizes() { return true; }
  virtual bool chunk_bytes() { return true; }
};

// The two directions of a coded item, so that one body of code serves both:
// every call hands over the value the encoder knows and returns the value
// that both sides then continue with.
struct EncodeSide {
  static constexpr bool encoding = true;
  using Coder = ArithEncoder;
  using IntCoder = IntegerDiffEncoder;
  using Item = const uint8_t*;
  ArithEncoder* coder;

  uint32_t symbol(ArithSymbolModel* m, uint32_t s) {
    coder->encode_symbol(m, s);
    return s;
  }
  int32_t integer(IntegerDiffEncoder& ic, int32_t prediction, int32_t value, uint32_t context) {
    ic.compress(prediction, value, context);
    return value;
  }
  uint32_t raw32(uint32_t v) {
    coder->write_int(v);
    return v;
  }
  uint64_t raw64(uint64_t v) {
    coder->write_int64(v);
    return v;
  }
};

struct DecodeSide {
  static constexpr bool encoding = false;
  using Coder = ArithDecoder;
  using IntCoder = IntegerDiffDecoder;
  using Item = uint8_t*;
  ArithDecoder* coder;

  uint32_t symbol(ArithSymbolModel* m, uint32_t) { return coder->decode_symbol(m); }
  int32_t integer(IntegerDiffDecoder& ic, int32_t prediction, int32_t, uint32_t context) {
    return ic.decompress(prediction, context);
  }
  uint32_t raw32(uint32_t) { return coder->read_int(); }
  uint64_t raw64(uint64_t) { return coder->read_int64(); }
};

// A symbol model made and initialised through the side's coder.
template <class Side>
std::unique_ptr<ArithSymbolModel> make_symbol_model(Side& side, uint32_t symbols) {
  std::unique_ptr<ArithSymbolModel> m(side.coder->create_symbol_model(symbols));
  side.coder->init_symbol_model(m.get());
  return m;
}

// Wraps a coding body Core<Side> (constructed from the side and the item
// size; offering init(item) and code(item)) as an item reader or writer.
template <template <class> class Core>
class CodedItemReader : public ItemReader {
 public:
  CodedItemReader(ArithDecoder* coder, uint32_t size) : core(DecodeSide{coder}, size) {}
  void read(uint8_t* item, uint32_t&) override { core.code(item); }
  bool init(const uint8_t* item, uint32_t&) override {
    core.init(item);
    return true;
  }

 private:
  Core<DecodeSide> core;
};

template <template <class> class Core>
class CodedItemWriter : public ItemWriter {
 public:
  CodedItemWriter(ArithEncoder* coder, uint32_t size) : core(EncodeSide{coder}, size) {}
  bool write(const uint8_t* item, uint32_t&) override {
    core.code(item);
    return true;
  }
  bool init(const uint8_t* item, uint32_t&) override {
    core.init(item);
    return true;
  }

 private:
  Core<EncodeSide> core;
};
