// The near search of a LAS layer through a grid over x and y: the points of
// each cell listed in file order, so a search visits only the cells its box
// touches and returns exactly what a plain scan of the whole array returns
// (the first points in file order, at most the scan's limit).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "VennikData.h"

// The most points a near search picks; a search that finds more returns one past it.
constexpr int64_t ciNearPointsMax = 100;

class TLasNearIndex {
 public:
  // The grid of the points; built on the caller's thread.
  explicit TLasNearIndex(const TVennikData& xVkd);
  // Built for these points (the same array with the same count).
  bool fForF(const TVennikData& xVkd) const;
  // As TVennikData::xPointsNearToF.
  TLasPntArray xPointsNearToF(const TVennikData& xVkd, const TVector3d& xPnt, const TVector3d& xDist) const;

 private:
  const TLasPnt* xData = nullptr;
  int64_t iCount = 0;
  double dMinX = 0, dMinY = 0, dCell = 1;
  int64_t iNx = 1, iNy = 1;
  std::vector<uint32_t> aiStart;  // per cell, iNx·iNy + 1 entries
  std::vector<uint32_t> aiIdx;    // point indices, cell by cell, ascending within a cell
  int64_t iCellF(double d, double dMin, int64_t n) const;
};

// The index a layer shares with its searches on workers: made by the first
// search that needs it, again when the points change.
class TLasNearIndexHolder {
 public:
  std::shared_ptr<const TLasNearIndex> xIndexF(const TVennikData& xVkd);
  void ResetP();

 private:
  std::mutex xLock;
  std::shared_ptr<const TLasNearIndex> xIndex;
};
