// The loader's large cases on a stand-in library of synthetic points: point
// i lies at X = i, so every kept point tells which file point it was.
#include <gtest/gtest.h>

#include "KqTestSupport.h"
#include "LasFileLoad.h"
#include "TestKit.h"

TEST(LasFileLoadSynth, LargeFilesThinPreviewAndBlockAsTheyShould) {
  struct TCase {
    int64_t iPoints;
    uint64_t iMax;
    int32_t iPreview;
    bool fPreviewReq;
    int64_t iKept;
    uint32_t iStep;
    int32_t iBlocks;
    int64_t iLastBlock;  // points in the last block
    bool fPreview;
  } axCases[] = {
      {10000000, 5000000, 1000000, false, 5000000, 2, 50, 100000, false},
      {10000000, 5000000, 100000, true, 100001, 2, 2, 1, true},
      {300000, 5000000, 100000, true, 100000, 0, 1, 100000, true},
      {110000, 5000000, 100000, true, 110000, 0, 2, 10000, false},
      // A step beyond 16 bits: every 100000th point.
      {10000000, 100, 1000000, false, 100, 100000, 1, 100, false},
  };
  xTestAppF();
  testkit::TempDir xDir;
  TLasFileLoad x;
  for (const TCase& c : axCases) {
    SCOPED_TRACE(c.iPoints);
    testkit::writeFile(xDir / "s.laz", std::to_string(c.iPoints) + " 3" + std::string(240, ' '));
    x.xFd.sFnFull = QString::fromStdString((xDir / "s.laz").string());
    x.xFd.sFn = "s.laz";
    iPntCntMax = c.iMax;
    iPreviewPntCnt = c.iPreview;
    std::vector<int64_t> aiBlockEnd;
    x.ReadIncP(false, c.fPreviewReq, {},
               [&](int32_t i) {
                 EXPECT_EQ(static_cast<size_t>(i), aiBlockEnd.size());
                 aiBlockEnd.push_back(i);
               },
               {});
    const TVennikData& d = x.Vkd();
    EXPECT_EQ(d.iPointDataCntF(), c.iKept);
    EXPECT_EQ(d.iLoadModulo, c.iStep);
    EXPECT_EQ(x.BlockCnt(), c.iBlocks);
    EXPECT_EQ(static_cast<int32_t>(aiBlockEnd.size()), c.iBlocks);
    EXPECT_EQ(d.iPointDataCntF() - static_cast<int64_t>(c.iBlocks - 1) * iBlockSize, c.iLastBlock);
    EXPECT_EQ(x.fPreview.load(), c.fPreview);
    const int64_t iStep = std::max<uint32_t>(c.iStep, 1);
    for (int64_t j = 0; j < d.iPointDataCntF(); j += 9973)
      ASSERT_EQ(d.xPoints[j].X, static_cast<int32_t>(j * iStep));
    EXPECT_EQ(d.xPoints[d.iPointDataCntF() - 1].X, static_cast<int32_t>((d.iPointDataCntF() - 1) * iStep));
  }
  iPntCntMax = 0;
  iPreviewPntCnt = 1000000;
}

// A count below 0 from the library is a damaged header, refused before it
// reaches a thinning step or a size.
TEST(LasFileLoadSynth, ACountBelowZeroIsRefusedBeforeAnyStep) {
  xTestAppF();
  testkit::TempDir xDir;
  TLasFileLoad x;
  testkit::writeFile(xDir / "s.laz", "-1 6" + std::string(240, ' '));
  x.xFd.sFnFull = QString::fromStdString((xDir / "s.laz").string());
  x.xFd.sFn = "s.laz";
  for (uint64_t iMax : {uint64_t(0), uint64_t(5000000)}) {
    SCOPED_TRACE(iMax);
    iPntCntMax = iMax;
    try {
      x.ReadIncP(false, false, {}, {}, {});
      ADD_FAILURE() << "read";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("LAS/LAZ[s.laz]: Damaged header: no point count [-1]"));
    }
  }
  iPntCntMax = 0;
}
