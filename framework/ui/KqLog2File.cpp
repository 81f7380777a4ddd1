#include "KqLog2File.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "KqComponent.h"
#include "KqDataLock.h"
#include "KqDates.h"
#include "KqIOUtils.h"
#include "KqStrings.h"

TKqLog2File::TKqLog2File(QObject* AOwner, const QString& sFn)
    : QObject(AOwner),
      sFilename(sFn.isEmpty() ? sDataFileF(xKqInstanceF().sProject + QStringLiteral(".log")) : sFn) {
  setObjectName(QStringLiteral("xLog2File"));
  xFile.setFileName(sFilename);
  // Every line goes to the end of the file, wherever another instance on the
  // same data folder has written meanwhile; only the folder's owner starts
  // the file anew.
  const bool fOwner = TKqDataLock::fOwnerF();
  const int iFd = ::open(QFile::encodeName(sFilename).constData(),
                         O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (fOwner ? O_TRUNC : 0), 0666);
  if (iFd < 0)
    FailedP(QString::fromLocal8Bit(std::strerror(errno)));
  else if (!xFile.open(iFd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
    FailedP(xFile.errorString());
  DoLogP(fOwner ? QStringLiteral("### startup")
                : QStringLiteral("### startup (data folder in use by another instance: its log goes on here)"),
         ltInfo, {}, nullptr);
}

TKqLog2File::~TKqLog2File() {
  xFile.close();
}

void TKqLog2File::DoLogP(const QString& sIn, TLogType eLt, TLogOptionSet, QObject*) {
  try {
    if (xFile.isOpen()) {
      const QByteArray x =
          (sTimeMsF(0) + u' ' + acLogTypeChar[eLt] + u' ' + sIn + QStringLiteral("\r\n")).toUtf8();
      if (xFile.write(x) != x.size() || !xFile.flush()) FailedP(xFile.errorString());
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
