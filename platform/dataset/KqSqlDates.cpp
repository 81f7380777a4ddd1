#include "KqSqlDates.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace {
QString sTimeOfDayF(qint64 iMs) {
  const qint64 iSec = iMs / 1000;
  return QStringLiteral("%1:%2:%3.%4")
      .arg(iSec / 3600, 2, 10, QLatin1Char('0'))
      .arg((iSec / 60) % 60, 2, 10, QLatin1Char('0'))
      .arg(iSec % 60, 2, 10, QLatin1Char('0'))
      .arg(iMs % 1000, 3, 10, QLatin1Char('0'));
}
}  // namespace

QString sSqlDateTimeF(TDateTime dt) {
  if (dt >= 0 && dt < 1) return sTimeOfDayF(std::llround(dt * 86400000.0));
  return xDateTimeToQtF(dt).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString sSqlDateTimeTextF(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::QDate:
      return v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00.000");
    case QMetaType::QTime:
      return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    default:
      return v.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  }
}

bool fSqlDateTimeParseF(const QString& s, TDateTime& dt) {
  static const QRegularExpression xRe(QStringLiteral(
      R"(^\s*(?:(\d{4})-(\d{2})-(\d{2}))?(?:[ T]?(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)?\s*$)"));
  const QRegularExpressionMatch m = xRe.match(s);
  if (!m.hasMatch() || s.trimmed().isEmpty()) return false;
  const bool fDate = !m.captured(1).isEmpty();
  const bool fTime = !m.captured(4).isEmpty();
  if (!fDate && !fTime) return false;
  QString sMs = m.captured(7);
  while (sMs.size() < 3) sMs += u'0';
  const int iH = m.captured(4).toInt(), iM = m.captured(5).toInt(), iS = m.captured(6).toInt();
  if (iH > 23 || iM > 59 || iS > 59) return false;
  const qint64 iMs = ((iH * 60LL + iM) * 60 + iS) * 1000 + sMs.toInt();
  if (!fDate) {
    dt = static_cast<double>(iMs) / 86400000.0;
    return true;
  }
  const QDate xDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (!xDate.isValid()) return false;
  dt = xDateTimeFromQtF(QDateTime(xDate, QTime::fromMSecsSinceStartOfDay(static_cast<int>(iMs))));
  return true;
}
