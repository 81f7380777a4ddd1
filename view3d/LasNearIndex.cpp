/*
 * Sorts the indices of a point array into a grid of square cells by raw X and Y and answers near
 * searches from the few cells the search box overlaps, with the exact box test deciding on each
 * candidate. Where the grid cannot serve or would save little, the search goes to the plain scan.
 * The index keeps a bare pointer to the caller's array, so that array must outlive it. The holder
 * builds and replaces the index under its lock and hands out shared pointers, so a search under
 * way keeps its index after a reset.
 */
#include "LasNearIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "KqConsole.h"
#include "LasRecords.h"

namespace {

constexpr size_t iLimit = size_t(ciNearPointsMax);  // as the plain scan: it stops at the 101st point
// The average number of points per cell the cell size aims at.
constexpr int64_t iPerCell = 32;

}  // namespace

TLasNearIndex::TLasNearIndex(const TVennikData& xVkd) : xData(xVkd.xPoints.data()), iCount(xVkd.xPoints.iCountF()) {
  if (iCount <= 0 || iCount >= int64_t(std::numeric_limits<uint32_t>::max())) {
    // Either value makes xPointsNearToF take the plain scan, as that tests for iCount <= 0.
    iCount = iCount > 0 ? -1 : 0;  // too many for 32-bit indices: plain scans
    return;
  }
  int32_t x0 = xData[0].X, x1 = x0, y0 = xData[0].Y, y1 = y0;
  for (int64_t i = 1; i < iCount; ++i) {
    x0 = std::min(x0, xData[i].X), x1 = std::max(x1, xData[i].X);
    y0 = std::min(y0, xData[i].Y), y1 = std::max(y1, xData[i].Y);
  }
  dMinX = x0;
  dMinY = y0;
  // Widened to double before subtracting, since the span of two int32 values can overflow int32.
  const double w = std::max(1.0, double(x1) - x0 + 1), h = std::max(1.0, double(y1) - y0 + 1);
  // 32000 points over 1000 × 1000 units give sqrt(1000000 · 32 / 32000) = 31.6, hence 32 cells per
  // axis and, two steps on, a cell of 1000 / 32 = 31.25.
  dCell = std::max(1.0, std::sqrt(w * h * iPerCell / double(iCount)));
  // The cap keeps iNx · iNy at 2^30 or less, so a cell number fits the uint32_t used below.
  iNx = std::min<int64_t>(int64_t(w / dCell) + 1, 1 << 15);
  iNy = std::min<int64_t>(int64_t(h / dCell) + 1, 1 << 15);
  // Where the cap cut the cell count, the cells must grow to span the whole range again.
  dCell = std::max(w / double(iNx), h / double(iNy)) * (1 + 1e-9);
  std::vector<uint32_t> aiCell(static_cast<size_t>(iCount));
  aiStart.assign(size_t(iNx * iNy + 1), 0);
  for (int64_t i = 0; i < iCount; ++i) {
    const uint32_t c = uint32_t(iCellF(xData[i].Y, dMinY, iNy) * iNx + iCellF(xData[i].X, dMinX, iNx));
    aiCell[size_t(i)] = c;
    // Counted one slot late, so that the running sum turns counts into starts: counts 2, 0, 3
    // become 0, 2, 2, 5, and cell c owns aiStart[c] up to aiStart[c + 1].
    ++aiStart[c + 1];
  }
  for (size_t c = 1; c < aiStart.size(); ++c) aiStart[c] += aiStart[c - 1];
  aiIdx.resize(size_t(iCount));
  // A copy serves as the write positions, because aiStart must keep the starts for the searches.
  std::vector<uint32_t> aiFill(aiStart.begin(), aiStart.end() - 1);
  for (int64_t i = 0; i < iCount; ++i) aiIdx[aiFill[aiCell[size_t(i)]]++] = uint32_t(i);
}

// Clamps while still in double, so a far outlying value ends in an edge cell; d must be finite,
// which the search checks first.
int64_t TLasNearIndex::iCellF(double d, double dMin, int64_t n) const {
  const double c = std::floor((d - dMin) / dCell);
  return c < 0 ? 0 : c >= double(n) ? n - 1 : int64_t(c);
}

// Compares address and count, not coordinates; after points are rewritten in place, ResetP is what
// drops the index.
bool TLasNearIndex::fForF(const TVennikData& xVkd) const {
  return xVkd.xPoints.data() == xData && xVkd.xPoints.iCountF() == iCount;
}

TLasPntArray TLasNearIndex::xPointsNearToF(const TVennikData& xVkd, const TVector3d& xPnt,
                                           const TVector3d& xDist) const {
  const Tvennik_header& h = xVkd.xHeader;
  if (!fScaleValidF(h) || iCount <= 0 || !fForF(xVkd)) return xVkd.xPointsNearToF(xPnt, xDist);
  // The box in raw units, computed and compared exactly as the plain scan does.
  double adHalf[3], adCentre[3];
  TVennikData::NearBoxRawP(h, xPnt, xDist, adHalf, adCentre);
  // The cells the box touches, a cell wider on every side for rounding.
  const auto xRange = [&](int a, double dMin, int64_t n, int64_t& lo, int64_t& hi) {
    const double c = adCentre[a], r = std::fabs(adHalf[a]);
    // A bound that is not finite opens the axis to its edge. With dMin 0, cell 31.25, centre 105
    // and half width 10, the cells are 3 - 1 = 2 to 3 + 1 = 4.
    lo = std::isfinite(c - r) ? std::max<int64_t>(0, iCellF(c - r, dMin, n) - 1) : 0;
    hi = std::isfinite(c + r) ? std::min<int64_t>(n - 1, iCellF(c + r, dMin, n) + 1) : n - 1;
  };
  int64_t x0, x1, y0, y1;
  xRange(0, dMinX, iNx, x0, x1);
  xRange(1, dMinY, iNy, y0, y1);
  int64_t iCand = 0;
  // Cells of one row lie next to each other in aiIdx, so one subtraction counts a row's
  // candidates.
  for (int64_t y = y0; y <= y1; ++y) iCand += aiStart[size_t(y * iNx + x1 + 1)] - aiStart[size_t(y * iNx + x0)];
  if (iCand > iCount / 4) return xVkd.xPointsNearToF(xPnt, xDist);  // most of the cloud: the scan is as fast
  std::vector<uint32_t> aiHit;
  for (int64_t y = y0; y <= y1; ++y)
    for (uint32_t k = aiStart[size_t(y * iNx + x0)], e = aiStart[size_t(y * iNx + x1 + 1)]; k < e; ++k) {
      const TLasPnt& q = xData[aiIdx[k]];
      if (TVennikData::fInNearBoxF(q, adHalf, adCentre)) aiHit.push_back(aiIdx[k]);
    }
  // The scan keeps the first hits in file order, one past its limit.
  if (aiHit.size() > iLimit) LogP(QStringLiteral("point locate: too much points nearby. aborting."), ltInfo);
  const size_t n = std::min(aiHit.size(), iLimit + 1);
  // Hits arrive cell by cell; sorting their indices restores file order, and only the first n need
  // it.
  std::partial_sort(aiHit.begin(), aiHit.begin() + std::ptrdiff_t(n), aiHit.end());
  TLasPntArray x(static_cast<int64_t>(n));
  for (size_t i = 0; i < n; ++i) x[int64_t(i)] = xData[aiHit[i]];
  return x;
}

std::shared_ptr<const TLasNearIndex> TLasNearIndexHolder::xIndexF(const TVennikData& xVkd) {
  const std::lock_guard xGuard(xLock);
  // Built while the lock is held, so searches arriving together wait for one build instead of each
  // making their own.
  if (!xIndex || !xIndex->fForF(xVkd)) xIndex = std::make_shared<const TLasNearIndex>(xVkd);
  return xIndex;
}

void TLasNearIndexHolder::ResetP() {
  const std::lock_guard xGuard(xLock);
  xIndex.reset();
}
