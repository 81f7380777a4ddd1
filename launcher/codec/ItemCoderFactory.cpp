/*
 * Chooses the coder object for one item from its type and version. Types below 10 go through
 * make_coded, which wraps a legacy core for either direction; the others get a layered side, built
 * first and then moved into the reader or writer. requested_layers serves both directions: a
 * reader uses its flags to decide what to decode, a writer just its length. A type and version
 * without a coder gives null, which the caller has to test for.
 */
#include "ItemCoderFactory.h"

#include <vector>

#include "ExtendedItemCoders.h"
#include "LegacyItemCoders.h"

namespace {

// Wrap is CodedItemReader or CodedItemWriter, Base its interface.
template <template <template <class> class> class Wrap, class Base, class Coder>
std::unique_ptr<Base> make_coded(const LazItem& item, Coder* coder) {
  // Just versions 1 and 2 have cores here, so version 0, the uncompressed form, falls through to
  // null. The sizes passed on are the fixed item sizes; extra bytes alone take theirs from the
  // item.
  const uint16_t v = item.version;
  switch (item.type) {
    case LazItemType::point_core:
      if (v == 1) return std::make_unique<Wrap<PointCoreV1>>(coder, 20);
      if (v == 2) return std::make_unique<Wrap<PointCoreV2>>(coder, 20);
      break;
    case LazItemType::gps_time:
      if (v == 1) return std::make_unique<Wrap<GpsTimeV1>>(coder, 8);
      if (v == 2) return std::make_unique<Wrap<GpsTimeV2>>(coder, 8);
      break;
    case LazItemType::rgb:
      if (v == 1) return std::make_unique<Wrap<RgbV1>>(coder, 6);
      if (v == 2) return std::make_unique<Wrap<RgbV2>>(coder, 6);
      break;
    case LazItemType::wave_packet:
      if (v == 1) return std::make_unique<Wrap<WavePacketV1>>(coder, 29);
      break;
    case LazItemType::extra_bytes:
      if (item.size == 0) break;
      if (v == 1) return std::make_unique<Wrap<BytesV1>>(coder, item.size);
      if (v == 2) return std::make_unique<Wrap<BytesV2>>(coder, item.size);
      break;
    default:
      break;
  }
  return nullptr;
}

// Type numbers from 10 up are the extended items, which are coded in layers.
bool is_layered(const LazItem& item) {
  return static_cast<uint32_t>(item.type) >= 10;
}

// The layers a decompress-selective mask asks for, by item type: the core
// point's returns-and-XY layer always, then Z to GPS time by bits 0 to 7;
// colour bit 8, NIR bit 9, wave packet bit 10; extra byte i bit 16 + i, and
// every extra byte from the 17th on.
std::vector<bool> requested_layers(const LazItem& item, uint32_t mask) {
  auto bit = [mask](uint32_t b) { return ((mask >> b) & 1) != 0; };
  switch (item.type) {
    case LazItemType::point_extended: {
      // Layer 0 has no mask bit, so layer i takes bit i - 1 and the list has nine entries. Its
      // order must match the layer numbers the point core uses.
      std::vector<bool> layers{true};
      for (uint32_t b = 0; b < 8; b++) layers.push_back(bit(b));
      return layers;
    }
    case LazItemType::rgb_extended:
      return {bit(8)};
    case LazItemType::rgb_nir_extended:
      return {bit(8), bit(9)};
    case LazItemType::wave_packet_extended:
      return {bit(10)};
    default: {
      std::vector<bool> layers(item.size);
      // One layer per byte. The test of i comes first because from i = 16 on the shift would reach
      // 32, which is undefined for a 32-bit mask.
      for (uint32_t i = 0; i < item.size; i++) layers[i] = i >= 16 || bit(16 + i);
      return layers;
    }
  }
}

}  // namespace

std::unique_ptr<ItemReader> make_coded_reader(const LazItem& item, ArithDecoder* decoder, uint32_t mask,
                                              const LayeredChunkBounds* bounds) {
  if (!is_layered(item)) return make_coded<CodedItemReader, ItemReader>(item, decoder);
  // Versions 2 and 3 read alike.
  const uint32_t v = item.version == 2 ? 3 : item.version;
  if (v != 3 && v != 4) return nullptr;
  LayeredDecodeSide side(decoder, requested_layers(item, mask), bounds);
  switch (item.type) {
    case LazItemType::point_extended:
      return std::make_unique<ItemReader_extended_point>(std::move(side), v);
    case LazItemType::rgb_extended:
      return std::make_unique<ItemReader_extended_rgb>(std::move(side), v, false);
    case LazItemType::rgb_nir_extended:
      return std::make_unique<ItemReader_extended_rgb>(std::move(side), v, true);
    case LazItemType::wave_packet_extended:
      // This tests item.version, as v has already been raised from 2 to 3. Wave packets are the
      // one extended type that has no version 2.
      if (item.version == 2) return nullptr;
      return std::make_unique<ItemReader_extended_wave_packet>(std::move(side), v);
    case LazItemType::extra_bytes_extended:
      if (item.size == 0) return nullptr;
      return std::make_unique<ItemReader_extended_bytes>(std::move(side), item.size, v);
    default:
      return nullptr;
  }
}

std::unique_ptr<ItemWriter> make_coded_writer(const LazItem& item, ArithEncoder* encoder) {
  if (!is_layered(item)) return make_coded<CodedItemWriter, ItemWriter>(item, encoder);
  // Unlike the reader, the writer does not map version 2 to 3: it produces versions 3 and 4 and
  // refuses the rest.
  const uint32_t v = item.version;
  if (v != 3 && v != 4) return nullptr;
  // The mask has no influence on the number of layers, so 0 serves: 9 for the point, 1 or 2 for
  // colour, 1 for a wave packet, one per extra byte.
  const uint32_t layer_count = static_cast<uint32_t>(requested_layers(item, 0).size());
  LayeredEncodeSide side(encoder, layer_count);
  switch (item.type) {
    case LazItemType::point_extended:
      return std::make_unique<ItemWriter_extended_point>(std::move(side), v);
    case LazItemType::rgb_extended:
      return std::make_unique<ItemWriter_extended_rgb>(std::move(side), v, false);
    case LazItemType::rgb_nir_extended:
      return std::make_unique<ItemWriter_extended_rgb>(std::move(side), v, true);
    case LazItemType::wave_packet_extended:
      return std::make_unique<ItemWriter_extended_wave_packet>(std::move(side), v);
    case LazItemType::extra_bytes_extended:
      if (item.size == 0) return nullptr;
      return std::make_unique<ItemWriter_extended_bytes>(std::move(side), item.size, v);
    default:
      return nullptr;
  }
}
