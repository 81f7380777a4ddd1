#include "ApplicationSetup.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <csignal>

#include "DataArgumentCache.h"
#include "DataMain.h"
#include "DataUser.h"
#include "KqConfIni.h"
#include "KqConfList.h"
#include "KqConsole.h"
#include "KqDataLock.h"
#include "KqFormat.h"
#include "KqIOUtils.h"
#include "KqLang.h"
#include "KqLog2File.h"
#include "KqRes.h"
#include "KqStrings.h"
#include "KqVclStyles.h"
#include "LasFileLoad.h"
#include "MainTavenor.h"
#include "Settings.h"

QPointer<Tdm> dm;
QPointer<TdmUser> dmUser;
QPointer<TdmArgumentCache> dmArgumentCache;

#ifndef TAVENOR_WWW
#define TAVENOR_WWW "https://example.org/"
#endif
const char* const csTavenorWww = TAVENOR_WWW;

namespace {
std::weak_ptr<TKqConfReadWriteIni> xIniWriter;
}

QString sSettingsDamageTextF() {
  const std::shared_ptr<TKqConfReadWriteIni> x = xIniWriter.lock();
  return x ? x->sDamageTextF() : QString();
}

void ApplicationEndP() {
  delete fmMainTavenor.data();
  // the reads ended with the views; a worker finishing one may still call this thread
  while (!TLasFileLoad::xWorkersF().waitForDone(20)) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ApplicationSetupP() {
  // A pipe or FIFO whose reader has gone fails the write that meets it
  // (EPIPE, reported where it happened); it never ends the program.
  std::signal(SIGPIPE, SIG_IGN);
  QObject* xApp = QCoreApplication::instance();
  TKqInstance& xInst = xKqInstanceF();
  xInst.sCompany = QStringLiteral("Corvanel");
  xInst.sProject = QStringLiteral("tavenor");
  xInst.sTitle = QStringLiteral("tavenor");
  xInst.sWww = QString::fromUtf8(csTavenorWww);

  if (xKqLang) {
    xKqLang->aiImgLang[eLi_de] = imgLangDe;
    xKqLang->aiImgLang[eLi_en] = imgLangEn;
    xKqLang->aiImgLang[eLi_es] = imgLangEs;
    xKqLang->aiImgLang[eLi_pt] = imgLangPt;
  }

  UserFilesLocSelectP(QStringLiteral("tavenor.db3"));
  // A second instance on the same data folder leaves the first one's files
  // alone: no settings written, its log lines appended to the first one's.
  // The owner's log starts anew with the lock.
  const bool fDataOwner = TKqDataLock::fAcquireF(
      sDataDirF(), xInst.sProject,
      TKqLog2File::fWantedF() ? QStringList{TKqLog2File::sDefaultFileF()} : QStringList{});
  // every storage kind falls back to the INI writer: all settings land in the INI file
  const auto xIni = std::make_shared<TKqConfReadWriteIni>();
  xIniWriter = xIni;
  TKqConfManager::ConfWriterSetP(ctIni, xIni);
  StyleLoadP(QString());

  fmRes = new TfmRes(xApp);
  SettingsDbFilesInstallP();
  LogP(QStringLiteral("setup: create [Tdm]"), ltDebug);
  dm = new Tdm(xApp);
  LogP(QStringLiteral("setup: create [TdmUser]"), ltDebug);
  dmUser = new TdmUser(xApp);
  LogP(QStringLiteral("setup: create [TdmArgumentCache]"), ltDebug);
  dmArgumentCache = new TdmArgumentCache(dm, xApp);
  LogP(QStringLiteral("setup: create [TfmMainTavenor]"), ltDebug);
  xKqCreateF<TfmMainTavenor>(xApp);
  if (!fDataOwner) {
    const QString sMsg = sFormatSafeF(
        sTranslateF(QStringLiteral("Der Datenordner [%s] wird von einem anderen laufenden tavenor verwendet: "
                                   "Einstellungen und Fensteranordnung werden nicht gespeichert.")),
        {sDataDirF()});
    LogP(sMsg, ltWarning);
    if (fmMainTavenor) fmMainTavenor->InfoP(sMsg, ltWarning, 0, false);
  }
}
