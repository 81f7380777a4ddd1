/*
 * Loads the records of a .shp file into typed objects and turns them into debug text.
 * ReadFromFileP opens the file, reads the header and lets ReadRecordsP walk the records; there
 * xCreateF picks a class by the record's own type code, and the new object's ReadP pulls its
 * content through the primitive reads of its TLasShp. Reader and records share iFilePos, from
 * which a record tells how much of its content is used up. The primitive reads need the stream and
 * buffer that exist only while ReadFromFileP runs. Broken record headers and lengths are noted in
 * sDamage, while faults inside a record throw EShpException.
 */
#include "LasShpType.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "InputFileOpen.h"
#include "KqConsole.h"
#include "KqFormat.h"
#include "KqNumbers.h"

namespace {

// Upper limit of the read buffer, 65536 bytes; ReadFromFileP allocates less for a smaller file.
constexpr int64_t iBufSize = 1 << 16;
const QString sCrLf = QStringLiteral("\r\n");

// Numbers of the debug texts: 6 significant digits.
QString sNumF(double d) {
  return sFloatDigitsFsF(d, xKqFormatSettings(), 6);
}

QString sPartsTextF(const std::vector<int32_t>& ax) {
  if (ax.empty()) return QStringLiteral("empty") + sCrLf;
  QString s = QStringLiteral("*Array*") + sCrLf;
  for (int32_t i : ax) s += u' ' + QString::number(i) + sCrLf;
  return s;
}

QString sPointsTextF(const std::vector<TShpDataPoint>& ax) {
  if (ax.empty()) return QStringLiteral("empty") + sCrLf;
  QString s = QStringLiteral("*Points*") + sCrLf;
  for (const TShpDataPoint& p : ax) s += u' ' + sNumF(p.dX) + QStringLiteral("; ") + sNumF(p.dY) + sCrLf;
  return s;
}

// A value line holds the value's index and the value.
QString sRangeTextF(const TShpRange& x) {
  if (x.aValue.empty()) return QStringLiteral("empty") + sCrLf;
  QString s = QStringLiteral("*Range*") + sCrLf + QStringLiteral(" Min: ") + sNumF(x.dMin) + sCrLf +
              QStringLiteral(" Max: ") + sNumF(x.dMax) + sCrLf;
  for (size_t i = 0; i < x.aValue.size(); ++i)
    s += u' ' + QString::number(i) + QStringLiteral(" / ") + sNumF(x.aValue[i]) + sCrLf;
  return s;
}

QString sBoxTextF(const TShpBox& a) {
  return QStringLiteral("Box: [") + sNumF(a[0]) + u',' + sNumF(a[1]) + u',' + sNumF(a[2]) + u',' + sNumF(a[3]) +
         u']' + sCrLf;
}

}  // namespace

// The empty default is more than a display matter: eReadShapeTypeF takes an empty name as the sign
// of an invalid code, so a type missing here cannot be read at all.
QString sShpTypeNameF(int32_t iCode) {
  switch (iCode) {
    case shtNull: return QStringLiteral("Null");
    case shtPoint: return QStringLiteral("Point");
    case shtPolyLine: return QStringLiteral("PolyLine");
    case shtPolygon: return QStringLiteral("Polygon");
    case shtMultiPoint: return QStringLiteral("MultiPoint");
    case shtPointZ: return QStringLiteral("PointZ");
    case shtPolyLineZ: return QStringLiteral("PolyLineZ");
    case shtPolygonZ: return QStringLiteral("PolygonZ");
    case shtMultiPointZ: return QStringLiteral("MultiPointZ");
    case shtPointM: return QStringLiteral("PointM");
    case shtPolyLineM: return QStringLiteral("PolyLineM");
    case shtPolygonM: return QStringLiteral("PolygonM");
    case shtMultiPointM: return QStringLiteral("MultiPointM");
    case shtMultiPatch: return QStringLiteral("MultiPatch");
    default: return {};
  }
}

QString TShpHdr::sInfoF() const {
  auto sRangeF = [](const char* sAxis, const double* a) {
    return QLatin1String(sAxis) + QStringLiteral(" range: ") + sNumF(a[0]) + QStringLiteral(" - ") + sNumF(a[1]) +
           sCrLf;
  };
  return QStringLiteral("Len: ") + QString::number(iLen) + sCrLf + QStringLiteral("Version: ") +
         QString::number(iVer) + sCrLf + QStringLiteral("Type: ") + QString::number(eShapeType) +
         QStringLiteral(" [") + sShpTypeNameF(eShapeType) + u']' + sCrLf + sRangeF("X", aBbX) + sRangeF("Y", aBbY) +
         sRangeF("Z", aBbZ);
}

void TShpRange::ResetP() {
  dMin = dMax = 0;
  aValue.clear();
}

// The box and the single point xPnt keep their values; the poly and multipoint readers overwrite
// the box right after this call.
void TShpDataPoly::ResetP() {
  axParts.clear();
  axPoints.clear();
  xZ.ResetP();
  xM.ResetP();
}

// --- the reader ---

TLasShp::TLasShp() : xNotiShp(std::make_unique<TKqNotifier<TLasShpNotify>>(nullptr)) {}

TLasShp::~TLasShp() = default;

QString TLasShp::sPosTextF(uint64_t iPos) {
  return QString::number(iPos) + QStringLiteral("[0x") + sHexF(iPos) + u']';
}

// Serves a read in pieces: first what the buffer still holds at iFilePos, then refills until n
// bytes are there or the file gives no more. With 4 of 10 bytes buffered, the first pass copies 4,
// the second refills, the third copies the other 6. On a short read it throws, with iFilePos
// already moved past the bytes that were obtained.
void TLasShp::ReadBytesSlowP(void* p, int64_t n) {
  const uint64_t iStart = iFilePos;
  char* pc = static_cast<char*>(p);
  int64_t iDone = 0;
  while (iDone < n) {
    if (iFilePos >= iBufStart && iFilePos < iBufStart + iBufLen) {
      const int64_t iTake = std::min<int64_t>(n - iDone, static_cast<int64_t>(iBufStart + iBufLen - iFilePos));
      std::memcpy(pc + iDone, acBuf.get() + (iFilePos - iBufStart), static_cast<size_t>(iTake));
      iDone += iTake;
      iFilePos += static_cast<uint64_t>(iTake);
      continue;
    }
    // SeekP changes only iFilePos and buffered reads do not touch the stream, so the stream has to
    // be placed anew before it is used.
    if (fseeko(xFs, static_cast<off_t>(iFilePos), SEEK_SET) != 0) break;
    if (n - iDone >= static_cast<int64_t>(iBufCap)) {  // a large block goes straight to its target
      const size_t iRead = std::fread(pc + iDone, 1, static_cast<size_t>(n - iDone), xFs);
      if (iRead == 0) break;
      iDone += static_cast<int64_t>(iRead);
      iFilePos += iRead;
      continue;
    }
    // iBufStart and iBufLen must change together, since the buffer test in ReadBytesP relies on
    // both. At the end of the file iBufLen becomes 0, and the buffer then matches no position.
    iBufStart = iFilePos;
    iBufLen = std::fread(acBuf.get(), 1, iBufCap, xFs);
    if (iBufLen == 0) break;
  }
  if (iDone < n)
    throw EShpException(QStringLiteral("[%s.%d],Pos[%s]: Expected [%d] but read [%d] bytes."),
                        {sContext, iContext, sPosTextF(iStart), n, iDone});
}

// Moves no stream and drops no buffer: a target inside the buffered range is served from memory,
// another one makes the next read go through ReadBytesSlowP.
void TLasShp::SeekP(uint64_t iPos) {
  iFilePos = iPos;
}

int32_t TLasShp::iReadIntLeF() {
  int32_t i = 0;
  ReadBytesP(&i, 4);
  return qFromLittleEndian(i);
}

int32_t TLasShp::iReadIntBeF() {
  int32_t i = 0;
  ReadBytesP(&i, 4);
  return qFromBigEndian(i);
}

double TLasShp::dReadDoubleF() {
  double d = 0;
  ReadBytesP(&d, 8);
  return qFromLittleEndian(d);
}

TShpBox TLasShp::xReadBoxF() {
  TShpBox a;
  for (double& d : a) d = dReadDoubleF();
  return a;
}

TShpDataPoint TLasShp::xReadPointF() {
  TShpDataPoint p;
  p.dX = dReadDoubleF();
  p.dY = dReadDoubleF();
  return p;
}

// A negative count gives an empty vector. A large one is allocated before a byte is read, so the
// record classes call CountsCheckP first.
std::vector<int32_t> TLasShp::axReadIntsF(int32_t n) {
  std::vector<int32_t> a(static_cast<size_t>(std::max(n, 0)));
  ReadBytesP(a.data(), static_cast<int64_t>(a.size()) * 4);
  for (int32_t& i : a) i = qFromLittleEndian(i);
  return a;
}

std::vector<TShpDataPoint> TLasShp::axReadPointsF(int32_t n) {
  std::vector<TShpDataPoint> a(static_cast<size_t>(std::max(n, 0)));
  // Reads straight into the vector, which works because TShpDataPoint is exactly two doubles, x
  // then y, without padding, as the points lie in the file. Only big-endian machines need the pass
  // that follows.
  ReadBytesP(a.data(), static_cast<int64_t>(a.size()) * 16);
  if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
    for (TShpDataPoint& p : a) p = {qFromLittleEndian(p.dX), qFromLittleEndian(p.dY)};
  return a;
}

// Minimum and maximum come before the values and are read even when n is 0, so the call then still
// takes 16 bytes.
void TLasShp::ReadRangeP(TShpRange& x, int32_t n) {
  x.dMin = dReadDoubleF();
  x.dMax = dReadDoubleF();
  x.aValue.resize(static_cast<size_t>(std::max(n, 0)));
  ReadBytesP(x.aValue.data(), static_cast<int64_t>(x.aValue.size()) * 8);
  if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
    for (double& d : x.aValue) d = qFromLittleEndian(d);
}

TShpType TLasShp::eReadShapeTypeF() {
  const int32_t i = iReadIntLeF();
  // The range test alone would let gaps such as 2 or 4 through; the name lookup rejects them,
  // which makes the cast below yield a declared enum value.
  if (i < 0 || i > 31 || sShpTypeNameF(i).isEmpty())
    throw EShpException(QStringLiteral("Invalid Shapetype [%d]"), {i});
  return static_cast<TShpType>(i);
}

void TLasShp::ReadFromFileP(const QString& sFnIn, bool fHeaderOnly) {
  sFn = sFnIn;
  eLasShpState = lssRead;
  LogP(sFormatSafeF(QStringLiteral("SHP reader: File [%s]"), {sFn}), ltInfo);
  iFilePos = 0;
  // Results of an earlier file go before the opening, so a failed open leaves an empty list and no
  // old damage text.
  xListLso.clear();
  sDamage.clear();

  // Through the one opening: a FIFO or a device is refused at once, and the
  // file is read as it was when opened.
  std::string sError;
  std::FILE* xFile = posixplat::fopen_input_file(QFile::encodeName(sFn).constData(), &iFileSize, &sError);
  if (!xFile) throw EShpException(QStringLiteral("%s"), {QString::fromStdString(sError)});
  xFs = xFile;
  // Declared right after xFs is set, so that an exception from the reads below also closes the
  // file. Buffer and lengths are cleared with it, and the object can read another file afterwards.
  struct TEnd {  // the stream goes whatever happens
    TLasShp* x;
    ~TEnd() {
      std::fclose(x->xFs);
      x->xFs = nullptr;
      x->acBuf.reset();
      x->iBufCap = x->iBufLen = 0;
    }
  } xEnd{this};
  // The buffer is as large as the file, within 1 and 65536 bytes: a 500-byte file gets 500, an
  // empty one gets 1, so the capacity is never zero.
  iBufCap = static_cast<size_t>(std::clamp<int64_t>(iFileSize, 1, iBufSize));
  acBuf = std::make_unique_for_overwrite<char[]>(iBufCap);
  iBufStart = 0;
  iBufLen = 0;

  sContext = QStringLiteral("Hdr");
  iContext = 1;
  // The header mixes byte orders: file code and file length are big-endian, version, shape type
  // and the doubles little-endian.
  const int32_t iCode = iReadIntBeF();
  if (iCode != 9994)
    throw EShpException(QStringLiteral("Pos[%s]: Expected [%d] but read [%d]."), {sPosTextF(iFilePos), 9994, iCode});
  // Skips the unused bytes 4 to 23. From here the reads must keep the file's order: three integers
  // fill bytes 24 to 35, six doubles bytes 36 to 83.
  SeekP(24);
  xLasShpHdr = {};
  xLasShpHdr.iLen = iReadIntBeF();
  xLasShpHdr.iVer = iReadIntLeF();
  xLasShpHdr.eShapeType = eReadShapeTypeF();
  // The file stores Xmin, Ymin, Xmax, Ymax, while the header struct keeps min and max per axis,
  // hence the alternating targets.
  xLasShpHdr.aBbX[0] = dReadDoubleF();
  xLasShpHdr.aBbY[0] = dReadDoubleF();
  xLasShpHdr.aBbX[1] = dReadDoubleF();
  xLasShpHdr.aBbY[1] = dReadDoubleF();
  xLasShpHdr.aBbZ[0] = dReadDoubleF();
  xLasShpHdr.aBbZ[1] = dReadDoubleF();
  xNotiShp->NotifyP({lssRead, nullptr});
  // Steps over the M range in bytes 84 to 99, which is not kept; the first record header starts at
  // byte 100.
  SeekP(100);
  if (!fHeaderOnly) ReadRecordsP();
}

void TLasShp::DamagedP(const QString& sWhy) {
  LogP(sFormatSafeF(QStringLiteral("SHP reader: File [%s] damaged: %s"), {sFn, sWhy}), ltWarning);
  // Later faults are logged but do not replace the first.
  if (sDamage.isEmpty()) sDamage = sWhy;
}

void TLasShp::ReadRecordsP() {
  // Lengths count 16-bit words and are widened before doubling, so that a large one cannot
  // overflow. A length of 50 gives 100 bytes, just the header, and the loop does not run.
  const int64_t iEnd = 2 * static_cast<int64_t>(xLasShpHdr.iLen);
  while (iEnd > static_cast<int64_t>(iFilePos)) {
    sContext = QStringLiteral("Rec");
    // A provisional number for messages, the place in the list; the record's own number replaces
    // it once its header has proved plausible.
    iContext = static_cast<int>(xListLso.size()) + 1;
    TShpRecHdr xRh;
    const uint64_t iHdrPos = iFilePos;
    // Only the eight header bytes are guarded. A file that ends here keeps its records and is
    // marked damaged, whereas a short read inside a record leaves through the exception.
    try {
      xRh.iNo = iReadIntBeF();
      xRh.iLen = iReadIntBeF();
    } catch (const EShpException&) {
      LogP(sFormatSafeF(QStringLiteral("Unexpected Eod at byte [%d]"), {iFilePos}), ltInfo);
      DamagedP(sFormatSafeF(
          QStringLiteral("Pos[%s]: the file ends before the length its header gives (%d bytes)."),
          {sPosTextF(iHdrPos), iEnd}));
      break;
    }
    // Without a believable length there is no way to find the next record, so the walk stops. A
    // header of zero bytes is caught here too.
    if (xRh.iNo < 1 || xRh.iLen <= 0) {
      DamagedP(sFormatSafeF(
          QStringLiteral(
              "[%s.%d],Pos[%s]: no record header (number %d, length %d); the records after it are not read."),
          {sContext, iContext, sPosTextF(iHdrPos), xRh.iNo, xRh.iLen}));
      break;
    }
    iContext = xRh.iNo;

    // The content starts with the shape type, which the record's length includes, so the position
    // is taken before the type is read.
    const uint64_t iPos = iFilePos;
    std::unique_ptr<TLasShpObj> xNew = TLasShpObj::xCreateF(eReadShapeTypeF());
    TLasShpObj* xLso = xNew.get();
    xLso->iPosStart = iPos;
    xLso->xLs = this;
    xLso->xLsr = xRh;
    // The list takes ownership before ReadP, so a record whose reading throws stays in the list
    // with what it got. xLso remains valid, as moving the unique_ptr does not move the object.
    xListLso.push_back(std::move(xNew));
    xLso->ReadP();
    if (xListLso.size() % 1000 == 0) xNotiShp->NotifyP({lssRead, xLso});

    // Includes the four bytes of the type: a plain Point uses 4 + 16 = 20 bytes, which agrees with
    // iLen 10.
    const int64_t iConsumed = static_cast<int64_t>(iFilePos - iPos);
    const int64_t iExpected = 2 * static_cast<int64_t>(xRh.iLen);
    if (iExpected < 0 || iConsumed != iExpected)
      LogP(sFormatSafeF(QStringLiteral("Content length mismatch at bytepos[%d] in Record[%d]: Is=%d, expected=%d"),
                        {iFilePos, xRh.iNo, iConsumed, iExpected}),
           ltWarning);
    // With content at byte 900 of a 1000-byte file and iLen 60, the end would be 900 + 120 = 1020,
    // beyond the file. Such a length cannot lead to the next record.
    if (static_cast<int64_t>(iPos) + iExpected > iFileSize) {
      // The length cannot be: the record's content ends where its own counts
      // say. The next record follows there when its number is the next one.
      const bool fNext = fNextRecordAtF(xRh.iNo);
      DamagedP(sFormatSafeF(
          QStringLiteral("[%s.%d],Pos[%s]: the record's length of %d bytes goes beyond the file's "
                         "end; the records after it are %s."),
          {sContext, iContext, sPosTextF(iPos - 8), iExpected,
           fNext ? QStringLiteral("read from where its content ends") : QStringLiteral("not read")}));
      if (!fNext) break;
    } else if (iExpected >= 0 && iConsumed < iExpected && iConsumed != xRh.iLen + 8) {
      LogP(sFormatSafeF(QStringLiteral("Reposit reader to [%d]"), {iPos + static_cast<uint64_t>(iExpected)}), ltInfo);
      // Passes over content the object left unread, such as a MultiPatch, which reads nothing
      // after its type: with iLen 100 and 4 bytes used, the next header is at iPos + 200.
      SeekP(iPos + static_cast<uint64_t>(iExpected));
    }
  }
}

bool TLasShp::fNextRecordAtF(int32_t iNo) {
  const uint64_t iPos = iFilePos;
  // A full record header of eight bytes has to fit, otherwise there is nothing to continue with.
  if (static_cast<int64_t>(iPos) + 8 > iFileSize) return false;
  const int32_t iNext = iReadIntBeF();
  SeekP(iPos);
  return iNext == iNo + 1;
}

QString TLasShp::sDebugTextF(bool fDetail) const {
  QString s = xLasShpHdr.sInfoF() + sCrLf;
  // The records are asked for their short form, so coordinates do not appear here; they need a
  // call of sDebugTextF(true) on the record itself.
  if (fDetail)
    for (const auto& x : xListLso) s += QStringLiteral("---") + sCrLf + x->sDebugTextF(false) + sCrLf;
  return s;
}

// --- the records ---

std::unique_ptr<TLasShpObj> TLasShpObj::xCreateF(TShpType e) {
  // Has no default, so a value outside the enum reaches the throw at the end. A new type needs a
  // case here as well as a name in sShpTypeNameF.
  switch (e) {
    case shtNull: return std::make_unique<TLasShpONull>();
    case shtPoint: return std::make_unique<TLasShpOPoint>();
    case shtPolyLine: return std::make_unique<TLasShpOPolyLine>();
    case shtPolygon: return std::make_unique<TLasShpOPolygon>();
    case shtMultiPoint: return std::make_unique<TLasShpOMultiPoint>();
    case shtPointZ: return std::make_unique<TLasShpOPointZ>();
    case shtPolyLineZ: return std::make_unique<TLasShpOPolyLineZ>();
    case shtPolygonZ: return std::make_unique<TLasShpOPolygonZ>();
    case shtMultiPointZ: return std::make_unique<TLasShpOMultiPointZ>();
    case shtPointM: return std::make_unique<TLasShpOPointM>();
    case shtPolyLineM: return std::make_unique<TLasShpOPolyLineM>();
    case shtPolygonM: return std::make_unique<TLasShpOPolygonM>();
    case shtMultiPointM: return std::make_unique<TLasShpOMultiPointM>();
    case shtMultiPatch: return std::make_unique<TLasShpOMultiPatch>();
  }
  throw EShpException(QStringLiteral("Invalid Shapetype [%d]"), {static_cast<int32_t>(e)});
}

QString TLasShpObj::sDebugTextF(bool) const {
  return QStringLiteral("# no=") + QString::number(xLsr.iNo) + QStringLiteral(", len=") + QString::number(xLsr.iLen) +
         QStringLiteral(", start=") + QString::number(iPosStart) + sCrLf;
}

// Compares the bytes used since the shape type with the record's stated length. The answer depends
// on iFilePos, so it holds only until the next read.
bool TLasShpObj::fContentLeftF() const {
  return static_cast<int64_t>(xLs->iFilePos - iPosStart) < 2 * static_cast<int64_t>(xLsr.iLen);
}

// Guards the allocations that follow against counts the data cannot back; it must run after the
// counts are read and before the arrays are. For 1 part and 5 plain points it needs 4 + 16 * 5 =
// 84 bytes. Both limits matter, as the record's length may itself exceed the file. Minimum and
// maximum of the ranges are not included.
void TLasShpObj::CountsCheckP(int32_t iParts, int32_t iPoints, int iDoublesPerPoint) const {
  const int64_t iLeft = 2 * static_cast<int64_t>(xLsr.iLen) - static_cast<int64_t>(xLs->iFilePos - iPosStart);
  const int64_t iFileLeft = xLs->iFileSize - static_cast<int64_t>(xLs->iFilePos);
  const int64_t iNeed = 4 * static_cast<int64_t>(iParts) + 8 * iDoublesPerPoint * static_cast<int64_t>(iPoints);
  if (iParts < 0 || iPoints < 0 || iNeed > iLeft || iNeed > iFileLeft)
    throw EShpException(QStringLiteral("[%s.%d],Pos[%s]: %d parts and %d points do not fit the record of %d bytes."),
                        {xLs->sContext, xLs->iContext, TLasShp::sPosTextF(xLs->iFilePos), iParts, iPoints,
                         2 * static_cast<int64_t>(xLsr.iLen)});
}

void TLasShpObj::ReadRangesP(bool fZ, bool fM, int32_t iPoints) {
  TShpDataPoly& x = xShpDataPoly;
  if (fZ) xLs->ReadRangeP(x.xZ, iPoints);
  // Measures are optional after Z values: read only when the record goes on.
  if (fM && (!fZ || fContentLeftF()))
    xLs->ReadRangeP(x.xM, iPoints);
  else
    x.xM.ResetP();
}

QString TLasShpONull::sDebugTextF(bool fDetail) const {
  return TLasShpObj::sDebugTextF(fDetail) + (fDetail ? QStringLiteral("NULL") + sCrLf : QString());
}

void TLasShpOPointBase::DoReadP() {
  TShpDataPointZ& p = xShpDataPoly.xPnt;
  // A PointZ without measure has 4 + 24 = 28 bytes, iLen 14: after z nothing is left and m becomes
  // 0. With iLen 18 eight more bytes remain and m is read.
  if (fHasZ) {
    p.dX = xLs->dReadDoubleF();
    p.dY = xLs->dReadDoubleF();
    p.dZ = xLs->dReadDoubleF();
    // The measure is optional after z, as in the other Z shapes.
    p.dM = fContentLeftF() ? xLs->dReadDoubleF() : 0;
  } else if (fHasM) {
    // The three declarations are evaluated from left to right, which keeps the reads in file
    // order.
    const double dX = xLs->dReadDoubleF(), dY = xLs->dReadDoubleF(), dM = xLs->dReadDoubleF();
    p.FromPointMP({dX, dY, dM});
  } else {
    p.FromPointP(xLs->xReadPointF());
  }
}

QString TLasShpOPointBase::sDebugTextF(bool fDetail) const {
  QString s = TLasShpObj::sDebugTextF(fDetail);
  if (!fDetail) return s;
  const TShpDataPointZ& p = xShpDataPoly.xPnt;
  const QString sSep = QStringLiteral("; ");
  QString sCoords = sNumF(p.dX) + sSep + sNumF(p.dY);
  if (fHasZ) sCoords += sSep + sNumF(p.dZ);
  if (fHasM) sCoords += sSep + sNumF(p.dM);
  return s + QStringLiteral("Point: ") + sCrLf + sCoords + sCrLf;
}

void TLasShpOPolyBase::DoReadP() {
  TShpDataPoly& x = xShpDataPoly;
  x.ResetP();
  x.adBox = xLs->xReadBoxF();
  const int32_t iParts = xLs->iReadIntLeF();
  const int32_t iPoints = xLs->iReadIntLeF();
  // Z or M adds one double per point. Z types also count only three, because their measures may be
  // missing.
  CountsCheckP(iParts, iPoints, 2 + (fHasZ || fHasM ? 1 : 0));
  x.axParts = xLs->axReadIntsF(iParts);
  x.axPoints = xLs->axReadPointsF(iPoints);
  ReadRangesP(fHasZ, fHasM, iPoints);
}

QString TLasShpOPolyBase::sDebugTextF(bool fDetail) const {
  const TShpDataPoly& x = xShpDataPoly;
  QString s = TLasShpObj::sDebugTextF(fDetail) + sBoxTextF(x.adBox) + QStringLiteral("Parts: ") +
              QString::number(x.axParts.size()) + sCrLf + QStringLiteral("Points: ") +
              QString::number(x.axPoints.size()) + sCrLf;
  if (!fDetail) return s;
  s += (fIsPolygon ? QStringLiteral("Parts=") : QStringLiteral("Parts: ")) + sPartsTextF(x.axParts);
  s += (fIsPolygon ? QStringLiteral("Points=") : QStringLiteral("Points: ")) + sPointsTextF(x.axPoints);
  if (fHasZ) s += QStringLiteral("Z: ") + sRangeTextF(x.xZ);
  if (fHasM) s += QStringLiteral("M: ") + sRangeTextF(x.xM);
  return s;
}

void TLasShpOMultiPointBase::DoReadP() {
  TShpDataPoly& x = xShpDataPoly;
  x.ResetP();
  x.adBox = xLs->xReadBoxF();
  const int32_t iPoints = xLs->iReadIntLeF();
  // Multipoints have no part table, so the part count is 0.
  CountsCheckP(0, iPoints, 2 + (fHasZ || fHasM ? 1 : 0));
  x.axPoints = xLs->axReadPointsF(iPoints);
  ReadRangesP(fHasZ, fHasM, iPoints);
}

QString TLasShpOMultiPointBase::sDebugTextF(bool fDetail) const {
  const TShpDataPoly& x = xShpDataPoly;
  QString s = TLasShpObj::sDebugTextF(fDetail) + sBoxTextF(x.adBox) + QStringLiteral("Points: ") +
              QString::number(x.axPoints.size()) + sCrLf;
  if (!fDetail) return s;
  const bool fPlain = !fHasZ && !fHasM;
  s += (fPlain ? QStringLiteral("Points=") : QStringLiteral("Points: ")) + sPointsTextF(x.axPoints);
  // Prints "M=empty" for plain multipoints, since ReadRangesP has reset the measures.
  if (fPlain) s += QStringLiteral("M=") + sRangeTextF(x.xM);
  if (fHasZ) s += QStringLiteral("Z: ") + sRangeTextF(x.xZ);
  if (fHasM) s += QStringLiteral("M: ") + sRangeTextF(x.xM);
  return s;
}

QString TLasShpOMultiPatch::sDebugTextF(bool) const {
  return QStringLiteral("not implemented") + sCrLf;
}
