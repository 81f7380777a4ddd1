// A console frame for tests: the sample catalogue, a user database in a
// temporary folder, a stand-in shell (folder, settings, refreshes) and the
// stand-in tools on PATH writing their start and end stamps to a log.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include "ConsoleTestSupport.h"
#include "DataUser.h"
#include "KqConfIni.h"
#include "KqConfList.h"
#include "KqRes.h"
#include "KqVclTextEditor.h"
#include "LasConsole.h"
#include "LasConsoleRes.h"

// The shell as the console sees it.
class TStandInHost : public ILasConsoleHost {
 public:
  QString sDir, sBrekkanDir, sProj;
  bool fAskAbort = false, fAssistantOff = false;
  int iRefreshes = 0, iProjChanged = 0;
  QStringList xSelected, xToolHist;
  QString DirectoryF() const override { return sDir; }
  void DirectorySetP(const QString& s) override { sDir = s.endsWith(u'/') ? s : s + u'/'; }
  void FileRefreshP() override { ++iRefreshes; }
  bool fFileVisualizableF(const QString& sFn) const override { return QFile::exists(QDir(sDir).absoluteFilePath(sFn)); }
  bool fFileSelectByNameF(const QString& sFn) override {
    xSelected << sFn;
    return true;
  }
  QString BrekkanDirF() const override { return sBrekkanDir; }
  void BrekkanHistAddP(const QString& s) override { xToolHist << s; }
  bool fAskAbortExecuteF() const override { return fAskAbort; }
  void AskAbortExecuteSetP(bool f) override { fAskAbort = f; }
  bool fConsoleAssistantOffF() const override { return fAssistantOff; }
  void ProjChangedP(bool) override { ++iProjChanged; }
  QString sProjNameF() const override { return sProj; }
};

// A start or end stamp of a stand-in run.
struct TStamp {
  QString sWhat, sTool;
  qint64 iMs = 0;
};

struct TConsoleRig {
  TSampleCatalogue xCat;
  testkit::TempDir xDir;
  QString sFolder = QString::fromStdString(xDir.path().string()) + u'/';
  QString sLog = sFolder + QStringLiteral("stamps.log");
  std::unique_ptr<TfmRes> xRes;
  std::shared_ptr<TKqConfReadWriteIni> xIni;
  std::unique_ptr<TdmUser> xDm;
  TStandInHost xHost;
  QWidget xOwner;
  TfrLasConsole* fr = nullptr;
  int iNotified = 0;

  TConsoleRig() {
    qputenv("PATH", (sBrekkansDirF() + u':' + qEnvironmentVariable("PATH")).toLocal8Bit());
    qputenv("TAV_STANDIN_LOG", sLog.toLocal8Bit());
    if (!fmRes) xRes = std::make_unique<TfmRes>(nullptr);
    xIni = std::make_shared<TKqConfReadWriteIni>(sFolder + QStringLiteral("settings.ini"));
    TKqConfManager::ConfWriterSetP(ctIni, xIni);
    QDir(sFolder).mkpath(QStringLiteral("user"));
    TdmUser::xDbFileF = [this] { return sFolder + QStringLiteral("user/tavenor.db3"); };
    xDm = std::make_unique<TdmUser>();
    xDm->tmDbInit->stop();
    xDm->InitP();
    xHost.sDir = sFolder;
    xHost.sBrekkanDir = sBrekkansDirF() + u'/';
    LasConsoleHostSetP(&xHost);
    xOwner.resize(900, 560);
    fr = xKqCreateF<TfrLasConsole>(&xOwner, xCat.xCache.get(), xDm.get());
    fr->setGeometry(0, 0, 900, 560);
    fr->show();
    xOwner.show();
    fr->xNotiConsole->AddP(TKqNotifier<TConsoleTask*>::xProcF([this](TConsoleTask* const&) { ++iNotified; }));
    WriteP(QStringLiteral("a.laz"), "point data");
  }
  ~TConsoleRig() {
    delete fr;
    LasConsoleHostSetP(nullptr);
    xDm.reset();
    TdmUser::xDbFileF = nullptr;
    qunsetenv("TAV_STANDIN_LOG");
    TKqConfManager::ConfWriterSetP(ctIni, nullptr);
  }

  void WriteP(const QString& sName, const QByteArray& x) {
    QFile f(sFolder + sName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(x);
  }
  void TextSetP(const QString& s) { fr->textConsole->setPlainText(s); }
  TLasRunItem* xItemF(int iLine) {
    TLasRunItem* x = nullptr;
    fr->xListLri->fLasRunItemOfLineF(iLine, x);
    return x;
  }
  // Handles the events that come within a few milliseconds, sleeping
  // meanwhile (a loop of bare processEvents calls would keep a core busy).
  static void EventsP() {
    QEventLoop xLoop;
    QTimer::singleShot(5, &xLoop, &QEventLoop::quit);
    xLoop.exec();
  }
  // Waits until the console is done and every run-task frame has gone. The
  // deadlines are for a hang, generous for a loaded machine.
  bool fWaitDoneF(int iMs = 300000) {
    QDeadlineTimer xEnd(iMs);
    while (!xEnd.hasExpired()) {
      EventsP();
      if (fr->LrtRunState() == lrtDone && !fr->tmRunList->isActive() && fr->RunStackF().isEmpty()) return true;
    }
    return false;
  }
  bool fWaitF(const std::function<bool()>& xCond, int iMs = 120000) {
    QDeadlineTimer xEnd(iMs);
    while (!xEnd.hasExpired()) {
      if (xCond()) return true;
      EventsP();
    }
    return xCond();
  }
  QList<TStamp> StampsF() const {
    QList<TStamp> x;
    QFile f(sLog);
    if (!f.open(QIODevice::ReadOnly)) return x;
    QTextStream xIn(&f);
    for (QString s = xIn.readLine(); !s.isNull(); s = xIn.readLine()) {
      const QStringList xW = s.split(u' ');
      if (xW.size() == 4) x.append({xW[0], xW[1], xW[3].toLongLong()});
    }
    return x;
  }
  // Runs the command of the line as Ctrl+Enter does, waits for its end and
  // answers its pane's text, trimmed.
  QString sRunLineF(int iLine) {
    fr->textConsole->CaretSetP(iLine, 0);
    fr->acExecLine->trigger();
    EXPECT_TRUE(fWaitDoneF()) << iLine;
    const TLasRunItem* x = xItemF(iLine);
    return x && x->xFrOut ? x->xFrOut->textRes->toPlainText().trimmed() : QString();
  }
  // The arguments of each run of a tool, in the order the runs started.
  QList<QStringList> ArgsF(const QString& sTool) const {
    QList<QStringList> x;
    QStringList xPids;
    QFile f(sLog);
    if (!f.open(QIODevice::ReadOnly)) return x;
    for (const QByteArray& xLine : f.readAll().split('\n')) {
      const QString s = QString::fromUtf8(xLine);
      const QStringList xW = s.split(u' ');
      if (xW.size() < 4 || xW[1] != sTool || (xW[0] != "start" && xW[0] != "arg")) continue;
      if (xW[0] == "start") {
        xPids << xW[2];
        x.append(QStringList());
        continue;
      }
      const qsizetype iRun = xPids.lastIndexOf(xW[2]);
      if (iRun < 0) continue;
      // The text after the third blank, "\\", "\n", "\r" read back.
      const QString sEsc = s.section(u' ', 3);
      QString sArg;
      for (qsizetype i = 0; i < sEsc.size(); ++i) {
        if (sEsc[i] != u'\\' || i + 1 == sEsc.size()) {
          sArg += sEsc[i];
          continue;
        }
        const QChar c = sEsc[++i];
        sArg += c == u'n' ? QChar(u'\n') : c == u'r' ? QChar(u'\r') : c;
      }
      x[iRun].append(sArg);
    }
    return x;
  }
  // The stamp of a tool's start or end; -1 when it is missing.
  qint64 iStampF(const QString& sWhat, const QString& sTool) const {
    for (const TStamp& x : StampsF())
      if (x.sWhat == sWhat && x.sTool == sTool) return x.iMs;
    return -1;
  }
};
