/*
 * Turns numbers into colours by way of a list of entries, each a value with its colour.
 * TColorMap32List::xMapF finds the two entries around a number and, by the list's mode, takes one
 * of their colours, mixes them in HSL through TColorMap32, or picks from a ramp kept in the lower
 * entry. The entries have to be in rising order, which SortP brings about. Drawing and xMapiF go
 * through the same xMapF, so a legend matches the data.
 */
#include "KqVclGr32.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "KqConsole.h"
#include "KqNumbers.h"

namespace {

struct THslD {
  double h = 0, s = 0, l = 0;  // each 0..1
};

// The standard HSL model on doubles 0..1.
THslD xHslOfF(TColor32 c) {
  const double r = bRedF(c) / 255.0, g = bGreenF(c) / 255.0, b = bBlueF(c) / 255.0;
  const double dMax = std::max({r, g, b}), dMin = std::min({r, g, b});
  THslD x;
  x.l = (dMax + dMin) / 2;
  // Greys leave here with hue and saturation 0, before the divisions by d.
  if (dMax == dMin) return x;
  const double d = dMax - dMin;
  x.s = x.l < 0.5 ? d / (dMax + dMin) : d / (2 - dMax - dMin);
  if (r == dMax)
    x.h = (g - b) / d;
  else if (g == dMax)
    x.h = (b - r) / d + 2;
  else
    x.h = (r - g) / d + 4;
  // The hue was counted in sixths of the circle and can be negative when red is highest: magenta
  // gives -1, then -1/6, then 5/6.
  x.h /= 6;
  if (x.h < 0) x.h += 1;
  return x;
}

// Back to bytes, each rounded to the nearest whole number; alpha 255.
TColor32 xColorOfHslF(const THslD& x) {
  auto byteF = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v * 255), 0L, 255L)); };
  if (x.s == 0) {
    const uint8_t v = byteF(x.l);
    return xColor32F(255, v, v, v);
  }
  // m2 is the highest channel and m1 the lowest; channelF places each channel between them by its
  // distance from the hue.
  const double m2 = x.l <= 0.5 ? x.l * (1 + x.s) : x.l + x.s - x.l * x.s;
  const double m1 = 2 * x.l - m2;
  auto channelF = [&](double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return m1 + (m2 - m1) * 6 * t;
    if (t < 0.5) return m2;
    if (t < 2.0 / 3) return m1 + (m2 - m1) * (2.0 / 3 - t) * 6;
    return m1;
  };
  return xColor32F(255, byteF(channelF(x.h + 1.0 / 3)), byteF(channelF(x.h)), byteF(channelF(x.h - 1.0 / 3)));
}

}  // namespace

THsl32 xHsl32OfF(TColor32 c) {
  const THslD x = xHslOfF(c);
  auto byteF = [](double v) { return static_cast<uint8_t>(std::clamp<int64_t>(Round(v * 255), 0, 255)); };
  // Lightness is halved in whole numbers and cut: pure red gives (255 + 0) / 2 = 127.
  const int iL = (std::max({bRedF(c), bGreenF(c), bBlueF(c)}) + std::min({bRedF(c), bGreenF(c), bBlueF(c)})) / 2;
  return {byteF(x.h), byteF(x.s), static_cast<uint8_t>(iL)};
}

TColor32 xColor32OfHslF(THsl32 x, uint8_t bAlpha) {
  return (xColorOfHslF({x.h / 255.0, x.s / 255.0, x.l / 255.0}) & 0x00FFFFFF) | (TColor32{bAlpha} << 24);
}

TColor32 TColorMap32Item::xMapF(double d, double dValNext) const {
  if (axAoc.isEmpty()) return xC32;
  // With 20 colours the middle of the range gives index 10. At dValNext the index would be 20, so
  // it is clamped to 19, and a range of zero width, which gives no finite number, takes the first
  // colour.
  const double dIdx = std::floor(axAoc.size() * (d - dVal) / (dValNext - dVal));
  const qsizetype i = std::isfinite(dIdx) ? static_cast<qsizetype>(std::clamp<double>(dIdx, 0, axAoc.size() - 1)) : 0;
  return axAoc[i];
}

void TColorMap32::AMinMaxSetP(double a, double b) {
  // Equal bounds are ignored and the earlier range stays.
  if (a == b) return;
  dAMin = std::min(a, b);
  dAMax = std::max(a, b);
}

// The hue runs straight between its two numbers, not the shorter way round the circle. The result
// is opaque whatever alpha the ends have.
TColor32 TColorMap32::xMapF(double d) const {
  const THslD a = xHslOfF(xColorFrom), b = xHslOfF(xColorTo);
  const double t = dAMax == dAMin ? 0 : (d - dAMin) / (dAMax - dAMin);
  auto mixF = [&](double va, double vb) { return dAMax == dAMin ? 0 : va + t * (vb - va); };
  return xColorOfHslF({mixF(a.h, b.h), mixF(a.s, b.s), mixF(a.l, b.l)});
}

void TColorMap32List::SortP() {
  std::stable_sort(begin(), end(), xCompare);
}

double TColorMap32List::dValMinF() const {
  return isEmpty() ? 0 : first().dVal;
}

double TColorMap32List::dValMaxF() const {
  return isEmpty() ? 0 : last().dVal;
}

TColorMap32List& TColorMap32List::xDefaultF() {
  // Built at the first call and shared: a change through the reference shows for every later
  // caller, so take a copy with xInstanceNewF to alter it.
  static TColorMap32List* xDefault = [] {
    static TColorMap32List x;
    x.sName = QStringLiteral("Default internal");
    x.iBlendSteps = 20;
    x.eColorMapMode = cmmLinear;
    x.append({0.0, xColor32F(0xFF, 0xFF, 0x33, 0x33), QStringLiteral("Default")});
    x.append({1.0, xColor32F(0xFF, 0xFF, 0x33, 0x3F), QStringLiteral("Default")});
    x.SortP();
    return &x;
  }();
  return *xDefault;
}

std::unique_ptr<TColorMap32List> TColorMap32List::xInstanceNewF() const {
  return std::make_unique<TColorMap32List>(*this);
}

// An exact hit gives the entry's own colour. Numbers below the first entry, and NaN, take the
// first colour, numbers above the last entry the last.
TColor32 TColorMap32List::xMapF(double d) {
  AssertP(!isEmpty(), QStringLiteral("No color map entries defined"), false);
  for (qsizetype i = 0; i < size(); ++i) {
    const TColorMap32Item& x = at(i);
    if (x.dVal == d) return x.xC32;
    if (x.dVal < d) continue;
    if (i == 0) return x.xC32;
    switch (eColorMapMode) {
      case cmmLinear: {
        TColorMap32 xLin;
        xLin.AMinMaxSetP(at(i - 1).dVal, x.dVal);
        xLin.xColorFrom = at(i - 1).xC32;
        xLin.xColorTo = x.xC32;
        return xLin.xMapF(d);
      }
      case cmmBlend: {
        // The ramp is made at first use and kept in the lower entry, so this method cannot be
        // const. The upper entry is read anew with at(i), as the non-const access may detach the
        // list and leave x pointing to the old data.
        TColorMap32Item& xPrev = (*this)[i - 1];
        if (xPrev.axAoc.isEmpty()) xPrev.axAoc = xColor32RampF(xPrev.xC32, at(i).xC32, iBlendSteps & 0xFF);
        return xPrev.xMapF(d, at(i).dVal);
      }
      case cmmFloor:
        return at(i - 1).xC32;
      case cmmCeil:
        return x.xC32;
    }
  }
  return last().xC32;
}

TColorMap32Item TColorMap32List::xMapiF(double d) {
  const TColor32 xC = xMapF(d);
  for (qsizetype i = 0; i < size(); ++i) {
    const TColorMap32Item& x = at(i);
    if (x.dVal == d || (i == 0 && x.dVal > d)) return x;
    if (x.dVal < d) continue;
    switch (eColorMapMode) {
      case cmmLinear:
      case cmmBlend: {
        // The caller gets the lower entry's description with the mixed colour; the list itself
        // keeps its colour.
        TColorMap32Item xCopy = at(i - 1);
        xCopy.xC32 = xC;
        return xCopy;
      }
      case cmmFloor:
        return at(i - 1);
      case cmmCeil:
        return x;
    }
  }
  return last();
}

void TColorMap32List::DrawP(QPainter* xCanvas, const QRect& r) {
  if (!xCanvas || isEmpty()) return;
  if (size() == 1) {
    xCanvas->fillRect(r, QColor(bRedF(first().xC32), bGreenF(first().xC32), bBlueF(first().xC32)));
    return;
  }
  // Each pair of neighbours gets the same width, however far apart their values are: 100 pixels
  // and 6 entries give 5 parts of 20, each drawn 19 wide.
  const int w = r.width() / static_cast<int>(size() - 1);
  int x = r.left();
  for (qsizetype i = 0; i + 1 < size(); ++i) {
    DrawStepsP(i, *xCanvas, QRect(x, r.top(), w - 1, r.height()));
    x += w;
  }
}

void TColorMap32List::DrawStepsP(qsizetype iA, QPainter& xCanvas, const QRect& r) {
  auto fillF = [&](const QRect& xCell, TColor32 c) {
    xCanvas.fillRect(xCell, QColor(bRedF(c), bGreenF(c), bBlueF(c)));  // the brush has no alpha
  };
  const double dA = at(iA).dVal, dB = at(iA + 1).dVal;
  if (r.width() <= 4) {
    fillF(r, at(iA).xC32);
    return;
  }
  // A part 19 wide has steps of 2 pixels, 9 of them; widths above 4 give at least two steps, so
  // dStep never divides by zero.
  const int s = r.width() > 15 ? r.width() / 8 : 2;
  const int n = r.width() / s;
  const double dStep = (dB - dA) / n;
  for (int k = 0; k < n; ++k) fillF(QRect(r.left() + k * s, r.top(), s, r.height()), xMapF(dA + k * dStep));
}

TColor32 xColor32MixF(TColor32 c1, TColor32 c2, int n, int i) {
  // Both ways out return alpha 0; xColor32RampF adds its own.
  if (n <= 0) return c1 & 0x00FFFFFF;
  auto mixF = [&](uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(std::clamp(((n - i) * a + i * b) / n, 0, 255));
  };
  return xColor32F(0, mixF(bRedF(c1), bRedF(c2)), mixF(bGreenF(c1), bGreenF(c2)), mixF(bBlueF(c1), bBlueF(c2)));
}

QList<TColor32> xColor32RampF(TColor32 c1, TColor32 c2, int n) {
  // A ramp has at least its two ends. With n = 5 a channel going from 0 to 255 has 63 at i = 1,
  // that is 255 / 4 cut.
  if (n < 3) n = 2;
  QList<TColor32> ax(n);
  ax[0] = c1;
  ax[n - 1] = c2;
  for (int i = 1; i <= n - 2; ++i) {
    // The inner colours are as opaque as their ends: a point drawn with alpha 0 is hidden.
    const int iAlpha = ((n - 1 - i) * bAlphaF(c1) + i * bAlphaF(c2)) / (n - 1);
    ax[i] = xColor32MixF(c1, c2, n - 1, i) | (TColor32(iAlpha) << 24);
  }
  return ax;
}

QString sColor32HexF(TColor32 c, const QString& sSep) {
  auto hexF = [](uint8_t b) { return QString::number(b, 16).toUpper().rightJustified(2, u'0'); };
  return hexF(bRedF(c)) + sSep + hexF(bGreenF(c)) + sSep + hexF(bBlueF(c));
}
