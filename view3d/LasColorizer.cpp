/*
 * Manages the chain of colour items and runs a point through it, and saves and loads the whole
 * chain as JSON. The items must be prepared before points are coloured, since that step builds
 * their tables and picks their merges. Each item also carries its own position, which decides
 * whether it merges, so the methods that add, remove or move items keep it equal to the list
 * index. Loading works on a copy that replaces the content only after a complete read, and the
 * current JSON object is switched by scope on the way down to items and modifiers.
 */
#include "LasColorizer.h"

#include <algorithm>
#include <cmath>

#include "KqConsole.h"
#include "VennikData.h"

namespace {

constexpr TColor32 clOpaqueBlack = 0xFF000000;
constexpr int iItemCountMax = 64;
constexpr int iModCountMax = 64;

// Makes a JSON object the current one of the getters for a scope.
class TSoScope {
 public:
  explicit TSoScope(const TKqJson* x) : xOld(TKqSo::xCurrentF()) { TKqSo::CurrentSetP(x); }
  // Restoring in the destructor also covers an exception, so a failed read of a nested object
  // leaves the outer object current again.
  ~TSoScope() { TKqSo::CurrentSetP(xOld); }
  TSoScope(const TSoScope&) = delete;
  TSoScope& operator=(const TSoScope&) = delete;

 private:
  const TKqJson* xOld;
};

// A whole-number member within [iMin, iMax].
// A number written with a fraction or exponent is read as a double first, so
// that a huge one is refused instead of converted.
int64_t iFldRangeF(const char* sFld, int64_t iMin, int64_t iMax) {
  const TKqJson* xObj = TKqSo::xCurrentF();
  const auto it = xObj && xObj->is_object() ? xObj->find(sFld) : TKqJson::const_iterator();
  if (xObj && xObj->is_object() && it != xObj->end() && it->is_number_float()) {
    const double d = it->get<double>();
    // The negated test also refuses NaN, which fails every comparison. 3.0 passes as 3, while 2.5
    // and 1e30 are errors.
    if (!(d >= iMin && d <= iMax) || d != std::floor(d))
      throw Exception(QStringLiteral("JSON Error. [%1] %2 is out of range [%3..%4]").arg(QLatin1String(sFld)).arg(d).arg(iMin).arg(iMax));
    return static_cast<int64_t>(d);
  }
  const int64_t i = TKqSo::iFldF(QLatin1String(sFld));
  if (i < iMin || i > iMax)
    throw Exception(QStringLiteral("JSON Error. [%1] %2 is out of range [%3..%4]").arg(QLatin1String(sFld)).arg(i).arg(iMin).arg(iMax));
  return i;
}

// A text member read by a text-to-value routine; an unknown text is an error
// naming the member, never a silent abort.
template <typename F>
auto xTextFldF(const char* sFld, F f) {
  // Read outside the try block, so that an error in fetching the member is not reported as an
  // unknown text.
  const QString s = TKqSo::sFldF(QLatin1String(sFld));
  try {
    return f(s);
  } catch (const Exception& e) {
    // eLccFromStrF raises EAbort after logging; here it becomes an ordinary error that carries the
    // member's name and text.
    throw Exception(QStringLiteral("JSON Error. [%1] unknown text \"%2\"").arg(QLatin1String(sFld), s));
  }
}

// Adds where a nested member failed: "... (I2.M1)".
[[noreturn]] void RethrowInP(const Exception& e, const QString& sWhere) {
  // Each level appends its own name, so the innermost comes first: a failure in the first modifier
  // of the second item ends in "(M1) (I2)".
  Exception x(e.Message() + QStringLiteral(" (") + sWhere + QLatin1Char(')'));
  throw x;
}

}  // namespace

void TLasColorizer::ResetP(TLasViewColorMode eLvcm) {
  bPntSize = 1;
  // Comes before front() is used, because the chain may be empty. An existing first item is kept
  // and reset in place.
  CountSetP(1);
  xListLasColorizerItem.front()->ResetP(eLvcm);
}

// Shrinking drops items from the end and growing appends default items, so those already in front
// keep their settings. iCnt must not be negative.
void TLasColorizer::CountSetP(int iCnt) {
  while (iCountF() > iCnt) xListLasColorizerItem.pop_back();
  while (iCountF() < iCnt) {
    xListLasColorizerItem.push_back(std::make_unique<TLasColorizerItem>(this));
    // The item is already in the list here, so its position is the count minus one.
    xListLasColorizerItem.back()->iListIdx = iCountF() - 1;
  }
}

void TLasColorizer::ItemDeleteP(int i) {
  if (i < 0 || i >= iCountF()) return;
  xListLasColorizerItem.erase(xListLasColorizerItem.begin() + i);
  // The position is more than a label: only an item with iListIdx above 0 merges. If the first
  // item goes, its successor must become 0 and stop merging.
  for (int k = i; k < iCountF(); ++k) xListLasColorizerItem[size_t(k)]->iListIdx = k;
}

void TLasColorizer::ItemMoveP(int iFrom, int iTo) {
  if (iFrom < 0 || iFrom >= iCountF() || iTo < 0 || iTo >= iCountF() || iFrom == iTo) return;
  auto x = std::move(xListLasColorizerItem[size_t(iFrom)]);
  xListLasColorizerItem.erase(xListLasColorizerItem.begin() + iFrom);
  // iTo is the final position, counted after the removal. Moving item 0 of A B C D to 2 gives B C
  // A D, and only positions 0 to 2 need a new index.
  xListLasColorizerItem.insert(xListLasColorizerItem.begin() + iTo, std::move(x));
  for (int k = std::min(iFrom, iTo); k <= std::max(iFrom, iTo); ++k)
    xListLasColorizerItem[size_t(k)]->iListIdx = k;
}

void TLasColorizer::AssignP(const TLasColorizer* x) {
  if (!x || x == this) return;
  if (x->xListLasColorizerItem.empty()) {
    LogP(QStringLiteral("colorizer is empty. assign refused."), ltWarning);
    return;
  }
  fColorConst = x->fColorConst;
  xColorConst = x->xColorConst;
  OnColorMapByName = x->OnColorMapByName;
  // Items that already exist are reused. The item's AssignP leaves out the merge mode and the
  // alpha, so those stay as they were in this chain, and new items have the defaults.
  CountSetP(x->iCountF());
  for (int i = 0; i < iCountF(); ++i) (*this)[i].AssignP((*x)[i]);
}

void TLasColorizer::LcPrepareP() {
  for (const auto& x : xListLasColorizerItem) x->LciPrepareP();
  if (xListLasColorizerItem.empty()) return;
  // A chain of one constant item needs no point data. xColorConst takes the first item's constant
  // whatever that item's mode, and as stored, before alpha and modifiers.
  fColorConst = iCountF() == 1 && (*this)[0].eLvcm == lcConstant;
  xColorConst = (*this)[0].xC32Const;
}

void TLasColorizer::LcMapResetP() {
  // The flag guards the filled tables, so clearing it makes the next LcPrepareP build them again.
  // Ranges, modifier bindings and merges are set on each prepare anyway.
  for (const auto& x : xListLasColorizerItem) x->fPrepared = false;
}

TColor32 TLasColorizer::xColorOfPointF(const TLasPnt& xPnt) {
  // The first item runs even when its fActive is off. It gets opaque black as the previous colour,
  // so its alpha setting scales from 255.
  TColor32 c = xListLasColorizerItem.front()->xColorOfPointF(xPnt, clOpaqueBlack);
  for (size_t i = 1; i < xListLasColorizerItem.size(); ++i) {
    TLasColorizerItem& x = *xListLasColorizerItem[i];
    if (!x.fActive) continue;
    // A hidden point stays hidden: once alpha is 0, no later item can bring it back.
    if ((c >> 24) == 0) break;
    c = x.xColorOfPointF(xPnt, c);
  }
  return c;
}

TLasColorizerItem& TLasColorizer::xLciBaseF() const {
  if (xListLasColorizerItem.empty()) {
    LogP(QStringLiteral("Colorizer uninitialized: ") + (xVkd ? xVkd->sFn : QStringLiteral("?")), ltWarning);
    throw EAbort();
  }
  return *xListLasColorizerItem.front();
}

void TLasColorizer::DrawIconP(QPainter* xC, int iLeft, int iTop, int iWidth, int iHeight) const {
  xLciBaseF().LciDrawIconP(xC, iLeft, iTop, iWidth, iHeight);
}

// --- JSON ---

void TLasColorizerItem::JsonSaveP(TKqJson& xSo) const {
  xSo["Active"] = fActive;
  xSo["Precise"] = fPrecise;
  xSo["ColorMode"] = asLasViewColorModeNames[eLvcm];
  xSo["AlphaOn"] = fAlpha;
  xSo["AlphaValue"] = bAlpha;
  xSo["InLower"] = dInLower;
  xSo["InUpper"] = dInUpper;
  // only when set: an item of bounds from the data reads as written before
  if (fInLowerSet) xSo["InLowerSet"] = true;
  if (fInUpperSet) xSo["InUpperSet"] = true;
  xSo["Map1to1"] = fMap1to1;
  // Only the map's name is stored, not its colours; loading asks the provider for the map again.
  xSo["ColorMap"] = xListColorMap ? xListColorMap->sName.toStdString() : std::string();
  xSo["ColorConst"] = xC32Const;
  xSo["Combine"] = asLasColorCombineNames[eLcc];
  xSo["ColorInput"] = asLasColorInputNames[eLci];
  xSo["ModCount"] = xListLasColorModifier.size();
  for (size_t i = 0; i < xListLasColorModifier.size(); ++i) {
    TKqJson x = TKqJson::object();
    xListLasColorModifier[i]->JsonSaveP(x);
    // Members are numbered from 1, and ModCount tells the loader how many to expect.
    xSo[QStringLiteral("M%1").arg(i + 1).toStdString()] = std::move(x);
  }
}

void TLasColorizerItem::JsonLoadP() {
  fActive = TKqSo::fFldF(QStringLiteral("Active"));
  fPrecise = TKqSo::fFldF(QStringLiteral("Precise"));
  eLvcm = xTextFldF("ColorMode", eLvcmFromStrF);
  fAlpha = TKqSo::fFldF(QStringLiteral("AlphaOn"));
  bAlpha = static_cast<uint8_t>(iFldRangeF("AlphaValue", 0, 255));
  dInLower = TKqSo::dFldF(QStringLiteral("InLower"));
  dInUpper = TKqSo::dFldF(QStringLiteral("InUpper"));
  // written before bounds could be set: both from the data
  fInLowerSet = TKqSo::fFldDefaultF(QStringLiteral("InLowerSet"), false);
  fInUpperSet = TKqSo::fFldDefaultF(QStringLiteral("InUpperSet"), false);
  fMap1to1 = TKqSo::fFldF(QStringLiteral("Map1to1"));
  const QString sMap = TKqSo::sFldF(QStringLiteral("ColorMap"));
  xC32Const = static_cast<TColor32>(iFldRangeF("ColorConst", 0, 0xFFFFFFFFLL));
  eLcc = xTextFldF("Combine", eLccFromStrF);
  eLci = xTextFldF("ColorInput", eLciFromStrF);
  // The limit is checked before the list is resized, so a huge count in the input cannot allocate
  // modifiers without bound.
  const int iModCnt = static_cast<int>(iFldRangeF("ModCount", 0, iModCountMax));
  while (static_cast<int>(xListLasColorModifier.size()) > iModCnt) xListLasColorModifier.pop_back();
  while (static_cast<int>(xListLasColorModifier.size()) < iModCnt) xLcmAddF(lcmBright);
  for (int i = 0; i < iModCnt; ++i) {
    const QString sName = QStringLiteral("M%1").arg(i + 1);
    // The argument is looked up while the item is still the current object; only then does the
    // scope switch to the modifier.
    const TSoScope xScope(&TKqSo::xFldF(sName));
    try {
      xListLasColorModifier[static_cast<size_t>(i)]->JsonLoadP();
    } catch (const Exception& e) {
      RethrowInP(e, sName);
    }
  }
  // The map last: the provider is asked only for a fully read item.
  xListColorMap = xColorMapByNameF(sMap);
}

void TLasColorizer::JsonSaveP(TKqJson* xSo) const {
  if (!xSo) return;
  TKqJson& x = *xSo;
  x["PointSize"] = bPntSize;
  x["Alpha"] = fAlpha;
  x["ColorConst"] = xColorConst;
  x["ColorRefCalc"] = fColorRefCalc;
  x["ColorRefPosFix"] = fColorRefPosFix;
  x["ColorRefDropEqualXy"] = fColorRefDropEqualXy;
  x["ColorRefDropEqualXyz"] = fColorRefDropEqualXyz;
  x["ColorRefDropUnequalXyz"] = fColorRefDropUnequalXyz;
  x["ColorRefDropEqualColor"] = fColorRefDropEqualColor;
  x["ColorRefCombine"] = asLasColorCombineNames[eLccColorRef];
  x["ItemCount"] = xListLasColorizerItem.size();
  for (size_t i = 0; i < xListLasColorizerItem.size(); ++i) {
    TKqJson xItem = TKqJson::object();
    xListLasColorizerItem[i]->JsonSaveP(xItem);
    x[QStringLiteral("I%1").arg(i + 1).toStdString()] = std::move(xItem);
  }
}

TKqJson TLasColorizer::xJsonSaveF() const {
  TKqJson x = TKqJson::object();
  JsonSaveP(&x);
  return x;
}

void TLasColorizer::JsonReadP() {
  bPntSize = static_cast<uint8_t>(iFldRangeF("PointSize", 0, 255));
  fAlpha = TKqSo::fFldF(QStringLiteral("Alpha"));
  xColorConst = static_cast<TColor32>(iFldRangeF("ColorConst", 0, 0xFFFFFFFFLL));
  fColorRefCalc = TKqSo::fFldF(QStringLiteral("ColorRefCalc"));
  fColorRefPosFix = TKqSo::fFldF(QStringLiteral("ColorRefPosFix"));
  fColorRefDropEqualXy = TKqSo::fFldF(QStringLiteral("ColorRefDropEqualXy"));
  fColorRefDropEqualXyz = TKqSo::fFldF(QStringLiteral("ColorRefDropEqualXyz"));
  fColorRefDropUnequalXyz = TKqSo::fFldF(QStringLiteral("ColorRefDropUnequalXyz"));
  fColorRefDropEqualColor = TKqSo::fFldF(QStringLiteral("ColorRefDropEqualColor"));
  eLccColorRef = xTextFldF("ColorRefCombine", eLccFromStrF);
  // The minimum of 1 keeps the loaded chain usable, since xColorOfPointF takes the first item
  // without a test.
  CountSetP(static_cast<int>(iFldRangeF("ItemCount", 1, iItemCountMax)));
  for (int i = 0; i < iCountF(); ++i) {
    const QString sName = QStringLiteral("I%1").arg(i + 1);
    const TSoScope xScope(&TKqSo::xFldF(sName));
    try {
      (*this)[i].JsonLoadP();
    } catch (const Exception& e) {
      RethrowInP(e, sName);
    }
  }
}

void TLasColorizer::JsonLoadP(const TKqJson* xSo) {
  if (!xSo) return;
  // Read into a copy; only a complete read replaces this colourizer's content.
  TLasColorizer x;
  // The copy needs the provider and the data pointer, because its items look up their colour maps
  // through their owner while they are being read.
  x.OnColorMapByName = OnColorMapByName;
  x.xVkd = xVkd;
  x.CountSetP(iCountF());
  // Starting from the present items keeps what the JSON does not carry, such as the filled tables.
  for (int i = 0; i < iCountF(); ++i) x[i].CopyAllP((*this)[i]);
  {
    const TSoScope xScope(xSo);
    x.JsonReadP();
  }
  xListLasColorizerItem.swap(x.xListLasColorizerItem);
  // The swapped-in items still point to the local copy, which ends with this method, so the owner
  // must be set anew. The modifiers' byte pointers stay valid, because swapping the list does not
  // move the items themselves. The old items are destroyed with the copy and report to xOnDestroy.
  for (const auto& xItem : xListLasColorizerItem) xItem->xLc = this;
  bPntSize = x.bPntSize;
  fAlpha = x.fAlpha;
  xColorConst = x.xColorConst;
  fColorRefCalc = x.fColorRefCalc;
  fColorRefPosFix = x.fColorRefPosFix;
  fColorRefDropEqualXy = x.fColorRefDropEqualXy;
  fColorRefDropEqualXyz = x.fColorRefDropEqualXyz;
  fColorRefDropUnequalXyz = x.fColorRefDropUnequalXyz;
  fColorRefDropEqualColor = x.fColorRefDropEqualColor;
  eLccColorRef = x.eLccColorRef;
}
