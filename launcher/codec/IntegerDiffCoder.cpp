/*
 * Turns correctors into symbols and back, while compress and decompress in the header fold them
 * into and out of the value range. The constructor fixes the corrector interval, and init() builds
 * and resets the models from it, so it must run before the first value is coded. write_corrector
 * and read_corrector mirror each other step by step; a change to one needs the same change in the
 * other.
 */
#include "IntegerDiffCoder.h"

#include <bit>

template <class Coder>
IntegerDiffCoder<Coder>::IntegerDiffCoder(Coder* c, uint32_t b, uint32_t ctx, uint32_t hb, uint32_t r)
    : coder(c), bits(b), contexts(ctx), high_bits(hb), range(r) {
  if (range != 0) {
    // A range of 256 gives 8 bits and correctors from -128 to 127; an odd range of 5 gives 3 bits
    // and -2 to 2.
    corrector_bits = static_cast<uint32_t>(std::bit_width(range - 1));
    corrector_range = range;
    corrector_min = -static_cast<int32_t>(range / 2);
    corrector_max = static_cast<int32_t>(static_cast<uint32_t>(corrector_min) + range - 1);
  } else if (bits >= 1 && bits <= 31) {
    corrector_bits = bits;
    corrector_range = 1u << bits;
    corrector_min = -static_cast<int32_t>(1u << (bits - 1));
    corrector_max = static_cast<int32_t>((1u << (bits - 1)) - 1);
  } else {
    corrector_bits = 32;
    corrector_range = 0;
    corrector_min = INT32_MIN;
    corrector_max = INT32_MAX;
  }
}

template <class Coder>
void IntegerDiffCoder<Coder>::init() {
  if (magnitude_models.empty()) {
    for (uint32_t i = 0; i < contexts; i++) {
      magnitude_models.emplace_back(coder->create_symbol_model(corrector_bits + 1));
    }
    corrector_bit_model.reset(coder->create_bit_model());
    corrector_models.resize(corrector_bits + 1);
    for (uint32_t k = 1; k <= corrector_bits; k++) {
      corrector_models[k].reset(coder->create_symbol_model(1u << (k <= high_bits ? k : high_bits)));
    }
  }
  for (auto& m : magnitude_models) coder->init_symbol_model(m.get());
  coder->init_bit_model(corrector_bit_model.get());
  for (uint32_t k = 1; k <= corrector_bits; k++) coder->init_symbol_model(corrector_models[k].get());
}

template class IntegerDiffCoder<ArithEncoder>;
template class IntegerDiffCoder<ArithDecoder>;

void IntegerDiffEncoder::write_corrector(int32_t c, ArithSymbolModel* m) {
  // Class k holds -(2^k - 1) to -2^(k-1) and 2^(k-1) + 1 to 2^k: k = 3 covers -7 to -4 and 5 to 8,
  // and k = 0 just 0 and 1.
  const uint32_t k = static_cast<uint32_t>(
      std::bit_width(c > 0 ? static_cast<uint32_t>(c) - 1 : 0u - static_cast<uint32_t>(c)));
  last_magnitude = k;
  coder->encode_symbol(m, k);
  if (k == 0) {
    coder->encode_bit(corrector_bit_model.get(), static_cast<uint32_t>(c));
  } else if (k < 32) {
    const uint32_t p = c < 0 ? static_cast<uint32_t>(c) + (1u << k) - 1 : static_cast<uint32_t>(c) - 1;
    if (k <= high_bits) {
      coder->encode_symbol(corrector_models[k].get(), p);
    } else {
      // With high_bits 8, c = 3000 has k = 12 and p = 2999, which goes out as symbol 187 and 4 raw
      // bits holding 7.
      const uint32_t s = k - high_bits;
      coder->encode_symbol(corrector_models[k].get(), p >> s);
      coder->write_bits(s, p & ((1u << s) - 1));
    }
  }
}

int32_t IntegerDiffDecoder::read_corrector(ArithSymbolModel* m) {
  const uint32_t k = coder->decode_symbol(m);
  last_magnitude = k;
  if (k == 0) return static_cast<int32_t>(coder->decode_bit(corrector_bit_model.get()));
  // Class 32 holds the single value -2^31, so the encoder sends nothing after k.
  if (k >= 32) return corrector_min;
  uint32_t p;
  if (k <= high_bits) {
    p = coder->decode_symbol(corrector_models[k].get());
  } else {
    const uint32_t s = k - high_bits;
    p = coder->decode_symbol(corrector_models[k].get()) << s;
    p |= coder->read_bits(s);
  }
  // The upper half of the class is p + 1, the lower half p + 1 - 2^k; the
  // choice is made in arithmetic, as the halves come in no order.
  return static_cast<int32_t>(p + 1 - (static_cast<uint32_t>(p < (1u << (k - 1))) << k));
}
