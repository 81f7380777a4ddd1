// Dates and times as the database stores them: ISO texts in local time,
// "YYYY-MM-DD HH:MM:SS.SSS", and "HH:MM:SS.SSS" for a time span below one
// day (what SQL's date functions read).
#pragma once

#include <QString>
#include <QVariant>

#include "KqDates.h"

QString sSqlDateTimeF(TDateTime dt);
// A QDateTime, QDate or QTime as the stored text.
QString sSqlDateTimeTextF(const QVariant& v);
// Reads the stored forms above (also without milliseconds or seconds, and
// "T" between date and time); false for anything else.
bool fSqlDateTimeParseF(const QString& s, TDateTime& dt);
// The same read into a date (invalid for a time alone) and a time of day.
bool fSqlDateTimePartsF(const QString& s, QDate& xDate, QTime& xTime);
// The text shown for a stored value: the system's short date-time format, a
// time alone for a time span below one day.
QString sSqlDateTimeDisplayF(const QString& sStored);
