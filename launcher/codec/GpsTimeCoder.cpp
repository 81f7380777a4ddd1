// GPS time, handled as the 64-bit integer of its bit pattern: version 1 with
// one sequence of differences, version 2 with four interleaved ones.
#include <algorithm>
#include <cstring>

#include "CoderArithmetic.h"
#include "LegacyItemCoders.h"

using namespace coder;

namespace {

// Copies the bits without converting the number, so times come back exactly, and without needing
// the item to be aligned.
int64_t load_time(const uint8_t* item) {
  int64_t t;
  std::memcpy(&t, item, 8);
  return t;
}

}  // namespace

// ---- version 1 ----

template <class Side>
GpsTimeV1<Side>::GpsTimeV1(Side s, uint32_t)
    : side(s),
      ic_time(s.coder, 32, 6),
      zero_model(make_symbol_model(side, 3)),
      multi_model(make_symbol_model(side, 512)) {}

template <class Side>
void GpsTimeV1<Side>::init(const uint8_t* item) {
  last_diff = 0;
  extreme_count = 0;
  side.coder->init_symbol_model(zero_model.get());
  side.coder->init_symbol_model(multi_model.get());
  ic_time.init();
  last_time = load_time(item);
}

template <class Side>
void GpsTimeV1<Side>::code(typename Side::Item item) {
  int64_t time = 0, d = 0;
  if constexpr (Side::encoding) {
    time = load_time(item);
    d = static_cast<int64_t>(static_cast<uint64_t>(time) - static_cast<uint64_t>(last_time));
  }
  if (last_diff == 0) {
    uint32_t s = 0;
    // Without a known step there are three cases: 0 for the same time, 1 for a difference that
    // fits 32 bits, 2 for a full time. The last leaves last_diff at 0, so the next time comes
    // through here again.
    if constexpr (Side::encoding) s = time == last_time ? 0 : fits32(d) ? 1 : 2;
    s = side.symbol(zero_model.get(), s);
    if (s == 1) {
      const int32_t diff = side.integer(ic_time, 0, static_cast<int32_t>(d), 0);
      last_diff = diff;
      last_time = add_diff(last_time, diff);
    } else if (s == 2) {
      last_time = static_cast<int64_t>(side.raw64(static_cast<uint64_t>(time)));
    }
  } else {
    uint32_t multi = 511;
    if constexpr (Side::encoding) {
      if (time == last_time) {
        multi = 511;
      } else if (fits32(d)) {
        // Rounds the ratio to the nearest multiple. With last_diff = 100 and d = 260, 2.6 + 0.5
        // gives 3, so 300 is predicted and the correction is -40. Negative ratios end up as 0,
        // large ones as 509; the limit of 1e6 comes before the conversion, so the double always
        // fits the integer.
        const double q = static_cast<double>(d) / last_diff + 0.5;
        const int64_t m = q >= 0 ? static_cast<int64_t>(std::min(q, 1e6)) : 0;
        multi = static_cast<uint32_t>(std::min<int64_t>(m, 509));
      } else {
        multi = 510;
      }
    }
    multi = side.symbol(multi_model.get(), multi);
    if (multi < 510) {
      int32_t diff;
      if (multi == 1) {
        // A step close to the last one becomes the new reference step at once, whereas version 2
        // keeps the old one in this case.
        diff = side.integer(ic_time, last_diff, static_cast<int32_t>(d), 1);
        last_diff = diff;
        extreme_count = 0;
      } else if (multi == 0) {
        diff = side.integer(ic_time, last_diff / 4, static_cast<int32_t>(d), 2);
        // The step is replaced on the fourth extreme since the count was cleared, so a few pauses
        // or jumps do not spoil the prediction.
        if (++extreme_count > 3) {
          last_diff = diff;
          extreme_count = 0;
        }
      } else {
        const uint32_t context = multi < 10 ? 3 : multi < 50 ? 4 : 5;
        diff = side.integer(ic_time, times32(multi, last_diff), static_cast<int32_t>(d), context);
        // Only the largest multiple counts as an extreme: for smaller ones the first test fails
        // and the count is not raised.
        if (multi == 509 && ++extreme_count > 3) {
          last_diff = diff;
          extreme_count = 0;
        }
      }
      last_time = add_diff(last_time, diff);
    } else if (multi == 510) {
      // A full time moves last_time but keeps last_diff, so the old step is tried again
      // afterwards. Symbol 511, the same time, changes no state at all.
      last_time = static_cast<int64_t>(side.raw64(static_cast<uint64_t>(time)));
    }
  }
  if constexpr (!Side::encoding) std::memcpy(item, &last_time, 8);
}

// ---- version 2 ----

template <class Side>
GpsTimeV2<Side>::GpsTimeV2(Side s, uint32_t)
    : side(s),
      ic_time(s.coder, 32, 9),
      zero_model(make_symbol_model(side, 6)),
      multi_model(make_symbol_model(side, 516)) {}

template <class Side>
void GpsTimeV2<Side>::init(const uint8_t* item) {
  // Only sequence 0 receives the first record's time. The others start at 0 with no known step,
  // until new_sequence takes them in turn.
  cur = next = 0;
  for (int i = 0; i < 4; i++) {
    diffs[i] = 0;
    extreme_counts[i] = 0;
    times[i] = 0;
  }
  side.coder->init_symbol_model(zero_model.get());
  side.coder->init_symbol_model(multi_model.get());
  ic_time.init();
  times[0] = load_time(item);
}

template <class Side>
void GpsTimeV2<Side>::code(typename Side::Item item) {
  int64_t time = 0;
  if constexpr (Side::encoding) time = load_time(item);
  const int64_t result = code_time(time, false);
  if constexpr (!Side::encoding) std::memcpy(item, &result, 8);
}

template <class Side>
void GpsTimeV2<Side>::bump_extreme(int32_t d) {
  // Acts on the current sequence alone, since each of the four has its own count and step.
  if (++extreme_counts[cur] > 3) {
    diffs[cur] = d;
    extreme_counts[cur] = 0;
  }
}

template <class Side>
int64_t GpsTimeV2<Side>::new_sequence(int64_t time) {
  // Has to be coded before cur moves, because the high half is predicted from the sequence being
  // left; the low half goes out raw. The new sequence then takes the slot after next, wrapping
  // from 3 to 0, and starts without a known step.
  const int32_t high =
      side.integer(ic_time, static_cast<int32_t>(times[cur] >> 32), static_cast<int32_t>(time >> 32), 8);
  const uint32_t low = side.raw32(static_cast<uint32_t>(time));
  next = (next + 1) & 3;
  cur = next;
  diffs[cur] = 0;
  extreme_counts[cur] = 0;
  times[cur] = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | low);
  return times[cur];
}

template <class Side>
int64_t GpsTimeV2<Side>::code_time(int64_t time, bool switched) {
  // On the encoder side: the first other sequence whose difference fits, 0
  // when none does.
  auto other_fitting = [&]() -> unsigned {
    for (unsigned i = 1; i < 4; i++) {
      const int64_t d =
          static_cast<int64_t>(static_cast<uint64_t>(time) - static_cast<uint64_t>(times[(cur + i) & 3]));
      if (fits32(d)) return i;
    }
    return 0;
  };
  // A second switch within one record never comes from the encoder.
  auto switch_to = [&](unsigned i) {
    // This also limits the recursion to one level. The encoder switches only to a sequence whose
    // difference fits, so its second pass never needs another.
    if (switched) throw arith::corrupt_data;
    cur = (cur + i) & 3;
    return code_time(time, true);
  };

  const int64_t d = static_cast<int64_t>(static_cast<uint64_t>(time) - static_cast<uint64_t>(times[cur]));
  const int32_t D = diffs[cur];
  if (D == 0) {
    uint32_t s = 0;
    if constexpr (Side::encoding) {
      if (time == times[cur]) {
        s = 0;
      } else if (fits32(d)) {
        s = 1;
      } else {
        const unsigned i = other_fitting();
        // Symbols 0 to 2 are taken by the same time, a 32-bit difference and a full time, so steps
        // of 1 to 3 become 3 to 5.
        s = i ? i + 2 : 2;
      }
    }
    s = side.symbol(zero_model.get(), s);
    if (s == 0) return times[cur];
    if (s == 2) return new_sequence(time);
    if (s > 2) return switch_to(s - 2);
    const int32_t diff = side.integer(ic_time, 0, static_cast<int32_t>(d), 0);
    // Symbol 1 is the one case that runs on to the end of the method, where this new step is added
    // to the sequence's time.
    diffs[cur] = diff;
    extreme_counts[cur] = 0;
  } else {
    uint32_t s = 0;
    if constexpr (Side::encoding) {
      if (time == times[cur]) {
        // This version has a symbol for an unchanged time; 512 starts a new sequence and 513 to
        // 515 switch by 1 to 3, which makes the 516 symbols of multi_model.
        s = 511;
      } else if (fits32(d)) {
        s = time_multiplier_symbol(static_cast<int32_t>(d), D);
      } else {
        const unsigned i = other_fitting();
        s = 512 + i;
      }
    }
    s = side.symbol(multi_model.get(), s);
    if (s == 511) return times[cur];
    if (s == 512) return new_sequence(time);
    if (s > 512) return switch_to(s - 512);
    // Symbols 501 to 510 stand for the multiples -1 to -10: with D = 100, symbol 502 predicts
    // -200. The encoder and decoder have to pass the same prediction and context for each symbol,
    // so the boundaries at 10, 500 and 510 are part of the stored format.
    int32_t diff;
    if (s == 0) {
      diff = side.integer(ic_time, 0, static_cast<int32_t>(d), 7);
      bump_extreme(diff);
    } else if (s == 1) {
      diff = side.integer(ic_time, D, static_cast<int32_t>(d), 1);
      extreme_counts[cur] = 0;
    } else if (s < 500) {
      diff = side.integer(ic_time, times32(s, D), static_cast<int32_t>(d), s < 10 ? 2 : 3);
    } else if (s == 500) {
      diff = side.integer(ic_time, times32(500, D), static_cast<int32_t>(d), 4);
      bump_extreme(diff);
    } else if (s < 510) {
      diff = side.integer(ic_time, times32(500 - static_cast<int64_t>(s), D), static_cast<int32_t>(d), 5);
    } else {
      diff = side.integer(ic_time, times32(-10, D), static_cast<int32_t>(d), 6);
      bump_extreme(diff);
    }
    times[cur] = add_diff(times[cur], diff);
    return times[cur];
  }
  times[cur] = add_diff(times[cur], diffs[cur]);
  return times[cur];
}

template class GpsTimeV1<EncodeSide>;
template class GpsTimeV1<DecodeSide>;
template class GpsTimeV2<EncodeSide>;
template class GpsTimeV2<DecodeSide>;
