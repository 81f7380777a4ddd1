// Wave packet of the extended formats 9 and 10 (item type 13), one layer.
#include <cstring>

#include "CoderArithmetic.h"
#include "ExtendedItemCoders.h"

using namespace coder;

namespace {

// Byte positions in the 29-byte record: one byte of index, eight of offset, four each of size and
// return point, then three four-byte values from 17 to 28. Fields are not aligned, hence the
// access through field and set_field.
enum { index_at = 0, offset_at = 1, size_at = 9, return_point_at = 13, xyz_at = 17 };
constexpr uint32_t layer = 0;

}  // namespace

template <class Side>
void ExtendedWavePacketCore<Side>::init_context(Context& c, const uint8_t* from) {
  if (layers.requested(layer)) {
    using IC = typename Side::IntCoder;
    // The index model stands for the whole group, which is created in one go at the first use of
    // the context and restarted on each call.
    if (!c.index_model) {
      c.index_model = layer_model(layers, layer, 256);
      for (auto& m : c.offset_models) m = layer_model(layers, layer, 4);
      c.ic_offset_diff = std::make_unique<IC>(layers.coder(layer), 32, 1);
      c.ic_packet_size = std::make_unique<IC>(layers.coder(layer), 32, 1);
      c.ic_return_point = std::make_unique<IC>(layers.coder(layer), 32, 1);
      c.ic_xyz = std::make_unique<IC>(layers.coder(layer), 32, 3);
    }
    c.index_model->init();
    for (auto& m : c.offset_models) m->init();
    for (auto* ic :
         {c.ic_offset_diff.get(), c.ic_packet_size.get(), c.ic_return_point.get(), c.ic_xyz.get()}) {
      ic->init();
    }
  }
  // These two steer the choice of model and the prediction of the next offset, so they have to
  // start at the same values on both sides.
  c.last_offset_symbol = 0;
  c.last_offset_diff = 0;
  std::memcpy(c.last, from, 29);
  c.in_use = true;
}

template <class Side>
void ExtendedWavePacketCore<Side>::init(const uint8_t* item, uint32_t& context) {
  for (auto& c : contexts) c.in_use = false;
  current = context & 3;
  init_context(contexts[current], item);
}

template <class Side>
void ExtendedWavePacketCore<Side>::code(typename Side::Item item, uint32_t& context) {
  uint8_t* last = switch_context(
      contexts, current, context, version, [this](Context& c, const uint8_t* from) { init_context(c, from); },
      [](Context& c) { return c.last; });
  // Without the layer the item is the reference's: the chunk's first record
  // (a point read after a seek must not keep an older packet).
  if (!layers.decodes(layer)) {
    if constexpr (!Side::encoding) std::memcpy(item, last, 29);
    return;
  }
  Context& c = contexts[current];
  uint8_t now[29];
  std::memcpy(now, last, 29);
  if constexpr (Side::encoding) {
    std::memcpy(now, item, 29);
    layers.note_change(layer, std::memcmp(now, last, 29) != 0);
  }
  now[index_at] = static_cast<uint8_t>(layers.symbol(layer, c.index_model.get(), now[index_at]));

  const uint64_t last_offset = field<uint64_t>(last, offset_at);
  const uint32_t last_size = field<uint32_t>(last, size_at);
  // Subtracted as unsigned numbers, so the difference wraps instead of overflowing. On the decoder
  // now is still a copy of last, and the result goes unused.
  const int64_t d = static_cast<int64_t>(field<uint64_t>(now, offset_at) - last_offset);
  uint32_t code = 0;
  if constexpr (Side::encoding) {
    // 0 means the same packet, 1 one that starts right behind the last, 2 a difference that fits
    // 32 bits, and 3 a full offset. With a last offset of 1000 and size of 256, an offset of 1256
    // gives 1 and one of 1300 gives 2 with a difference of 300.
    code = d != static_cast<int32_t>(d) ? 3 : d == 0 ? 0 : d == int64_t{last_size} ? 1 : 2;
  }
  // The model depends on the previous symbol, so runs of adjoining packets settle into cheap
  // codes.
  code = layers.symbol(layer, c.offset_models[c.last_offset_symbol].get(), code);
  c.last_offset_symbol = code;
  uint64_t offset = last_offset;
  if (code == 1) {
    offset = last_offset + last_size;
  } else if (code == 2) {
    // Predicted from the last difference coded this way; symbols 0, 1 and 3 in between leave that
    // value alone.
    c.last_offset_diff = layers.integer(*c.ic_offset_diff, c.last_offset_diff, static_cast<int32_t>(d), 0);
    offset = last_offset + static_cast<uint64_t>(int64_t{c.last_offset_diff});
  } else if (code == 3) {
    offset = layers.raw64(layer, field<uint64_t>(now, offset_at));
  }
  set_field(now, offset_at, offset);

  auto code_word = [&](typename Side::IntCoder& ic, int at, uint32_t context_of) {
    // The four-byte fields are coded as integers of their bit pattern, whatever type they hold, so
    // they come back bit for bit. The three last values share one coder but have a context each.
    set_field(now, at, layers.integer(ic, field<int32_t>(last, at), field<int32_t>(now, at), context_of));
  };
  code_word(*c.ic_packet_size, size_at, 0);
  code_word(*c.ic_return_point, return_point_at, 0);
  for (uint32_t i = 0; i < 3; i++) code_word(*c.ic_xyz, xyz_at + 4 * i, i);

  // Stored only at the end, since the fields above are still predicted from last.
  std::memcpy(last, now, 29);
  if constexpr (!Side::encoding) std::memcpy(item, now, 29);
}

template class ExtendedWavePacketCore<LayeredEncodeSide>;
template class ExtendedWavePacketCore<LayeredDecodeSide>;
