// Extra bytes of the legacy formats: each byte predicted by the same byte of
// the previous record (version 1 integer-coded, version 2 as differences).
#include <cstring>

#include "LegacyItemCoders.h"

template <class Side>
BytesV1<Side>::BytesV1(Side s, uint32_t n) : side(s), size(n), ic_bytes(s.coder, 8, n), last(n) {}

template <class Side>
void BytesV1<Side>::init(const uint8_t* item) {
  ic_bytes.init();
  std::memcpy(last.data(), item, size);
}

template <class Side>
void BytesV1<Side>::code(typename Side::Item item) {
  for (uint32_t i = 0; i < size; i++) {
    uint8_t now = 0;
    if constexpr (Side::encoding) now = item[i];
    // The byte position serves as the coder's context, so each position has its own statistics.
    // Storing the result in last at once is fine, as no later byte of the record depends on it.
    last[i] = static_cast<uint8_t>(side.integer(ic_bytes, last[i], now, i));
  }
  if constexpr (!Side::encoding) std::memcpy(item, last.data(), size);
}

template <class Side>
BytesV2<Side>::BytesV2(Side s, uint32_t n) : side(s), size(n), last(n) {
  // One model per position, created once here; init restarts them without allocating.
  for (uint32_t i = 0; i < n; i++) models.push_back(make_symbol_model(side, 256));
}

template <class Side>
void BytesV2<Side>::init(const uint8_t* item) {
  for (auto& m : models) side.coder->init_symbol_model(m.get());
  std::memcpy(last.data(), item, size);
}

template <class Side>
void BytesV2<Side>::code(typename Side::Item item) {
  for (uint32_t i = 0; i < size; i++) {
    uint8_t diff = 0;
    if constexpr (Side::encoding) diff = static_cast<uint8_t>(item[i] - last[i]);
    // The difference wraps at 256, so a byte going from 250 to 3 is stored as 9 and 250 + 9 gives
    // 3 again. After the loop last holds the whole record, which is what the decoder copies out.
    last[i] = static_cast<uint8_t>(last[i] + side.symbol(models[i].get(), diff));
  }
  if constexpr (!Side::encoding) std::memcpy(item, last.data(), size);
}

template class BytesV1<EncodeSide>;
template class BytesV1<DecodeSide>;
template class BytesV2<EncodeSide>;
template class BytesV2<DecodeSide>;
