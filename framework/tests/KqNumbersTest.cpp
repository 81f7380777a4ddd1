/*
 * Checks the conversions between numbers, dates and text, together with rounding, sizes and
 * rectangles. Most tests compare a literal input with the exact expected text or value, and tables
 * of cases name the failing input in the message. Parsing comes in a loose form that guesses the
 * role of the separators and a strict form that follows given format settings. Dates are doubles
 * that count days, so the date tests convert from Qt, format the value and convert back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KqDates.h"
#include "KqExceptions.h"
#include "KqNumbers.h"
#include "KqTestSupport.h"

namespace {

TEST(KqNumbers, LooseNumbers) {
  struct Case {
    const char* s;
    bool fComma;
    double d;
  };
  // With both separators present, the last one is the decimal separator. A repeated separator only
  // groups digits, so "1.2.3" is 123. A single comma before exactly three digits also groups,
  // unless fComma makes it the decimal separator: "1,234" is then 1.234.
  for (const Case& c : std::vector<Case>{{"1.234,5", false, 1234.5},
                                         {"1,234.5", false, 1234.5},
                                         {"1,5", false, 1.5},
                                         {"1,234", false, 1234},
                                         {"1,234", true, 1.234},
                                         {"1.5", false, 1.5},
                                         {"1.2.3", false, 123},
                                         {"1,2,3", false, 123},
                                         {"", false, 0},
                                         {" 7. ", false, 7},
                                         {"-2,5", false, -2.5}})
    EXPECT_DOUBLE_EQ(dStrToFloatLooseF(c.s, c.fComma), c.d) << c.s;
  EXPECT_THROW(dStrToFloatLooseF("abc", false), EConvertError);
}

TEST(KqNumbers, FrameworkFormatParsesAndWrites) {
  EXPECT_DOUBLE_EQ(dStrToFloatF("1,234.5"), 1234.5);
  // The strict form refuses what the loose one reads as 123.
  EXPECT_THROW(dStrToFloatF("1.2.3"), EConvertError);
  EXPECT_THROW(dStrToFloatF("1;5"), EConvertError);
  EXPECT_DOUBLE_EQ(dStrToFloatDefF("x", 7), 7);
  double d = 0;
  EXPECT_TRUE(fTryStrToFloatF(" -1.5e3 ", d));
  EXPECT_DOUBLE_EQ(d, -1500);
  TFormatSettings xDe = xKqFormatSettings();
  xDe.DecimalSeparator = u',';
  xDe.ThousandSeparator = u'.';
  EXPECT_DOUBLE_EQ(dStrToFloatFsF("1.234,5", xDe), 1234.5);
  // In these settings the comma is the decimal separator, and a number can have only one.
  EXPECT_FALSE(fTryStrToFloatFsF("1,2,3", d, xDe));

  EXPECT_EQ(sFloatF(1.5), "1.5");
  // The sum is slightly more than 0.3 as a double; the text is rounded to fewer digits, which
  // hides the difference.
  EXPECT_EQ(sFloatF(0.1 + 0.2), "0.3");
  EXPECT_EQ(sFloatF(1e20), "1E20");
  EXPECT_EQ(sFloatF(0.000001), "1E-6");
  EXPECT_EQ(sFloatF(-123456), "-123456");
  EXPECT_EQ(sFloatThousandsF(1234567.891, 2), "1,234,567.89");
  EXPECT_EQ(sFloatFixedF(1234567.891, 1), "1234567.9");
  EXPECT_EQ(sFloatDigitsFsF(1234.5678, xKqFormatSettings(), 6), "1,234.568");
  EXPECT_EQ(sFloatDigitsFsF(0.5, xKqFormatSettings(), 3), "0.5");
  EXPECT_EQ(sFloatDigitsFsF(0, xKqFormatSettings(), 3), "0");
  // The digit limit shortens decimals only; the integer part is written in full.
  EXPECT_EQ(sFloatDigitsFsF(1e9, xKqFormatSettings(), 3), "1,000,000,000");
}

TEST(KqNumbers, SizesHexRectsRounding) {
  const TFormatSettings& xSys = xSystemFormatSettingsF();
  EXPECT_EQ(sByteSizeF(1023, false), "1023 Byte");
  EXPECT_EQ(sByteSizeF(1023, true), "1 kB");
  // One byte short of 1 MB: without rounding, 1023.999 kB is cut to 1023.
  EXPECT_EQ(sByteSizeF(1048575, false), "1023 kB");
  // Sizes in MB use the decimal separator of the system, so the expected text is built with it.
  EXPECT_EQ(sByteSizeF(1048576, false), QString("1") + xSys.DecimalSeparator + "0 MB");
  EXPECT_EQ(sHexF(255), "FF");
  EXPECT_EQ(sHexF(0), "");
  // The limit of 5 exceeds the two bytes present, and each byte is followed by a blank.
  EXPECT_EQ(sBytesToHexF(QByteArray("\x01\xAB", 2), 5), "01 AB ");
  // A missing third number becomes 200 and a missing fourth 0; a number that cannot be read, as in
  // the next case, becomes 0.
  EXPECT_EQ(xStrToRectF("(1,2)"), (TRect{1, 2, 200, 0}));
  EXPECT_EQ(xStrToRectF(" (1,x,3,4) "), (TRect{1, 0, 3, 4}));
  EXPECT_EQ(sRectToStrF(xRectInflateF({1, 2, 3, 4}, 1)), "(0,1,4,5)");
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  EXPECT_EQ(Round(2.5), 2);
  EXPECT_EQ(Round(3.5), 4);
  EXPECT_EQ(Round(-2.5), -2);
  EXPECT_EQ(Round(2.6), 3);
  // Beyond the 64-bit range (a number field's maximum of 1.7e308): its end,
  // never a conversion whose result is undefined.
  constexpr int64_t iMax = std::numeric_limits<int64_t>::max(), iMin = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(Round(1.7e308), iMax);
  // This is 2 to the power of 63, one more than the largest 64-bit integer.
  EXPECT_EQ(Round(9223372036854775808.0), iMax);
  EXPECT_EQ(Round(std::numeric_limits<double>::infinity()), iMax);
  EXPECT_EQ(Round(-1.7e308), iMin);
  EXPECT_EQ(Round(-9223372036854775808.0), iMin);
  EXPECT_EQ(Round(std::nan("")), 0);
  // The literal is 2 to the power of 53 plus 1, which a double cannot hold; it is already the even
  // neighbour before Round is called.
  EXPECT_EQ(Round(9007199254740993.0), 9007199254740992);
}

TEST(KqDates, DurationsAndCompactTexts) {
  struct Case {
    double dSec;
    const char* sWant;
    bool fShort;
  };
  // Durations below a minute are written as seconds with milliseconds and return true. Longer ones
  // are written as h:mm:ss and return false, and their hours run past 24.
  for (const Case& c : std::vector<Case>{{1.5, "1.500", true},
                                         {61, "0:01:01", false},
                                         {25 * 3600, "25:00:00", false},
                                         {0, "0.000", true},
                                         {-1.5, "-1.500", true}}) {
    QString s;
    EXPECT_EQ(fDurationToStrF(dSecondsToDtF(c.dSec), s), c.fShort) << c.sWant;
    EXPECT_EQ(s, c.sWant);
  }
  EXPECT_EQ(sDurationUnitF(dSecondsToDtF(1.5)), "1.500 sec.");
  EXPECT_EQ(sDurationUnitF(dSecondsToDtF(61)), "[0:01:01]");

  const TDateTime dt = xDateTimeFromQtF(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 10)));
  EXPECT_DOUBLE_EQ(std::floor(dt), 45356);  // days since 1899-12-30
  EXPECT_EQ(sDateCompactF(dt), "20240305");
  EXPECT_EQ(sTimeCompactF(dt), "070809");
  EXPECT_EQ(sDateTimeCompactF(dt, ""), "20240305070809");
  // Fourteen digits for date and time plus three for the milliseconds, hence the length of 17
  // checked below.
  EXPECT_EQ(sTimeStampF(dt), "20240305070809010");
  EXPECT_TRUE(sTimeMsF(dt).endsWith("08") == false && sTimeMsF(dt).endsWith(" 010"));
  EXPECT_EQ(sTimeStampF(0).size(), 17);
  EXPECT_EQ(sDateTimeToStrSafeF(std::nan(""), "?"), "?");
  // The milliseconds survive the way through a fraction of a day.
  EXPECT_EQ(xDateTimeToQtF(dt), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 10)));
}

}  // namespace
