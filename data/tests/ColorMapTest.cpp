/*
 * Checks how a colour map turns values into colours: the four lookup modes, the blend ramp kept in
 * an entry, the entry returned for a value, the error of an empty map, the colour helpers and the
 * drawn bar. Most maps come from xMapF, which sorts the entries, and expected colours are exact.
 * The drawing test compares pixels in memory and also saves two pictures beside the program for
 * viewing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <QImage>
#include <QPainter>

#include "KqExceptions.h"
#include "KqVclGr32.h"

namespace {

constexpr TColor32 clRed = 0xFFFF0000, clBlue = 0xFF0000FF, clBlack = 0xFF000000, clWhite = 0xFFFFFFFF;

// A file name in the test program's folder.
QString sBesideProgramF(const char* sName) {
  // Linux resolves this link to the running program, so the folder does not depend on the current
  // directory.
  return QString::fromStdString((std::filesystem::read_symlink("/proc/self/exe").parent_path() / sName).string());
}

TColorMap32List xMapF(TColorMapMode eMode, std::initializer_list<TColorMap32Item> axItems) {
  TColorMap32List x;
  x.eColorMapMode = eMode;
  for (const TColorMap32Item& i : axItems) x.append(i);
  x.SortP();
  return x;
}

TEST(ColorMap, DefaultMap) {
  TColorMap32List& x = TColorMap32List::xDefaultF();
  EXPECT_EQ(&x, &TColorMap32List::xDefaultF());
  EXPECT_EQ(x.sName, "Default internal");
  EXPECT_EQ(x.iBlendSteps, 20);
  EXPECT_EQ(x.eColorMapMode, cmmLinear);
  EXPECT_EQ(x.dValMinF(), 0);
  EXPECT_EQ(x.dValMaxF(), 1);
  EXPECT_EQ(x.xMapF(0), 0xFFFF3333u);
  EXPECT_EQ(x.xMapF(-5), 0xFFFF3333u);
  EXPECT_EQ(x.xMapF(1), 0xFFFF333Fu);
  EXPECT_EQ(x.xMapF(7), 0xFFFF333Fu);
  // Half way the hue has gone directly from 0 to 0.99, not the short way round: cyan-green.
  EXPECT_EQ(x.xMapF(0.5), 0xFF33FFF9u);
}

// Floor takes the entry at or below the value, ceil the one at or above it; values outside the map
// get the nearest end.
TEST(ColorMap, ModesBetweenEntries) {
  struct {
    TColorMapMode eMode;
    double d;
    TColor32 c;
  } const axCases[] = {
      {cmmFloor, 5, clRed},   {cmmFloor, 10, clBlue}, {cmmFloor, 20, clBlue}, {cmmFloor, -1, clRed},
      {cmmCeil, 5, clBlue},   {cmmCeil, -1, clRed},   {cmmCeil, 0, clRed},    {cmmCeil, 20, clBlue},
      {cmmLinear, 0, clRed},  {cmmLinear, 10, clBlue}, {cmmLinear, -1, clRed},
      {cmmLinear, 5, 0xFF00FF00},  // hue 0 to 2/3 half way: green
      {cmmBlend, 5, 0xFF71008D},   // ramp of 10: entry 5 = (4 * red + 5 * blue) div 9, opaque
      {cmmBlend, 11, clBlue},
  };
  for (const auto& c : axCases) {
    // The entries are given in descending order on purpose: the lookups are right only if SortP
    // has ordered them.
    TColorMap32List x = xMapF(c.eMode, {{10, clBlue, "b"}, {0, clRed, "r"}});
    EXPECT_EQ(x.xMapF(c.d), c.c) << int(c.eMode) << " at " << c.d;
  }
}

TEST(ColorMap, BlendRampBuiltOnceAndPicked) {
  TColorMap32List x = xMapF(cmmBlend, {{0, clBlack, ""}, {10, clWhite, ""}});
  // The ramp is built by the first lookup, not when the map is filled.
  EXPECT_TRUE(x[0].axAoc.isEmpty());
  for (int i = 0; i < 10; ++i) {
    // Ten greys span black to white: i = 1 gives 28, i = 9 gives 255. The entries are 10 apart, so
    // the whole part of the value picks the grey and i + 0.99 gives the same one.
    const uint8_t v = static_cast<uint8_t>(i * 255 / 9);
    EXPECT_EQ(x.xMapF(i), xColor32F(255, v, v, v)) << i;
    EXPECT_EQ(x.xMapF(i + 0.99), xColor32F(255, v, v, v)) << i;
  }
  ASSERT_EQ(x[0].axAoc.size(), 10);
  x[0].axAoc[3] = 0xFF123456;  // the kept ramp is used again
  EXPECT_EQ(x.xMapF(3.5), 0xFF123456u);
  const auto xCopy = x.xInstanceNewF();
  // The copy gives the altered colour, so it took over the kept ramp instead of building its own.
  EXPECT_EQ(xCopy->xMapF(3.5), 0xFF123456u);
  EXPECT_EQ(xCopy->eColorMapMode, cmmBlend);
  EXPECT_EQ(xCopy->iBlendSteps, 10);

  x.iBlendSteps = 256 + 4;  // only the low byte counts
  // Without clearing, the kept ramp of 10 colours would be used again and the new step count would
  // have no effect.
  x[0].axAoc.clear();
  x.xMapF(1);
  EXPECT_EQ(x[0].axAoc.size(), 4);
}

TEST(ColorMap, EntryForValue) {
  TColorMap32List x = xMapF(cmmLinear, {{0, clRed, "low"}, {10, clBlue, "high"}, {20, clWhite, "top"}});
  struct {
    TColorMapMode eMode;
    double d;
    const char* sDesc;
    double dVal;
  } const axCases[] = {
      {cmmLinear, -1, "low", 0}, {cmmLinear, 10, "high", 10}, {cmmLinear, 15, "high", 10}, {cmmLinear, 30, "top", 20},
      {cmmBlend, 15, "high", 10}, {cmmFloor, 15, "high", 10}, {cmmCeil, 15, "top", 20},   {cmmCeil, -1, "low", 0},
  };
  for (const auto& c : axCases) {
    x.eColorMapMode = c.eMode;
    const TColorMap32Item i = x.xMapiF(c.d);
    EXPECT_EQ(i.sDesc, c.sDesc) << int(c.eMode) << " at " << c.d;
    EXPECT_EQ(i.dVal, c.dVal);
    // The description and value come from the chosen entry, but the colour must be the one mapped
    // for the value, which between entries can differ from the entry's own.
    EXPECT_EQ(i.xC32, x.xMapF(c.d));
  }
}

TEST(ColorMap, EmptyMap) {
  TColorMap32List x;
  EXPECT_EQ(x.dValMinF(), 0);
  EXPECT_EQ(x.dValMaxF(), 0);
  try {
    x.xMapF(1);
    FAIL() << "no exception";
  } catch (const EOwnUnexpected& e) {
    EXPECT_EQ(e.Message(), "No color map entries defined");
  }
}

TEST(ColorMap, MixRampHex) {
  // One step of two lies half way, so 20 and 40 give 30. The alpha of the result is 0 whatever the
  // inputs hold.
  EXPECT_EQ(xColor32MixF(0xFF204060, 0x80406080, 2, 1), 0x00305070u);
  EXPECT_EQ(xColor32MixF(0xFF204060, 0x80406080, 4, 0), 0x00204060u);
  EXPECT_EQ(xColor32MixF(0xFF204060, 0x80406080, 0, 0), 0x00204060u);  // no division by zero
  for (int n : {0, 1, 2}) EXPECT_EQ(xColor32RampF(clRed, clBlue, n), (QList<TColor32>{clRed, clBlue})) << n;
  EXPECT_EQ(xColor32RampF(0xFF204060, 0xFF406080, 3), (QList<TColor32>{0xFF204060, 0xFF305070, 0xFF406080}));
  // The inner alpha lies between the ends' alpha.
  EXPECT_EQ(xColor32RampF(0x00000000, 0xFF000000, 4)[1], 0x55000000u);
  EXPECT_EQ(sColor32HexF(0x8012AB0F, " "), "12 AB 0F");
  EXPECT_EQ(sColor32HexF(0x00010203, ""), "010203");

  TColorMap32 xLin;
  xLin.AMinMaxSetP(10, 0);
  EXPECT_EQ(xLin.dAMin, 0);
  EXPECT_EQ(xLin.dAMax, 10);
  // An empty range is ignored, so the earlier 10 stays.
  xLin.AMinMaxSetP(3, 3);
  EXPECT_EQ(xLin.dAMax, 10);
}

TEST(ColorMap, DrawBar) {
  QImage xImg(200, 20, QImage::Format_ARGB32);
  xImg.fill(Qt::transparent);
  TColorMap32List x =
      xMapF(cmmFloor, {{0, 0xFFFF0000, ""}, {8, 0xFF00FF00, ""}, {16, 0xFF0000FF, ""}});
  {
    // The inner block ends the painter before the image is saved and read.
    QPainter xP(&xImg);
    x.DrawP(&xP, QRect(0, 0, 200, 20));
    // A null painter must be accepted without a crash.
    x.DrawP(nullptr, QRect(0, 0, 200, 20));
  }
  xImg.save(sBesideProgramF("ColorMapDrawBar.png"));
  // Two segments 100 pixels apart, each 99 pixels wide, in 8 cells of 12 pixels:
  // cell k of segment 1 shows the value k (floor: red), of segment 2 the value 8 + k (green).
  for (int iSeg = 0; iSeg < 2; ++iSeg) {
    const QRgb xExpect = iSeg == 0 ? 0xFFFF0000 : 0xFF00FF00;
    for (int px = 0; px < 96; ++px) EXPECT_EQ(xImg.pixel(iSeg * 100 + px, 10), xExpect) << iSeg << ":" << px;
    // Eight cells of 12 cover 96 pixels; the 4 up to the next segment must keep the transparent
    // fill.
    for (int px = 96; px < 100; ++px) EXPECT_EQ(qAlpha(xImg.pixel(iSeg * 100 + px, 10)), 0) << iSeg << ":" << px;
  }
  // Linear mode: the cells step in 12-pixel blocks.
  x.eColorMapMode = cmmLinear;
  xImg.fill(Qt::transparent);
  {
    QPainter xP(&xImg);
    x.DrawP(&xP, QRect(0, 0, 200, 20));
  }
  xImg.save(sBesideProgramF("ColorMapDrawBarLinear.png"));
  for (int k = 0; k < 8; ++k) {
    const QRgb c = xImg.pixel(k * 12, 5);
    // Opposite ends of the cell, in different rows, must match, which shows one flat colour per
    // cell.
    EXPECT_EQ(xImg.pixel(k * 12 + 11, 19), c) << k;
    EXPECT_EQ(c, x.xMapF(k) | 0xFF000000) << k;
    if (k > 0) {
      EXPECT_NE(c, xImg.pixel(k * 12 - 1, 5)) << k;
    }
  }
  // One entry fills the rectangle.
  TColorMap32List xOne = xMapF(cmmLinear, {{1, 0x80123456, ""}});
  xImg.fill(Qt::transparent);
  {
    QPainter xP(&xImg);
    xOne.DrawP(&xP, QRect(0, 0, 200, 20));
  }
  // The entry's alpha is 0x80, yet the bar is drawn opaque.
  EXPECT_EQ(xImg.pixel(199, 19), 0xFF123456u);
}

}  // namespace
