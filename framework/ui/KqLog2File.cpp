#include "KqLog2File.h"

#include <QDateTime>

#include "KqComponent.h"
#include "KqIOUtils.h"
#include "KqStrings.h"

TKqLog2File::TKqLog2File(QObject* AOwner, const QString& sFn)
    : QObject(AOwner), sFilename(sFn.isEmpty() ? sDataFileF(xKqInstanceF().sProject + QStringLiteral(".log")) : sFn) {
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
    const QString sLine = QTime::currentTime().toString(QStringLiteral("hh:mm:ss zzz")) + u' ' + acLogTypeChar[eLt] +
                          u' ' + sIn + QStringLiteral("\r\n");
    xFile.write(sLine.toUtf8());
    xFile.flush();
  } catch (...) {
  }
}

void TKqLog2File::LogShowP() {
  throw EOwnNonFatal(QStringLiteral("Log to disk active. See logfile [%s] after program terminated."), {sFilename});
}

QString TKqLog2File::sClassInfoF() const {
  return ::sClassInfoF(this);
}

QString TKqLog2File::sCompInfoF() const {
  return ::sCompInfoF(this);
}

QString TKqLog2File::sNameFullF() const {
  return ::sNameFullF(this);
}

void TKqLog2File::LogECP(const QString& sPre) const {
  ::LogECP(this, sPre);
}

bool TKqLog2File::fIterateComponentOkF(const std::function<bool(QObject*)>& xFunc) {
  return ::fIterateComponentOkF(this, xFunc);
}
