#include "QuistalView.h"

#include <QBuffer>
#include <QLabel>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QToolButton>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "FifoRescue.h"
#include "KqNumbers.h"
#include "KqVclFr.h"
#include "KqVclEditSearch.h"
#include "KqVclTextEditor.h"
#include "LasConsoleHost.h"
#include "LasFileLoad.h"
#include "LasFilePool.h"
#include "LasNote.h"
#include <QJsonDocument>
#include <QMenu>

namespace {

TEST(FilePreview, KindsLimitsAndHexLines) {
  struct {
    const char* sFn;
    TFilePreviewType e, eOrg;
    qint64 iLimit;
  } const ax[] = {
      {"a.PNG", fptImg, fptImg, 104857600}, {"b.csv", fptTxt, fptTxt, 102400},  {"p.quelt", fptZidivi, fptZidivi, 102400},
      {"s.shp", fptShp, fptShp, 102400},    {"c.laz", fptLaz, fptLaz, 102400},  {"tile.1m.las", fptLaz, fptLaz, 102400},
      {"x.bin", fptHex, fptTxt, 51200},     {"noext", fptHex, fptTxt, 51200},
  };
  for (const auto& x : ax) {
    TFilePreviewType eOrg = fptImg;
    EXPECT_EQ(eFilePreviewTypeF(QString::fromLatin1(x.sFn), eOrg), x.e) << x.sFn;
    EXPECT_EQ(eOrg, x.eOrg) << x.sFn;
    EXPECT_EQ(iFilePreviewByteLimitF(x.e), x.iLimit) << x.sFn;
  }
  EXPECT_EQ(iHexBytesPerLineF(40), 32);
  EXPECT_EQ(iHexBytesPerLineF(20), 16);
  EXPECT_EQ(iHexBytesPerLineF(10), 8);
  EXPECT_EQ(sHexDumpF(QByteArray("\x00\x01\xAB\xFF" "abcdefghij", 14), 8),
            QStringLiteral("   0: 00 01 AB FF 61 62 63 64 \r   8: 65 66 67 68 69 6A \r"));
  EXPECT_EQ(sBytesToTextF(QByteArray("\xFF\xFE" "a\0b\0", 6)), QStringLiteral("ab"));
  EXPECT_EQ(sBytesToTextF(QByteArray("\xFE\xFF\0a\0b", 6)), QStringLiteral("ab"));
  EXPECT_EQ(sBytesToTextF(QByteArray("\xEF\xBB\xBF" "grün")), QStringLiteral("grün"));
  EXPECT_TRUE(sPreviewTextF("abc", fptTxt, true, 8).endsWith(QStringLiteral("abc\r...(unvollständig)...")));
}

class QuistalViewTest : public ::testing::Test {
 protected:
  QApplication& xApp = xUiAppF();
  TAppTestConf xConf;
  testkit::TempDir xDir;
  QWidget xOwner;
  TfrQuistalView* fr = nullptr;
  void SetUp() override {
    fr = xKqCreateF<TfrQuistalView>(&xOwner);
    fr->InitP();
    fr->resize(520, 420);
    fr->show();
  }
  TFileData xFdF(const std::string& sName, const std::string& sData) {
    testkit::writeFile(xDir / sName, sData);
    TFileData x;
    x.AssignP(TKqIOUtils::xFileInfoF(QString::fromStdString((xDir / sName).string())));
    x.fSelected = true;
    return x;
  }
  void ShowP(const TFileData& x) {
    fr->FileAssignP(x);
    ASSERT_TRUE(fWaitForF([this] { return !fr->fPreviewBusyF(); }));
    QCoreApplication::processEvents();
  }
  QString sText() const { return fr->textInfo->toPlainText(); }
  // The header of a demo file read by a loader of its own and shown (without
  // the information tool's text).
  void HeaderShowP(std::unique_ptr<TLasFileLoad>& xLfl) {
    WriteDemoFilesP(xDir.path());
    xLfl = std::make_unique<TLasFileLoad>();
    xLfl->xFd.AssignP(TKqIOUtils::xFileInfoF(QString::fromStdString((xDir / "demo_f1.las").string())));
    bool fHeader = false;
    xLfl->ReadIncP(true, false, [&] { fHeader = true; }, {}, {});
    ASSERT_TRUE(fWaitForF([&] { return fHeader; }));
    fr->acQuistalSkip->setChecked(true);
    fr->LasLazInfoShowP(xLfl.get());
  }
};

TEST_F(QuistalViewTest, PreviewsByKindAndSize) {
  // Another extension: hex dump of 51,200 bytes with the note; its button shows the text.
  ShowP(xFdF("data.bin", std::string(60000, 'A')));
  EXPECT_EQ(fr->Fpt(), fptHex);
  EXPECT_EQ(fr->btnHex->text(), QStringLiteral("Txt"));
  EXPECT_TRUE(sText().contains(QStringLiteral(": 41 41 41")));
  EXPECT_TRUE(sText().endsWith(QStringLiteral("...(unvollständig)...")));
  const int iBytes = sText().count(QStringLiteral("41 "));
  EXPECT_EQ(iBytes, 51200);
  fr->btnHex->click();
  EXPECT_EQ(fr->Fpt(), fptTxt);
  EXPECT_TRUE(sText().startsWith(QStringLiteral("AAAA")));
  EXPECT_EQ(fr->btnHex->text(), QStringLiteral("Hex"));

  // A long text file: the first 102,400 bytes and the note.
  ShowP(xFdF("long.txt", std::string(200000, 'b')));
  EXPECT_EQ(sText().count(u'b'), 102400);
  EXPECT_TRUE(sText().endsWith(QStringLiteral("...(unvollständig)...")));

  // An empty image and a broken one.
  TRecordingSink xLog;
  ShowP(xFdF("empty.png", ""));
  EXPECT_EQ(sText(), QStringLiteral("Datei ist leer"));
  EXPECT_FALSE(fr->btnHex->isEnabled());
  ShowP(xFdF("broken.png", "\x89PNG\r\n\x1a\nnot really"));
  EXPECT_EQ(sText(), QStringLiteral("Vorschau nicht verfügbar"));

  // A real image: shown, its size in the facts.
  QImage xImg(40, 30, QImage::Format_RGB32);
  xImg.fill(Qt::darkGreen);
  xImg.save(QString::fromStdString((xDir / "tile.png").string()));
  TFileData x;
  x.AssignP(TKqIOUtils::xFileInfoF(QString::fromStdString((xDir / "tile.png").string())));
  x.fSelected = true;
  ShowP(x);
  EXPECT_EQ(fr->Fpt(), fptImg);
  EXPECT_TRUE(fr->frEditSize->text().endsWith(QStringLiteral(" [40x30]")));
}

TEST_F(QuistalViewTest, ProjectAndShapefileSummaries) {
  // A project file shows what its parts tell of it, not its JSON.
  auto* frNote = xKqCreateF<TfrLasNote>(QCoreApplication::instance());
  frNote->setObjectName(QStringLiteral("frLasNote"));
  ShowP(xFdF("survey.quelt", R"({"LasNote": {"Notes": "Kachel 7 fehlt"}, "Other": {"x": 1}})"));
  EXPECT_EQ(fr->Fpt(), fptZidivi);
  EXPECT_TRUE(sText().startsWith(QStringLiteral("Notizen:"))) << sText().toStdString();
  EXPECT_TRUE(sText().contains(QStringLiteral("Kachel 7 fehlt"))) << sText().toStdString();
  EXPECT_FALSE(sText().contains(u'{'));
  delete frNote;

  // A shapefile shows its header: length, version, type and ranges.
  std::string sShp(100, '\0');
  const auto xBeF = [&sShp](size_t i, uint32_t v) {
    for (int k = 0; k < 4; ++k) sShp[i + k] = static_cast<char>(v >> (24 - 8 * k));
  };
  const auto xLeF = [&sShp](size_t i, const void* p, size_t n) { std::memcpy(&sShp[i], p, n); };
  xBeF(0, 9994);
  xBeF(24, 50);
  const int32_t aiVerType[] = {1000, 13};
  xLeF(28, aiVerType, sizeof aiVerType);
  const double adBox[] = {10, 20, 30, 40, -1, 2.5};  // x min, y min, x max, y max, z min, z max
  xLeF(36, adBox, 4 * sizeof(double));
  xLeF(68, adBox + 4, 2 * sizeof(double));
  ShowP(xFdF("roads.shp", sShp));
  EXPECT_EQ(fr->Fpt(), fptShp);
  EXPECT_TRUE(sText().contains(QStringLiteral("Version: 1000"))) << sText().toStdString();
  EXPECT_TRUE(sText().contains(QStringLiteral("Type: 13 ["))) << sText().toStdString();
  EXPECT_TRUE(sText().contains(QStringLiteral("X range: 10 - 30"))) << sText().toStdString();
  // Not a shapefile: no summary, the hex dump stays at hand.
  ShowP(xFdF("junk.shp", std::string(200, 'j')));
  EXPECT_EQ(sText(), QStringLiteral("Vorschau nicht verfügbar"));
}

// A FIFO with no writer in place of the file is refused at once: the
// preview says why, naming it.
TEST_F(QuistalViewTest, AFifoIsRefusedAtOnceNamingIt) {
  const std::string sFifo = (xDir / "fifo.bin").string();
  EXPECT_THAT(testkit::fifoRefusal(sFifo,
                                   [&] {
                                     TFileData x;
                                     x.AssignP(TKqIOUtils::xFileInfoF(QString::fromStdString(sFifo)));
                                     x.fSelected = true;
                                     fr->FileAssignP(x);
                                     // longer than the rescue's deadline: a read that waits is rescued first
                                     EXPECT_TRUE(fWaitForF([this] { return !fr->fPreviewBusyF(); }, 60000));
                                     QCoreApplication::processEvents();
                                     return sText().toStdString();
                                   }),
              testing::HasSubstr("'" + sFifo + "' is not a regular file"));
}

TEST_F(QuistalViewTest, AnImageClaimingHugeDimensionsIsRefused) {
  // A real PNG whose header is changed to claim 60000 x 60000 pixels (about
  // 14 GB): the reader's allocation limit refuses it before any allocation.
  QImage xImg(4, 4, QImage::Format_RGB32);
  xImg.fill(Qt::red);
  QByteArray x;
  QBuffer xBuf(&x);
  ASSERT_TRUE(xImg.save(&xBuf, "PNG"));
  const auto xBe32 = [&x](int i, uint32_t v) {
    for (int k = 0; k < 4; ++k) x[i + k] = static_cast<char>(v >> (24 - 8 * k));
  };
  xBe32(16, 60000);  // IHDR width and height
  xBe32(20, 60000);
  uint32_t c = 0xFFFFFFFFu;  // the chunk's CRC over its type and data
  for (int i = 12; i < 29; ++i) {
    c ^= static_cast<uint8_t>(x[i]);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  xBe32(29, ~c);
  QBuffer xCheck(&x);
  QImageReader xRd(&xCheck);
  ASSERT_EQ(xRd.size(), QSize(60000, 60000));  // a header the reader takes
  ShowP(xFdF("huge.png", x.toStdString()));
  EXPECT_EQ(sText(), QStringLiteral("Vorschau nicht verfügbar"));
  EXPECT_FALSE(fr->imgInfoView->isVisible());
}

TEST_F(QuistalViewTest, AFastSecondSelectionNeverShowsTheFirst) {
  const TFileData a = xFdF("first.txt", std::string(100000, 'a'));
  const TFileData b = xFdF("second.txt", "zweite Datei");
  for (int i = 0; i < 10; ++i) {
    fr->FileAssignP(a);
    fr->FileAssignP(b);
    ASSERT_TRUE(fWaitForF([this] { return !fr->fPreviewBusyF(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(sText(), QStringLiteral("zweite Datei"));
    EXPECT_TRUE(fr->frEditFilename->text().endsWith(QStringLiteral("second.txt")));
  }
  // A removed file clears the view.
  TFileData xDel = b;
  xDel.fRemoved = true;
  fr->FileAssignP(xDel);
  EXPECT_TRUE(sText().isEmpty());
}

// The header shows with the view's own highlighter, hex dumps and texts with
// the built-in one; the title area follows its menu item and the user mode;
// the search button shows the search bar.
TEST_F(QuistalViewTest, HighlightersTitleAreaAndSearch) {
  ASSERT_FALSE(fr->EhLas().isEmpty());  // "brekkansinfo.jhl" beside the program
  EXPECT_TRUE(QJsonDocument::fromJson(fr->EhLas()).isObject());
  WriteDemoFilesP(xDir.path());
  TLasFileLoad xLfl;
  xLfl.xFd.AssignP(TKqIOUtils::xFileInfoF(QString::fromStdString((xDir / "demo_f1.las").string())));
  bool fHeader = false;
  xLfl.ReadIncP(true, false, [&] { fHeader = true; }, {}, {});
  ASSERT_TRUE(fWaitForF([&] { return fHeader; }));
  fr->LasLazInfoShowP(&xLfl);
  EXPECT_TRUE(fr->fEhLasShownF());
  ShowP(xFdF("sample.bin", "0123abcdef"));
  EXPECT_FALSE(fr->fEhLasShownF());

  ASSERT_TRUE(fr->ppm->actions().contains(fr->mniTitleShow));
  ASSERT_TRUE(fr->ppm->actions().contains(fr->textInfo->xMniResetFontSize));
  fr->mniTitleShow->trigger();
  EXPECT_TRUE(fr->pnlTop->isHidden());
  fr->mniTitleShow->trigger();
  EXPECT_FALSE(fr->pnlTop->isHidden());
  fr->UserModeChangeP(lumSimple, false);
  EXPECT_FALSE(fr->mniTitleShow->isChecked());
  EXPECT_TRUE(fr->pnlTop->isHidden());
  fr->UserModeChangeP(lumExpert, true);
  EXPECT_FALSE(fr->pnlTop->isHidden());

  ASSERT_TRUE(fr->textInfo->frSearch);
  EXPECT_TRUE(fr->textInfo->frSearch->isHidden());
  fr->xbtnSearch->click();
  EXPECT_FALSE(fr->textInfo->frSearch->isHidden());
  sScreenshotP(fr, QStringLiteral("info_search"));
}

// The pool frees a loader it removes: the view lets go of it on the notice and
// still shows and reformats the header it keeps.
TEST_F(QuistalViewTest, TheHeaderOutlivesTheLoaderThePoolRemoves) {
  TLasPool::xInstF();
  ASSERT_TRUE(xNotiPoolRemove);
  std::unique_ptr<TLasFileLoad> xLfl;
  HeaderShowP(xLfl);
  if (HasFatalFailure()) return;
  EXPECT_EQ(fr->LoaderShown(), xLfl.get());
  xNotiPoolRemove->NotifyP(xLfl.get());
  EXPECT_EQ(fr->LoaderShown(), nullptr);
  xLfl.reset();
  const QString sWith = sText();
  fr->acFormatThousands->trigger();  // no separators
  EXPECT_NE(sText(), sWith);
  EXPECT_TRUE(sText().contains(QStringLiteral("point count:")));
  EXPECT_FALSE(sText().section(u'\n', 1, 1).contains(u','));
  TLasPool::FreeP();
}

// A point file that cannot be read, selected after a good one: its name and
// size show at once (not the header shown before), and the pool's notice of
// the failed read adds why.
TEST_F(QuistalViewTest, APointFileThatCannotBeReadIsNamedWithTheReason) {
  TLasPool::xInstF();
  ASSERT_TRUE(xNotiPoolFailed);
  std::unique_ptr<TLasFileLoad> xLfl;
  HeaderShowP(xLfl);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(sText().contains(QStringLiteral("point count:")));

  const TFileData xEmpty = xFdF("empty.las", "");
  fr->FileAssignP(xEmpty);
  EXPECT_EQ(fr->frEditFilename->text(), xEmpty.sFnFull);
  EXPECT_EQ(fr->frEditSize->text(), sByteSizeF(0, false));
  EXPECT_FALSE(sText().contains(QStringLiteral("point count:"))) << sText().toStdString();

  // the pool's read fails and says why
  QString sWhy;
  auto xSub = TKqNotifier<TLasFileLoad*>::xProcF([&](TLasFileLoad* const& l) {
    sWhy = l->sReadError;
    fr->LasLazFailedP(l);
  });
  xNotiPoolFailed->AddP(xSub);
  TLasPool::xInstF().PoolAsyncDataGetP(xEmpty, true, false);
  ASSERT_TRUE(fWaitForF([&] { return !sWhy.isEmpty(); }));
  EXPECT_TRUE(sWhy.contains(QStringLiteral("Invalid file size"))) << sWhy.toStdString();
  EXPECT_EQ(fr->frEditFilename->text(), xEmpty.sFnFull);
  EXPECT_TRUE(sText().contains(QStringLiteral("LAS/LAZ[empty.las]:\nInvalid file size"))) << sText().toStdString();
  // a notice of another file changes nothing
  xLfl->sReadError = QStringLiteral("not this one");
  fr->LasLazFailedP(xLfl.get());
  EXPECT_FALSE(sText().contains(QStringLiteral("not this one")));
  xNotiPoolFailed->RemoveP(xSub);
  TLasPool::FreeP();
}

// Text sizes are stored per editor only when the settings say so.
TEST(QuistalViewHost, TextSizeIndividualFollowsTheSetting) {
  xUiAppF();
  TAppTestConf xConf;
  struct THost : ILasConsoleHost {
    bool f = false;
    bool fTextSizeSaveIndividualF() const override { return f; }
  } xHost;
  LasConsoleHostSetP(&xHost);
  for (bool f : {false, true}) {
    xHost.f = f;
    QWidget xOwner;
    auto* frInfo = xKqCreateF<TfrQuistalView>(&xOwner);
    frInfo->InitP();
    auto* frNote = xKqCreateF<TfrLasNote>(&xOwner);
    frNote->InitP();
    EXPECT_EQ(frInfo->textInfo->TextSizeSaveIndividual, f);
    EXPECT_EQ(frNote->textNote->TextSizeSaveIndividual, f);
  }
  LasConsoleHostSetP(nullptr);
}

// What the open found wrong with the file stands above its header, on a
// line of its own: the picture has one line more, and the header follows it.
TEST_F(QuistalViewTest, AnOpenWarningStandsAboveTheHeader) {
  fr->resize(520, 900);
  std::unique_ptr<TLasFileLoad> xLfl;
  HeaderShowP(xLfl);
  const QString sHeader = fr->textInfo->toPlainText();
  const QImage xPlain = xShotSavedF(fr, QStringLiteral("info_header_plain.png"));
  xLfl->sOpenWarnings = QStringLiteral("has bounds that are no map coordinates [0 0 0 .. 1 1 9e40]");
  fr->LasLazInfoShowP(xLfl.get());
  EXPECT_TRUE(fr->textInfo->toPlainText().startsWith(u"Warnung: has bounds that are no map coordinates"))
      << fr->textInfo->toPlainText().left(200).toStdString();
  EXPECT_TRUE(fr->textInfo->toPlainText().endsWith(sHeader));
  const QImage xWarned = xShotSavedF(fr, QStringLiteral("info_header_warning.png"));
  ASSERT_FALSE(xPlain.isNull() || xWarned.isNull()) << "pictures not written";
  const QRect r = xRectInF(fr->textInfo->viewport(), fr);
  const int iPlain = iTextLinesF(xPlain, r), iWarned = iTextLinesF(xWarned, r);
  EXPECT_GE(iPlain, 10) << "the header does not show whole";
  EXPECT_EQ(iWarned, iPlain + 1);
}

TEST_F(QuistalViewTest, ScreenshotOfAHexDump) {
  std::string s;
  for (int i = 0; i < 600; ++i) s += char(i * 37 % 256);
  ShowP(xFdF("sample.bin", s));
  // the dump fills the text box: a line for each 16 bytes, as many as it has room for
  const QImage x = xShotSavedF(fr, QStringLiteral("info_hex.png"));
  ASSERT_FALSE(x.isNull()) << "info_hex.png not written";
  const QRect r = xRectInF(fr->textInfo->viewport(), fr);
  const int iRoom = r.height() / fr->textInfo->fontMetrics().lineSpacing();
  EXPECT_GE(iTextLinesF(x, r), std::min(iRoom, 600 / 16) - 1) << "room for " << iRoom << " lines";
}

}  // namespace

#include <QPlainTextEdit>
#include <QSpinBox>

#include "LasDataView.h"
#include "VennikData.h"

namespace {

TEST(LasDataView, ListsRawCoordinatesAsIntegers) {
  xUiAppF();
  QWidget xOwner;
  auto* fr = xKqCreateF<TfrLasDataView>(&xOwner);
  TVennikData xVkd;
  xVkd.xPoints = TLasPntArray(1500);
  for (int i = 0; i < 1500; ++i) {
    TLasPnt& p = xVkd.xPoints[i];
    p.X = 16777217 + i;  // 2^24 + 1: a single float would round it
    p.Y = -2000000001 + i;
    p.Z = i;
  }
  fr->DataSetP(&xVkd);
  EXPECT_EQ(fr->edEnd->maximum(), 1500);
  fr->acDataShow->trigger();
  const QStringList xLines = fr->mmoData->toPlainText().split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(xLines.size(), 1000);
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(xLines[i], QStringLiteral("[%1|%2|%3]").arg(16777217 + i).arg(-2000000001 + i).arg(i));
  fr->edStart->setValue(1400);
  fr->edEnd->setValue(1500);
  fr->acDataShow->trigger();
  EXPECT_EQ(fr->mmoData->toPlainText().split(u'\n', Qt::SkipEmptyParts).size(), 101);
}

}  // namespace
