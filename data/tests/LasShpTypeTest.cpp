/*
 * Checks the shapefile reader against files of three origins: bytes put together here, sets made
 * by the shapes helper, and files converted by ogr2ogr. The byte builders at the top feed
 * TShpBytes, whose output the fixture writes to a temporary directory for TLasShp to read. The
 * result is then compared as objects, as flattened text, as exception and damage messages, and as
 * entries in the recording log sink. Many expected numbers are byte positions, and they follow
 * from a 100-byte file header and an 8-byte header before each record's content. Changing a
 * builder's layout or the header's fixed bounds therefore shifts expectations in several tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <climits>
#include <cstring>
#include <functional>

#include "FifoRescue.h"
#include "KqTestSupport.h"
#include "LasShpType.h"
#include "ShapeFiles.h"
#include "TestKit.h"

namespace {

// Most significant byte first, as the file code, the file length and the record headers need it.
// The shifts work on an unsigned copy, so a negative length keeps its bit pattern. For example,
// 9994 is 0x270A and becomes 00 00 27 0A.
std::string sBe32F(int32_t i) {
  const uint32_t u = static_cast<uint32_t>(i);
  return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8), static_cast<char>(u)};
}
// Copies the bytes in the host's own order, so the result is little-endian on a little-endian
// host. Shape types, counts and part indexes go through here, while sBe32F serves the record
// headers.
std::string sLe32F(int32_t i) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &i, 4);
  return s;
}
// Host byte order again, 8 bytes per value; it carries coordinates, bounds, Z values and measures.
std::string sF64F(double d) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &d, 8);
  return s;
}

// A shapefile made byte by byte: header, then records of given content.
struct TShpBytes {
  // Goes into the file header alone. Each record's content brings its own type, so a test can make
  // the two differ.
  int32_t iType = 1;
  std::string sRecords;
  int iNo = 0;

  // Appends a record header and the content. A negative argument asks for the default: the running
  // number, or the content's size in 16-bit words (a 20-byte point gives 10). Zero is written as
  // given, which lets a test store a bad number or length. The running number advances even when
  // another one is written, and returning the object allows chained calls.
  TShpBytes& RecP(const std::string& sContent, int32_t iLenWords = -1, int32_t iNoIn = -1) {
    ++iNo;
    sRecords += sBe32F(iNoIn < 0 ? iNo : iNoIn) +
                sBe32F(iLenWords < 0 ? static_cast<int32_t>(sContent.size() / 2) : iLenWords) + sContent;
    return *this;
  }
  // The default length covers header and records in 16-bit words: one point record gives (100 +
  // 28) / 2 = 64. INT_MIN marks "not given" because other negative lengths, such as -8, must be
  // writable.
  std::string sFileF(int32_t iLenWords = INT_MIN) const {
    // The code, 20 zero bytes and the length fill bytes 0 to 27, so the version lies at 28 and the
    // shape type at 32. DamagedFiles patches bytes 3 and 32 on the strength of this layout.
    std::string s = sBe32F(9994) + std::string(20, '\0') +
                    sBe32F(iLenWords == INT_MIN ? static_cast<int32_t>((100 + sRecords.size()) / 2) : iLenWords) +
                    sLe32F(1000) + sLe32F(iType);
    // Bounds in the order x min, y min, x max, y max, z min, z max, m min, m max. They are fixed
    // and not derived from the records; DebugTexts expects exactly these values.
    for (double d : {-1.0, -2.0, 11.0, 12.0, -3.0, 13.0, 0.0, 0.0}) s += sF64F(d);
    return s + sRecords;
  }
};

// 4 + 8 + 8 = 20 bytes of content, or 28 with the record header. The position sums in the tests
// build on that 28.
std::string sPointRecF(double dX, double dY) {
  return sLe32F(shtPoint) + sF64F(dX) + sF64F(dY);
}

// A poly record; Z and M values are written when given.
std::string sPolyRecF(int32_t iType, const std::vector<int32_t>& aiParts, const std::vector<double>& adXy,
                      const std::vector<double>& adZ = {}, const std::vector<double>& adM = {}) {
  std::string s = sLe32F(iType);
  // The record's box is a constant 0, 0, 1, 1 whatever the points are, so it must not be used to
  // check them.
  for (double d : {0.0, 0.0, 1.0, 1.0}) s += sF64F(d);
  // adXy holds x and y alternately, so its size must be even and the point count is half of it.
  s += sLe32F(static_cast<int32_t>(aiParts.size())) + sLe32F(static_cast<int32_t>(adXy.size() / 2));
  for (int32_t i : aiParts) s += sLe32F(i);
  for (double d : adXy) s += sF64F(d);
  // Z comes before M, each as minimum, maximum and then one value per point. An empty list writes
  // nothing at all, not even a range, which makes the record shorter; it also keeps the min and
  // max searches from dereferencing the end of an empty list.
  for (const auto* pa : {&adZ, &adM}) {
    if (pa->empty()) continue;
    s += sF64F(*std::min_element(pa->begin(), pa->end())) + sF64F(*std::max_element(pa->begin(), pa->end()));
    for (double d : *pa) s += sF64F(d);
  }
  return s;
}

// The geometry read, as one line per record: type, parts, points (x y [z] [m]).
std::string sGeometryF(const TLasShp& x) {
  std::string s;
  for (const auto& o : x.xListLso) {
    const TShpDataPoly& g = o->xShpDataPoly;
    // An empty point list is taken to mean a single point held in xPnt. A record without any
    // geometry would be printed as "pnt" too.
    if (g.axPoints.empty()) {
      const TShpDataPointZ& p = g.xPnt;
      s += "pnt " + QString("%1 %2 %3 %4").arg(p.dX).arg(p.dY).arg(p.dZ).arg(p.dM).toStdString() + "\n";
      continue;
    }
    s += "parts";
    for (int32_t i : g.axParts) s += " " + std::to_string(i);
    s += " |";
    for (size_t i = 0; i < g.axPoints.size(); ++i) {
      s += " " + QString("%1 %2").arg(g.axPoints[i].dX).arg(g.axPoints[i].dY).toStdString();
      // Z and M are printed when the record holds them, so an expected text with no "z" or "m"
      // also proves their absence.
      if (g.xZ.iLenF()) s += " z" + QString::number(g.xZ.aValue[i]).toStdString();
      if (g.xM.iLenF()) s += " m" + QString::number(g.xM.aValue[i]).toStdString();
      s += ",";
    }
    s += "\n";
  }
  return s;
}

// The file reads as that shape type, geometry and bounds (x min, y min,
// x max, y max, z min, z max).
void ExpectReadP(const std::string& sShp, TShpType eType, const std::string& sGeometry, const double (&adBb)[6]) {
  SCOPED_TRACE(sShp);
  TLasShp x;
  // The second argument false asks for the records as well; with true the reader stops after the
  // header, as RecordsAndNotifications shows.
  x.ReadFromFileP(QString::fromStdString(sShp), false);
  EXPECT_EQ(x.xLasShpHdr.eShapeType, eType);
  EXPECT_EQ(sGeometryF(x), sGeometry);
  const TShpHdr& h = x.xLasShpHdr;
  // The header keeps a min/max pair per axis, while the expected array lists both minimums before
  // both maximums, hence the reordering. Exact comparison is fine because the doubles are stored
  // in binary and not recomputed.
  const double adRead[6] = {h.aBbX[0], h.aBbY[0], h.aBbX[1], h.aBbY[1], h.aBbZ[0], h.aBbZ[1]};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(adRead[i], adBb[i]) << i;
}

// GoogleTest builds a new fixture for each test, so the directory and the recorded log start empty
// every time. Within one test the log keeps growing until it is cleared.
class ShpRead : public ::testing::Test {
 protected:
  // Calls that keep the default name overwrite the same file, so each read has to follow its own
  // write.
  QString sWriteF(const std::string& sBytes, const char* sName = "t.shp") {
    testkit::writeFile(xDir / sName, sBytes);
    return QString::fromStdString((xDir / sName).string());
  }
  testkit::TempDir xDir;
  TRecordingSink xSink;
};

// Whole shapefile sets of each shape type read to the coordinates, parts,
// measures and bounds they were written with.
TEST_F(ShpRead, SetsOfEachShapeType) {
  using P = shapes::Point;
  // Leaves the third field of the record, the part types, empty; the multipatch test is the one
  // that fills it.
  auto rec = [](std::vector<int32_t> aiParts, std::vector<P> axPoints) {
    return shapes::Record{std::move(aiParts), std::move(axPoints), {}};
  };
  struct {
    const char* sName;
    TShpType eType;
    std::vector<shapes::Record> axRec;
    // False leaves the measures out of a Z shape. The multipointz case uses it and so expects z
    // values without any m.
    bool fZWithM;
    std::string sGeometry;
    double adBb[6];  // x min, y min, x max, y max, z min, z max
  } const axCases[] = {
      {"points",
       shtPoint,
       {rec({0}, {{1.5, 2.5}}), rec({0}, {{-3, 4}})},
       true,
       "pnt 1.5 2.5 0 0\npnt -3 4 0 0\n",
       {-3, 2.5, 1.5, 4, 0, 0}},
      {"pointzm", shtPointZ, {rec({0}, {{1, 2, 3, 4}})}, true, "pnt 1 2 3 4\n", {1, 2, 1, 2, 3, 3}},
      {"pointm", shtPointM, {rec({0}, {{1, 2, 0, 4}})}, true, "pnt 1 2 0 4\n", {1, 2, 1, 2, 0, 0}},
      {"multipointz",
       shtMultiPointZ,
       {rec({}, {{1, 2, 3}, {4, 5, 6}})},
       false,
       "parts | 1 2 z3, 4 5 z6,\n",
       {1, 2, 4, 5, 3, 6}},
      {"lines",
       shtPolyLine,
       {rec({0}, {{0, 0}, {1, 1}, {2, 0}}), rec({0, 2}, {{10, 10}, {20, 10}, {30, 30}, {30, 40}})},
       true,
       "parts 0 | 0 0, 1 1, 2 0,\nparts 0 2 | 10 10, 20 10, 30 30, 30 40,\n",
       {0, 0, 30, 40, 0, 0}},
      {"linem",
       shtPolyLineM,
       {rec({0}, {{0, 0, 0, 5}, {1, 1, 0, 6}})},
       true,
       "parts 0 | 0 0 m5, 1 1 m6,\n",
       {0, 0, 1, 1, 0, 0}},
      {"polygonzm",
       shtPolygonZ,
       {rec({0, 4}, {{0, 0, 1, 10},
                     {0, 10, 2, 20},
                     {10, 10, 3, 30},
                     {0, 0, 1, 10},
                     {2, 2, 5, 1},
                     {3, 2, 5, 2},
                     {3, 3, 5, 3},
                     {2, 2, 5, 1}})},
       true,
       "parts 0 4 | 0 0 z1 m10, 0 10 z2 m20, 10 10 z3 m30, 0 0 z1 m10, 2 2 z5 m1, 3 2 z5 m2, 3 3 z5 m3, 2 2 "
       "z5 m1,\n",
       {0, 0, 10, 10, 1, 5}},
  };
  for (const auto& c : axCases) {
    shapes::Options o;
    o.z_with_m = c.fZWithM;
    // One attribute row for each shape record, each with the single id value "1".
    std::vector<std::vector<std::string>> aasRows(c.axRec.size(), {"1"});
    const std::string sShp = shapes::write(xDir / (std::string(c.sName) + ".shp"), c.eType, c.axRec,
                                           {{"id", 'N', 10, 0}}, aasRows, o);
    ExpectReadP(sShp, c.eType, c.sGeometry, c.adBb);
  }
  // The sink has collected entries from all cases by now, so a warning from any of them fails
  // here.
  for (const TLogEntry& e : xSink.xEntries) EXPECT_NE(e.eLt, ltWarning) << e.sText.toStdString();
}

// Shapefiles written by an outside GIS tool (GDAL's ogr2ogr) from geometry
// given as text: every shape type in its plain, Z and M forms reads to the
// coordinates, parts, measures and bounds of that text.
TEST_F(ShpRead, FilesWrittenByAGisTool) {
  struct {
    const char* sName;
    std::vector<const char*> asWkt;
    const char* sGeomType;  // ogr2ogr's -nlt, where the text alone does not say it
    TShpType eType;
    std::string sGeometry;
    double adBb[6];  // x min, y min, x max, y max, z min, z max
  } const axCases[] = {
      {"points", {"POINT (1.5 2.5)", "POINT (-3 4)"}, "", shtPoint, "pnt 1.5 2.5 0 0\npnt -3 4 0 0\n",
       {-3, 2.5, 1.5, 4, 0, 0}},
      {"pointz", {"POINT Z (1 2 3)"}, "", shtPointZ, "pnt 1 2 3 0\n", {1, 2, 1, 2, 3, 3}},
      {"pointzm", {"POINT ZM (1 2 3 4)"}, "", shtPointZ, "pnt 1 2 3 4\n", {1, 2, 1, 2, 3, 3}},
      {"pointm", {"POINT M (1 2 4)"}, "", shtPointM, "pnt 1 2 0 4\n", {1, 2, 1, 2, 0, 0}},
      {"multipoint", {"MULTIPOINT ((1 2),(4 5),(-1 7))"}, "", shtMultiPoint, "parts | 1 2, 4 5, -1 7,\n",
       {-1, 2, 4, 7, 0, 0}},
      {"multipointz", {"MULTIPOINT Z ((1 2 3),(4 5 6))"}, "", shtMultiPointZ, "parts | 1 2 z3, 4 5 z6,\n",
       {1, 2, 4, 5, 3, 6}},
      {"multipointm", {"MULTIPOINT M ((1 2 7),(4 5 8))"}, "", shtMultiPointM, "parts | 1 2 m7, 4 5 m8,\n",
       {1, 2, 4, 5, 0, 0}},
      {"lines",
       {"LINESTRING (0 0,1 1,2 0)", "MULTILINESTRING ((10 10,20 10),(30 30,30 40))"},
       "MULTILINESTRING",
       shtPolyLine,
       "parts 0 | 0 0, 1 1, 2 0,\nparts 0 2 | 10 10, 20 10, 30 30, 30 40,\n",
       {0, 0, 30, 40, 0, 0}},
      {"linez", {"LINESTRING Z (0 0 1,1 1 2,2 0 3)"}, "", shtPolyLineZ, "parts 0 | 0 0 z1, 1 1 z2, 2 0 z3,\n",
       {0, 0, 2, 1, 1, 3}},
      {"linem", {"LINESTRING M (0 0 5,1 1 6)"}, "", shtPolyLineM, "parts 0 | 0 0 m5, 1 1 m6,\n", {0, 0, 1, 1, 0, 0}},
      {"polygon",
       // the outer ring clockwise, the hole counter-clockwise, as the format wants them
       {"POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 2))"},
       "",
       shtPolygon,
       "parts 0 5 | 0 0, 0 10, 10 10, 10 0, 0 0, 2 2, 4 2, 4 4, 2 2,\n",
       {0, 0, 10, 10, 0, 0}},
      {"polygonzm",
       // the writer turns the hole to the opposite sense of the outer ring
       {"POLYGON ZM ((0 0 1 10,0 10 2 20,10 10 3 30,0 0 1 10),(2 2 5 1,3 2 5 2,3 3 5 3,2 2 5 1))"},
       "",
       shtPolygonZ,
       "parts 0 4 | 0 0 z1 m10, 0 10 z2 m20, 10 10 z3 m30, 0 0 z1 m10, 2 2 z5 m1, 3 3 z5 m3, 3 2 z5 m2, 2 2 z5 m1,\n",
       {0, 0, 10, 10, 1, 5}},
      {"polygonm",
       {"POLYGON M ((0 0 1,0 4 2,4 4 3,0 0 1))"},
       "",
       shtPolygonM,
       "parts 0 | 0 0 m1, 0 4 m2, 4 4 m3, 0 0 m1,\n",
       {0, 0, 4, 4, 0, 0}},
  };
  for (const auto& c : axCases) {
    SCOPED_TRACE(c.sName);
    std::string sCsv = "WKT,id\n";
    // Each geometry is quoted because its text contains commas, which would otherwise split it
    // into several CSV columns.
    for (const char* s : c.asWkt) sCsv += std::string("\"") + s + "\",1\n";
    const std::string sSource = (xDir / (std::string(c.sName) + ".csv")).string();
    testkit::writeFile(sSource, sCsv);
    const std::string sShp = (xDir / (std::string(c.sName) + ".shp")).string();
    // The open options make ogr2ogr take the geometry from the WKT column and keep that column out
    // of the attributes.
    std::vector<std::string> asArgs = {"ogr2ogr", "-f", "ESRI Shapefile", sShp, sSource, "-oo",
                                       "GEOM_POSSIBLE_NAMES=WKT", "-oo", "KEEP_GEOM_COLUMNS=NO"};
    // The lines case mixes LINESTRING and MULTILINESTRING, so it names the type for the layer; the
    // empty string in the other cases adds no argument.
    if (*c.sGeomType) asArgs.insert(asArgs.end(), {"-nlt", c.sGeomType});
    const auto r = testkit::run(asArgs);
    // Stops the test when the tool is absent or fails, since there would be no proper shapefile to
    // read.
    ASSERT_EQ(r.exitCode, 0) << c.sName << ": " << r.err;
    ExpectReadP(sShp, c.eType, c.sGeometry, c.adBb);
  }
  for (const TLogEntry& e : xSink.xEntries) EXPECT_NE(e.eLt, ltWarning) << e.sText.toStdString();
}

// A multipatch (not read) is skipped with a logged mismatch; the next record is read.
TEST_F(ShpRead, MultiPatchSkipped) {
  TShpBytes xB;
  xB.iType = shtMultiPatch;
  // The content is 4 + 60 = 64 bytes and starts at 108. After the type the reader stands at 112,
  // and the content ends at 172, which gives the positions in the messages expected below.
  xB.RecP(sLe32F(shtMultiPatch) + std::string(60, '\x07')).RecP(sLe32F(shtNull));
  TLasShp x;
  x.ReadFromFileP(sWriteF(xB.sFileF()), false);
  ASSERT_EQ(x.xListLso.size(), 2u);
  EXPECT_NE(dynamic_cast<TLasShpOMultiPatch*>(x.xListLso[0].get()), nullptr);
  // The null record proves that reading resumed on a record boundary and not inside the filler
  // bytes.
  EXPECT_NE(dynamic_cast<TLasShpONull*>(x.xListLso[1].get()), nullptr);
  EXPECT_EQ(x.xListLso[1]->iPosStart, 100u + 8 + 64 + 8);
  EXPECT_TRUE(xSink.xTexts().contains("Content length mismatch at bytepos[112] in Record[1]: Is=4, expected=64"))
      << xSink.xTexts().join('\n').toStdString();
  EXPECT_TRUE(xSink.xTexts().contains("Reposit reader to [172]"));
  EXPECT_EQ(x.xListLso[0]->sDebugTextF(true), "not implemented\r\n");

  // A whole multipatch record: a strip of two triangles.
  shapes::Record xStrip{{0}, {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}}, {0}};
  // Drops the entries of the first read, so the message looked for below must come from this one.
  xSink.xEntries.clear();
  x.ReadFromFileP(QString::fromStdString(shapes::write(xDir / "tin.shp", shtMultiPatch, {xStrip})), false);
  EXPECT_EQ(x.xLasShpHdr.eShapeType, shtMultiPatch);
  ASSERT_EQ(x.xListLso.size(), 1u);
  EXPECT_NE(dynamic_cast<TLasShpOMultiPatch*>(x.xListLso[0].get()), nullptr);
  // The bounds come from the file header, so they are available even though the patch's geometry
  // is skipped.
  EXPECT_EQ(x.xLasShpHdr.aBbZ[1], 1);
  // Skipped whole: the reader goes on after the record's 212 bytes.
  EXPECT_TRUE(xSink.xTexts().contains("Reposit reader to [320]")) << xSink.xTexts().join('\n').toStdString();
}

TEST_F(ShpRead, DamagedFiles) {
  const std::string sGood = TShpBytes().RecP(sPointRecF(1, 2)).sFileF();
  std::string sBadCode = sGood;
  // Lowest byte of the big-endian file code: 0x270A becomes 0x270B, so 9994 turns into 9995.
  sBadCode[3] = 0x0B;
  std::string sBadType = sGood;
  // Lowest byte of the little-endian shape type in the header, changed from 1 to 2.
  sBadType[32] = 2;
  // A record that claims far more than the file holds (0x7FFFFFF0 words),
  // then 49 sound ones: they are read from where its content ends.
  TShpBytes xClaim;
  // 0x7FFFFFF0 words are 4294967264 bytes, more than a signed 32-bit number holds, so the byte
  // length in the expected message also checks for overflow. The second point's x is the loop
  // index, which lets the later check recognise each record.
  xClaim.iType = shtPolyLine;
  for (int i = 0; i < 50; ++i)
    xClaim.RecP(sPolyRecF(shtPolyLine, {0}, {0, 0, double(i), 1}), i == 0 ? 0x7FFFFFF0 : -1);
  // The same, but what follows is no record: nothing after it is guessed.
  TShpBytes xClaimLost;
  xClaimLost.iType = shtPolyLine;
  // Number 7 stands where 2 would follow, so the bytes after the first record's content do not
  // count as the next record.
  xClaimLost.RecP(sPolyRecF(shtPolyLine, {0}, {0, 0, 1, 1}), 0x7FFFFFF0)
      .RecP(sPolyRecF(shtPolyLine, {0}, {0, 0, 2, 2}), -1, 7);
  struct {
    const char* sCase;
    std::string sBytes;
    const char* sError;  // empty: no exception
    // Objects left in the list after the read, including one whose content could not be read to
    // its end. "short record" cuts the file at byte 124, in the middle of y at 120, and still
    // expects 1.
    size_t iObjects;
    const char* sDamage;  // records missing although read: why
  } const axCases[] = {
      {"file code", sBadCode, "Pos[4[0x4]]: Expected [9994] but read [9995].", 0, ""},
      {"header type", sBadType, "Invalid Shapetype [2]", 0, ""},
      {"short header", sGood.substr(0, 50), "[Hdr.1],Pos[44[0x2C]]: Expected [8] but read [6] bytes.", 0, ""},
      {"record type", TShpBytes().RecP(sPointRecF(1, 2)).RecP(sLe32F(7) + sF64F(0)).sFileF(),
       "Invalid Shapetype [7]", 1, ""},
      {"short record", TShpBytes().RecP(sPointRecF(1, 2)).sFileF().substr(0, 100 + 8 + 16),
       "[Rec.1],Pos[120[0x78]]: Expected [8] but read [4] bytes.", 1, ""},
      {"counts beyond the record",
       TShpBytes()
           .RecP(sLe32F(shtPolyLine) + std::string(32, '\0') + sLe32F(1) + sLe32F(1000000000) + sLe32F(0))
           .sFileF(),
       "[Rec.1],Pos[152[0x98]]: 1 parts and 1000000000 points do not fit the record of 48 bytes.", 1, ""},
      {"negative count",
       TShpBytes().RecP(sLe32F(shtMultiPoint) + std::string(32, '\0') + sLe32F(-5)).sFileF(),
       "[Rec.1],Pos[148[0x94]]: 0 parts and -5 points do not fit the record of 40 bytes.", 1, ""},
      {"record number 0", TShpBytes().RecP(sPointRecF(1, 2)).RecP(sPointRecF(3, 4), -1, 0).sFileF(), "", 1,
       "[Rec.2],Pos[128[0x80]]: no record header (number 0, length 10); the records after it are not read."},
      {"content length 0", TShpBytes().RecP(sPointRecF(1, 2)).RecP(sPointRecF(3, 4), 0).sFileF(), "", 1,
       "[Rec.2],Pos[128[0x80]]: no record header (number 2, length 0); the records after it are not read."},
      {"file length negative", TShpBytes().RecP(sPointRecF(1, 2)).sFileF(-8), "", 0, ""},
      {"file length beyond the end", TShpBytes().RecP(sPointRecF(1, 2)).sFileF(1000), "", 1,
       "Pos[128[0x80]]: the file ends before the length its header gives (2000 bytes)."},
      {"record length beyond the file's end", xClaim.sFileF(), "", 50,
       "[Rec.1],Pos[100[0x64]]: the record's length of 4294967264 bytes goes beyond the file's end; the "
       "records "
       "after it are read from where its content ends."},
      {"record length beyond the file's end, no record after it", xClaimLost.sFileF(), "", 1,
       "[Rec.1],Pos[100[0x64]]: the record's length of 4294967264 bytes goes beyond the file's end; the "
       "records "
       "after it are not read."},
  };
  // Each case gets a new reader, so neither objects nor damage text carry over. Structural errors
  // arrive as exceptions, whereas a lost record sequence ends the read normally and is reported in
  // sDamage.
  for (const auto& c : axCases) {
    TLasShp x;
    QString sError;
    try {
      x.ReadFromFileP(sWriteF(c.sBytes), false);
    } catch (const EShpException& e) {
      sError = e.Message();
    }
    EXPECT_EQ(sError, c.sError) << c.sCase;
    EXPECT_EQ(x.xListLso.size(), c.iObjects) << c.sCase;
    EXPECT_EQ(x.sDamage, QString::fromUtf8(c.sDamage)) << c.sCase;
    // The state is lssRead after a thrown error too, so it does not tell a complete read from a
    // broken one.
    EXPECT_EQ(x.eLasShpState, lssRead);
  }
  {
    // the claim's records are whole and in order
    TLasShp x;
    x.ReadFromFileP(sWriteF(xClaim.sFileF()), false);
    // Must stop the test on a wrong count, because the loop indexes all 50 entries.
    ASSERT_EQ(x.xListLso.size(), 50u);
    for (int i = 0; i < 50; ++i) {
      EXPECT_EQ(x.xListLso[size_t(i)]->xLsr.iNo, i + 1);
      ASSERT_EQ(x.xListLso[size_t(i)]->xShpDataPoly.axPoints.size(), 2u);
      EXPECT_EQ(x.xListLso[size_t(i)]->xShpDataPoly.axPoints[1].dX, i);
    }
    // a sound file read into the same reader has no damage left
    x.ReadFromFileP(sWriteF(sGood), false);
    EXPECT_EQ(x.sDamage, "");
  }
  // 128 is the end of a file with one point record: 100 + 28.
  EXPECT_TRUE(xSink.xTexts().contains("Unexpected Eod at byte [128]")) << xSink.xTexts().join('\n').toStdString();

  TLasShp x;
  // The suffix turns the path into one that was never written, so this tests a file that cannot be
  // opened.
  EXPECT_THROW(x.ReadFromFileP(sWriteF("") + "-missing", false), EShpException);
}

// A FIFO (with no writer) in the shapefile's place is refused at once,
// naming it.
TEST_F(ShpRead, AFifoIsRefusedAtOnceNamingIt) {
  const std::string sFifo = (xDir / "fifo.shp").string();
  TLasShp x;
  // Opening a FIFO for reading normally blocks until a writer appears, so the reader has to look
  // at the file's kind before such an open. The read is handed over as a callable, and its
  // exception text is what gets matched.
  EXPECT_THAT(testkit::fifoRefusal(
                  sFifo, [&] { return testkit::thrownBy([&] { x.ReadFromFileP(QString::fromStdString(sFifo), false); }); }),
              testing::HasSubstr("'" + sFifo + "' is not a regular file"));
}

// Covers the header-only mode, the progress notifications and reuse of one reader, with enough
// records to pass the notification step twice.
TEST_F(ShpRead, RecordsAndNotifications) {
  TShpBytes xB;
  for (int i = 0; i < 2500; ++i) xB.RecP(sPointRecF(i + 0.5, -i));
  const QString sFn = sWriteF(xB.sFileF());
  TLasShp x;
  QStringList asNoti;
  x.xNotiShp->AddP(TKqNotifier<TLasShpNotify>::xProcF([&](const TLasShpNotify& n) {
    // A notification without a record object is noted as "nil"; others are noted by their record
    // number.
    asNoti << (n.xLso ? QString::number(n.xLso->xLsr.iNo) : QString("nil"));
    EXPECT_EQ(n.eLss, lssRead);
  }));
  x.ReadFromFileP(sFn, true);
  EXPECT_EQ(asNoti, QStringList{"nil"});
  EXPECT_TRUE(x.xListLso.empty());
  // In 16-bit words: (100 + 70000) / 2 = 35050. The length is known although no record was read.
  EXPECT_EQ(x.xLasShpHdr.iLen, (100 + 2500 * 28) / 2);

  asNoti.clear();
  x.ReadFromFileP(sFn, false);
  // First the one without a record, then one at each 1000th record. The remaining 500 records
  // cause no closing notification.
  EXPECT_EQ(asNoti, (QStringList{"nil", "1000", "2000"}));
  ASSERT_EQ(x.xListLso.size(), 2500u);
  const TShpDataPointZ& p = x.xListLso[0]->xShpDataPoly.xPnt;
  EXPECT_EQ(p.dX, 0.5);
  EXPECT_EQ(p.dY, 0);
  // A plain point stores neither Z nor M, and both read as 0.
  EXPECT_EQ(p.dZ, 0);
  EXPECT_EQ(p.dM, 0);
  EXPECT_EQ(x.xListLso[2499]->xShpDataPoly.xPnt.dY, -2499);
  // The position is in bytes, unlike iLen: 100 + 70000 = 70100, the end of the file.
  EXPECT_EQ(x.iFilePos, 100u + 2500 * 28);
  x.ReadFromFileP(sFn, false);  // a second read starts afresh
  EXPECT_EQ(x.xListLso.size(), 2500u);
}

// Measures are optional in a Z record, so two polygons differ just in having them: 160 bytes of
// content without, 208 with.
TEST_F(ShpRead, ZAndMRanges) {
  TShpBytes xB;
  xB.iType = shtPolygonZ;
  xB.RecP(sPolyRecF(shtPolygonZ, {0}, {0, 0, 0, 1, 1, 1, 0, 0}, {5, 6, 7, 5}));  // no measures
  xB.RecP(sPolyRecF(shtPolygonZ, {0}, {0, 0, 0, 1, 1, 1, 0, 0}, {5, 6, 7, 5}, {1, 2, 3, 1}));
  // A PolyLineM record in a file whose header says PolygonZ. It is read by its own type, and the
  // check at the end demands that no warning is logged for it.
  xB.RecP(sPolyRecF(shtPolyLineM, {0}, {0, 0, 2, 2}, {}, {8, 9}));
  TLasShp x;
  x.ReadFromFileP(sWriteF(xB.sFileF()), false);
  ASSERT_EQ(x.xListLso.size(), 3u);
  const TShpDataPoly& a = x.xListLso[0]->xShpDataPoly;
  EXPECT_EQ(a.xZ.aValue, (std::vector<double>{5, 6, 7, 5}));
  EXPECT_EQ(a.xZ.dMin, 5);
  EXPECT_EQ(a.xZ.dMax, 7);
  // Absent measures show as length 0, not as a list of zeros.
  EXPECT_EQ(a.xM.iLenF(), 0);
  EXPECT_EQ(x.xListLso[1]->xShpDataPoly.xM.aValue, (std::vector<double>{1, 2, 3, 1}));
  EXPECT_EQ(x.xListLso[2]->xShpDataPoly.xM.dMax, 9);
  for (const TLogEntry& e : xSink.xEntries) EXPECT_NE(e.eLt, ltWarning) << e.sText.toStdString();
}

// The first record has 112 bytes of content, so it reports len=56 in words and start=108. The null
// record's content starts at 108 + 112 + 8 = 228, and the file is 232 bytes or 116 words long.
TEST_F(ShpRead, DebugTexts) {
  TShpBytes xB;
  xB.iType = shtPolyLineZ;
  xB.RecP(sPolyRecF(shtPolyLineZ, {0}, {1.5, 2, 1234567.25, -4}, {10, 20}));
  xB.RecP(sLe32F(shtNull));
  TLasShp x;
  x.ReadFromFileP(sWriteF(xB.sFileF()), false);
  const QString sHdr =
      "Len: 116\r\nVersion: 1000\r\nType: 13 [PolyLineZ]\r\nX range: -1 - 11\r\nY range: -2 - 12\r\n"
      "Z range: -3 - 13\r\n";
  EXPECT_EQ(x.xLasShpHdr.sInfoF(), sHdr);
  EXPECT_EQ(x.sDebugTextF(false), sHdr + "\r\n");
  const QString sRec1 =
      "# no=1, len=56, start=108\r\nBox: [0,0,1,1]\r\nParts: 1\r\nPoints: 2\r\n";
  // The file's text uses the short form of each record, even with true. The null record therefore
  // shows its heading and an empty line there, and "NULL" appears in its own full text.
  EXPECT_EQ(x.sDebugTextF(true),
            sHdr + "\r\n---\r\n" + sRec1 + "\r\n---\r\n# no=2, len=2, start=228\r\n\r\n");
  // The full form adds the arrays. Large coordinates are grouped and lose their decimals, as
  // 1234567.25 becomes 1,234,567, while 1.5 keeps its fraction.
  EXPECT_EQ(x.xListLso[0]->sDebugTextF(true),
            sRec1 + "Parts: *Array*\r\n 0\r\nPoints: *Points*\r\n 1.5; 2\r\n 1,234,567; -4\r\n"
                    "Z: *Range*\r\n Min: 10\r\n Max: 20\r\n 0 / 10\r\n 1 / 20\r\nM: empty\r\n");
  EXPECT_EQ(x.xListLso[1]->sDebugTextF(true), "# no=2, len=2, start=228\r\nNULL\r\n");
  EXPECT_EQ(TLasShp::sPosTextF(255), "255[0xFF]");
  // From the fixed header bounds: 11 - (-1) = 12.
  EXPECT_EQ(x.xLasShpHdr.dRangeXF(), 12);
  // The middle of the y range: (-2 + 12) / 2 = 5.
  EXPECT_EQ(x.xLasShpHdr.dOffsYF(), 5);
}

}  // namespace
