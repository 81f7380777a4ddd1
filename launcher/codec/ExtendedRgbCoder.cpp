// Colour (item type 11) and colour with near infrared (item type 12) of the
// extended formats: a colour layer and, for type 12, a NIR layer.
#include <cstring>

#include "CoderArithmetic.h"
#include "ExtendedItemCoders.h"

using namespace coder;

namespace {

enum : uint32_t { colour_layer = 0, nir_layer = 1 };

uint8_t low(uint16_t v) {
  return static_cast<uint8_t>(v);
}
uint8_t high(uint16_t v) {
  return static_cast<uint8_t>(v >> 8);
}
uint16_t word(uint8_t lo, uint8_t hi) {
  return static_cast<uint16_t>(lo | hi << 8);
}

}  // namespace

template <class Side>
void ExtendedRgbCore<Side>::init_context(Context& c, const uint16_t* from) {
  if (layers.requested(colour_layer)) {
    // One pointer stands for the whole group: used_model and the six difference models are created
    // together, and later calls merely restart them.
    if (!c.used_model) {
      c.used_model = layer_model(layers, colour_layer, 128);
      for (auto& m : c.diff_models) m = layer_model(layers, colour_layer, 256);
    }
    c.used_model->init();
    for (auto& m : c.diff_models) m->init();
  }
  if (nir && layers.requested(nir_layer)) {
    if (!c.nir_used_model) {
      c.nir_used_model = layer_model(layers, nir_layer, 4);
      for (auto& m : c.nir_diff_models) m = layer_model(layers, nir_layer, 256);
    }
    c.nir_used_model->init();
    for (auto& m : c.nir_diff_models) m->init();
  }
  std::memcpy(c.last, from, nir ? 8 : 6);
  c.in_use = true;
}

template <class Side>
void ExtendedRgbCore<Side>::init(const uint8_t* item, uint32_t& context) {
  for (auto& c : contexts) c.in_use = false;
  // The context is read here and not set, so the point coder's init, which stores the channel in
  // it, has to run first.
  current = context & 3;
  uint16_t words[4] = {};
  std::memcpy(words, item, nir ? 8 : 6);
  init_context(contexts[current], words);
}

template <class Side>
void ExtendedRgbCore<Side>::code(typename Side::Item item, uint32_t& context) {
  uint16_t* last = switch_context(
      contexts, current, context, version,
      [this](Context& c, const uint16_t* from) { init_context(c, from); }, [](Context& c) { return c.last; });
  // Taken only after the channel switch, because current may have moved; last already points into
  // this same context.
  Context& c = contexts[current];
  uint16_t now[4];
  // Starting from the reference means that a layer left out by a reader yields the previous
  // colour. The encoder then replaces the copy with the real item.
  std::memcpy(now, last, 8);
  if constexpr (Side::encoding) std::memcpy(now, item, nir ? 8 : 6);

  if (layers.decodes(colour_layer)) {
    uint32_t sym = 0;
    if constexpr (Side::encoding) {
      for (int i = 0; i < 3; i++) {
        // Bits 0, 2 and 4 mark changed low bytes of the three words, bits 1, 3 and 5 changed high
        // bytes. Going from (10, 10, 10) to (12, 12, 12) gives 1 + 4 + 16 = 21, without 64 as the
        // three words are equal.
        sym |= (low(now[i]) != low(last[i])) << (2 * i) | (high(now[i]) != high(last[i])) << (2 * i + 1);
      }
      const bool grey = low(now[0]) == low(now[1]) && low(now[0]) == low(now[2]) &&
                        high(now[0]) == high(now[1]) && high(now[0]) == high(now[2]);
      if (!grey) sym |= 64;
      layers.note_change(colour_layer, sym != 0);
    }
    sym = layers.symbol(colour_layer, c.used_model.get(), sym);
    // One byte from its prediction as a modulo-256 correction.
    auto byte_from = [&](int model, uint8_t actual, uint8_t prediction) {
      // The correction wraps at 256, so it always fits one symbol: an actual 58 with a prediction
      // of 60 is stored as 254, and 60 + 254 comes back as 58.
      return static_cast<uint8_t>(prediction + layers.symbol(colour_layer, c.diff_models[model].get(),
                                                             static_cast<uint8_t>(actual - prediction)));
    };
    uint8_t rl = low(last[0]), rh = high(last[0]);
    if (sym & 1) rl = byte_from(0, low(now[0]), low(last[0]));
    if (sym & 2) rh = byte_from(1, high(now[0]), high(last[0]));
    // If bit 64 is not set, green and blue are copies of red and nothing more is read for them,
    // even where bits 2 to 5 are set.
    uint8_t gl = rl, gh = rh, bl = rl, bh = rh;
    if (sym & 64) {
      // The change of red is carried over to green, and the mean change of red and green to blue.
      // If red goes from 100 to 110 and green from 50 to 58, green is predicted as 60 and a blue
      // of 30 as (10 + 8) / 2 + 30 = 39. Green therefore has to be finished before blue.
      const int dl = rl - low(last[0]);
      gl = low(last[1]);
      if (sym & 4) gl = byte_from(2, low(now[1]), clamp_byte(dl + low(last[1])));
      bl = low(last[2]);
      if (sym & 16) bl = byte_from(4, low(now[2]), clamp_byte((dl + gl - low(last[1])) / 2 + low(last[2])));
      const int dh = rh - high(last[0]);
      gh = high(last[1]);
      if (sym & 8) gh = byte_from(3, high(now[1]), clamp_byte(dh + high(last[1])));
      bh = high(last[2]);
      if (sym & 32)
        bh = byte_from(5, high(now[2]), clamp_byte((dh + gh - high(last[1])) / 2 + high(last[2])));
    }
    now[0] = word(rl, rh);
    now[1] = word(gl, gh);
    now[2] = word(bl, bh);
  }
  if (nir && layers.decodes(nir_layer)) {
    uint32_t sym = 0;
    if constexpr (Side::encoding) {
      sym = (low(now[3]) != low(last[3])) | (high(now[3]) != high(last[3])) << 1;
      layers.note_change(nir_layer, sym != 0);
    }
    sym = layers.symbol(nir_layer, c.nir_used_model.get(), sym);
    // Each NIR byte is predicted by its own last value, without using the colours, so this layer
    // can be read when the colour layer is not. A low byte going from 250 to 3 is stored as 9.
    uint8_t lo = low(last[3]), hi = high(last[3]);
    if (sym & 1) {
      lo = static_cast<uint8_t>(
          lo + layers.symbol(nir_layer, c.nir_diff_models[0].get(), static_cast<uint8_t>(low(now[3]) - lo)));
    }
    if (sym & 2) {
      hi = static_cast<uint8_t>(
          hi + layers.symbol(nir_layer, c.nir_diff_models[1].get(), static_cast<uint8_t>(high(now[3]) - hi)));
    }
    now[3] = word(lo, hi);
  }
  std::memcpy(last, now, nir ? 8 : 6);
  if constexpr (!Side::encoding) std::memcpy(item, now, nir ? 8 : 6);
}

template class ExtendedRgbCore<LayeredEncodeSide>;
template class ExtendedRgbCore<LayeredDecodeSide>;
