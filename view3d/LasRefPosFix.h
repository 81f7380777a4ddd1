#pragma once
// Position-fixed pairing of a file's points with those of its predecessor.
//
// Both files are walked in step. While the points under the two cursors have
// the same raw X, Y and Z they pair. When they differ, the walk looks for the
// first predecessor point from the cursor on that occurs again among the own
// points after the current one (the first such own point); the own points up
// to it have no partner, and the walk resumes there. Without such a pair no
// later own point has a partner.
//
// The search goes through the own points sorted by raw coordinates, built on
// the first resynchronisation, so a whole walk costs O((n + m) log n) instead
// of n · m comparisons.

#include <cstdint>
#include <vector>

#include "LasRecords.h"

class TLasRefPosFix {
 public:
  // a: the own points (n), b: the predecessor's (nRef); both stay alive and
  // unchanged while the walk runs.
  TLasRefPosFix(const TLasPnt* a, int64_t n, const TLasPnt* b, int64_t nRef);
  // The predecessor index paired with own point i, or -1. Called for every own
  // index in ascending order (an index may be skipped, never revisited).
  int64_t iPartnerF(int64_t i);

 private:
  struct TKey {
    int32_t X, Y, Z;
    int64_t i;
  };
  void IndexBuildP();
  // The first own index after i with the raw coordinates of p, or -1.
  int64_t iOwnAfterF(const TLasPnt& p, int64_t i) const;

  const TLasPnt* axOwn;
  const TLasPnt* axRef;
  int64_t n, nRef;
  int64_t j = 0;  // predecessor cursor
  int64_t r = 0;  // own index where the walk resumes
  bool fIndexed = false;
  std::vector<TKey> axSorted;
};
