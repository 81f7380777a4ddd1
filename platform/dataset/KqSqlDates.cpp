/*
 * Converts between TDateTime, Qt's date types and the stored texts, and makes the text shown to
 * the user. Reading goes through fSqlDateTimePartsF: fSqlDateTimeParseF turns its date and time
 * into a TDateTime, sSqlDateTimeDisplayF into a text in the system's format. An invalid date
 * beside a valid time stands for a time alone. The display tries sNumericFormatF first and leaves
 * patterns that one cannot handle to QLocale.
 */
#include "KqSqlDates.h"

#include <QDateTime>
#include <QLocale>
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
  // A value from 0 up to 1 has no date part: 0.75 is 64800000 ms and gives 18:00:00.000.
  if (dt >= 0 && dt < 1) return sTimeOfDayF(std::llround(dt * 86400000.0));
  return xDateTimeToQtF(dt).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString sSqlDateTimeTextF(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::QDate:
      // Midnight is written out so that a date alone has the same width as a date with time and
      // compares with it as text.
      return v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00.000");
    case QMetaType::QTime:
      return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    default:
      // A time in UTC or another zone is turned into local wall-clock time first, since the text
      // holds no zone.
      return v.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  }
}

namespace {
// Reads n digits at i; false when one is missing.
bool fDigitsF(const QString& s, qsizetype& i, int n, int& iOut) {
  iOut = 0;
  for (int k = 0; k < n; ++k, ++i) {
    // isDigit also accepts digits of other scripts, which the last test shuts out.
    if (i >= s.size() || !s[i].isDigit() || s[i].unicode() > '9') return false;
    iOut = iOut * 10 + (s[i].unicode() - '0');
  }
  return true;
}
}  // namespace

// i walks through the text, and the parts must fit exactly up to its end. On false the outputs may
// already hold part of the value, so callers look at the result first.
bool fSqlDateTimePartsF(const QString& sIn, QDate& xDate, QTime& xTime) {
  const bool fPlain = !sIn.isEmpty() && !sIn.front().isSpace() && !sIn.back().isSpace();
  const QString s = fPlain ? sIn : sIn.trimmed();
  qsizetype i = 0;
  xDate = QDate();
  xTime = QTime(0, 0);
  int iY = 0, iMo = 0, iD = 0;
  // Ten characters also make sure that the date's indexes exist. In 12:30:15.250 the fifth
  // character is a digit, so it is read as a time.
  const bool fDate = s.size() >= 10 && s[4] == u'-';
  if (fDate) {
    if (!fDigitsF(s, i, 4, iY) || s[i++] != u'-' || !fDigitsF(s, i, 2, iMo) || s[i++] != u'-' ||
        !fDigitsF(s, i, 2, iD))
      return false;
    xDate = QDate(iY, iMo, iD);
    if (!xDate.isValid()) return false;
    if (i == s.size()) return true;
    if (s[i] != u' ' && s[i] != u'T') return false;
    ++i;
  }
  int iH = 0, iM = 0, iS = 0, iMs = 0;
  const qsizetype iHourStart = i;
  while (i < s.size() && s[i].isDigit()) ++i;
  if (i - iHourStart < 1 || i - iHourStart > 2) return false;
  iH = QStringView(s).mid(iHourStart, i - iHourStart).toInt();
  if (i >= s.size() || s[i++] != u':' || !fDigitsF(s, i, 2, iM)) return false;
  if (i < s.size()) {
    if (s[i++] != u':' || !fDigitsF(s, i, 2, iS)) return false;
    if (i < s.size()) {
      if (s[i++] != u'.') return false;
      // Digits count as tenths, hundredths and thousandths: .5 gives 500 and .25 gives 250. A
      // fourth digit leaves i short of the end and fails.
      int iScale = 100;
      const qsizetype iFrom = i;
      while (i < s.size() && s[i].isDigit() && i - iFrom < 3) {
        iMs += (s[i].unicode() - '0') * iScale;
        iScale /= 10;
        ++i;
      }
      if (i == iFrom || i != s.size()) return false;
    }
  }
  if (iH > 23 || iM > 59 || iS > 59) return false;
  xTime = QTime(iH, iM, iS, iMs);
  return true;
}

bool fSqlDateTimeParseF(const QString& s, TDateTime& dt) {
  QDate xDate;
  QTime xTime;
  if (!fSqlDateTimePartsF(s, xDate, xTime)) return false;
  if (!xDate.isValid()) {
    // 06:00 is 21600000 ms and becomes 0.25, which sSqlDateTimeF writes back as a time alone.
    dt = xTime.msecsSinceStartOfDay() / 86400000.0;
    return true;
  }
  dt = xDateTimeFromQtF(QDateTime(xDate, xTime));
  return true;
}

namespace {
// Formats by a pattern of numeric tokens (d dd M MM yy yyyy h hh H HH m mm s ss
// z zzz AP ap, quoted text) and short month names; a null text when it holds
// others (day names, long month names).
QString sNumericFormatF(const QString& sFmt, const QDate& xDate, const QTime& xTime,
                        const QStringList& asMonths) {
  QString s;
  s.reserve(sFmt.size() + 4);
  // Looked up ahead of the loop because the hour usually comes before the AM/PM mark, and h
  // depends on it.
  const bool fAmPm = sFmt.contains(u'A') || sFmt.contains(u'a');
  auto fNumF = [&s](int i, int iWidth) {
    if (iWidth == 2 && i < 10) s += u'0';
    if (iWidth == 3) {
      if (i < 100) s += u'0';
      if (i < 10) s += u'0';
    }
    s += QString::number(i);
  };
  for (qsizetype i = 0; i < sFmt.size();) {
    const QChar c = sFmt[i];
    qsizetype n = 1;
    while (i + n < sFmt.size() && sFmt[i + n] == c) ++n;
    switch (c.unicode()) {
      case 'd':
        if (n > 2) return {};
        fNumF(xDate.day(), static_cast<int>(n));
        break;
      case 'M':
        if (n == 3)
          s += asMonths[xDate.month() - 1];
        else if (n > 2)
          return {};
        else
          fNumF(xDate.month(), static_cast<int>(n));
        break;
      case 'y':
        if (n == 2)
          fNumF(xDate.year() % 100, 2);
        else if (n == 4)
          s += QString::number(xDate.year());
        else
          return {};
        break;
      case 'H':
      case 'h': {
        if (n > 2) return {};
        int iH = xTime.hour();
        // Hours 0 and 12 show as 12, hour 14 as 2.
        if (c == u'h' && fAmPm) iH = iH % 12 == 0 ? 12 : iH % 12;
        fNumF(iH, static_cast<int>(n));
        break;
      }
      case 'm':
        if (n > 2) return {};
        fNumF(xTime.minute(), static_cast<int>(n));
        break;
      case 's':
        if (n > 2) return {};
        fNumF(xTime.second(), static_cast<int>(n));
        break;
      case 'z':
        fNumF(xTime.msec(), 3);
        break;
      case 'A':
      case 'a':
        if (n != 1 || i + 1 >= sFmt.size() || (sFmt[i + 1] != u'P' && sFmt[i + 1] != u'p')) return {};
        s += xTime.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
        if (c == u'a') s.chop(2), s += xTime.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
        n = 2;
        break;
      case '\'':
        // Counts both quotes: for 'de' n is 4 and two characters are copied. Without a closing
        // quote indexOf gives -1, which makes n zero or less.
        n = sFmt.indexOf(u'\'', i + 1) - i + 1;
        if (n <= 0) return {};
        s += QStringView(sFmt).mid(i + 1, n - 2);
        break;
      default:
        if (c.isLetter()) return {};
        s += QStringView(sFmt).mid(i, n);
    }
    i += n;
  }
  return s;
}
}  // namespace

QString sSqlDateTimeDisplayF(const QString& sStored) {
  QDate xDate;
  QTime xTime;
  if (!fSqlDateTimePartsF(sStored, xDate, xTime)) return sStored;
  static const QLocale xLocale = QLocale::system();
  // Must come before the formatting below, which uses the month less one as an index and so needs
  // a valid date.
  if (!xDate.isValid()) return xTime.toString(QStringLiteral("HH:mm:ss"));
  // The wall-clock time as stored: no time zone conversion is needed to show it.
  static const QString sFormat = xLocale.dateTimeFormat(QLocale::ShortFormat);
  static const QStringList asMonths = [] {
    QStringList as;
    for (int i = 1; i <= 12; ++i) as << xLocale.monthName(i, QLocale::ShortFormat);
    return as;
  }();
  const QString s = sNumericFormatF(sFormat, xDate, xTime, asMonths);
  // UTC has no clock changes, so a local time skipped in spring is still shown as stored.
  return s.isNull() ? xLocale.toString(QDateTime(xDate, xTime, Qt::UTC), sFormat) : s;
}
