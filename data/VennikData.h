// The in-memory content of one LAS or LAZ file after loading: a copy of the
// header, the kept points, the thinning step of the read and statistics over
// the points; with the coordinate helpers and the near-point search.
#pragma once

#include <QString>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

#include "LasRecords.h"
#include "Vector3d.h"
#include "Vector3f.h"
#include "vennik_api.h"

// A fixed-size, reference-counted array of points. A read allocates it once
// at its final size; a read that ends early lowers the count. Copies share the
// points, so code holding an earlier read's array (a near search on a worker)
// keeps valid points while the next read fills a new array.
class TLasPntArray {
 public:
  TLasPntArray() = default;
  // iSize zero points.
  explicit TLasPntArray(int64_t iSize);
  // iSize points left for the caller to write before anyone reads them: a
  // large read does not pay for clearing memory it overwrites.
  static TLasPntArray xUnclearedF(int64_t iSize);

  int64_t iCountF() const { return xBlock ? xBlock->iCount.load(std::memory_order_acquire) : 0; }
  int64_t iCapacityF() const { return xBlock ? xBlock->iCapacity : 0; }
  bool isEmpty() const { return iCountF() == 0; }
  // Lowers the count (a read that ended early); a larger count is ignored.
  void CountLowerP(int64_t iCount);
  TLasPnt* data() { return xBlock ? xBlock->axPoints.get() : nullptr; }
  const TLasPnt* data() const { return xBlock ? xBlock->axPoints.get() : nullptr; }
  TLasPnt& operator[](int64_t i) { return xBlock->axPoints[i]; }
  const TLasPnt& operator[](int64_t i) const { return xBlock->axPoints[i]; }
  const TLasPnt* begin() const { return data(); }
  const TLasPnt* end() const { return data() + iCountF(); }
  // The arrays share their points.
  bool fSameF(const TLasPntArray& x) const { return xBlock == x.xBlock; }

 private:
  struct TBlock {
    int64_t iCapacity = 0;
    std::atomic<int64_t> iCount = 0;
    struct TFree {
      void operator()(TLasPnt* p) const { ::operator delete[](p); }
    };
    std::unique_ptr<TLasPnt[], TFree> axPoints;
  };
  std::shared_ptr<TBlock> xBlock;
};

// Statistics over points (2080 bytes).
struct TPointStat {
  int64_t aiClassificationCnt[256] = {};
  uint16_t iIntensityMin = 0, iIntensityMax = 0;  // of the 8-bit intensity
  int16_t bScanAngleMin = 0, bScanAngleMax = 0;
  uint8_t bUserDataMin = 0, bUserDataMax = 0;
  uint16_t iPointSourceMin = 0, iPointSourceMax = 0;
  uint8_t bReturnNumberMin = 0, bReturnNumberMax = 0;
  uint8_t bNumberOfReturnsMin = 0, bNumberOfReturnsMax = 0;
  bool fColor8Bit = false;
  bool fHasColorInfo = false;  // some colour other than black
  bool fHasClassInfo = false;
  bool fHasReturn = false;
  bool fHasIntensity = false;
  bool fHasScanAngle = false;
  bool fHasPointSource = false;
  bool fHasUserData = false;

  // Counts, minima and maxima to 0; the flags stay.
  void ResetP();
};
static_assert(sizeof(TPointStat) == 2080);

class TVennikData {
 public:
  virtual ~TVennikData() = default;

  QString sFn;  // file name without folder, for log texts
  Tvennik_header xHeader = {};
  bool fPointStatDone = false;
  bool fPointsDone = false;  // the last full read finished
  TPointStat xPointStat;
  uint32_t iLoadModulo = 0;  // 0: every point kept, n: every n-th point
  TLasPntArray xPoints;

  int64_t iPointDataCntF() const { return xPoints.iCountF(); }
  void StatInitP();
  // Statistics over the points iStart to iEnd inclusive. An end past the last
  // point is taken as the last point; an empty range gives the reset record.
  TPointStat xCalcPointStatF(int64_t iStart, int64_t iEnd) const;
  // xPointStat over all points, once per read.
  void PointStatCalcP();
  // The points within xDist (per axis, real units) of a real-world position,
  // in point order; at most 101 (the walk stops there).
  TLasPntArray xPointsNearToF(const TVector3d& xPnt, const TVector3d& xDist) const;
  // That search box in raw units, per axis: half extent and centre (double:
  // a raw centre of 5 million keeps its last unit).
  static void NearBoxRawP(const Tvennik_header& h, const TVector3d& xPnt, const TVector3d& xDist,
                          double adHalf[3], double adCentre[3]);
  static bool fInNearBoxF(const TLasPnt& q, const double adHalf[3], const double adCentre[3]) {
    return adHalf[0] > std::fabs(q.X - adCentre[0]) && adHalf[1] > std::fabs(q.Y - adCentre[1]) &&
           adHalf[2] > std::fabs(q.Z - adCentre[2]);
  }
  // Real-world position: offset + raw * scale per axis, in double precision
  // (a single-precision value keeps only half metres at 5 million).
  TVector3d xPntToAbsF(const TLasPnt& xPntInt) const;
  TVector3f xDataRangeF() const;
  // Offset - (min + (max - min) / 2): moves the data centre to the origin.
  TVector3f xDataShiftF() const;
  // The header minimum (maximum) in raw units; 0 for an axis of scale 0.
  TVector3f xDataIntMinF() const;
  TVector3f xDataIntMaxF() const;
  TVector3f xOffsetF() const;
  TVector3f xDataMinF() const;
  TVector3f xDataMaxF() const;
};
