/*
 * Turns a file's points into point groups below the layer's centre object, colours them and
 * searches for points near a picked position. HeaderDataSetP sets the border and the thinning
 * step, and must run before PointsAddP, which builds the vertices and their first colours.
 * PropApplyP later recolours the existing groups without touching positions, so both must select
 * the same indices in the same order, by iPntShowMod, the index range and aiIdx. The search works
 * on a pool thread and comes back to the layer through a queued call.
 */
#include "LasViewFileLas.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

#include "KqDates.h"
#include "KqExceptions.h"
#include "KqFormat.h"
#include "KqStrings.h"
#include "LasColorPropList.h"
#include "LasFileLoad.h"
#include "LasGL3dControl.h"
#include "LasGL3dProp.h"
#include "LasGL3dView.h"
#include "LasNearIndex.h"
#include "LasRecords.h"
#include "LasRefPosFix.h"
#include "LasSceneVector.h"
#include "LasViewHost.h"

namespace {

// A dropped point keeps its place in the colour array with this value, so the colours after it
// still line up with their vertices.
constexpr TColor32 kHidden = 0;

// Compares the raw stored coordinates, before scale and offset are applied.
bool fSameXyzF(const TLasPnt& a, const TLasPnt& b) {
  return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

}  // namespace

void TPointGroup::ViewPropSetP(const TLasColorizer& xLc) {
  xGPoints->dPointSize = std::max<float>(1, xLc.bPntSize);
  xGPoints->xMaterial.eBlending = xLc.fAlpha ? kbTransparency : kbOpaque;
}

// The returned pointer stays valid while the list grows, because the vector moves the unique_ptr
// and not the group itself. It ends with ClearP.
TPointGroup* TListPointGroup::xNewF(int32_t iBlock) {
  auto g = std::make_unique<TPointGroup>();
  g->iBlock = iBlock;
  g->xGPoints = new TKqPoints(xParent);
  g->xGPoints->sName = QStringLiteral("PointGroup");
  g->xGPoints->fPickable = false;
  axItems.push_back(std::move(g));
  return axItems.back().get();
}

// With three blocks and groups for 0 and 2 the answer is false. Without a load, or with no blocks,
// there is nothing to miss and the answer is true.
bool TLasViewFileLas::fAllBlocksDrawnF() const {
  const int32_t n = xLfl ? xLfl->BlockCnt() : 0;
  std::vector<bool> afDrawn(size_t(std::max(n, 0)), false);
  for (const auto& g : xListPg->axItems) {
    if (g->iBlock < 0) return true;  // all points in one group
    if (g->iBlock < n) afDrawn[size_t(g->iBlock)] = true;
  }
  return std::all_of(afDrawn.begin(), afDrawn.end(), [](bool f) { return f; });
}

// A group holds its points object by plain pointer, so the object has to be deleted here before
// the group goes.
void TListPointGroup::ClearP() {
  for (auto& g : axItems) delete g->xGPoints;
  axItems.clear();
}

// ---------------------------------------------------------------- layer

TLasViewFileLas::TLasViewFileLas(TfrLasGL3dView* xView, TLasFileLoad* xLflIn)
    : TLasViewFile(xView, xLflIn->xFd), xLfl(xLflIn), xGuiCtx(std::make_unique<QObject>()) {
  eLasViewFileType = lvftLaz;
  fMultiSel = true;
  fMark = true;
  LvfLogP(QStringLiteral("las create"), ltDebug);
  for (int e = 0; e < iLasViewColorModeCount; ++e) {
    axLasColorizer[size_t(e)] = std::make_unique<TLasColorizer>();
    TLasColorizer& c = *axLasColorizer[size_t(e)];
    if (const TLasColorizer* d = xView->frProp->axLasColorizerDefault[size_t(e)].get()) {
      c.OnColorMapByName = d->OnColorMapByName;
      c.AssignP(d);
    } else {
      c.ResetP(TLasViewColorMode(e));
    }
    c.xVkd = &xLfl->Vkd();
  }
  xLc = axLasColorizer[lcConstant].get();
  SceneObjectsMakeP();
  xListPg = std::make_unique<TListPointGroup>(xFileCenter);
  HeaderDataSetP();
  xPointsNear = new TKqPoints(xFileCenter);
  xPointsNear->sName = QStringLiteral("PointsNear");
  xPointsNear->fPickable = false;
  xPointsNear->dPointSize = 3.f * xLc->bPntSize;
  xPointsNear->eStyle = kpsRound;
  // Without the depth test the markers are not hidden behind cloud points that lie closer to the
  // camera.
  xPointsNear->xMaterial.fDepthTest = false;
  xPointsNear->xMaterial.eBlending = kbTransparency;
  xPointsNear->xMaterial.fFaceCulling = false;
  xView->frProp->FileSetP(this);
}

TLasViewFileLas::~TLasViewFileLas() {
  // the colouring window lets go of this layer's colourizers before they go
  for (const auto& x : axLasColorizer) xView->frProp->ColorizerFreeP(x.get());
  SetSelected(false);
  if (xTaskPointInfo) xTaskPointInfo->ReceiverClearP();
  // The groups delete their points objects now, while the centre object above them still exists;
  // the base destructor runs after this body.
  xListPg.reset();
}

TVennikData& TLasViewFileLas::xVkdF() const {
  return xLfl->Vkd();
}

TLasViewColorMode TLasViewFileLas::LasViewColorMode() const {
  return xLc->xLciBaseF().eLvcm;
}

void TLasViewFileLas::SetLasViewColorMode(TLasViewColorMode e) {
  ColorModeSetP(e, false);
  if (xLc->iCountF() > 0) PropApplyP();
}

void TLasViewFileLas::SetSelected(bool f) {
  TLasViewFile::SetSelected(f);
  // The worker may already be searching. The flag does not stop it there, but the queued call
  // tests it again and drops the result.
  if (!f && xTaskPointInfo) xTaskPointInfo->fCancel = true;
}

bool TLasViewFileLas::fOwnsSceneObjectF(const TKqSceneObject* xObj) const {
  if (TLasViewFile::fOwnsSceneObjectF(xObj)) return true;
  return std::any_of(xListPg->axItems.begin(), xListPg->axItems.end(),
                     [xObj](const auto& g) { return g->xGPoints == xObj; });
}

QString TLasViewFileLas::sVectorF(const TKqVec3d& v, QChar cSep, bool fThousands) const {
  return sFormatXyzScaleF(xVkdF().xHeader, v.x, v.y, v.z, cSep, fThousands);
}

void TLasViewFileLas::DataRefreshP() {
  TLasViewFile::DataRefreshP();
  HeaderDataSetP();
  // The old groups go before the whole file is added as one group. With no points PointsAddP
  // raises, and the layer is then left without groups.
  xListPg->ClearP();
  PointsAddP(-1);
}

TKqVec3d TLasViewFileLas::xRangeF() const {
  const Tvennik_header& h = xVkdF().xHeader;
  return {h.max_x - h.min_x, h.max_y - h.min_y, h.max_z - h.min_z};
}

TKqVec3d TLasViewFileLas::xOffsetF() const {
  const Tvennik_header& h = xVkdF().xHeader;
  return {h.x_offset, h.y_offset, h.z_offset};
}

TKqVec3d TLasViewFileLas::xScaleF() const {
  const Tvennik_header& h = xVkdF().xHeader;
  return {h.x_scale_factor, h.y_scale_factor, h.z_scale_factor};
}

TKqVec3d TLasViewFileLas::xCenterF() const {
  // header offset minus the data centre, in double precision
  return xOffsetF() - xVectorMidF(xDataMinF(), xDataMaxF());
}

TKqVec3d TLasViewFileLas::xDataMinF() const {
  const Tvennik_header& h = xVkdF().xHeader;
  return {h.min_x, h.min_y, h.min_z};
}

TKqVec3d TLasViewFileLas::xDataMaxF() const {
  const Tvennik_header& h = xVkdF().xHeader;
  return {h.max_x, h.max_y, h.max_z};
}

void TLasViewFileLas::DrawIconP(QPainter* xC, int iLeft, int iTop, int iWidth, int iHeight) const {
  if (xLc && xLc->iCountF() > 0)
    xLc->DrawIconP(xC, iLeft, iTop, iWidth, iHeight);
  else
    TLasViewFile::DrawIconP(xC, iLeft, iTop, iWidth, iHeight);
}

// Example for one axis: offset 1000 and data from 1200 to 1400 give a centre of 1000 - 1300 =
// -300, so the vertex origin is 300.
TKqVec3d TLasViewFileLas::xVertexOriginF() const {
  return -xCenterF();  // the data centre minus the offset: where the centre object's raw-times-scale places it
}

// The subtraction is done in double and only the small rest becomes float. With scale 0.01 and
// origin 300, raw 25000 becomes 250 - 300 = -50. Narrowing before the subtraction would lose
// digits on large coordinates.
TKqVec3f TLasViewFileLas::xVertexF(const TLasPnt& p) const {
  const TKqVec3d s = xScaleF(), o = xVertexOriginF();
  return TKqVec3d(p.X * s.x - o.x, p.Y * s.y - o.y, p.Z * s.z - o.z).xFloatF();
}

// The header offset is left out on purpose of the sum: the centre object's position stands for it,
// and moving the layer moves the result along.
TKqVec3d TLasViewFileLas::xPntToSceneF(const TLasPnt& p) const {
  const TKqVec3d s = xScaleF();
  return xFileCenter->xPositionF() + TKqVec3d(p.X * s.x, p.Y * s.y, p.Z * s.z);
}

void TLasViewFileLas::HeaderDataSetP() {
  const TVennikData& v = xVkdF();
  xVecDecimals = {uint8_t(iDecimalsXF(v.xHeader)), uint8_t(iDecimalsYF(v.xHeader)), uint8_t(iDecimalsZF(v.xHeader))};
  // The box goes round the points: at the data centre in the centre object's coordinates.
  xBorder->EdgesDrawnSetP(fBoundingBoxWantedF());
  xBorder->PositionSetP(xVertexOriginF());
  DummySizeSetP(xBorder, xRangeF());
  // The old step is kept so that the message below appears when the step changes and not on each
  // refresh.
  const uint32_t iModBefore = iPntShowMod;
  iPntShowMod = 0;
  if (v.iLoadModulo == 0) {
    iPntShowMax = xView->iPntShowMaxSetting;
    // The larger of capacity and present count is used, or the header's count when both are zero,
    // so the step can be set before the points are there. The division rounds up: 2,500,000 points
    // with a maximum of 1,000,000 give step 3. A step of 1, when the count just fits, means no
    // thinning. A maximum of 0 switches thinning off, and so does a load that was itself thinned
    // by iLoadModulo.
    int64_t n = std::max(v.xPoints.iCapacityF(), v.iPointDataCntF());
    if (n == 0) n = int64_t(iPointCntF(v.xHeader));
    if (iPntShowMax > 0 && uint64_t(n) > iPntShowMax)
      iPntShowMod = uint32_t((uint64_t(n) + iPntShowMax - 1) / iPntShowMax);
  }
  // the user learns that not every point is drawn, and which setting decides it
  if (iPntShowMod >= 2 && iPntShowMod != iModBefore)
    xLasViewHostF().InfoP(sFormatSafeF(sTranslateF(QStringLiteral(
                                           "[%s]: jeder %d. Punkt gezeigt (Einstellung Max. Punkte: %d Tsd.)")),
                                       {xFileData.sFn, iPntShowMod, iPntShowMax / 1000}),
                          ltInfo, 20);
}

void TLasViewFileLas::ColorModeSetP(TLasViewColorMode e, bool fNoGui) {
  // The active colourizer changes even when it turns out to be empty, so callers test iCountF
  // again before they colour.
  xLc = axLasColorizer[e].get();
  if (xLc->iCountF() == 0) {
    LvfLogP(QStringLiteral("3d las colorizer missing"), ltWarning);
    return;
  }
  if (xLc->xLciBaseF().eLvcm != e) xLc->xLciBaseF().ResetP(e);
  // the panel shows the selected layer's mode, not that of one read beside it
  if (!fNoGui && xView->xListLasViewFile->LvfSelected() == this) xView->frProp->ColorToGuiP(this, true);
}

void TLasViewFileLas::StatDoneP() {
  if (!xLc) return;
  // Looks through all of the colourizer's entries, not just the base one. One PropApplyP recolours
  // the whole layer, so the first match ends the search.
  for (int i = 0; i < xLc->iCountF(); ++i)
    if ((*xLc)[i].eLvcm == lcPntSrc) {
      PropApplyP();
      return;
    }
}

void TLasViewFileLas::ColorModeChooseP(int64_t iEnd) {
  TfrLasGL3dProp* xProp = xView->frProp;
  // The order decides: a locked mode wins over the mode remembered for this file name, and both
  // win over a guess from the data. The guess is made only while the layer still has the constant
  // colour.
  if (xProp->acColorModeLock->isChecked()) return ColorModeSetP(xProp->eLvcm, true);
  if (auto it = xView->xSlLvfColorModeLast.find(xFileData.sFn); it != xView->xSlLvfColorModeLast.end())
    return ColorModeSetP(it.value(), false);
  if (xLc->iCountF() == 0 || xLc->xLciBaseF().eLvcm != lcConstant) return;
  // The sample is taken from the tail of the loaded range, starting at most 300 indices before its
  // end. With iEnd = 99 it starts at 0.
  const TPointStat s = xVkdF().xCalcPointStatF(std::max<int64_t>(0, iEnd - 300), iEnd);
  // The first attribute found wins, so points with both colour and class are shown by colour.
  // Height is left for files with none of the four.
  const TLasViewColorMode e = s.fHasColorInfo   ? lcRgb
                              : s.fHasClassInfo ? lcClass
                              : s.fHasIntensity ? lcIntensity
                              : s.fHasUserData  ? lcUserData
                                                : lcCoordZ;
  ColorModeSetP(e, false);
}

void TLasViewFileLas::PointsAddP(int32_t iBlock) {
  const TVennikData& v = xVkdF();
  const int64_t n = v.iPointDataCntF();
  int64_t iStart = 0, iEnd = n - 1;
  if (iBlock < 0) {
    LvfLogP(QStringLiteral("3d las points add all"), ltDebug);
    if (n == 0) throw EOwnGeneral(QStringLiteral("no data to rebuild"));
  } else {
    // With a block size of 1000 and 2500 points loaded, block 2 covers indices 2000 to 2499; the
    // last block is cut at the count.
    iStart = int64_t(iBlock) * iBlockSize.load();
    iEnd = std::min<int64_t>(iStart + iBlockSize.load(), n) - 1;
    LvfLogP(sFormatSafeF(QStringLiteral("3d las points add block [%d]"), {iBlock}), ltDebug);
  }
  // Later blocks reuse the mode chosen and prepared here, so block 0 has to be added before them.
  if (iBlock < 1) {
    ColorModeChooseP(iEnd);
    xLc->LcPrepareP();
  }
  TPointGroup* g = xListPg->xNewF(iBlock);
  g->iIdxStart = iStart;
  g->iIdxEnd = iEnd;
  g->ViewPropSetP(*xLc);
  g->xGPoints->fVisible = true;
  std::vector<TKqVec3f> axPos;
  TfrLasGL3dControl* xCtl = xView->frControl;
  if (xCtl->cbxRangeSelViewOnly->isChecked()) {
    // A range selection keeps every point inside the cut box and ignores the thinning step. The
    // indices are collected in ascending order, which PropApplyP relies on when it walks them.
    g->fExplicit = true;
    const auto axBox = xView->cxCut->axBoxCornersAbsoluteF();
    for (int64_t i = iStart; i <= iEnd; ++i) {
      const TKqVec3d p = xView->cubeData->xLocalToAbsoluteF(xPntToSceneF(v.xPoints[i]));
      if (fVectorInBoxF(p, axBox)) g->aiIdx.push_back(i);
    }
  } else if (xLc->iCountF() == 0) {
    LvfLogP(QStringLiteral("3d las colorizer missing"), ltWarning);
    // Explicit with an empty index list means the group draws no points; without the flag it would
    // stand for the whole range.
    g->fExplicit = true;
  }
  if (g->fExplicit) {
    axPos.reserve(g->aiIdx.size());
    for (int64_t i : g->aiIdx) axPos.push_back(xVertexF(v.xPoints[i]));
  } else {
    // The test uses the file index, not the place within the block, so the pattern runs on across
    // blocks. With step 3 and blocks of 1000, block 0 ends with 999 and block 1 begins with 1002.
    // The reserved size may be one too large for a block that does not start on a multiple.
    const int64_t iStep = iPntShowMod >= 2 ? iPntShowMod : 1;
    axPos.reserve(size_t(std::max<int64_t>(0, (iEnd - iStart) / iStep + 1)));
    for (int64_t i = iStart; i <= iEnd; ++i)
      if (iStep == 1 || i % iStep == 0) axPos.push_back(xVertexF(v.xPoints[i]));
  }
  // Puts back the origin that xVertexF subtracted. The two must stay in step or the cloud shifts
  // against its border.
  g->xGPoints->PositionSetP(xVertexOriginF());
  g->xGPoints->PositionsSetP(std::move(axPos));
  g->xGPoints->ColorsSetP(xLc->iCountF() > 0 ? axColorsOfGroupF(*g) : std::vector<TKqRgba8>{});
  xView->RefreshViewP();
}

// The colours of the points the group holds, in their order, without comparison.
std::vector<TKqRgba8> TLasViewFileLas::axColorsOfGroupF(const TPointGroup& g) {
  // A single colour stands for all vertices of the group.
  if (xLc->fColorConst) return {xRgba8OfColor32F(xLc->xColorConst)};
  const TLasPntArray& a = xVkdF().xPoints;
  std::vector<TLasPnt> axHeld;
  const TLasPnt* p = nullptr;
  int64_t iCnt = 0;
  if (g.fExplicit) {
    axHeld.reserve(g.aiIdx.size());
    for (int64_t i : g.aiIdx) axHeld.push_back(a[i]);
  } else if (iPntShowMod >= 2) {
    for (int64_t i = g.iIdxStart; i <= g.iIdxEnd; ++i)
      if (i % iPntShowMod == 0) axHeld.push_back(a[i]);
  } else {
    // An unthinned group is one unbroken run, so the colourizer can read it straight from the
    // array. The other two cases gather their points into axHeld first, since ColorBlockP takes a
    // contiguous block.
    p = a.data() + g.iIdxStart;
    iCnt = g.iIdxEnd - g.iIdxStart + 1;
  }
  if (!p) {
    p = axHeld.data();
    iCnt = int64_t(axHeld.size());
  }
  std::vector<TColor32> axC(size_t(std::max<int64_t>(0, iCnt)));
  if (iCnt > 0) xLc->ColorBlockP(p, iCnt, axC.data());
  std::vector<TKqRgba8> r(axC.size());
  std::transform(axC.begin(), axC.end(), r.begin(), xRgba8OfColor32F);
  return r;
}

void TLasViewFileLas::PropApplyP() {
  TListLasViewFile& xList = *xView->xListLasViewFile;
  TfrLasGL3dProp* xProp = xView->frProp;
  // During a batch the layer is only marked, and the list recolours it once at the end. The next
  // layer is marked too if it is coloured by comparison, because its colours may depend on this
  // one.
  if (xList.fPointsColorPrepare) {
    fPointsColorNeed = true;
    if (auto* xNext = dynamic_cast<TLasViewFileLas*>(xProp->xLvfNextF(this)); xNext && xNext->xLc->fColorRefCalc)
      xNext->fPointsColorNeed = true;
    return;
  }
  LvfLogP(QStringLiteral("las start colorize"), ltDebug);
  QElapsedTimer xTm;
  xTm.start();
  if (xLc->iCountF() == 0) {
    LvfLogP(QStringLiteral("3d las colorizer missing"), ltWarning);
    return;
  }
  xLc->LcPrepareP();
  if (xProp->frLasColorPropList) xProp->frLasColorPropList->RangeShowP(xLc);
  int64_t iHidden = 0, iDropXyz = 0, iDropXy = 0, iDropUnique = 0, iDropColor = 0, iBlended = 0, iUnique = 0;
  TLasViewFileLas* xRef = nullptr;
  TBlendReg procBlend = nullptr;
  if (xLc->fColorRefCalc) {
    LvfLogP(QStringLiteral("las points color by diff"), ltDebug);
    xRef = dynamic_cast<TLasViewFileLas*>(xProp->xLvfRefF());
    // Without a usable reference xRef stays null, and the loop below takes the plain colouring
    // path.
    if (!xRef || xRef->xLc->iCountF() == 0) {
      xRef = nullptr;
      // the first file has nothing before it to compare with: coloured plainly
      LvfLogP(QStringLiteral("3d ref file not found"), ltInfo);
    } else {
      procBlend = xLc->pProcBlendF(xLc->eLccColorRef);
      // xCompareF asks the reference's own colourizer for colours, so that one needs preparing as
      // well.
      xRef->xLc->LcPrepareP();
    }
  }
  xView->GLLight->fShining = xLc->fShine;
  const TLasPntArray& a = xVkdF().xPoints;
  const int64_t n = a.iCountF();
  const TLasPntArray xRefPnts = xRef ? xRef->xVkdF().xPoints : TLasPntArray();
  const int64_t nRef = xRefPnts.iCountF();
  if (n == 0) LvfLogP(QStringLiteral("3d las no points"), ltDebug);
  if (xRef && xLc->fColorRefPosFix && n < nRef)
    LvfLogP(sTranslateF(QStringLiteral("Vorgängerdatei enthält mehr Punkte als die aktuelle Datei.")), ltWarning);
  // Partners of the position-fixed walk; plain comparison pairs by index.
  TLasRefPosFix xPosFix(a.data(), n, xRefPnts.data(), nRef);
  // Returns -1 for a point without a partner. By plain index, a reference of 100 points pairs 99
  // with 99 and leaves 100 alone.
  auto iPartnerF = [&](int64_t i) -> int64_t {
    if (!xLc->fColorRefPosFix) return i < nRef ? i : -1;
    return xPosFix.iPartnerF(i);
  };
  // The first matching rule decides, so a point is counted under one reason. With both the xyz and
  // the xy rule on, a full match counts as xyz; with xy alone it is dropped whatever its height. A
  // point without a partner skips these rules and is either hidden or keeps its own colour. In the
  // returns the last comma operand is the colour.
  auto xCompareF = [&](int64_t i, int64_t p) -> TColor32 {
    TColor32 c = xLc->xColorOfPointF(a[i]);
    if (p < 0) {
      if (xLc->fColorRefDropUnequalXyz) return ++iDropUnique, ++iHidden, kHidden;
      return ++iUnique, c;
    }
    const TColor32 c2 = xRef->xLc->xColorOfPointF(xRefPnts[p]);
    if (xLc->fColorRefDropEqualXyz && fSameXyzF(a[i], xRefPnts[p])) return ++iDropXyz, ++iHidden, kHidden;
    if (xLc->fColorRefDropEqualXy && a[i].X == xRefPnts[p].X && a[i].Y == xRefPnts[p].Y)
      return ++iDropXy, ++iHidden, kHidden;
    if (xLc->fColorRefDropEqualColor && c2 == c) return ++iDropColor, ++iHidden, kHidden;
    ++iBlended;
    return procBlend ? procBlend(c, c2) : c;
  };
  for (auto& pg : xListPg->axItems) {
    TPointGroup& g = *pg;
    g.ViewPropSetP(*xLc);
    const int64_t iEnd = std::min(g.iIdxEnd, n - 1);  // the count may have dropped since the group was built
    if (!xRef) {
      // A copy of the group with its range and indices cut to the present count, so that
      // axColorsOfGroupF does not read past the array. The real group keeps its full range.
      TPointGroup gb = {g.xGPoints, g.iIdxStart, iEnd, g.iBlock, {}, g.fExplicit};
      if (g.fExplicit) std::copy_if(g.aiIdx.begin(), g.aiIdx.end(), std::back_inserter(gb.aiIdx), [n](int64_t i) { return i < n; });
      auto ax = axColorsOfGroupF(gb);
      if (ax.size() == 1 || ax.size() == g.xGPoints->iCountF()) g.xGPoints->ColorsSetP(std::move(ax));
      else {
        // The vertices are not rebuilt here, so missing colours are filled with transparent black:
        // 1000 vertices with 900 points left get 100 such entries.
        ax.resize(g.xGPoints->iCountF(), TKqRgba8{0, 0, 0, 0});
        g.xGPoints->ColorsSetP(std::move(ax));
      }
    } else {
      xLasViewHostF().BigFileWarnP(xVkdF());
      std::vector<TKqRgba8> ax;
      ax.reserve(g.xGPoints->iCountF());
      size_t k = 0;  // next held index of an explicit group
      for (int64_t i = g.iIdxStart; i <= iEnd; ++i) {
        // The partner is asked for before the held test, so the position-fixed walk sees each
        // index of the range in turn, including those thinning leaves out.
        const int64_t p = iPartnerF(i);
        bool fHeld;
        if (g.fExplicit) {
          // Both sequences ascend, so one cursor is enough. With aiIdx {4, 7}, k moves to 1 at i =
          // 4 and to 2 at i = 7.
          fHeld = k < g.aiIdx.size() && g.aiIdx[k] == i;
          if (fHeld) ++k;
        } else {
          fHeld = iPntShowMod < 2 || i % iPntShowMod == 0;
        }
        if (fHeld) ax.push_back(xRgba8OfColor32F(xCompareF(i, p)));
      }
      ax.resize(g.xGPoints->iCountF(), TKqRgba8{0, 0, 0, 0});
      g.xGPoints->ColorsSetP(std::move(ax));
    }
    // Remembered by file name, so that ColorModeChooseP finds this mode when the same file is
    // loaded again. A layer without groups leaves no entry.
    xView->xSlLvfColorModeLast.insert(xFileData.sFn, xLc->xLciBaseF().eLvcm);
  }
  if (xRef) {
    if (xLc->fColorRefDropEqualXyz) LogP(sFormatSafeF(QStringLiteral("[%d] points drop by xyz match"), {iDropXyz}), ltInfo);
    if (xLc->fColorRefDropEqualXy) LogP(sFormatSafeF(QStringLiteral("[%d] points drop by xy match"), {iDropXy}), ltInfo);
    if (xLc->fColorRefDropUnequalXyz)
      LogP(sFormatSafeF(QStringLiteral("[%d] points drop by xyz uniqueness"), {iDropUnique}), ltInfo);
    if (xLc->fColorRefDropEqualColor)
      LogP(sFormatSafeF(QStringLiteral("[%d] points drop by equal color"), {iDropColor}), ltInfo);
    LogP(sFormatSafeF(QStringLiteral("[%d] points blended"), {iBlended}), ltInfo);
    LogP(sFormatSafeF(QStringLiteral("[%d] points unique"), {iUnique}), ltInfo);
  }
  QString sDur;
  // The elapsed milliseconds are passed as a fraction of a day, which has 86,400,000 of them.
  fDurationToStrF(double(xTm.elapsed()) / 86400000.0, sDur);
  LvfLogP(sFormatSafeF(QStringLiteral("3d las points color set done [%s], [%d] points hidden"), {sDur, iHidden}),
          ltInfo);
  xView->RefreshViewP();
}

void TLasViewFileLas::DataDoneP() {
  // An index built while blocks were still arriving would lack the later points.
  xNearIndex->ResetP();  // the points are complete now
  if (fSelected) xView->frProp->DataLoadAllStateP(xLfl->fPreview);
}

void TLasViewFileLas::StatCalcP() {
  xVkdF().PointStatCalcP();
}

void TLasViewFileLas::PointsNearGetP(const TKqVec3d& xVpos, const TKqVec3d& xDist) {
  // The newest pick wins: a search still running answers an older pick, its
  // result is dropped (and its search skipped when it has not begun yet).
  if (xTaskPointInfo) xTaskPointInfo->fCancel = true;
  auto xTask = std::make_shared<TNearTask>();
  xTaskPointInfo = xTask;
  // The worker reads a copy of the data record: it shares the points, so the
  // array it searches stays alive even when the pool replaces or frees them.
  auto xData = std::make_shared<TVennikData>(xVkdF());
  const TVector3d p{xVpos.x, xVpos.y, xVpos.z}, d{xDist.x, xDist.y, xDist.z};
  // The receiver is set before the worker starts, so no lock is needed yet.
  xTask->xReceiver = xGuiCtx.get();
  QThreadPool::globalInstance()->start([this, xTask, xData, p, d, xIndex = xNearIndex] {
    TLasPntArray r;
    // The search runs outside the lock, so a layer being destroyed waits at most for the short
    // posting step and not for the search.
    if (!xTask->fCancel) r = xIndex->xIndexF(*xData)->xPointsNearToF(*xData, p, d);
    std::lock_guard xLock(xTask->xMx);
    // The lock keeps the receiver alive during the posting. If the layer goes after that, Qt
    // discards the queued call together with its receiver, so the captured this is not used after
    // the layer is gone.
    if (xTask->xReceiver)
      QMetaObject::invokeMethod(xTask->xReceiver, [this, xTask, r] {
        xTask->fDone = true;
        // Tested again on the receiver's thread, because a newer pick or a deselection may have
        // come between posting and delivery.
        if (!xTask->fCancel) NearResultP(r);
      }, Qt::QueuedConnection);
    else
      xTask->fDone = true;
  });
}

void TLasViewFileLas::NearResultP(const TLasPntArray& x) {
  xLpaNear = x;
  iLpaNearActive = 0;
  // the search stopped: the user learns why the pick holds only the first points
  if (x.iCountF() > ciNearPointsMax)
    xLasViewHostF().InfoP(
        sFormatSafeF(sTranslateF(QStringLiteral("Mehr als %d Punkte in der Nähe: nur die ersten gewählt. Näher heranzoomen.")),
                     {ciNearPointsMax}),
        ltInfo, 10);
  xView->frControl->PosInfoPntAssignP(this);
  PointsNearShowP();
}

void TLasViewFileLas::LpaNearActiveSetP(int iLna) {
  const int64_t n = xLpaNear.iCountF();
  // Stepping wraps at both ends: with five points, -1 gives 4 and 5 gives 0. The added n is needed
  // because % keeps the sign of a negative operand. An empty list gives -1, no active point.
  iLpaNearActive = n == 0 ? -1 : int(((iLna % n) + n) % n);
  PointsNearShowP();
}

void TLasViewFileLas::PointsNearShowP() {
  const int64_t n = xLpaNear.iCountF();
  if (n == 0) return;
  std::vector<TKqVec3f> axPos;
  std::vector<TKqRgba8> axCol;
  const auto xC = TKqRgba8{uint8_t(xClPointsNear.r * 255), uint8_t(xClPointsNear.g * 255),
                           uint8_t(xClPointsNear.b * 255), 77};
  for (int64_t i = 0; i < n; ++i) {
    axPos.push_back(xVertexF(xLpaNear[i]));
    // The active point is green and the others take the marker colour; alpha 77 of 255 leaves them
    // about 30 percent opaque.
    axCol.push_back(i == iLpaNearActive ? TKqRgba8{0, 255, 0, 77} : xC);
  }
  float dSize;
  const float dPnt = xLc ? xLc->bPntSize : 1;
  if (xView->fPointsNearSizeAuto) {
    // Fewer hits get larger markers, between eight times the point size and 25, with 25 winning.
    // At point size 2, 50 hits give 16, ten give 20, and five would give 40 and are held at 25.
    dSize = std::min(25.f, std::max(8 * dPnt, 100 * dPnt / float(n)));
    // The size is written back to the view, so switching the automatic off goes on from the last
    // size used.
    xView->iPointsNearSize = int(std::lround(dSize));
  } else {
    dSize = float(xView->iPointsNearSize);
  }
  xPointsNear->dPointSize = dSize;
  xPointsNear->PositionSetP(xVertexOriginF());
  xPointsNear->PositionsSetP(std::move(axPos));
  xPointsNear->ColorsSetP(std::move(axCol));
  xPointsNear->fVisible = true;
  xView->RefreshViewP();
}
