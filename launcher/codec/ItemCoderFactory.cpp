#include "ItemCoderFactory.h"

#include <type_traits>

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

}  // namespace

std::unique_ptr<ItemReader> make_coded_reader(const LazItem& item, ArithDecoder* decoder, uint32_t) {
  return make_coded<CodedItemReader, ItemReader>(item, decoder);
}

std::unique_ptr<ItemWriter> make_coded_writer(const LazItem& item, ArithEncoder* encoder) {
  return make_coded<CodedItemWriter, ItemWriter>(item, encoder);
}
