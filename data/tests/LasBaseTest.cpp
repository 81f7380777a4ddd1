/*
 * Pins down the helpers that sort files by extension, translate colour mode names and tell
 * arguments from numbers, and the records that describe a file. Tables of inputs run through the
 * functions, with the input printed when a case fails; the records are filled, converted and
 * compared field by field. The tests share no state and open no files, so the names and paths in
 * them need not exist.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "KqExceptions.h"
#include "KqTestSupport.h"
#include "LasBase.h"

namespace {

TEST(LasBase, FileKindsByExtension) {
  // eLasExtTypeF takes the text after the first dot: "x.y.las" has no kind.
  struct {
    const char* s;
    bool fLasLaz;
    TLasExtType eKind;
  } const axCases[] = {
      {"A.LAZ", true, letLas},      {"b.Las", true, letLas},    {"c.las.bak", false, letNone},
      {"noext", false, letNone},    {"dir.d/file", false, letNone},
      {".JPEG", false, letImg},     {"jpeg", false, letImg},    {"las", false, letLas},
      {"", false, letNone},         {"gtx", false, letNone},    {"x.y.las", true, letNone},
      {".shp", false, letShp},      {"CSV", false, letTxt},     {"tif", false, letImg},
  };
  for (const auto& c : axCases) {
    // The two functions treat a name without a dot differently: "las" is no LAS file by name, yet
    // its kind is letLas, because the whole text then counts as the extension.
    EXPECT_EQ(fLasLazFileF(c.s), c.fLasLaz) << c.s;
    EXPECT_EQ(eLasExtTypeF(c.s), c.eKind) << c.s;
  }
}

TEST(LasBase, ColourModeNames) {
  // Case does not matter, but the name must be a listed one: the Z coordinate goes by "height",
  // and "Z" itself raises below.
  EXPECT_EQ(eLvcmFromStrF("height"), lcCoordZ);
  EXPECT_EQ(eLvcmFromStrF("HEIGHT"), lcCoordZ);
  EXPECT_EQ(eLvcmFromStrF("source"), lcPntSrc);
  try {
    eLvcmFromStrF("Z");
    FAIL() << "no exception";
  } catch (const EOwnUnexpected& e) {
    EXPECT_EQ(e.Message(), "invalid LC: Z");
  }
  QStringList asNames;
  LvcmIterateP([&](TLasViewColorMode e) {
    asNames << asLasViewColorModeNames[e];
    EXPECT_EQ(eLvcmFromStrF(asLasViewColorModeNames[e]), e);
  });
  // Fixes both order and spelling. The names also serve as keys of the stored colour maps, so a
  // changed spelling would no longer find its map.
  EXPECT_EQ(asNames.join(u','), "Const,RGB,PointClass,X-Coord,Y-Coord,Height,Ret,Intens,ScanAngle,User,Source");
}

TEST(LasBase, ArgumentTest) {
  struct {
    const char* s;
    bool f;
  } const axCases[] = {{"-i", true},  {"-", true}, {"-odix", true}, {"-12", false},
                       {"-1,000.5", false}, {"x", false}, {"", false}};
  // A minus followed by a digit is a negative number, also with a thousands separator as in
  // "-1,000.5"; a lone minus counts as an argument.
  for (const auto& c : axCases) EXPECT_EQ(fIsArgumentF(c.s), c.f) << c.s;
}

TEST(LasBase, FileDataTexts) {
  TFileData x;
  x.sFn = "a.laz";
  x.fSelected = x.fRemoved = true;
  EXPECT_EQ(x.sInfoFullF(), "a.laz[sel][del]");
  x.fShowNow = x.fForceReload = true;
  // The marks come in a fixed order, whatever the order in which the flags were set.
  EXPECT_EQ(x.sInfoFullF(), "a.laz[sel][show][force][del]");

  x.iSize = 1023;
  x.xDt = xDateTimeFromQtF(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)));
  EXPECT_EQ(x.sFileInfoShortF(), "1023 Byte 20210304 05:06:07");

  TLasFile xLf;
  xLf.xFileData = x;
  xLf.xFileData.iSize = 1234;
  // Padded with zeros to ten digits.
  EXPECT_EQ(xLf.sSizeF(), "0000001234");
  // Date, time and milliseconds run together: 20210304, 050607 and 000.
  EXPECT_EQ(xLf.sTimestampF(), "20210304050607000");
}

TEST(LasBase, FileDataFromAndToFolderRecord) {
  TKqFile xK;
  xK.sFn = "b.las";
  xK.sFnFull = "/d/b.las";
  xK.iSize = 77;
  xK.xDtCreate = 1;
  xK.xDtWrite = 2;
  xK.xDtAccess = 3;
  TFileData x;
  x.fShowNow = true;
  x.AssignP(xK);
  EXPECT_EQ(x.sFn, "b.las");
  EXPECT_EQ(x.sFnFull, "/d/b.las");
  EXPECT_EQ(x.iSize, 77);
  // The three dates differ so that this shows which one is taken: the write date. The view flag
  // set before the call survives it.
  EXPECT_EQ(x.xDt, 2);
  EXPECT_TRUE(x.fShowNow);

  const TKqFile xBack = x.xKqFileF();
  EXPECT_EQ(xBack.sFnFull, "/d/b.las");
  EXPECT_EQ(xBack.iSize, 77);
  EXPECT_EQ(xBack.iAttr, 0);
  // The record keeps a single date, so all three come back as 2, and the original 1 and 3 are
  // lost.
  EXPECT_EQ(xBack.xDtCreate, 2);
  EXPECT_EQ(xBack.xDtWrite, 2);
  EXPECT_EQ(xBack.xDtAccess, 2);

  xK.sFn = "other";
  xK.iSize = 5;
  xK.xDtWrite = 9;
  // Takes over size and date alone; the name "other" must not arrive.
  x.AssignDateSizeP(xK);
  EXPECT_EQ(x.sFn, "b.las");
  EXPECT_EQ(x.iSize, 5);
  EXPECT_EQ(x.xDt, 9);
}

TEST(LasBase, ExtensionMatch) {
  TFileData x;
  x.sFn = "cloud.LAZ";
  EXPECT_TRUE(x.fExtTypeMatchF(".las"));  // same kind
  EXPECT_TRUE(x.fExtTypeMatchF("laz"));
  EXPECT_FALSE(x.fExtTypeMatchF(".tif"));
  x.sFn = "geoid.GTX";
  EXPECT_EQ(x.eExtTypeF(), letNone);
  EXPECT_TRUE(x.fExtTypeMatchF(".gtx"));  // no kind: the extensions compared
  EXPECT_FALSE(x.fExtTypeMatchF(".asc"));
  x.sFn = "x.y.las";
  // The record's own method goes by the last extension, unlike eLasExtTypeF, which finds no kind
  // for the same name.
  EXPECT_EQ(x.eExtTypeF(), letLas);
}

TEST(LasBase, RandomTestRecords) {
  const TDateTime xNow = Now();
  for (int i : {0, 7, 13, -3}) {
    TFileData x;
    x.fShowNow = true;
    x.InitRandomP(i);
    // The flag was set before the call, so filling the record also resets what it held.
    EXPECT_FALSE(x.fShowNow);
    EXPECT_LE(x.xDt, xNow + 1);
    // Dates count in days: the random ones reach less than 778 days back and at most one day ahead
    // of the time taken before the loop.
    EXPECT_GT(x.xDt, xNow - 778);
    EXPECT_GE(x.iSize, 0);
    EXPECT_LT(x.iSize, 1000000);
    EXPECT_EQ(x.sFnFull, QDir::tempPath() + "/" + x.sFn);
    EXPECT_TRUE(x.sFn.startsWith("random_" + QString::number(i) + ".")) << x.sFn.toStdString();
  }
  TFileData x;
  x.InitRandomP(6);
  // The extension follows from the index, so a test can pick a number to get the kind of file it
  // needs.
  EXPECT_EQ(x.sFn, "random_6.las");
  x.InitRandomP(17);
  EXPECT_EQ(x.sFn, "random_17.gtx");
}

TEST(LasBase, ViewChangeRecord) {
  TFileData xFd;
  xFd.sFnFull = "/a.las";
  const T3dViewChange x(vcsFileAdd, true, xFd);
  EXPECT_EQ(x.eVcs, vcsFileAdd);
  EXPECT_TRUE(x.fValue);
  EXPECT_EQ(x.xFd.sFnFull, "/a.las");
  TFileRefreshOptions xOpts{froKeepIndex};
  EXPECT_TRUE(xOpts.Contains(froKeepIndex));
  EXPECT_FALSE(xOpts.Contains(froNoFileSet));
}

}  // namespace
