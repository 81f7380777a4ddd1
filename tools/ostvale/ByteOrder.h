// Little- and big-endian packing of the binary formats' numbers.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace ostvale {

template <class T>
T byte_swapped(T value) {
  unsigned char b[sizeof(T)];
  std::memcpy(b, &value, sizeof(T));
  for (size_t i = 0; i < sizeof(T) / 2; i++) std::swap(b[i], b[sizeof(T) - 1 - i]);
  std::memcpy(&value, b, sizeof(T));
  return value;
}

// Reads a T stored at p in little-endian (big false) or big-endian order.
template <class T>
T load(const unsigned char* p, bool big = false) {
  T value;
  std::memcpy(&value, p, sizeof(T));
  return big ? byte_swapped(value) : value;
}

template <class T>
void store(unsigned char* p, T value, bool big = false) {
  if (big) value = byte_swapped(value);
  std::memcpy(p, &value, sizeof(T));
}

static_assert(std::endian::native == std::endian::little, "the formats are read on a little-endian host");

}  // namespace ostvale
