// The colour engine: a colourizer turns one point record into one 32-bit
// ARGB colour through a chain of items. Each item takes its colour from a
// point attribute (mostly through a 256-entry table filled from a colour
// map), a constant or the point's own colour, shapes it with modifiers and
// merges it with the previous item's colour. Alpha 0 hides a point and ends
// the chain. Colourizers live on the GUI thread.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "KqSo.h"
#include "KqVclGr32.h"
#include "LasBase.h"
#include "LasColorTypes.h"
#include "LasRecords.h"

class QPainter;
class TVennikData;
class TLasColorizer;
class TLasColorizerItem;

// The colour-map provider: answers a map by name (may leave it null).
using TOnColorMapByName = std::function<void(TLasColorizerItem* xSender, const QString& sName, TColorMap32List*& xLcm)>;

class TLasColorModifier {
 public:
  explicit TLasColorModifier(TLasColorizerItem* xLciIn, TLasColorMod eLcmIn = lcmBright) : xLci(xLciIn), eLcm(eLcmIn) {}

  TLasColorizerItem* xLci;
  TLasColorMod eLcm;
  bool fModMap = false;
  const uint8_t* pMapIdx = nullptr;  // the item's input byte eLcm, bound by the item's prepare
  QString sErrorLast;
  QString sModMap;
  TLasModArray abModMap = {};

  // Kind, table switch, texts and the whole table.
  void AssignP(const TLasColorModifier& x);
  // Parses a map text such as "1-3=40-42;4-255=255-4" into the table. An
  // empty text switches the table off and leaves it alone. A failing term
  // sets sErrorLast ("term[n]: ...") and switches the table off.
  bool fPrepareF(const QString& sModMapIn);
  // Sets lightness, saturation or hue (alpha 255) or alpha to the bound
  // input byte, through the table when it is in force.
  void ModifyP(TColor32& xC32) const;
  void JsonLoadP();  // reads the current object of TKqSo
  void JsonSaveP(TKqJson& xSo) const;
};

class TLasColorizerItem {
 public:
  explicit TLasColorizerItem(TLasColorizer* xLcIn);
  ~TLasColorizerItem();
  TLasColorizerItem(const TLasColorizerItem&) = delete;
  TLasColorizerItem& operator=(const TLasColorizerItem&) = delete;
  // Told of every item that goes (the colour-map chooser ends its subscription).
  static inline std::function<void(TLasColorizerItem*)> xOnDestroy;

  double dRangeFactor = 0;
  std::array<uint8_t, 4> aiMapIdx = {};
  TVisualMap xVmRange;
  TBlendReg procBlend = nullptr;
  int iListIdx = 0;
  TLasColorizer* xLc;
  bool fPrepared = false;
  TColorMap32List* xListColorMap = nullptr;  // the provider's, not owned
  std::vector<std::unique_ptr<TLasColorModifier>> xListLasColorModifier;
  TLasColorArray abMap;
  TLasViewColorMode eLvcm = lcConstant;
  bool fActive = true;
  bool fPrecise = false;
  bool fAlpha = false;
  uint8_t bAlpha = 255;
  double dInLower = 0, dInUpper = 0;
  // A bound the user set; a bound not set is taken from the data (heights, X,
  // Y and point sources) each time the item is prepared.
  bool fInLowerSet = false, fInUpperSet = false;
  bool fMap1to1 = false;
  TLasColorInput eLci = lciPrevious;
  TColor32 xC32Const = 0;
  TLasColorCombine eLcc = lccColorScreen;

  // Mode, switches, input and the mode's map; constant opaque red; no modifiers.
  void ResetP(TLasViewColorMode eLvcmIn);
  // Mode, switches, input, map, constant and the modifiers (tables included).
  void AssignP(const TLasColorizerItem& x);
  // Every field, tables and modifiers included; the owner stays.
  void CopyAllP(const TLasColorizerItem& x);
  // The input range the item colours over: the mode's own, or the data's
  // with each bound the user set in its place.
  void InRangeGetP(double& dLo, double& dHi) const;
  // Builds the table for the mode (unless prepared), binds the modifiers and
  // picks the merge.
  void LciPrepareP();
  // This item's colour of a point given the previous item's colour.
  TColor32 xColorOfPointF(const TLasPnt& xPnt, TColor32 xC32Prev);
  TLasColorModifier* xLcmAddF(TLasColorMod eLcm);
  // "lci[position|mode]"
  QString sInfoF() const;
  void LciDrawIconP(QPainter* xC, int iLeft, int iTop, int iWidth, int iHeight) const;
  TColorMap32List* xColorMapByNameF(const QString& sName);
  void JsonLoadP();  // reads the current object of TKqSo
  void JsonSaveP(TKqJson& xSo) const;

  // The table index (and input byte) of a point in a mode that has one.
  uint8_t bKeyF(const TLasPnt& xPnt) const;
  // The colour of the item before the alpha step for input byte bKey, when it
  // does not depend on the point beyond that byte nor on the previous colour.
  bool fKeyedF() const;
  TColor32 xKeyedBaseF(uint8_t bKey);
  // Steps 4 to 6 of the item colour: alpha, modifiers, merge.
  TColor32 xFinishF(TColor32 r, TColor32 xC32Prev);

 private:
  void RangeTableP(double lo, double hi);
  void DirectTableP(int hi);
  TColorMap32List* xMapInUseF() const;
  TColor32 xMapAtF(double d);
};

class TLasColorizer {
 public:
  TLasColorizer() = default;
  TLasColorizer(const TLasColorizer&) = delete;
  TLasColorizer& operator=(const TLasColorizer&) = delete;

  TOnColorMapByName OnColorMapByName;
  bool fColorConst = false;
  TVennikData* xVkd = nullptr;  // not owned
  std::vector<std::unique_ptr<TLasColorizerItem>> xListLasColorizerItem;
  uint8_t bPntSize = 1;
  bool fAlpha = false;
  bool fShine = true;
  bool fColorRefCalc = false;
  bool fColorRefPosFix = false;
  bool fColorRefDropEqualXy = false;
  bool fColorRefDropEqualXyz = false;
  bool fColorRefDropUnequalXyz = false;
  bool fColorRefDropEqualColor = false;
  TLasColorCombine eLccColorRef = lccColorLast;
  TColor32 xColorConst = 0;

  int iCountF() const { return static_cast<int>(xListLasColorizerItem.size()); }
  TLasColorizerItem& operator[](int i) const { return *xListLasColorizerItem[static_cast<size_t>(i)]; }

  // Point size 1 and one item reset to the mode.
  void ResetP(TLasViewColorMode eLvcm);
  void CountSetP(int iCnt);
  // Removes item i; the later items move up one position.
  void ItemDeleteP(int i);
  // Moves item iFrom to position iTo; the items between shift by one.
  void ItemMoveP(int iFrom, int iTo);
  // The chain from another colourizer (settings of the layer stay).
  void AssignP(const TLasColorizer* x);
  void LcPrepareP();
  void LcMapResetP();
  // The chain's colour of one point; the chain must hold an item.
  TColor32 xColorOfPointF(const TLasPnt& xPnt);
  // The colours of n points, exactly those of xColorOfPointF, with values
  // that do not depend on the point beyond one byte computed once. Prepares
  // the chain first.
  void ColorBlockP(const TLasPnt* axPnt, int64_t n, TColor32* axOut);
  TBlendReg pProcBlendF(TLasColorCombine eLcc) const { return pProcBlendOfF(eLcc); }
  // The first item; on an empty chain logs "Colorizer uninitialized: <file>"
  // and raises EAbort.
  TLasColorizerItem& xLciBaseF() const;
  void DrawIconP(QPainter* xC, int iLeft, int iTop, int iWidth, int iHeight) const;
  // Reads a colourizer object; all or nothing: a failing member (its error
  // names it) leaves the colourizer as it was. A null object does nothing.
  void JsonLoadP(const TKqJson* xSo);
  void JsonSaveP(TKqJson* xSo) const;
  TKqJson xJsonSaveF() const;

 private:
  void JsonReadP();
};
