// The file writer every Qt-side writer goes through: a failed write or flush
// never puts a short file under the name, and a target that must not be
// replaced is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "KqExceptions.h"
#include "KqSafeFile.h"
#include "TestKit.h"

namespace fs = std::filesystem;

namespace {

QString qs(const fs::path& p) {
  return QString::fromStdString(p.string());
}

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode;
}

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// A file named like a temporary of the writer is the user's (a copy kept
// by hand): a write of the file beside it, and one that is cancelled, leave it.
TEST(SafeFile, FilesNamedLikeItsTemporariesStay) {
  testkit::TempDir dir;
  const fs::path target = dir / "tavenor.ini";
  testkit::writeFile(target.string(), "old");
  testkit::writeFile((dir / "tavenor.ini.part-q7Xk2M").string(), "kept");
  QString sError;
  ASSERT_TRUE(TKqSafeFile::fWriteAllF(qs(target), "new", sError)) << sError.toStdString();
  {
    TKqSafeFile xF(qs(target));
    ASSERT_TRUE(xF.open(QIODevice::WriteOnly));
    xF.write("dropped", 7);
  }
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"tavenor.ini", "tavenor.ini.part-q7Xk2M"}));
  EXPECT_EQ(testkit::readFile(target.string()), "new");
  EXPECT_EQ(testkit::readFile((dir / "tavenor.ini.part-q7Xk2M").string()), "kept");
}

// Replacing keeps the file's mode and a link; the data appears only at commit.
TEST(SafeFile, ReplacesAtCommitKeepingModeAndLink) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "kept.ini", "old");
  fs::permissions(dir / "kept.ini", fs::perms(0640));
  testkit::writeFile(dir / "real.lay", "old");
  fs::create_symlink("real.lay", dir / "link.lay");

  for (const char* sName : {"new.quelt", "kept.ini", "link.lay"}) {
    TKqSafeFile xF(qs(dir / sName));
    ASSERT_TRUE(xF.open(QIODevice::WriteOnly)) << sName << ": " << xF.errorString().toStdString();
    EXPECT_EQ(xF.write("new ", 4), 4);
    EXPECT_EQ(xF.write(QByteArray("content")), 7);
    if (fs::exists(dir / sName)) {
      EXPECT_EQ(testkit::readFile(dir / sName), "old") << sName;
    }
    EXPECT_TRUE(xF.commit()) << sName << ": " << xF.errorString().toStdString();
    EXPECT_FALSE(xF.isOpen());
    EXPECT_EQ(testkit::readFile(dir / sName), "new content") << sName;
  }
  EXPECT_EQ(modeOf(dir / "kept.ini") & 07777, 0640u);
  EXPECT_TRUE(S_ISLNK(modeOf(dir / "link.lay")));
  EXPECT_EQ(testkit::readFile(dir / "real.lay"), "new content");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"kept.ini", "link.lay", "new.quelt", "real.lay"}));
}

// Cancelling, closing or dropping an uncommitted file keeps the old one.
TEST(SafeFile, UncommittedWritesLeaveTheOldFile) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "a.quelt", "old");
  // How each case ends the file; null: the destructor does.
  const std::function<void(TKqSafeFile&)> aEnd[] = {
      [](TKqSafeFile& x) { x.cancelWriting(); },
      [](TKqSafeFile& x) { static_cast<QIODevice&>(x).close(); },
      nullptr,
  };
  for (const auto& xEnd : aEnd) {
    {
      TKqSafeFile xF(qs(dir / "a.quelt"));
      ASSERT_TRUE(xF.open(QIODevice::WriteOnly));
      xF.write("new");
      if (xEnd) {
        xEnd(xF);
        EXPECT_FALSE(xF.commit());
      }
    }
    EXPECT_EQ(testkit::readFile(dir / "a.quelt"), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.quelt"});
  }
}

// What must not be replaced is refused at open, with the reason, also for
// root (a file without write bits counts as read-only).
TEST(SafeFile, RefusesFoldersReadOnlyFilesAndLinkLoops) {
  testkit::TempDir dir;
  fs::create_directory(dir / "folder.ini");
  testkit::writeFile(dir / "locked.ini", "old");
  fs::permissions(dir / "locked.ini", fs::perms(0444));
  fs::create_symlink("loop2.lay", dir / "loop1.lay");
  fs::create_symlink("loop1.lay", dir / "loop2.lay");
  const struct {
    const char* sName;
    const char* sReason;
  } aCase[] = {
      {"folder.ini", "Is a directory"},
      {"locked.ini", "read-only"},
      {"loop1.lay", "symbolic links"},
      {"missing/a.quelt", "No such file"},
  };
  const std::vector<std::string> asBefore = namesIn(dir.path());
  for (const auto& c : aCase) {
    TKqSafeFile xF(qs(dir / c.sName));
    EXPECT_FALSE(xF.open(QIODevice::WriteOnly)) << c.sName;
    EXPECT_TRUE(xF.errorString().contains(QString::fromUtf8(c.sReason))) << xF.errorString().toStdString();
    EXPECT_TRUE(xF.sErrorTextF().contains(qs(dir / c.sName)) && xF.sErrorTextF().contains(xF.errorString()))
        << xF.sErrorTextF().toStdString();
    EXPECT_FALSE(xF.commit());
  }
  EXPECT_THROW(TKqSafeFile::WriteAllP(qs(dir / "locked.ini"), "new"), EOwnNonFatal);
  EXPECT_EQ(testkit::readFile(dir / "locked.ini"), "old");
  EXPECT_EQ(modeOf(dir / "locked.ini") & 07777, 0444u);
  EXPECT_EQ(namesIn(dir.path()), asBefore);
}

// A full disk, as a file-size limit in a child: whether the write itself
// fails or only the flush at commit, the old file stays whole and no
// temporary is left.
TEST(SafeFile, AFailedWriteOrFlushKeepsTheOldFile) {
  testkit::TempDir dir;
  const fs::path xTarget = dir / "a.quelt";
  const QString sTarget = qs(xTarget);
  const std::string sOld(300, 'o');
  struct Case {
    const char* sName;
    std::function<int()> xWork;  // 0 when the writer behaved
  } aCase[] = {
      {"the flush fails at commit",
       [&] {
         TKqSafeFile xF(sTarget);
         if (!xF.open(QIODevice::WriteOnly)) return 2;
         if (xF.write(QByteArray(2000, 'n')) != 2000) return 3;  // still in the stream's buffer
         if (xF.commit()) return 4;
         return xF.errorString().contains(QStringLiteral("too large")) ? 0 : 5;
       }},
      {"a large write fails at once",
       [&] {
         TKqSafeFile xF(sTarget);
         if (!xF.open(QIODevice::WriteOnly)) return 2;
         if (xF.write(QByteArray(200000, 'n')) != -1) return 3;
         if (xF.write("tail", 4) != -1) return 6;  // nothing after a failure
         return xF.commit() ? 4 : 0;
       }},
      {"WriteAllP raises",
       [&] {
         try {
           TKqSafeFile::WriteAllP(sTarget, QByteArray(5000, 'n'));
         } catch (const EOwnNonFatal& e) {
           return e.Message().contains(sTarget) ? 0 : 5;
         }
         return 4;
       }},
  };
  for (const Case& c : aCase) {
    testkit::writeFile(xTarget, sOld);
    EXPECT_EQ(testkit::runInChild(c.xWork, {.fileSize = 1024}), 0) << c.sName;
    EXPECT_EQ(testkit::readFile(xTarget), sOld) << c.sName;
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.quelt"}) << c.sName;
  }
}
