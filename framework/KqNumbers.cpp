/*
 * Turns text into numbers and back, and also formats byte sizes, hexadecimal and rectangles.
 * Parsing runs in two steps: the thousand separators are removed, then one strict parser reads the
 * rest. The parsing variants differ in the format settings they pass and in how they report bad
 * text: a false result, a default value or an exception. dStrToFloatLooseF skips the separator
 * removal and works out from the text itself which mark is the decimal one.
 */
#include "KqNumbers.h"

#include <cmath>
#include <limits>

#include "KqExceptions.h"
#include "KqStrings.h"

namespace {

// Removes the separator wherever it stands; groups of three are not checked, so with "," as
// separator "1,2,3" becomes "123". Settings without a separator leave the text as it is.
QString sWithoutSepF(const QString& s, const TFormatSettings& xFs) {
  if (xFs.ThousandSeparator.isNull()) return s;
  QString sOut = s;
  return sOut.remove(xFs.ThousandSeparator);
}

// Sign, digits, one decimal separator, an exponent; blanks around are allowed.
bool fTextToFloatF(const QString& sIn, double& d, const TFormatSettings& xFs) {
  const QString s = sIn.trimmed();
  if (s.isEmpty()) return false;
  QString sC;
  sC.reserve(s.size());
  for (QChar c : s) {
    if (c == xFs.DecimalSeparator)
      sC += u'.';
    else if (c == u'.' && xFs.DecimalSeparator != u'.')
      return false;
    else
      sC += c;
  }
  bool fOk = false;
  const double v = sC.toDouble(&fOk);
  if (!fOk) return false;
  // d is written only on success; the caller's value survives a failed parse.
  d = v;
  return true;
}

[[noreturn]] void ConvertErrorP(const QString& s) {
  throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
}

}  // namespace

// 2.5 gives 2 and 3.5 gives 4. The range is tested on the rounded value, because casting a double
// that does not fit the target type is undefined.
int64_t Round(double d) {
  const double r = std::nearbyint(d);  // the default rounding mode rounds half to even
  // 2^63 itself is beyond the range: only below it does the conversion hold.
  constexpr double dEnd = 9223372036854775808.0;
  // NaN compares false with both limits and would reach the cast, so it leaves first.
  if (std::isnan(r)) return 0;
  if (r >= dEnd) return std::numeric_limits<int64_t>::max();
  // -2^63 itself fits the type, so only values below it are cut to the minimum.
  if (r < -dEnd) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

// A double carries 15 decimal digits reliably; more would show binary remainders, and 0.1 would no
// longer read "0.1".
QString sFloatF(double d) {
  return sFloatGeneralFsF(d, 15, xKqFormatSettings());
}

bool fTryStrToFloatFsF(const QString& s, double& d, const TFormatSettings& xFs) {
  return fTextToFloatF(sWithoutSepF(s, xFs), d, xFs);
}

double dStrToFloatFsF(const QString& s, const TFormatSettings& xFs) {
  double d = 0;
  // The message quotes the text as the caller gave it, thousand separators included.
  if (!fTryStrToFloatFsF(s, d, xFs)) ConvertErrorP(s);
  return d;
}

double dStrToFloatF(const QString& s) {
  return dStrToFloatFsF(s, xKqFormatSettings());
}

bool fTryStrToFloatF(const QString& s, double& d) {
  return fTryStrToFloatFsF(s, d, xKqFormatSettings());
}

double dStrToFloatDefF(const QString& s, double dDefault) {
  double d = 0;
  return fTryStrToFloatF(s, d) ? d : dDefault;
}

bool fTryStrToFloatSysF(const QString& s, double& d) {
  return fTryStrToFloatFsF(s, d, xSystemFormatSettingsF());
}

double dStrToFloatSysDefF(const QString& s, double dDefault) {
  double d = 0;
  return fTryStrToFloatSysF(s, d) ? d : dDefault;
}

// Empty or blank text is no number, while grouped digits are, since the separators go before the
// parse.
bool fIsNumberF(const QString& s) {
  double d = 0;
  return fTryStrToFloatSysF(s, d);
}

QString sFloatThousandsF(double d, int n) {
  return sFloatFixedFsF(d, n, xKqFormatSettings(), true);
}

QString sFloatFixedF(double d, int n) {
  return sFloatFixedFsF(d, n, xKqFormatSettings(), false);
}

// A negative number of decimals (large numbers) counts as 0.
QString sFloatDigitsFsF(double d, const TFormatSettings& xFs, int n) {
  // The logarithm estimates the digits before the decimal separator. For 1234.5 and n = 6 it is
  // 3.09, so Round(2.91) gives 3 decimals, and "1,234.500" is shortened to "1,234.5". Below 1 the
  // logarithm is negative and counts as 0, which leaves n decimals. Zero and non-finite values
  // have no usable logarithm.
  const double dLog = std::isfinite(d) && d != 0 ? std::log10(std::fabs(d)) : 0;
  const int iDec = static_cast<int>(std::max<int64_t>(0, Round(n - std::max(0.0, dLog))));
  QString s = sFloatFixedFsF(d, iDec, xFs, true);
  // Without a decimal separator the zeros at the end belong to the integer part: "100" must not
  // become "1".
  if (s.contains(xFs.DecimalSeparator)) {
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(xFs.DecimalSeparator)) s.chop(1);
  }
  return s.isEmpty() ? QStringLiteral("0") : s;
}

QString sFloatDigitsF(double d, int n) {
  return sFloatDigitsFsF(d, xSystemFormatSettingsF(), n);
}

double dStrToFloatLooseF(const QString& sIn, bool fComma) {
  QString s = sIn.trimmed();
  if (s.isEmpty()) return 0;
  // One separator at the end is dropped, so "12," reads as 12. A text that was only "," is empty
  // afterwards and raises, unlike an empty input, which gives 0.
  if (s.endsWith(u',') || s.endsWith(u'.')) s.chop(1);
  const qsizetype iComma = s.count(u','), iDot = s.count(u'.');
  if (iComma > 0 && iDot > 0) {
    // With both marks present, the one that comes first groups the thousands: "1,234.5" and
    // "1.234,5" both become "1234.5".
    if (s.indexOf(u',') < s.indexOf(u'.')) {
      s.remove(u',');
    } else {
      s.remove(u'.');
      s.replace(u',', u'.');
    }
  } else if (iComma > 1) {
    // A decimal mark stands once, so several commas can only be grouping: "1,234,567" becomes
    // "1234567".
    s.remove(u',');
  } else if (iDot > 1) {
    s.remove(u'.');
  } else if (iComma == 1) {
    const qsizetype i = s.indexOf(u',');
    // A single comma is ambiguous. Followed by exactly three characters it is taken as grouping,
    // "1,234" giving 1234, unless fComma asks for the decimal reading, 1.234. A single dot is left
    // alone as the decimal mark.
    if (!fComma && s.size() - i - 1 == 3)
      s.remove(i, 1);
    else
      s.replace(u',', u'.');
  }
  double d = 0;
  // The text uses "." for decimals by now, so this call relies on the framework format having "."
  // as its decimal separator.
  if (!fTextToFloatF(s, d, xKqFormatSettings())) ConvertErrorP(sIn);
  return d;
}

QString sByteSizeF(int64_t n, bool fKb) {
  if (n < 1024 && !fKb) return QString::number(n) + QStringLiteral(" Byte");
  if (n >= 1048576)
    return sFloatFixedFsF(n / 1048576.0, 1, xSystemFormatSettingsF(), true) + QStringLiteral(" MB");
  // Whole kilobytes, rounded down but at least 1: 2047 gives "1 kB", and so does 0 when fKb is
  // set.
  return QString::number(std::max<int64_t>(1, n / 1024)) + QStringLiteral(" kB");
}

QString sHexF(uint64_t i) {
  return i == 0 ? QString() : QString::number(i, 16).toUpper();
}

QString sBytesToHexF(const QByteArray& xBytes, int iCount) {
  QString s;
  // iCount is an upper limit; a shorter array ends the loop earlier. The bytes are taken as
  // unsigned so that those from 0x80 on do not turn negative.
  for (int i = 0; i < iCount && i < xBytes.size(); ++i)
    s += QString::number(static_cast<unsigned char>(xBytes.at(i)), 16).toUpper().rightJustified(2, u'0') +
         u' ';
  return s;
}

QString sRectToStrF(const TRect& r) {
  return QStringLiteral("(%1,%2,%3,%4)").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

TRect xStrToRectF(const QString& sIn) {
  QString s = sIn.trimmed();
  s.remove(u'(');
  s.remove(u')');
  const QStringList xParts = s.split(u',');
  // A missing part arrives as empty text, which toInt() refuses just like bad text, so both end in
  // the default: "(10,x,,40)" gives 10, 0, 200, 40.
  auto part = [&](int i, int iDefault) {
    bool fOk = false;
    const int v = sItemOrEmptyF(xParts, i).trimmed().toInt(&fOk);
    return fOk ? v : iDefault;
  };
  return {part(0, 0), part(1, 0), part(2, 200), part(3, 0)};
}

// Width and height each grow by 2n: (0,0,10,10) with n = 3 becomes (-3,-3,13,13). A negative n
// shrinks the rectangle.
TRect xRectInflateF(const TRect& r, int n) {
  return {r.Left - n, r.Top - n, r.Right + n, r.Bottom + n};
}
