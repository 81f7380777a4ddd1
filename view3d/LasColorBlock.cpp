// Colouring a block of points. Every item whose colour depends on the point
// through one input byte only gets a 256-entry table of its colours before
// the walk; the walk then reads those tables and merges, and calls the
// point-by-point path only for what depends on more (RGB, Precise ranges,
// the previous colour shaped by modifiers).
#include <array>

#include "LasColorizer.h"

namespace {

constexpr TColor32 clOpaqueBlack = 0xFF000000;

struct TStage {
  TLasColorizerItem* xLci = nullptr;
  bool fKeyed = false;
  bool fIdentity = false;     // the previous colour passes unchanged
  bool fAlphaStep = false;    // keyed without modifiers: alpha from the previous colour
  bool fMerge = false;
  std::array<TColor32, 256> axLut = {};
};

// The key of a point for one item, chosen outside the walk.
template <TLasViewColorMode E>
inline uint8_t bKeyOfF(const TLasColorizerItem& x, const TLasPnt& p) {
  if constexpr (E == lcClass) return p.bClassification;
  else if constexpr (E == lcIntensity) return p.bIntensity;
  else if constexpr (E == lcUserData) return p.bUserData;
  else if constexpr (E == lcReturn) return p.bReturnNumberF();
  else if constexpr (E == lcScanAngle) return static_cast<uint8_t>(p.bScanAngle + 128);
  else return x.bKeyF(p);
}

template <TLasViewColorMode E>
void FirstKeyedP(const TLasColorizerItem& x, const std::array<TColor32, 256>& axLut, const TLasPnt* axPnt, int64_t n,
                 TColor32* axOut) {
  for (int64_t i = 0; i < n; ++i) axOut[i] = axLut[bKeyOfF<E>(x, axPnt[i])];
}

void FirstKeyedDispatchP(const TLasColorizerItem& x, const std::array<TColor32, 256>& axLut, const TLasPnt* axPnt,
                         int64_t n, TColor32* axOut) {
  switch (x.eLvcm) {
    case lcConstant:
    case lcRgb: std::fill(axOut, axOut + n, axLut[0]); return;
    case lcClass: FirstKeyedP<lcClass>(x, axLut, axPnt, n, axOut); return;
    case lcIntensity: FirstKeyedP<lcIntensity>(x, axLut, axPnt, n, axOut); return;
    case lcUserData: FirstKeyedP<lcUserData>(x, axLut, axPnt, n, axOut); return;
    case lcReturn: FirstKeyedP<lcReturn>(x, axLut, axPnt, n, axOut); return;
    case lcScanAngle: FirstKeyedP<lcScanAngle>(x, axLut, axPnt, n, axOut); return;
    default: FirstKeyedP<lcCoordX>(x, axLut, axPnt, n, axOut); return;
  }
}

}  // namespace

void TLasColorizer::ColorBlockP(const TLasPnt* axPnt, int64_t n, TColor32* axOut) {
  LcPrepareP();
  std::vector<TStage> axStage(xListLasColorizerItem.size());
  for (size_t iS = 0; iS < axStage.size(); ++iS) {
    TStage& s = axStage[iS];
    TLasColorizerItem& x = *xListLasColorizerItem[iS];
    s.xLci = &x;
    if (iS == 0) {
      // The first item always starts from opaque black.
      s.fKeyed = x.eLvcm != lcRgb && !(x.fPrecise && x.eLvcm >= lcCoordX && x.eLvcm <= lcCoordZ) &&
                 !(x.fPrecise && x.eLvcm == lcPntSrc);
      if (s.fKeyed)
        for (int k = 0; k < 256; ++k) {
          TColor32 r = x.xKeyedBaseF(static_cast<uint8_t>(k));  // also sets the input bytes
          if (x.eLci == lciPrevious || (x.eLvcm == lcClass && x.fPrecise)) r = clOpaqueBlack;
          s.axLut[static_cast<size_t>(k)] = x.xFinishF(r, clOpaqueBlack);
        }
      continue;
    }
    s.fIdentity = x.eLci == lciPrevious && x.xListLasColorModifier.empty() && x.bAlpha == 255;
    s.fKeyed = !s.fIdentity && x.fKeyedF();
    if (!s.fKeyed) continue;
    s.fAlphaStep = x.xListLasColorModifier.empty() && x.bAlpha != 255;
    s.fMerge = x.procBlend != nullptr;  // keyed items never take the previous colour
    for (int k = 0; k < 256; ++k) {
      TColor32 r = x.xKeyedBaseF(static_cast<uint8_t>(k));
      for (const auto& m : x.xListLasColorModifier) m->ModifyP(r);
      s.axLut[static_cast<size_t>(k)] = r;
    }
  }

  const TStage& s0 = axStage[0];
  if (s0.fKeyed)
    FirstKeyedDispatchP(*s0.xLci, s0.axLut, axPnt, n, axOut);
  else
    for (int64_t i = 0; i < n; ++i) axOut[i] = s0.xLci->xColorOfPointF(axPnt[i], clOpaqueBlack);

  for (size_t iS = 1; iS < axStage.size(); ++iS) {
    const TStage& s = axStage[iS];
    TLasColorizerItem& x = *s.xLci;
    if (!x.fActive || s.fIdentity) continue;
    for (int64_t i = 0; i < n; ++i) {
      const TColor32 c = axOut[i];
      if ((c >> 24) == 0) continue;
      // A point that an earlier item hid stays hidden: later items skip it.
      if (!s.fKeyed) {
        axOut[i] = x.xColorOfPointF(axPnt[i], c);
        continue;
      }
      TColor32 r = s.axLut[x.bKeyF(axPnt[i])];
      if (s.fAlphaStep && (r >> 24) != 0) r = (r & 0x00FFFFFF) | (((c >> 24) * x.bAlpha / 255) << 24);
      axOut[i] = s.fMerge ? x.procBlend(r, c) : r;
    }
  }
}
