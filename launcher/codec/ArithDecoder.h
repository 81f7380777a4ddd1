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

  uint32_t decode_symbol(ArithSymbolModel* m) {
    uint32_t s, x, y = length;
    if (m->lookup) {
      length >>= arith::symbol_length_shift;
      const uint32_t q = value / length;
      uint32_t t = q >> m->lookup_shift;
      // Only a corrupt code lies beyond the table.
      if (t > m->lookup_size) t = m->lookup_size;
      s = m->lookup[t];
      uint32_t n = m->lookup[t + 1] + 1;
      while (n > s + 1) {
        const uint32_t mid = (s + n) >> 1;
        if (m->distribution[mid] > q) {
          n = mid;
        } else {
          s = mid;
        }
      }
      x = m->distribution[s] * length;
      if (s != m->last_symbol) y = m->distribution[s + 1] * length;
    } else {
      s = x = 0;
      length >>= arith::symbol_length_shift;
      uint32_t n = m->symbols;
      uint32_t mid = n >> 1;
      do {
        const uint32_t z = m->distribution[mid] * length;
        if (z > value) {
          n = mid;
          y = z;
        } else {
          s = mid;
          x = z;
        }
      } while ((mid = (s + n) >> 1) != s);
    }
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
