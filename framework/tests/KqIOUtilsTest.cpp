/*
 * Checks how the framework picks its data folders, takes paths apart, walks directories and
 * notices changed files, working on real files in temporary folders. The folder tests share a
 * fixture that redirects the environment variables behind those lookups and afterwards puts back
 * the process-wide folder choice. Log output is caught by a TRecordingSink made before the calls
 * under test; where the complete list of texts is compared, one extra message fails the test as
 * well. Several tests reuse one record, list or sink from step to step, so their steps cannot be
 * reordered.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <thread>

#include "KqFifoPlaces.h"
#include "KqIOUtils.h"
#include "KqLangTextfile.h"
#include "KqStrings.h"
#include "KqTestSupport.h"
#include "TestKit.h"

namespace {

QString sQ(const std::filesystem::path& p) {
  return QString::fromStdString(p.string());
}

// A home folder and a machine-wide data folder of their own for the test.
class DataFolders : public ::testing::Test {
 protected:
  // The old values are read before anything is overwritten, since TearDown has no other source to
  // restore them from. All three variables then point below xDir, which keeps the real home and
  // share folders out of the tests.
  void SetUp() override {
    xOldHome = qgetenv("HOME");
    xOldDataDirs = qgetenv("XDG_DATA_DIRS");
    xOldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", (xDir / "home").string().c_str());
    qputenv("XDG_CONFIG_HOME", (xDir / "home/.config").string().c_str());
    qputenv("XDG_DATA_DIRS", (xDir / "share").string().c_str());
    eOldLoc = eUserFilesLocF();
    UserFilesLocSetP(uflPublic);
  }
  // GoogleTest calls this after a failed assertion too, so later tests in the same process do not
  // inherit a home folder that is about to be deleted.
  void TearDown() override {
    qputenv("HOME", xOldHome);
    qputenv("XDG_DATA_DIRS", xOldDataDirs);
    qputenv("XDG_CONFIG_HOME", xOldConfig);
    UserFilesLocSetP(eOldLoc);
  }
  testkit::TempDir xDir;
  QByteArray xOldHome, xOldDataDirs, xOldConfig;
  TUserFilesLoc eOldLoc = uflPublic;
};

TEST_F(DataFolders, TheUserFolderIsChosenWhenItHoldsTheDatabase) {
  TRecordingSink xSink;
  const QString sUser = sUserDataDirF();
  EXPECT_EQ(sUser, sQ(xDir / "home/Documents/Halvorent/test/"));
  EXPECT_TRUE(QFileInfo(sUser).isDir()) << "created when asked for";
  EXPECT_EQ(sPublicDataDirF(), sQ(xDir / "share/Halvorent/test/"));

  // At this point the user folder exists but holds no kq.db3, so the public folder stays chosen:
  // it is the file that decides, not the folder.
  UserFilesLocSelectP("kq.db3");
  EXPECT_EQ(eUserFilesLocF(), uflPublic);
  EXPECT_EQ(sDataDirF(), sPublicDataDirF());
  testkit::writeFile(xDir / "home/Documents/Halvorent/test/kq.db3", "x");
  UserFilesLocSelectP("kq.db3");
  EXPECT_EQ(eUserFilesLocF(), uflUser);
  EXPECT_EQ(sDataDirF(), sUser);
  // Two selects, one entry: the call that kept the public folder logged nothing.
  EXPECT_EQ(xSink.xTexts(), QStringList{"Switch from [public] to [user] data dir"});
}

TEST_F(DataFolders, AnUnwritablePublicFolderIsNotUsed) {
  TRecordingSink xSink;
  // No process can create a folder below /proc, not even root, so the folder stays unwritable
  // whoever runs the tests.
  qputenv("XDG_DATA_DIRS", "/proc/kq_not_writable");
  UserFilesLocSelectP("kq.db3");
  EXPECT_EQ(eUserFilesLocF(), uflUser);
  EXPECT_EQ(
      xSink.xTexts(),
      QStringList{
          "Public data dir [/proc/kq_not_writable/Halvorent/test/] not writable: switch to [user] data dir"});
}

TEST_F(DataFolders, DataFilesBesideTheProgramWinWhenTheFolderIsWritable) {
  // The process id keeps parallel runs from seeing each other's file, which is created beside the
  // program and not in the temporary folder.
  const QString sName = QStringLiteral("kq_datafile_%1.ini").arg(QCoreApplication::applicationPid());
  EXPECT_EQ(sDataFileF(sName), sPublicDataDirF() + sName) << "whether or not that file exists";
  QFile xF(sProgramDirF() + sName);
  ASSERT_TRUE(xF.open(QIODevice::WriteOnly));
  xF.close();
  EXPECT_EQ(sDataFileF(sName), sProgramDirF() + sName);
  // TempDir does not cover the program's folder, so the file has to be removed by hand.
  xF.remove();
  EXPECT_TRUE(sProgramDirF().endsWith(u'/'));
  // Ties the test to the name of its executable; renaming the target makes this line fail.
  EXPECT_TRUE(sProgramBaseNameF().endsWith("/framework_tests"));
}

TEST(KqPath, MovingUpAndCombining) {
  TRecordingSink xSink;
  struct Case {
    QString sGot, sWant;
  };
  // The second argument is applied to the first step by step: from /a/b, "../../c" drops b, then
  // a, and ends at /c, while an absolute second path replaces the first altogether.
  for (const Case& c : std::vector<Case>{
           {TKqPath::sCombineF("/a/b", "./c"), "/a/b/c"},
           {TKqPath::sCombineF("/a/b", ".."), "/a"},
           {TKqPath::sCombineF("/a/b", "../../c"), "/c"},
           {TKqPath::sCombineF("/a/b", "/x"), "/x"},
           {TKqPath::sCombineF("/a/b/", "c"), "/a/b/c"},
           {TKqPath::sPathNUpF("/a/b/c/", 2), "/a"},
           {TKqPath::sPathNUpF("a", 3), "a"},
           {TKqPath::sPathUpF("/a/b"), "/a"},
           {TKqPath::sPathUpF("/a"), "/"},
       })
    EXPECT_EQ(c.sGot, c.sWant);
  // Has to come before the next call, which logs on purpose. It also shows that sPathNUpF("a", 3)
  // gives "a" back silently, whereas sPathUpF("a") warns.
  EXPECT_TRUE(xSink.xEntries.isEmpty());
  EXPECT_EQ(TKqPath::sPathUpF("a"), "a");
  EXPECT_EQ(xSink.xTexts(), QStringList{"can't UP path [a]"});
  EXPECT_EQ(xSink.xEntries.first().eLt, ltWarning);
  // The leading slash yields an empty first part, which is how an absolute path can be told from a
  // relative one.
  EXPECT_EQ(TKqPath::xSlPathPartsF("/a b/c"), (QStringList{"", "a b", "c"}));
}

TEST(KqIOUtils, NamesExtensionsAndShortening) {
  struct Case {
    QString sGot, sWant;
  };
  QString sRest;
  // Elements of a braced list are evaluated from left to right, so each sRest row copies what the
  // sCmdLineFirstF call in the row before it left there. Sorting or separating these rows would
  // compare the wrong rest.
  for (const Case& c : std::vector<Case>{
           {TKqIOUtils::sEnsureFileExtF("a.TXT", "txt"), "a.TXT"},
           {TKqIOUtils::sEnsureFileExtF("a.las", ".laz"), "a.las.laz"},
           {TKqIOUtils::sEnsureFileExtF("/d.x/a", "las"), "/d.x/a.las"},
           {TKqIOUtils::sFileExtCleanF(".LAS"), "las"},
           {TKqIOUtils::sPathShortenF("/very/long/folder/file.las", 20), "/very/lon...file.las"},
           {TKqIOUtils::sPathShortenF("/d/a_very_long_file_name.las", 15), "a_very...me.las"},
           {TKqIOUtils::sPathShortenF("/d/a_very_long_file_name.las", -15), "a_very_long_file_name.las"},
           {TKqIOUtils::sPathShortenF("/d/x.las", 20), "/d/x.las"},
           {TKqIOUtils::sPrefixStripF("/d/", "/d/x.las"), "x.las"},
           {TKqIOUtils::sPrefixStripF("d/", "/d/x.las"), "/d/x.las"},
           {TKqIOUtils::sCmdLineFirstF("\"/my prog\" -a  b ", sRest), "/my prog"},
           {sRest, "-a  b"},
           {TKqIOUtils::sCmdLineFirstF("prog -x", sRest), "prog"},
           {sRest, "-x"},
           {TKqIOUtils::sCmdLineFirstF("prog", sRest), "prog"},
           {sRest, ""},
       })
    EXPECT_EQ(c.sGot, c.sWant);
  // The limit includes the dots: 6 characters in front, 3 dots and 6 at the end make 15. With -15
  // the folder is dropped and the 25 characters of the name stay whole.
  EXPECT_EQ(TKqIOUtils::sPathShortenF("/d/a_very_long_file_name.las", 15).size(), 15);
  EXPECT_TRUE(TKqIOUtils::fFileExtensionInF("/d/A.LAZ", {"las", "laz"}));
  EXPECT_FALSE(TKqIOUtils::fFileExtensionInF("/d/a.txt", {"las", "laz"}));
  EXPECT_TRUE(TKqIOUtils::fFileExtEqualF(".LAS", "las"));
}

TEST(KqIOUtils, WalkDeliversRelativeFoldersAndFullNames) {
  testkit::TempDir xDir;
  testkit::writeFile(xDir / "a.las", "12345");
  testkit::writeFile(xDir / "note.txt", "x");
  testkit::writeFile(xDir / ".hidden.las", "x");
  std::filesystem::create_directories(xDir / "sub/deeper");
  testkit::writeFile(xDir / "sub/b.LAS", "1");
  testkit::writeFile(xDir / "sub/deeper/c.las", "1");
  const QString sBase = sQ(xDir.path());

  QStringList xSeen;
  // The relative folder is empty for the top level and otherwise ends in a slash, so it can be put
  // straight in front of the name. The mask ignores case, hence b.LAS, and .hidden.las is left out
  // because faHidden is not asked for.
  TKqIOUtils::DirectoryItemsGetCntP(
      sBase + "/*.las", [&](const QString& sRel, const TKqFile& x) { xSeen << sRel + "|" + x.sFn; },
      {ffoSubDir}, 0);
  EXPECT_EQ(xSeen, (QStringList{"|a.las", "sub/|b.LAS", "sub/deeper/|c.las"}));

  QStringList xFull;
  EXPECT_EQ(TKqIOUtils::iDirectoryItemsIterateCntF(
                sBase + "/*.las", [&](const TKqFile& x) { xFull << x.sFnFull; }, {ffoSubDir}, 0),
            3);
  EXPECT_EQ(xFull.at(0), sBase + "/a.las");
  EXPECT_EQ(xFull.at(1), sBase + "/sub/b.LAS");

  TKqStrings xSl;
  TKqIOUtils::DirectoryItemsToStringsP(sBase + "/", xSl, {}, 0);
  EXPECT_EQ(xSl.Items(), (QStringList{"a.las", "note.txt"})) << "no folders, no hidden files";
  // Each entry's object carries the file size, here the 5 bytes of "12345".
  EXPECT_EQ(xSl.Objects(0).toLongLong(), 5);
  // a.las, note.txt, .hidden.las and sub make 4, without "." and "..". The list is refilled, not
  // extended, or the count would be 6.
  TKqIOUtils::DirectoryItemsToStringsP(sBase, xSl, {}, faDirectory | faHidden);
  EXPECT_EQ(xSl.Count(), 4);
  // An empty path empties the list instead of walking the current folder.
  TKqIOUtils::DirectoryItemsToStringsP("", xSl, {ffoSubDir}, 0);
  EXPECT_EQ(xSl.Count(), 0);
}

TEST(KqIOUtils, FileRecordsNoticeChanges) {
  TRecordingSink xSink;
  testkit::TempDir xDir;
  testkit::writeFile(xDir / "f.las", "123");
  const QString sFn = sQ(xDir / "f.las");
  TKqFile xRec;
  xRec.AssignSrP(TKqIOUtils::xFileInfoF(sFn), sQ(xDir.path()));
  EXPECT_EQ(xRec.sFnFull, sFn);
  EXPECT_EQ(xRec.iSize, 3);
  EXPECT_FALSE(xRec.fFileChangedF(true, false));
  testkit::writeFile(xDir / "f.las", "12345");
  // The call also brings the record up to date, so the new size is in xRec afterwards and a second
  // call would compare against 5 bytes.
  EXPECT_TRUE(xRec.fFileChangedF(true, false));
  EXPECT_EQ(xRec.iSize, 5);
  ASSERT_EQ(xSink.xEntries.size(), 1);
  EXPECT_TRUE(xSink.xEntries.first().sText.startsWith("file[" + sFn + "] changed: size[3 -> 5]"));
  EXPECT_EQ(xSink.xEntries.first().eLt, ltInfo);

  QFile::remove(sFn);
  // A file that has gone is not reported as changed: the result is false, yet size and write time
  // are set to 0. A caller who must notice a deletion has to look at the record.
  EXPECT_FALSE(xRec.fFileChangedF(true, false));
  EXPECT_EQ(xRec.iSize, 0);
  EXPECT_EQ(xRec.xDtWrite, 0);
  EXPECT_EQ(TKqIOUtils::iFileSizeGetF(sFn), 0);
  EXPECT_EQ(TKqIOUtils::xFileInfoF(sFn).sFn, sFn);
  EXPECT_TRUE(TKqIOUtils::xFileToStreamF(sFn).isEmpty());
  EXPECT_TRUE(xSink.xTexts().last().startsWith("File[" + sFn + "]: Datei ["));
}

// The framework's reads of a file by name refuse a FIFO with no writer at
// once, each in the way its place reports a file it cannot read: raised, or
// logged with empty content.
TEST(KqIOUtils, AFifoIsRefusedAtOnceNamingIt) {
  testkit::TempDir xDir;
  TRecordingSink xSink;
  ExpectFifoRefusedAtOnceP(
      xDir.path(), xSink,
      {{"bytes", [](const QString& s) { return testkit::thrownBy([&] { TKqIOUtils::xFileReadF(s); }); }},
       {"companion",
        [&](const QString& s) {
          EXPECT_TRUE(TKqIOUtils::xFileToStreamF(s).isEmpty());
          return sLoggedF(xSink);
        }},
       {"lines",
        [&](const QString& s) {
          // The old entry shows that a refused load clears the list rather than leaving earlier
          // content to be taken for the file's.
          QStringList xSl{"old"};
          EXPECT_FALSE(fLoadFromFileIfExistsF(xSl, s, "ctx"));
          EXPECT_TRUE(xSl.isEmpty());
          return sLoggedF(xSink);
        }},
       {"language.lng", [&](const QString& s) {
          // The constructor reads the file, so creating the object is the whole attempt.
          TKqLangTextfile xLang(s);
          return sLoggedF(xSink);
        }}});
}

TEST(KqIOUtils, NewerFilesAndAbsoluteFolders) {
  testkit::TempDir xDir;
  const QString sOld = sQ(xDir / "old"), sNew = sQ(xDir / "new");
  testkit::writeFile(xDir / "old", "1");
  // With the first file missing, the existing second one counts as newer; the other way round it
  // does not.
  EXPECT_TRUE(TKqIOUtils::fFileIsNewerF(sQ(xDir / "missing"), sOld));
  EXPECT_FALSE(TKqIOUtils::fFileIsNewerF(sOld, sQ(xDir / "missing")));
  // The current folder belongs to the whole process, so it is noted here and set again below.
  const QString sCwd = QDir::currentPath();
  // The spaces around the name are trimmed, and the folder need not exist.
  EXPECT_EQ(TKqIOUtils::sDirAbsF(" sub ", sQ(xDir.path())), sQ(xDir / "sub"));
  EXPECT_EQ(TKqIOUtils::sDirAbsF("/abs", "/nowhere"), "/abs");
  // Asking for the name also creates the output folder, as the next line checks.
  EXPECT_EQ(TKqIOUtils::sOutputFileNameF("out.txt", sQ(xDir / "o")), sQ(xDir / "o/out.txt"));
  EXPECT_TRUE(QFileInfo(sQ(xDir / "o")).isDir());
  EXPECT_EQ(TKqIOUtils::sOutputFileNameF("/abs/x", ""), "/abs/x");
  EXPECT_TRUE(TKqIOUtils::sOutputFileNameF("", sQ(xDir.path())).startsWith(sQ(xDir / "test_")));
  QDir::setCurrent(sCwd);
  EXPECT_FALSE(fDirExistsF(sQ(xDir / "missing")));
  EXPECT_TRUE(fDirExistsF(sQ(xDir.path())));
}

}  // namespace
