// Wave packet descriptor of the legacy formats 4 and 5 (version 1).
#include <cstring>

#include "CoderArithmetic.h"
#include "LegacyItemCoders.h"

using namespace coder;

namespace {

// Offsets inside the 29-byte item.
enum { index_at = 0, offset_at = 1, size_at = 9, return_point_at = 13, xyz_at = 17 };

}  // namespace

template <class Side>
WavePacketV1<Side>::WavePacketV1(Side s, uint32_t)
    : side(s),
      ic_offset_diff(s.coder, 32, 1),
      ic_packet_size(s.coder, 32, 1),
      ic_return_point(s.coder, 32, 1),
      ic_xyz(s.coder, 32, 3),
      index_model(make_symbol_model(side, 256)) {
  for (auto& m : offset_case_models) m = make_symbol_model(side, 4);
}

template <class Side>
void WavePacketV1<Side>::init(const uint8_t* item) {
  // last_offset_case selects the model for the next case symbol, so encoder and decoder must both
  // restart from 0.
  last_offset_diff = 0;
  last_offset_case = 0;
  side.coder->init_symbol_model(index_model.get());
  for (auto& m : offset_case_models) side.coder->init_symbol_model(m.get());
  for (auto* ic : {&ic_offset_diff, &ic_packet_size, &ic_return_point, &ic_xyz}) ic->init();
  std::memcpy(last, item, 29);
}

template <class Side>
void WavePacketV1<Side>::code(typename Side::Item item) {
  uint8_t now[29];
  std::memcpy(now, last, 29);
  if constexpr (Side::encoding) std::memcpy(now, item, 29);

  now[index_at] = static_cast<uint8_t>(side.symbol(index_model.get(), now[index_at]));

  const uint64_t last_offset = field<uint64_t>(last, offset_at);
  const uint32_t last_size = field<uint32_t>(last, size_at);
  // Unsigned subtraction seen as signed: a step back from 1000 to 900 gives -100.
  const int64_t d = static_cast<int64_t>(field<uint64_t>(now, offset_at) - last_offset);
  uint32_t offset_case = 0;
  if constexpr (Side::encoding) {
    const bool fits = d == static_cast<int32_t>(d);
    // 0 is the same offset, 1 the position right after the last packet, 2 another step that fits
    // 32 bits, 3 a full offset. After offset 1000 with size 256, offset 1000 gives 0, 1256 gives 1
    // and 900 gives 2.
    offset_case = d == 0 ? 0 : fits && d == static_cast<int64_t>(last_size) ? 1 : fits ? 2 : 3;
  }
  offset_case = side.symbol(offset_case_models[last_offset_case].get(), offset_case);
  last_offset_case = offset_case;
  uint64_t offset = last_offset;
  if (offset_case == 1) {
    offset = last_offset + last_size;
  } else if (offset_case == 2) {
    // Predicted from the last difference coded this way; cases 0, 1 and 3 leave last_offset_diff
    // untouched, which keeps both sides in step.
    last_offset_diff = side.integer(ic_offset_diff, last_offset_diff, static_cast<int32_t>(d), 0);
    // Widening through int64_t extends the sign, so a negative difference steps backwards in the
    // unsigned sum.
    offset = last_offset + static_cast<uint64_t>(static_cast<int64_t>(last_offset_diff));
  } else if (offset_case == 3) {
    offset = side.raw64(field<uint64_t>(now, offset_at));
  }
  set_field(now, offset_at, offset);

  // Each word is coded as a 32-bit integer, whatever it represents, and predicted from the same
  // word of the last item.
  auto code_word = [&](typename Side::IntCoder& ic, int at, uint32_t context) {
    set_field(now, at, side.integer(ic, field<int32_t>(last, at), field<int32_t>(now, at), context));
  };
  code_word(ic_packet_size, size_at, 0);
  code_word(ic_return_point, return_point_at, 0);
  // Every axis uses its own context, matching the 3 given to ic_xyz.
  for (uint32_t i = 0; i < 3; i++) code_word(ic_xyz, xyz_at + 4 * i, i);

  std::memcpy(last, now, 29);
  if constexpr (!Side::encoding) std::memcpy(item, now, 29);
}

template class WavePacketV1<EncodeSide>;
template class WavePacketV1<DecodeSide>;
