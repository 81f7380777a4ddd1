// Format settings and the one formatter of the framework: Delphi-style
// patterns ("%s %d %x %.*n %.*f %-8s %0:s ...") filled from typed arguments.
// A pattern that does not fit its arguments raises EConvertError in sFormatF
// and becomes text in sFormatSafeF; nothing is ever passed to printf.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <concepts>
#include <cstdint>
#include <initializer_list>

struct TFormatSettings {
  QChar DecimalSeparator = u'.';
  QChar ThousandSeparator = u',';  // a null QChar: no grouping
  QChar DateSeparator = u'.';
  QChar TimeSeparator = u':';
  QChar ListSeparator = u';';
  QString ShortDateFormat, LongDateFormat;
  QString ShortTimeFormat, LongTimeFormat, TimeAMString, TimePMString;
  QString CurrencyString;
  int CurrencyFormat = 0;
  int CurrencyDecimals = 2;
  int NegCurrFormat = 0;
  int TwoDigitYearCenturyWindow = 50;
  QStringList ShortMonthNames, LongMonthNames;  // January first
  QStringList ShortDayNames, LongDayNames;      // Sunday first
};

// The framework's own format ("." decimals, "," thousands, dates "yyyymmdd")
// for everything the program writes and reads itself.
const TFormatSettings& xKqFormatSettings();
// The framework format with thousand separator (flag set) or without it.
const TFormatSettings& xFormatSettingsF(bool fThousandSep);
// The settings of the user's locale, for display texts.
const TFormatSettings& xSystemFormatSettingsF();

// One typed format argument.
class TFmtArg {
 public:
  enum class Kind { Int, Float, Str, Ptr };
  template <std::integral I>
  TFmtArg(I v)
      : eKind(Kind::Int),
        iVal(static_cast<int64_t>(v)),
        fUnsigned(std::unsigned_integral<I>),
        f64Bit(sizeof(I) > 4) {}
  template <std::floating_point F>
  TFmtArg(F v) : eKind(Kind::Float), dVal(static_cast<double>(v)) {}
  TFmtArg(const QString& s) : eKind(Kind::Str), sVal(s) {}
  TFmtArg(const char* s) : eKind(Kind::Str), sVal(QString::fromUtf8(s)) {}
  TFmtArg(QChar c) : eKind(Kind::Str), sVal(c) {}
  TFmtArg(const void* p) : eKind(Kind::Ptr), iVal(static_cast<int64_t>(reinterpret_cast<uintptr_t>(p))) {}

  Kind eKind;
  int64_t iVal = 0;
  bool fUnsigned = false;
  bool f64Bit = false;
  double dVal = 0;
  QString sVal;
};

using TFmtArgs = std::initializer_list<TFmtArg>;

// Formats with the given settings; raises EConvertError on a bad pattern.
QString sFormatFsF(const QString& sPattern, TFmtArgs args, const TFormatSettings& xFs);
// Formats with the system settings; a bad pattern gives the pattern, " (",
// the error message and ")".
QString sFormatSafeF(const QString& sPattern, TFmtArgs args);
QString sFormatSafeFsF(const QString& sPattern, TFmtArgs args, const TFormatSettings& xFs);

// Number texts used by the formatter and the number routines.
// Fixed with n decimals; with the thousand separator of the settings when
// fGroup is set ("%.*n") or without ("%.*f").
QString sFloatFixedFsF(double d, int iDecimals, const TFormatSettings& xFs, bool fGroup);
// The shortest text with up to iPrecision significant digits ("%g", FloatToStr).
QString sFloatGeneralFsF(double d, int iPrecision, const TFormatSettings& xFs);
