// A console frame for tests: the sample catalogue, a user database in a
// temporary folder, a stand-in shell (folder, settings, refreshes) and the
// stand-in tools on PATH writing their start and end stamps to a log.
#pragma once

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QPushButton>
#include <QTextStream>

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
  QString sDir, sBrekkanDir;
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
  // Waits until the console is done and every run-task frame has gone.
  bool fWaitDoneF(int iMs = 60000) {
    QDeadlineTimer xEnd(iMs);
    while (!xEnd.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (fr->LrtRunState() == lrtDone && !fr->tmRunList->isActive() && fr->RunStackF().isEmpty()) return true;
    }
    return false;
  }
  bool fWaitF(const std::function<bool()>& xCond, int iMs = 30000) {
    QDeadlineTimer xEnd(iMs);
    while (!xEnd.hasExpired()) {
      if (xCond()) return true;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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
  // The stamp of a tool's start or end; -1 when it is missing.
  qint64 iStampF(const QString& sWhat, const QString& sTool) const {
    for (const TStamp& x : StampsF())
      if (x.sWhat == sWhat && x.sTool == sTool) return x.iMs;
    return -1;
  }
};
