/*
 * Tests the coder that stores an integer as its difference from a prediction. Values pass through
 * the encoder in a fixed order, and the bytes are compared with a hand-worked vector, a reference
 * coder or a second run. The decoder must be given the same width, context count and sequence of
 * predictions and contexts, because its models adapt as the encoder's did.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CodecTestStreams.h"
#include "IntegerDiffCoder.h"
#include "ReferenceCoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using codec_test::bytes_of;

struct Value {
  int32_t prediction, value;
  uint32_t context;
};

Bytes compress_all(uint32_t bits, uint32_t contexts, const std::vector<Value>& values,
                   std::vector<uint32_t>* magnitudes = nullptr) {
  ByteOutput_array out;
  ArithEncoder enc;
  enc.init(&out);
  IntegerDiffEncoder ic(&enc, bits, contexts);
  ic.init();
  for (const Value& v : values) {
    ic.compress(v.prediction, v.value, v.context);
    // last_magnitude describes the latest value alone, so it is collected after each call.
    if (magnitudes) magnitudes->push_back(ic.last_magnitude);
  }
  // Closes the code; the bytes are complete only after this call.
  enc.done();
  return bytes_of(out);
}

TEST(IntegerDiffCoder, HandComputedVector) {
  // 16 bits: 0 after a prediction of 65535 wraps to the corrector 1, which is
  // magnitude symbol 0 (interval 1927 * 0x1FFFF = 0x0F0DF879) and a 1 bit
  // (base 4096 * 30831 = 0x0786F000); the close adds 2^24.
  EXPECT_EQ(compress_all(16, 1, {{65535, 0, 0}}), (Bytes{0x08, 0, 0, 0}));
}

TEST(IntegerDiffCoder, MatchesReferenceAndDecodesBack) {
  std::mt19937 rng(11);
  for (uint32_t bits : {1u, 8u, 16u, 32u}) {
    SCOPED_TRACE(bits);
    const uint32_t contexts = 3;
    std::vector<Value> values;
    for (int i = 0; i < 5000; i++) {
      Value v{};
      v.context = rng() % contexts;
      // Width 32 is handled apart because shifting 1u by 32 is undefined.
      if (bits == 32) {
        v.prediction = static_cast<int32_t>(rng());
        const int spread = 1 << (rng() % 31);
        // Adds as unsigned so that passing the 32-bit limit wraps. A spread of 8 gives differences
        // from -4 to 3.
        v.value =
            rng() % 5 == 0
                ? static_cast<int32_t>(rng())
                : static_cast<int32_t>(static_cast<uint32_t>(v.prediction) + rng() % spread - spread / 2);
        // A distance of 2^31 is the one corrector that needs magnitude 32.
        if (i % 100 == 0) v.value = static_cast<int32_t>(static_cast<uint32_t>(v.prediction) + 0x80000000u);
      } else {
        const uint32_t mask = (1u << bits) - 1;
        v.prediction = static_cast<int32_t>(rng() & mask);
        // The mask wraps close values too: at 8 bits, 255 + 3 becomes 2.
        v.value = static_cast<int32_t>(rng() % 3 ? (v.prediction + rng() % 7 - 3) & mask : rng() & mask);
      }
      values.push_back(v);
    }
    std::vector<uint32_t> magnitudes;
    const Bytes code = compress_all(bits, contexts, values, &magnitudes);

    ref::Encoder re;
    ref::IntCoder rc(bits, contexts);
    for (const Value& v : values) rc.put(re, v.prediction, v.value, v.context);
    re.finish();
    ASSERT_EQ(code, re.out);

    ByteInput_array in(code.data(), code.size());
    ArithDecoder dec;
    dec.init(&in);
    IntegerDiffDecoder id(&dec, bits, contexts);
    id.init();
    for (size_t i = 0; i < values.size(); i++) {
      ASSERT_EQ(id.decompress(values[i].prediction, values[i].context), values[i].value) << i;
      ASSERT_EQ(id.last_magnitude, magnitudes[i]);
    }
  }
}

// Magnitude k is the smallest for which the corrector lies between -(2^k - 1) and 2^k. So 4 has
// magnitude 2, but -4 has 3.
TEST(IntegerDiffCoder, MagnitudeClasses) {
  struct Case {
    int32_t corrector;
    uint32_t k;
  };
  const Case cases[] = {{0, 0}, {1, 0},  {-1, 1},    {2, 1},      {3, 2},          {-3, 2},
                        {4, 2}, {-4, 3}, {2049, 12}, {-2048, 12}, {INT32_MIN, 32}, {INT32_MAX, 31}};
  for (const Case& c : cases) {
    std::vector<uint32_t> magnitudes;
    const Bytes code = compress_all(32, 1, {{0, c.corrector, 0}}, &magnitudes);
    EXPECT_EQ(magnitudes[0], c.k) << c.corrector;
    ByteInput_array in(code.data(), code.size());
    ArithDecoder dec;
    dec.init(&in);
    IntegerDiffDecoder id(&dec, 32, 1);
    id.init();
    EXPECT_EQ(id.decompress(0), c.corrector);
  }
}

TEST(IntegerDiffCoder, ModelsResetOnInit) {
  // Two chunks coded with the same objects give the same bytes.
  ArithEncoder enc;
  IntegerDiffEncoder ic(&enc, 32, 2);
  Bytes first, second;
  // The coder objects outlive the loop; a model left adapted by the first pass would change the
  // second pass's bytes.
  for (Bytes* target : {&first, &second}) {
    ByteOutput_array out;
    enc.init(&out);
    ic.init();
    for (int i = 0; i < 300; i++) ic.compress(i * 7, i * 9 + (i % 5), i % 2);
    enc.done();
    *target = bytes_of(out);
  }
  EXPECT_EQ(first, second);
}

}  // namespace
