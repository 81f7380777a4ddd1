// RGB colour of the legacy formats, versions 1 and 2. Each channel is coded
// as a low and a high byte; bit i of the mask says byte i changed.
#include <cstring>

#include "CoderArithmetic.h"
#include "LegacyItemCoders.h"

using namespace coder;

namespace {

// Byte order of a colour item: R low, R high, G low, G high, B low, B high.
enum { r_lo, r_hi, g_lo, g_hi, b_lo, b_hi };

// A change in R low and G low alone gives 1 + 4 = 5.
uint32_t changed_mask(const uint8_t* now, const uint8_t* last) {
  uint32_t mask = 0;
  for (int i = 0; i < 6; i++) mask |= static_cast<uint32_t>(now[i] != last[i]) << i;
  return mask;
}

}  // namespace

// ---- version 1 ----

template <class Side>
RgbV1<Side>::RgbV1(Side s, uint32_t)
    : side(s), ic_byte(s.coder, 8, 6), byte_model(make_symbol_model(side, 64)) {}

template <class Side>
void RgbV1<Side>::init(const uint8_t* item) {
  // code() predicts from last, so a restart needs both fresh models and this item as the first
  // reference.
  side.coder->init_symbol_model(byte_model.get());
  ic_byte.init();
  std::memcpy(last, item, 6);
}

template <class Side>
void RgbV1<Side>::code(typename Side::Item item) {
  uint8_t now[6];
  // Starting from the last colour lets the decoder keep the old value of every byte whose mask bit
  // is clear.
  std::memcpy(now, last, 6);
  uint32_t mask = 0;
  if constexpr (Side::encoding) {
    std::memcpy(now, item, 6);
    mask = changed_mask(now, last);
  }
  mask = side.symbol(byte_model.get(), mask);
  for (uint32_t i = 0; i < 6; i++) {
    if (mask & (1u << i)) now[i] = static_cast<uint8_t>(side.integer(ic_byte, last[i], now[i], i));
  }
  std::memcpy(last, now, 6);
  if constexpr (!Side::encoding) std::memcpy(item, now, 6);
}

// ---- version 2 ----

template <class Side>
RgbV2<Side>::RgbV2(Side s, uint32_t) : side(s), byte_model(make_symbol_model(side, 128)) {
  for (auto& m : diff_models) m = make_symbol_model(side, 256);
}

template <class Side>
void RgbV2<Side>::init(const uint8_t* item) {
  side.coder->init_symbol_model(byte_model.get());
  for (auto& m : diff_models) side.coder->init_symbol_model(m.get());
  std::memcpy(last, item, 6);
}

template <class Side>
void RgbV2<Side>::code(typename Side::Item item) {
  uint8_t now[6];
  std::memcpy(now, last, 6);
  uint32_t mask = 0;
  if constexpr (Side::encoding) {
    std::memcpy(now, item, 6);
    mask = changed_mask(now, last);
    const bool grey =
        now[g_lo] == now[r_lo] && now[b_lo] == now[r_lo] && now[g_hi] == now[r_hi] && now[b_hi] == now[r_hi];
    // Bit 6 marks a colour that is not grey; with it the mask can take 128 values, hence the model
    // size.
    if (!grey) mask |= 64;
  }
  mask = side.symbol(byte_model.get(), mask);

  // The byte `i` from its prediction, as a modulo-256 difference.
  auto byte_from = [&](int i, uint8_t prediction) {
    // The difference wraps around: prediction 250 and value 3 give symbol 9, and 250 + 9 = 259 is
    // stored as 3.
    now[i] = static_cast<uint8_t>(
        prediction + side.symbol(diff_models[i].get(), static_cast<uint8_t>(now[i] - prediction)));
  };
  if (mask & 1) byte_from(r_lo, last[r_lo]);
  if (mask & 2) byte_from(r_hi, last[r_hi]);
  if (mask & 64) {
    // Red must be known first, as its change predicts green, and both changes together predict
    // blue. With red going from 100 to 110 and green from 50 to 64, green is predicted as 60 and
    // blue as its last value plus (10 + 14) / 2 = 12.
    const int dl = now[r_lo] - last[r_lo];
    if (mask & 4) byte_from(g_lo, clamp_byte(dl + last[g_lo]));
    if (mask & 16) byte_from(b_lo, clamp_byte((dl + now[g_lo] - last[g_lo]) / 2 + last[b_lo]));
    const int dh = now[r_hi] - last[r_hi];
    if (mask & 8) byte_from(g_hi, clamp_byte(dh + last[g_hi]));
    if (mask & 32) byte_from(b_hi, clamp_byte((dh + now[g_hi] - last[g_hi]) / 2 + last[b_hi]));
  } else {
    // A grey colour costs only its red bytes; mask bits 2 to 5 may be set but are not looked at.
    now[g_lo] = now[b_lo] = now[r_lo];
    now[g_hi] = now[b_hi] = now[r_hi];
  }
  std::memcpy(last, now, 6);
  if constexpr (!Side::encoding) std::memcpy(item, now, 6);
}

// The template bodies live here, so both directions are instantiated for other sources to link
// against.
template class RgbV1<EncodeSide>;
template class RgbV1<DecodeSide>;
template class RgbV2<EncodeSide>;
template class RgbV2<DecodeSide>;
