#include "ItemCoderFactory.h"

#include <type_traits>

#include "ExtendedItemCoders.h"
#include "LegacyItemCoders.h"

namespace {

// Wrap is CodedItemReader or CodedItemWriter, Base its interface.
template <template <template <class> class> class Wrap, class Base, class Coder>
std::unique_ptr<Base> make_coded(const LazItem& item, Coder* coder) {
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
    default: break;
  }
  return nullptr;
}

bool is_layered(const LazItem& item) { return static_cast<uint32_t>(item.type) >= 10; }

}  // namespace

std::unique_ptr<ItemReader> make_coded_reader(const LazItem& item, ArithDecoder* decoder, uint32_t mask,
                                              const LayeredChunkBounds* bounds) {
  if (!is_layered(item)) return make_coded<CodedItemReader, ItemReader>(item, decoder);
  // Versions 2 and 3 read alike.
  const uint32_t v = item.version == 2 ? 3 : item.version;
  if (v != 3 && v != 4) return nullptr;
  switch (item.type) {
    case LazItemType::point_extended:
      return std::make_unique<ItemReader_extended_point>(decoder, mask, bounds, v);
    case LazItemType::rgb_extended:
      return std::make_unique<ItemReader_extended_rgb>(decoder, mask, bounds, v, false);
    case LazItemType::rgb_nir_extended:
      return std::make_unique<ItemReader_extended_rgb>(decoder, mask, bounds, v, true);
    case LazItemType::wave_packet_extended:
      if (item.version == 2) return nullptr;
      return std::make_unique<ItemReader_extended_wave_packet>(decoder, mask, bounds, v);
    case LazItemType::extra_bytes_extended:
      if (item.size == 0) return nullptr;
      return std::make_unique<ItemReader_extended_bytes>(decoder, item.size, mask, bounds, v);
    default: return nullptr;
  }
}

std::unique_ptr<ItemWriter> make_coded_writer(const LazItem& item, ArithEncoder* encoder) {
  if (!is_layered(item)) return make_coded<CodedItemWriter, ItemWriter>(item, encoder);
  const uint32_t v = item.version;
  if (v != 3 && v != 4) return nullptr;
  switch (item.type) {
    case LazItemType::point_extended: return std::make_unique<ItemWriter_extended_point>(encoder, v);
    case LazItemType::rgb_extended: return std::make_unique<ItemWriter_extended_rgb>(encoder, v, false);
    case LazItemType::rgb_nir_extended: return std::make_unique<ItemWriter_extended_rgb>(encoder, v, true);
    case LazItemType::wave_packet_extended: return std::make_unique<ItemWriter_extended_wave_packet>(encoder, v);
    case LazItemType::extra_bytes_extended:
      if (item.size == 0) return nullptr;
      return std::make_unique<ItemWriter_extended_bytes>(encoder, item.size, v);
    default: return nullptr;
  }
}
