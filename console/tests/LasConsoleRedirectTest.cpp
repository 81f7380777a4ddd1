// Redirects in console lines: each line run by the console and by /bin/sh -c
// in folders that start alike leaves the same files with the same contents;
// a form the console cannot place is refused with a message, and a redirect
// that cannot be written fails the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDirIterator>
#include <QProcess>

#include "ConsoleRig.h"
#include "FifoRescue.h"

namespace {

// Every file below sDir with its content.
QMap<QString, QByteArray> xTreeF(const QString& sDir) {
  QMap<QString, QByteArray> x;
  QDirIterator it(sDir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString s = it.next();
    QFile f(s);
    x[QDir(sDir).relativeFilePath(s)] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  }
  return x;
}

void FolderFillP(const QString& sDir) {
  QDir(sDir).removeRecursively();
  QDir().mkpath(sDir);
  QFile f(sDir + "old.txt");
  f.open(QIODevice::WriteOnly);
  f.write("old\n");
}

}  // namespace

TEST(ConsoleRedirect, EveryLineLeavesTheFilesTheShellLeaves) {
  TConsoleRig x;
  x.fr->cbxVerbose->setChecked(false);  // the line as written, no " -v"
  const QString sA = x.sFolder + "console/", sB = x.sFolder + "shell/";
  const char* const asLines[] = {
      // the tool run directly
      "quistal64 -print a > o.txt",
      "quistal64 -print a >o.txt",
      "quistal64 -print a 1> o.txt",
      "quistal64 -print a > 'o 2.txt'",
      "quistal64 -print a >\"o 3.txt\"",
      "quistal64 -print a >> old.txt",
      "quistal64 -print a 1>>old.txt",
      "quistal64 -print a >| old.txt",
      "quistal64 > old.txt",  // prints nothing: the file is emptied all the same
      "quistal64 -print a -stderr e 2> e.txt",
      "quistal64 -stderr e 2>> old.txt",
      "quistal64 -stderr e > both.txt 2>&1",
      "quistal64 -print a -stderr e 2>&1 > o.txt",
      "quistal64 -print a > one.txt > two.txt",
      "quistal64 -print a 2> e.txt 1>&2",
      "quistal64 -print 'a > q.txt' -print a\\>b.txt",
      "> o.txt quistal64 -print a",
      "quistal64 -print a> o.txt -print b",
      // through the shell
      "echo a > o.txt",
      "echo a\\>x.txt",
      "echo a >> old.txt",
      "echo a 1>&2 2> e.txt",
      "echo a 2>&1 >o.txt",
      "printf 'a\\n' >| old.txt",
      "!C quistal64 -print a > 'o 4.txt'",
      "echo a > o.txt; echo b > p.txt",
      "echo a | cat > o.txt",
      "echo $(echo a > in.txt) b > o.txt",
      "echo a > $UNSET_X.txt",
      "cat < old.txt > o.txt",
      "echo a 3> three.txt",
      "echo a # > o.txt",
      "echo \"a > q.txt\" 'b >> r.txt'",
  };
  for (const char* sLine : asLines) {
    SCOPED_TRACE(sLine);
    FolderFillP(sA);
    FolderFillP(sB);
    x.xHost.sDir = sA;
    x.TextSetP(sLine);
    x.sRunLineF(0);
    QProcess xSh;
    xSh.setWorkingDirectory(sB);
    QString sShLine = sLine;
    if (sShLine.startsWith("!C ")) sShLine = sShLine.mid(3);
    xSh.start("/bin/sh", {"-c", sShLine});
    ASSERT_TRUE(xSh.waitForFinished(30000));
    const auto xConsole = xTreeF(sA), xShell = xTreeF(sB);
    EXPECT_EQ(xConsole.keys(), xShell.keys());
    for (auto it = xShell.cbegin(); it != xShell.cend(); ++it)
      EXPECT_EQ(xConsole.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
  }
}

TEST(ConsoleRedirect, FormsOnlyTheShellCanPlaceAreRefusedOnDirectLines) {
  TConsoleRig x;
  x.WriteP("in.txt", "x\n");
  for (const char* sLine : {"quistal64 -print a 3> three.txt", "quistal64 -print a < in.txt",
                            "quistal64 -print a > $HOME.txt", "quistal64 -print a | cat > o.txt",
                            "quistal64 -print a >& o.txt"}) {
    SCOPED_TRACE(sLine);
    QFile::remove(x.sLog);
    ModalAnswerP([](QDialog* xDlg) { xDlg->reject(); });
    x.TextSetP(sLine);
    const QString sPane = x.sRunLineF(0);
    EXPECT_TRUE(sPane.contains("kann nur die Shell ausführen")) << sPane.toStdString();
    EXPECT_EQ(x.xItemF(0)->eLrirRes, lrirErr);
    EXPECT_TRUE(x.ArgsF("quistal64").isEmpty());
  }
  EXPECT_EQ(QDir(x.sFolder).entryList({"three.txt", "o.txt", "*.part*"}, QDir::Files), QStringList());
  EXPECT_TRUE(x.xOwner.grab().save(QCoreApplication::applicationDirPath() + "/console_redirect_refused.png"));
}

TEST(ConsoleRedirect, AFileThatCannotBeWrittenFailsTheRun) {
  TConsoleRig x;
  x.fr->cbxVerbose->setChecked(false);
  x.WriteP("keep.txt", "old\n");
  QFile::setPermissions(x.sFolder + "keep.txt", QFile::ReadOwner);
  const struct {
    const char* sLine;
    const char* sWhy;
    bool fAtStart;  // refused before the run: a message box
  } axCases[] = {
      {"quistal64 -print a > /dev/full", "No space left on device", false},
      {"echo a > /dev/full", "No space left on device", false},
      {"quistal64 -print a > keep.txt", "read-only", true},
      {"quistal64 -print a >> keep.txt", "read-only", true},
  };
  for (const auto& c : axCases) {
    SCOPED_TRACE(c.sLine);
    if (c.fAtStart) ModalAnswerP([](QDialog* xDlg) { xDlg->reject(); });
    x.TextSetP(c.sLine);
    const QString sPane = x.sRunLineF(0);
    EXPECT_TRUE(sPane.contains(c.sWhy)) << sPane.toStdString();
    EXPECT_EQ(x.xItemF(0)->eLrirRes, lrirErr);
  }
  EXPECT_TRUE(x.xOwner.grab().save(QCoreApplication::applicationDirPath() + "/console_redirect_failed.png"));
  QFile f(x.sFolder + "keep.txt");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "old\n");
}

// "> fifo": without a reader the line is refused at once (the window never
// waits in the open); with one the output goes into the FIFO.
TEST(ConsoleRedirect, AFifoWithoutReaderIsRefusedAtOnce) {
  TConsoleRig x;
  x.fr->cbxVerbose->setChecked(false);
  const std::string sFifo = (x.sFolder + "fifo").toStdString();
  testkit::makeFifo(sFifo);
  x.TextSetP("quistal64 -print a > fifo");
  {
    testkit::FifoRescue xRescue(sFifo, false);
    ModalAnswerP([](QDialog* xDlg) { xDlg->reject(); });
    const QString sPane = x.sRunLineF(0);
    EXPECT_FALSE(xRescue.rescued());
    EXPECT_TRUE(sPane.contains("it is a FIFO that no program reads")) << sPane.toStdString();
    EXPECT_EQ(x.xItemF(0)->eLrirRes, lrirErr);
    EXPECT_TRUE(x.ArgsF("quistal64").isEmpty());
  }
  const int iReader = ::open(sFifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(iReader, 0);
  x.sRunLineF(0);
  EXPECT_EQ(x.xItemF(0)->eLrirRes, lrirOk);
  char ac[16] = {};
  EXPECT_EQ(::read(iReader, ac, sizeof ac), 2);
  EXPECT_STREQ(ac, "a\n");
  ::close(iReader);
}
