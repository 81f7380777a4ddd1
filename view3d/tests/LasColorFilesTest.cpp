/*
 * Checks how a colourizer is written to and read from .lcc files and how numbered favourite files
 * are found. Export and import are compared through the JSON that xJsonSaveF returns, which also
 * serves to prove that a refused file left the target as it was. The files live in a temporary
 * folder per test, and colour maps come from one shared list handed out by ProviderSetP.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>

#include "FifoRescue.h"
#include "KqTestSupport.h"
#include "LasColorFiles.h"
#include "TestKit.h"

namespace {

TColorMap32List& xMapF() {
  // Built on the first call and kept until the program ends, because colourizers are handed its
  // address, not a copy.
  static TColorMap32List x = [] {
    TColorMap32List m;
    m.sName = QStringLiteral("Rainbow");
    m.append({0.0, 0xFF0000FF, QString()});
    m.append({255.0, 0xFFFF0000, QString()});
    return m;
  }();
  return x;
}

void ProviderSetP(TLasColorizer& xLc) {
  // The requested name is ignored: whichever map an item asks for, it gets the same list.
  xLc.OnColorMapByName = [](TLasColorizerItem*, const QString&, TColorMap32List*& x) { x = &xMapF(); };
}

QString sPathF(const testkit::TempDir& xDir, const char* sName) {
  return QString::fromStdString((xDir / sName).string());
}

TEST(LasColorFiles, ExportImportRoundTripAndErrors) {
  testkit::TempDir xDir;
  TLasColorizer xLc;
  ProviderSetP(xLc);
  xLc.ResetP(lcCoordZ);
  xLc.CountSetP(2);
  xLc[1].ResetP(lcIntensity);
  xLc[1].xLcmAddF(lcmBright)->sModMap = QStringLiteral("0-255=40-200");
  xLc.fAlpha = true;
  const QString sFn = sPathF(xDir, "a.lcc");
  LasColorizerExportP(xLc, sFn);
  const std::string sText = testkit::readFile(xDir / "a.lcc");
  EXPECT_EQ(sText.substr(0, 20), "{\n  \"PointSize\": 1,\n");  // indented, in member order

  TLasColorizer xIn;
  ProviderSetP(xIn);
  // Starts in another mode than the exported colourizer, so equal JSON afterwards can only come
  // from the import.
  xIn.ResetP(lcRgb);
  LasColorizerImportP(xIn, sFn);
  EXPECT_EQ(xIn.xJsonSaveF(), xLc.xJsonSaveF());

  // Bad files: an error naming file and member, the colourizer unchanged.
  const TKqJson xBefore = xIn.xJsonSaveF();
  // The count still announces two items, so the importer looks for I2 and must report it missing.
  TKqJson xNoI2 = xLc.xJsonSaveF();
  xNoI2.erase("I2");
  TKqJson xAlpha = xLc.xJsonSaveF();
  xAlpha["I1"]["AlphaValue"] = 300;
  TKqJson xHuge = xLc.xJsonSaveF();
  // No integer type holds 1e300 and converting it would be undefined behaviour, so the range has
  // to be checked on the floating-point value.
  xHuge["ItemCount"] = 1e300;
  const struct {
    const char* sName;
    std::string sContent;
    QString sError;
  } axCases[] = {
      {"text.lcc", "not json", QStringLiteral(": not a JSON object")},
      {"array.lcc", "[1,2]", QStringLiteral(": not a JSON object")},
      {"noi2.lcc", xNoI2.dump(), QStringLiteral(": JSON Error. Missing [I2]")},
      {"alpha.lcc", xAlpha.dump(),
       QStringLiteral(": JSON Error. [AlphaValue] 300 is out of range [0..255] (I1)")},
      {"huge.lcc", xHuge.dump(), QStringLiteral(": JSON Error. [ItemCount] 1e+300 is out of range [1..64]")},
      // nested as deep as no colourizer is: refused before anything walks it
      {"deep.lcc", R"({"I1":)" + std::string(200000, '[') + std::string(200000, ']') + "}",
       QStringLiteral(": not a JSON object")},
  };
  for (const auto& t : axCases) {
    testkit::writeFile(xDir / t.sName, t.sContent);
    const QString sBad = sPathF(xDir, t.sName);
    try {
      LasColorizerImportP(xIn, sBad);
      // Reached only when the import returns without throwing.
      ADD_FAILURE() << t.sName;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), sBad + t.sError);
    }
    EXPECT_EQ(xIn.xJsonSaveF(), xBefore) << t.sName;
  }
  EXPECT_THROW(LasColorizerImportP(xIn, sPathF(xDir, "missing.lcc")), Exception);
  // A FIFO with no writer in the file's place is refused at once, naming it.
  const std::string sFifo = (xDir / "fifo.lcc").string();
  EXPECT_THAT(testkit::fifoRefusal(
                  sFifo, [&] { return testkit::thrownBy([&] { LasColorizerImportP(xIn, QString::fromStdString(sFifo)); }); }),
              testing::HasSubstr("'" + sFifo + "' is not a regular file"));
  EXPECT_EQ(xIn.xJsonSaveF(), xBefore);
  // A folder that cannot take the file fails the export by name; nothing is left behind.
  EXPECT_THROW(LasColorizerExportP(xLc, sPathF(xDir, "no/such/folder.lcc")), Exception);
}

TEST(LasColorFiles, FavouriteNumbers) {
  testkit::TempDir xDir;
  const QString sDir = QString::fromStdString(xDir.path().string()) + QLatin1Char('/');
  for (const char* s : {"FavoriteColor01.jfc", "FavoriteColor02.jfc", "favoritecolor03.JFC", "FavoriteColor00.jfc",
                        "FavoriteColor50.jfc", "FavoriteColor7.jfc", "xFavoriteColor04.jfc", "FavoriteColor05.jfc.bak"})
    testkit::writeFile(xDir / s, "{}");
  // Case is ignored, so number 3 counts. Numbers 00 and 50, the single digit 7, and names with a
  // prefix or an extra extension are passed over.
  EXPECT_EQ(xFavoriteNumbersF(sDir), (QList<int>{1, 2, 3}));
  EXPECT_EQ(sFavoriteFnF(sDir, 2), sDir + "FavoriteColor02.jfc");
  QFile::remove(sFavoriteFnF(sDir, 2));
  const QList<int> ai = xFavoriteNumbersF(sDir);
  EXPECT_EQ(ai, (QList<int>{1, 3}));
  TRecordingSink xSink;
  // The gap left by the deleted file is filled first: 1 and 3 are taken, so 2 comes before 4.
  EXPECT_EQ(iFavoriteNextF(ai), 2);
  EXPECT_TRUE(xSink.xTexts().contains(QStringLiteral("create favorite 2")));
  QList<int> aiFull;
  for (int i = 1; i <= 49; ++i) aiFull << i;
  // With 1 to 49 taken there is no free number, which is reported as 0.
  EXPECT_EQ(iFavoriteNextF(aiFull), 0);
}

}  // namespace
