/*
 * Checks the LAS header and point records and the functions that read, format and convert them.
 * Two tests lay raw bytes over the structs, which pins every field to its offset; the others fill
 * single fields and compare texts, dates, colours and packed points with values worked out by
 * hand. Where a function also logs, a recording sink catches the entries and must exist before the
 * call. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "KqTestSupport.h"
#include "LasRecords.h"

namespace {

// Writes the bytes of a value at an offset, as a file reader would.
template <typename T>
void PutP(uint8_t* p, size_t iOffset, T v) {
  // Copying bytes also works at unaligned offsets such as 77 and 81 in the point record. The
  // callers name T explicitly, since it decides how many bytes are written.
  std::memcpy(p + iOffset, &v, sizeof v);
}

TEST(LasRecords, HeaderFieldsSitAtTheirOffsets) {
  // The buffer must be at least as large as the struct, because the copy below takes sizeof h
  // bytes from it. The last field, a pointer at 432, ends at byte 440.
  uint8_t ab[440] = {};
  PutP<uint16_t>(ab, 0, 0x0102);
  PutP<uint16_t>(ab, 2, 0x0304);
  PutP<uint32_t>(ab, 4, 0x05060708);
  PutP<uint16_t>(ab, 8, 0x090A);
  PutP<uint16_t>(ab, 10, 0x0B0C);
  for (int i = 0; i < 8; ++i) ab[12 + i] = static_cast<uint8_t>(0xD0 + i);
  ab[20] = 1;
  ab[21] = 4;
  // Fills all 32 bytes and leaves no zero. A reader that ran past the field would go on into
  // "generator" at offset 54.
  std::memcpy(ab + 22, "SYSTEM-IDENTIFIER-32-CHARACTERS!", 32);
  std::memcpy(ab + 54, "generator", 9);
  PutP<uint16_t>(ab, 86, 45);
  PutP<uint16_t>(ab, 88, 2024);
  PutP<uint16_t>(ab, 90, 375);
  PutP<uint32_t>(ab, 92, 1234);
  PutP<uint32_t>(ab, 96, 3);
  ab[100] = 7;
  PutP<uint16_t>(ab, 102, 36);
  PutP<uint32_t>(ab, 104, 99);
  for (int i = 0; i < 5; ++i) PutP<uint32_t>(ab, 108 + 4 * i, 10 + i);
  // Each double gets its own value, so two swapped fields show up. Halves are exact in binary,
  // which allows the plain equality check below.
  for (int i = 0; i < 12; ++i) PutP<double>(ab, 128 + 8 * i, 0.5 + i);
  PutP<uint64_t>(ab, 224, 0x1111222233334444);
  PutP<uint64_t>(ab, 232, 0x5555666677778888);
  PutP<uint32_t>(ab, 240, 2);
  // Above 2^32, so a count cut to 32 bits would fail. The field sits at 248 and not at 247 as in a
  // LAS 1.4 file: this is the aligned layout in memory.
  PutP<uint64_t>(ab, 248, 6000000000);
  for (int i = 0; i < 16; ++i) PutP<uint64_t>(ab, 256 + 8 * i, 100 + i);
  PutP<double>(ab, 384, 9.25);
  PutP<double>(ab, 392, -9.25);
  PutP<uint16_t>(ab, 400, 17);
  PutP<uint32_t>(ab, 404, 18);
  PutP<uint64_t>(ab, 408, 0xA0);
  PutP<uint64_t>(ab, 416, 0xB0);
  PutP<uint32_t>(ab, 424, 19);
  PutP<uint64_t>(ab, 432, 0xC0);

  Tvennik_header h;
  std::memcpy(&h, ab, sizeof h);
  EXPECT_EQ(h.file_source_ID, 0x0102);
  EXPECT_EQ(h.global_encoding, 0x0304);
  EXPECT_EQ(sGuidF(h), "05060708-090A-0B0C-D0D1-D2D3D4D5D6D7");
  EXPECT_EQ(sVerF(h), "LAS 1.4");
  EXPECT_TRUE(fVersion14F(h));
  EXPECT_EQ(sSystemIdentifierF(h), "SYSTEM-IDENTIFIER-32-CHARACTERS!");  // no terminating zero
  EXPECT_EQ(sGeneratingSoftwareF(h), "generator");
  EXPECT_EQ(h.file_creation_day, 45);
  EXPECT_EQ(h.file_creation_year, 2024);
  EXPECT_EQ(h.header_size, 375);
  EXPECT_EQ(h.offset_to_point_data, 1234u);
  EXPECT_EQ(h.number_of_variable_length_records, 3u);
  EXPECT_EQ(h.point_data_format, 7);
  EXPECT_EQ(h.point_data_record_length, 36);
  EXPECT_EQ(h.number_of_point_records, 99u);
  EXPECT_EQ(sNumberOfPointsByReturnF(h), "10 11 12 13 14");
  // The order is that of the bytes, and for each axis the maximum stands before the minimum.
  const double* ad[] = {&h.x_scale_factor, &h.y_scale_factor, &h.z_scale_factor, &h.x_offset,
                        &h.y_offset,       &h.z_offset,       &h.max_x,          &h.min_x,
                        &h.max_y,          &h.min_y,          &h.max_z,          &h.min_z};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(*ad[i], 0.5 + i) << i;
  EXPECT_EQ(h.start_of_waveform_data_packet_record, 0x1111222233334444u);
  EXPECT_EQ(h.start_of_first_extended_variable_length_record, 0x5555666677778888u);
  EXPECT_EQ(h.number_of_extended_variable_length_records, 2u);
  EXPECT_EQ(h.extended_number_of_point_records, 6000000000u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(h.extended_number_of_points_by_return[i], 100u + i);
  EXPECT_EQ(h.gps_max, 9.25);
  EXPECT_EQ(h.gps_min, -9.25);
  EXPECT_EQ(h.time_offset, 17);
  EXPECT_EQ(h.user_data_in_header_size, 18u);
  // The pointer fields hold made-up numbers and are only compared as integers; following one would
  // crash.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(h.user_data_in_header), 0xA0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(h.vlrs), 0xB0u);
  EXPECT_EQ(h.user_data_after_header_size, 19u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(h.user_data_after_header), 0xC0u);
  // The summary of a 1.4 header uses the extended fields: 2 records and 6000000000 points, not the
  // 3 and 99 of the older ones.
  EXPECT_EQ(sHeaderSummaryF(h), "LAS 1.4|7|vlr-cnt=2|6000000000 points");
}

TEST(LasRecords, PointFieldsSitAtTheirOffsets) {
  // 89 bytes, as the pointer at 81 follows the 4-byte count at 77 directly. The record is packed,
  // and padding would shift the last fields.
  uint8_t ab[89] = {};
  PutP<int32_t>(ab, 0, -1);
  PutP<int32_t>(ab, 4, 2000000000);
  PutP<int32_t>(ab, 8, -3);
  PutP<uint16_t>(ab, 12, 0xABCD);
  // 0x52 is 01 010 010 in bits: return 2 in the low three, 2 returns in the next three, then the
  // scan direction set and the edge flag clear.
  ab[14] = 0x52;
  // The top three bits are the synthetic, keypoint and withheld flags; the low five hold class 5.
  ab[15] = 0xE5;
  ab[16] = static_cast<uint8_t>(-12);
  ab[17] = 200;
  PutP<uint16_t>(ab, 18, 40000);
  PutP<int16_t>(ab, 20, -30000);
  // 0xB6 is 1011 01 10 in bits: flags 0xB, scanner channel 1, point type 2.
  ab[22] = 0xB6;
  ab[23] = 77;
  // The high nibble is the number of returns, 3, and the low one the return number, 0xC.
  ab[24] = 0x3C;
  PutP<double>(ab, 32, 1234.5);
  // Only the high byte of the first three channels goes into the 32-bit colour, which gives 12 34
  // FF behind an alpha of FF. The fourth channel stays out.
  PutP<uint16_t>(ab, 40, 0x1200);
  PutP<uint16_t>(ab, 42, 0x3400);
  PutP<uint16_t>(ab, 44, 0xFF00);
  PutP<uint16_t>(ab, 46, 0x4444);
  ab[48] = 0x48;
  ab[76] = 0x76;
  PutP<int32_t>(ab, 77, 5);
  PutP<uint64_t>(ab, 81, 0xE0);

  Tvennik_point p;
  std::memcpy(&p, ab, sizeof p);
  EXPECT_EQ(sXyztF(p), "-1 2000000000 -3 1234.5");
  EXPECT_EQ(+p.intensity, 0xABCD);
  EXPECT_EQ(bReturnNumberF(p), 2);
  EXPECT_EQ(bNumberOfReturns(p), 2);
  EXPECT_TRUE(fScanDirection(p));
  EXPECT_FALSE(fEdgeOfFlightLine(p));
  EXPECT_TRUE(fSynthetic(p));
  EXPECT_TRUE(fKeypoint(p));
  EXPECT_TRUE(fWithheld(p));
  EXPECT_EQ(p.bitblock2 & 0x1F, 5);  // packed fields are read as copies (+)
  EXPECT_EQ(+p.scan_angle_rank, -12);
  EXPECT_EQ(+p.user_data, 200);
  EXPECT_EQ(+p.point_source_ID, 40000);
  EXPECT_EQ(+p.extended_scan_angle, -30000);
  EXPECT_EQ(bExtendedPointType(p), 2);
  EXPECT_EQ(bExtendedScannerChannel(p), 1);
  EXPECT_EQ(bExtendedClassificationFlags(p), 0xB);
  EXPECT_EQ(+p.extended_classification, 77);
  EXPECT_EQ(bExtendedReturnNumber(p), 0xC);
  EXPECT_EQ(bExtendedNumberOfReturns(p), 3);
  EXPECT_EQ(+p.rgb[3], 0x4444);
  EXPECT_EQ(xColor32F(p), 0xFF1234FFu);
  EXPECT_EQ(+p.wave_packet[0], 0x48);
  EXPECT_EQ(+p.wave_packet[28], 0x76);
  EXPECT_EQ(+p.num_extra_bytes, 5);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p.extra_bytes), 0xE0u);
}

TEST(LasRecords, DecimalsOfScaleFactors) {
  const double dInf = std::numeric_limits<double>::infinity();
  // The expected values match -log10 of the factor rounded up: 0.05 gives 1.3 and so 2 decimals,
  // 0.0025 gives 2.6 and so 3. Factors of 1 and more, zero, negative and non-finite ones give 0.
  struct {
    double d;
    int i;
  } const axCases[] = {{1, 0},      {2, 0},      {0.5, 1},   {0.1, 1},   {0.05, 2},     {0.01, 2},
                       {0.0025, 3}, {0.001, 3},  {0.0001, 4}, {0, 0},     {-0.01, 0},    {dInf, 0},
                       {-dInf, 0},  {std::nan(""), 0},        {1e-300, 300}};
  for (const auto& c : axCases) EXPECT_EQ(iDecimalsF(c.d), c.i) << c.d;
  Tvennik_header h = {};
  h.x_scale_factor = 0.01;
  h.y_scale_factor = 0.001;
  h.z_scale_factor = 0;
  EXPECT_EQ(iDecimalsXF(h), 2);
  EXPECT_EQ(iDecimalsYF(h), 3);
  EXPECT_EQ(iDecimalsZF(h), 0);
  // One zero factor makes the scale invalid, although its decimals still come out as a plain 0.
  EXPECT_FALSE(fScaleValidF(h));
}

TEST(LasRecords, PointCounts) {
  Tvennik_header h = {};
  h.version_major = 1;
  h.version_minor = 4;
  h.extended_number_of_point_records = 6000000000;
  EXPECT_EQ(iPointCntF(h), 6000000000u);
  EXPECT_EQ(sPointCntF(h, true), "6,000,000,000");
  EXPECT_EQ(sPointCntF(h, false), "6000000000");
  // For version 1.2 the count comes from the 32-bit field, and the summary drops its vlr-cnt part.
  h.version_minor = 2;
  h.extended_number_of_point_records = 0;
  h.number_of_point_records = 1234567;
  EXPECT_EQ(iPointCntF(h), 1234567u);
  EXPECT_EQ(sPointCntF(h, true), "1,234,567");
  EXPECT_EQ(sHeaderSummaryF(h), "LAS 1.2|0|1234567 points");
}

TEST(LasRecords, CreationDate) {
  TRecordingSink xSink;
  Tvennik_header h = {};
  h.file_creation_day = 5;
  // Year 0 counts as no date: the result is 0 with a warning, and the text keeps the raw year/day
  // without a date in brackets.
  EXPECT_EQ(xDateF(h), 0);
  EXPECT_EQ(sDateExF(h), "0/5");
  ASSERT_FALSE(xSink.xEntries.isEmpty());
  EXPECT_EQ(xSink.xEntries.last().sText, "Kein Datum in Datei");
  EXPECT_EQ(xSink.xEntries.last().eLt, ltWarning);

  h.file_creation_year = 2020;
  h.file_creation_day = 1;
  EXPECT_EQ(xDateTimeToQtF(xDateF(h)).date(), QDate(2020, 1, 1));
  EXPECT_EQ(sDateExF(h), "2020/1 (20200101)");
  // The day counts from 1 within the year, so in the leap year 2020 day 366 is 31 December.
  h.file_creation_day = 366;
  EXPECT_EQ(sDateExF(h), "2020/366 (20201231)");

  // Emptied so that the next check counts the entries of this one call. An impossible year is an
  // error, while a missing one is a warning.
  xSink.xEntries.clear();
  h.file_creation_year = 60000;
  EXPECT_EQ(xDateF(h), 0);
  ASSERT_EQ(xSink.xEntries.size(), 1);
  EXPECT_EQ(xSink.xEntries[0].sText, "Decode LAS date invalid year=[60000]");
  EXPECT_EQ(xSink.xEntries[0].eLt, ltError);
}

// The numbers are picked so that rounding shows: two decimals for X and Y, three for Z, with
// bounds such as 501234.567 and -12.3456 that have one digit more.
Tvennik_header xTextHeaderF() {
  Tvennik_header h = {};
  h.x_scale_factor = 0.01;
  h.y_scale_factor = 0.01;
  h.z_scale_factor = 0.001;
  h.x_offset = 500000;
  h.y_offset = 4000000;
  h.z_offset = 0.5;
  h.min_x = 500000.5;
  h.max_x = 501234.567;
  h.min_y = 4000000;
  h.max_y = 4000100.25;
  h.min_z = -12.3456;
  h.max_z = 88.1;
  return h;
}

TEST(LasRecords, HeaderTexts) {
  const Tvennik_header h = xTextHeaderF();
  EXPECT_EQ(sScaleFactorF(h), "0.01 0.01 0.001");
  EXPECT_EQ(sOffsetF(h, true), "500,000 4,000,000 0.5");
  EXPECT_EQ(sOffsetF(h, false), "500000 4000000 0.5");
  EXPECT_EQ(sMaxXyzF(h, true), "501,234.57 4,000,100.25 88.100");
  EXPECT_EQ(sMinXyzF(h, false), "500000.50 4000000.00 -12.346");
  // The difference is taken first and rounded after: 501234.567 - 500000.5 = 1234.067 for X, and
  // 88.1 + 12.3456 = 100.4456 for Z.
  EXPECT_EQ(sRangeXyzF(h, true), "1,234.07 100.25 100.446");
  // 3 decimals + 1 + the longer of "501,234.57 4,000,100.25 88.100" and "500,000.50 4,000,000.00 -12.346"
  EXPECT_EQ(iDigitsMaxF(h), 4 + 31);
  // The last argument is added to the decimals of the axis: 2 + 1 = 3 for X, 2 + 0 for Y, and 3 -
  // 3 = 0 for Z, which rounds 1.5 to 2.
  EXPECT_EQ(sFormatXDF(h, 1234.5, 1), "1,234.500");
  EXPECT_EQ(sFormatYDF(h, 1.5, 0), "1.50");
  EXPECT_EQ(sFormatZDF(h, 1.5, -3), "2");
  // The scale only sets the number of decimals here; the values themselves are not multiplied by
  // it.
  EXPECT_EQ(sFormatXyzScaleF(h, 1000, 2000, 3000, u';', false), "1000.00;2000.00;3000.000");
  EXPECT_EQ(sFormatXyzvScaleF(h, TVector3d{1, 2, 3}, u' ', true), "1.00 2.00 3.000");
  EXPECT_TRUE(fValidF(h));
  EXPECT_FALSE(fInitializedF(h));
  EXPECT_EQ(xRangeF(h).Y, 100.25f);
  EXPECT_EQ(xScaleVecF(h).Z, 0.001f);
}

TEST(LasRecords, ScaledTexts) {
  TRecordingSink xSink;
  // Each value gets decimals by its own size: two for 123.456, four for 1.23456, none for 1234567.
  EXPECT_EQ(sFormatXyzScaledF(0, 0.00123, 123.456), "0 0.001 123.46");
  EXPECT_EQ(sFormatXyzScaledF(1.23456, 1234567, -0.5), "1.2346 1,234,567 -0.5000");  // |-0.5| rounds to magnitude 0: 4 decimals
  EXPECT_TRUE(xSink.xEntries.isEmpty());
  // The returned text is ignored, as only the logged error matters. The check above has shown that
  // finite values log nothing.
  sFormatXyzScaledF(std::numeric_limits<double>::infinity(), 1, 1);
  ASSERT_EQ(xSink.xEntries.size(), 1);
  EXPECT_TRUE(xSink.xEntries[0].sText.startsWith("scale")) << xSink.xEntries[0].sText.toStdString();
  EXPECT_EQ(xSink.xEntries[0].eLt, ltError);
}

TEST(LasRecords, ColourUnpacking) {
  Tvennik_point p = {};
  p.rgb[0] = 0x1200;
  p.rgb[1] = 0x3400;
  p.rgb[2] = 0xFF00;
  EXPECT_EQ(xColor32F(p), 0xFF1234FFu);
  // Channels above 0xFF mark the colour as 16-bit; the values below fit in one byte each, so there
  // the answer is false.
  EXPECT_TRUE(fColor16BitF(p));
  p.rgb[0] = 0x12;
  p.rgb[1] = 0x34;
  p.rgb[2] = 0xFF;
  EXPECT_FALSE(fColor16BitF(p));
  EXPECT_EQ(xColor8to32F(p), 0xFF1234FFu);
  // A 16-bit colour read as 8-bit keeps each channel in its own byte.
  p.rgb[0] = 0x1234;
  p.rgb[1] = 0x5678;
  p.rgb[2] = 0x9ABC;
  // The low bytes 34, 78 and BC are taken. Without the masking, the high byte of one channel would
  // run into its neighbour.
  EXPECT_EQ(xColor8to32F(p), 0xFF3478BCu);
}

TEST(LasRecords, ConversionOfLegacyPoints) {
  Tvennik_point p = {};
  p.X = 1;
  p.Y = -2;
  p.Z = 3;
  p.intensity = 0xAB12;
  p.bitblock1 = 0x52;  // return 2 of 2, scan direction
  p.bitblock2 = 0xE0 | 17;
  p.scan_angle_rank = -45;
  p.user_data = 9;
  p.point_source_ID = 65535;
  p.rgb[0] = 0xFF00;
  const TLasPnt x = xLasPnt5F(p);
  EXPECT_EQ(x.X, 1);
  EXPECT_EQ(x.Y, -2);
  EXPECT_EQ(x.Z, 3);
  // The return byte is repacked with the number of returns in the high nibble and the return
  // number in the low one, so 2 of 2 becomes 0x22.
  EXPECT_EQ(x.bReturnData, 0x22);
  // 0x40 is the scan direction, and the low three bits are the synthetic, keypoint and withheld
  // flags moved down from the top of bitblock2.
  EXPECT_EQ(x.bFlags, 0x47);
  // Intensity keeps only its high byte: 0xAB12 becomes 0xAB.
  EXPECT_EQ(x.bIntensity, 0xAB);
  EXPECT_EQ(x.bClassification, 17);
  EXPECT_EQ(x.bScanAngle, -45);
  EXPECT_EQ(x.bUserData, 9);
  EXPECT_EQ(x.iPointSource, 65535);
  EXPECT_EQ(x.xColor32, 0xFFFF0000u);

  p.bitblock2 = 0;
  p.bitblock1 = 0x52;
  EXPECT_EQ(xLasPnt5F(p).bFlags, 0x40);
  // 0xBF is 10 111 111 in bits, the largest return values the legacy fields can hold, with the
  // edge flag set and the scan direction clear.
  p.bitblock1 = 0xBF;  // return 7 of 7, edge of flight line
  EXPECT_EQ(xLasPnt5F(p).bReturnData, 0x77);
  EXPECT_EQ(xLasPnt5F(p).bFlags, 0x80);
}

TEST(LasRecords, ConversionOfExtendedPoints) {
  Tvennik_point p = {};
  // Extended points already have the nibble order of the packed return byte, so 0xF3 passes
  // unchanged.
  p.bitblock4 = 0xF3;
  p.extended_classification = 200;
  p.bitblock1 = 0xC0;
  p.bitblock2 = 0x20;
  p.bitblock3 = 0xF0;  // the overlap bit among the classification flags stays out
  // The raw angle counts steps of 0.006 degrees: 1000 gives 6, while 250 gives 1.5 and 750 gives
  // 4.5, which round to 2 and 4. Results stop at 127 on both sides, so 30000, which is 180
  // degrees, becomes 127.
  struct {
    int16_t iRaw;
    int8_t bDeg;
  } const axAngles[] = {{30000, 127}, {-30000, -127}, {1000, 6}, {21166, 127}, {-21166, -127}, {0, 0}, {83, 0},
                        {84, 1}, {250, 2}, {750, 4}, {-250, -2}};  // halves to even
  for (const auto& c : axAngles) {
    p.extended_scan_angle = c.iRaw;
    const TLasPnt x = xLasPnt6F(p);
    EXPECT_EQ(x.bScanAngle, c.bDeg) << c.iRaw;
    EXPECT_EQ(x.bReturnData, 0xF3);
    EXPECT_EQ(x.bClassification, 200);
    // 0xC0 carries scan direction and edge over from bitblock1, and the 1 is the synthetic bit
    // 0x20 of bitblock2 moved down.
    EXPECT_EQ(x.bFlags, 0xC1);
    EXPECT_FALSE(x.fOverlap());
  }
}

TEST(LasRecords, PointInfoText) {
  // The coordinates are not set here and must start at 0, as the vector check at the end relies on
  // it.
  TLasPnt x;
  // The alpha byte 0x80 must not appear in the text, which shows red, green and blue only.
  x.xColor32 = 0x8012AB0F;
  x.bIntensity = 200;
  x.bClassification = 6;
  x.bReturnData = 0x32;
  x.bScanAngle = -15;
  // Scan direction 0x40 plus synthetic 0x01; the other three flags must print as 0.
  x.bFlags = 0x41;
  x.bUserData = 3;
  x.iPointSource = 65000;
  EXPECT_EQ(x.sPointInfoF(),
            "rgb: 12 AB 0F\r\nintensity: 200\r\nclass: 6\r\nreturn: 2/3\r\nscanangle: -15\r\nscandir: 1\r\n"
            "edge: 0\r\nsyn: 1\r\nkeypnt: 0\r\nwithheld: 0\r\nuser: 3\r\npntsrc: 65000\r\n");
  TLasPnt y = x;
  EXPECT_TRUE(x.fEqualF(y));
  // A change in Z alone separates the two comparisons: the full one sees it, the XY one does not.
  y.Z = 1;
  EXPECT_FALSE(x.fEqualF(y));
  EXPECT_TRUE(x.fEqualXyF(y));
  EXPECT_EQ(y.xVectorF(), (TVector3f{0, 0, 1}));
}

}  // namespace
