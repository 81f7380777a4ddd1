// Number routines. Without settings they use the framework format
// (xKqFormatSettings); the "Sys" ones use the user's locale.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "KqFormat.h"

// Round half to even, as the program's computations expect. A value beyond
// the 64-bit range gives the nearest end of it, no number gives 0.
int64_t Round(double d);

// The general text of d (up to 15 significant digits).
QString sFloatF(double d);
// Parse after removing the thousand separators; EConvertError on bad text.
double dStrToFloatF(const QString& s);
double dStrToFloatDefF(const QString& s, double dDefault);
bool fTryStrToFloatF(const QString& s, double& d);
double dStrToFloatFsF(const QString& s, const TFormatSettings& xFs);
bool fTryStrToFloatFsF(const QString& s, double& d, const TFormatSettings& xFs);
bool fTryStrToFloatSysF(const QString& s, double& d);
double dStrToFloatSysDefF(const QString& s, double dDefault);
// The text parses as a number of the user's locale.
bool fIsNumberF(const QString& s);
// n decimals with thousand separators ("%.*n") / without ("%.*f").
QString sFloatThousandsF(double d, int n);
QString sFloatFixedF(double d, int n);
// About n significant digits, trailing zeros dropped.
QString sFloatDigitsFsF(double d, const TFormatSettings& xFs, int n);
QString sFloatDigitsF(double d, int n);
// A number typed with "," or "." in either role; EConvertError on bad text.
double dStrToFloatLooseF(const QString& s, bool fComma);
// "1023 Byte", "1 kB", "1.0 MB"
QString sByteSizeF(int64_t n, bool fKb);
// Hexadecimal digits without leading zeros; 0 gives an empty text.
QString sHexF(uint64_t i);
// Each byte as two upper-case hexadecimal digits and a blank.
QString sBytesToHexF(const QByteArray& xBytes, int iCount);

// A rectangle with exclusive right and bottom edges.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TRect&) const = default;
};
QString sRectToStrF(const TRect& r);  // "(l,t,r,b)"
// Missing or bad parts: left, top, bottom 0, right 200.
TRect xStrToRectF(const QString& s);
TRect xRectInflateF(const TRect& r, int n);
