// The two adaptive probability models of the arithmetic coder.
#pragma once

#include <cstdint>
#include <memory>

// Probability of a single bit, scaled to 2^13, rebuilt at growing intervals.
struct ArithBitModel {
  uint32_t update_interval;
  uint32_t until_update;
  uint32_t zero_probability;
  uint32_t zero_count;
  uint32_t total_count;

  ArithBitModel() { init(); }
  void init();
  void update();
};

// Cumulative distribution over 2 to 2048 symbols, scaled to 2^15. A model on
// the decoder side keeps a lookup table that maps the top bits of a scaled
// code value to the range of symbols to bisect; with eight entries per
// symbol (a power of two from 32 to 512 entries) the range is mostly a
// single symbol.
struct ArithSymbolModel {
  uint32_t* distribution = nullptr;
  uint32_t* counts = nullptr;
  uint32_t* lookup = nullptr;
  uint32_t total_count = 0;
  uint32_t update_interval = 0;
  uint32_t until_update = 0;
  uint32_t symbols;
  uint32_t last_symbol = 0;
  uint32_t lookup_size = 0;
  uint32_t lookup_shift = 0;
  bool encoder_side;

  ArithSymbolModel(uint32_t symbol_count, bool encoder) : symbols(symbol_count), encoder_side(encoder) {}
  ArithSymbolModel(const ArithSymbolModel&) = delete;
  ArithSymbolModel& operator=(const ArithSymbolModel&) = delete;

  // 0 on success, -1 for a symbol count outside 2..2048. A second call keeps
  // the tables and resets counts, totals and intervals.
  int init();
  void update();

 private:
  std::unique_ptr<uint32_t[]> tables_;
};

namespace arith {
constexpr uint32_t min_length = 1u << 24;
constexpr uint32_t bit_length_shift = 13;
constexpr uint32_t bit_count_limit = 1u << 13;
constexpr uint32_t symbol_length_shift = 15;
constexpr uint32_t symbol_count_limit = 1u << 15;
// Raised (as an int) when the code cannot be the output of an encoder.
constexpr int corrupt_data = 4711;
}  // namespace arith
