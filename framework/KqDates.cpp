/*
 * Converts between QDateTime and day-count doubles, and turns such values into text. The date
 * texts go through xDateTimeToQtF, whose invalid result for out-of-range input becomes an empty
 * text, or the caller's default in sDateTimeToStrSafeF. Durations take a separate path:
 * fDurationToStrF rounds to whole milliseconds once and derives the parts from that.
 */
#include "KqDates.h"

#include <QLocale>
#include <cmath>

#include "KqFormat.h"

namespace {
const QDateTime& xEpochF() {
  static const QDateTime x(QDate(1899, 12, 30), QTime(0, 0));
  return x;
}
constexpr qint64 iMsPerDay = 86400000;

QString sTimeSep() {
  return QString(xSystemFormatSettingsF().TimeSeparator);
}
}  // namespace

TDateTime xDateTimeFromQtF(const QDateTime& x) {
  const QDateTime xLocal = x.toLocalTime();
  // Counts calendar dates, so a change to summer time does not shift the day. 1900-01-01 06:00
  // gives 2 + 0.25 = 2.25.
  const qint64 iDays = xEpochF().date().daysTo(xLocal.date());
  return static_cast<double>(iDays) + xLocal.time().msecsSinceStartOfDay() / double(iMsPerDay);
}

QDateTime xDateTimeToQtF(TDateTime dt) {
  if (!std::isfinite(dt) || std::fabs(dt) > 3e6) return {};
  // Delphi's rule: the fraction counts forward from the day, also for negative days
  double dDays = std::trunc(dt);
  // For -1.25 the day is -1 and the fraction 0.25, so the result is 1899-12-29 06:00.
  qint64 iMs = std::llround(std::fabs(dt - dDays) * iMsPerDay);
  // Rounding can fill the day: 1.999999999999 gives 86400000 ms. QTime::addMSecs wraps at
  // midnight, so without the carry this would be 00:00 of day 1 instead of day 2.
  if (iMs >= iMsPerDay) {
    iMs -= iMsPerDay;
    dDays += dt < 0 ? -1 : 1;
  }
  return QDateTime(xEpochF().date().addDays(static_cast<qint64>(dDays)),
                   QTime(0, 0).addMSecs(static_cast<int>(iMs)));
}

TDateTime Now() {
  return xDateTimeFromQtF(QDateTime::currentDateTime());
}

QString sDateCompactF(TDateTime dt) {
  return xDateTimeToQtF(dt).toString(QStringLiteral("yyyyMMdd"));
}

QString sTimeCompactF(TDateTime dt) {
  return xDateTimeToQtF(dt).toString(QStringLiteral("HHmmss"));
}

QString sDateTimeCompactF(TDateTime dt, const QString& sSep) {
  return sDateCompactF(dt) + sSep + sTimeCompactF(dt);
}

QString sTimeStampF(TDateTime dt) {
  const QDateTime x = dt == 0 ? QDateTime::currentDateTime() : xDateTimeToQtF(dt);
  return x.toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

QString sTimeMsF(TDateTime dt) {
  const QDateTime x = dt == 0 ? QDateTime::currentDateTime() : xDateTimeToQtF(dt);
  const QString c = sTimeSep();
  // The quotes make Qt take the separator as plain text, even if it is a letter that means
  // something in a format.
  return x.toString(QStringLiteral("HH'%1'mm'%1'ss zzz").arg(c));
}

QString sDateTimeToStrSafeF(TDateTime dt, const QString& sDefault) {
  const QDateTime x = xDateTimeToQtF(dt);
  if (!x.isValid()) return sDefault;
  return QLocale::system().toString(x, QLocale::ShortFormat);
}

bool fDurationToStrF(TDateTime dDuration, QString& sText) {
  const bool fNeg = dDuration < 0;
  const double dMs = std::fabs(dDuration) * iMsPerDay;
  // NaN, infinity and huge values count as 0, as llround has no defined result for what does not
  // fit.
  const qint64 iMs = std::isfinite(dMs) && dMs < 9e15 ? std::llround(dMs) : 0;
  // 3725004 ms gives 1 h, 2 min, 5 s and 4 ms, shown as "1:02:05"; 5004 ms gives "5.004". Hours do
  // not wrap at 24.
  const qint64 iHours = iMs / 3600000, iMin = iMs / 60000 % 60, iSec = iMs / 1000 % 60, iMsec = iMs % 1000;
  bool fShort;
  if (iHours != 0 || iMin != 0) {
    sText =
        QStringLiteral("%1:%2:%3").arg(iHours).arg(iMin, 2, 10, QChar(u'0')).arg(iSec, 2, 10, QChar(u'0'));
    fShort = false;
  } else {
    sText = QStringLiteral("%1.%2").arg(iSec).arg(iMsec, 3, 10, QChar(u'0'));
    fShort = true;
  }
  // A negative value that rounds to 0 ms gets no sign.
  if (fNeg && iMs != 0) sText.prepend(u'-');
  return fShort;
}

QString sDurationF(TDateTime dDuration) {
  QString s;
  fDurationToStrF(dDuration, s);
  return s;
}

QString sDurationUnitF(TDateTime dDuration) {
  QString s;
  return fDurationToStrF(dDuration, s) ? s + QStringLiteral(" sec.") : u'[' + s + u']';
}
