// The bounds of names, paths and fields read from the program's files: paths
// and names in bytes as the system counts them, other fields in characters.
#include <gtest/gtest.h>

#include "KqFieldBound.h"

namespace {

using namespace fieldbound;

TEST(KqFieldBound, PathsAndNamesInBytesFieldsInCharacters) {
  const QString sA2 = QStringLiteral("ä");  // two bytes in UTF-8
  const QString sName255 = QString(253, u'n') + sA2;
  const struct {
    QString s;
    TKind e;
    bool fOk;
  } axCase[] = {
      {QStringLiteral("/data/scan/"), fkPath, true},
      {QString(), fkPath, true},
      // a name in a path: NAME_MAX bytes at most
      {u'/' + sName255 + u'/', fkPath, true},
      {u'/' + sName255 + u'n', fkPath, false},
      {sName255, fkName, true},
      {sName255 + u'n', fkName, false},
      // a path: PATH_MAX less its closing zero, in bytes
      {(u'/' + QString(200, u'd')).repeated(20) + u'/' + QString(ciPathMax - 201 * 20 - 3, u'f') + sA2, fkPath, true},
      {(u'/' + QString(200, u'd')).repeated(20) + u'/' + QString(ciPathMax - 201 * 20 - 2, u'f') + sA2, fkPath, false},
      // a history's entry: as long as a path, names of any length
      {QString(ciPathMax - 2, u'e') + sA2, fkEntry, true},
      {QString(ciPathMax - 1, u'e') + sA2, fkEntry, false},
      // any other field: characters
      {QString(ciTextMax - 1, u't') + sA2, fkText, true},
      {QString(ciTextMax, u't') + sA2, fkText, false},
  };
  // the same verdicts for a value as a file holds it (UTF-8)
  for (const auto& c : axCase) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.e) << ", " << c.s.size() << " characters");
    EXPECT_EQ(sWhyF(c.s, c.e).isEmpty(), c.fOk) << sWhyF(c.s, c.e).toStdString();
    EXPECT_EQ(sWhyF(c.s.toStdString(), c.e).isEmpty(), c.fOk) << sWhyF(c.s.toStdString(), c.e).toStdString();
  }
  // far beyond: the count said is the value's own, in bytes (3 for a euro
  // sign) or in characters (2 for a character beyond the 16-bit plane)
  const QString sEuro = QStringLiteral("€"), sSmile = QString::fromUtf8("\xF0\x9F\x98\x80");
  const struct {
    QString s;
    TKind e;
    const char* sCount;
  } axFar[] = {{sEuro.repeated(3000), fkPath, "9,000 Bytes"},
               {sEuro.repeated(3000), fkEntry, "9,000 Bytes"},
               {u'x' + sEuro.repeated(3000), fkName, "9,001 Bytes"},
               {sSmile.repeated(60000), fkText, "120,000 Zeichen"},
               {sEuro.repeated(100001), fkText, "100,001 Zeichen"}};
  for (const auto& c : axFar) {
    SCOPED_TRACE(c.sCount);
    EXPECT_TRUE(sWhyF(c.s, c.e).contains(QLatin1String(c.sCount))) << sWhyF(c.s, c.e).toStdString();
    EXPECT_TRUE(sWhyF(c.s.toStdString(), c.e).contains(QLatin1String(c.sCount)))
        << sWhyF(c.s.toStdString(), c.e).toStdString();
  }
  // the refusal names the field, the file and why
  const QString sWhy = sWhyF(QString(ciTextMax + 1, u't'), fkText);
  EXPECT_EQ(sRefusedF(QStringLiteral("Dir"), QStringLiteral("/p/a.quelt"), sWhy),
            QStringLiteral("Dir aus [/p/a.quelt] nicht übernommen: Text zu lang: 100,001 Zeichen (höchstens 100,000)"));
}

}  // namespace
