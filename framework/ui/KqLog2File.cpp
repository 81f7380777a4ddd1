#include "KqLog2File.h"

#include "KqComponent.h"
#include "KqDates.h"
#include "KqIOUtils.h"
#include "KqStrings.h"

TKqLog2File::TKqLog2File(QObject* AOwner, const QString& sFn)
    : QObject(AOwner),
      sFilename(sFn.isEmpty() ? sDataFileF(xKqInstanceF().sProject + QStringLiteral(".log")) : sFn) {
  setObjectName(QStringLiteral("xLog2File"));
  xFile.setFileName(sFilename);
  if (!xFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
    LogP(sFormatSafeF(QStringLiteral("log file [%s]: %s"), {sFilename, xFile.errorString()}), ltError);
  DoLogP(QStringLiteral("### startup"), ltInfo, {}, nullptr);
}

TKqLog2File::~TKqLog2File() {
  xFile.close();
}

void TKqLog2File::DoLogP(const QString& sIn, TLogType eLt, TLogOptionSet, QObject*) {
  try {
    if (!xFile.isOpen()) return;
    const QString sLine = sTimeMsF(0) + u' ' + acLogTypeChar[eLt] + u' ' + sIn + QStringLiteral("\r\n");
    xFile.write(sLine.toUtf8());
    xFile.flush();
  } catch (...) {
  }
}

void TKqLog2File::LogShowP() {
  throw EOwnNonFatal(QStringLiteral("Log to disk active. See logfile [%s] after program terminated."),
                     {sFilename});
}
