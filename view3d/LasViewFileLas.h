// The layer of one LAS or LAZ file: one points object per block of points as
// the pool delivers them, thinned to the view's budget, coloured by one of
// eleven colourizers (optionally by comparison with the previous layer), and
// the near-point search around the mouse on a worker.
#pragma once

#include <QObject>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "LasColorizer.h"
#include "LasNearIndex.h"
#include "LasViewFile.h"
#include "VennikData.h"

class TLasFileLoad;

// The points of one block (or of the whole file) as one points object.
struct TPointGroup {
  TKqPoints* xGPoints = nullptr;  // owned by the scene (below the layer's centre object)
  int64_t iIdxStart = 0, iIdxEnd = -1;
  int32_t iBlock = -1;
  // Range selection: the file indices the group holds; empty: every index of
  // the range that display thinning keeps.
  std::vector<int64_t> aiIdx;
  bool fExplicit = false;
  // Point size and blending of the colourizer.
  void ViewPropSetP(const TLasColorizer& xLc);
};

class TListPointGroup {
 public:
  explicit TListPointGroup(TKqSceneObject* xParentIn) : xParent(xParentIn) {}
  ~TListPointGroup() { ClearP(); }
  TKqSceneObject* xParent;
  std::vector<std::unique_ptr<TPointGroup>> axItems;
  TPointGroup* xNewF(int32_t iBlock);
  void ClearP();
};

// The near-point search in flight: shared by the layer and the worker. The
// worker hands its result to xReceiver; the layer clears it under the lock
// before it goes, so the worker never posts to a freed object.
struct TNearTask {
  std::atomic<bool> fDone = false;
  std::atomic<bool> fCancel = false;
  std::mutex xMx;
  QObject* xReceiver = nullptr;  // guarded by xMx
  void ReceiverClearP() {
    std::lock_guard xLock(xMx);
    xReceiver = nullptr;
    fCancel = true;
  }
};

class TLasViewFileLas : public TLasViewFile {
 public:
  TLasViewFileLas(TfrLasGL3dView* xView, TLasFileLoad* xLflIn);
  ~TLasViewFileLas() override;

  bool fPointsColorNeed = false;
  uint64_t iPntShowMax = 0;
  uint32_t iPntShowMod = 0;  // 0: all points shown, else every n-th
  int iLpaNearActive = -1;
  TKqColor4f xClPointsNear{1, 0, 0, 1};

  TLasFileLoad* Lfl() const { return xLfl; }
  void LflSetP(TLasFileLoad* x) { xLfl = x; }
  TVennikData& xVkdF() const;
  TLasColorizer* xLcF() const { return xLc; }
  TLasColorizer* xLcOfModeF(TLasViewColorMode e) const { return axLasColorizer[e].get(); }
  const TListPointGroup& xListPgF() const { return *xListPg; }
  // Every block of its read is drawn: a picture of the layer shows all it was read with.
  bool fAllBlocksDrawnF() const;
  const TLasPntArray& LpaNear() const { return xLpaNear; }
  TKqPoints* xPointsNearF() const { return xPointsNear; }
  bool fNearSearchRunningF() const { return xTaskPointInfo && !xTaskPointInfo->fDone; }

  TLasViewColorMode LasViewColorMode() const;
  void SetLasViewColorMode(TLasViewColorMode e);

  void SetSelected(bool f) override;
  bool fOwnsSceneObjectF(const TKqSceneObject* xObj) const override;
  QString sVectorF(const TKqVec3d& xIn, QChar cSep, bool fThousands) const override;
  void PropApplyP() override;
  void DataRefreshP() override;
  TKqVec3d xRangeF() const override;
  TKqVec3d xOffsetF() const override;
  TKqVec3d xScaleF() const override;
  TKqVec3d xCenterF() const override;
  TKqVec3d xDataMinF() const override;
  TKqVec3d xDataMaxF() const override;
  void DrawIconP(QPainter* xC, int iLeft, int iTop, int iWidth, int iHeight) const override;

  void HeaderDataSetP();
  // One block (iBlock >= 0) or all points (iBlock < 0) as a new point group.
  void PointsAddP(int32_t iBlock);
  void PointGroupsClearP() { xListPg->ClearP(); }
  void ColorModeSetP(TLasViewColorMode e, bool fNoGui);
  void DataDoneP();
  void StatCalcP();
  // The point statistics are read: a layer coloured by point source takes their range.
  void StatDoneP();
  void TotalDoneP() {}
  int64_t iDataIndexF(int64_t i) const { return iPntShowMod >= 2 ? i * iPntShowMod : i; }
  // A raw point's place in the data cube's coordinates.
  TKqVec3d xPntToSceneF(const TLasPnt& p) const;
  // Near points within xDist (per axis, real units) of the real position xVpos, on a worker.
  // A search asked for while another runs replaces it: only the last one's result shows.
  void PointsNearGetP(const TKqVec3d& xVpos, const TKqVec3d& xDist);
  void LpaNearActiveSetP(int iLna);
  void PointsNearShowP();

 private:
  void ColorModeChooseP(int64_t iEnd);
  // The place of the vertices of the points objects: the data centre, so
  // vertex floats stay small however far out the data lies.
  TKqVec3d xVertexOriginF() const;
  TKqVec3f xVertexF(const TLasPnt& p) const;
  std::vector<TKqRgba8> axColorsOfGroupF(const TPointGroup& g);
  void NearResultP(const TLasPntArray& x);

  TLasFileLoad* xLfl;
  std::unique_ptr<TListPointGroup> xListPg;
  std::array<std::unique_ptr<TLasColorizer>, iLasViewColorModeCount> axLasColorizer;
  TLasColorizer* xLc = nullptr;
  TKqPoints* xPointsNear = nullptr;
  TLasPntArray xLpaNear;
  std::shared_ptr<TNearTask> xTaskPointInfo;
  std::shared_ptr<TLasNearIndexHolder> xNearIndex = std::make_shared<TLasNearIndexHolder>();
  std::unique_ptr<QObject> xGuiCtx;  // the receiver of the worker's result; goes with the layer
};
