/*
 * Checks how a chain of colour items turns a LAS point into one colour, along with the text
 * readers, HSL conversion, byte modifiers, blend functions and value mapping it builds on. The
 * usual path is to set the map provider, let ResetP choose a mode and fetch its map, lengthen the
 * chain with CountSetP, derive ranges and tables with LcPrepareP, then ask for point colours. Each
 * item's result is merged with the colour before it. The last tests cover copying, the JSON form
 * and the block path, which has to agree with the point-by-point one. Expected log texts are
 * caught by a TRecordingSink that must exist before the call under test.
 */
#include <gtest/gtest.h>

#include <random>

#include "KqTestSupport.h"
#include "LasColorizer.h"
#include "VennikData.h"

namespace {

// Colours are laid out as 0xAARRGGBB, so both of these are fully opaque.
constexpr TColor32 clRed = 0xFFFF0000, clBlack = 0xFF000000;

// A map from value lo (black) to hi (white) through red, so that neighbouring
// table entries differ.
TColorMap32List xRampF(const QString& sName, double lo, double hi) {
  TColorMap32List x;
  x.sName = sName;
  x.eColorMapMode = cmmLinear;
  x.append({lo, 0xFF000000, QStringLiteral("low")});
  // For the range 0..255 the middle lies at 127.5, so no whole input value hits pure red exactly.
  x.append({(lo + hi) / 2, 0xFFFF0000, QStringLiteral("mid")});
  x.append({hi, 0xFFFFFFFF, QStringLiteral("high")});
  return x;
}

// A provider that answers every name with a ramp over 0..255.
struct TMaps {
  // Colourizer items keep a pointer to this map, not a copy, so the TMaps object has to outlive
  // the colourizers it serves. The tests declare it first for that reason.
  TColorMap32List xRamp = xRampF(QStringLiteral("Ramp"), 0, 255);
  QStringList xAsked;
  TOnColorMapByName xProviderF() {
    // Captures this, so the TMaps object must stay where it is while a colourizer holds the
    // provider. Whatever name is asked for, the same ramp is handed out and the name is noted in
    // xAsked.
    return [this](TLasColorizerItem*, const QString& sName, TColorMap32List*& x) {
      xAsked << sName;
      x = &xRamp;
    };
  }
};

TLasPnt xPntF(int32_t x, uint8_t bClass) {
  TLasPnt p;
  p.X = x;
  p.bClassification = bClass;
  return p;
}

TEST(LasColorTexts, ReadIgnoringCaseAndRejectUnknown) {
  EXPECT_EQ(eLcmFromStrF(QStringLiteral("hue")), lcmColor);
  EXPECT_EQ(eLciFromStrF(QStringLiteral("MAP")), lciMap);
  EXPECT_EQ(eLccFromStrF(QStringLiteral("exclusion")), lccColorExclusion);
  // The accepted texts are not the enumerator names: lcmColor is read from "hue", while "Color" is
  // unknown.
  EXPECT_THROW(eLcmFromStrF(QStringLiteral("Color")), EOwnUnexpected);
  EXPECT_THROW(eLciFromStrF(QString()), EOwnUnexpected);
  // The combine reader fails differently from the two above: it throws EAbort and puts the reason
  // in the log, so the sink has to be in place first.
  TRecordingSink xSink;
  EXPECT_THROW(eLccFromStrF(QStringLiteral("Blend")), EAbort);
  EXPECT_TRUE(xSink.xTexts().contains(QStringLiteral("invalid LCC string [Blend]")));
}

TEST(LasColorHsl, ByteScaledRoundTrips) {
  struct TCase {
    TColor32 c;
    THsl32 x;
  };
  // Hue, saturation and lightness are each scaled to a byte. Green's 120 degrees become 120 / 360
  // * 255 = 85 and blue's 240 become 170; the half lightness of a pure colour, 127.5, is cut to
  // 127.
  for (const TCase& t : {TCase{0xFFFF0000, {0, 255, 127}}, TCase{0xFF00FF00, {85, 255, 127}},
                         TCase{0xFF0000FF, {170, 255, 127}}, TCase{0xFF808080, {0, 0, 128}},
                         TCase{0xFFFFFFFF, {0, 0, 255}}, TCase{0x00000000, {0, 0, 0}}}) {
    EXPECT_EQ(xHsl32OfF(t.c), t.x) << std::hex << t.c;
    // Back within one step per channel, with the alpha asked for.
    const TColor32 c = xColor32OfHslF(t.x, 0x40);
    EXPECT_EQ(bAlphaF(c), 0x40);
    // The cut lightness costs up to one step: red computed back from 127 is 2 * 127 = 254, not
    // 255.
    EXPECT_NEAR(bRedF(c), bRedF(t.c), 1);
    EXPECT_NEAR(bGreenF(c), bGreenF(t.c), 1);
    EXPECT_NEAR(bBlueF(c), bBlueF(t.c), 1);
  }
}

TEST(LasColorModifier, MapTexts) {
  struct TCase {
    const char* sText;
    bool fOk;
    bool fModMap;
    const char* sError;
    std::vector<std::pair<int, int>> axEntries;  // entry, value after the parse
  };
  // In the first text inputs 4..255 and outputs 255..4 both hold 252 values, so they pair one to
  // one: 4 gives 255, 5 gives 254, 255 gives 4. A descending input range such as 3-1 is accepted
  // but writes no entry. Terms take effect as they are read, so "1=2;" has already set entry 1
  // when its empty second term fails. An empty text succeeds and leaves the table switched off.
  const TCase axCases[] = {
      {"1-3=40-42;4-255=255-4", true, true, "", {{0, 7}, {1, 40}, {2, 41}, {3, 42}, {4, 255}, {5, 254}, {255, 4}}},
      {"5=10-20", true, true, "", {{5, 0}, {4, 7}}},
      {"1-3=40", true, true, "", {{1, 40}, {3, 40}}},
      {"3-1=0-9", true, true, "", {{1, 7}, {2, 7}, {3, 7}}},
      {"1=300", false, false, "term[1]: output 1st value[300] is out of valid range [0..255]", {{1, 7}}},
      {"1=2;", false, false, "term[2]: expect term a=b", {{1, 2}}},
      {"1-2-3=4", false, false, "term[1]: input: value or range expexted", {}},
      {"x=4", false, false, "term[1]: 'x' is not a valid integer value", {}},
      {"", true, false, "", {{0, 7}, {200, 7}}},
  };
  for (const TCase& t : axCases) {
    TLasColorModifier m(nullptr);
    // 7 marks entries the parse did not touch, so the expected 7s below prove that nothing was
    // written there.
    m.abModMap.fill(7);
    EXPECT_EQ(m.fPrepareF(QLatin1String(t.sText)), t.fOk) << t.sText;
    EXPECT_EQ(m.fModMap, t.fModMap) << t.sText;
    EXPECT_EQ(m.sErrorLast, QLatin1String(t.sError)) << t.sText;
    for (auto [iEntry, iValue] : t.axEntries) EXPECT_EQ(m.abModMap[iEntry], iValue) << t.sText << " entry " << iEntry;
  }
}

TEST(LasColorModifier, ModifyTakesTheBoundByteThroughTheTable) {
  uint8_t bIn = 200;
  TLasColorModifier m(nullptr, lcmOpacity);
  // The modifier holds the address and reads the byte during ModifyP, so bIn must live as long as
  // m is used.
  m.pMapIdx = &bIn;
  TColor32 c = 0xFF00FF00;
  m.ModifyP(c);
  EXPECT_EQ(bAlphaF(c), 200);  // no table: the input byte itself
  // A successful parse also sets fModMap, so from here on the input 200 is looked up and yields
  // 10.
  ASSERT_TRUE(m.fPrepareF(QStringLiteral("200=10")));
  m.ModifyP(c);
  EXPECT_EQ(bAlphaF(c), 10);
  // Brightness makes even a transparent colour opaque.
  m.eLcm = lcmBright;
  // With the table off again the raw byte 200 counts, not the 10 still stored for it, which is why
  // the lightness below is 200.
  m.fModMap = false;
  c = 0x00FF0000;
  m.ModifyP(c);
  EXPECT_EQ(bAlphaF(c), 255);
  EXPECT_EQ(xHsl32OfF(c).l, 200);
}

TEST(LasColorMerge, SpecialValuesPerChannel) {
  // Item colour x, previous colour y, one channel each (red, green, blue alike).
  struct TCase {
    TLasColorCombine e;
    int x, y, r;
  };
  // The expected values include integer rounding. Modulate of 255 and 255 is 255 * 255 div 256 =
  // 254, Exclusion is 510 - 255 * 255 div 128 = 2, and Average of 3 and 10 is 6. Div by 0, and
  // sums or quotients above 255, end at 255; Sub stops at 0.
  const TCase axCases[] = {
      {lccColorAdd, 200, 100, 255},     {lccColorAdd, 1, 2, 3},          {lccColorSub, 100, 200, 0},
      {lccColorSub, 200, 100, 100},     {lccColorDiv, 0, 10, 255},       {lccColorDiv, 128, 64, 128},
      {lccColorDiv, 10, 200, 255},      {lccColorModulate, 255, 255, 254}, {lccColorModulate, 128, 128, 64},
      {lccColorMax, 3, 9, 9},           {lccColorMin, 3, 9, 3},          {lccColorDifference, 3, 9, 6},
      {lccColorAverage, 3, 10, 6},      {lccColorExclusion, 255, 255, 2}, {lccColorExclusion, 128, 128, 128},
      {lccColorScreen, 255, 0, 255},    {lccColorScreen, 128, 128, 192}, {lccColorDodge, 0, 255, 0},
      {lccColorDodge, 10, 255, 255},    {lccColorDodge, 100, 155, 255},  {lccColorDodge, 50, 155, 127},
      {lccColorBurn, 255, 0, 255},      {lccColorBurn, 10, 0, 0},        {lccColorBurn, 200, 100, 115},
      {lccColorBurn, 0, 100, 0},
  };
  // lccColorLast has no blend function: a null pointer is its regular answer, and in a chain the
  // item's colour then replaces the one before it.
  EXPECT_EQ(pProcBlendOfF(lccColorLast), nullptr);
  for (const TCase& t : axCases) {
    const TBlendReg f = pProcBlendOfF(t.e);
    ASSERT_NE(f, nullptr);
    // The two alphas differ on purpose, so the alpha check below shows which operand it was taken
    // from.
    const TColor32 x = xColor32F(0xFF, t.x, t.x, t.x), y = xColor32F(0x80, t.y, t.y, t.y);
    const TColor32 r = f(x, y);
    EXPECT_EQ(bRedF(r), t.r) << asLasColorCombineNames[t.e] << " " << t.x << "," << t.y;
    EXPECT_EQ(bBlueF(r), t.r) << asLasColorCombineNames[t.e];
    EXPECT_EQ(bAlphaF(r), 0xFF) << "the item colour's alpha stays: " << asLasColorCombineNames[t.e];
  }
  // Sub and Difference of opaque colours stay visible.
  EXPECT_EQ(pProcBlendOfF(lccColorSub)(clRed, clRed), clBlack);
  EXPECT_EQ(pProcBlendOfF(lccColorDifference)(clRed, clRed), clBlack);
  TRecordingSink xSink;
  // A value outside the enumeration also gives null, as lccColorLast does; the log entry is what
  // tells the two apart.
  EXPECT_EQ(pProcBlendOfF(static_cast<TLasColorCombine>(20)), nullptr);
  EXPECT_TRUE(xSink.xTexts().contains(QStringLiteral("invalid color combine: 20")));
}

TEST(LasVisualMap, Operations) {
  TVisualMap x;
  // The bounds may come in either order and are stored sorted, here as 0..10.
  x.AMinMaxSetP(10, 0);
  x.PMinMaxSetP(100, 200);
  EXPECT_EQ(x.dAMin, 0);
  EXPECT_EQ(x.dAMax, 10);
  x.AMinMaxSetP(5, 5);  // equal values change nothing
  EXPECT_EQ(x.dAMax, 10);
  // 2.5 is a quarter of 0..10, and a quarter of the way through 100..200 is 125.
  EXPECT_EQ(x.A2P(2.5), 125);
  EXPECT_EQ(x.P2A(150), 5);
  EXPECT_EQ(x.iA2P(0.25), 102);  // 102.5 goes to the even number
  EXPECT_EQ(x.dAperPF(), 0.1);
  EXPECT_EQ(x.dPPos0To1F(150), 0.5);
  EXPECT_EQ(x.dASliceF(4, 1), 2.5);
  // Slices count from 0 and are named by their lower bound: slice 1 of 4 starts at 100 + 1 * 25.
  EXPECT_EQ(x.dPSliceF(4, 1), 125);
  x.fInverted = true;
  EXPECT_EQ(x.A2P(2.5), 75);
  EXPECT_EQ(x.P2A(75), 2.5);
  // Inverted, the slices count from the other end, so slice 0 of 4 is the former slice 3: 100 + 3
  // * 25 = 175.
  EXPECT_EQ(x.dPSliceF(4, 0), 175);
  EXPECT_EQ(x.dAperPF(), -0.1);
  EXPECT_TRUE(x.fInPRangeF(100));
  EXPECT_FALSE(x.fInPRangeF(201));
  // Ranges that were never set are empty; both directions then answer 0.
  TVisualMap xEmpty;
  EXPECT_EQ(xEmpty.A2P(3), 0);
  EXPECT_EQ(xEmpty.P2A(3), 0);
}

TEST(LasColorizer, CreateResetAndCount) {
  TMaps xMaps;
  TLasColorizer xLc;
  EXPECT_EQ(xLc.iCountF(), 0);
  EXPECT_TRUE(xLc.fShine);
  EXPECT_EQ(xLc.bPntSize, 1);
  {
    TRecordingSink xSink;
    // A chain without items has no base item to return, so the request logs its reason and aborts.
    EXPECT_THROW(xLc.xLciBaseF(), EAbort);
    EXPECT_TRUE(xSink.xTexts().contains(QStringLiteral("Colorizer uninitialized: ?")));
  }
  // The provider has to be set before ResetP, which already asks for the mode's map; xAsked shows
  // this below without any LcPrepareP.
  xLc.OnColorMapByName = xMaps.xProviderF();
  xLc.CountSetP(3);
  EXPECT_EQ(xLc[2].iListIdx, 2);
  EXPECT_EQ(xLc[2].eLcc, lccColorScreen);
  EXPECT_EQ(xLc[2].bAlpha, 255);
  xLc.bPntSize = 4;
  // Resetting the whole colourizer shrinks the chain to one item and puts the point size back to
  // 1, unlike resetting a single item.
  xLc.ResetP(lcClass);
  EXPECT_EQ(xLc.iCountF(), 1);
  EXPECT_EQ(xLc.bPntSize, 1);
  EXPECT_EQ(xLc[0].eLci, lciMap);
  EXPECT_EQ(xLc[0].xC32Const, clRed);
  EXPECT_EQ(xMaps.xAsked.last(), "PointClass");
  EXPECT_EQ(xLc[0].sInfoF(), "lci[0|PointClass]");
  xLc.ResetP(lcRgb);
  EXPECT_EQ(xLc[0].eLci, lciConstant);
  xLc.CountSetP(2);
  // In a later item the constant mode starts from the previous colour, not from its own constant.
  // Tests that want a later item's own constant therefore set eLci to lciConstant after ResetP.
  xLc[1].ResetP(lcConstant);
  EXPECT_EQ(xLc[1].eLci, lciPrevious);
}

TEST(LasColorizer, ConstantChainFlag) {
  struct TCase {
    std::vector<TLasViewColorMode> axModes;
    bool fConst;
  };
  // A lone constant item sets the flag; a second item clears it even if that item is constant too.
  for (const TCase& t : {TCase{{lcConstant}, true}, TCase{{lcConstant, lcConstant}, false}, TCase{{lcClass}, false}}) {
    TLasColorizer xLc;
    TRecordingSink xSink;  // no provider: the default map, with a warning
    xLc.CountSetP(static_cast<int>(t.axModes.size()));
    for (int i = 0; i < xLc.iCountF(); ++i) xLc[i].ResetP(t.axModes[static_cast<size_t>(i)]);
    // Set after ResetP, which would put the constant back to red.
    xLc[0].xC32Const = 0xFF123456;
    xLc.LcPrepareP();
    EXPECT_EQ(xLc.fColorConst, t.fConst);
    // The first item's constant is taken over in each case, also when fColorConst is false, so the
    // flag has to be asked before the colour is used for all points.
    EXPECT_EQ(xLc.xColorConst, 0xFF123456u);
  }
}

TEST(LasColorizer, ChainRules) {
  TMaps xMaps;
  TLasColorizer xLc;
  xLc.OnColorMapByName = xMaps.xProviderF();
  xLc.ResetP(lcClass);
  xLc.CountSetP(2);
  xLc[1].ResetP(lcConstant);
  xLc[1].eLci = lciConstant;
  // With its own red as input and no blending, item 2 overwrites what item 1 gave. Any result
  // other than red therefore shows that item 2 did not run.
  xLc[1].eLcc = lccColorLast;
  xLc.LcPrepareP();
  // A switched-off entry of the first item hides the point whatever follows.
  xLc[0].abMap[7].fActive = false;
  EXPECT_EQ(xLc.xColorOfPointF(xPntF(0, 7)), 0u);
  EXPECT_EQ(xLc.xColorOfPointF(xPntF(0, 8)), clRed);
  // The first item runs even when switched off; a later one does not.
  xLc[0].fActive = false;
  xLc[1].fActive = false;
  // Class 255 is the upper end of the ramp, so white is item 1's colour, unmerged.
  EXPECT_EQ(xLc.xColorOfPointF(xPntF(0, 255)), 0xFFFFFFFFu);
  // Class with Precise passes the incoming colour: opaque black for the first item.
  xLc[0].fPrecise = true;
  EXPECT_EQ(xLc.xColorOfPointF(xPntF(0, 255)), clBlack);
  // A later item yielding alpha 0 ends the chain there.
  TLasColorizer xLc3;
  xLc3.OnColorMapByName = xMaps.xProviderF();
  xLc3.ResetP(lcConstant);
  xLc3.CountSetP(3);
  for (int i : {1, 2}) {
    xLc3[i].ResetP(lcConstant);
    xLc3[i].eLci = lciConstant;
    xLc3[i].eLcc = lccColorLast;
  }
  xLc3[1].xC32Const = 0x00FFFFFF;
  // Opaque green would come out if item 3 still ran after item 2's transparent colour.
  xLc3[2].xC32Const = 0xFF00FF00;
  xLc3.LcPrepareP();
  EXPECT_EQ(xLc3.xColorOfPointF(TLasPnt()), 0x00FFFFFFu);
}

TEST(LasColorizer, AttributeIndexes) {
  TMaps xMaps;
  TLasColorizer xLc;
  xLc.OnColorMapByName = xMaps.xProviderF();
  xLc.ResetP(lcScanAngle);
  xLc.LcPrepareP();
  EXPECT_EQ(xLc[0].dInLower, -127);
  EXPECT_EQ(xLc[0].dInUpper, 127);
  // Each entry gets its own index as blue, so the blue of a point's colour tells which entry was
  // used. This has to follow LcPrepareP, which would otherwise build the table over it.
  for (int i = 0; i < 256; ++i) xLc[0].abMap[static_cast<size_t>(i)].C32P(0xFF000000u | static_cast<TColor32>(i));
  // The three pairs fit entry = angle + 128, although the reported input range starts at -127.
  for (auto [iAngle, iEntry] : {std::pair{-128, 0}, {0, 128}, {127, 255}}) {
    TLasPnt p;
    p.bScanAngle = static_cast<int8_t>(iAngle);
    EXPECT_EQ(bBlueF(xLc.xColorOfPointF(p)), iEntry) << iAngle;
  }
  // X over the header range: clamped below the minimum and at or above the maximum.
  TVennikData xVkd;
  xVkd.xHeader.x_scale_factor = 0.01;
  xVkd.xHeader.min_x = 10;  // raw 1000
  xVkd.xHeader.max_x = 12.55;  // raw 1255
  xLc.xVkd = &xVkd;
  xLc.ResetP(lcCoordX);
  xLc.LcPrepareP();
  EXPECT_EQ(xLc[0].dInLower, 1000);
  // The range is 255 raw steps wide, so one step is one entry: 1254 - 1000 = 254.
  EXPECT_EQ(xLc[0].dInUpper, 1255);
  for (int i = 0; i < 256; ++i) xLc[0].abMap[static_cast<size_t>(i)].C32P(0xFF000000u | static_cast<TColor32>(i));
  for (auto [iX, iEntry] : {std::pair{-5000, 0}, {1000, 0}, {1001, 1}, {1254, 254}, {1255, 255}, {90000, 255}})
    EXPECT_EQ(bBlueF(xLc.xColorOfPointF(xPntF(iX, 0))), iEntry) << iX;
  // Precise takes the map at the raw value carried over into the map's range.
  xLc.LcMapResetP();
  xLc[0].fPrecise = true;
  xLc.LcPrepareP();
  EXPECT_EQ(xLc.xColorOfPointF(xPntF(1000, 0)), clBlack);
  EXPECT_EQ(xLc.xColorOfPointF(xPntF(1255, 0)), 0xFFFFFFFFu);
  EXPECT_EQ(xLc.xColorOfPointF(xPntF(1127, 0)), xMaps.xRamp.xMapF(127 * 255.0 / 255));
  // Without data X spans the whole raw range; an empty range (every point alike) is
  // noted in the log, not warned about, and steps by 1.
  xLc.xVkd = nullptr;
  // Data and header bounds are read while preparing, so each change of xVkd or the header needs
  // another LcPrepareP before it counts.
  xLc.LcPrepareP();
  EXPECT_EQ(xLc[0].dInUpper, 4294967295.0);
  xVkd.xHeader.max_x = 10;
  xLc.xVkd = &xVkd;
  TRecordingSink xSink;
  xLc.LcPrepareP();
  EXPECT_EQ(xLc[0].dRangeFactor, 1);
  EXPECT_TRUE(xSink.xTexts().contains(QStringLiteral("no input value range")));
  for (const TLogEntry& e : xSink.xEntries) EXPECT_LT(e.eLt, ltWarning) << e.sText.toStdString();
}

TEST(LasColorizer, DirectTableFromMapAndHandEditsKept) {
  TMaps xMaps;
  TLasColorizer xLc;
  xLc.OnColorMapByName = xMaps.xProviderF();
  xLc.ResetP(lcReturn);
  xLc.LcPrepareP();
  // Return's table spreads the map over 0..16 (shown only), the colour is the map at the value.
  EXPECT_EQ(xLc[0].abMap[16].xC32, 0xFFFFFFFFu);
  EXPECT_EQ(xLc[0].abMap[16].sName, "high");
  TLasPnt p;
  // The value comes from the low bits: 0x12 counts as 2.
  p.bReturnData = 0x12;
  EXPECT_EQ(xLc.xColorOfPointF(p), xMaps.xRamp.xMapF(2));
  // A table changed by hand (prepared) is not rebuilt until the map reset.
  xLc.ResetP(lcUserData);
  xLc.LcPrepareP();
  xLc[0].abMap[3].C32P(0xFF0000FF);
  xLc.LcPrepareP();
  EXPECT_EQ(xLc[0].abMap[3].xC32, 0xFF0000FFu);
  xLc.LcMapResetP();
  xLc.LcPrepareP();
  EXPECT_EQ(xLc[0].abMap[3].xC32, xMaps.xRamp.xMapF(3));
}

TEST(LasColorizer, AlphaAndModifiersAndMerge) {
  TMaps xMaps;
  TLasColorizer xLc;
  xLc.OnColorMapByName = xMaps.xProviderF();
  xLc.ResetP(lcConstant);
  xLc[0].xC32Const = 0xFF2040FF;
  xLc[0].bAlpha = 128;  // alpha := 255 * 128 div 255
  xLc.CountSetP(2);
  xLc[1].ResetP(lcConstant);
  xLc[1].eLci = lciConstant;
  xLc[1].xC32Const = 0xFF000080;
  xLc[1].eLcc = lccColorAdd;
  xLc.LcPrepareP();
  // Blue is 0xFF + 0x80, clipped to 0xFF, and item 2 adds nothing to red and green. The channels
  // thus equal item 1's, and the added 0x7F only lifts alpha from 0x80 to 0xFF.
  EXPECT_EQ(xLc.xColorOfPointF(TLasPnt()), 0x802040FFu + 0x7F000000u);  // item 2's alpha, channels added
  // A Bright modifier on a previous-colour item reads the item's input byte 0.
  xLc[1].eLci = lciPrevious;
  xLc[1].eLvcm = lcIntensity;
  // The table is reversed, so the intensity 255 set below becomes lightness 0; Bright also makes
  // the result opaque.
  xLc[1].xLcmAddF(lcmBright)->fPrepareF(QStringLiteral("0-255=255-0"));
  xLc.LcPrepareP();
  TLasPnt p;
  p.bIntensity = 255;
  const TColor32 c = xLc.xColorOfPointF(p);
  EXPECT_EQ(bAlphaF(c), 255);
  EXPECT_EQ(xHsl32OfF(c).l, 0);
}

TEST(LasColorizer, AssignCopiesTheChainOnly) {
  TMaps xMaps;
  TLasColorizer xA, xB;
  xA.OnColorMapByName = xMaps.xProviderF();
  xA.ResetP(lcCoordZ);
  xA.CountSetP(2);
  xA[1].ResetP(lcIntensity);
  xA[1].xLcmAddF(lcmOpacity)->fPrepareF(QStringLiteral("1=2"));
  xA[1].bAlpha = 7;
  // This and the point size are moved off their defaults so that the checks on xB can show they
  // were left behind.
  xA.fColorRefCalc = true;
  xA.bPntSize = 5;
  {
    TRecordingSink xSink;
    // AssignP copies from its argument into the object it is called on. An empty source is refused
    // with a log entry, and xA keeps its two items.
    xA.AssignP(&xB);
    EXPECT_TRUE(xSink.xTexts().contains(QStringLiteral("colorizer is empty. assign refused.")));
  }
  EXPECT_EQ(xA.iCountF(), 2);
  xB.AssignP(&xA);
  ASSERT_EQ(xB.iCountF(), 2);
  EXPECT_EQ(xB[0].eLvcm, lcCoordZ);
  // Both chains share the provider's map by pointer, while the modifiers' byte tables are copied
  // along.
  EXPECT_EQ(xB[1].xListColorMap, &xMaps.xRamp);
  ASSERT_EQ(xB[1].xListLasColorModifier.size(), 1u);
  EXPECT_EQ(xB[1].xListLasColorModifier[0]->abModMap[1], 2);
  EXPECT_EQ(xB[1].bAlpha, 255);  // not copied
  EXPECT_FALSE(xB.fColorRefCalc);
  EXPECT_EQ(xB.bPntSize, 1);
  EXPECT_TRUE(static_cast<bool>(xB.OnColorMapByName));
}

TEST(LasColorizerJson, WriteAndRead) {
  TMaps xMaps;
  TLasColorizer xLc;
  xLc.OnColorMapByName = xMaps.xProviderF();
  xLc.ResetP(lcConstant);
  xLc.LcPrepareP();
  xLc.CountSetP(2);
  xLc[1].ResetP(lcCoordZ);
  xLc[1].xLcmAddF(lcmSaturation)->sModMap = QStringLiteral("1=2");
  xLc.eLccColorRef = lccColorBurn;
  const TKqJson x = xLc.xJsonSaveF();
  // Colours are written as unsigned numbers: 0xFFFF0000 is 4294901760, which does not fit a signed
  // 32-bit integer.
  EXPECT_EQ(x["ColorConst"].get<int64_t>(), 4294901760);
  EXPECT_EQ(x["I1"]["ColorConst"].get<int64_t>(), 4294901760);
  std::vector<std::string> asKeys;
  // The keys are compared in the order they are written, so a reordering of the saved fields fails
  // here. Items are numbered from 1 in JSON, from 0 in the colourizer.
  for (auto it = x.begin(); it != x.end(); ++it) asKeys.push_back(it.key());
  EXPECT_EQ(asKeys, (std::vector<std::string>{"PointSize", "Alpha", "ColorConst", "ColorRefCalc", "ColorRefPosFix",
                                              "ColorRefDropEqualXy", "ColorRefDropEqualXyz", "ColorRefDropUnequalXyz",
                                              "ColorRefDropEqualColor", "ColorRefCombine", "ItemCount", "I1", "I2"}));
  // Comparing the dump fixes key order and number form as well. The input range reads 0.0 because
  // item 2 was never prepared.
  EXPECT_EQ(x["I2"].dump(), R"({"Active":true,"Precise":false,"ColorMode":"Height","AlphaOn":false,"AlphaValue":255,)"
                            R"("InLower":0.0,"InUpper":0.0,"Map1to1":true,"ColorMap":"Ramp","ColorConst":4294901760,)"
                            R"("Combine":"Screen","ColorInput":"Previous","ModCount":1,"M1":{"Mod":"Saturation","Map":"1=2"}})");

  // Three items into a colourizer of one: two appended, then all read.
  TKqJson x3 = x;
  x3["ItemCount"] = 3;
  x3["I3"] = x["I1"];
  x3["I3"]["ColorMode"] = "ret";
  TLasColorizer xIn;
  xIn.OnColorMapByName = xMaps.xProviderF();
  xIn.ResetP(lcClass);
  xIn[0].abMap[9].C32P(0xFF010203);
  xIn.JsonLoadP(&x3);
  ASSERT_EQ(xIn.iCountF(), 3);
  EXPECT_EQ(xIn[0].eLvcm, lcConstant);
  EXPECT_EQ(xIn[0].abMap[9].xC32, 0xFF010203u);  // tables are not stored
  EXPECT_EQ(xIn[2].eLvcm, lcReturn);
  EXPECT_EQ(xIn[2].iListIdx, 2);
  EXPECT_EQ(xIn[1].xListLasColorModifier.at(0)->eLcm, lcmSaturation);
  EXPECT_EQ(xIn.eLccColorRef, lccColorBurn);
  // Saving what was just loaded must give back the same item, modifier included.
  EXPECT_EQ(xIn.xJsonSaveF()["I2"], x["I2"]);
  xIn.JsonLoadP(nullptr);  // nothing
  EXPECT_EQ(xIn.iCountF(), 3);
}

TEST(LasColorizerJson, BadInputLeavesTheColorizerAlone) {
  TMaps xMaps;
  TLasColorizer xLc;
  xLc.OnColorMapByName = xMaps.xProviderF();
  xLc.ResetP(lcConstant);
  xLc.CountSetP(2);
  xLc[1].ResetP(lcIntensity);
  const TKqJson xGood = xLc.xJsonSaveF();
  struct TCase {
    // Damages one place in an otherwise valid copy, so the expected message belongs to that damage
    // alone.
    std::function<void(TKqJson&)> xSpoil;
    const char* sError;
  };
  // Errors inside an item end with its key, such as (I2); errors at the top level carry no suffix.
  // The item count is held to 1..64, so a huge number is refused instead of creating that many
  // items.
  const TCase axCases[] = {
      {[](TKqJson& x) { x.erase("I2"); }, "JSON Error. Missing [I2]"},
      {[](TKqJson& x) { x["I2"]["M1"] = 1; x["I2"]["ModCount"] = 1; }, "JSON Error. Missing [M1] (I2)"},
      {[](TKqJson& x) { x["I1"]["AlphaValue"] = 300; }, "JSON Error. [AlphaValue] 300 is out of range [0..255] (I1)"},
      {[](TKqJson& x) { x["ItemCount"] = 1000000000; }, "JSON Error. [ItemCount] 1000000000 is out of range [1..64]"},
      {[](TKqJson& x) { x["Alpha"] = "yes"; }, "JSON Error. Missing [Alpha]"},
      {[](TKqJson& x) { x["I2"]["Combine"] = "Blend"; }, "JSON Error. [Combine] unknown text \"Blend\" (I2)"},
      {[](TKqJson& x) { x["I1"]["ColorMode"] = "Colour"; }, "JSON Error. [ColorMode] unknown text \"Colour\" (I1)"},
      {[](TKqJson& x) { x["I2"]["ColorConst"] = -1; }, "JSON Error. [ColorConst] -1 is out of range [0..4294967295] (I2)"},
  };
  TRecordingSink xSink;
  for (const TCase& t : axCases) {
    TKqJson x = xGood;
    // Valid changes beside the damage: if loading applied values before the whole input was
    // checked, they would show up in the comparison after the throw.
    x["PointSize"] = 9;
    x["I1"]["ColorMode"] = "User";
    t.xSpoil(x);
    try {
      xLc.JsonLoadP(&x);
      // Reached when the load did not throw, which is a failure of its own.
      ADD_FAILURE() << t.sError;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QLatin1String(t.sError));
    }
    EXPECT_EQ(xLc.xJsonSaveF(), xGood) << t.sError;
  }
}

// The block path gives exactly the point-by-point colours.
TEST(LasColorizer, BlockEqualsChain) {
  TMaps xMaps;
  TVennikData xVkd;
  // With scale 1 the raw coordinates equal the header's units.
  xVkd.xHeader.x_scale_factor = xVkd.xHeader.y_scale_factor = xVkd.xHeader.z_scale_factor = 1;
  xVkd.xHeader.min_x = -500;
  xVkd.xHeader.max_x = 500;
  xVkd.xHeader.max_y = 1000;
  xVkd.xHeader.max_z = 30;
  // The fixed seed gives the same points in each run, so a reported point index can be looked at
  // again.
  std::mt19937 xRnd(5);
  std::vector<TLasPnt> axPnt(3000);
  for (TLasPnt& p : axPnt) {
    // Gives -600..599 against header bounds of -500..500, so clamping is exercised at both ends; Y
    // and Z run past their upper bounds only.
    p.X = static_cast<int32_t>(xRnd() % 1200) - 600;
    p.Y = static_cast<int32_t>(xRnd() % 1100);
    p.Z = static_cast<int32_t>(xRnd() % 40);
    p.bReturnData = static_cast<uint8_t>(xRnd());
    p.bIntensity = static_cast<uint8_t>(xRnd());
    p.bClassification = static_cast<uint8_t>(xRnd());
    p.bUserData = static_cast<uint8_t>(xRnd());
    p.bScanAngle = static_cast<int8_t>(xRnd());
    p.iPointSource = static_cast<uint16_t>(xRnd());
    p.xColor32 = static_cast<TColor32>(xRnd());
  }
  auto checkP = [&](TLasColorizer& xLc, const std::string& sWhat) {
    std::vector<TColor32> axBlock(axPnt.size());
    // The block runs first, on a chain just configured and without an LcPrepareP call from the
    // test.
    xLc.ColorBlockP(axPnt.data(), static_cast<int64_t>(axPnt.size()), axBlock.data());
    for (size_t i = 0; i < axPnt.size(); ++i)
      if (axBlock[i] != xLc.xColorOfPointF(axPnt[i])) {
        ADD_FAILURE() << sWhat << " point " << i;
        // Stops at the first difference, since one wrong rule could otherwise report thousands of
        // points.
        return;
      }
  };
  for (int iMode = 0; iMode < iLasViewColorModeCount; ++iMode) {
    const auto eMode = static_cast<TLasViewColorMode>(iMode);
    // Variant 0 is the plain mode and 1 adds Precise. Variants 2 and 3 build a chain of three with
    // alpha, modifiers and a hidden entry: 2 blends by Difference with item 3 on, 3 replaces the
    // colour and switches item 3 off.
    for (int iVariant = 0; iVariant < 4; ++iVariant) {
      TLasColorizer xLc;
      xLc.OnColorMapByName = xMaps.xProviderF();
      xLc.xVkd = &xVkd;
      xLc.ResetP(eMode);
      xLc[0].fPrecise = iVariant == 1;
      if (iVariant >= 2) {
        xLc[0].bAlpha = 100;
        xLc[0].xLcmAddF(lcmColor)->fPrepareF(QStringLiteral("0-127=255-0"));
        xLc[0].abMap[3].fActive = false;
        // Marks the table as done, so that preparing does not rebuild it and lose the entry
        // switched off above.
        xLc[0].fPrepared = true;
        xLc.CountSetP(3);
        // The offsets 3 and 5 pair each mode with others, and the remainder keeps the number
        // within the existing modes.
        xLc[1].ResetP(static_cast<TLasViewColorMode>((iMode + 3) % iLasViewColorModeCount));
        xLc[1].eLci = lciMap;
        xLc[1].eLcc = iVariant == 2 ? lccColorDifference : lccColorLast;
        xLc[1].bAlpha = 60;
        xLc[2].ResetP(static_cast<TLasViewColorMode>((iMode + 5) % iLasViewColorModeCount));
        // No table text is given, so the item's input byte itself becomes the opacity.
        xLc[2].xLcmAddF(lcmOpacity);
        xLc[2].fActive = iVariant == 2;
      }
      checkP(xLc, std::string(asLasViewColorModeNames[eMode]) + " variant " + std::to_string(iVariant));
    }
  }
}

}  // namespace
