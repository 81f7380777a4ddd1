// Extended core point (item type 10) with its GPS time sequences, in nine
// layers: returns and X/Y, Z, classification, flags, intensity, scan angle,
// user data, point source, GPS time.
#include <algorithm>
#include <cstring>

#include "CoderArithmetic.h"
#include "ExtendedItemCoders.h"

using namespace coder;

namespace {

// Slots by [number of returns][return number], both 0 to 15. These tables
// are part of the stored format: files written with them decode only with
// them, so they never change.
//
// return_map_table picks the pair of X/Y median predictors (with the GPS
// flag: 12 medians) by the kind of return: 0 single, 1 first of several,
// 2 last of several, 3 second of several (not last), 4 a later intermediate
// return, 5 an impossible combination (no returns, return 0, or a return
// number above the number of returns).
constexpr uint8_t return_map_table[16][16] = {
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {5, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
    {5, 1, 2, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {5, 1, 3, 2, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
    {5, 1, 3, 4, 2, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {5, 1, 3, 4, 4, 2, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
    {5, 1, 3, 4, 4, 4, 2, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {5, 1, 3, 4, 4, 4, 4, 2, 5, 5, 5, 5, 5, 5, 5, 5},
    {5, 1, 3, 4, 4, 4, 4, 4, 2, 5, 5, 5, 5, 5, 5, 5}, {5, 1, 3, 4, 4, 4, 4, 4, 4, 2, 5, 5, 5, 5, 5, 5},
    {5, 1, 3, 4, 4, 4, 4, 4, 4, 4, 2, 5, 5, 5, 5, 5}, {5, 1, 3, 4, 4, 4, 4, 4, 4, 4, 4, 2, 5, 5, 5, 5},
    {5, 1, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 5, 5, 5}, {5, 1, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 5, 5},
    {5, 1, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 5}, {5, 1, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2},
};
// return_level_table picks the earlier height Z is predicted from: the
// number of returns still to come (n - r, 0 for the last return), at most 6;
// 7 for an impossible combination.
constexpr uint8_t return_level_table[16][16] = {
    {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, {7, 0, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
    {7, 1, 0, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, {7, 2, 1, 0, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
    {7, 3, 2, 1, 0, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, {7, 4, 3, 2, 1, 0, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
    {7, 5, 4, 3, 2, 1, 0, 7, 7, 7, 7, 7, 7, 7, 7, 7}, {7, 6, 5, 4, 3, 2, 1, 0, 7, 7, 7, 7, 7, 7, 7, 7},
    {7, 6, 6, 5, 4, 3, 2, 1, 0, 7, 7, 7, 7, 7, 7, 7}, {7, 6, 6, 6, 5, 4, 3, 2, 1, 0, 7, 7, 7, 7, 7, 7},
    {7, 6, 6, 6, 6, 5, 4, 3, 2, 1, 0, 7, 7, 7, 7, 7}, {7, 6, 6, 6, 6, 6, 5, 4, 3, 2, 1, 0, 7, 7, 7, 7},
    {7, 6, 6, 6, 6, 6, 6, 5, 4, 3, 2, 1, 0, 7, 7, 7}, {7, 6, 6, 6, 6, 6, 6, 6, 5, 4, 3, 2, 1, 0, 7, 7},
    {7, 6, 6, 6, 6, 6, 6, 6, 6, 5, 4, 3, 2, 1, 0, 7}, {7, 6, 6, 6, 6, 6, 6, 6, 6, 6, 5, 4, 3, 2, 1, 0},
};

// The flags layer's value: classification flags, scan direction, edge.
uint32_t flag_bits(const ExtendedPointView& p) {
  // Packs six one-bit values into 0 to 63: the high half of flags becomes bits 0 to 3, and bits 6
  // and 7 of legacy_returns become bits 4 and 5. For example, flags 0x50 with legacy_returns 0x40
  // gives 5 + 16 = 21. The range has to match the 64 symbols of the flags models and the index
  // into flags_models.
  return (p.flags >> 4) | ((p.legacy_returns >> 6) & 1) << 4 | ((p.legacy_returns >> 7) & 1) << 5;
}

}  // namespace

template <class Side>
const bool* ExtendedPointCore<Side>::always_kept() const {
  // The two true entries stand for the returns-and-X/Y layer and the Z layer. For these, code()
  // never calls note_change, so nothing else could report that they carry data; the other seven
  // layers report their changes point by point.
  static const bool kept[9] = {true, true, false, false, false, false, false, false, false};
  return kept;
}

template <class Side>
ArithSymbolModel* ExtendedPointCore<Side>::lazy(std::unique_ptr<ArithSymbolModel>& slot, uint32_t layer,
                                                uint32_t symbols) {
  // Fills an empty slot at its first use, so contexts that never occur cost no memory. A model
  // stays in its slot across later calls of init, which is why init_context has to restart those
  // that already exist.
  if (!slot) slot = layer_model(layers, layer, symbols);
  return slot.get();
}

template <class Side>
void ExtendedPointCore<Side>::init_context(uint32_t index, const ExtendedPointView& from) {
  // Prepares one channel's context with the given point as its reference. The point comes from
  // init for the first record, or from code() as the last point of the channel being left. Models
  // and integer coders are built once per context and afterwards merely restarted, so repeated
  // calls do not allocate them again.
  ExtendedPointContext<Side>& c = contexts[index];
  using IC = typename Side::IntCoder;
  if (!c.made) {
    // The symbol counts follow from what code() writes: 128 for the seven-bit change mask, 3 for a
    // move to one of the other channels, and 13 for return number steps of 2 to 14, because steps
    // of 0, 1 and 15 have codes of their own in the mask.
    for (auto& m : c.changed_values) m.reset(layers.coder(xy)->create_symbol_model(128));
    c.channel_model.reset(layers.coder(xy)->create_symbol_model(3));
    c.same_time_return_model.reset(layers.coder(xy)->create_symbol_model(13));
    // The last argument is the number of contexts and has to cover the largest one code() passes.
    // For dy that is 20 + 1 = 21, hence 22; for Z it is 18 + 1 = 19, hence 20; intensity uses the
    // four values of cpr.
    c.ic_dx = std::make_unique<IC>(layers.coder(xy), 32, 2);
    c.ic_dy = std::make_unique<IC>(layers.coder(xy), 32, 22);
    c.ic_z = std::make_unique<IC>(layers.coder(z), 32, 20);
    c.ic_intensity = std::make_unique<IC>(layers.coder(intensity), 16, 4);
    c.ic_scan_angle = std::make_unique<IC>(layers.coder(scan_angle), 16, 2);
    c.ic_point_source = std::make_unique<IC>(layers.coder(point_source), 16, 1);
    // Symbols 0 to 510 choose a multiple of the last difference, 511 announces a full time, and
    // 512 to 514 switch to another sequence, 515 in all. The five of zero_model are a plain
    // difference, a full time and three switches.
    c.gps.multi_model.reset(layers.coder(gps_time)->create_symbol_model(515));
    c.gps.zero_model.reset(layers.coder(gps_time)->create_symbol_model(5));
    c.gps.ic_time = std::make_unique<IC>(layers.coder(gps_time), 32, 9);
    c.made = true;
  }
  // Everything that exists starts afresh; a reader leaves out the layers it
  // will not decode.
  auto restart = [&](auto& m) {
    if (m) m->init();
  };
  for (auto& m : c.changed_values) restart(m);
  restart(c.channel_model);
  restart(c.same_time_return_model);
  for (auto& m : c.returns_count_models) restart(m);
  for (auto& m : c.return_number_models) restart(m);
  c.ic_dx->init();
  c.ic_dy->init();
  if (layers.requested(z)) c.ic_z->init();
  if (layers.requested(classification))
    for (auto& m : c.classification_models) restart(m);
  if (layers.requested(flags))
    for (auto& m : c.flags_models) restart(m);
  if (layers.requested(user_data))
    for (auto& m : c.user_data_models) restart(m);
  if (layers.requested(intensity)) c.ic_intensity->init();
  if (layers.requested(scan_angle)) c.ic_scan_angle->init();
  if (layers.requested(point_source)) c.ic_point_source->init();
  if (layers.requested(gps_time)) {
    restart(c.gps.multi_model);
    restart(c.gps.zero_model);
    c.gps.ic_time->init();
  }
  for (int i = 0; i < 12; i++) {
    c.median_x[i].init();
    c.median_y[i].init();
  }
  // Each return level and each intensity slot starts from the same point, so the first prediction
  // in a slot not yet used is still a real value and not zero.
  std::fill(std::begin(c.last_z), std::end(c.last_z), from.z);
  std::fill(std::begin(c.last_intensity), std::end(c.last_intensity), from.intensity);
  // Just sequence 0 starts with a real time; the other three hold 0 until full_time fills them. A
  // difference of 0 marks a sequence without a known step and sends its next time through
  // zero_model.
  c.gps.last = c.gps.next = 0;
  std::fill(std::begin(c.gps.times), std::end(c.gps.times), 0);
  std::fill(std::begin(c.gps.diffs), std::end(c.gps.diffs), 0);
  std::fill(std::begin(c.gps.extremes), std::end(c.gps.extremes), 0);
  c.gps.times[0] = from.gps_time;
  c.last = from;
  // The flag feeds the choice of mask model for the next point, so both sides have to start a
  // context with the same value, whatever the copied point carried.
  c.last.gps_time_changed = 0;
  c.in_use = true;
}

template <class Side>
void ExtendedPointCore<Side>::init(const uint8_t* item, uint32_t& context) {
  ExtendedPointView p;
  std::memcpy(&p, item, sizeof p);
  // Marking the contexts as unused makes each further channel take its reference anew when it
  // first appears. The models stay allocated, because the made flag is left alone.
  for (auto& c : contexts) c.in_use = false;
  current = p.channel();
  context = current;
  init_context(current, p);
}

template <class Side>
int64_t ExtendedPointCore<Side>::code_time(ExtendedPointContext<Side>& ctx, int64_t t) {
  // Codes one time against up to four sequences and returns it. On the decoder t carries no
  // information; the state is updated from the values that the layer calls return, which keeps
  // both sides in step.
  GpsSequences<Side>& g = ctx.gps;
  // The first other sequence the time is near (encoder side), 0 for none.
  auto near_sequence = [&]() -> uint32_t {
    // Looks at the sequences after the current one, wrapping at four: with last = 2, the steps 1,
    // 2 and 3 try sequences 3, 0 and 1. The step is what gets coded, not the sequence number.
    for (uint32_t i = 1; i < 4; i++) {
      if (fits32(time_diff(t, g.times[(g.last + i) & 3]))) return i;
    }
    return 0;
  };
  auto full_time = [&]() {
    // The high half is predicted from the current sequence, so it has to be coded before last
    // moves. The new time then takes the slot after next, in turn, overwriting what was there:
    // with next = 3 it goes to slot 0, even if last had been switched to 1 in between.
    const int32_t high = layers.integer(*g.ic_time, static_cast<int32_t>(g.times[g.last] >> 32),
                                        static_cast<int32_t>(t >> 32), 8);
    const uint32_t low = layers.raw32(gps_time, static_cast<uint32_t>(t));
    g.next = (g.next + 1) & 3;
    g.last = g.next;
    g.times[g.last] = static_cast<int64_t>(uint64_t{static_cast<uint32_t>(high)} << 32 | low);
    g.diffs[g.last] = 0;
    g.extremes[g.last] = 0;
    return g.times[g.last];
  };
  auto extreme_step = [&](int32_t d) {
    // One odd gap does not replace the known step: it takes the fourth extreme since the count was
    // last cleared. Symbol 1 clears the count, whereas ordinary multiples leave it as it is.
    if (++g.extremes[g.last] > 3) {
      g.diffs[g.last] = d;
      g.extremes[g.last] = 0;
    }
  };

  // An encoder switches sequence at most once per time; more switches only
  // come from damaged data.
  for (int switches = 0;; switches++) {
    if (switches > 1) throw arith::corrupt_data;
    const int64_t d64 = time_diff(t, g.times[g.last]);
    // The cut to 32 bits loses nothing the encoder uses: when d64 does not fit, it chooses a full
    // time or a switch, and d is not coded.
    const int32_t d = static_cast<int32_t>(d64);
    const int32_t last_diff = g.diffs[g.last];
    if (last_diff == 0) {
      uint32_t s = 0;
      if constexpr (Side::encoding) {
        if (!fits32(d64)) {
          const uint32_t i = near_sequence();
          // A step of 1 to 3 becomes symbol 2 to 4, since 0 and 1 are taken. The switch below
          // undoes this with s - 1, and the next turn of the loop codes the time against the
          // sequence it reached.
          s = i ? i + 1 : 1;
        }
      }
      s = layers.symbol(gps_time, g.zero_model.get(), s);
      if (s == 1) return full_time();
      if (s > 1) {
        g.last = (g.last + s - 1) & 3;
        continue;
      }
      const int32_t diff = layers.integer(*g.ic_time, 0, d, 0);
      g.diffs[g.last] = diff;
      g.times[g.last] = add_diff(g.times[g.last], diff);
      g.extremes[g.last] = 0;
      return g.times[g.last];
    }
    uint32_t s = 0;
    if constexpr (Side::encoding) {
      if (fits32(d64)) {
        s = time_multiplier_symbol(d, last_diff);
      } else {
        s = 511 + near_sequence();
      }
    }
    s = layers.symbol(gps_time, g.multi_model.get(), s);
    if (s == 511) return full_time();
    if (s > 511) {
      g.last = (g.last + s - 511) & 3;
      continue;
    }
    // The symbol chooses the prediction and the integer coder's context. With last_diff = 100,
    // symbol 3 predicts 300 and symbol 503 predicts (500 - 503) * 100 = -300. The ends of the
    // range, 0, 500 and 510, count as extremes. Apart from extreme_step, these branches leave the
    // stored difference unchanged, even when symbol 1 codes a slightly different one.
    int32_t diff;
    if (s == 1) {
      diff = layers.integer(*g.ic_time, last_diff, d, 1);
      g.extremes[g.last] = 0;
    } else if (s == 0) {
      diff = layers.integer(*g.ic_time, 0, d, 7);
      extreme_step(diff);
    } else if (s < 500) {
      diff = layers.integer(*g.ic_time, times32(s, last_diff), d, s < 10 ? 2 : 3);
    } else if (s == 500) {
      diff = layers.integer(*g.ic_time, times32(500, last_diff), d, 4);
      extreme_step(diff);
    } else if (s < 510) {
      diff = layers.integer(*g.ic_time, times32(500 - int64_t{s}, last_diff), d, 5);
    } else {
      diff = layers.integer(*g.ic_time, times32(-10, last_diff), d, 6);
      extreme_step(diff);
    }
    g.times[g.last] = add_diff(g.times[g.last], diff);
    return g.times[g.last];
  }
}

template <class Side>
void ExtendedPointCore<Side>::code(typename Side::Item item, uint32_t& context) {
  constexpr bool enc = Side::encoding;
  // A writer always keeps the returns-and-XY layer; without it the chunk is
  // damaged.
  if (!layers.decodes(xy)) throw arith::corrupt_data;
  // On the decoder p stays zeroed. It is still passed to the calls below as the value to code, but
  // what counts there is the value they return.
  ExtendedPointView p{};
  if constexpr (enc) std::memcpy(&p, item, sizeof p);
  ExtendedPointView* ref = &contexts[current].last;
  // Chooses one of eight mask models from the previous point: 1 for a first return, 2 for a last
  // one, 4 if its time had changed. A single return with an unchanged time gives 3. It has to come
  // from the old channel, since a decoder learns of a channel change only from the mask itself.
  const uint32_t lpr = (ref->r() == 1) + 2 * (ref->r() >= ref->n()) + 4 * (ref->gps_time_changed != 0);

  uint32_t mask = 0;
  if constexpr (enc) {
    const uint32_t ch = p.channel();
    // If the new channel is not in use yet, the comparison stays with the current channel's last
    // point, because init_context will copy just that point as the new reference. The mask then
    // describes the differences the decoder will apply.
    if (ch != current && contexts[ch].in_use) ref = &contexts[ch].last;
    const uint32_t r = p.r(), last_r = ref->r();
    const uint32_t return_code = r == last_r                 ? 0
                                 : r == ((last_r + 1) & 15)  ? 1
                                 : r == ((last_r + 15) & 15) ? 2
                                                             : 3;
    // Bit 6 is the channel, 5 the point source, 4 the GPS time, 3 the scan angle, 2 the number of
    // returns, and bits 0 and 1 the return number step. The next return of the same pulse, with
    // all else equal, gives 1; with a new time as well it gives 17.
    mask = (ch != current) << 6 | (p.point_source != ref->point_source) << 5 |
           (p.gps_time != ref->gps_time) << 4 | (p.scan_angle != ref->scan_angle) << 3 |
           (p.n() != ref->n()) << 2 | return_code;
  }
  mask = layers.symbol(xy, contexts[current].changed_values[lpr].get(), mask);

  if (mask & 64) {
    uint32_t s = 0;
    // The step to another channel is 1 to 3, stored as 0 to 2. From channel 3 to channel 1, (1 - 3
    // - 1) & 3 = 1, and the decoder gets back (3 + 1 + 1) & 3 = 1.
    if constexpr (enc) s = (p.channel() - current - 1) & 3;
    s = layers.symbol(xy, contexts[current].channel_model.get(), s);
    const uint32_t ch = (current + s + 1) & 3;
    // This has to happen before current moves, as the new context is seeded from the last point of
    // the channel being left.
    if (!contexts[ch].in_use) init_context(ch, contexts[current].last);
    current = ch;
    ref = &contexts[current].last;
    // A freshly seeded reference still carries the old channel in bits 2 and 3 of flags. The
    // decoder copies the reference to its output, so the bits have to be corrected here.
    ref->flags = static_cast<uint8_t>((ref->flags & ~0x0C) | ch << 2);
    // Version 3 passes the channel on only when it changes, version 4 and later for each point.
    // The stored versions differ in this, so the two assignments cannot be merged.
    if (version == 3) context = current;
  }
  if (version >= 4) context = current;
  ExtendedPointContext<Side>& c = contexts[current];

  uint32_t n = ref->n(), r = ref->r();
  if (mask & 4) n = layers.symbol(xy, lazy(c.returns_count_models[ref->n()], xy, 16), p.n());
  switch (mask & 3) {
    case 1:
      r = (r + 1) & 15;
      break;
    case 2:
      r = (r + 15) & 15;
      break;
    case 3:
      if (mask & 16) {
        r = layers.symbol(xy, lazy(c.return_number_models[ref->r()], xy, 16), p.r());
      } else {
        // Without a new time, the steps 0, 1 and 15 are already covered by the mask, so the
        // remaining ones are stored less 2. From return 1 to 5, (5 - 1 - 2) & 15 = 2 is coded, and
        // 1 + 2 + 2 = 5 comes back.
        r = (r + layers.symbol(xy, c.same_time_return_model.get(), (p.r() - r - 2) & 15) + 2) & 15;
      }
      break;
  }
  if constexpr (!enc) {
    ref->returns = static_cast<uint8_t>(n << 4 | r);
    // The legacy byte has three bits for each number, so more than seven returns have to be
    // squeezed in while the last return stays recognisable. With 10 returns, return 4 stays 4,
    // return 8 becomes 6 and return 10 becomes 7. Scan direction and edge, the top two bits, are
    // kept.
    const uint32_t legacy_n = n > 7 ? 7 : n;
    const uint32_t legacy_r = n > 7 ? (r <= 6 ? r : r < n ? 6 : 7) : r & 7;
    ref->legacy_returns = static_cast<uint8_t>((ref->legacy_returns & 0xC0) | legacy_n << 3 | legacy_r);
  }

  const uint32_t m = return_map_table[n][r];
  const uint32_t l = return_level_table[n][r];
  // 3 is a single return, 2 the first of several, 1 the last and 0 one in between.
  const uint32_t cpr = (r == 1 ? 2 : 0) + (r >= n ? 1 : 0);
  const uint32_t g = (mask >> 4) & 1;
  const uint32_t single = n == 1 ? 1 : 0;

  // The median index is 2 * m + g, at most 2 * 5 + 1 = 11. The coded difference goes back into the
  // same median, so the order of get and add has to be the same on both sides.
  const int32_t dx = layers.integer(*c.ic_dx, c.median_x[2 * m + g].get(), wrap_sub(p.x, ref->x), single);
  c.median_x[2 * m + g].add(dx);
  const uint32_t kx = c.ic_dx->last_magnitude;
  // The context for Y comes from the magnitude left by X, rounded down to even and capped at 20,
  // which frees the lowest bit for single. A magnitude of 7 gives 6, or 7 for a single return; 25
  // gives 20 or 21.
  const int32_t dy = layers.integer(*c.ic_dy, c.median_y[2 * m + g].get(), wrap_sub(p.y, ref->y),
                                    single + (kx < 20 ? kx & ~1u : 20));
  c.median_y[2 * m + g].add(dy);
  if constexpr (!enc) {
    ref->x = wrap_add(ref->x, dx);
    ref->y = wrap_add(ref->y, dy);
  }

  // When a layer is not decoded, the reference keeps its old value for that field and the decoder
  // hands it out unchanged. X and Y are not optional in this way, as the contexts below depend on
  // them.
  if (layers.decodes(z)) {
    const uint32_t s = (kx + c.ic_dy->last_magnitude) / 2;
    // The height is predicted from the last one at the same level: return 1 of 3 has level 2, the
    // final return level 0. The context is the mean magnitude of X and Y, rounded to even and
    // capped at 18; 9 and 6 give 7, hence 6.
    const int32_t value = layers.integer(*c.ic_z, c.last_z[l], p.z, single + (s < 18 ? s & ~1u : 18));
    c.last_z[l] = value;
    if constexpr (!enc) ref->z = value;
  }
  if (layers.decodes(classification)) {
    layers.note_change(classification, p.classification != ref->classification);
    // The low five bits of the last class and the single-return flag give 64 slots. Class 2 before
    // a single return uses slot 5, and class 34 shares that slot.
    const uint32_t slot = (ref->classification & 31) * 2 + (cpr == 3 ? 1 : 0);
    const uint32_t value = layers.symbol(
        classification, lazy(c.classification_models[slot], classification, 256), p.classification);
    if constexpr (!enc) {
      ref->classification = static_cast<uint8_t>(value);
      // The legacy byte has five bits for the class, so classes from 32 up are written there as 0.
      // Its three flag bits are left to the flags layer.
      ref->legacy_classification =
          static_cast<uint8_t>((ref->legacy_classification & 0xE0) | (value < 32 ? value : 0));
    }
  }
  if (layers.decodes(flags)) {
    const uint32_t last_flags = flag_bits(*ref);
    layers.note_change(flags, flag_bits(p) != last_flags);
    const uint32_t f = layers.symbol(flags, lazy(c.flags_models[last_flags], flags, 64), flag_bits(p));
    if constexpr (!enc) {
      ref->flags = static_cast<uint8_t>((ref->flags & 0x0F) | (f & 15) << 4);
      ref->legacy_returns = static_cast<uint8_t>((ref->legacy_returns & 0x3F) | ((f >> 4) & 3) << 6);
      ref->legacy_classification = static_cast<uint8_t>((ref->legacy_classification & 0x1F) | (f & 7) << 5);
    }
  }
  if (layers.decodes(intensity)) {
    layers.note_change(intensity, p.intensity != ref->intensity);
    const uint16_t value = static_cast<uint16_t>(
        layers.integer(*c.ic_intensity, c.last_intensity[2 * cpr + g], p.intensity, cpr));
    c.last_intensity[2 * cpr + g] = value;
    if constexpr (!enc) ref->intensity = value;
  }
  // Whether the angle changed is known from the mask in the X/Y layer, so an unchanged angle costs
  // nothing in its own layer. Point source and GPS time work the same way.
  if ((mask & 8) && layers.decodes(scan_angle)) {
    layers.note_change(scan_angle, true);
    const int16_t value =
        static_cast<int16_t>(layers.integer(*c.ic_scan_angle, ref->scan_angle, p.scan_angle, g));
    if constexpr (!enc) {
      ref->scan_angle = value;
      ref->scan_angle_rank = rank_from_angle(value);
    }
  }
  if (layers.decodes(user_data)) {
    layers.note_change(user_data, p.user_data != ref->user_data);
    const uint32_t value =
        layers.symbol(user_data, lazy(c.user_data_models[ref->user_data / 4], user_data, 256), p.user_data);
    if constexpr (!enc) ref->user_data = static_cast<uint8_t>(value);
  }
  if ((mask & 32) && layers.decodes(point_source)) {
    layers.note_change(point_source, true);
    const uint16_t value =
        static_cast<uint16_t>(layers.integer(*c.ic_point_source, ref->point_source, p.point_source, 0));
    if constexpr (!enc) ref->point_source = value;
  }
  if ((mask & 16) && layers.decodes(gps_time)) {
    layers.note_change(gps_time, true);
    const int64_t time = code_time(c, p.gps_time);
    if constexpr (!enc) ref->gps_time = time;
  }

  if constexpr (enc) {
    *ref = p;
  } else {
    std::memcpy(item, ref, sizeof *ref);
  }
  // This has to follow the copy above, which on the encoder would overwrite the flag with the
  // item's own value. The next point in this channel reads it for its mask model.
  ref->gps_time_changed = g;
}

// The method bodies are visible in this file alone, so both sides are instantiated here for the
// linker.
template class ExtendedPointCore<LayeredEncodeSide>;
template class ExtendedPointCore<LayeredDecodeSide>;
