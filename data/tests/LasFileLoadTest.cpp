// The file loader with the compression library on small files: the order of
// its steps, thinning, previews, colour depth, blocks, a read split into runs
// equal to one run, a damaged file, refused files and the information tool.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <fstream>

#include "DemoCloud.h"
#include "KqConsoleWrap.h"
#include "KqNumbers.h"
#include "KqTestSupport.h"
#include "LasFileLoad.h"
#include "LoadTestSupport.h"
#include "TestKit.h"

namespace {

struct TLoad {
  testkit::TempDir xDir;
  std::unique_ptr<TLasFileLoad> x;
  QStringList asSteps;
  TLoad() {
    xTestAppF();
    x = std::make_unique<TLasFileLoad>();
  }
  ~TLoad() {
    iPntCntMax = 0;
    fLoadAllPoints = false;
    iPreviewPntCnt = 1000000;
    TLasFileLoad::iRunPntCnt = 1000000;
  }
  QString sFileF(const std::string& sName, const std::string& sData) {
    testkit::writeFile(xDir / sName, sData);
    return QString::fromStdString((xDir / sName).string());
  }
  void ReadP(const QString& sFile, bool fHeaderOnly = false, bool fPreview = false, uint32_t iBlock = 1000) {
    x->xFd.sFnFull = sFile;
    x->xFd.sFn = QFileInfo(sFile).fileName();
    iBlockSize = iBlock;
    asSteps.clear();
    x->ReadIncP(
        fHeaderOnly, fPreview, [this] { asSteps << "header"; },
        [this](int32_t i) { asSteps << QStringLiteral("block%1:%2").arg(i).arg(x->Vkd().iPointDataCntF()); },
        [this] { asSteps << "total"; });
  }
};

}  // namespace

TEST(LasFileLoad, StepsThinningAndPreviewsByTable) {
  struct TCase {
    uint64_t iMax;
    int32_t iPreview;
    bool fPreviewReq, fHeaderOnly;
    int64_t iKept;
    uint32_t iModulo;
    bool fPreview;
    QStringList asSteps;
  } axCases[] = {
      {0,
       1000000,
       false,
       false,
       2500,
       0,
       false,
       {"header", "block0:2500", "block1:2500", "block2:2500", "total"}},
      // 2500 > 1000: every third point, 834 kept in one block.
      {1000, 1000000, false, false, 834, 3, false, {"header", "block0:834", "total"}},
      // 1.2 * 100 < 834: a preview of (100 div 3) * 3 + 1 = 100 points.
      {1000, 100, true, false, 100, 3, true, {"header", "block0:100", "total"}},
      // 1.2 * 2100 >= 2500: the whole file.
      {0,
       2100,
       true,
       false,
       2500,
       0,
       false,
       {"header", "block0:2500", "block1:2500", "block2:2500", "total"}},
      {0, 1500, true, false, 1500, 0, true, {"header", "block0:1500", "block1:1500", "total"}},
      {0, 1000000, false, true, 0, 0, false, {"header"}},
  };
  TLoad x;
  const QString sFile = x.sFileF("a.las", sLasF(2500));
  for (const TCase& c : axCases) {
    iPntCntMax = c.iMax;
    iPreviewPntCnt = c.iPreview;
    x.x->iBlockCnt = -7;
    x.ReadP(sFile, c.fHeaderOnly, c.fPreviewReq);
    SCOPED_TRACE(c.asSteps.join(' ').toStdString());
    EXPECT_EQ(x.asSteps, c.asSteps);
    const TVennikData& d = x.x->Vkd();
    EXPECT_EQ(d.iPointDataCntF(), c.iKept);
    EXPECT_EQ(x.x->xDtData.load() > 0, true);
    EXPECT_EQ(d.xHeader.number_of_point_records, 2500u);
    if (c.fHeaderOnly) {
      EXPECT_EQ(x.x->BlockCnt(), -7);
      EXPECT_TRUE(x.x->fHeaderOnly);
      continue;
    }
    EXPECT_EQ(d.iLoadModulo, c.iModulo);
    EXPECT_EQ(x.x->fPreview.load(), c.fPreview);
    EXPECT_TRUE(d.fPointsDone);
    EXPECT_EQ(x.x->BlockCnt(), c.asSteps.size() - 2);
    const int iStep = std::max<int>(c.iModulo, 1);
    for (int64_t j = 0; j < d.iPointDataCntF(); j += 97) ASSERT_EQ(d.xPoints[j].X, j * iStep) << j;
    EXPECT_EQ(d.xPoints[d.iPointDataCntF() - 1].X, (d.iPointDataCntF() - 1) * iStep);
  }
}

TEST(LasFileLoad, ColourDepthIsSettledOnTheFirst500Points) {
  struct TCase {
    int n;
    int i16From;  // first point with a 16-bit colour; -1: none
    bool fMessage;
  } axCases[] = {{2000, -1, true}, {300, -1, false}, {2000, 10, false}, {2000, 700, true}};
  for (const TCase& c : axCases) {
    TLoad x;
    TRecordingSink xSink;
    // 8-bit channels 0x12, 16-bit ones 0x3456.
    const QString sFile = x.sFileF("c.las", sLasF(c.n, [&](int i) -> uint16_t {
                                     return c.i16From >= 0 && i >= c.i16From ? 0x3456 : 0x12;
                                   }));
    x.ReadP(sFile);
    SCOPED_TRACE(c.i16From);
    EXPECT_EQ(xSink.xTexts().count(".data[c.las] enter 8bit color mode"), c.fMessage ? 1 : 0);
    const TVennikData& d = x.x->Vkd();
    const bool f16 = c.i16From >= 0 && c.i16From < 500;
    for (int i : {0, 9, 10, 699, 700, c.n - 1}) {
      if (i >= c.n) continue;
      const TColor32 xExpected = f16 && i >= c.i16From
                                     ? 0xFF343434u
                                     : (c.i16From >= 0 && i >= c.i16From ? 0xFF565656u : 0xFF121212u);
      EXPECT_EQ(d.xPoints[i].xColor32, xExpected) << i;
    }
  }
}

TEST(LasFileLoad, ReadInRunsOnSeveralHandlesEqualsOneRun) {
  TLoad x;
  DemoCloudOptions xOpt;
  xOpt.points = 120000;
  xOpt.point_format = 3;
  xOpt.compressed = true;
  const QString sFile = QString::fromStdString((x.xDir / "d.laz").string());
  ASSERT_TRUE(write_demo_cloud(sFile.toStdString(), xOpt));
  for (uint64_t iMax : {0, 50000}) {
    iPntCntMax = iMax;
    TLasFileLoad::iRunPntCnt = 1000000;
    x.ReadP(sFile, false, false, 5000);
    const TLasPntArray xOne = x.x->Vkd().xPoints;
    const QStringList asOne = x.asSteps;
    TLasFileLoad::iRunPntCnt = 10000;
    x.ReadP(sFile, false, false, 5000);
    EXPECT_EQ(x.asSteps, asOne);
    const TLasPntArray& xRuns = x.x->Vkd().xPoints;
    ASSERT_EQ(xRuns.iCountF(), xOne.iCountF());
    EXPECT_FALSE(xRuns.fSameF(xOne));
    EXPECT_EQ(std::memcmp(xRuns.data(), xOne.data(), sizeof(TLasPnt) * xOne.iCountF()), 0) << iMax;
  }
}

// The library reads what a cut file holds and says so when it opens.
TEST(LasFileLoad, ACutFileGivesThePointsItHoldsAndSaysSo) {
  TLoad x;
  TRecordingSink xSink;
  std::string s = sLasF(2500);
  s.resize(s.size() - 34 * 700 - 5);  // 1799 whole points remain
  const QString sFile = x.sFileF("cut.las", s);
  TLasFileLoad::iRunPntCnt = 1000;
  x.ReadP(sFile);
  EXPECT_EQ(x.asSteps, (QStringList{"header", "block0:1799", "block1:1799", "total"}));
  EXPECT_EQ(x.x->Vkd().iPointDataCntF(), 1799);
  EXPECT_EQ(x.x->Vkd().xPoints[1798].X, 1798);
  EXPECT_TRUE(xSink.xTexts().contains("LAS/LAZ[" + sFile + "]: '" + sFile +
                                      "': the point count is 2500 but its point data holds only 1799 records of 34 "
                                      "bytes, which are read"))
      << xSink.xTexts().join('\n').toStdString();
}

// A point count no file can hold (all ones: -1 as a signed count, or 2^63)
// is a damaged header the library refuses naming the file, whatever the
// thinning; the load raises and reports no points.
TEST(LasFileLoad, APointCountNoFileHoldsIsRefusedNamingTheFile) {
  TLoad x;
  TRecordingSink xSink;
  struct TCase {
    const char* sName;
    uint8_t iFormat;
    bool fCompressed;
    uint64_t iCount;
  } axCases[] = {
      {"f6.laz", 6, true, ~uint64_t(0)},
      {"f6.las", 6, false, ~uint64_t(0)},
      {"f7.laz", 7, true, ~uint64_t(0)},
      {"f8.laz", 8, true, uint64_t(1) << 63},
  };
  for (const TCase& c : axCases) {
    for (uint64_t iMax : {uint64_t(0), uint64_t(1000)}) {
      SCOPED_TRACE(std::string(c.sName) + " " + std::to_string(iMax));
      DemoCloudOptions xOpt;
      xOpt.points = 4000;
      xOpt.point_format = c.iFormat;
      xOpt.seed = 99;
      xOpt.compressed = c.fCompressed;
      const std::string sPath = (x.xDir / c.sName).string();
      ASSERT_TRUE(write_demo_cloud(sPath, xOpt));
      std::string s = testkit::readFile(sPath);
      ASSERT_EQ(uint8_t(s[25]), 4);  // LAS 1.4: the 64-bit count at bytes 247 to 254
      s.replace(247, 8, std::string(reinterpret_cast<const char*>(&c.iCount), 8));
      const QString sFile = x.sFileF(c.sName, s);
      iPntCntMax = iMax;
      try {
        x.ReadP(sFile);
        ADD_FAILURE() << "read " << x.x->Vkd().iPointDataCntF() << " points";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "LAS/LAZ[" + sFile + "]: Invalid file");
      }
      const QString sSaid = "'" + sFile + "': point count " + QString::number(c.iCount) +
                            " is more than any file can hold: the header is damaged";
      EXPECT_TRUE(xSink.xTexts().join('\n').contains(sSaid)) << xSink.xTexts().join('\n').toStdString();
      EXPECT_FALSE(x.asSteps.contains("total"));
    }
  }
}

TEST(LasFileLoad, RefusedFilesRaiseTheirTextsAndReportNothing) {
  TLoad x;
  const QString sShort = x.sFileF("x.las", std::string(226, 'L'));
  const QString sJunk = x.sFileF("j.laz", std::string(400, 'J'));
  const QString sText = x.sFileF("t.txt", sLasF(10));
  const QString sMissing = QString::fromStdString((x.xDir / "none.las").string());
  // a header whose scale factor of one axis, or of every axis, is 0
  const auto sScaleZeroF = [&](const std::string& sName, std::initializer_list<int> aiAxis) {
    lastest::LasBuilder b(2, 3);
    for (int i : aiAxis) b.scale[i] = 0;
    b.add_point(lastest::BuilderPoint{});
    return x.sFileF(sName, b.build());
  };
  const QString sScaleZ = sScaleZeroF("z0.las", {2});
  const QString sScaleAll = sScaleZeroF("all0.las", {0, 1, 2});
  const std::pair<QString, QString> axCases[] = {
      {sScaleZ, "LAS/LAZ[" + sScaleZ + "]: Damaged header: scale factor 0 [0.01 0.01 0]"},
      {sScaleAll, "LAS/LAZ[" + sScaleAll + "]: Damaged header: scale factor 0 [0 0 0]"},
      {sText, "LAS/LAZ[" + sText + "]: Invalid file extension"},
      {sShort, "LAS/LAZ[" + sShort + "]: Invalid file size [" + sByteSizeF(226, false) + "]"},
      {sJunk, "LAS/LAZ[" + sJunk + "]: Invalid file"},
      {sMissing, ""},
  };
  for (const auto& [sFile, sError] : axCases) {
    try {
      x.ReadP(sFile);
      ADD_FAILURE() << sFile.toStdString();
    } catch (const Exception& e) {
      if (!sError.isEmpty()) {
        EXPECT_EQ(e.Message(), sError);
      }
    }
    EXPECT_TRUE(x.asSteps.isEmpty());
    EXPECT_EQ(x.x->xDtData.load(), 0);
  }
  // The loader reads again after a refusal.
  x.ReadP(x.sFileF("ok.las", sLasF(5)));
  EXPECT_EQ(x.asSteps, (QStringList{"header", "block0:5", "total"}));
}

// Bounds that are no map coordinates are said with each number whole and in
// its shortest form: a 1e300 is no row of 301 digits, nor cut into another number.
TEST(LasFileLoad, BoundsThatAreNoMapCoordinatesAreSaidShort) {
  TLoad x;
  const struct {
    std::vector<double> adBounds;
    const char* sSaid;
  } axCases[] = {
      {{0, 0, 0, 1, 1, 1e300}, "[0 0 0 .. 1 1 1e+300]"},
      {{-1.7e308, 0.5, 2, 10, 20.25, 9.5e40}, "[-1.7e+308 0.5 2 .. 10 20.25 9.5e+40]"},
      {{123456.78, 0, 0, 1e13, 1, 1}, "[123456.78 0 0 .. 1e+13 1 1]"},
  };
  for (const auto& c : axCases) {
    lastest::LasBuilder b(2, 3);
    b.add_point(lastest::BuilderPoint{});
    b.bounds = c.adBounds;
    const QString sFile = x.sFileF("far.las", b.build());
    x.ReadP(sFile, true);
    EXPECT_TRUE(x.x->sOpenWarnings.endsWith(QStringLiteral("has bounds that are no map coordinates ") +
                                            QString::fromLatin1(c.sSaid)))
        << x.x->sOpenWarnings.toStdString();
  }
}

// The information tool: a stand-in script named quistal64 on the search path.
TEST(LasFileLoad, InformationToolTextIsCutBetweenItsMarkers) {
  TLoad x;
  const std::string sBin = (x.xDir / "bin").string();
  std::filesystem::create_directories(sBin);
  // Prints the text of the file named by LISTING, then its arguments one per line.
  testkit::writeFile(sBin + "/quistal64",
                     "#!/bin/sh\ncat \"$LISTING\"\nfor a in \"$@\"; do echo \"arg:$a\"; done\n");
  std::filesystem::permissions(sBin + "/quistal64", std::filesystem::perms::owner_all);
  const QByteArray sPathOld = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(sBin) + ':' + sPathOld);
  const std::string sList = (x.xDir / "listing.txt").string();
  qputenv("LISTING", QByteArray::fromStdString(sList));
  QStringList asGot;
  const auto xProc = TKqNotifier<QString>::xProcF([&](const QString& s) { asGot << s; });
  x.x->xNotiVlr->AddP(xProc);
  auto xRunP = [&](const std::string& sOut, const QString& sFile) {
    testkit::writeFile(sList, sOut);
    asGot.clear();
    x.ReadP(sFile);
    QDeadlineTimer xDeadline(20000);
    while (x.x->xCtVlr && x.x->xCtVlr->eConsoleTaskState != ctsDone && !xDeadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(2);
    }
  };
  // A path with blanks, quotes and ">" is one argument of the tool.
  const QString sOdd = x.sFileF("a \"b\" > c.las", sLasF(5));
  xRunP("head\nvariable length header record 1 of 1:\n  user ID 'x'\nreporting minimum and maximum\ntail\n",
        sOdd);
  ASSERT_EQ(asGot.size(), 1);
  EXPECT_EQ(asGot[0], "variable length header record 1 of 1:\n  user ID 'x'\n");
  EXPECT_TRUE(x.x->sVlrInfo == asGot[0]);
  xRunP("", sOdd);  // nothing marked: nothing published, the old text stays
  EXPECT_TRUE(asGot.isEmpty());
  EXPECT_EQ(x.x->sVlrInfo, "variable length header record 1 of 1:\n  user ID 'x'\n");
  // Without the end marker everything from one character before the first,
  // at most 9999 characters.
  const std::string sLong = "head\nvariable length header record " + std::string(20000, 'v');
  xRunP(sLong, sOdd);
  ASSERT_EQ(asGot.size(), 1);
  EXPECT_EQ(asGot[0].size(), 9999);
  EXPECT_TRUE(asGot[0].startsWith("\nvariable length header record"));
  // The tool saw the path whole.
  xRunP("variable length header record\n", sOdd);
  ASSERT_EQ(asGot.size(), 1);
  EXPECT_EQ(asGot[0], "variable length header record\narg:-i\narg:" + sOdd + "\narg:-nc\n");
  x.x->VlrLoadP();  // the same read publishes its text again
  EXPECT_EQ(asGot.size(), 2);
  x.x->xNotiVlr->RemoveP(xProc);
  qputenv("PATH", sPathOld);
}
