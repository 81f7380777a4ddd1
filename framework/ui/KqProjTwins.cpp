#include "KqProjTwins.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <exception>

#include "KqConsole.h"
#include "KqDataLock.h"
#include "KqExceptions.h"
#include "KqFormat.h"
#include "KqIOUtils.h"
#include "KqNumbers.h"
#include "KqOwnFileRead.h"
#include "KqRes.h"
#include "KqStrings.h"
#include "ProcStat.h"

namespace {

const QString sAutoPart = QStringLiteral(".auto");

}  // namespace

std::string TKqProjTwins::sHostF() {
  return QSysInfo::machineHostName().toStdString();
}

const std::string& TKqProjTwins::sSelfF() {
  static pid_t iPid = 0;
  static std::string s;
  if (iPid != ::getpid()) {
    iPid = ::getpid();
    s = posixplat::processIdentity(iPid);
  }
  return s;
}

QString TKqProjTwins::sFmtTrF(const char* sPattern, const QString& sArg) {
  return sFormatSafeF(sTranslateF(QString::fromUtf8(sPattern)), {sArg});
}

QByteArray TKqProjTwins::xHashF(QByteArrayView x) {
  return QCryptographicHash::hash(x, QCryptographicHash::Sha256);
}

namespace {

QString sTooLargeF(qint64 iSize, qint64 iMax) {
  return sFormatSafeF(sTranslateF(QStringLiteral("Datei zu groß: %s Bytes (höchstens %s)")),
                      {sFloatThousandsF(double(iSize), 0), sFloatThousandsF(double(iMax), 0)});
}

}  // namespace

QString TKqProjTwins::sSizeWhyF(const QString& sFn) {
  const qint64 iSize = xStampF(sFn).iSize;
  return iSize > ciProjBytesMax ? sTooLargeF(iSize, ciProjBytesMax) : QString();
}

TKqOwnFileRead TKqProjTwins::xProjFileReadF(const QString& sFn) {
  TKqOwnFileRead x;
  x.sWhy = sSizeWhyF(sFn);
  if (!x.sWhy.isEmpty()) return x;
  x = xOwnFileReadF(sFn);
  // grown between the look and the read
  if (x.xData.size() > ciProjBytesMax) {
    x.sWhy = sTooLargeF(x.xData.size(), ciProjBytesMax);
    x.xData.clear();
  }
  return x;
}

QByteArray TKqProjTwins::xFileHashF(const QString& sFn) {
  const TKqOwnFileRead x = xProjFileReadF(sFn);
  return x.fReadF() ? xHashF(x.xData) : QByteArray();
}

bool TKqProjTwins::fStoreMarkF(const QByteArray& xData, const QString& sProj, bool fOldForm) {
  try {
    const TKqJson x = TKqSo::xParseF(xData);
    const auto it = x.is_object() ? x.find(sTwinWriter) : x.end();
    if (it == x.end() || !it->is_object()) return false;
    const auto itProj = it->find("Project");
    if (itProj == it->end()) return fOldForm;
    return itProj->is_string() && QString::fromStdString(itProj->get<std::string>()) == QFileInfo(sProj).fileName();
  } catch (const std::exception&) {
    return false;
  }
}

TKqProjTwins::TTwinLock::TTwinLock(const QString& sTwin) {
  const QString sDir = QFileInfo(sTwin).absolutePath();
  iFd = ::open(QFile::encodeName(sDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (iFd < 0) {
    WithoutP(sDir, errno);
    return;
  }
  for (int i = 0; i < 200; ++i) {
    if (::flock(iFd, LOCK_EX | LOCK_NB) == 0) {
      fHeld = true;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      WithoutP(sDir, errno);
      return;
    }
    ::usleep(10000);
  }
}

TKqProjTwins::TTwinLock::~TTwinLock() {
  if (iFd >= 0) ::close(iFd);
}

void TKqProjTwins::TTwinLock::WithoutP(const QString& sDir, int iErr) {
  fHeld = true;
  static bool fSaid = false;
  if (std::exchange(fSaid, true)) return;
  LogP(sFormatSafeF(sTranslateF(QStringLiteral("Der Ordner [%s] gibt keine Sperre (%s): automatische Speicherungen "
                                               "werden ohne sie geschrieben, und zwei Fenster auf einem Projekt "
                                               "sehen einander dort nicht.")),
                    {sDir, QString::fromLocal8Bit(std::strerror(iErr))}),
       ltWarning);
}

std::pair<bool, QByteArray> TKqProjTwins::xTwinReadF(const QString& sTwin) {
  TKqOwnFileRead x = xProjFileReadF(sTwin);
  return {!x.fAbsent, std::move(x.xData)};
}

// A project whose own name has the form (a user's file copied in) has its
// automatic save in "a.auto.auto.quelt".
QString TKqProjTwins::sAutoFileF(const QString& sFn) {
  const QString sRegular = TKqIOUtils::sEnsureFileExtF(sFn, sProjExt);
  return sRegular.left(sRegular.size() - sProjExt.size()) + sAutoPart + sProjExt;
}

bool TKqProjTwins::fIsAutoFileF(const QString& sFn) {
  return sFn.endsWith(sAutoPart + sProjExt, Qt::CaseInsensitive);
}

QString TKqProjTwins::sRegularFileF(const QString& sFnAuto) {
  if (!fIsAutoFileF(sFnAuto)) return sFnAuto;
  return sFnAuto.left(sFnAuto.size() - sAutoPart.size() - sProjExt.size()) + sProjExt;
}

TKqProjTwins::TStamp TKqProjTwins::xStampF(const QString& sFn) {
  struct stat xSt {};
  // what is no file (a folder in the way, say) is no version of one
  if (::stat(QFile::encodeName(sFn).constData(), &xSt) != 0 || !S_ISREG(xSt.st_mode)) return {};
  return {true, qint64(xSt.st_size), qint64(xSt.st_mtim.tv_sec) * 1000000000 + xSt.st_mtim.tv_nsec,
          quint64(xSt.st_ino)};
}

// The process a twin names as its writer ("host, pid"), for the user.
QString TKqProjTwins::sTwinWriterF(const QByteArray& xData) {
  try {
    const TKqJson x = TKqSo::xParseF(xData);
    const auto it = x.is_object() ? x.find(sTwinWriter) : x.end();
    if (it == x.end() || !it->is_object()) return QStringLiteral("?");
    return sFormatSafeF(QStringLiteral("%s, %s"), {QString::fromStdString(it->value("Host", std::string())),
                                                   QString::number(it->value("Pid", int64_t(0)))});
  } catch (const std::exception&) {
    return QStringLiteral("?");
  }
}

TKqProjTwins::TTwinWhose TKqProjTwins::eTwinWhoseF(const QString& sTwin, const QString& sProj, const QByteArray& xData,
                                                    bool fExists) const {
  if (!fExists) return twNone;
  // what this window wrote or read there last is its own, unless another
  // running instance writes it (this window opened that one's by its name)
  const bool fHad = sTwin == sTwinHadFile && xHashF(xData) == xTwinHad;
  const TTwinWhose eNotLive = fHad ? twOurs : twEnded;
  // what this store did not write for this project is a user's file, whatever its name
  if (!fHad && !fStoreMarkF(xData, sProj, sTwin == sAutoFileF(sProj))) return twForeign;
  try {
    const TKqJson x = TKqSo::xParseF(xData);
    const auto it = x.is_object() ? x.find(sTwinWriter) : x.end();
    if (it == x.end() || !it->is_object()) return eNotLive;
    const auto sTextF = [&](const char* sKey) {
      const auto itK = it->find(sKey);
      return itK != it->end() && itK->is_string() ? itK->get<std::string>() : std::string();
    };
    const std::string sHost = sTextF("Host"), sProcess = sTextF("Process");
    // this process's, from a project it closed since (the changes kept there are no longer this window's)
    if (sProcess.empty() || (sHost == sHostF() && sProcess == sSelfF())) return eNotLive;
    // Whether a process of another host still runs cannot be told from here;
    // while it runs on this data folder, it or another instance holds the
    // folder's lock. A lock free of others: it has gone.
    if (sHost != sHostF()) return TKqDataLock::fHeldElsewhereF() ? twLive : eNotLive;
    const auto itPid = it->find("Pid");
    const pid_t iPid = itPid != it->end() && itPid->is_number_integer() ? pid_t(itPid->get<int64_t>()) : 0;
    return iPid > 0 && posixplat::processIdentity(iPid) == sProcess ? twLive : eNotLive;
  } catch (const std::exception&) {
    return eNotLive;  // one that cannot be read names no writer
  }
}

// The version of the project file an automatic save was made from, as its
// writer entry records it; xNow where it records none (written before it was
// recorded). Values of other types: the automatic save is damaged.
TKqProjTwins::TStamp TKqProjTwins::xTwinVersionF(const QString& sTwin, const TKqJson& xDoc, const TStamp& xNow) {
  const auto it = xDoc.find(sTwinWriter);
  if (it == xDoc.end() || !it->is_object()) return xNow;
  const auto itV = it->find("ProjVersion");
  if (itV == it->end()) return xNow;
  const auto fIntF = [&](const char* sKey) {
    const auto itK = itV->find(sKey);
    return itK != itV->end() && itK->is_number_integer();
  };
  if (!itV->is_object() || !itV->contains("Exists") || !itV->at("Exists").is_boolean() || !fIntF("Size") ||
      !fIntF("MtimeNs") || !fIntF("Inode"))
    throw EOwnNonFatal(QStringLiteral("%s"),
                       {sFmtTrF("Die automatische Speicherung [%s] ist beschädigt: ihr Versionseintrag enthält Werte, "
                                "die dieses Programm nicht schreibt.",
                                sTwin)});
  return {itV->at("Exists").get<bool>(), itV->at("Size").get<int64_t>(), itV->at("MtimeNs").get<int64_t>(),
          itV->at("Inode").get<uint64_t>()};
}

// The twin another instance left stays offered at the next open: it is made
// newer than the project file just written.
void TKqProjTwins::TwinKeepNewerP(const QString& sTwin) const {
  const TStamp xProjStamp = xStampF(TwinProjFileF());
  struct timespec aTs[2];
  ::clock_gettime(CLOCK_REALTIME, &aTs[1]);
  const qint64 iAfter = xProjStamp.iMtimeNs + 1000000;  // the next millisecond
  if (qint64(aTs[1].tv_sec) * 1000000000 + aTs[1].tv_nsec < iAfter) {
    aTs[1].tv_sec = time_t(iAfter / 1000000000);
    aTs[1].tv_nsec = long(iAfter % 1000000000);
  }
  aTs[0].tv_sec = 0;
  aTs[0].tv_nsec = UTIME_OMIT;
  if (::utimensat(AT_FDCWD, QFile::encodeName(sTwin).constData(), aTs, 0) != 0)
    LogP(sFormatSafeF(QStringLiteral("automatic save [%s] not marked newer"), {sTwin}), ltWarning);
  LogP(sFormatSafeF(sTranslateF(QStringLiteral(
                        "Die automatische Speicherung [%s] bleibt: sie enthält Änderungen, die dieses Fenster nicht "
                        "hatte, und wird beim nächsten Öffnen angeboten.")),
                    {sTwin}),
       ltWarning);
}

TKqProjTwins::TTwinOutcome TKqProjTwins::xTwinDecideF(const TTwinFacts& x) {
  const bool fProjHolds = x.eProj == phReadable;
  // the close saved the project the open reads: that is its latest state,
  // unless the open chose an automatic save that still holds what it read
  if (x.eEvent == teClosed) return {tdKeep, false, false, !(x.fOpenLoadsIt && x.fChosenStillHolds)};
  // a user's file under its name is neither written, loaded, moved nor deleted
  if (x.eWhose == twForeign) return {tdKeep};
  switch (x.eEvent) {
    case teAutoSave:
      // nothing new, and what the window has is in its own automatic save, newer than the file
      if (!x.fChangesDue && (!x.fStateUnsaved || (x.eWhose == twOurs && x.fTwinNewerThanFile))) return {tdHolds};
      // another's automatic save is never written over
      return {x.eWhose == twNone || x.eWhose == twOurs ? tdWrite : tdKeep};
    case teOpenNewer:
      switch (x.eAnswer) {
        case anYes:
          return {x.fRecovery ? tdTakeBack : tdKeep, true};
        case anNo:
          if (x.fRecovery) return {tdDateBack};
          // another running instance's stays; where the project file holds
          // nothing, it is the only readable state and stays in place; one
          // gone meanwhile (the close set it aside) leaves nothing to do
          return {x.eWhose == twLive || x.eWhose == twNone || !fProjHolds ? tdKeep : tdAside};
        default:
          // Cancel: the open does not take place, unless it must (the default project)
          return {tdKeep, false, !x.fMustOpen};
      }
    case teOpenOlder:
      return {x.eWhose == twLive || x.eWhose == twNone || !fProjHolds ? tdKeep : tdAside};
    case teSaved:
      // what it holds is in the file just written (also when the open loads it next: the file then)
      if (x.eWhose == twOurs && x.fWrittenHolds) return {tdGo};
      if (x.eWhose == twNone || x.fOpenLoadsIt) return {tdKeep};
      return {tdKeepNewer};
    case teDropped:
      if (x.eWhose == twOurs && fProjHolds && !x.fOpenLoadsIt) return {tdAside};
      return {tdKeep};
    case teClosed:
      break;
  }
  return {tdKeep};
}

QString TKqProjTwins::sNameRefusedF(const QString& sFn) {
  const QString sFull = TKqIOUtils::sEnsureFileExtF(sFn.trimmed(), sProjExt);
  if (fIsAutoFileF(sFull))
    return sFmtTrF("Der Name [%s] ist den automatischen Speicherungen vorbehalten (endet auf \".auto\"). Bitte "
                   "einen anderen wählen.",
                   QFileInfo(sFn.trimmed()).fileName());
  static const QRegularExpression xRecovery(QStringLiteral("\\.auto\\.\\d{8}-\\d{6}-\\d{3}$"),
                                            QRegularExpression::CaseInsensitiveOption);
  if (xRecovery.match(sFull.left(sFull.size() - sProjExt.size())).hasMatch())
    return sFmtTrF("Der Name [%s] ist den Wiederherstellungskopien vorbehalten (endet auf \".auto.\" und ein "
                   "Datum). Bitte einen anderen wählen.",
                   QFileInfo(sFn.trimmed()).fileName());
  return {};
}

TKqProjTwins::TTwinOutcome TKqProjTwins::TwinDecideDoP(const QString& sTwin, TTwinFacts x,
                                                       const QByteArray* xTwinSeen) {
  if (x.eEvent != teAutoSave) TwinForgetP(sTwin);
  const TTwinLock xLock(sTwin);
  const auto [fExists, xData] = xTwinReadF(sTwin);
  x.eWhose = eTwinWhoseF(sTwin, sRegularFileF(sTwin), xData, fExists);
  // not what the question was about, or another may be writing it now: another's
  if (x.eWhose != twNone && x.eWhose != twForeign && (!xLock.fHeld || (xTwinSeen && xHashF(xData) != *xTwinSeen)))
    x.eWhose = twLive;
  const TTwinOutcome xDo = xTwinDecideF(x);
  switch (xDo.eTwin) {
    case tdGo:
      LogP(sTranslateF(QStringLiteral("Datei löschen")) + QStringLiteral(": ") + sTwin, ltInfo);
      QFile::remove(sTwin);
      if (OnRemoved) OnRemoved(sTwin);
      break;
    case tdKeep:
    case tdWrite:
    case tdHolds:
    case tdTakeBack:
    case tdDateBack:
      if (x.eWhose != twNone && xDo.eTwin == tdKeep)
        LogP(sFormatSafeF(QStringLiteral("automatic save [%s] kept (%d %d)"), {sTwin, int(x.eEvent), int(x.eWhose)}),
             ltInfo);
      break;
    case tdKeepNewer:
      TwinKeepNewerP(sTwin);
      break;
    case tdAside:
      TwinAsideP(sTwin, x.eEvent != teOpenOlder);
      if (OnRemoved && !QFileInfo::exists(sTwin)) OnRemoved(sTwin);
      break;
  }
  return xDo;
}

QStringList TKqProjTwins::asRecoveryF(const QString& sFn) {
  const QFileInfo xFi(TKqIOUtils::sEnsureFileExtF(sFn, sProjExt));
  const QString sPrefix = xFi.completeBaseName() + sAutoPart + u'.';
  static const QRegularExpression xStamp(QStringLiteral("^\\d{8}-\\d{6}-\\d{3}$"));
  QStringList as;
  const QDir xDir = xFi.absoluteDir();
  for (const QString& s : xDir.entryList({sPrefix + u'*' + sProjExt}, QDir::Files, QDir::Name | QDir::Reversed))
    if (xStamp.match(s.mid(sPrefix.size(), s.size() - sPrefix.size() - sProjExt.size())).hasMatch())
      as << xDir.filePath(s);
  return as;
}

// A recovery copy the user declined is made no newer than the project file:
// the next open does not offer it again.
void TKqProjTwins::DateBackP(const QString& sCopy, const QString& sProj) {
  const TStamp xProj = xStampF(sProj);
  if (!xProj.fExists) return;
  struct timespec aTs[2];
  aTs[0].tv_sec = 0;
  aTs[0].tv_nsec = UTIME_OMIT;
  aTs[1].tv_sec = time_t(xProj.iMtimeNs / 1000000000);
  aTs[1].tv_nsec = long(xProj.iMtimeNs % 1000000000);
  if (::utimensat(AT_FDCWD, QFile::encodeName(sCopy).constData(), aTs, 0) != 0)
    LogP(sFormatSafeF(QStringLiteral("recovery copy [%s] not dated back"), {sCopy}), ltInfo);
}

// A twin that may not go and may not stay in the way is moved aside into a
// recovery copy; every copy stays (each may hold work found nowhere else).
// One the user declined is made no newer than the project file: the next open
// does not offer it again.
QString TKqProjTwins::TwinAsideP(const QString& sTwin, bool fNotNewer) const {
  const QString sFn = sRegularFileF(sTwin);
  const QString sCopy = sFn.left(sFn.size() - sProjExt.size()) + sAutoPart + u'.' +
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + sProjExt;
  if (QFileInfo::exists(sCopy) || !QFile::rename(sTwin, sCopy)) {
    LogP(sFormatSafeF(QStringLiteral("automatic save [%s] kept: not moved to [%s]"), {sTwin, sCopy}), ltWarning);
    return {};
  }
  if (fNotNewer) DateBackP(sCopy, sFn);
  LogP(sFormatSafeF(sTranslateF(QStringLiteral("Die automatische Speicherung [%s] liegt jetzt in [%s].")), {sTwin, sCopy}),
       ltWarning);
  return sCopy;
}
