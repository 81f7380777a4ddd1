/*
 * Keeps the adaptive statistics of the coder. The coders count what they code and call update when
 * until_update reaches zero; it adds the elapsed interval to the total, halves the counts past a
 * limit, rescales the probabilities and lengthens the interval. Encoder and decoder have to take
 * the same integer steps, or their intervals drift apart.
 */
#include "ArithModels.h"

#include <algorithm>
#include <bit>
#include <new>

void ArithBitModel::init() {
  update_interval = 4;
  until_update = 4;
  zero_probability = 1u << (arith::bit_length_shift - 1);
  zero_count = 1;
  total_count = 2;
}

void ArithBitModel::update() {
  total_count += update_interval;
  if (total_count > arith::bit_count_limit) {
    total_count = (total_count + 1) >> 1;
    zero_count = (zero_count + 1) >> 1;
    // Equal counts would give zero the whole range and leave a one bit no interval.
    if (zero_count == total_count) total_count++;
  }
  // Four zero bits after init give zero_count 5 and total_count 6, hence 6826 of 8192.
  zero_probability = ((0x80000000u / total_count) * zero_count) >> (31 - arith::bit_length_shift);
  update_interval = (5 * update_interval) >> 2;
  if (update_interval > 64) update_interval = 64;
  until_update = update_interval;
}

int ArithSymbolModel::init() {
  if (!tables_) {
    if (symbols < 2 || symbols > 2048) return -1;
    last_symbol = symbols - 1;
    if (!encoder_side) {
      // 4 symbols get 32 entries and a shift of 10; 256 symbols reach the cap of 512 entries and a
      // shift of 6.
      const uint32_t t = std::clamp<uint32_t>(std::bit_width(symbols - 1) + 3, 5, 9);
      lookup_size = 1u << t;
      lookup_shift = arith::symbol_length_shift - t;
    } else {
      lookup_size = lookup_shift = 0;
    }
    // The two extra words are needed because decode_symbol limits t to lookup_size and also reads
    // entry t + 1.
    const size_t words = 2 * size_t{symbols} + (lookup_size ? lookup_size + 2 : 0);
    tables_.reset(new (std::nothrow) uint32_t[words]());
    if (!tables_) return -1;
    distribution = tables_.get();
    counts = distribution + symbols;
    lookup = lookup_size ? counts + symbols : nullptr;
  }
  total_count = 0;
  // update adds this interval to the total, which then equals the sum of the counts of 1.
  update_interval = symbols;
  for (uint32_t s = 0; s < symbols; s++) counts[s] = 1;
  update();
  update_interval = until_update = (symbols + 6) >> 1;
  return 0;
}

void ArithSymbolModel::update() {
  total_count += update_interval;
  if (total_count > arith::symbol_count_limit) {
    total_count = 0;
    for (uint32_t s = 0; s < symbols; s++) {
      // Rounding up keeps each count at 1 or more, so no symbol loses its range.
      counts[s] = (counts[s] + 1) >> 1;
      total_count += counts[s];
    }
  }
  const uint32_t scale = 0x80000000u / total_count;
  uint32_t sum = 0;
  if (lookup) {
    // Entry j holds the last symbol that starts in a slot below j, so entries t and t + 1 bracket
    // the symbol sought.
    uint32_t j = 0;
    for (uint32_t s = 0; s < symbols; s++) {
      distribution[s] = (scale * sum) >> (31 - arith::symbol_length_shift);
      sum += counts[s];
      const uint32_t w = distribution[s] >> lookup_shift;
      while (j < w) lookup[++j] = s - 1;
    }
    lookup[0] = 0;
    while (j <= lookup_size) lookup[++j] = last_symbol;
  } else {
    for (uint32_t s = 0; s < symbols; s++) {
      distribution[s] = (scale * sum) >> (31 - arith::symbol_length_shift);
      sum += counts[s];
    }
  }
  update_interval = (5 * update_interval) >> 2;
  const uint32_t cap = 8 * symbols + 48;
  if (update_interval > cap) update_interval = cap;
  until_update = update_interval;
}
