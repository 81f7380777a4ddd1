#include "KqLog2File.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "KqComponent.h"
#include "KqDataLock.h"
#include "KqDates.h"
#include "KqIOUtils.h"
#include "KqStrings.h"

TKqLog2File::TKqLog2File(QObject* AOwner, const QString& sFn)
    : QObject(AOwner), sFilename(sFn.isEmpty() ? sDefaultFileF() : sFn) {
  setObjectName(QStringLiteral("xLog2File"));
  // Every line goes to the end of the file, wherever another instance on the
  // same data folder has written meanwhile. The file is never cut here: the
  // data folder's owner starts it anew when it takes the folder's lock
  // (TKqDataLock), before any other instance can write to it.
  iFd = ::open(QFile::encodeName(sFilename).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (iFd < 0) FailedP(QString::fromLocal8Bit(std::strerror(errno)));
  DoLogP(TKqDataLock::fOwnerF()
             ? QStringLiteral("### startup")
             : QStringLiteral("### startup (data folder in use by another instance: its log goes on here)"),
         ltInfo, {}, nullptr);
}

TKqLog2File::~TKqLog2File() {
  if (iFd >= 0) ::close(iFd);
}

QString TKqLog2File::sDefaultFileF() {
  return sDataFileF(xKqInstanceF().sProject + QStringLiteral(".log"));
}

bool TKqLog2File::fWantedF() {
  return fParamSwitchF(QStringLiteral("log2disk")) || fParamSwitchF(QStringLiteral("log2file"));
}

// One write per line, at the file's end (O_APPEND), so that the lines of two
// instances never mix. A write cut short (the disk filled up in the line)
// goes on with the rest, whose failure gives the system's reason.
void TKqLog2File::DoLogP(const QString& sIn, TLogType eLt, TLogOptionSet, QObject*) {
  try {
    if (iFd >= 0) {
      const QByteArray x =
          (sTimeMsF(0) + u' ' + acLogTypeChar[eLt] + u' ' + sIn + QStringLiteral("\r\n")).toUtf8();
      for (qsizetype iDone = 0; iDone < x.size();) {
        const ssize_t n = ::write(iFd, x.constData() + iDone, size_t(x.size() - iDone));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          FailedP(QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO)));
          break;
        }
        iDone += n;
      }
    }
    StatusReportP();
  } catch (...) {
  }
}

// The log cannot report on itself: standard error hears it at once, the
// status line as soon as there is a main window, each once per run.
void TKqLog2File::FailedP(const QString& sWhy) {
  if (!sFailure.isEmpty()) return;
  sFailure = sFormatSafeF(sTranslateF(QStringLiteral("Datei [%s] kann nicht geschrieben werden: %s")),
                          {sFilename, sWhy});
  std::fprintf(stderr, "%s\n", sFailure.toLocal8Bit().constData());
  std::fflush(stderr);
}

void TKqLog2File::StatusReportP() {
  if (sFailure.isEmpty() || fStatusReported || !xKqMainForm) return;
  fStatusReported = true;
  xKqMainForm->InfoP(sFailure, ltError, 30, false);
}

void TKqLog2File::LogShowP() {
  throw EOwnNonFatal(QStringLiteral("Log to disk active. See logfile [%s] after program terminated."),
                     {sFilename});
}
