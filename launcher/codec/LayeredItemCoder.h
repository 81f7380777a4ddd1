// Layered item coders of the extended point formats 6 to 10: an item is
// split into layers, each coded by an arithmetic coder of its own into a
// byte block of its own. At the end of a chunk a writer hands over the byte
// count of every layer and then the kept layers' bytes; a reader reads the
// counts, loads the layers it was asked for and skips the others. Points of
// the four scanner channels are coded in four contexts.
//
// As for the legacy items, one body of code serves both directions: the
// coding cores are templates over LayeredEncodeSide / LayeredDecodeSide.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ArithDecoder.h"
#include "ArithEncoder.h"
#include "ByteInput.h"
#include "ByteOutput.h"
#include "IntegerDiffCoder.h"
#include "ItemCoder.h"

// Where the current chunk ends in the record stream (-1 when unknown); set
// by the record decoder and read by the layered readers to bound their
// layers.
struct LayeredChunkBounds {
  int64_t end = -1;
};

class LayeredEncodeSide {
 public:
  static constexpr bool encoding = true;
  using Coder = ArithEncoder;
  using IntCoder = IntegerDiffEncoder;
  using Item = const uint8_t*;

  LayeredEncodeSide(ArithEncoder* record, uint32_t layer_count);

  ArithEncoder* coder(uint32_t layer) { return &layers[layer]->coder; }
  // Every layer is coded on the encoder side.
  bool decodes(uint32_t) const { return true; }
  bool requested(uint32_t) const { return true; }
  void note_change(uint32_t layer, bool changed) { layers[layer]->changed |= changed; }
  bool changed(uint32_t layer) const { return layers[layer]->changed; }

  uint32_t symbol(uint32_t layer, ArithSymbolModel* m, uint32_t s) {
    layers[layer]->coder.encode_symbol(m, s);
    return s;
  }
  int32_t integer(IntegerDiffEncoder& ic, int32_t prediction, int32_t value, uint32_t context) {
    ic.compress(prediction, value, context);
    return value;
  }
  uint32_t raw32(uint32_t layer, uint32_t v) {
    layers[layer]->coder.write_int(v);
    return v;
  }
  uint64_t raw64(uint32_t layer, uint64_t v) {
    layers[layer]->coder.write_int64(v);
    return v;
  }

  // Chunk start: every layer output back to position 0, coders restarted,
  // changed flags cleared.
  bool start_chunk();
  // Ends the kept layers and writes every layer's byte count (0 for a
  // dropped one). A layer is kept when it changed in this chunk or when
  // `always_kept` (may be null) says so.
  bool write_sizes(const bool* always_kept);
  bool write_bytes();

 private:
  struct Layer {
    ByteOutput_array out{4096};
    ArithEncoder coder;
    bool changed = false;
    bool kept = false;
  };
  ArithEncoder* record;
  std::vector<std::unique_ptr<Layer>> layers;
};

class LayeredDecodeSide {
 public:
  static constexpr bool encoding = false;
  using Coder = ArithDecoder;
  using IntCoder = IntegerDiffDecoder;
  using Item = uint8_t*;

  // requested[i] says whether layer i is to be decoded.
  LayeredDecodeSide(ArithDecoder* record, std::vector<bool> requested, const LayeredChunkBounds* bounds);

  ArithDecoder* coder(uint32_t layer) { return &layers[layer]->coder; }
  // A layer is decoded when it was asked for and has bytes in this chunk.
  bool decodes(uint32_t layer) const { return layers[layer]->changed; }
  bool requested(uint32_t layer) const { return layers[layer]->requested; }
  void note_change(uint32_t, bool) {}

  uint32_t symbol(uint32_t layer, ArithSymbolModel* m, uint32_t) {
    return layers[layer]->coder.decode_symbol(m);
  }
  int32_t integer(IntegerDiffDecoder& ic, int32_t prediction, int32_t, uint32_t context) {
    return ic.decompress(prediction, context);
  }
  uint32_t raw32(uint32_t layer, uint32_t) { return layers[layer]->coder.read_int(); }
  uint64_t raw64(uint32_t layer, uint64_t) { return layers[layer]->coder.read_int64(); }

  void read_sizes();
  // The bytes of the layers whose counts read_sizes read.
  uint64_t layer_bytes() const;
  // Loads the requested layers of the chunk and skips the others.
  void start_chunk();

 private:
  struct Layer {
    ByteInput_array in{nullptr, 0};
    ArithDecoder coder;
    uint32_t count = 0;
    bool requested = false;
    bool changed = false;
  };
  ArithDecoder* record;
  const LayeredChunkBounds* bounds;
  std::vector<std::unique_ptr<Layer>> layers;
  std::vector<uint8_t> buffer;
};

// A symbol model made through a layer's coder and initialised.
template <class Side>
std::unique_ptr<ArithSymbolModel> layer_model(Side& side, uint32_t layer, uint32_t symbols) {
  std::unique_ptr<ArithSymbolModel> m(side.coder(layer)->create_symbol_model(symbols));
  side.coder(layer)->init_symbol_model(m.get());
  return m;
}

// Reader and writer wrappers around a coding core Core<Side>, which offers
// init(item, context), code(item, context) and the side as `layers`.
template <template <class> class Core>
class LayeredItemReader : public ItemReader {
 public:
  template <class... Args>
  explicit LayeredItemReader(Args&&... args) : core(std::forward<Args>(args)...) {}
  void read(uint8_t* item, uint32_t& context) override { core.code(item, context); }
  bool chunk_sizes() override {
    core.layers.read_sizes();
    return true;
  }
  uint64_t layer_bytes() const override { return core.layers.layer_bytes(); }
  bool init(const uint8_t* item, uint32_t& context) override {
    core.layers.start_chunk();
    core.init(item, context);
    return true;
  }

 private:
  Core<LayeredDecodeSide> core;
};

template <template <class> class Core>
class LayeredItemWriter : public ItemWriter {
 public:
  template <class... Args>
  explicit LayeredItemWriter(Args&&... args) : core(std::forward<Args>(args)...) {}
  bool write(const uint8_t* item, uint32_t& context) override {
    core.code(item, context);
    return true;
  }
  bool init(const uint8_t* item, uint32_t& context) override {
    if (!core.layers.start_chunk()) return false;
    core.init(item, context);
    return true;
  }
  bool chunk_sizes() override { return core.layers.write_sizes(core.always_kept()); }
  bool chunk_bytes() override { return core.layers.write_bytes(); }

 private:
  Core<LayeredEncodeSide> core;
};
