/*
 * Walks two point arrays with one cursor each and pairs points of equal raw coordinates, using a
 * sorted copy of the own points to find where to resume after a mismatch.
 */
#include "LasRefPosFix.h"

#include <algorithm>
#include <tuple>

namespace {
bool fSameXyzF(const TLasPnt& a, const TLasPnt& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }
}  // namespace

TLasRefPosFix::TLasRefPosFix(const TLasPnt* a, int64_t n, const TLasPnt* b, int64_t nRef)
    : axOwn(a), axRef(b), n(std::max<int64_t>(0, n)), nRef(std::max<int64_t>(0, nRef)) {}

void TLasRefPosFix::IndexBuildP() {
  fIndexed = true;
  axSorted.resize(size_t(n));
  for (int64_t i = 0; i < n; ++i) axSorted[size_t(i)] = {axOwn[i].X, axOwn[i].Y, axOwn[i].Z, i};
  std::sort(axSorted.begin(), axSorted.end(), [](const TKey& x, const TKey& y) {
    return std::tie(x.X, x.Y, x.Z, x.i) < std::tie(y.X, y.Y, y.Z, y.i);
  });
}

int64_t TLasRefPosFix::iOwnAfterF(const TLasPnt& p, int64_t i) const {
  // Starting at i + 1 skips the current point and earlier duplicates; the order must match the
  // sort in IndexBuildP.
  const TKey k{p.X, p.Y, p.Z, i + 1};
  const auto it = std::lower_bound(axSorted.begin(), axSorted.end(), k, [](const TKey& x, const TKey& y) {
    return std::tie(x.X, x.Y, x.Z, x.i) < std::tie(y.X, y.Y, y.Z, y.i);
  });
  if (it == axSorted.end() || it->X != p.X || it->Y != p.Y || it->Z != p.Z) return -1;
  return it->i;
}

int64_t TLasRefPosFix::iPartnerF(int64_t i) {
  if (i < r || i >= n) return -1;
  if (j < nRef && fSameXyzF(axOwn[i], axRef[j])) return j++;
  if (!fIndexed) IndexBuildP();
  for (int64_t jj = j; jj < nRef; ++jj)
    if (const int64_t ii = iOwnAfterF(axRef[jj], i); ii >= 0) {
      // Own A, B, C against A, C: B finds C at own index 2, so r = 2, j stays on C, and the next
      // call pairs them.
      r = ii;
      j = jj;
      return -1;
    }
  r = n;
  j = nRef;
  return -1;
}
