/*
 * Turns the texts of the colour settings into enum values, merges two ARGB colours channel by
 * channel, and converts between two linear ranges. The name tables are indexed by enum value, so a
 * text's position in its table is its value. Each merge is a small integer formula run through one
 * shared helper that clamps the channels, and pProcBlendOfF hands out the matching function
 * pointer. The conversions of TVisualMap test for a range of zero width before they divide by it.
 */
#include "LasColorTypes.h"

#include <algorithm>

#include "KqConsole.h"
#include "KqExceptions.h"
#include "KqNumbers.h"

// The order must follow the enum, because lookups cast the found position straight to the enum
// type. The colourizer also writes these texts to JSON, so changing one makes stored settings that
// use it unreadable.
const std::array<const char*, iLasColorModCount> asLasColorModNames = {"Bright", "Saturation", "Hue", "Opacity"};
const std::array<const char*, iLasColorCombineCount> asLasColorCombineNames = {
    "Last", "Add",        "Sub",       "Div",    "Modulate", "Max", "Min",
    "Difference", "Average", "Exclusion", "Screen", "Dodge", "Burn"};
const std::array<const char*, iLasColorInputCount> asLasColorInputNames = {"Previous", "Constant", "Map"};

namespace {

template <size_t N>
int iTextIndexF(const std::array<const char*, N>& as, const QString& s) {
  for (size_t i = 0; i < N; ++i)
    if (s.compare(QLatin1String(as[i]), Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

// One channel operation applied to red, green and blue; alpha from x.
template <typename F>
TColor32 xRgbF(TColor32 x, TColor32 y, F f) {
  auto ch = [&](int iShift) -> TColor32 {
    const int v = f(static_cast<int>((x >> iShift) & 0xFF), static_cast<int>((y >> iShift) & 0xFF));
    // Clamping before the shift keeps a negative or too large result out of the neighbouring
    // channels: 10 - 20 gives 0 and 200 + 100 gives 255.
    return static_cast<TColor32>(std::clamp(v, 0, 255)) << iShift;
  };
  return (x & 0xFF000000) | ch(16) | ch(8) | ch(0);
}

TColor32 xAddF(TColor32 x, TColor32 y) {
  return xRgbF(x, y, [](int a, int b) { return a + b; });
}
TColor32 xSubF(TColor32 x, TColor32 y) {
  return xRgbF(x, y, [](int a, int b) { return a - b; });
}
TColor32 xDivF(TColor32 x, TColor32 y) {
  // Divides the previous channel b by the item's own channel a: a = 128, b = 64 gives 128. The
  // test for 0 avoids a division by zero.
  return xRgbF(x, y, [](int a, int b) { return a == 0 ? 255 : b * 256 / a; });
}
TColor32 xModulateF(TColor32 x, TColor32 y) {
  // Adding 128 rounds to nearest. Dividing by 256 instead of 255 means that 255 with 255 gives
  // 254.
  return xRgbF(x, y, [](int a, int b) { return (a * b + 128) / 256; });
}
TColor32 xMaxF(TColor32 x, TColor32 y) {
  return xRgbF(x, y, [](int a, int b) { return std::max(a, b); });
}
TColor32 xMinF(TColor32 x, TColor32 y) {
  return xRgbF(x, y, [](int a, int b) { return std::min(a, b); });
}
TColor32 xDifferenceF(TColor32 x, TColor32 y) {
  return xRgbF(x, y, [](int a, int b) { return std::abs(a - b); });
}
TColor32 xAverageF(TColor32 x, TColor32 y) {
  return xRgbF(x, y, [](int a, int b) { return (a + b) / 2; });
}
TColor32 xExclusionF(TColor32 x, TColor32 y) {
  return xRgbF(x, y, [](int a, int b) { return (a + b - a * b / 128) & 0xFF; });
}
TColor32 xScreenF(TColor32 x, TColor32 y) {
  // Brightens without overflow: 128 with 128 gives 256 - 64 = 192.
  return xRgbF(x, y, [](int a, int b) { return a + b - a * b / 255; });
}
TColor32 xDodgeF(TColor32 x, TColor32 y) {
  // The b == 255 case keeps the divisor above zero, and a == 0 is tested first, so black stays
  // black even over white. Example: a = 64, b = 128 gives 16320 / 127 = 128.
  return xRgbF(x, y, [](int a, int b) { return a == 0 ? 0 : b == 255 ? 255 : a * 255 / (255 - b); });
}
TColor32 xBurnF(TColor32 x, TColor32 y) {
  // The b == 0 case guards the division. Example: a = 200, b = 100 gives 255 - 140 = 115; a = 0, b
  // = 100 gives a negative value that the helper clamps to 0.
  return xRgbF(x, y, [](int a, int b) { return a == 255 ? 255 : b == 0 ? 0 : 255 - (255 - a) * 255 / b; });
}

}  // namespace

TLasColorMod eLcmFromStrF(const QString& s) {
  const int i = iTextIndexF(asLasColorModNames, s);
  if (i < 0) throw EOwnUnexpected(QStringLiteral("invalid LCM: ") + s);
  return static_cast<TLasColorMod>(i);
}

TLasColorInput eLciFromStrF(const QString& s) {
  const int i = iTextIndexF(asLasColorInputNames, s);
  if (i < 0) throw EOwnUnexpected(QStringLiteral("invalid LCI: ") + s);
  return static_cast<TLasColorInput>(i);
}

TLasColorCombine eLccFromStrF(const QString& s) {
  const int i = iTextIndexF(asLasColorCombineNames, s);
  if (i < 0) {
    LogP(QStringLiteral("invalid LCC string [%1]").arg(s), ltWarning);
    throw EAbort();
  }
  return static_cast<TLasColorCombine>(i);
}

void TVisualMap::AMinMaxSetP(double dMin, double dMax) {
  // A zero width can still come from filling the fields directly, so the conversions below test
  // for it themselves.
  if (dMin == dMax) return;
  dAMin = std::min(dMin, dMax);
  dAMax = std::max(dMin, dMax);
}

void TVisualMap::PMinMaxSetP(double dMin, double dMax) {
  if (dMin == dMax) return;
  dPMin = std::min(dMin, dMax);
  dPMax = std::max(dMin, dMax);
}

int64_t TVisualMap::iPRange() const {
  return Round(PRange());
}

double TVisualMap::A2P(double dAbsolute) const {
  // With A of zero width the result is 0, not dPMin, even when P does not contain 0.
  if (ARange() == 0) return 0;
  if (PRange() == 0) return dPMin;
  // Values outside A are extrapolated, not clamped: with A 10..20 and P 0..200, 15 gives 100 and
  // 25 gives 300.
  const double d = (dAbsolute - dAMin) / ARange() * PRange() + dPMin;
  return fInverted ? dPMax - d : d;
}

int64_t TVisualMap::iA2P(double dAbsolute) const {
  return Round(A2P(dAbsolute));
}

double TVisualMap::P2A(double dPixel) const {
  const double x = fInverted ? dPMax - dPixel : dPixel;
  if (PRange() == 0) return dAMin;
  return (x - dPMin) / PRange() * ARange() + dAMin;
}

double TVisualMap::dASliceF(int iParts, int iPos) const {
  // iPos is a slice edge, so iPos == iParts gives dAMax; iParts must not be 0. With A 0..100 in 4
  // parts, position 1 gives 25.
  return dAMin + ARange() / iParts * iPos;
}

double TVisualMap::dPSliceF(int iParts, int iPos) const {
  // An inverted map counts the slices from the other end, and the result is still the lower edge
  // of the slice: with P 0..100 in 4 parts, position 0 gives 75.
  const int p = fInverted ? iParts - iPos - 1 : iPos;
  return dPMin + PRange() / iParts * p;
}

double TVisualMap::dAperPF() const {
  if (PRange() == 0) return 0;
  // The sign is negative for an inverted map, because A falls there as the pixel value grows.
  return fInverted ? -ARange() / PRange() : ARange() / PRange();
}

double TVisualMap::dPPos0To1F(double dPPos) const {
  if (PRange() == 0) return 0;
  return ((fInverted ? dPMax - dPPos : dPPos) - dPMin) / PRange();
}

TBlendReg pProcBlendOfF(TLasColorCombine eLcc) {
  switch (eLcc) {
    // A null pointer makes the item step skip the merge, so the item's own colour replaces the
    // previous one.
    case lccColorLast: return nullptr;
    case lccColorAdd: return xAddF;
    case lccColorSub: return xSubF;
    case lccColorDiv: return xDivF;
    case lccColorModulate: return xModulateF;
    case lccColorMax: return xMaxF;
    case lccColorMin: return xMinF;
    case lccColorDifference: return xDifferenceF;
    case lccColorAverage: return xAverageF;
    case lccColorExclusion: return xExclusionF;
    case lccColorScreen: return xScreenF;
    case lccColorDodge: return xDodgeF;
    case lccColorBurn: return xBurnF;
  }
  LogP(QStringLiteral("invalid color combine: %1").arg(static_cast<int>(eLcc)), ltWarning);
  return nullptr;
}
