/*
 * Turns header and point records into checks, counts, dates and display texts. The functions keep
 * no state and leave the records unchanged; some log a value they cannot use. The coordinate texts
 * share one path: iDecimalsF derives the decimals from an axis' scale factor, sFormatXyzScaleF
 * applies them per axis, and sFixedF does the number formatting. Maximum, minimum and range differ
 * only in the small function they pass to sVecTextF.
 */
#include "LasRecords.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "KqConsole.h"
#include "KqFormat.h"
#include "KqNumbers.h"
#include "KqStrings.h"
#include "KqVclGr32.h"

namespace {

QString sFixedF(double d, int iDecimals, bool fThousand) {
  return sFloatFixedFsF(d, iDecimals, xKqFormatSettings(), fThousand);
}

// The header fields may fill all 32 bytes without a closing zero, so the length is bounded instead
// of relying on a terminator.
QString sChars32F(const char* p) {
  return QString::fromLatin1(p, static_cast<qsizetype>(strnlen(p, 32)));
}

// xValueF picks or computes one value from an axis' maximum and minimum and is applied to x, y and
// z in turn. It is a plain function pointer, so only lambdas without captures fit.
QString sVecTextF(const Tvennik_header& x, bool fThousand, double (*xValueF)(double dMax, double dMin)) {
  return sFormatXyzScaleF(x, xValueF(x.max_x, x.min_x), xValueF(x.max_y, x.min_y), xValueF(x.max_z, x.min_z), u' ',
                          fThousand);
}

}  // namespace

bool fInitializedF(const Tvennik_header& x) {
  return x.point_data_format != 0;
}

bool fScaleValidF(const Tvennik_header& x) {
  return x.x_scale_factor != 0 && x.y_scale_factor != 0 && x.z_scale_factor != 0;
}

int iPointFormatSizeF(uint8_t bFormat) {
  // The index is the point format: format 3 needs 34 bytes. The comparison below keeps formats
  // from 11 up out of the table.
  static constexpr int aiSize[] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
  return bFormat < std::size(aiSize) ? aiSize[bFormat] : 0;
}

bool fRecordLengthValidF(const Tvennik_header& x) {
  // Format 3 passes with 34 or 38 bytes and fails with 33. An unknown format has size 0 and so
  // passes with any length; this check does not reject it.
  return x.point_data_record_length >= iPointFormatSizeF(x.point_data_format);
}

bool fBoundsMapF(const Tvennik_header& x) {
  // The comparison is negated on purpose: NaN fails every comparison, so it is rejected here along
  // with infinities, which a plain "greater than" test would let through.
  for (const double d : {x.min_x, x.min_y, x.min_z, x.max_x, x.max_y, x.max_z})
    if (!(std::fabs(d) <= dMapValueMax)) return false;
  return true;
}

bool fValidF(const Tvennik_header& x) {
  // A file whose points all share one height has a z extent of 0 and therefore counts as not
  // valid.
  return fScaleValidF(x) && x.max_x - x.min_x != 0 && x.max_y - x.min_y != 0 && x.max_z - x.min_z != 0;
}

TVector3f xRangeF(const Tvennik_header& x) {
  // Subtracts in double and narrows afterwards. Near 5,400,000 a float has steps of 0.5, so
  // narrowing the bounds first would lose the fine part of the range.
  return {static_cast<float>(x.max_x - x.min_x), static_cast<float>(x.max_y - x.min_y),
          static_cast<float>(x.max_z - x.min_z)};
}

TVector3f xScaleVecF(const Tvennik_header& x) {
  return {static_cast<float>(x.x_scale_factor), static_cast<float>(x.y_scale_factor),
          static_cast<float>(x.z_scale_factor)};
}

bool fVersion14F(const Tvennik_header& x) {
  return x.version_major == 1 && x.version_minor == 4;
}

int iDecimalsF(double dScale) {
  // The logarithm of a scale that is not a positive finite number has no use as a decimal count.
  if (!(dScale > 0) || !std::isfinite(dScale) || dScale > 1) return 0;
  // A scale of 0.01 has the logarithm -2 and gives 2 decimals; 0.025 has about -1.6 and is rounded
  // up to 2. Scales above 1 have returned already, since the absolute value would turn 100 into 2
  // decimals.
  return static_cast<int>(std::ceil(std::fabs(std::log10(dScale))));
}

int iDecimalsXF(const Tvennik_header& x) {
  return iDecimalsF(x.x_scale_factor);
}

int iDecimalsYF(const Tvennik_header& x) {
  return iDecimalsF(x.y_scale_factor);
}

int iDecimalsZF(const Tvennik_header& x) {
  return iDecimalsF(x.z_scale_factor);
}

uint64_t iPointCntF(const Tvennik_header& x) {
  return x.extended_number_of_point_records != 0 ? x.extended_number_of_point_records : x.number_of_point_records;
}

QString sPointCntF(const Tvennik_header& x, bool fThousand) {
  // The double holds counts up to 2^53 exactly.
  return sFixedF(static_cast<double>(iPointCntF(x)), 0, fThousand);
}

QString sGuidF(const Tvennik_header& x) {
  // The first two of these eight bytes form the fourth group and the other six the last. The
  // precision in the format pads with zeros, so 0x1F in a four-digit group becomes 001F.
  const uint8_t* b = x.project_ID_GUID_data_4;
  return sFormatFsF(QStringLiteral("%.8X-%.4X-%.4X-%.2X%.2X-%.2X%.2X%.2X%.2X%.2X%.2X"),
                    {x.project_ID_GUID_data_1, x.project_ID_GUID_data_2, x.project_ID_GUID_data_3, b[0], b[1], b[2],
                     b[3], b[4], b[5], b[6], b[7]},
                    xKqFormatSettings());
}

QString sOffsetF(const Tvennik_header& x, bool fThousand) {
  // Offsets are formatted with the fixed digit argument 3 on each axis, whatever the scale factors
  // are.
  const TFormatSettings& xFs = xFormatSettingsF(fThousand);
  return sFloatDigitsFsF(x.x_offset, xFs, 3) + u' ' + sFloatDigitsFsF(x.y_offset, xFs, 3) + u' ' +
         sFloatDigitsFsF(x.z_offset, xFs, 3);
}

QString sFormatXDF(const Tvennik_header& x, double d, int iExtra) {
  // With a scale of 0.01 and iExtra 1 the text has 3 decimals.
  return sFixedF(d, iDecimalsXF(x) + iExtra, true);
}

QString sFormatYDF(const Tvennik_header& x, double d, int iExtra) {
  return sFixedF(d, iDecimalsYF(x) + iExtra, true);
}

QString sFormatZDF(const Tvennik_header& x, double d, int iExtra) {
  return sFixedF(d, iDecimalsZF(x) + iExtra, true);
}

QString sFormatXyzScaleF(const Tvennik_header& x, double dX, double dY, double dZ, QChar cSep, bool fThousand) {
  return sFixedF(dX, iDecimalsXF(x), fThousand) + cSep + sFixedF(dY, iDecimalsYF(x), fThousand) + cSep +
         sFixedF(dZ, iDecimalsZF(x), fThousand);
}

QString sFormatXyzvScaleF(const Tvennik_header& x, const TVector3d& v, QChar cSep, bool fThousand) {
  return sFormatXyzScaleF(x, v.X, v.Y, v.Z, cSep, fThousand);
}

QString sFormatXyzScaledF(double dX, double dY, double dZ) {
  // Takes the decimals from the value itself, not from a header: 0.001 gets 3, 12.5 has the
  // rounded logarithm 1 and gets 4 - 1 = 3, and 20000 has 4 and gets none. Zero returns early
  // because it has no logarithm.
  auto iDecF = [](double d) {
    if (d == 0) return 0;
    const double dLog = std::log10(std::fabs(d));
    // Reached with a NaN or infinite value; converting such a logarithm to int would be undefined.
    if (!std::isfinite(dLog)) {
      LogP(QStringLiteral("scale: no logarithm of ") + sFloatF(d), ltError);
      return 0;
    }
    const int r = static_cast<int>(Round(dLog));
    if (r < 0) return -r;
    return r <= 4 ? 4 - r : 0;
  };
  return sFixedF(dX, iDecF(dX), true) + u' ' + sFixedF(dY, iDecF(dY), true) + u' ' + sFixedF(dZ, iDecF(dZ), true);
}

QString sScaleFactorF(const Tvennik_header& x) {
  return sFormatXyzScaleF(x, x.x_scale_factor, x.y_scale_factor, x.z_scale_factor, u' ', true);
}

QString sMaxXyzF(const Tvennik_header& x, bool fThousand) {
  return sVecTextF(x, fThousand, [](double dMax, double) { return dMax; });
}

QString sMinXyzF(const Tvennik_header& x, bool fThousand) {
  return sVecTextF(x, fThousand, [](double, double dMin) { return dMin; });
}

QString sRangeXyzF(const Tvennik_header& x, bool fThousand) {
  return sVecTextF(x, fThousand, [](double dMax, double dMin) { return dMax - dMin; });
}

int iDigitsMaxF(const Tvennik_header& x) {
  // Adds the largest decimal count and one place for the decimal point to the longer of the two
  // complete xyz texts. With 2 decimals and "1,000.00 2,000.00 50.00" as the longer text, that is
  // 2 + 1 + 23 = 26.
  const int iDec = std::max({iDecimalsXF(x), iDecimalsYF(x), iDecimalsZF(x)});
  return iDec + (iDec > 0 ? 1 : 0) +
         static_cast<int>(std::max(sMaxXyzF(x, true).size(), sMinXyzF(x, true).size()));
}

QString sNumberOfPointsByReturnF(const Tvennik_header& x) {
  QStringList as;
  for (uint32_t i : x.number_of_points_by_return) as << QString::number(i);
  return as.join(u' ');
}

QString sVerF(const Tvennik_header& x) {
  return QStringLiteral("LAS ") + QString::number(x.version_major) + u'.' + QString::number(x.version_minor);
}

TDateTime xDateF(const Tvennik_header& x) {
  if (x.file_creation_year == 0) {
    LogP(sTranslateF(QStringLiteral("Kein Datum in Datei")), ltWarning);
    return 0;
  }
  const QDate xJan1(x.file_creation_year, 1, 1);
  // The upper limit keeps the year to four digits.
  if (!xJan1.isValid() || x.file_creation_year > 9999) {
    LogP(sFormatSafeF(QStringLiteral("Decode LAS date invalid year=[%u]"), {x.file_creation_year}), ltError);
    return 0;
  }
  // A TDateTime counts days from 30 December 1899, and the header's day of the year starts at 1,
  // hence the - 1. Year 2020 and day 32 give 43831 + 32 - 1 = 43862, which is 1 February 2020.
  return static_cast<TDateTime>(QDate(1899, 12, 30).daysTo(xJan1) + x.file_creation_day - 1);
}

QString sDateExF(const Tvennik_header& x) {
  QString s = QString::number(x.file_creation_year) + u'/' + QString::number(x.file_creation_day);
  // xDateF returns 0 when there is no usable date, and then the raw year and day stand alone. Year
  // 2020 and day 32 give "2020/32 (20200201)".
  const TDateTime xDt = xDateF(x);
  if (xDt != 0) s += QStringLiteral(" (") + sDateCompactF(xDt) + u')';
  return s;
}

QString sSystemIdentifierF(const Tvennik_header& x) {
  return sChars32F(x.system_identifier);
}

QString sGeneratingSoftwareF(const Tvennik_header& x) {
  return sChars32F(x.generating_software);
}

QString sHeaderSummaryF(const Tvennik_header& x) {
  QString s = sVerF(x) + u'|' + QString::number(x.point_data_format);
  if (x.number_of_extended_variable_length_records != 0)
    s += QStringLiteral("|vlr-cnt=") + QString::number(x.number_of_extended_variable_length_records);
  return s + u'|' + QString::number(iPointCntF(x)) + QStringLiteral(" points");
}

QString sXyztF(const Tvennik_point& x) {
  // Fifteen significant digits keep microseconds for a time with nine digits before the point.
  return QString::number(x.X) + u' ' + QString::number(x.Y) + u' ' + QString::number(x.Z) + u' ' +
         sFloatGeneralFsF(x.gps_time, 15, xKqFormatSettings());
}

QString TLasPnt::sPointInfoF() const {
  const QString sCrLf = QStringLiteral("\r\n");
  auto sBitF = [](bool f) { return f ? QStringLiteral("1") : QStringLiteral("0"); };
  // QString::number widens the 8-bit fields to int, so they print as numbers and not as
  // characters. The coordinates and the overlap flag have no line in this text.
  return QStringLiteral("rgb: ") + sColor32HexF(xColor32, QStringLiteral(" ")) + sCrLf +
         QStringLiteral("intensity: ") + QString::number(bIntensity) + sCrLf + QStringLiteral("class: ") +
         QString::number(bClassification) + sCrLf + QStringLiteral("return: ") + QString::number(bReturnNumberF()) +
         u'/' + QString::number(bNumberOfReturns()) + sCrLf + QStringLiteral("scanangle: ") +
         QString::number(bScanAngle) + sCrLf + QStringLiteral("scandir: ") + sBitF(fScanDirection()) + sCrLf +
         QStringLiteral("edge: ") + sBitF(fEdgeOfFlightLine()) + sCrLf + QStringLiteral("syn: ") +
         sBitF(fSynthetic()) + sCrLf + QStringLiteral("keypnt: ") + sBitF(fKeypoint()) + sCrLf +
         QStringLiteral("withheld: ") + sBitF(fWithheld()) + sCrLf + QStringLiteral("user: ") +
         QString::number(bUserData) + sCrLf + QStringLiteral("pntsrc: ") + QString::number(iPointSource) + sCrLf;
}
