/*
 * Implements one link of the colour chain: it prepares a lookup table from the colour map and then
 * turns a point and the previous colour into a new colour. LciPrepareP settles the input range,
 * the table, the modifiers' bindings and the merge. Colouring reduces the point to a byte, takes
 * the base colour from table, map, constant or point, and ends in xFinishF. The bytes in aiMapIdx
 * link the steps: they are rewritten while points are coloured and read by the modifiers through
 * pointers, so one item cannot colour two points at the same time.
 */
#include <QPainter>
#include <cmath>

#include "KqConsole.h"
#include "KqRes.h"
#include "LasColorizer.h"
#include "VennikData.h"

namespace {

bool fRangeModeF(TLasViewColorMode e) {
  return e == lcCoordX || e == lcCoordY || e == lcCoordZ || e == lcPntSrc;
}

// The modes whose colour, without Precise, comes from the table.
bool fTableModeF(TLasViewColorMode e) {
  return fRangeModeF(e) || e == lcClass || e == lcScanAngle || e == lcUserData;
}

int32_t iRawCoordF(const TLasPnt& p, TLasViewColorMode e) {
  // Any mode other than X, Y or Z reads the point source, so call this only for the modes accepted
  // by fRangeModeF.
  return e == lcCoordX ? p.X : e == lcCoordY ? p.Y : e == lcCoordZ ? p.Z : p.iPointSource;
}

}  // namespace

TLasColorizerItem::TLasColorizerItem(TLasColorizer* xLcIn) : xLc(xLcIn) {}

TLasColorizerItem::~TLasColorizerItem() {
  if (xOnDestroy) xOnDestroy(this);
}

void TLasColorizerItem::ResetP(TLasViewColorMode eLvcmIn) {
  eLvcm = eLvcmIn;
  fActive = true;
  fPrecise = false;
  fPrepared = false;
  dInLower = dInUpper = 0;
  fInLowerSet = fInUpperSet = false;
  dRangeFactor = 1;
  fMap1to1 = true;
  if (iListIdx > 0)
    eLci = lciPrevious;
  else
    eLci = eLvcm == lcConstant || eLvcm == lcRgb ? lciConstant : lciMap;
  // eLvcm must already be set, as its name is the name of the map asked for.
  xListColorMap = xColorMapByNameF(QLatin1String(asLasViewColorModeNames[eLvcm]));
  xC32Const = 0xFFFF0000;
  xListLasColorModifier.clear();
}

void TLasColorizerItem::AssignP(const TLasColorizerItem& x) {
  eLvcm = x.eLvcm;
  // Alpha, merge mode, position and table are not taken over here; CopyAllP adds them.
  fActive = x.fActive;
  fPrecise = x.fPrecise;
  fMap1to1 = x.fMap1to1;
  eLci = x.eLci;
  if (!x.xListColorMap) LogP(QStringLiteral("cm miss"), ltDebug);
  xListColorMap = x.xListColorMap;
  xC32Const = x.xC32Const;
  // the bounds the user set go with the item (a stored view keeps them); a
  // change of them builds the table anew
  if (fInLowerSet != x.fInLowerSet || fInUpperSet != x.fInUpperSet || (x.fInLowerSet && dInLower != x.dInLower) ||
      (x.fInUpperSet && dInUpper != x.dInUpper))
    fPrepared = false;
  fInLowerSet = x.fInLowerSet;
  fInUpperSet = x.fInUpperSet;
  if (fInLowerSet) dInLower = x.dInLower;
  if (fInUpperSet) dInUpper = x.dInUpper;
  xListLasColorModifier.clear();
  // The modifiers are created anew so that they belong to this item and not to the source.
  for (const auto& m : x.xListLasColorModifier) xLcmAddF(m->eLcm)->AssignP(*m);
}

void TLasColorizerItem::CopyAllP(const TLasColorizerItem& x) {
  dRangeFactor = x.dRangeFactor;
  aiMapIdx = x.aiMapIdx;
  xVmRange = x.xVmRange;
  procBlend = x.procBlend;
  iListIdx = x.iListIdx;
  fPrepared = x.fPrepared;
  abMap = x.abMap;
  bAlpha = x.bAlpha;
  fAlpha = x.fAlpha;
  dInLower = x.dInLower;
  dInUpper = x.dInUpper;
  fInLowerSet = x.fInLowerSet;
  fInUpperSet = x.fInUpperSet;
  eLcc = x.eLcc;
  // Runs after the bounds are copied, so AssignP finds no difference in them and leaves the copied
  // fPrepared alone; the table copied above then stays in use.
  AssignP(x);
  // The new modifiers must read this item's input bytes, not those of the source.
  for (const auto& m : xListLasColorModifier) m->pMapIdx = &aiMapIdx[m->eLcm];
}

TLasColorModifier* TLasColorizerItem::xLcmAddF(TLasColorMod eLcm) {
  xListLasColorModifier.push_back(std::make_unique<TLasColorModifier>(this, eLcm));
  return xListLasColorModifier.back().get();
}

QString TLasColorizerItem::sInfoF() const {
  return QStringLiteral("lci[%1|%2]").arg(iListIdx).arg(QLatin1String(asLasViewColorModeNames[eLvcm]));
}

TColorMap32List* TLasColorizerItem::xColorMapByNameF(const QString& sName) {
  if (!xLc || !xLc->OnColorMapByName) {
    LogP(QStringLiteral("no color map source. set to default"), ltWarning);
    return &TColorMap32List::xDefaultF();
  }
  // The provider may leave this null; xMapInUseF then falls back to the default map.
  TColorMap32List* x = nullptr;
  xLc->OnColorMapByName(this, sName, x);
  return x;
}

// A missing or empty map colours with the default map instead of failing on
// every point.
TColorMap32List* TLasColorizerItem::xMapInUseF() const {
  return xListColorMap && !xListColorMap->isEmpty() ? xListColorMap : &TColorMap32List::xDefaultF();
}

TColor32 TLasColorizerItem::xMapAtF(double d) {
  return xMapInUseF()->xMapF(d);
}

void TLasColorizerItem::RangeTableP(double lo, double hi) {
  TColorMap32List* xMap = xMapInUseF();
  // Set before the early return below, because the point's key and the Precise path need the
  // current range even when the table is not refilled.
  xVmRange = TVisualMap{lo, hi, xMap->dValMinF(), xMap->dValMaxF(), false};
  dInLower = lo;
  dInUpper = hi;
  dRangeFactor = (hi - lo) / 255;
  if (dRangeFactor == 0) {
    // every point has the same value: nothing for the user to do
    LogP(QStringLiteral("no input value range"), ltInfo);
    // Keeps the division in bKeyF defined; a point at the single value then gets key 0.
    dRangeFactor = 1;
  }
  // With Precise the colour comes straight from the map, so no table is built. fPrepared is left
  // as it is, so an unprepared item still gets its table once Precise is off.
  if (fPrepared || fPrecise) {
    LogP(QStringLiteral("colorizer map skip due local modification or nothing changed"), ltDebug);
    return;
  }
  double v = lo;
  const double dStep = (hi - lo) / 255;
  // Entry k stands for k / 255 of the way from lo to hi, matching the key that bKeyF computes.
  for (size_t k = 0; k < 256; ++k, v += dStep) abMap[k].C32P(xMap->xMapF(xVmRange.A2P(v)));
  fPrepared = true;
}

void TLasColorizerItem::DirectTableP(int hi) {
  if (fPrepared) return;
  TColorMap32List* xMap = xMapInUseF();
  TVisualMap xVm;
  // The roles are reversed compared with RangeTableP: A is the map's value range and P the input
  // byte, so P2A spreads the whole map over 0..hi. With hi = 16, input 8 gets the middle of the
  // map.
  xVm.dAMin = xMap->dValMinF();
  xVm.dAMax = xMap->dValMaxF();
  xVm.dPMin = 0;
  xVm.dPMax = hi;
  for (int v = 0; v <= hi; ++v) {
    const TColorMap32Item x = xMap->xMapiF(hi == 0 ? xVm.dAMin : xVm.P2A(v));
    abMap[static_cast<size_t>(v)].C32P(x.xC32);
    abMap[static_cast<size_t>(v)].sName = x.sDesc;
  }
  fPrepared = true;
}

void TLasColorizerItem::InRangeGetP(double& dLo, double& dHi) const {
  switch (eLvcm) {
    case lcClass:
    case lcIntensity:
    case lcUserData: dLo = 0, dHi = 255; return;
    case lcReturn: dLo = 0, dHi = 16; return;
    case lcScanAngle: dLo = -127, dHi = 127; return;
    case lcCoordX:
    case lcCoordY:
    case lcCoordZ:
      dLo = 0, dHi = 4294967295.0;
      if (xLc && xLc->xVkd) {
        // Relies on the three coordinate modes following each other in the order X, Y, Z.
        const int iAxis = eLvcm - lcCoordX;
        dLo = xLc->xVkd->xDataIntMinF()[iAxis];
        dHi = xLc->xVkd->xDataIntMaxF()[iAxis];
      }
      break;
    case lcPntSrc:
      dLo = 0, dHi = 65535;
      // The point statistics are used only once they are complete; until then the full range
      // 0..65535 applies.
      if (xLc && xLc->xVkd && xLc->xVkd->fPointStatDone) {
        dLo = xLc->xVkd->xPointStat.iPointSourceMin;
        dHi = xLc->xVkd->xPointStat.iPointSourceMax;
      }
      break;
    default: dLo = dInLower, dHi = dInUpper; return;
  }
  // Only the coordinate and point source modes get here, so bounds set by the user have no effect
  // on the modes with a fixed range.
  if (fInLowerSet) dLo = dInLower;
  if (fInUpperSet) dHi = dInUpper;
}

void TLasColorizerItem::LciPrepareP() {
  aiMapIdx = {};
  switch (eLvcm) {
    case lcConstant: {
      const THsl32 x = xHsl32OfF(xC32Const);
      // The order must match TLasColorMod, since each modifier picks its byte by its kind:
      // lightness, saturation, hue, then 0 for opacity.
      aiMapIdx = {x.l, x.s, x.h, 0};
      break;
    }
    case lcRgb: break;
    case lcClass:
    case lcIntensity:
    case lcUserData:
      DirectTableP(255);
      dInLower = 0;
      dInUpper = 255;
      break;
    case lcReturn:
      DirectTableP(16);
      dInLower = 0;
      dInUpper = 16;
      break;
    case lcScanAngle:
      DirectTableP(255);
      dInLower = -127;
      dInUpper = 127;
      break;
    case lcCoordX:
    case lcCoordY:
    case lcCoordZ:
    case lcPntSrc: {
      double lo = 0, hi = 0;
      InRangeGetP(lo, hi);
      RangeTableP(lo, hi);
      break;
    }
  }
  // Bound on each prepare, even if the table is kept, because modifiers may have been added since
  // the last one.
  for (const auto& m : xListLasColorModifier) m->pMapIdx = &aiMapIdx[m->eLcm];
  procBlend = xLc ? xLc->pProcBlendF(eLcc) : pProcBlendOfF(eLcc);
}

uint8_t TLasColorizerItem::bKeyF(const TLasPnt& p) const {
  switch (eLvcm) {
    case lcConstant:
    case lcRgb: return 0;
    case lcClass: return p.bClassification;
    case lcReturn: return p.bReturnNumberF();
    case lcIntensity: return p.bIntensity;
    // Shifts the signed angle into a byte: -127 gives 1, 0 gives 128 and 127 gives 255.
    case lcScanAngle: return static_cast<uint8_t>(p.bScanAngle + 128);
    case lcUserData: return p.bUserData;
    case lcCoordX:
    case lcCoordY:
    case lcCoordZ:
    case lcPntSrc: {
      // Needs the range set by RangeTableP. With lo = 1000 and hi = 3550 the factor is 10, so a
      // raw value of 1234 gives key 23. Values beyond bounds set by the user are clamped before
      // the cast, which would be undefined for a number that does not fit.
      const double k = std::floor((iRawCoordF(p, eLvcm) - xVmRange.dAMin) / dRangeFactor);
      return k >= 255 ? 255 : k > 0 ? static_cast<uint8_t>(k) : 0;  // NaN gives 0
    }
  }
  return 0;
}

bool TLasColorizerItem::fKeyedF() const {
  if (eLci == lciPrevious || eLvcm == lcRgb) return false;
  // With Precise the range modes depend on the full raw value, and lcClass passes on the previous
  // colour, so one byte is not enough for either.
  return !(fPrecise && (fRangeModeF(eLvcm) || eLvcm == lcClass));
}

TColor32 TLasColorizerItem::xKeyedBaseF(uint8_t bKey) {
  // The modifiers read these bytes, so xFinishF must follow before the next key is taken. A
  // constant keeps the bytes from the prepare step.
  if (eLvcm != lcConstant) aiMapIdx = {bKey, bKey, bKey, bKey};
  if (eLvcm == lcConstant) return xC32Const;
  if (fTableModeF(eLvcm) && !fPrecise) return abMap[bKey].xC32F();
  return xMapAtF(bKey);  // return, intensity; scan angle and user data with Precise
}

TColor32 TLasColorizerItem::xFinishF(TColor32 r, TColor32 xC32Prev) {
  // Scales the previous alpha instead of replacing the own one: bAlpha 128 over a previous alpha
  // of 128 gives 64. A colour that is already transparent is left hidden.
  if (bAlpha != 255 && (r >> 24) != 0) r = (r & 0x00FFFFFF) | (((xC32Prev >> 24) * bAlpha / 255) << 24);
  for (const auto& m : xListLasColorModifier) m->ModifyP(r);
  // Merging comes after the modifiers, so they shape only this item's colour. An item that takes
  // the previous colour is not merged, as that would combine the colour with itself.
  if (iListIdx > 0 && eLci != lciPrevious && procBlend) r = procBlend(r, xC32Prev);
  return r;
}

TColor32 TLasColorizerItem::xColorOfPointF(const TLasPnt& p, TColor32 xC32Prev) {
  TColor32 r = xC32Prev;
  if (eLvcm == lcConstant) {
    r = xC32Const;  // the input bytes keep what the prepare step took from the constant
  } else if (eLvcm == lcRgb) {
    r = p.xColor32;
    aiMapIdx = {};
    // Only modifiers read these bytes, so the conversion for each point is saved when there are
    // none.
    if (!xListLasColorModifier.empty()) {
      const THsl32 x = xHsl32OfF(p.xColor32);
      aiMapIdx = {x.l, x.s, x.h, 0};
    }
  } else {
    const uint8_t k = bKeyF(p);
    // Set even when the colour comes from the previous item, so a modifier can shape that colour
    // by this item's attribute, for example its brightness by intensity.
    aiMapIdx = {k, k, k, k};
    if (eLci != lciPrevious) {
      if (fTableModeF(eLvcm) && !fPrecise)
        r = abMap[k].xC32F();
      else if (fRangeModeF(eLvcm))
        r = xMapAtF(xVmRange.A2P(iRawCoordF(p, eLvcm)));
      else if (eLvcm != lcClass)
        r = xMapAtF(k);  // return, intensity; scan angle and user data with Precise
    }
  }
  // Needed for the constant and RGB modes, which have put their own colour in r above.
  if (eLci == lciPrevious) r = xC32Prev;
  return xFinishF(r, xC32Prev);
}

void TLasColorizerItem::LciDrawIconP(QPainter* xC, int iLeft, int iTop, int iWidth, int iHeight) const {
  if (!xC) return;
  if (eLvcm != lcConstant) {
    // Other modes show a fixed 16 by 16 picture, whatever width and height are passed.
    xImageF(207).paint(xC, iLeft, iTop, 16, 16);
    return;
  }
  const QBrush xOld = xC->brush();
  // Both corners are inclusive, which leaves a border of one pixel: a width of 16 fills 14. The
  // constant's alpha is dropped, so the swatch is drawn opaque.
  xC->fillRect(QRect(QPoint(iLeft + 1, iTop + 1), QPoint(iLeft + iWidth - 2, iTop + iHeight - 2)),
               QColor(bRedF(xC32Const), bGreenF(xC32Const), bBlueF(xC32Const)));
  xC->setBrush(xOld);
}
