// The header table of demo files against a byte reader of the test's own.
#include <QFileInfo>
#include <QScopeGuard>
#include <cstring>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "KqConsole.h"
#include "KqConsoleWrap.h"
#include "KqVclFr.h"
#include "KqVclTextEditor.h"
#include "LasFileLoad.h"
#include "QuistalView.h"

namespace {

// The public header block as the file holds it, read byte by byte.
struct TRawHeader {
  int iVerMajor = 0, iVerMinor = 0, iFormat = 0, iRecLen = 0, iHdrSize = 0, iVlrCnt = 0;
  uint32_t iOffset = 0;
  uint16_t iSrcId = 0, iGlobalEnc = 0;
  uint64_t iCount = 0;
  std::vector<uint64_t> aiByReturn;  // the counts of the point format's own fields
  std::string sSystem, sSoftware;
  double adScale[3] = {}, adOffset[3] = {}, adMax[3] = {}, adMin[3] = {};
  // The string must reach past the highest offset read, since nothing here checks its length: 227
  // bytes for the bounds, and 375 for formats from 6 on, whose fifteenth count starts at 255 + 8 *
  // 14 = 367.
  explicit TRawHeader(const std::string& s) {
    // Each char goes through uint8_t first, because a signed char of 0xFF would widen to -1 and
    // set the high bits. Bytes 34 12 (hex) give 0x1234.
    auto u16 = [&](size_t i) { return uint16_t(uint8_t(s[i]) | uint8_t(s[i + 1]) << 8); };
    auto u32 = [&](size_t i) { return uint32_t(u16(i)) | uint32_t(u16(i + 2)) << 16; };
    auto f64 = [&](size_t i) {
      double d;
      std::memcpy(&d, s.data() + i, 8);
      return d;
    };
    iSrcId = u16(4);
    iGlobalEnc = u16(6);
    iVerMajor = uint8_t(s[24]);
    iVerMinor = uint8_t(s[25]);
    // A text that fills its 32 bytes has no terminating zero, so strnlen caps the length.
    sSystem = std::string(s.data() + 26, strnlen(s.data() + 26, 32));
    sSoftware = std::string(s.data() + 58, strnlen(s.data() + 58, 32));
    iHdrSize = u16(94);
    iOffset = u32(96);
    iVlrCnt = int(u32(100));
    // LASzip marks compression in the top bits of this byte. The mask leaves the plain format, so
    // 131 (0x83) reads as 3.
    iFormat = uint8_t(s[104]) & 0x3F;
    iRecLen = u16(105);
    iCount = u32(107);
    for (int a = 0; a < 3; ++a) {
      adScale[a] = f64(131 + 8 * a);
      adOffset[a] = f64(155 + 8 * a);
      // Max and min alternate per axis, hence the stride of 16: max x at 179, min x at 187, max y
      // at 195.
      adMax[a] = f64(179 + 16 * a);
      adMin[a] = f64(187 + 16 * a);
    }
    // The 32-bit count may be zero from LAS 1.4 on, and the 64-bit one at 247 then holds the
    // number.
    if (iVerMinor >= 4 && iCount == 0) std::memcpy(&iCount, s.data() + 247, 8);
    if (iFormat < 6) {
      for (int r = 0; r < 5; ++r) aiByReturn.push_back(u32(111 + 4 * size_t(r)));
    } else {
      // Fifteen 64-bit counts are read, then trailing zeros are dropped down to five entries. If
      // return 7 is the last one used, seven remain, and the view's row must have just as many.
      for (int r = 0; r < 15; ++r) {
        uint64_t i;
        std::memcpy(&i, s.data() + 255 + 8 * r, 8);
        aiByReturn.push_back(i);
      }
      while (aiByReturn.size() > 5 && aiByReturn.back() == 0) aiByReturn.pop_back();
    }
  }
};

// Expects lines parted by a carriage return and values from column 16. The colon is part of the
// match, so "ver" can't pick up a longer label that starts the same way.
QString sRowF(const QString& sText, const char* sLabel) {
  for (const QString& s : sText.split(u'\r'))
    if (s.startsWith(QString::fromLatin1(sLabel) + u':')) return s.mid(16);
  return QStringLiteral("<missing>");
}

// Runs of padding blanks yield no entries. The "<missing>" of sRowF turns into a single 0, which
// the callers' size checks catch.
std::vector<double> xNumbersF(const QString& s) {
  std::vector<double> x;
  for (const QString& t : s.split(u' ', Qt::SkipEmptyParts)) x.push_back(t.toDouble());
  return x;
}

TEST(QuistalHeader, EveryRowMatchesTheFile) {
  xUiAppF();
  TAppTestConf xConf;
  testkit::TempDir xDir;
  WriteDemoFilesP(xDir.path());
  QWidget xOwner;
  auto* fr = xKqCreateF<TfrQuistalView>(&xOwner);
  fr->InitP();
  fr->acQuistalSkip->setChecked(true);
  fr->acFormatThousands->setChecked(true);
  for (const char* sName : {"demo_f1.las", "demo_f3.laz", "demo_f6.las", "demo_f8.laz"}) {
    SCOPED_TRACE(sName);
    const QString sFn = QString::fromStdString((xDir / sName).string());
    TLasFileLoad xLfl;
    xLfl.xFd.AssignP(TKqIOUtils::xFileInfoF(sFn));
    bool fHeader = false;
    xLfl.ReadIncP(true, false, [&] { fHeader = true; }, {}, {});
    // The view is filled only after the callback has reported the header; until then the fields it
    // shows may not be set.
    ASSERT_TRUE(fWaitForF([&] { return fHeader; }));
    fr->LasLazInfoShowP(&xLfl);
    const QString s = fr->textInfo->toPlainText().replace(u'\n', u'\r');
    const TRawHeader h(testkit::readFile(xDir / sName));
    EXPECT_EQ(sRowF(s, "ver"), QStringLiteral("LAS %1.%2 [pnt=%3|len=%4]")
                                   .arg(h.iVerMajor).arg(h.iVerMinor).arg(h.iFormat).arg(h.iRecLen));
    EXPECT_EQ(sRowF(s, "point count").toULongLong(), h.iCount);
    EXPECT_EQ(sRowF(s, "system id").trimmed().toStdString(), h.sSystem);
    EXPECT_EQ(sRowF(s, "gen. software").trimmed().toStdString(), h.sSoftware);
    EXPECT_EQ(sRowF(s, "file src ID").toInt(), h.iSrcId);
    EXPECT_EQ(sRowF(s, "global_enc").toInt(), h.iGlobalEnc);
    EXPECT_EQ(sRowF(s, "hdr size/offset"), QStringLiteral("%1/%2").arg(h.iHdrSize).arg(h.iOffset));
    EXPECT_EQ(sRowF(s, "vlr count").toInt(), h.iVlrCnt);
    // every demo point has a return number: the counts add up to the points
    const std::vector<double> adByRet = xNumbersF(sRowF(s, "#pnt by ret"));
    // The loop below indexes both lists with the same r, so a differing length has to end the test
    // here.
    ASSERT_EQ(adByRet.size(), h.aiByReturn.size()) << sRowF(s, "#pnt by ret").toStdString();
    double dSum = 0;
    for (size_t r = 0; r < adByRet.size(); ++r) {
      EXPECT_EQ(uint64_t(adByRet[r]), h.aiByReturn[r]) << "return " << r + 1;
      dSum += adByRet[r];
    }
    EXPECT_EQ(uint64_t(dSum), h.iCount);
    // The tolerance is per row because the magnitudes differ: with 0.01 for all, a scale of 0.002
    // would pass for 0.001.
    struct {
      const char* sLabel;
      const double* ad;
      double dTol;
    } const axXyz[] = {{"scale x y z", h.adScale, 1e-12}, {"offset x y z", h.adOffset, 1e-6},
                       {"min x y z", h.adMin, 0.01},      {"max x y z", h.adMax, 0.01}};
    for (const auto& r : axXyz) {
      const std::vector<double> x = xNumbersF(sRowF(s, r.sLabel));
      ASSERT_EQ(x.size(), 3u) << r.sLabel << " " << sRowF(s, r.sLabel).toStdString();
      for (int a = 0; a < 3; ++a) EXPECT_NEAR(x[size_t(a)], r.ad[a], r.dTol) << r.sLabel;
    }
    EXPECT_TRUE(fr->acRunQuistal->isEnabled());
    if (std::string(sName) == "demo_f8.laz") {
      fr->resize(560, 440);
      fr->show();
      // Lets the freshly shown widget handle its pending events before the picture is taken.
      QCoreApplication::processEvents();
      sScreenshotP(fr, QStringLiteral("info_header"));
    }
    // Runs while xLfl still exists, as the view was given its address and the object ends with
    // this pass.
    fr->ClearP();
  }
}

}  // namespace

namespace {

TEST(QuistalHeader, RecordTextArrivesLaterOrIsSkipped) {
  xUiAppF();
  TAppTestConf xConf;
  testkit::TempDir xDir;
  WriteDemoFilesP(xDir.path());
  QWidget xOwner;
  auto* fr = xKqCreateF<TfrQuistalView>(&xOwner);
  fr->InitP();
  // Only the file is assigned and no read is started, so the record text comes solely from what
  // the test sends or sets.
  auto xLoadF = [&](const char* sName) {
    auto x = std::make_unique<TLasFileLoad>();
    x->xFd.AssignP(TKqIOUtils::xFileInfoF(QString::fromStdString((xDir / sName).string())));
    return x;
  };
  auto a = xLoadF("demo_f1.las"), b = xLoadF("demo_f3.laz");
  fr->LasLazInfoShowP(a.get());
  // The text is checked straight after this call with no waiting, so the view has to take it in
  // synchronously.
  a->xNotiVlr->NotifyP(QStringLiteral("VLR 1: projection"));
  EXPECT_TRUE(fr->textInfo->toPlainText().endsWith(QStringLiteral("VLR 1: projection")));

  // The record text of a file left before it arrived changes nothing.
  fDebugMode = true;
  TRecordingSink xLog;
  auto c = xLoadF("demo_f6.las");
  fr->LasLazInfoShowP(c.get());
  // b replaces c in the view before c reports, which makes c's text outdated.
  fr->LasLazInfoShowP(b.get());
  c->xNotiVlr->NotifyP(QStringLiteral("VLR of the other file"));
  fDebugMode = false;
  EXPECT_FALSE(fr->textInfo->toPlainText().contains(QStringLiteral("other file")));
  // The missing text alone would also fit a notification that never arrived. The log line shows
  // that it reached the view and was dropped.
  EXPECT_TRUE(xLog.xTexts().contains(QStringLiteral("Info view: file changed prior vlr")));

  // Already there, or skipped.
  b->fVlrDone = true;
  // Set before the view is filled, so the text must appear without a notification.
  b->sVlrInfo = QStringLiteral("VLR ready");
  fr->LasLazInfoShowP(b.get());
  EXPECT_TRUE(fr->textInfo->toPlainText().endsWith(QStringLiteral("VLR ready")));
  fr->acQuistalSkip->setChecked(true);
  fr->LasLazInfoShowP(b.get());
  EXPECT_FALSE(fr->textInfo->toPlainText().contains(QStringLiteral("VLR")));
}


// "Keine VLR anzeigen": reads start no information tool; the view starts it
// for the file it shows once the text is wanted again.
TEST(QuistalHeader, SkippedRecordTextStartsNoTool) {
  xUiAppF();
  TAppTestConf xConf;
  testkit::TempDir xDir;
  WriteDemoFilesP(xDir.path());
  // a stand-in quistal64 that notes each start
  const std::string sBin = (xDir / "bin").string();
  std::filesystem::create_directories(sBin);
  const std::string sStarts = (xDir / "starts.txt").string();
  // Each start appends one line to starts.txt, and the echoed line carries the "variable length"
  // text the checks look for.
  testkit::writeFile(sBin + "/quistal64", "#!/bin/sh\necho started >> '" + sStarts +
                                              "'\necho 'variable length header record 1 of 1:'\n");
  // Without the execute permission the script could not be started through PATH.
  std::filesystem::permissions(sBin + "/quistal64", std::filesystem::perms::owner_all);
  const QByteArray sPathOld = qgetenv("PATH");
  // Put in front, so that this script is found before an installed tool of the same name.
  qputenv("PATH", QByteArray::fromStdString(sBin) + ':' + sPathOld);
  auto xPathBack = qScopeGuard([&] { qputenv("PATH", sPathOld); });
  QWidget xOwner;
  auto* fr = xKqCreateF<TfrQuistalView>(&xOwner);
  fr->InitP();
  // The flag lives outside the test, so it is reset however the test ends; later tests in the same
  // process would otherwise inherit it.
  auto xSkipBack = qScopeGuard([] { fVlrLoadSkip = false; });
  auto xReadF = [&](const char* sName) {
    auto x = std::make_unique<TLasFileLoad>();
    x->xFd.AssignP(TKqIOUtils::xFileInfoF(QString::fromStdString((xDir / sName).string())));
    x->ReadIncP(true, false, {}, {}, {});
    return x;
  };
  auto xWaitP = [](TLasFileLoad& x) {
    // The pointer is tested first because it stays null until a tool has been started. A failed
    // assertion leaves only this lambda, not the test.
    ASSERT_TRUE(fWaitForF([&] { return x.xCtVlr && x.xCtVlr->eConsoleTaskState == ctsDone; }));
  };
  // Has to be ticked before the read, which is where the tool would be started.
  fr->acQuistalSkip->setChecked(true);
  auto a = xReadF("demo_f1.las");
  fr->LasLazInfoShowP(a.get());
  // Gives a start that was merely queued the chance to show up before the checks that nothing ran.
  QCoreApplication::processEvents();
  EXPECT_FALSE(a->xCtVlr);
  EXPECT_FALSE(std::filesystem::exists(sStarts));
  EXPECT_FALSE(fr->textInfo->toPlainText().contains(QStringLiteral("variable length")));

  // unticked: the shown file gets its text, later reads start the tool themselves
  fr->acQuistalSkip->setChecked(false);
  // a was read without a tool, so showing it again is what starts one.
  fr->LasLazInfoShowP(a.get());
  xWaitP(*a);
  // A finished task does not yet mean the text is in the view, hence a second wait.
  ASSERT_TRUE(fWaitForF([&] { return fr->textInfo->toPlainText().contains(QStringLiteral("variable length")); }));
  auto b = xReadF("demo_f3.laz");
  // b is never shown, so its task can only come from the read itself.
  ASSERT_TRUE(b->xCtVlr);
  xWaitP(*b);
  // One line for a and one for b; both tasks are done by now, and a repeated start would add a
  // third.
  EXPECT_EQ(testkit::readFile(sStarts), "started\nstarted\n");
}

}  // namespace
