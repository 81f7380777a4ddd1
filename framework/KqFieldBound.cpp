#include "KqFieldBound.h"

#include <QFile>

#include "KqConsole.h"
#include "KqFormat.h"
#include "KqNumbers.h"
#include "KqStrings.h"

namespace fieldbound {

namespace {

QString sCountF(qsizetype n) {
  return sFloatThousandsF(double(n), 0);
}

QString sTooLongF(const char* sPattern, qsizetype iHas, qsizetype iMax) {
  return sFormatSafeF(sTranslateF(QString::fromUtf8(sPattern)), {sCountF(iHas), sCountF(iMax)});
}

// Bytes as the system counts them.
qsizetype iBytesF(QStringView s) {
  return QFile::encodeName(s.toString()).size();
}

}  // namespace

QString sWhyF(const QString& s, TKind e) {
  if (e == fkText)
    return s.size() > ciTextMax ? sTooLongF("Text zu lang: %s Zeichen (höchstens %s)", s.size(), ciTextMax) : QString();
  if (e == fkName)
    if (const qsizetype i = iBytesF(s); i > ciNameMax)
      return sTooLongF("Name zu lang: %s Bytes (höchstens %s)", i, ciNameMax);
  if (const qsizetype i = iBytesF(s); i > ciPathMax)
    return e == fkPath ? sTooLongF("Pfad zu lang: %s Bytes (höchstens %s)", i, ciPathMax)
                       : sTooLongF("Eintrag zu lang: %s Bytes (höchstens %s)", i, ciPathMax);
  if (e == fkPath)
    for (const QStringView x : QStringView(s).split(u'/'))
      if (const qsizetype i = iBytesF(x); i > ciNameMax)
        return sTooLongF("Name im Pfad zu lang: %s Bytes (höchstens %s)", i, ciNameMax);
  return {};
}

QString sRefusedF(const QString& sField, const QString& sFile, const QString& sWhy) {
  return sFormatSafeF(sTranslateF(QStringLiteral("%s aus [%s] nicht übernommen: %s")), {sField, sFile, sWhy});
}

bool fOkF(const QString& s, TKind e, const QString& sField, const QString& sFile) {
  const QString sWhy = sWhyF(s, e);
  if (sWhy.isEmpty()) return true;
  LogP(sRefusedF(sField, sFile, sWhy), ltWarning);
  return false;
}

}  // namespace fieldbound
