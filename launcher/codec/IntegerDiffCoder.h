// Integer difference coder: codes value - prediction (the corrector) as a
// magnitude class k with an adaptive model chosen by the caller's context,
// then the position inside the class with a per-class model and, for classes
// above high_bits, raw low bits. IntegerDiffEncoder and IntegerDiffDecoder
// share this shape.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ArithDecoder.h"
#include "ArithEncoder.h"

template <class Coder>
class IntegerDiffCoder {
 public:
  IntegerDiffCoder(Coder* coder, uint32_t bits = 16, uint32_t contexts = 1, uint32_t high_bits = 8,
                   uint32_t range = 0);
  IntegerDiffCoder(const IntegerDiffCoder&) = delete;
  IntegerDiffCoder& operator=(const IntegerDiffCoder&) = delete;

  // Creates the models on the first call and resets all of them.
  void init();

  uint32_t last_magnitude = 0;

 protected:
  Coder* coder;
  uint32_t bits, contexts, high_bits, range;
  uint32_t corrector_bits;
  uint32_t corrector_range;  // 0 stands for 2^32
  int32_t corrector_min, corrector_max;
  std::vector<std::unique_ptr<ArithSymbolModel>> magnitude_models;
  std::unique_ptr<ArithBitModel> corrector_bit_model;
  std::vector<std::unique_ptr<ArithSymbolModel>> corrector_models;  // entry k for class k; [0] unused
};

class IntegerDiffEncoder : public IntegerDiffCoder<ArithEncoder> {
 public:
  using IntegerDiffCoder::IntegerDiffCoder;

  void compress(int32_t prediction, int32_t value, uint32_t context = 0) {
    int32_t c = static_cast<int32_t>(static_cast<uint32_t>(value) - static_cast<uint32_t>(prediction));
    if (c < corrector_min) {
      c = static_cast<int32_t>(static_cast<uint32_t>(c) + corrector_range);
    } else if (c > corrector_max) {
      c = static_cast<int32_t>(static_cast<uint32_t>(c) - corrector_range);
    }
    write_corrector(c, magnitude_models[context].get());
  }

 private:
  void write_corrector(int32_t c, ArithSymbolModel* m);
};

class IntegerDiffDecoder : public IntegerDiffCoder<ArithDecoder> {
 public:
  using IntegerDiffCoder::IntegerDiffCoder;

  int32_t decompress(int32_t prediction, uint32_t context = 0) {
    uint32_t r = static_cast<uint32_t>(prediction) +
                 static_cast<uint32_t>(read_corrector(magnitude_models[context].get()));
    if (static_cast<int32_t>(r) < 0) {
      r += corrector_range;
    } else if (r >= corrector_range) {
      r -= corrector_range;
    }
    return static_cast<int32_t>(r);
  }

 private:
  int32_t read_corrector(ArithSymbolModel* m);
};
