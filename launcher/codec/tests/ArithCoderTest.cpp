#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ArithDecoder.h"
#include "ArithEncoder.h"
#include "CodecTestStreams.h"
#include "ReferenceCoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using codec_test::bytes_of;

// One step of a random coding script.
struct Op {
  enum Kind { bit, symbol, raw } kind;
  uint32_t model;  // index into the model lists
  uint32_t value;
  uint32_t nbits;
};

const uint32_t symbol_counts[] = {2, 5, 16, 17, 64, 256, 2048};

std::vector<Op> random_script(std::mt19937& rng, size_t n) {
  std::vector<Op> ops;
  for (size_t i = 0; i < n; i++) {
    Op op{};
    switch (rng() % 3) {
      case 0:
        op.kind = Op::bit;
        op.model = rng() % 3;
        op.value = (rng() % 10) < 2 + op.model * 3;  // different skews
        break;
      case 1: {
        op.kind = Op::symbol;
        op.model = rng() % 7;
        const uint32_t n_sym = symbol_counts[op.model];
        // Skewed toward small symbols, with some uniform ones.
        op.value = rng() % 4 ? std::min<uint32_t>(rng() % 8 * rng() % 8, n_sym - 1) : rng() % n_sym;
        break;
      }
      default:
        op.kind = Op::raw;
        op.nbits = 1 + rng() % 32;
        op.value = static_cast<uint32_t>(rng()) & (op.nbits == 32 ? 0xFFFFFFFFu : (1u << op.nbits) - 1);
    }
    ops.push_back(op);
  }
  return ops;
}

Bytes encode_main(const std::vector<Op>& ops) {
  ByteOutput_array out;
  ArithEncoder enc;
  EXPECT_TRUE(enc.init(&out));
  std::vector<ArithBitModel> bits(3);
  std::vector<std::unique_ptr<ArithSymbolModel>> syms;
  for (uint32_t n : symbol_counts) {
    syms.emplace_back(enc.create_symbol_model(n));
    enc.init_symbol_model(syms.back().get());
  }
  for (const Op& op : ops) {
    if (op.kind == Op::bit) enc.encode_bit(&bits[op.model], op.value);
    if (op.kind == Op::symbol) enc.encode_symbol(syms[op.model].get(), op.value);
    if (op.kind == Op::raw) enc.write_bits(op.nbits, op.value);
  }
  enc.done();
  return bytes_of(out);
}

Bytes encode_reference(const std::vector<Op>& ops) {
  ref::Encoder enc;
  std::vector<ref::BitModel> bits(3);
  std::vector<ref::SymbolModel> syms;
  for (uint32_t n : symbol_counts) syms.emplace_back(n);
  for (const Op& op : ops) {
    if (op.kind == Op::bit) enc.bit(bits[op.model], op.value);
    if (op.kind == Op::symbol) enc.symbol(syms[op.model], op.value);
    if (op.kind == Op::raw) enc.raw(op.nbits, op.value);
  }
  enc.finish();
  return enc.out;
}

TEST(ArithCoder, HandComputedVectors) {
  // Nothing coded: base 2^24 is emitted as one byte, then three zeros.
  EXPECT_EQ(encode_main({}), (Bytes{0x01, 0, 0, 0}));
  // A 1 with a fresh bit model: base = 4096 * (0xFFFFFFFF >> 13) = 0x7FFFF000,
  // plus 2^24 at the close gives the top byte 0x80.
  EXPECT_EQ(encode_main({{Op::bit, 0, 1, 0}}), (Bytes{0x80, 0, 0, 0}));
  EXPECT_EQ(encode_main({{Op::bit, 0, 0, 0}}), (Bytes{0x01, 0, 0, 0}));
  // 8 raw bits 0xAB: base = 0xAB * 0x00FFFFFF = 0xAAFFFF55 emits 0xAA; the
  // close adds 2^24 to 0xFFFF5500, which carries into that byte.
  EXPECT_EQ(encode_main({{Op::raw, 0, 0xAB, 8}}), (Bytes{0xAB, 0x00, 0, 0, 0}));
  // Symbol 2 of a fresh 5-symbol model: distribution = s * 2^31/5 >> 16, so
  // [0, 6553, 13107, ...]; base = 13107 * 0x1FFFF = 0x6665CCCD, + 2^24 at close.
  EXPECT_EQ(encode_main({{Op::symbol, 1, 2, 0}}), (Bytes{0x67, 0, 0, 0}));
}

TEST(ArithCoder, MatchesReferenceCoderAndDecodesBack) {
  std::mt19937 rng(42);
  for (size_t n : {1u, 10u, 1000u, 30000u}) {
    const std::vector<Op> ops = random_script(rng, n);
    const Bytes code = encode_main(ops);
    ASSERT_EQ(code, encode_reference(ops)) << n << " operations";

    ByteInput_array in(code.data(), code.size());
    ArithDecoder dec;
    ASSERT_TRUE(dec.init(&in));
    std::vector<ArithBitModel> bits(3);
    std::vector<std::unique_ptr<ArithSymbolModel>> syms;
    for (uint32_t c : symbol_counts) {
      syms.emplace_back(dec.create_symbol_model(c));
      dec.init_symbol_model(syms.back().get());
    }
    for (size_t i = 0; i < ops.size(); i++) {
      const Op& op = ops[i];
      uint32_t got = 0;
      if (op.kind == Op::bit) got = dec.decode_bit(&bits[op.model]);
      if (op.kind == Op::symbol) got = dec.decode_symbol(syms[op.model].get());
      if (op.kind == Op::raw) got = dec.read_bits(op.nbits);
      ASSERT_EQ(got, op.value) << "operation " << i;
    }
    // The decoder's look-ahead stays inside the closing zero bytes.
    EXPECT_LE(in.tell(), static_cast<int64_t>(code.size()));
  }
}

TEST(ArithCoder, BitModelUpdateIntervalsGrowToTheCap) {
  ArithBitModel m;
  std::vector<uint32_t> intervals;
  for (int i = 0; i < 16; i++) {
    intervals.push_back(m.update_interval);
    m.update();
  }
  EXPECT_EQ(intervals, (std::vector<uint32_t>{4, 5, 6, 7, 8, 10, 12, 15, 18, 22, 27, 33, 41, 51, 63, 64}));
}

TEST(ArithCoder, LongOutputAndCarriesAcrossTheRing) {
  // Enough raw data to wrap the ring several times; all-ones values push
  // 0xFF bytes and carries through both halves and across the ring start.
  std::mt19937 rng(7);
  std::vector<Op> ops;
  for (int i = 0; i < 20000; i++) {
    ops.push_back({Op::raw, 0, rng() % 3 ? 0xFFFFu : static_cast<uint32_t>(rng() & 0xFFFF), 16});
    ops.push_back({Op::bit, 0, static_cast<uint32_t>(rng() % 2), 0});
  }
  const Bytes code = encode_main(ops);
  EXPECT_GT(code.size(), 3 * 8192u);
  EXPECT_EQ(code, encode_reference(ops));
}

TEST(ArithCoder, CorruptRawValueRaises4711) {
  // 0xFF bytes make the quotient of a 16-bit read reach 65536.
  const Bytes code(16, 0xFF);
  ByteInput_array in(code.data(), code.size());
  ArithDecoder dec;
  ASSERT_TRUE(dec.init(&in));
  EXPECT_THROW(
      {
        try {
          for (int i = 0; i < 4; i++) dec.read_short();
        } catch (int code) {
          EXPECT_EQ(code, 4711);
          throw;
        }
      },
      int);
}

TEST(ArithCoder, GarbageDecodesWithoutLeavingTheTables) {
  std::mt19937 rng(3);
  for (int round = 0; round < 50; round++) {
    Bytes code(4096);
    for (auto& b : code) b = static_cast<uint8_t>(rng() % 4 ? 0xFF : rng());
    ByteInput_array in(code.data(), code.size());
    ArithDecoder dec;
    ASSERT_TRUE(dec.init(&in));
    std::unique_ptr<ArithSymbolModel> big(dec.create_symbol_model(2048));
    std::unique_ptr<ArithSymbolModel> small(dec.create_symbol_model(7));
    dec.init_symbol_model(big.get());
    dec.init_symbol_model(small.get());
    try {
      for (int i = 0; i < 2000; i++) {
        EXPECT_LT(dec.decode_symbol(big.get()), 2048u);
        EXPECT_LT(dec.decode_symbol(small.get()), 7u);
      }
    } catch (const EndOfData&) {
      // end of input: fine
    }
  }
}

TEST(ArithCoder, NullStreamsAreRefused) {
  ArithEncoder enc;
  ArithDecoder dec;
  EXPECT_FALSE(enc.init(nullptr));
  EXPECT_FALSE(dec.init(nullptr));
}

}  // namespace
