// Core point of the legacy formats, versions 1 and 2.
#include <algorithm>
#include <cstring>

#include "CoderArithmetic.h"
#include "LegacyItemCoders.h"

using namespace coder;

// memcpy is used because the record's bytes need not be aligned for the wider fields. The numbers
// are taken in the byte order of the machine.
void LegacyPoint::load(const uint8_t* item) {
  std::memcpy(&x, item, 4);
  std::memcpy(&y, item + 4, 4);
  std::memcpy(&z, item + 8, 4);
  std::memcpy(&intensity, item + 12, 2);
  returns = item[14];
  classification = item[15];
  scan_angle = item[16];
  user_data = item[17];
  std::memcpy(&point_source, item + 18, 2);
}

void LegacyPoint::store(uint8_t* item) const {
  std::memcpy(item, &x, 4);
  std::memcpy(item + 4, &y, 4);
  std::memcpy(item + 8, &z, 4);
  std::memcpy(item + 12, &intensity, 2);
  item[14] = returns;
  item[15] = classification;
  item[16] = scan_angle;
  item[17] = user_data;
  std::memcpy(item + 18, &point_source, 2);
}

namespace {

// The larger of the lower of the first two and whichever is smaller, their higher one or the
// third. For {2, 9, 5} that is max(2, min(9, 5)) = 5.
int32_t median3(const int32_t v[3]) {
  return std::max(std::min(v[0], v[1]), std::min(std::max(v[0], v[1]), v[2]));
}

// Slots by [number of returns][return number]: which pair of coordinate
// medians and which intensity the record is predicted from, and which
// earlier height.
constexpr uint8_t return_slot_table[8][8] = {
    {15, 14, 13, 12, 11, 10, 9, 8},  {14, 0, 1, 3, 6, 10, 10, 9},   {13, 1, 2, 4, 7, 11, 11, 10},
    {12, 3, 4, 5, 8, 12, 12, 11},    {11, 6, 7, 8, 9, 13, 13, 12},  {10, 10, 11, 12, 13, 14, 14, 13},
    {9, 10, 11, 12, 13, 14, 15, 14}, {8, 9, 10, 11, 12, 13, 14, 15}};
// Each entry is the distance between number of returns and return number: 3 returns and return 1
// give slot 2.
constexpr uint8_t height_slot_table[8][8] = {
    {0, 1, 2, 3, 4, 5, 6, 7}, {1, 0, 1, 2, 3, 4, 5, 6}, {2, 1, 0, 1, 2, 3, 4, 5}, {3, 2, 1, 0, 1, 2, 3, 4},
    {4, 3, 2, 1, 0, 1, 2, 3}, {5, 4, 3, 2, 1, 0, 1, 2}, {6, 5, 4, 3, 2, 1, 0, 1}, {7, 6, 5, 4, 3, 2, 1, 0}};

}  // namespace

// ---- version 1 ----

template <class Side>
PointCoreV1<Side>::PointCoreV1(Side s, uint32_t)
    : side(s),
      ic_dx(s.coder, 32, 1),
      ic_dy(s.coder, 32, 20),
      ic_z(s.coder, 32, 20),
      ic_intensity(s.coder, 16, 1),
      ic_scan_angle(s.coder, 8, 2),
      ic_point_source(s.coder, 16, 1),
      changed_model(make_symbol_model(side, 64)) {}

// Clears what the coders have learnt, so that a chunk depends on nothing before it, and takes the
// raw first record as the base of the next one. Encoder and decoder must reset the same state or
// their predictions part.
template <class Side>
void PointCoreV1<Side>::init(const uint8_t* item) {
  for (auto* ic : {&ic_dx, &ic_dy, &ic_z, &ic_intensity, &ic_scan_angle, &ic_point_source}) ic->init();
  side.coder->init_symbol_model(changed_model.get());
  returns_models.init(side);
  class_models.init(side);
  user_data_models.init(side);
  std::fill(std::begin(last_x_diffs), std::end(last_x_diffs), 0);
  std::fill(std::begin(last_y_diffs), std::end(last_y_diffs), 0);
  slot = 0;
  last.load(item);
}

// One body serves both directions: side.integer and side.symbol take the real value when encoding
// and return it either way. The order of these calls is the order of the data in the stream, so it
// cannot change on its own.
template <class Side>
void PointCoreV1<Side>::code(typename Side::Item item) {
  // Starting from the previous record gives the decoder the value of the fields whose changed bit
  // is clear.
  LegacyPoint p = last;
  if constexpr (Side::encoding) p.load(item);

  const int32_t dx = side.integer(ic_dx, median3(last_x_diffs), wrap_sub(p.x, last.x), 0);
  p.x = wrap_add(last.x, dx);
  const uint32_t kx = ic_dx.last_magnitude;
  // The size class of the x step is the context for y, held to 19 because ic_dy was made with 20
  // contexts.
  const int32_t dy = side.integer(ic_dy, median3(last_y_diffs), wrap_sub(p.y, last.y), std::min(kx, 19u));
  p.y = wrap_add(last.y, dy);
  const uint32_t k = (kx + ic_dy.last_magnitude) / 2;
  p.z = side.integer(ic_z, last.z, p.z, std::min(k, 19u));

  uint32_t changed = 0;
  if constexpr (Side::encoding) {
    // One bit for each field, from intensity at 32 down to point source at 1. A record that
    // differs in intensity and user data alone gives 32 + 2 = 34.
    changed = (p.intensity != last.intensity) << 5 | (p.returns != last.returns) << 4 |
              (p.classification != last.classification) << 3 | (p.scan_angle != last.scan_angle) << 2 |
              (p.user_data != last.user_data) << 1 | (p.point_source != last.point_source);
  }
  changed = side.symbol(changed_model.get(), changed);
  if (changed & 32)
    p.intensity = static_cast<uint16_t>(side.integer(ic_intensity, last.intensity, p.intensity, 0));
  if (changed & 16)
    p.returns = static_cast<uint8_t>(side.symbol(returns_models.get(side, last.returns), p.returns));
  if (changed & 8) {
    p.classification =
        static_cast<uint8_t>(side.symbol(class_models.get(side, last.classification), p.classification));
  }
  if (changed & 4) {
    p.scan_angle =
        static_cast<uint8_t>(side.integer(ic_scan_angle, last.scan_angle, p.scan_angle, k < 3 ? 1 : 0));
  }
  if (changed & 2) {
    p.user_data = static_cast<uint8_t>(side.symbol(user_data_models.get(side, last.user_data), p.user_data));
  }
  if (changed & 1) {
    p.point_source =
        static_cast<uint16_t>(side.integer(ic_point_source, last.point_source, p.point_source, 0));
  }

  // The steps are stored after both are coded, so the prediction used above is the one the other
  // side had as well.
  last_x_diffs[slot] = dx;
  last_y_diffs[slot] = dy;
  slot = slot == 2 ? 0 : slot + 1;
  last = p;
  if constexpr (!Side::encoding) p.store(item);
}

// ---- version 2 ----

template <class Side>
PointCoreV2<Side>::PointCoreV2(Side s, uint32_t)
    : side(s),
      ic_dx(s.coder, 32, 2),
      ic_dy(s.coder, 32, 22),
      ic_z(s.coder, 32, 20),
      ic_intensity(s.coder, 16, 4),
      ic_point_source(s.coder, 16, 1),
      changed_model(make_symbol_model(side, 64)),
      scan_angle_models{make_symbol_model(side, 256), make_symbol_model(side, 256)} {}

// The intensity and height slots start at 0 and not at the first record's values: a second record
// with z 1500 is predicted from height 0. Both directions must start alike.
template <class Side>
void PointCoreV2<Side>::init(const uint8_t* item) {
  for (auto* ic : {&ic_dx, &ic_dy, &ic_z, &ic_intensity, &ic_point_source}) ic->init();
  side.coder->init_symbol_model(changed_model.get());
  side.coder->init_symbol_model(scan_angle_models[0].get());
  side.coder->init_symbol_model(scan_angle_models[1].get());
  returns_models.init(side);
  class_models.init(side);
  user_data_models.init(side);
  for (int i = 0; i < 16; i++) {
    x_medians[i].init();
    y_medians[i].init();
    last_intensities[i] = 0;
  }
  std::fill(std::begin(last_heights), std::end(last_heights), 0);
  last.load(item);
}

// The returns byte is coded ahead of the other fields because it selects their slots and contexts,
// and the coordinates come last. Prediction state is updated with the value just coded, in the
// same order on both sides.
template <class Side>
void PointCoreV2<Side>::code(typename Side::Item item) {
  LegacyPoint p = last;
  if constexpr (Side::encoding) p.load(item);

  uint32_t changed = 0;
  if constexpr (Side::encoding) {
    // The encoder takes the slot from the new returns byte, the one the decoder will have when it
    // looks up the intensity. Returns and intensity have swapped bits against version 1.
    const uint32_t m = return_slot_table[(p.returns >> 3) & 7][p.returns & 7];
    changed = (p.returns != last.returns) << 5 | (p.intensity != last_intensities[m]) << 4 |
              (p.classification != last.classification) << 3 | (p.scan_angle != last.scan_angle) << 2 |
              (p.user_data != last.user_data) << 1 | (p.point_source != last.point_source);
  }
  changed = side.symbol(changed_model.get(), changed);

  if (changed & 32)
    p.returns = static_cast<uint8_t>(side.symbol(returns_models.get(side, last.returns), p.returns));
  // A returns byte of 17 gives n = 2 and r = 1, hence slot m = 1 and height slot l = 1.
  const uint32_t n = (p.returns >> 3) & 7;
  const uint32_t r = p.returns & 7;
  const uint32_t m = return_slot_table[n][r];
  const uint32_t l = height_slot_table[n][r];

  if (changed & 16) {
    p.intensity =
        static_cast<uint16_t>(side.integer(ic_intensity, last_intensities[m], p.intensity, std::min(m, 3u)));
    last_intensities[m] = p.intensity;
  } else {
    // The copy from last holds the previous record's intensity, which may belong to another slot,
    // so it must be replaced here.
    p.intensity = last_intensities[m];
  }
  if (changed & 8) {
    p.classification =
        static_cast<uint8_t>(side.symbol(class_models.get(side, last.classification), p.classification));
  }
  if (changed & 4) {
    // The difference is coded modulo 256: from 250 to 4 it is 10, and 250 + 10 wraps back to 4.
    const uint32_t diff = side.symbol(scan_angle_models[(p.returns >> 6) & 1].get(),
                                      static_cast<uint8_t>(p.scan_angle - last.scan_angle));
    p.scan_angle = static_cast<uint8_t>(last.scan_angle + diff);
  }
  if (changed & 2) {
    p.user_data = static_cast<uint8_t>(side.symbol(user_data_models.get(side, last.user_data), p.user_data));
  }
  if (changed & 1) {
    p.point_source =
        static_cast<uint16_t>(side.integer(ic_point_source, last.point_source, p.point_source, 0));
  }

  // Records with a single return use the odd contexts below and the others the even ones.
  const uint32_t single = n == 1 ? 1 : 0;
  int32_t median = x_medians[m].get();
  int32_t diff = side.integer(ic_dx, median, wrap_sub(p.x, last.x), single);
  p.x = wrap_add(last.x, diff);
  x_medians[m].add(diff);
  const uint32_t kx = ic_dx.last_magnitude;

  median = y_medians[m].get();
  // Clearing the lowest bit of kx leaves room for single. With kx = 7 the context is 6, or 7 for a
  // single return; the highest is 21, which fits the 22 contexts of ic_dy.
  diff = side.integer(ic_dy, median, wrap_sub(p.y, last.y), single + (kx < 20 ? kx & ~1u : 20));
  p.y = wrap_add(last.y, diff);
  y_medians[m].add(diff);

  const uint32_t k = (kx + ic_dy.last_magnitude) / 2;
  // Here the highest context is 18 + 1 = 19, the last of the 20 in ic_z.
  p.z = side.integer(ic_z, last_heights[l], p.z, single + (k < 18 ? k & ~1u : 18));
  last_heights[l] = p.z;

  last = p;
  if constexpr (!Side::encoding) p.store(item);
}

// The template bodies are in this source file, so the types that other files use must be
// instantiated here; another Side needs its own lines.
template class PointCoreV1<EncodeSide>;
template class PointCoreV1<DecodeSide>;
template class PointCoreV2<EncodeSide>;
template class PointCoreV2<DecodeSide>;
