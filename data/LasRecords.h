// Tavenor's operations on the compression library's header and point
// records (texts for the information view and the pick panel, decimals,
// counts, colour unpacking) and the compact in-memory point TLasPnt into
// which every library point is converted.
#pragma once

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Color32.h"
#include "KqDates.h"
#include "Vector3d.h"
#include "Vector3f.h"
#include "vennik_api.h"

// --- header operations (they read the record only) ---

// A point format is set.
bool fInitializedF(const Tvennik_header& x);
// No scale factor is 0.
bool fScaleValidF(const Tvennik_header& x);
// The bytes of a point format's own fields; 0 for a format that does not exist.
int iPointFormatSizeF(uint8_t bFormat);
// The point records hold their format's fields (extra bytes may follow).
bool fRecordLengthValidF(const Tvennik_header& x);
// The largest magnitude a map coordinate has.
inline constexpr double dMapValueMax = 1e12;
// Every bound is a number a map can hold (|v| up to 1e12): no damaged header.
bool fBoundsMapF(const Tvennik_header& x);
// The scale factors are valid and no extent is 0.
bool fValidF(const Tvennik_header& x);
TVector3f xRangeF(const Tvennik_header& x);
TVector3f xScaleVecF(const Tvennik_header& x);
bool fVersion14F(const Tvennik_header& x);
// The decimals a scale factor calls for: 0 above 1, else the smallest whole
// number not below |log10(scale)|. A scale factor that is 0, negative or not
// finite has 0 decimals.
int iDecimalsF(double dScale);
int iDecimalsXF(const Tvennik_header& x);
int iDecimalsYF(const Tvennik_header& x);
int iDecimalsZF(const Tvennik_header& x);
// The 64-bit count when the file has one, else the legacy count.
uint64_t iPointCntF(const Tvennik_header& x);
QString sPointCntF(const Tvennik_header& x, bool fThousand);
// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX"
QString sGuidF(const Tvennik_header& x);
QString sOffsetF(const Tvennik_header& x, bool fThousand);
// A value with the axis' decimals plus iExtra, with thousand separators.
QString sFormatXDF(const Tvennik_header& x, double d, int iExtra);
QString sFormatYDF(const Tvennik_header& x, double d, int iExtra);
QString sFormatZDF(const Tvennik_header& x, double d, int iExtra);
// Each value with its own axis' decimals, joined by cSep.
QString sFormatXyzScaleF(const Tvennik_header& x, double dX, double dY, double dZ, QChar cSep, bool fThousand);
QString sFormatXyzvScaleF(const Tvennik_header& x, const TVector3d& v, QChar cSep, bool fThousand);
// Each value with the decimals of its magnitude, joined by blanks.
QString sFormatXyzScaledF(double dX, double dY, double dZ);
QString sScaleFactorF(const Tvennik_header& x);
QString sMaxXyzF(const Tvennik_header& x, bool fThousand);
QString sMinXyzF(const Tvennik_header& x, bool fThousand);
QString sRangeXyzF(const Tvennik_header& x, bool fThousand);
// A column width for the coordinate texts.
int iDigitsMaxF(const Tvennik_header& x);
QString sNumberOfPointsByReturnF(const Tvennik_header& x);
// "LAS 1.4"
QString sVerF(const Tvennik_header& x);
// The creation date; 0 (logged) for year 0 or a date that does not exist.
TDateTime xDateF(const Tvennik_header& x);
// "year/day", followed by " (yyyymmdd)" when the date exists.
QString sDateExF(const Tvennik_header& x);
// The two 32-character texts, up to their first zero byte.
QString sSystemIdentifierF(const Tvennik_header& x);
QString sGeneratingSoftwareF(const Tvennik_header& x);
// "LAS 1.4|6|vlr-cnt=2|1000 points", the count of extended records only when set.
QString sHeaderSummaryF(const Tvennik_header& x);

// --- the in-memory point ---

struct TLasPnt {
  int32_t X = 0;  // raw coordinates as in the file
  int32_t Y = 0;
  int32_t Z = 0;
  uint8_t bReturnData = 0;  // low nibble return number, high nibble number of returns
  uint8_t bFlags = 0;       // bit 0 synthetic, 1 key-point, 2 withheld, 3 overlap, 6 scan direction, 7 edge
  uint8_t bIntensity = 0;   // high byte of the 16-bit intensity
  uint8_t bClassification = 0;
  uint8_t bUserData = 0;
  int8_t bScanAngle = 0;  // whole degrees
  uint16_t iPointSource = 0;
  TColor32 xColor32 = 0;

  TVector3f xVectorF() const {
    return {static_cast<float>(X), static_cast<float>(Y), static_cast<float>(Z)};
  }
  uint8_t bReturnNumberF() const { return bReturnData & 0x0F; }
  uint8_t bNumberOfReturns() const { return bReturnData >> 4; }
  bool fSynthetic() const { return bFlags & 0x01; }
  bool fKeypoint() const { return bFlags & 0x02; }
  bool fWithheld() const { return bFlags & 0x04; }
  bool fOverlap() const { return bFlags & 0x08; }
  bool fScanDirection() const { return bFlags & 0x40; }
  bool fEdgeOfFlightLine() const { return bFlags & 0x80; }
  bool fEqualF(const TLasPnt& x) const { return X == x.X && Y == x.Y && Z == x.Z; }
  bool fEqualXyF(const TLasPnt& x) const { return X == x.X && Y == x.Y; }
  // The pick panel's lines, each ended by CR LF.
  QString sPointInfoF() const;
};
static_assert(sizeof(TLasPnt) == 24);
static_assert(offsetof(TLasPnt, bReturnData) == 12);
static_assert(offsetof(TLasPnt, bFlags) == 13);
static_assert(offsetof(TLasPnt, bIntensity) == 14);
static_assert(offsetof(TLasPnt, bClassification) == 15);
static_assert(offsetof(TLasPnt, bUserData) == 16);
static_assert(offsetof(TLasPnt, bScanAngle) == 17);
static_assert(offsetof(TLasPnt, iPointSource) == 18);
static_assert(offsetof(TLasPnt, xColor32) == 20);

// --- point operations ---

// The high byte of each 16-bit channel, alpha 255.
inline TColor32 xColor32F(const Tvennik_point& x) {
  return 0xFF000000u | (TColor32{static_cast<uint16_t>(x.rgb[0] >> 8)} << 16) |
         (TColor32{static_cast<uint16_t>(x.rgb[1] >> 8)} << 8) | TColor32{static_cast<uint16_t>(x.rgb[2] >> 8)};
}
// The channels read as 8-bit values (the low byte of each), alpha 255.
inline TColor32 xColor8to32F(const Tvennik_point& x) {
  return 0xFF000000u | (TColor32{static_cast<uint16_t>(x.rgb[0] & 0xFF)} << 16) |
         (TColor32{static_cast<uint16_t>(x.rgb[1] & 0xFF)} << 8) | TColor32{static_cast<uint16_t>(x.rgb[2] & 0xFF)};
}
// Some channel has a non-zero high byte.
inline bool fColor16BitF(const Tvennik_point& x) {
  return ((x.rgb[0] | x.rgb[1] | x.rgb[2]) & 0xFF00) != 0;
}
inline uint8_t bReturnNumberF(const Tvennik_point& x) {
  return x.bitblock1 & 0x07;
}
inline uint8_t bNumberOfReturns(const Tvennik_point& x) {
  return (x.bitblock1 >> 3) & 0x07;
}
inline bool fScanDirection(const Tvennik_point& x) {
  return x.bitblock1 & 0x40;
}
inline bool fEdgeOfFlightLine(const Tvennik_point& x) {
  return x.bitblock1 & 0x80;
}
inline bool fSynthetic(const Tvennik_point& x) {
  return x.bitblock2 & 0x20;
}
inline bool fKeypoint(const Tvennik_point& x) {
  return x.bitblock2 & 0x40;
}
inline bool fWithheld(const Tvennik_point& x) {
  return x.bitblock2 & 0x80;
}
inline uint8_t bExtendedPointType(const Tvennik_point& x) {
  return x.bitblock3 & 0x03;
}
inline uint8_t bExtendedScannerChannel(const Tvennik_point& x) {
  return (x.bitblock3 >> 2) & 0x03;
}
inline uint8_t bExtendedClassificationFlags(const Tvennik_point& x) {
  return x.bitblock3 >> 4;
}
inline uint8_t bExtendedReturnNumber(const Tvennik_point& x) {
  return x.bitblock4 & 0x0F;
}
inline uint8_t bExtendedNumberOfReturns(const Tvennik_point& x) {
  return x.bitblock4 >> 4;
}
// Raw X, Y, Z, each followed by a blank, then the GPS time.
QString sXyztF(const Tvennik_point& x);

namespace las_records_detail {
// Coordinates, intensity, flags, user data, point source and 16-bit colour:
// what both conversions share.
inline TLasPnt xLasPntCommonF(const Tvennik_point& x) {
  TLasPnt p;
  p.X = x.X;
  p.Y = x.Y;
  p.Z = x.Z;
  p.bIntensity = static_cast<uint8_t>(x.intensity >> 8);
  p.bFlags = static_cast<uint8_t>(((x.bitblock2 >> 5) & 0x07) | (x.bitblock1 & 0xC0));
  p.bUserData = x.user_data;
  p.iPointSource = x.point_source_ID;
  p.xColor32 = xColor32F(x);
  return p;
}
}  // namespace las_records_detail

// A point of formats 0 to 5.
inline TLasPnt xLasPnt5F(const Tvennik_point& x) {
  TLasPnt p = las_records_detail::xLasPntCommonF(x);
  p.bScanAngle = x.scan_angle_rank;
  p.bClassification = x.bitblock2 & 0x1F;
  p.bReturnData = static_cast<uint8_t>((x.bitblock1 & 0x07) | ((x.bitblock1 & 0x38) << 1));
  return p;
}
// A point of formats 6 to 10: the extended class and returns, the scan angle
// in whole degrees (-127 to 127, halves to even).
inline TLasPnt xLasPnt6F(const Tvennik_point& x) {
  TLasPnt p = las_records_detail::xLasPntCommonF(x);
  p.bClassification = x.extended_classification;
  p.bReturnData = x.bitblock4;
  const int iAngle = std::clamp<int>(x.extended_scan_angle, -21166, 21166);
  // Halves to even, as the default rounding mode adds and takes away 1.5 * 2^52 (no library call).
  constexpr double dRound = 6755399441055744.0;
  p.bScanAngle = static_cast<int8_t>((iAngle * 0.006 + dRound) - dRound);
  return p;
}
