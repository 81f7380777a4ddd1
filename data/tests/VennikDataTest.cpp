#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "KqTestSupport.h"
#include "VennikData.h"

namespace {

// Point data over n points made by xMakeF(i).
template <typename F>
void FillP(TVennikData& x, int64_t n, F xMakeF) {
  x.xHeader.number_of_point_records = static_cast<uint32_t>(n);
  x.xPoints = TLasPntArray(n);
  for (int64_t i = 0; i < n; ++i) x.xPoints[i] = xMakeF(i);
}

TEST(PointData, ArrayIsSharedAndFixed) {
  TLasPntArray a(5);
  EXPECT_EQ(a.iCountF(), 5);
  EXPECT_EQ(a[4].X, 0);
  TLasPntArray b = a;
  b[2].X = 7;
  EXPECT_EQ(a[2].X, 7);
  EXPECT_TRUE(a.fSameF(b));
  b.CountLowerP(3);  // a read that ended early
  EXPECT_EQ(a.iCountF(), 3);
  a.CountLowerP(10);
  EXPECT_EQ(a.iCountF(), 3);
  EXPECT_EQ(a.iCapacityF(), 5);

  // An array held elsewhere stays valid when the data gets the next read's array.
  TVennikData x;
  x.xPoints = a;
  const TLasPntArray xHeld = x.xPoints;
  x.xPoints = TLasPntArray(2);
  a = TLasPntArray();
  b = TLasPntArray();
  EXPECT_EQ(xHeld[2].X, 7);
  EXPECT_EQ(x.iPointDataCntF(), 2);
  EXPECT_EQ(TLasPntArray().iCountF(), 0);
  EXPECT_EQ(TLasPntArray().begin(), TLasPntArray().end());
}

TEST(PointData, Statistics) {
  TVennikData x;
  FillP(x, 16, [](int64_t i) {
    TLasPnt p;
    p.bClassification = static_cast<uint8_t>(i % 3 == 0 ? 2 : 5);
    p.bIntensity = static_cast<uint8_t>(10 + i);
    p.bScanAngle = static_cast<int8_t>(-20 + i);  // -20 .. -5
    p.bUserData = static_cast<uint8_t>(100 - i);
    p.iPointSource = 40000;
    p.bReturnData = static_cast<uint8_t>((i % 2 + 1) | (3 << 4));
    return p;
  });
  const TPointStat s = x.xCalcPointStatF(0, 15);
  EXPECT_EQ(s.aiClassificationCnt[2], 6);
  EXPECT_EQ(s.aiClassificationCnt[5], 10);
  EXPECT_EQ(s.iIntensityMin, 10);
  EXPECT_EQ(s.iIntensityMax, 25);
  EXPECT_EQ(s.bScanAngleMin, -20);
  EXPECT_EQ(s.bScanAngleMax, 0);  // the maximum starts at 0
  EXPECT_EQ(s.bUserDataMin, 85);
  EXPECT_EQ(s.bUserDataMax, 100);
  EXPECT_EQ(s.iPointSourceMin, 40000);
  EXPECT_EQ(s.iPointSourceMax, 40000);
  EXPECT_EQ(s.bReturnNumberMin, 1);
  EXPECT_EQ(s.bReturnNumberMax, 2);
  EXPECT_EQ(s.bNumberOfReturnsMin, 3);
  EXPECT_EQ(s.bNumberOfReturnsMax, 3);
  EXPECT_TRUE(s.fHasClassInfo && s.fHasIntensity && s.fHasScanAngle && s.fHasUserData && s.fHasPointSource &&
              s.fHasReturn);
  EXPECT_FALSE(s.fHasColorInfo);  // black, whatever the alpha
  EXPECT_FALSE(s.fColor8Bit);

  // Angles on both sides of 0, the extreme bytes.
  TVennikData y;
  FillP(y, 3, [](int64_t i) {
    TLasPnt p;
    p.bScanAngle = static_cast<int8_t>(i == 0 ? -90 : i == 1 ? 90 : 0);
    p.bIntensity = static_cast<uint8_t>(i == 2 ? 255 : 0);
    p.bReturnData = static_cast<uint8_t>(i == 2 ? 0xF0 : 0x1F);
    return p;
  });
  const TPointStat t = y.xCalcPointStatF(0, 2);
  EXPECT_EQ(t.bScanAngleMin, -90);
  EXPECT_EQ(t.bScanAngleMax, 90);
  EXPECT_EQ(t.iIntensityMin, 0);
  EXPECT_EQ(t.iIntensityMax, 255);
  EXPECT_EQ(t.bReturnNumberMin, 0);
  EXPECT_EQ(t.bReturnNumberMax, 15);
  EXPECT_EQ(t.bNumberOfReturnsMin, 1);
  EXPECT_EQ(t.bNumberOfReturnsMax, 15);
  EXPECT_FALSE(t.fHasClassInfo || t.fHasPointSource || t.fHasUserData);
  EXPECT_TRUE(t.fHasScanAngle && t.fHasIntensity && t.fHasReturn);

  // A block: only its points.
  const TPointStat b = x.xCalcPointStatF(3, 3);
  EXPECT_EQ(b.aiClassificationCnt[2], 1);
  EXPECT_EQ(b.iIntensityMin, 13);
  EXPECT_EQ(b.iIntensityMax, 13);
}

TEST(PointData, StatisticsOfEmptyAndOutOfRangeBlocks) {
  TVennikData x;
  FillP(x, 4, [](int64_t) {
    TLasPnt p;
    p.bIntensity = 50;
    p.xColor32 = 0xFF000001;
    return p;
  });
  struct {
    int64_t iStart, iEnd;
    int64_t iCount;  // points counted
  } const axCases[] = {{0, 99, 4}, {2, 1000000, 2}, {3, 2, 0}, {0, -1, 0}, {4, 10, 0}, {-5, 0, 1}};
  for (const auto& c : axCases) {
    const TPointStat s = x.xCalcPointStatF(c.iStart, c.iEnd);
    EXPECT_EQ(s.aiClassificationCnt[0], c.iCount) << c.iStart << ".." << c.iEnd;
    EXPECT_EQ(s.iIntensityMin, c.iCount ? 50 : 0);
    EXPECT_EQ(s.fHasColorInfo, c.iCount > 0);
  }
  // No points at all: everything 0, no flag.
  TVennikData xEmpty;
  const TPointStat s = xEmpty.xCalcPointStatF(0, -1);
  EXPECT_EQ(s.iIntensityMin, 0);
  EXPECT_EQ(s.iPointSourceMin, 0);
  EXPECT_EQ(s.bScanAngleMin, 0);
  EXPECT_FALSE(s.fHasColorInfo || s.fHasClassInfo || s.fHasIntensity || s.fHasReturn);
}

TEST(PointData, StatisticsOnceAndReset) {
  TRecordingSink xSink;
  TVennikData x;
  x.sFn = "a.las";
  FillP(x, 3, [](int64_t i) {
    TLasPnt p;
    p.iPointSource = static_cast<uint16_t>(7 + i);
    return p;
  });
  x.PointStatCalcP();
  EXPECT_TRUE(x.fPointStatDone);
  EXPECT_EQ(x.xPointStat.iPointSourceMax, 9);
  EXPECT_EQ(xSink.xTexts(), QStringList{"stat[a.las]✔"});
  x.xPoints[0].iPointSource = 100;
  x.PointStatCalcP();  // no new read: nothing computed, nothing logged
  EXPECT_EQ(x.xPointStat.iPointSourceMax, 9);
  EXPECT_EQ(xSink.xEntries.size(), 1);

  x.xPointStat.fHasPointSource = true;
  x.StatInitP();
  EXPECT_FALSE(x.fPointStatDone);
  EXPECT_EQ(x.xPointStat.iPointSourceMax, 0);
  EXPECT_TRUE(x.xPointStat.fHasPointSource);  // the reset leaves the flags
  x.PointStatCalcP();
  EXPECT_EQ(x.xPointStat.iPointSourceMax, 100);
}

TVennikData xGridDataF() {
  TVennikData x;
  x.xHeader.x_scale_factor = x.xHeader.y_scale_factor = x.xHeader.z_scale_factor = 0.01;
  x.xHeader.x_offset = 500000;
  x.xHeader.y_offset = 4000000;
  x.xHeader.z_offset = 0;
  // A 20 x 20 grid of 1 m spacing at height 10 m, then 200 points on one spot.
  FillP(x, 600, [](int64_t i) {
    TLasPnt p;
    if (i < 400) {
      p.X = static_cast<int32_t>(i % 20 * 100);
      p.Y = static_cast<int32_t>(i / 20 * 100);
    } else {
      p.X = 5000;
      p.Y = 5000;
    }
    p.Z = 1000;
    p.iPointSource = static_cast<uint16_t>(i);
    return p;
  });
  return x;
}

TEST(PointData, NearSearch) {
  TRecordingSink xSink;
  const TVennikData x = xGridDataF();
  // Around (5 m, 5 m, 10 m) within 1.5 m: the 3 x 3 grid points; exactly 1 m away is no hit on a strict box.
  struct {
    TVector3d xPnt, xDist;
    int iHits;
  } const axCases[] = {
      {{500005, 4000005, 10}, {1.5f, 1.5f, 1}, 9},
      {{500005, 4000005, 10}, {1, 1, 1}, 1},
      {{500005, 4000005, 10}, {1.5f, 0.5f, 1}, 3},
      {{500005, 4000005, 12}, {1.5f, 1.5f, 1}, 0},
      {{499990, 4000005, 10}, {1.5f, 1.5f, 1}, 0},
  };
  for (const auto& c : axCases) {
    const TLasPntArray a = x.xPointsNearToF(c.xPnt, c.xDist);
    EXPECT_EQ(a.iCountF(), c.iHits) << c.xPnt.X << " " << c.xDist.X;
  }
  const TLasPntArray a = x.xPointsNearToF({500005, 4000005, 10}, {1.5f, 1.5f, 1});
  ASSERT_EQ(a.iCountF(), 9);
  EXPECT_EQ(a[0].iPointSource, 4 * 20 + 4);  // walking order
  EXPECT_EQ(a[8].iPointSource, 6 * 20 + 6);
  EXPECT_TRUE(xSink.xEntries.isEmpty());

  // The dense spot: the walk stops after 101 hits and says so once.
  const TLasPntArray xDense = x.xPointsNearToF({500050, 4000050, 10}, {0.5f, 0.5f, 0.5f});
  EXPECT_EQ(xDense.iCountF(), 101);
  EXPECT_EQ(xDense[100].iPointSource, 500);
  EXPECT_EQ(xSink.xTexts(), QStringList{"point locate: too much points nearby. aborting."});

  // A scale factor 0: no search.
  TVennikData y = xGridDataF();
  y.xHeader.y_scale_factor = 0;
  EXPECT_EQ(y.xPointsNearToF({500005, 4000005, 10}, {1.5f, 1.5f, 1}).iCountF(), 0);
}

// Coordinates of millions of metres keep their centimetres: the absolute
// position of a record, its text and the search box around it, whether the
// offset lies near the data or at 0 (raw values beyond single precision).
TEST(PointData, FarCoordinatesKeepTheirLastDigit) {
  for (const double dOffset : {5420000.0, 0.0}) {
    TVennikData x;
    x.xHeader.x_scale_factor = x.xHeader.y_scale_factor = x.xHeader.z_scale_factor = 0.01;
    x.xHeader.x_offset = 480000;
    x.xHeader.y_offset = dOffset;
    // Y 5,420,057.94 / .98 / .99 / 58.00, 1 cm apart at the end
    const int64_t aiCm[] = {542005794, 542005798, 542005799, 542005800};
    FillP(x, 4, [&](int64_t i) {
      TLasPnt p;
      p.X = 5820;
      p.Y = static_cast<int32_t>(aiCm[i] - std::llround(dOffset * 100));
      p.Z = 31250;
      p.iPointSource = static_cast<uint16_t>(i);
      return p;
    });
    const TVector3d v = x.xPntToAbsF(x.xPoints[2]);
    EXPECT_EQ(sFormatYDF(x.xHeader, v.Y, 0), "5,420,057.99") << dOffset;
    EXPECT_EQ(sFormatXyzvScaleF(x.xHeader, v, u'|', false), "480058.20|5420057.99|312.50");
    // a box of 0.4 cm around each record finds that record alone
    for (int64_t i = 0; i < 4; ++i) {
      const TLasPntArray a = x.xPointsNearToF(x.xPntToAbsF(x.xPoints[i]), {0.004, 0.004, 0.004});
      ASSERT_EQ(a.iCountF(), 1) << dOffset << " " << i;
      EXPECT_EQ(a[0].iPointSource, i);
    }
  }
}

TEST(PointData, SearchOnHeldArrayWhileNextReadInstalls) {
  TVennikData x = xGridDataF();
  const TVennikData xSnapshot = x;  // what a worker searches
  std::thread t([&] {
    for (int i = 0; i < 20; ++i)
      EXPECT_EQ(xSnapshot.xPointsNearToF({500005, 4000005, 10}, {1.5f, 1.5f, 1}).iCountF(), 9);
  });
  for (int i = 0; i < 20; ++i) x.xPoints = TLasPntArray(10 + i);
  t.join();
}

TEST(PointData, CoordinateHelpers) {
  TVennikData x;
  Tvennik_header& h = x.xHeader;
  h.x_scale_factor = 0.01;
  h.y_scale_factor = 0;
  h.z_scale_factor = 0.001;
  h.x_offset = 500000;
  h.y_offset = 10;
  h.z_offset = 100;
  h.min_x = 500000;
  h.max_x = 500100;
  h.min_y = 0;
  h.max_y = 40;
  h.min_z = 90;
  h.max_z = 110;
  TLasPnt p;
  p.X = 1000;
  p.Y = 5;
  p.Z = -2000;
  EXPECT_EQ(x.xPntToAbsF(p), (TVector3d{500010, 10, 98}));
  EXPECT_EQ(x.xDataRangeF(), (TVector3f{100, 40, 20}));
  EXPECT_EQ(x.xDataShiftF(), (TVector3f{-50, -10, 0}));
  EXPECT_EQ(x.xDataIntMinF(), (TVector3f{0, 0, -10000}));
  EXPECT_EQ(x.xDataIntMaxF(), (TVector3f{10000, 0, 10000}));
  EXPECT_EQ(x.xOffsetF(), (TVector3f{500000, 10, 100}));
  EXPECT_EQ(x.xDataMinF(), (TVector3f{500000, 0, 90}));
  EXPECT_EQ(x.xDataMaxF(), (TVector3f{500100, 40, 110}));
}

}  // namespace
