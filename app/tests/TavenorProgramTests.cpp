// The tavenor program itself, started offscreen with a home folder of its
// own: the switches choose the data folder, the settings file lands there,
// the log's start line carries the version, and SIGTERM closes the window as
// its close button does (settings and layout written, exit code 0).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "TestKit.h"

namespace {

struct TRun {
  const char* sCase;
  QStringList asArgs;
  bool fDbInUserFolder;
  bool fExpectPublic;
};

QString sFileTextF(const QString& sFn) {
  QFile f(sFn);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The program's environment: a home folder of its own under sTmp, the
// machine-wide data folders under sTmp + "/public", offscreen.
QProcessEnvironment xEnvF(const QString& sTmp) {
  QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
  xEnv.insert("HOME", sTmp + "/home");
  xEnv.remove("XDG_CONFIG_HOME");
  xEnv.remove("XDG_DOCUMENTS_DIR");
  xEnv.insert("XDG_DATA_DIRS", sTmp + "/public");
  xEnv.insert("QT_QPA_PLATFORM", "offscreen");
  return xEnv;
}

TEST(TavenorProgram, SwitchesChooseTheDataFolderAndSigtermClosesLikeTheCloseButton) {
  const QString sExe = QCoreApplication::applicationDirPath() + "/tavenor";
  ASSERT_TRUE(QFileInfo::exists(sExe));
  const TRun axRuns[] = {
      {"user_public wins over the user folder's database", {"/user_public"}, true, true},
      {"user_private without a database there", {"/user_private"}, false, false},
      {"no switch, database in the user folder", {}, true, false},
  };
  for (const TRun& x : axRuns) {
    SCOPED_TRACE(x.sCase);
    testkit::TempDir xTmp;
    const QString sTmp = QString::fromStdString(xTmp.path().string());
    const QString sUser = sTmp + "/home/Documents/Corvanel/tavenor/";
    const QString sPublic = sTmp + "/public/Corvanel/tavenor/";
    const QString sData = x.fExpectPublic ? sPublic : sUser;
    const QString sOther = x.fExpectPublic ? sUser : sPublic;
    QDir().mkpath(sUser);
    QDir().mkpath(sPublic);
    if (x.fDbInUserFolder) QFile(sUser + "tavenor.db3").open(QIODevice::WriteOnly);
    for (const QString& s : {sUser, sPublic}) {
      QFile f(s + "tavenor.ini");
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("[frSettings]\ncbxAskUserMode=0\n");
    }

    QProcess xProc;
    xProc.setProcessEnvironment(xEnvF(sTmp));
    xProc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    xProc.start(sExe, QStringList(x.asArgs) << "/log2file" << "/noproject");
    ASSERT_TRUE(xProc.waitForStarted());
    QElapsedTimer xT;
    xT.start();
    while (!sFileTextF(sData + "tavenor.log").contains("main window running") && xT.elapsed() < 90000 &&
           xProc.state() == QProcess::Running)
      QThread::msleep(100);
    const QString sLog = sFileTextF(sData + "tavenor.log");
    EXPECT_TRUE(sLog.contains("main window running")) << sLog.toStdString();
    kill(pid_t(xProc.processId()), SIGTERM);
    ASSERT_TRUE(xProc.waitForFinished(60000));
    EXPECT_EQ(xProc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(xProc.exitCode(), 0);

    EXPECT_FALSE(sLog.contains("NO VERSION"));
    EXPECT_TRUE(sLog.contains("Startup V1.")) << sLog.left(300).toStdString();
    EXPECT_TRUE(QFileInfo::exists(sData + "layout_current.lay")) << "the layout written at close";
    EXPECT_TRUE(sFileTextF(sData + "tavenor.ini").contains("[fmMainTavenor]")) << "the settings written at close";
    EXPECT_FALSE(QFileInfo::exists(sOther + "tavenor.log"));
    EXPECT_FALSE(QFileInfo::exists(sOther + "layout_current.lay"));
  }
}

// Two instances on one data folder: the second is told that the folder is in
// use and leaves the first one's files whole: its log lines go after the
// first one's (never over them), and it writes neither the settings nor the
// layout. The first one's log, read back line by line, is whole and in order.
TEST(TavenorProgram, ASecondInstanceOnTheSameDataFolderLeavesTheFirstOnesFilesWhole) {
  const QString sExe = QCoreApplication::applicationDirPath() + "/tavenor";
  testkit::TempDir xTmp;
  const QString sTmp = QString::fromStdString(xTmp.path().string());
  const QString sData = sTmp + "/home/Documents/Corvanel/tavenor/";
  QDir().mkpath(sData);
  QFile(sData + "tavenor.db3").open(QIODevice::WriteOnly);
  {
    QFile f(sData + "tavenor.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[frSettings]\ncbxAskUserMode=0\n");
  }
  QProcess axProc[2];
  auto fRunningF = [&](int i) {
    if (!axProc[i].waitForStarted()) return false;
    QElapsedTimer xT;
    xT.start();
    while (sFileTextF(sData + "tavenor.log").count("main window running") <= i && xT.elapsed() < 90000 &&
           axProc[i].state() == QProcess::Running)
      QThread::msleep(100);
    return sFileTextF(sData + "tavenor.log").count("main window running") > i;
  };
  auto EndP = [&](int i) {
    kill(pid_t(axProc[i].processId()), SIGTERM);
    ASSERT_TRUE(axProc[i].waitForFinished(60000));
    EXPECT_EQ(axProc[i].exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(axProc[i].exitCode(), 0);
  };
  for (QProcess& x : axProc) {
    x.setProcessEnvironment(xEnvF(sTmp));
    x.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  }
  axProc[0].start(sExe, {"/log2file", "/noproject"});
  ASSERT_TRUE(fRunningF(0));
  QString sFirst = sFileTextF(sData + "tavenor.log");
  sFirst.truncate(sFirst.lastIndexOf("\r\n"));  // the lines ended so far
  const QStringList asFirst = sFirst.split("\r\n");

  axProc[1].start(sExe, {"/log2file", "/noproject"});
  ASSERT_TRUE(fRunningF(1));
  EndP(1);
  // what only a close writes: the first instance still runs
  EXPECT_FALSE(sFileTextF(sData + "tavenor.ini").contains("[fmMainTavenor]")) << "the second instance wrote the settings";
  EXPECT_FALSE(QFileInfo::exists(sData + "layout_current.lay")) << "the second instance wrote the layout";
  EndP(0);

  const QString sLog = sFileTextF(sData + "tavenor.log");
  EXPECT_EQ(QByteArray::fromStdString(testkit::readFile((sData + "tavenor.log").toStdString())).count('\0'), 0);
  const QStringList asLines = sLog.split("\r\n");
  ASSERT_GT(asLines.size(), asFirst.size());
  EXPECT_EQ(asLines.mid(0, asFirst.size()), asFirst) << "the first instance's lines were overwritten";
  EXPECT_TRUE(asLines.last().isEmpty());  // every line ended
  const QRegularExpression xLine(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\d\\d\\d [ .SAWE] "));
  for (const QString& s : asLines.mid(0, asLines.size() - 1))
    EXPECT_TRUE(xLine.match(s).hasMatch()) << s.toStdString();
  EXPECT_EQ(sLog.count("### startup"), 2);
  EXPECT_EQ(asLines.filter(QRegularExpression(" W (The data folder|Der Datenordner) ")).size(), 1)
      << sLog.toStdString();
  EXPECT_TRUE(QFileInfo::exists(sData + "layout_current.lay")) << "the first instance's layout";
  EXPECT_TRUE(sFileTextF(sData + "tavenor.ini").contains("[fmMainTavenor]")) << "the first instance's settings";
}

// One run of tavenor with its own home folder: started through the shell
// line (tavenor as $0), ended by SIGTERM once its window runs. The data
// folder's log, or empty when the window never ran. Without fWithDb the
// program makes its database itself. asStandard (when given) gets what the
// program's descriptors 0, 1 and 2 lead to while its window runs.
QString sRunToTheWindowF(const QString& sTmp, const QString& sLine, const QStringList& asEnv = {},
                         bool fWithDb = true, QStringList* asStandard = nullptr) {
  const QString sExe = QCoreApplication::applicationDirPath() + "/tavenor";
  const QString sData = sTmp + "/home/Documents/Corvanel/tavenor/";
  QDir().mkpath(sData);
  if (fWithDb) QFile(sData + "tavenor.db3").open(QIODevice::WriteOnly);
  {
    QFile f(sData + "tavenor.ini");
    if (!f.open(QIODevice::WriteOnly)) return QString();
    f.write("[frSettings]\ncbxAskUserMode=0\n");
  }
  QProcess xProc;
  QProcessEnvironment xEnv = xEnvF(sTmp);
  for (const QString& s : asEnv) xEnv.insert(s.section('=', 0, 0), s.section('=', 1));
  xProc.setProcessEnvironment(xEnv);
  xProc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  xProc.start("/bin/sh", {"-c", "exec \"$0\" /log2file /noproject " + sLine, sExe});
  if (!xProc.waitForStarted()) return QString();
  QElapsedTimer xT;
  xT.start();
  while (!sFileTextF(sData + "tavenor.log").contains("main window running") && xT.elapsed() < 90000 &&
         xProc.state() == QProcess::Running)
    QThread::msleep(100);
  if (asStandard) {
    asStandard->clear();
    for (int i = 0; i <= 2; ++i)
      *asStandard << QFileInfo(QStringLiteral("/proc/%1/fd/%2").arg(xProc.processId()).arg(i)).symLinkTarget();
  }
  kill(pid_t(xProc.processId()), SIGTERM);
  EXPECT_TRUE(xProc.waitForFinished(60000));
  EXPECT_EQ(xProc.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(xProc.exitCode(), 0);
  EXPECT_TRUE(sFileTextF(sData + "tavenor.ini").contains("[fmMainTavenor]")) << "the settings written at close";
  EXPECT_TRUE(QFileInfo::exists(sData + "layout_current.lay")) << "the layout written at close";
  return sFileTextF(sData + "tavenor.log");
}

// Started with standard streams closed, tavenor runs and closes as with them
// open, and the files it opens do not take the closed numbers (what goes to
// standard output or error would land in them): each closed stream leads
// nowhere.
TEST(TavenorProgram, StartsAndClosesWithStandardStreamsClosed) {
  const std::pair<const char*, std::vector<int>> axCases[] = {
      {"2>&-", {2}}, {">&-", {1}}, {"<&- >&- 2>&-", {0, 1, 2}}};
  for (const auto& [sClosed, aiClosed] : axCases) {
    SCOPED_TRACE(sClosed);
    testkit::TempDir xTmp;
    QStringList asStandard;
    const QString sLog = sRunToTheWindowF(QString::fromStdString(xTmp.path().string()), sClosed, {}, true, &asStandard);
    EXPECT_EQ(sLog.count("main window running"), 1) << sLog.toStdString();
    EXPECT_EQ(sLog.count("### startup"), 1) << sLog.toStdString();
    ASSERT_EQ(asStandard.size(), 3);
    for (int i : aiClosed) EXPECT_EQ(asStandard[i], "/dev/null") << "descriptor " << i;
  }
}

// On a file system without lock service and without unnamed files, tavenor
// makes its database (and with it the colour maps), writes its settings and
// layout as anywhere else, and leaves no temporary beside them.
TEST(TavenorProgram, WritesItsFilesWhereTheFileSystemHasNoLocks) {
  testkit::TempDir xTmp;
  const QString sTmp = QString::fromStdString(xTmp.path().string());
  const QString sData = sTmp + "/home/Documents/Corvanel/tavenor/";
  QStringList asEnv;
  for (const std::string& s : testkit::preloadEnv(NOLOCKFS_LIB)) asEnv << QString::fromStdString(s);
  const QString sLog = sRunToTheWindowF(sTmp, "/user_private", asEnv, false);
  EXPECT_EQ(sLog.count("main window running"), 1) << sLog.toStdString();
  ASSERT_TRUE(QFileInfo(sData + "tavenor.db3").size() > 0);
  const std::string sMaps = testkit::sqlite3((sData + "tavenor.db3").toStdString(), "SELECT COUNT(*) FROM ColorMap");
  EXPECT_GT(std::atoi(sMaps.c_str()), 0) << sMaps;
  const QStringList asLeft = QDir(sData).entryList({"*.part-*"}, QDir::Files);
  EXPECT_TRUE(asLeft.isEmpty()) << asLeft.join(' ').toStdString();
}

}  // namespace
