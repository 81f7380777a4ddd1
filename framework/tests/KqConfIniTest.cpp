/*
 * These tests drive the ini-file settings store from its text escapes up to its handling of
 * damaged and unwritable files. Values are set through one TKqConfReadWriteIni, then checked both
 * in the raw file text and through a second object on the same file, which shows that the file and
 * not memory carried them. A set reaches the file at once, so some tests read the file while the
 * object still lives. Log lines are caught by a TRecordingSink, which must exist before the
 * settings object because opening already logs.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <clocale>

#include "KqCStr.h"
#include "KqConfIni.h"
#include "KqIOUtils.h"
#include "KqTestSupport.h"
#include "TestKit.h"

namespace {

QString sQ(const std::filesystem::path& p) {
  return QString::fromStdString(p.string());
}

TEST(KqCStr, EscapeRoundTripsAndOddEscapes) {
  struct Case {
    QString sPlain, sStored;
  };
  // Each pair is checked in both directions. In the first, the plain text holds one backslash and
  // the stored text two, since the literals here are themselves escaped once more by C++.
  for (const Case& c : std::vector<Case>{{"C:\\temp", "C:\\\\temp"},
                                         {"a\nb", "a\\nb"},
                                         {QString("\a\b\t\n\v\f\r"), "\\a\\b\\t\\n\\v\\f\\r"},
                                         {"plain", "plain"},
                                         {"", ""}}) {
    EXPECT_EQ(sCStrEscapeF(c.sPlain), c.sStored);
    EXPECT_EQ(sCStrUnescapeF(c.sStored), c.sPlain);
  }
  // \x has no meaning to the unescaper, so backslash and letter both stay. A lone backslash at the
  // end has nothing to escape and disappears.
  EXPECT_EQ(sCStrUnescapeF("a\\xb"), "a\\xb") << "an escape without meaning stays as written";
  EXPECT_EQ(sCStrUnescapeF("ab\\"), "ab") << "a final backslash is dropped";
}

// Each test gets its own empty directory. sFile() only names t.ini and does not create it, so a
// test that writes nothing first also covers opening a file that does not exist yet.
class IniFixture : public ::testing::Test {
 protected:
  QString sFile() const { return sQ(xDir / "t.ini"); }
  testkit::TempDir xDir;
};

TEST_F(IniFixture, ValuesRoundTripAndSurviveReopening) {
  {
    TKqConfReadWriteIni xIni(sFile());
    xIni.ConfSetSP("Main", "Path", "C:\\temp");
    xIni.ConfSetSP("Main", "Text", "line 1\nline 2");
    xIni.ConfSetIP("Main", "Count", -42);
    xIni.ConfSetDP("Main", "Scale", 1.5);
    xIni.ConfSetDtP("Main", "When", xDateTimeFromQtF(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))));
    xIni.ConfSetSP("main", "PATH", "D:\\x");  // names compare without regard to case
  }
  const std::string sText = testkit::readFile(xDir / "t.ini");
  // The second set found the entry under other letter case: the value is the new one, but the key
  // keeps its first spelling, "Path". Its single backslash is stored doubled.
  EXPECT_NE(sText.find("Path=D:\\\\x\n"), std::string::npos) << sText;
  EXPECT_NE(sText.find("Text=line 1\\nline 2\n"), std::string::npos);
  EXPECT_NE(sText.find("Scale=1.5\n"), std::string::npos);
  // Date and time are stored as plain digits from year to second, so 5 March 2024, 07:08:09
  // becomes 20240305070809.
  EXPECT_NE(sText.find("When=20240305070809\n"), std::string::npos);

  TKqConfReadWriteIni xIni(sFile());
  EXPECT_EQ(xIni.sConfGetF("Main", "Path", ""), "D:\\x");
  EXPECT_EQ(xIni.sConfGetF("Main", "Text", ""), "line 1\nline 2");
  EXPECT_EQ(xIni.sConfGetF("Main", "Missing", "C:\\def"), "C:\\def");
  EXPECT_EQ(xIni.iConfGetF("Main", "Count", 0), -42);
  EXPECT_EQ(xIni.iConfGetF("Main", "Missing", 9), 9);
  EXPECT_DOUBLE_EQ(xIni.dConfGetF("Main", "Scale", 0), 1.5);
  EXPECT_EQ(sDateTimeCompactF(xIni.xConfGetDtF("Main", "When", 0), ""), "20240305070809");
  // A missing date gives back the default unchanged, which is why an arbitrary number such as 3.25
  // can stand in for a date.
  EXPECT_EQ(xIni.xConfGetDtF("Main", "Missing", 3.25), 3.25);
  // Listing the directory finds any file besides t.ini, whatever its name, so a temporary file
  // left from saving would fail here.
  QStringList xLeftovers;
  for (const auto& e : std::filesystem::directory_iterator(xDir.path()))
    xLeftovers << sQ(e.path().filename());
  EXPECT_EQ(xLeftovers, QStringList{"t.ini"}) << "no temporary file stays behind";
}

TEST_F(IniFixture, NumbersIgnoreTheUserLocale) {
  const QLocale xOld;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // The name is copied into a std::string, because the buffer setlocale returns may be overwritten
  // by the next setlocale call.
  const std::string sOldC = std::setlocale(LC_ALL, nullptr);
  // Where the locale is not installed, setlocale changes nothing and the test still covers the
  // German QLocale set above. In both, the decimal sign is a comma, so a locale-bound conversion
  // would write 1,5.
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // where the system has it
  {
    TKqConfReadWriteIni xIni(sFile());
    xIni.ConfSetDP("N", "d", 1.5);
    xIni.ConfSetDP("N", "big", 1234567.25);
    EXPECT_DOUBLE_EQ(xIni.dConfGetF("N", "d", 0), 1.5);
    EXPECT_DOUBLE_EQ(xIni.dConfGetF("N", "big", 0), 1234567.25);
  }
  std::setlocale(LC_ALL, sOldC.c_str());
  QLocale::setDefault(xOld);
  const std::string sText = testkit::readFile(xDir / "t.ini");
  EXPECT_NE(sText.find("d=1.5\n"), std::string::npos) << sText;
  // No grouping sign may appear either: German style would give 1.234.567,25.
  EXPECT_NE(sText.find("big=1234567.25\n"), std::string::npos) << sText;
}

TEST_F(IniFixture, BadNumbersFallBackToTheDefaultWithALogLine) {
  // Both values fail as numbers: "abc" has no digits and "1,5x" has a comma and a trailing letter.
  // Accepting the leading 1 would hide the damage, so the whole text must parse.
  testkit::writeFile(xDir / "t.ini", "[S]\ni=abc\nd=1,5x\n");
  TRecordingSink xSink;
  TKqConfReadWriteIni xIni(sFile());
  EXPECT_EQ(xIni.iConfGetF("S", "i", 5), 5);
  EXPECT_DOUBLE_EQ(xIni.dConfGetF("S", "d", 2.5), 2.5);
  // The full list is compared: one line for opening, then one for each failed read, in the order
  // of the reads.
  EXPECT_EQ(xSink.xTexts(),
            (QStringList{"Open configuration [" + sFile() + "]", "Invalid configuration entry [S,i]: abc",
                         "Invalid configuration entry [S,d]: 1,5x"}));
  EXPECT_EQ(testkit::readFile(xDir / "t.ini"), "[S]\ni=abc\nd=1,5x\n") << "the stored text stays";
}

TEST_F(IniFixture, StringListsKeepTheFileOrder) {
  TKqConfReadWriteIni xIni(sFile());
  // List items are kept on one line by turning a line break into a blank, unlike single strings,
  // which escape it. So "two\nlines" comes back as "two lines".
  xIni.ConfSetSlP("Hist", "Files", {"/d/a.las", "b", "two\nlines"});
  QStringList xSl{"old"};
  // Reading replaces what the caller's list held, so "old" is gone. The same holds for an empty
  // stored list further down, which leaves the caller's list empty.
  xIni.ConfGetSlP("Hist", "Files", xSl);
  EXPECT_EQ(xSl, (QStringList{"/d/a.las", "b", "two lines"}));
  xIni.ConfSetSlP("Hist", "Files", {});
  xIni.ConfGetSlP("Hist", "Files", xSl);
  EXPECT_TRUE(xSl.isEmpty());

  // The list named X in section Hist lives in its own section, Hist_X. Its keys stand here as 1
  // before 0, so sorting by key would give another result than the file order.
  testkit::writeFile(xDir / "u.ini", "; note\n[Hist_X]\n1=second\n0=first\n\n[Other]\nk=v\n");
  TKqConfReadWriteIni xOther(sQ(xDir / "u.ini"));
  xOther.ConfGetSlP("Hist", "X", xSl);
  EXPECT_EQ(xSl, (QStringList{"second", "first"}));
  // A new key goes after the last entry of its section and before the blank line that follows it.
  // The comment and the other section must come through unchanged.
  xOther.ConfSetSP("Hist_X", "2", "third");
  EXPECT_EQ(testkit::readFile(xDir / "u.ini"),
            "; note\n[Hist_X]\n1=second\n0=first\n2=third\n\n[Other]\nk=v\n");
}

TEST_F(IniFixture, AnEmptyNameIsTheProjectFileFoundByTheDataFileRule) {
  const TUserFilesLoc eOld = eUserFilesLocF();
  const QByteArray xOldHome = qgetenv("HOME");
  qputenv("HOME", QByteArray::fromStdString(xDir.path().string()));
  UserFilesLocSetP(uflUser);
  TKqConfReadWriteIni xIni;
  // The expected name is made of the instance's default project name, "test", plus the .ini
  // ending.
  EXPECT_EQ(xIni.FileName(), sUserDataDirF() + "test.ini");
  UserFilesLocSetP(eOld);
  qputenv("HOME", xOldHome);
}

// A settings file that cannot be written stops nobody: the values hold for
// the run and the failure is reported once, naming the file and the reason
// (an error, so the status line shows it too). Once the file can be written, saving again
// writes every value held.
TEST(KqConfIni, AnUnwritableFileIsReportedOnceAndTheValuesHold) {
  testkit::TempDir xDir;
  std::filesystem::create_directory(xDir / "folder.ini");
  testkit::writeFile(xDir / "locked.ini", "[S]\nk=old\n");
  std::filesystem::permissions(xDir / "locked.ini", std::filesystem::perms(0444));
  // Three different obstacles: the name belongs to a folder, the file is read-only, or the folder
  // above it is missing. sReason is the part of the message that tells them apart.
  const struct {
    const char* sName;
    const char* sReason;
  } aCase[] = {{"folder.ini", "Is a directory"}, {"locked.ini", "read-only"}, {"gone/x.ini", "No such file"}};
  for (const auto& c : aCase) {
    TRecordingSink xSink(true);
    const QString sFn = sQ(xDir / c.sName);
    TKqConfReadWriteIni xIni(sFn);
    EXPECT_NO_THROW(xIni.ConfSetSP("S", "k", "v"));
    EXPECT_NO_THROW(xIni.ConfSetIP("S", "i", 7));
    EXPECT_NO_THROW(xIni.ConfSetSlP("S", "list", {"a", "b"}));
    EXPECT_EQ(xIni.sConfGetF("S", "k", "d"), "v") << c.sName;
    EXPECT_EQ(xIni.iConfGetF("S", "i", 0), 7);
    // Only errors are collected, as opening the file logs other lines too. Three sets fail, yet
    // one error may appear.
    QStringList asErrors;
    for (const TLogEntry& e : xSink.xEntries)
      if (e.eLt == ltError) asErrors << e.sText;
    // ASSERT rather than EXPECT, because the next lines index the first error.
    ASSERT_EQ(asErrors.size(), 1) << c.sName << ": " << asErrors.join('\n').toStdString();
    EXPECT_TRUE(asErrors[0].contains(sFn) && asErrors[0].contains(c.sReason)) << asErrors[0].toStdString();
    // The status line puts a prefix before the text, so filter() looks for the error as part of a
    // line.
    EXPECT_EQ(xSink.xStatus.filter(asErrors[0]).size(), 1) << xSink.xStatus.join('\n').toStdString();
    EXPECT_TRUE(xIni.UnsavedError().contains(c.sReason)) << xIni.UnsavedError().toStdString();
    // The obstacle is still there, so a second attempt must fail as well and say so by its result.
    EXPECT_FALSE(xIni.fSaveAgainF()) << c.sName;
    if (QString(c.sName) == "gone/x.ini") {
      // the folder is back (a share mounted again): every value reaches the file
      std::filesystem::create_directory(xDir / "gone");
      EXPECT_TRUE(xIni.fSaveAgainF());
      EXPECT_TRUE(xIni.UnsavedError().isEmpty());
      EXPECT_EQ(testkit::readFile(xDir / "gone/x.ini"), "[S]\nk=v\ni=7\n[S_list]\n0=a\n1=b\n");
    }
  }
  // Content and permissions are both checked, since replacing the file by a new one would get
  // round its read-only mode and could change either.
  EXPECT_EQ(testkit::readFile(xDir / "locked.ini"), "[S]\nk=old\n");
  EXPECT_EQ(std::filesystem::status(xDir / "locked.ini").permissions(), std::filesystem::perms(0444));
  EXPECT_TRUE(std::filesystem::is_directory(xDir / "folder.ini"));
}

// An empty, garbled or unreadable settings file is no fresh start: it is
// reported with its name and the reason, and a readable one is copied beside
// itself before the first write replaces it. An unreadable one is never
// written over.
TEST(KqConfIni, ADamagedFileIsReportedAndKeptBeforeItIsWrittenOver) {
  testkit::TempDir xDir;
  // The two links point at each other, so opening either one fails with the system's "symbolic
  // links" error.
  std::filesystem::create_symlink("loop2.ini", xDir / "loop1.ini");
  std::filesystem::create_symlink("loop1.ini", xDir / "loop2.ini");
  const struct {
    const char* sName;
    // A std::string with an explicit length of 16 keeps the zero bytes in the binary case, where a
    // plain C string would end at the first one.
    std::string sContent;  // empty with fLoop
    const char* sReason;
    bool fLoop;
  } aCase[] = {
      {"empty.ini", "", "leer", false},
      {"binary.ini", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "UTF-8", false},
      {"bytes.ini", "[Main]\nPath=C:\\\\x\xff\xfe\n", "UTF-8", false},
      {"prose.ini", "[Main]\nPath=x\nthis is no setting\n", "Zeile 3", false},
      {"loop1.ini", "", "symbolic links", true},
  };
  for (const auto& c : aCase) {
    const std::filesystem::path xFile = xDir / c.sName;
    if (!c.fLoop) testkit::writeFile(xFile, c.sContent);
    TRecordingSink xSink;
    const QString sFn = sQ(xFile);
    TKqConfReadWriteIni xIni(sFn);
    // Exactly two entries are expected, the opening line and then the warning. ASSERT guards the
    // access to entry 1.
    ASSERT_EQ(xSink.xEntries.size(), 2u) << c.sName << ": " << xSink.xTexts().join('\n').toStdString();
    const TLogEntry& e = xSink.xEntries[1];
    EXPECT_EQ(e.eLt, ltWarning);
    EXPECT_TRUE(e.sText.contains(sFn) && e.sText.contains(c.sReason)) << e.sText.toStdString();
    // The warning names the .damaged copy only where one could be made. The loop cannot be read,
    // so there is nothing to copy.
    EXPECT_EQ(e.sText.contains(".damaged"), !c.fLoop) << e.sText.toStdString();
    xIni.ConfSetSP("Main", "Path", "new");
    // After the set, the link must still be a link: replacing it with a regular file would count
    // as writing over it.
    if (c.fLoop) {
      EXPECT_TRUE(std::filesystem::is_symlink(xFile));
      EXPECT_FALSE(std::filesystem::exists(xDir / "loop1.ini.damaged"));
      continue;
    }
    // The copy holds the content from before the set, byte for byte, so it was made before the
    // write.
    EXPECT_EQ(testkit::readFile(xDir / (std::string(c.sName) + ".damaged")), c.sContent) << c.sName;
    EXPECT_NE(testkit::readFile(xFile).find("Path=new\n"), std::string::npos) << c.sName;
  }
}

// A damaged settings file whose copy cannot be written (a file-size limit
// below its size) is not written over: the settings go to a new file beside
// it, which the message names.
TEST(KqConfIni, ADamagedFileWhoseCopyFailsIsNotWrittenOver) {
  testkit::TempDir xDir;
  // The long line brings the file above the 8192-byte limit set below, so its copy fails, while
  // the small new settings file still fits.
  const std::string sContent = "[Main]\nPath=x\nthis is no setting " + std::string(20000, 'n') + "\n";
  testkit::writeFile(xDir / "t.ini", sContent);
  const QString sFn = sQ(xDir / "t.ini"), sInstead = sQ(xDir / "t-1.ini");
  // The limit applies to a whole process, so the work runs in a child that reports by exit code: 2
  // means the log did not name the replacement file, 0 means it did.
  const int iCode = testkit::runInChild(
      [&] {
        TRecordingSink xSink;
        TKqConfReadWriteIni xIni(sFn);
        if (!xSink.xTexts().join('\n').contains(sInstead)) return 2;
        xIni.ConfSetSP("Main", "Path", "new");
        return 0;
      },
      {.fileSize = 8192, .quiet = true});
  EXPECT_EQ(iCode, 0);
  EXPECT_TRUE(testkit::readFile(xDir / "t.ini") == sContent) << "the damaged file was written over";
  // A copy cut off at the limit must not stay behind, as it could be taken for a complete one.
  EXPECT_FALSE(std::filesystem::exists(xDir / "t.ini.damaged"));
  EXPECT_NE(testkit::readFile(xDir / "t-1.ini").find("Path=new\n"), std::string::npos);
}

// A line that is no setting is reported once: the copy keeps it, the file
// loses it at once, so the next start (without any write in between) finds
// the file sound and keeps its settings, comments and blank lines.
TEST(KqConfIni, ALineThatIsNoSettingIsReportedOnlyOnce) {
  testkit::TempDir xDir;
  const std::string sContent = "; mine\n[Main]\nPath=x\nthis is no setting\n\n[Other]\nk=v\n[broken\n";
  testkit::writeFile(xDir / "t.ini", sContent);
  const QString sFn = sQ(xDir / "t.ini");
  {
    TRecordingSink xSink;
    TKqConfReadWriteIni xIni(sFn);
    EXPECT_TRUE(xSink.xTexts().join('\n').contains("Zeile 4")) << xSink.xTexts().join('\n').toStdString();
  }
  EXPECT_EQ(testkit::readFile(xDir / "t.ini.damaged"), sContent);
  EXPECT_EQ(testkit::readFile(xDir / "t.ini"), "; mine\n[Main]\nPath=x\n\n[Other]\nk=v\n");
  TRecordingSink xSink;
  TKqConfReadWriteIni xIni(sFn);
  EXPECT_EQ(xSink.xTexts(), QStringList{"Open configuration [" + sFn + "]"});
  EXPECT_EQ(xIni.sConfGetF("Main", "Path", ""), "x");
  EXPECT_EQ(xIni.sConfGetF("Other", "k", ""), "v");
}

// What the writer itself writes, comments and blank lines read back
// without a word.
TEST(KqConfIni, ASoundFileIsNotDamaged) {
  testkit::TempDir xDir;
  const QString sFn = sQ(xDir / "t.ini");
  testkit::writeFile(xDir / "t.ini", "; comment\n# comment\n\n[Main]\n");
  {
    TKqConfReadWriteIni xIni(sFn);
    // The value holds an equals sign, a backslash, a tab, a non-ASCII letter and a line break
    // followed by [x]. Written unescaped, the part after the break would read back as a section
    // head.
    xIni.ConfSetSP("Main", "Odd", "a=b\\c\n[x]\t\u00e4");
    xIni.ConfSetSlP("Main", "List", {"=", "", " [y] "});
  }
  TRecordingSink xSink;
  TKqConfReadWriteIni xIni(sFn);
  EXPECT_EQ(xSink.xTexts(), QStringList{"Open configuration [" + sFn + "]"});
  EXPECT_EQ(xIni.sConfGetF("Main", "Odd", ""), "a=b\\c\n[x]\t\u00e4");
  EXPECT_FALSE(std::filesystem::exists(xDir / "t.ini.damaged"));
}

}  // namespace
