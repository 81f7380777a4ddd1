/*
 * Formats numbers and Delphi-style patterns by a TFormatSettings: a fixed one with German names,
 * its variant without thousands separator, or one read from the system locale. sFormatFsF walks
 * the pattern, takes arguments in turn and passes floating-point types to the sFloat functions,
 * which put the separators in themselves. Errors in a pattern are thrown as EConvertError; the
 * sFormatSafe functions turn them into text.
 */
#include "KqFormat.h"

#include <QLocale>
#include <cmath>
#include <vector>

#include "KqExceptions.h"

namespace {

TFormatSettings MakeKqSettings() {
  TFormatSettings x;
  x.DecimalSeparator = u'.';
  x.ThousandSeparator = u',';
  x.DateSeparator = u'.';
  x.TimeSeparator = u':';
  x.ListSeparator = u';';
  x.ShortDateFormat = x.LongDateFormat = QStringLiteral("yyyymmdd");
  x.CurrencyString = QStringLiteral("€");
  // Number, space, symbol: the default branch of "%m" in sFormatFsF.
  x.CurrencyFormat = 3;
  x.CurrencyDecimals = 2;
  x.NegCurrFormat = 8;
  x.TwoDigitYearCenturyWindow = 50;
  x.ShortMonthNames = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  x.LongMonthNames = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                      "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  x.ShortDayNames = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
  x.LongDayNames = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
  return x;
}

TFormatSettings MakeSystemSettings() {
  const QLocale xLoc = QLocale::system();
  TFormatSettings x;
  const QString sDec = xLoc.decimalPoint(), sGrp = xLoc.groupSeparator();
  x.DecimalSeparator = sDec.isEmpty() ? QChar(u'.') : sDec.at(0);
  // A null separator makes sGroupF leave the digits ungrouped.
  x.ThousandSeparator = sGrp.isEmpty() ? QChar() : sGrp.at(0);
  x.ShortDateFormat = xLoc.dateFormat(QLocale::ShortFormat);
  x.LongDateFormat = xLoc.dateFormat(QLocale::LongFormat);
  x.ShortTimeFormat = xLoc.timeFormat(QLocale::ShortFormat);
  x.LongTimeFormat = xLoc.timeFormat(QLocale::LongFormat);
  x.TimeAMString = xLoc.amText();
  x.TimePMString = xLoc.pmText();
  x.CurrencyString = xLoc.currencySymbol();
  for (int i = 1; i <= 12; ++i) {
    x.ShortMonthNames << xLoc.monthName(i, QLocale::ShortFormat);
    x.LongMonthNames << xLoc.monthName(i, QLocale::LongFormat);
  }
  for (int i = 0; i < 7; ++i) {  // Qt counts Monday 1 .. Sunday 7
    // Index 0 is Sunday, as in the fixed day names of MakeKqSettings.
    const int iQt = i == 0 ? 7 : i;
    x.ShortDayNames << xLoc.dayName(iQt, QLocale::ShortFormat);
    x.LongDayNames << xLoc.dayName(iQt, QLocale::LongFormat);
  }
  return x;
}

QString sNonFiniteF(double d) {
  if (std::isnan(d)) return QStringLiteral("NAN");
  return d < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// "1234567" -> "1,234,567"
QString sGroupF(const QString& sDigits, QChar cSep) {
  // Expects bare digits; a sign would be counted as one, so callers take it off first.
  if (cSep.isNull() || sDigits.size() <= 3) return sDigits;
  QString s;
  s.reserve(sDigits.size() + sDigits.size() / 3);
  const qsizetype n = sDigits.size();
  for (qsizetype i = 0; i < n; ++i) {
    // A separator goes where the digits left are a multiple of 3: with 7 digits before index 1 (6
    // left) and index 4 (3 left). The test for i > 0 keeps "123456" from starting with one.
    if (i > 0 && (n - i) % 3 == 0) s += cSep;
    s += sDigits.at(i);
  }
  return s;
}

// Scientific text: "-d.dddE+ddd" with iDigits significant digits.
QString sFloatExpF(double d, int iDigits, const TFormatSettings& xFs) {
  if (!std::isfinite(d)) return sNonFiniteF(d);
  // Qt counts the digits after the point, hence one less. 1234.5 with 3 digits gives "1.23e+03",
  // which becomes "1.23E+003" below.
  QString s = QString::number(d, 'e', std::max(0, iDigits - 1));
  const qsizetype iE = s.indexOf(u'e');
  QString sMant = s.left(iE), sExp = s.mid(iE + 1);
  const QChar cSign = sExp.at(0);
  sExp = sExp.mid(1);
  while (sExp.size() < 3) sExp.prepend(u'0');
  sMant.replace(u'.', xFs.DecimalSeparator);
  return sMant + u'E' + (cSign == u'-' ? u'-' : u'+') + sExp;
}

[[noreturn]] void FormatErrorP(const QString& sPattern) {
  // Built with arg() rather than this file's own formatter, so reporting a bad pattern cannot fail
  // on a pattern again.
  throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(sPattern));
}

}  // namespace

const TFormatSettings& xKqFormatSettings() {
  static const TFormatSettings x = MakeKqSettings();
  return x;
}

const TFormatSettings& xFormatSettingsF(bool fThousandSep) {
  // Grouping is switched off by the null separator alone, so "%n" with these settings gives plain
  // digits.
  static const TFormatSettings xNoSep = [] {
    TFormatSettings x = xKqFormatSettings();
    x.ThousandSeparator = QChar();
    return x;
  }();
  return fThousandSep ? xKqFormatSettings() : xNoSep;
}

const TFormatSettings& xSystemFormatSettingsF() {
  // Read once at the first call; a later change of the system locale is not seen.
  static const TFormatSettings x = MakeSystemSettings();
  return x;
}

QString sFloatFixedFsF(double d, int iDecimals, const TFormatSettings& xFs, bool fGroup) {
  if (!std::isfinite(d)) return sNonFiniteF(d);
  iDecimals = std::clamp(iDecimals, 0, 18);
  QString s = QString::number(d, 'f', iDecimals);
  const bool fNeg = s.startsWith(u'-');
  // The sign comes off so that grouping sees digits only, and goes back once the rounded digits
  // are known: -1234.5 with 2 decimals becomes "-1,234.50", but -0.004 becomes "0.00".
  if (fNeg) s.remove(0, 1);
  const qsizetype iDot = s.indexOf(u'.');
  QString sInt = iDot < 0 ? s : s.left(iDot);
  const QString sFrac = iDot < 0 ? QString() : s.mid(iDot + 1);
  if (fGroup) sInt = sGroupF(sInt, xFs.ThousandSeparator);
  QString sOut = sInt;
  if (!sFrac.isEmpty()) sOut += xFs.DecimalSeparator + sFrac;
  // "-0.00" is shown without its sign, as the value rounds to zero
  const bool fAllZero =
      std::all_of(sOut.begin(), sOut.end(), [](QChar c) { return !c.isDigit() || c == u'0'; });
  return fNeg && !fAllZero ? u'-' + sOut : sOut;
}

QString sFloatGeneralFsF(double d, int iPrecision, const TFormatSettings& xFs) {
  if (!std::isfinite(d)) return sNonFiniteF(d);
  // Zero would otherwise fall under the small-value limit below and come out as "0E0".
  if (d == 0) return QStringLiteral("0");
  iPrecision = std::clamp(iPrecision, 1, 18);
  // The exponent is taken after rounding, so a carry is already in it: 9.99 with 2 digits gives
  // "1.0e+01" and ends as "10".
  const QString s = QString::number(std::fabs(d), 'e', iPrecision - 1);
  const qsizetype iE = s.indexOf(u'e');
  QString sDigits = s.left(iE);
  sDigits.remove(u'.');
  const int iExp = s.mid(iE + 1).toInt();
  while (sDigits.size() > 1 && sDigits.endsWith(u'0')) sDigits.chop(1);
  QString sOut;
  // With 15 digits: 1e15 gives "1E15" and 0.000001 gives "1E-6" here; 0.0012 (digits "12",
  // exponent -3) gives "0.0012", 120 gets its zero back, and 1234.5 is split after exponent + 1 =
  // 4 digits.
  if (iExp >= iPrecision || std::fabs(d) < 0.00001) {
    sOut = sDigits.left(1);
    if (sDigits.size() > 1) sOut += xFs.DecimalSeparator + sDigits.mid(1);
    sOut += u'E' + (iExp < 0 ? QStringLiteral("-") : QString()) + QString::number(std::abs(iExp));
  } else if (iExp < 0) {
    sOut = u'0' + QString(xFs.DecimalSeparator) + QString(-iExp - 1, u'0') + sDigits;
  } else if (sDigits.size() <= iExp + 1) {
    sOut = sDigits + QString(iExp + 1 - sDigits.size(), u'0');
  } else {
    sOut = sDigits.left(iExp + 1) + xFs.DecimalSeparator + sDigits.mid(iExp + 1);
  }
  return d < 0 ? u'-' + sOut : sOut;
}

QString sFormatFsF(const QString& sPattern, TFmtArgs args, const TFormatSettings& xFs) {
  const std::vector<TFmtArg> xArgs(args);
  QString sOut;
  qsizetype iArg = 0;
  const qsizetype n = sPattern.size();
  auto nextArg = [&]() -> const TFmtArg& {
    if (iArg < 0 || iArg >= static_cast<qsizetype>(xArgs.size()))
      throw EConvertError(QStringLiteral("No argument for format '%1'").arg(sPattern));
    // Moves on from wherever the last index put it: after "%1:s" a plain "%s" takes argument 2.
    return xArgs[static_cast<size_t>(iArg++)];
  };
  auto readNum = [&](qsizetype& i, int& iVal) -> bool {  // digits or "*"
    if (i < n && sPattern.at(i) == u'*') {
      const TFmtArg& a = nextArg();
      if (a.eKind != TFmtArg::Kind::Int) FormatErrorP(sPattern);
      // The limit bounds the padding a pattern can ask for. A negative width pads nothing, and a
      // negative precision counts as not given.
      iVal = static_cast<int>(std::clamp<int64_t>(a.iVal, -100000, 100000));
      ++i;
      return true;
    }
    if (i >= n || !sPattern.at(i).isDigit()) return false;
    int64_t v = 0;
    while (i < n && sPattern.at(i).isDigit()) {
      // Capped at each digit, so a long run of digits cannot overflow.
      v = std::min<int64_t>(v * 10 + sPattern.at(i).digitValue(), 100000);
      ++i;
    }
    iVal = static_cast<int>(v);
    return true;
  };

  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = sPattern.at(i);
    if (c != u'%') {
      sOut += c;
      continue;
    }
    if (++i >= n) FormatErrorP(sPattern);
    if (sPattern.at(i) == u'%') {
      sOut += u'%';
      continue;
    }
    // %[index:][-][width][.prec]type
    int iWidth = -1, iPrec = -1, iNum = 0;
    bool fLeft = false;
    // Leading digits may be an index or a width, so they are read ahead with j. Only a colon makes
    // them an index; otherwise i has not moved and they are read again as the width: "%1:5d" is
    // index 1, width 5, while "%5d" is width 5. A "*" is kept out, as reading it would use up an
    // argument.
    if (sPattern.at(i).isDigit()) {
      qsizetype j = i;
      readNum(j, iNum);
      if (j < n && sPattern.at(j) == u':') {
        iArg = iNum;
        i = j + 1;
      }
    }
    if (i < n && sPattern.at(i) == u'-') {
      fLeft = true;
      ++i;
    }
    // A "*" takes its argument before the value does: "%*.*f" with 8, 2 and 3.14159 gives "3.14"
    // padded to 8 characters.
    if (readNum(i, iNum)) iWidth = iNum;
    if (i < n && sPattern.at(i) == u'.') {
      ++i;
      // A point without digits means precision 0, not the default.
      if (!readNum(i, iNum)) iNum = 0;
      iPrec = iNum;
    }
    if (i >= n) FormatErrorP(sPattern);
    const QChar cType = sPattern.at(i).toLower();
    const TFmtArg& a = nextArg();
    const bool fNumber = a.eKind == TFmtArg::Kind::Int || a.eKind == TFmtArg::Kind::Float;
    // Means nothing for text and pointers; the number types check fNumber before using it.
    const double d = a.eKind == TFmtArg::Kind::Float ? a.dVal : static_cast<double>(a.iVal);
    QString s;
    switch (cType.unicode()) {
      case u'd':
      case u'u': {
        if (a.eKind != TFmtArg::Kind::Int) FormatErrorP(sPattern);
        const bool fNeg = cType == u'd' && !a.fUnsigned && a.iVal < 0;
        uint64_t v = static_cast<uint64_t>(a.iVal);
        // Negating as unsigned also works for the smallest 64-bit value, whose magnitude does not
        // fit a signed one. For "%u" a 32-bit -1 is cut to its own width and gives 4294967295, not
        // a 64-bit number.
        if (fNeg)
          v = 0 - v;
        else if (cType == u'u' && !a.f64Bit)
          v &= 0xFFFFFFFFu;
        s = QString::number(v);
        // Zeros go in before the sign, so "%.4d" with -7 gives "-0007".
        if (iPrec > s.size()) s.prepend(QString(iPrec - s.size(), u'0'));
        if (fNeg) s.prepend(u'-');
        break;
      }
      case u'x': {
        if (a.eKind != TFmtArg::Kind::Int) FormatErrorP(sPattern);
        uint64_t v = static_cast<uint64_t>(a.iVal);
        // Drops the sign extension: a 32-bit -1 gives "FFFFFFFF", not 16 digits.
        if (!a.f64Bit) v &= 0xFFFFFFFFu;
        s = QString::number(v, 16).toUpper();
        if (iPrec > s.size()) s.prepend(QString(iPrec - s.size(), u'0'));
        break;
      }
      case u'f':
      case u'n':
        if (!fNumber) FormatErrorP(sPattern);
        s = sFloatFixedFsF(d, iPrec < 0 ? 2 : iPrec, xFs, cType == u'n');
        break;
      case u'm': {
        if (!fNumber) FormatErrorP(sPattern);
        // Formatted without sign, as the "-" belongs before a leading symbol too: -5 with
        // CurrencyFormat 0 and "€" gives "-€5.00".
        const QString sNum =
            sFloatFixedFsF(std::fabs(d), iPrec < 0 ? xFs.CurrencyDecimals : iPrec, xFs, true);
        const QString sCur = xFs.CurrencyString;
        switch (xFs.CurrencyFormat) {
          case 0:
            s = sCur + sNum;
            break;
          case 1:
            s = sNum + sCur;
            break;
          case 2:
            s = sCur + u' ' + sNum;
            break;
          default:
            s = sNum + u' ' + sCur;
            break;
        }
        if (d < 0) s.prepend(u'-');
        break;
      }
      case u'e':
        if (!fNumber) FormatErrorP(sPattern);
        s = sFloatExpF(d, iPrec < 0 ? 15 : iPrec, xFs);
        break;
      case u'g':
        if (!fNumber) FormatErrorP(sPattern);
        s = sFloatGeneralFsF(d, iPrec < 0 ? 15 : iPrec, xFs);
        break;
      case u's':
        if (a.eKind != TFmtArg::Kind::Str) FormatErrorP(sPattern);
        // For text the precision is a maximum length: "%.3s" with "abcdef" gives "abc".
        s = iPrec >= 0 ? a.sVal.left(iPrec) : a.sVal;
        break;
      case u'p':
        if (a.eKind != TFmtArg::Kind::Ptr) FormatErrorP(sPattern);
        s = QString::number(static_cast<uint64_t>(a.iVal), 16).toUpper().rightJustified(16, u'0');
        break;
      default:
        FormatErrorP(sPattern);
    }
    // The width is a minimum; longer text is not cut.
    if (iWidth > s.size()) s = fLeft ? s.leftJustified(iWidth, u' ') : s.rightJustified(iWidth, u' ');
    sOut += s;
  }
  return sOut;
}

QString sFormatSafeFsF(const QString& sPattern, TFmtArgs args, const TFormatSettings& xFs) {
  try {
    return sFormatFsF(sPattern, args, xFs);
  } catch (const Exception& e) {
    // Keeps a bad pattern readable where a throw would hide the message being built, as in a log
    // line or an exception's constructor. "%d" with a text argument gives "%d (Format '%d' invalid
    // or incompatible with argument)".
    return sPattern + QStringLiteral(" (") + e.Message() + u')';
  }
}

QString sFormatSafeF(const QString& sPattern, TFmtArgs args) {
  // Numbers in these messages follow the user's locale, not the fixed settings.
  return sFormatSafeFsF(sPattern, args, xSystemFormatSettingsF());
}
