// The 32-bit colour of points and colour maps: alpha in the high byte, then
// red, green and blue in the low byte (0xAARRGGBB).
#pragma once

#include <cstdint>

using TColor32 = uint32_t;

constexpr TColor32 xColor32F(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return (TColor32{a} << 24) | (TColor32{r} << 16) | (TColor32{g} << 8) | TColor32{b};
}
constexpr uint8_t bAlphaF(TColor32 c) {
  return static_cast<uint8_t>(c >> 24);
}
constexpr uint8_t bRedF(TColor32 c) {
  return static_cast<uint8_t>(c >> 16);
}
constexpr uint8_t bGreenF(TColor32 c) {
  return static_cast<uint8_t>(c >> 8);
}
constexpr uint8_t bBlueF(TColor32 c) {
  return static_cast<uint8_t>(c);
}
