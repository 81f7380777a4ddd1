// Date-time values as the program computes with them: days since 1899-12-30
// (local time) with the time of day as the fraction.
#pragma once

#include <QDateTime>
#include <QString>

using TDateTime = double;

TDateTime Now();
TDateTime xDateTimeFromQtF(const QDateTime& x);
QDateTime xDateTimeToQtF(TDateTime dt);
// Seconds as a day fraction.
inline TDateTime dSecondsToDtF(double dSec) {
  return dSec / 86400.0;
}

QString sDateCompactF(TDateTime dt);                           // "yyyymmdd"
QString sTimeCompactF(TDateTime dt);                           // "hhnnss"
QString sDateTimeCompactF(TDateTime dt, const QString& sSep);  // date, separator, time
QString sTimeStampF(TDateTime dt);                             // "yyyymmddhhmmsszzz", 0: now
QString sTimeMsF(TDateTime dt);                                // "hh:mm:ss zzz", 0: now
// The date-time text of the user's locale, or the default when there is none.
QString sDateTimeToStrSafeF(TDateTime dt, const QString& sDefault);
// "h:mm:ss" (false) when hours or minutes are not 0, else "s.zzz" (true).
bool fDurationToStrF(TDateTime dDuration, QString& sText);
QString sDurationF(TDateTime dDuration);
// The short form + " sec.", the long form in "[" and "]".
QString sDurationUnitF(TDateTime dDuration);
