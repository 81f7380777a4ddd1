// Arithmetic (range) decoder: reads the code bytes of an ArithEncoder.
#pragma once

#include <cstdint>

#include "ArithModels.h"
#include "ByteInput.h"

class ArithDecoder {
 public:
  // Attaches the input; with read_initial_value the first four code bytes
  // are read. False for a null input.
  bool init(ByteInput* in, bool read_initial_value = true);
  void done() { input = nullptr; }
  // The attached input (layered items read their chunk parts from it).
  ByteInput* get_input() const { return input; }

  uint32_t decode_bit(ArithBitModel* m) {
    const uint32_t x = m->zero_probability * (length >> arith::bit_length_shift);
    uint32_t bit;
    if (value < x) {
      bit = 0;
      length = x;
      m->zero_count++;
    } else {
      bit = 1;
      value -= x;
      length -= x;
    }
    if (length < arith::min_length) renorm();
    if (--m->until_update == 0) m->update();
    return bit;
  }

  // The symbol is the last one whose distribution entry is not above the
  // scaled code value; the model's lookup table narrows the search to a
  // range that mostly holds that symbol alone.
  uint32_t decode_symbol(ArithSymbolModel* m) {
    const uint32_t whole = length;
    length >>= arith::symbol_length_shift;
    const uint32_t q = value / length;
    uint32_t t = q >> m->lookup_shift;
    // Only a corrupt code lies beyond the table.
    if (t > m->lookup_size) t = m->lookup_size;
    const uint32_t* distribution = m->distribution;
    uint32_t s = m->lookup[t];
    uint32_t n = m->lookup[t + 1] + 1;
    while (n > s + 1) {
      const uint32_t mid = (s + n) >> 1;
      if (distribution[mid] > q) {
        n = mid;
      } else {
        s = mid;
      }
    }
    const uint32_t x = distribution[s] * length;
    const uint32_t y = s != m->last_symbol ? distribution[s + 1] * length : whole;
    value -= x;
    length = y - x;
    if (length < arith::min_length) renorm();
    m->counts[s]++;
    if (--m->until_update == 0) m->update();
    return s;
  }

  uint32_t read_bits(uint32_t n);
  uint16_t read_short();
  uint32_t read_int();
  uint64_t read_int64();

  ArithBitModel* create_bit_model() { return new ArithBitModel; }
  void destroy_bit_model(ArithBitModel* m) { delete m; }
  ArithSymbolModel* create_symbol_model(uint32_t symbols) { return new ArithSymbolModel(symbols, false); }
  void destroy_symbol_model(ArithSymbolModel* m) { delete m; }
  void init_bit_model(ArithBitModel* m) { m->init(); }
  void init_symbol_model(ArithSymbolModel* m) { m->init(); }

 private:
  void renorm() {
    do {
      value = (value << 8) | static_cast<uint32_t>(input->next_byte());
      length <<= 8;
    } while (length < arith::min_length);
  }

  ByteInput* input = nullptr;
  uint32_t value = 0;
  uint32_t length = 0;
};
