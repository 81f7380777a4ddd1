// Colour maps: an ordered list of values with colours that turns a number
// (a height, an intensity, a class) into a colour, by interpolation in hue,
// saturation and lightness, through a ramp of blended colours, or as the
// colour of the entry below or above; and the colour mix, ramp and hex text
// routines they use.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <memory>

#include "Color32.h"

class QPainter;

// Stored in the database as 0 to 3.
enum TColorMapMode : quint8 { cmmLinear, cmmBlend, cmmFloor, cmmCeil };

struct TColorMap32Item {
  TColorMap32Item() = default;
  TColorMap32Item(double dValIn, TColor32 xC32In, const QString& sDescIn)
      : dVal(dValIn), xC32(xC32In), sDesc(sDescIn) {}

  double dVal = 0;
  TColor32 xC32 = 0;
  QString sDesc;
  QList<TColor32> axAoc;  // ramp to the next entry (blend mode), empty until needed

  // The ramp colour for d between this entry's value and the next one's.
  TColor32 xMapF(double d, double dValNext) const;
};

// Linear interpolation between two colours in hue, saturation and lightness.
struct TColorMap32 {
  double dAMin = 0;
  double dAMax = 0;
  TColor32 xColorFrom = 0;
  TColor32 xColorTo = 0;

  // The smaller value becomes the minimum; equal values change nothing.
  void AMinMaxSetP(double a, double b);
  // Hue, saturation and lightness (doubles 0..1) interpolated at d; hue
  // directly, not the shorter way round; alpha 255.
  TColor32 xMapF(double d) const;
};

// The entries are expected in ascending order of their values (SortP).
class TColorMap32List : public QList<TColorMap32Item> {
 public:
  // Orders entries by value (exact comparison).
  struct TCompare {
    bool operator()(const TColorMap32Item& a, const TColorMap32Item& b) const { return a.dVal < b.dVal; }
  };

  TColorMap32List() = default;
  virtual ~TColorMap32List() = default;

  TCompare xCompare;
  int iBlendSteps = 10;  // colours of a ramp between two entries (low byte used)
  QString sName;         // the key in the database
  QString sDesc;
  TColorMapMode eColorMapMode = cmmLinear;

  void SortP();
  // The first and the last entry's value; 0 for an empty map.
  double dValMinF() const;
  double dValMaxF() const;
  // The built-in map "Default internal".
  static TColorMap32List& xDefaultF();
  // A copy with all entries (ramps included) and settings.
  std::unique_ptr<TColorMap32List> xInstanceNewF() const;
  // The colour of a value; EOwnUnexpected for an empty map. Blend mode builds
  // and keeps the ramp of the entry below d on first use.
  TColor32 xMapF(double d);
  // The entry that stands for d, with the colour xMapF gives.
  TColorMap32Item xMapiF(double d);
  // Paints the map as a horizontal bar into r.
  void DrawP(QPainter* xCanvas, const QRect& r);

 private:
  void DrawStepsP(qsizetype iA, QPainter& xCanvas, const QRect& r);
};

// Hue, saturation and lightness scaled to 0..255: the standard HSL model, hue
// and saturation rounded to the nearest byte (halves to even), lightness
// (largest + smallest channel) div 2; so 255,0,0 gives 0,255,127. The way
// back rounds each channel to the nearest byte. The one conversion of the
// colour maps, the colourizers and the colour pickers.
struct THsl32 {
  uint8_t h = 0, s = 0, l = 0;
  bool operator==(const THsl32&) const = default;
};
THsl32 xHsl32OfF(TColor32 c);
TColor32 xColor32OfHslF(THsl32 x, uint8_t bAlpha = 255);

// Per channel ((n - i) * c1 + i * c2) div n, at most 255; alpha 0.
TColor32 xColor32MixF(TColor32 c1, TColor32 c2, int n, int i);
// n colours (at least 2) from c1 to c2; the inner ones are mixed, their alpha
// interpolated between the ends' alpha.
QList<TColor32> xColor32RampF(TColor32 c1, TColor32 c2, int n);
// Red, green and blue as two upper-case hex digits each, joined by sSep.
QString sColor32HexF(TColor32 c, const QString& sSep);
