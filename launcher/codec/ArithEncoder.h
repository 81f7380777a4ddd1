// Arithmetic (range) encoder. Code bytes collect in a ring of two 4096-byte
// halves so that a carry can still reach bytes that are 4096 bytes back; a
// half goes to the output only when the ring comes round to it again.
#pragma once

#include <cstdint>
#include <memory>

#include "ArithModels.h"
#include "ByteOutput.h"

class ArithEncoder {
 public:
  ArithEncoder();
  ArithEncoder(const ArithEncoder&) = delete;
  ArithEncoder& operator=(const ArithEncoder&) = delete;

  // False for a null output.
  bool init(ByteOutput* out);
  // Closes the code: the last interval bytes, then two or three zero bytes.
  void done();

  void encode_bit(ArithBitModel* m, uint32_t bit) {
    const uint32_t x = m->zero_probability * (length >> arith::bit_length_shift);
    if (bit == 0) {
      length = x;
      m->zero_count++;
    } else {
      const uint32_t before = base;
      base += x;
      length -= x;
      if (base < before) propagate_carry();
    }
    if (length < arith::min_length) renorm();
    if (--m->until_update == 0) m->update();
  }

  void encode_symbol(ArithSymbolModel* m, uint32_t s) {
    const uint32_t before = base;
    if (s == m->last_symbol) {
      const uint32_t x = m->distribution[s] * (length >> arith::symbol_length_shift);
      base += x;
      length -= x;
    } else {
      length >>= arith::symbol_length_shift;
      const uint32_t x = m->distribution[s] * length;
      base += x;
      length = m->distribution[s + 1] * length - x;
    }
    if (base < before) propagate_carry();
    if (length < arith::min_length) renorm();
    m->counts[s]++;
    if (--m->until_update == 0) m->update();
  }

  void write_bits(uint32_t n, uint32_t v);
  void write_short(uint32_t v);
  void write_int(uint32_t v);
  void write_int64(uint64_t v);

  // True when a write to the output failed since init.
  bool failed() const { return write_failed; }
  // The attached output (layered items write their chunk parts to it).
  ByteOutput* get_output() const { return output; }

  ArithBitModel* create_bit_model() { return new ArithBitModel; }
  void destroy_bit_model(ArithBitModel* m) { delete m; }
  ArithSymbolModel* create_symbol_model(uint32_t symbols) { return new ArithSymbolModel(symbols, true); }
  void destroy_symbol_model(ArithSymbolModel* m) { delete m; }
  void init_bit_model(ArithBitModel* m) { m->init(); }
  void init_symbol_model(ArithSymbolModel* m) { m->init(); }

 private:
  static constexpr uint32_t half = 4096;

  void propagate_carry();
  void renorm() {
    do {
      *write_pos++ = static_cast<uint8_t>(base >> 24);
      if (write_pos == flush_pos) flush_half();
      base <<= 8;
      length <<= 8;
    } while (length < arith::min_length);
  }
  void flush_half();

  ByteOutput* output = nullptr;
  std::unique_ptr<uint8_t[]> buffer;
  uint8_t* buffer_end;
  uint8_t* write_pos;
  uint8_t* flush_pos;
  uint32_t base = 0;
  uint32_t length = 0;
  bool write_failed = false;
};
