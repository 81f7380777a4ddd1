// A second, deliberately plain range coder and integer difference coder,
// written straight from the format's rules for comparing byte streams with
// the library's coder: whole output in one vector, carries walk back through
// it, symbols are found by a linear search.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace ref {

// p0 is the probability of a zero in 13 bits, so 4096 of 8192 is one half. zeros is raised by the
// coder at each zero, whereas total catches up in adapt by adding the whole interval.
struct BitModel {
  uint32_t interval = 4, countdown = 4, p0 = 4096, zeros = 1, total = 2;
  void adapt() {
    total += interval;
    if (total > 8192) {
      total = (total + 1) / 2;
      zeros = (zeros + 1) / 2;
      // Halving rounds up and can make both equal: 8194 and 8193 both become 4097. A one would
      // then have no room in the interval, so total must stay larger.
      if (zeros == total) ++total;
    }
    p0 = static_cast<uint32_t>((2147483648u / total) * zeros) >> 18;
    interval = std::min<uint32_t>(interval * 5 / 4, 64);
    countdown = interval;
  }
};

struct SymbolModel {
  uint32_t n;
  std::vector<uint32_t> cum, count;
  uint32_t total = 0, interval, countdown;
  explicit SymbolModel(uint32_t symbols) : n(symbols), cum(symbols), count(symbols, 1) {
    // With interval set to n, this first adapt brings total from 0 to n, the sum of the initial
    // counts of 1. The real first interval is set afterwards.
    interval = n;
    adapt();
    interval = countdown = (n + 6) / 2;
  }
  void adapt() {
    total += interval;
    if (total > 32768) {
      total = 0;
      // Rounding up keeps every count at 1 or more, so each symbol stays codable.
      for (auto& c : count) total += (c = (c + 1) / 2);
    }
    uint32_t scale = 2147483648u / total, sum = 0;
    for (uint32_t s = 0; s < n; s++) {
      cum[s] = static_cast<uint32_t>(scale * sum) >> 16;
      sum += count[s];
    }
    interval = std::min<uint32_t>(interval * 5 / 4, 8 * n + 48);
    countdown = interval;
  }
  void seen(uint32_t s) {
    count[s]++;
    if (--countdown == 0) adapt();
  }
};

class Encoder {
 public:
  std::vector<uint8_t> out;

  void bit(BitModel& m, uint32_t b) {
    // A zero takes the lower x of the interval and a one takes the rest. The decoder must compute
    // x identically.
    uint32_t x = m.p0 * (len >> 13);
    if (b) {
      add(x);
      len -= x;
    } else {
      len = x;
      m.zeros++;
    }
    shift();
    if (--m.countdown == 0) m.adapt();
  }
  void symbol(SymbolModel& m, uint32_t s) {
    uint32_t unit = len >> 15;
    uint32_t lo = m.cum[s] * unit;
    // The last symbol runs to len itself, which gives it the remainder lost by the shift and
    // spares an entry cum[n].
    uint32_t hi = s + 1 < m.n ? m.cum[s + 1] * unit : len;
    add(lo);
    len = hi - lo;
    shift();
    m.seen(s);
  }
  void raw(uint32_t nbits, uint32_t v) {
    // Long values go out as the low 16 bits first, then the rest, so that len keeps enough
    // precision after the shift.
    if (nbits > 19) {
      raw(16, v & 0xFFFF);
      raw(nbits - 16, v >> 16);
      return;
    }
    len >>= nbits;
    add(v * len);
    shift();
  }
  void finish() {
    // Both branches write 4 bytes in total: one shifted out plus 3 zeros, or two plus 2 zeros. The
    // decoder reads 4 bytes ahead and needs them.
    bool wide = len > (1u << 25);
    add(wide ? 1u << 24 : 1u << 23);
    len = wide ? 1u << 23 : 1u << 15;
    shift();
    out.insert(out.end(), wide ? 3 : 2, 0);
  }

 private:
  uint32_t low = 0, len = 0xFFFFFFFF;
  void add(uint32_t x) {
    uint32_t old = low;
    low += x;
    // A wrapped sum is a carry into bytes already written: 12 FF FF becomes 13 00 00.
    if (low < old) {
      size_t i = out.size();
      while (out[--i] == 0xFF) out[i] = 0;
      out[i]++;
    }
  }
  void shift() {
    while (len < (1u << 24)) {
      out.push_back(static_cast<uint8_t>(low >> 24));
      low <<= 8;
      len <<= 8;
    }
  }
};

class Decoder {
 public:
  // Keeps a reference, so the vector must outlive the decoder; fewer than 4 bytes throw here.
  explicit Decoder(const std::vector<uint8_t>& bytes) : in(bytes) {
    for (int i = 0; i < 4; i++) code = (code << 8) | next();
  }
  uint32_t bit(BitModel& m) {
    uint32_t x = m.p0 * (len >> 13), b;
    if (code < x) {
      b = 0;
      len = x;
      m.zeros++;
    } else {
      b = 1;
      code -= x;
      len -= x;
    }
    shift();
    if (--m.countdown == 0) m.adapt();
    return b;
  }
  uint32_t symbol(SymbolModel& m) {
    uint32_t unit = len >> 15, s = 0;
    while (s + 1 < m.n && m.cum[s + 1] * unit <= code) s++;
    uint32_t lo = m.cum[s] * unit;
    uint32_t hi = s + 1 < m.n ? m.cum[s + 1] * unit : len;
    code -= lo;
    len = hi - lo;
    shift();
    m.seen(s);
    return s;
  }
  uint32_t raw(uint32_t nbits) {
    if (nbits > 19) {
      // Read in a statement of its own because the order matters: the low half was written first.
      uint32_t lowpart = raw(16);
      return raw(nbits - 16) << 16 | lowpart;
    }
    len >>= nbits;
    uint32_t v = code / len;
    code -= v * len;
    shift();
    return v;
  }

 private:
  const std::vector<uint8_t>& in;
  size_t pos = 0;
  uint32_t code = 0, len = 0xFFFFFFFF;
  uint32_t next() {
    if (pos >= in.size()) throw std::out_of_range("end of code");
    return in[pos++];
  }
  void shift() {
    while (len < (1u << 24)) {
      code = (code << 8) | next();
      len <<= 8;
    }
  }
};

// Integer difference coder with high bits 8 and no explicit range.
struct IntCoder {
  uint32_t width;
  int64_t lo, hi, span;
  std::vector<SymbolModel> magnitude;
  BitModel zero_one;
  std::vector<SymbolModel> position;

  IntCoder(uint32_t bits, uint32_t contexts) : width(bits < 1 || bits > 31 ? 32 : bits) {
    span = int64_t{1} << width;
    lo = -(span / 2);
    hi = span / 2 - 1;
    for (uint32_t i = 0; i < contexts; i++) magnitude.emplace_back(width + 1);
    position.emplace_back(2);  // unused slot 0
    for (uint32_t k = 1; k <= width; k++) position.emplace_back(1u << std::min<uint32_t>(k, 8));
  }
  // Class 0 holds 0 and 1; class k holds 2^(k-1)+1 to 2^k and the negatives -(2^k-1) to -2^(k-1).
  // Class 3 is thus 5 to 8 and -7 to -4. With 32 bits, only lo reaches class 32, so no position
  // follows it.
  static uint32_t klass(int64_t c) {
    uint64_t v = c > 0 ? static_cast<uint64_t>(c - 1) : static_cast<uint64_t>(-c);
    uint32_t k = 0;
    while (v) {
      v >>= 1;
      k++;
    }
    return k;
  }
  void put(Encoder& e, int32_t prediction, int32_t value, uint32_t ctx) {
    int64_t c = int64_t{value} - prediction;
    // Folds the difference into lo to hi: at 32 bits, 2147483647 - (-1) = 2^31 becomes -2^31.
    if (c < lo) c += span;
    if (c > hi) c -= span;
    uint32_t k = klass(c);
    e.symbol(magnitude[ctx], k);
    if (k == 0) {
      e.bit(zero_one, static_cast<uint32_t>(c));
    } else if (k < 32) {
      // Numbers the class from 0, negatives first: in class 3, -7 gives 0, -4 gives 3, 5 gives 4
      // and 8 gives 7.
      uint32_t p = static_cast<uint32_t>(c < 0 ? c + (int64_t{1} << k) - 1 : c - 1);
      if (k <= 8) {
        e.symbol(position[k], p);
      } else {
        // Only the top 8 bits are modelled. For c = 1000, k is 10 and p is 999, coded as symbol
        // 249 and the raw bits 3.
        e.symbol(position[k], p >> (k - 8));
        e.raw(k - 8, p & ((1u << (k - 8)) - 1));
      }
    }
  }
  int32_t get(Decoder& d, int32_t prediction, uint32_t ctx) {
    uint32_t k = d.symbol(magnitude[ctx]);
    int64_t c;
    if (k == 0) {
      c = d.bit(zero_one);
    } else if (k >= 32) {
      c = lo;
    } else {
      uint32_t p = k <= 8 ? d.symbol(position[k]) : d.symbol(position[k]) << (k - 8) | d.raw(k - 8);
      c = p >= (1u << (k - 1)) ? int64_t{p} + 1 : int64_t{p} - ((int64_t{1} << k) - 1);
    }
    int64_t r = prediction + c;
    // Narrower widths wrap into 0 to span - 1, so 65535 + 1 gives 0 at 16 bits; at 32 bits the
    // cast does the wrapping.
    if (r < 0 && width < 32) r += span;
    if (r >= span && width < 32) r -= span;
    return static_cast<int32_t>(static_cast<uint32_t>(r));
  }
};

}  // namespace ref
