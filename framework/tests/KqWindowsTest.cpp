/*
 * Checks the Windows-style calls on a POSIX system: opening files and programs through the shell,
 * API errors taken from errno, version text, memory and user data, and the delayed freeing of
 * objects. The tests work on real temporary files and processes and on state shared by the whole
 * program, namely PATH, errno, the application version and the log sink. Such state is therefore
 * set right before the call that reads it, and PATH and the version are put back afterwards.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <unistd.h>

#include "KqAsync.h"
#include "KqSystemTools.h"
#include "KqTestSupport.h"
#include "KqWindows.h"
#include "TestKit.h"

namespace {

QString sQ(const std::filesystem::path& p) {
  return QString::fromStdString(p.string());
}

// Turns the outcome into a text, so that one comparison covers success and failure. Only
// EOwnNonFatal is caught; another exception type leaves the helper and fails the calling test.
QString sShellErrorF(const QString& sFile, const QString& sDir = {}) {
  try {
    TKqWindows::ShellExecuteP(sFile, {}, sDir);
  } catch (const EOwnNonFatal& e) {
    return e.Message();
  }
  return QStringLiteral("no error");
}

TEST(KqWindows, ShellOpenFailuresBecomeGermanMessages) {
  testkit::TempDir xDir;
  // a desktop opener that knows no program for any file
  std::filesystem::create_directories(xDir / "bin");
  testkit::writeFile(xDir / "bin/xdg-open", "#!/bin/sh\nexit 3\n");
  std::filesystem::permissions(xDir / "bin/xdg-open", std::filesystem::perms::owner_all);
  testkit::writeFile(xDir / "doc.xyz", "x");
  const QByteArray xOldPath = qgetenv("PATH");
  // The stub directory goes in front so that its xdg-open is found first, while the old entries
  // stay reachable for other programs.
  qputenv("PATH", QByteArray::fromStdString((xDir / "bin").string()) + ":" + xOldPath);
  const QString sNoProgram = sShellErrorF(sQ(xDir / "doc.xyz"));
  const QString sMissing = sShellErrorF("nothing.las", sQ(xDir.path()));
  // Here the folder itself is missing, which is reported as code 3; a missing file in an existing
  // folder, as in the call before, gives code 2.
  const QString sNoFolder = sShellErrorF(sQ(xDir / "nofolder/x.las"));
  qputenv("PATH", xOldPath);

  EXPECT_TRUE(
      sNoProgram.startsWith("Fehler beim Ausführen der externen Aktion:\n\n"
                            "Zu der Dateiendung [\".xyz\"] ist kein Bearbeitungsprogramm zugeordnet.\n\n"))
      << sNoProgram.toStdString();
  EXPECT_TRUE(sNoProgram.endsWith("Windows Explorer. (#31)"));
  EXPECT_TRUE(sMissing.contains("Datei [\"nothing.las\"] nicht gefunden.")) << sMissing.toStdString();
  EXPECT_TRUE(sMissing.endsWith("(#2)"));
  EXPECT_TRUE(sNoFolder.endsWith("(#3)")) << sNoFolder.toStdString();
  EXPECT_TRUE(sNoFolder.contains("Verzeichnis [\"" + sQ(xDir / "nofolder") + "/\"] nicht gefunden"));

  // ShellExecute results above 32 mean success, so 33 is the lowest value that must pass.
  EXPECT_NO_THROW(TKqWindows::ShellApiCheckP(33, "x"));
  try {
    TKqWindows::ShellApiCheckP(12, "/d/a.b");
    FAIL();
  } catch (const EOwnNonFatal& e) {
    EXPECT_TRUE(e.Message().endsWith("Unbekannter Fehler beim Ausführen von [\"/d/a.b\"]. (#12)"));
  }
}

TEST(KqWindows, ProgramsStartWithTheirParameters) {
  testkit::TempDir xDir;
  // The one output line proves two things: the bar shows where the parameter text was split, and
  // the place of out.txt shows the working directory. The parameters "a b" c must arrive as two,
  // giving a b|c.
  testkit::writeFile(xDir / "tool.sh", "#!/bin/sh\necho \"$1|$2\" > \"$PWD/out.txt\"\n");
  std::filesystem::permissions(xDir / "tool.sh", std::filesystem::perms::owner_all);
  TKqWindows::ShellExecuteP(sQ(xDir / "tool.sh"), "\"a b\" c", sQ(xDir.path()));
  QElapsedTimer xT;
  xT.start();
  // The file exists before its line is in it: wait for the whole line.
  auto sOutF = [&] {
    return std::filesystem::exists(xDir / "out.txt") ? testkit::readFile(xDir / "out.txt") : std::string();
  };
  while (sOutF().find('\n') == std::string::npos && xT.elapsed() < 30000) QThread::msleep(20);
  EXPECT_EQ(sOutF(), "a b|c\n");
}

TEST(KqWindows, ApiErrorsAndVersion) {
  // Set directly before the call, because library calls in between may change errno.
  errno = ENOENT;
  try {
    TKqWindows::WinApiErrorCheckP(true);
    FAIL();
  } catch (const EOwnGeneral& e) {
    EXPECT_EQ(e.Message(), "API Error 2: No such file or directory");
  }
  EXPECT_NO_THROW(TKqWindows::WinApiErrorCheckP(false));
  errno = EACCES;
  EXPECT_THROW(TKqWindows::fWinApiOkOrLogF("Open", false), EOwnGeneral);
  EXPECT_TRUE(TKqWindows::fWinApiOkOrLogF("Open", true));
  // Installed only now, so that the list compared below holds nothing from the calls above.
  TRecordingSink xSink;
  errno = EACCES;
  EXPECT_EQ(TKqWindows::iWinApiErrorLogF(-1), -1);
  // A result other than -1 passes through without a log entry, so one entry remains from the two
  // calls.
  EXPECT_EQ(TKqWindows::iWinApiErrorLogF(5), 5);
  EXPECT_EQ(xSink.xTexts(), QStringList{"API Error 13: Permission denied"});

  const QString sOld = QCoreApplication::applicationVersion();
  QCoreApplication::setApplicationVersion("1.2.3.4");
  EXPECT_EQ(TKqWindows::sVersionNumberAsStringF(), "1.2.3");
  EXPECT_EQ(sVersionF(), "1.2.3");
  QCoreApplication::setApplicationVersion("");
  EXPECT_EQ(TKqWindows::sVersionNumberAsStringF(), "NO VERSION");
  QCoreApplication::setApplicationVersion(sOld);
  EXPECT_FALSE(TKqWindows::sComputerNameF().isEmpty());
}

TEST(KqSystemTools, MemoryAndUser) {
  const TMemoryStatus x = TKqSystemTools::xMemoryStatusF();
  EXPECT_GT(x.dwTotalPhys, 0u);
  EXPECT_LE(x.dwAvailPhys, x.dwTotalPhys);
  EXPECT_LE(TKqSystemTools::bMemoryInUsePcF(), 100);
  EXPECT_FALSE(TKqSystemTools::sCurrentUserF().isEmpty());
  EXPECT_EQ(iCpuCoreCountF(), static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
}

TEST(KqAsync, ObjectsAreFreedOnePerTickNewestFirst) {
  xTestAppF();
  TRecordingSink xSink;
  auto* xFirst = new QObject;
  auto* xSecond = new QObject;
  // A QPointer becomes null when its object is deleted, which lets the test see the deletion
  // without touching freed memory.
  QPointer<QObject> wFirst(xFirst), wSecond(xSecond);
  // Objects other tests of this program left in the list are older than ours.
  const int iBefore = TFreeAsync::iCountF();
  TFreeAsync::AddP(xFirst);
  TFreeAsync::AddP(xSecond);
  auto xTick = [] {
    QEventLoop xLoop;
    QTimer::singleShot(1100, &xLoop, &QEventLoop::quit);
    xLoop.exec();
  };
  // The loop runs a little over a second, long enough for one object to be freed but too short for
  // two: the newer one goes now, the older one in the next round.
  xTick();
  EXPECT_TRUE(wSecond.isNull());
  EXPECT_FALSE(wFirst.isNull());
  xTick();
  EXPECT_TRUE(wFirst.isNull());
  EXPECT_EQ(TFreeAsync::iCountF(), iBefore);
  EXPECT_TRUE(xSink.xEntries.isEmpty());
}

}  // namespace
