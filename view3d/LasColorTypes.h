// The small types of point colouring: modifier kinds, merge operations and
// colour sources with their texts, the 256-entry colour table and the linear
// map between an absolute and a pixel range.
#pragma once

#include <QString>
#include <array>

#include "Color32.h"

enum TLasColorMod : quint8 { lcmBright, lcmSaturation, lcmColor, lcmOpacity };
constexpr int iLasColorModCount = 4;
extern const std::array<const char*, iLasColorModCount> asLasColorModNames;

enum TLasColorCombine : quint8 {
  lccColorLast,
  lccColorAdd,
  lccColorSub,
  lccColorDiv,
  lccColorModulate,
  lccColorMax,
  lccColorMin,
  lccColorDifference,
  lccColorAverage,
  lccColorExclusion,
  lccColorScreen,
  lccColorDodge,
  lccColorBurn
};
constexpr int iLasColorCombineCount = 13;
extern const std::array<const char*, iLasColorCombineCount> asLasColorCombineNames;

enum TLasColorInput : quint8 { lciPrevious, lciConstant, lciMap };
constexpr int iLasColorInputCount = 3;
extern const std::array<const char*, iLasColorInputCount> asLasColorInputNames;

// Texts to values, compared without regard to case. An unknown modifier kind
// or input raises EOwnUnexpected "invalid LCM: " / "invalid LCI: " + text; an
// unknown combine text logs "invalid LCC string [text]" and raises EAbort.
TLasColorMod eLcmFromStrF(const QString& s);
TLasColorInput eLciFromStrF(const QString& s);
TLasColorCombine eLccFromStrF(const QString& s);

// One entry of a colour table; a switched-off entry yields transparent black.
struct TLasColorEntry {
  bool fActive = false;
  TColor32 xC32 = 0;
  QString sName;  // description of the map entry it came from

  void C32P(TColor32 c) {
    xC32 = c;
    fActive = true;
  }
  TColor32 xC32F() const { return fActive ? xC32 : 0; }
  bool operator==(const TLasColorEntry&) const = default;
};
using TLasColorArray = std::array<TLasColorEntry, 256>;
using PLasColorArray = TLasColorArray*;
using TLasModArray = std::array<uint8_t, 256>;

// A linear map between an absolute range A and a pixel range P (which may run
// backwards). Whole-number results round halves to even.
struct TVisualMap {
  double dAMin = 0, dAMax = 0, dPMin = 0, dPMax = 0;
  bool fInverted = false;

  // The two values in ascending order; equal values leave the range unchanged.
  void AMinMaxSetP(double dMin, double dMax);
  void PMinMaxSetP(double dMin, double dMax);
  double ARange() const { return dAMax - dAMin; }
  double PRange() const { return dPMax - dPMin; }
  int64_t iPRange() const;
  int64_t iPMin() const { return static_cast<int64_t>(dPMin); }
  int64_t iPMax() const { return static_cast<int64_t>(dPMax); }
  double A2P(double dAbsolute) const;
  int64_t iA2P(double dAbsolute) const;
  double P2A(double dPixel) const;
  double dASliceF(int iParts, int iPos) const;
  double dPSliceF(int iParts, int iPos) const;
  double dAperPF() const;
  double dPPos0To1F(double dPPos) const;
  bool fInPRangeF(int64_t iPValue) const { return dPMin <= iPValue && iPValue <= dPMax; }
};

// A merge of an item's colour x with the previous colour y.
using TBlendReg = TColor32 (*)(TColor32 x, TColor32 y);
// The merge of a combine mode; none for lccColorLast. A value outside the
// enumeration logs "invalid color combine: " + number and gives none.
// Red, green and blue are merged; the result keeps x's alpha, so merging two
// opaque colours never hides a point.
TBlendReg pProcBlendOfF(TLasColorCombine eLcc);
