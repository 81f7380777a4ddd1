// The geometry file (.shp) of a shapefile read into memory: the file header
// and one object per record, for the fourteen shape types. Attribute and
// index files are not read. Reading is synchronous on the caller's thread.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "KqExceptions.h"
#include "KqNotify.h"

class TLasShpObj;

enum TLasShpState : quint8 { lssOff, lssRead, lssWrite };

// The shape type codes; codes without a name are invalid.
enum TShpType : int32_t {
  shtNull = 0,
  shtPoint = 1,
  shtPolyLine = 3,
  shtPolygon = 5,
  shtMultiPoint = 8,
  shtPointZ = 11,
  shtPolyLineZ = 13,
  shtPolygonZ = 15,
  shtMultiPointZ = 18,
  shtPointM = 21,
  shtPolyLineM = 23,
  shtPolygonM = 25,
  shtMultiPointM = 28,
  shtMultiPatch = 31
};
// "Polygon" for 5; empty for an invalid code.
QString sShpTypeNameF(int32_t iCode);

class EShpException : public EOwnGeneral {
 public:
  using EOwnGeneral::EOwnGeneral;
};

// The file header as kept.
struct TShpHdr {
  int32_t iLen = 0;  // file length in 16-bit words
  int32_t iVer = 0;
  TShpType eShapeType = shtNull;
  double aBbX[2] = {};  // min, max
  double aBbY[2] = {};
  double aBbZ[2] = {};
  double aBbM[2] = {};  // not read

  double dRangeXF() const { return aBbX[1] - aBbX[0]; }
  double dRangeYF() const { return aBbY[1] - aBbY[0]; }
  double dRangeZF() const { return aBbZ[1] - aBbZ[0]; }
  double dOffsXF() const { return aBbX[0] + dRangeXF() / 2; }
  double dOffsYF() const { return aBbY[0] + dRangeYF() / 2; }
  double dOffsZF() const { return aBbZ[0] + dRangeZF() / 2; }
  QString sInfoF() const;
};

struct TShpRecHdr {
  int32_t iNo = 0;   // record number
  int32_t iLen = 0;  // content length in 16-bit words
};

struct TShpRange {
  double dMin = 0;
  double dMax = 0;
  std::vector<double> aValue;

  void ResetP();
  int iLenF() const { return static_cast<int>(aValue.size()); }
};

struct TShpDataPoint {
  double dX = 0;
  double dY = 0;
};
static_assert(sizeof(TShpDataPoint) == 16);

struct TShpDataPointM {
  double dX = 0;
  double dY = 0;
  double dM = 0;
};

struct TShpDataPointZ {
  double dX = 0;
  double dY = 0;
  double dZ = 0;
  double dM = 0;

  TShpDataPoint AsPointF() const { return {dX, dY}; }
  TShpDataPointM AsPointMF() const { return {dX, dY, dM}; }
  // z and m 0
  void FromPointP(const TShpDataPoint& x) { *this = {x.dX, x.dY, 0, 0}; }
  // z 0
  void FromPointMP(const TShpDataPointM& x) { *this = {x.dX, x.dY, 0, x.dM}; }
};

// Xmin, Ymin, Xmax, Ymax as stored in a record.
using TShpBox = std::array<double, 4>;

// The geometry of one record.
struct TShpDataPoly {
  TShpBox adBox = {};
  std::vector<int32_t> axParts;  // part start indexes
  std::vector<TShpDataPoint> axPoints;
  TShpRange xZ;
  TShpRange xM;
  TShpDataPointZ xPnt;  // the point of the point types

  void ResetP();
};

struct TLasShpNotify {
  TLasShpState eLss = lssOff;
  TLasShpObj* xLso = nullptr;
};

class TLasShp {
 public:
  TLasShp();
  virtual ~TLasShp();
  TLasShp(const TLasShp&) = delete;
  TLasShp& operator=(const TLasShp&) = delete;

  QString sFn;
  TLasShpState eLasShpState = lssOff;
  uint64_t iFilePos = 0;  // the byte position, in step with every read and seek
  QString sContext;       // label and number of read-error messages
  int iContext = 0;
  std::unique_ptr<TKqNotifier<TLasShpNotify>> xNotiShp;  // after the header and every 1000th record
  TShpHdr xLasShpHdr;
  std::vector<std::unique_ptr<TLasShpObj>> xListLso;  // one per record, in file order
  // Why records are missing from the list although the file was read (a
  // record header or length that cannot be, a file shorter than its header
  // says); empty for a sound file. The first such fault.
  QString sDamage;

  // Reads the file (only its header when asked); EShpException on a wrong
  // file code, an invalid shape type, a short read inside a record or counts
  // that do not fit their record. Objects read so far stay in the list.
  void ReadFromFileP(const QString& sFnIn, bool fHeaderOnly);
  // The header and, with fDetail, every record.
  QString sDebugTextF(bool fDetail) const;

  // Primitive reads for the record objects; each raises on a short read.
  int32_t iReadIntLeF();
  int32_t iReadIntBeF();
  double dReadDoubleF();
  TShpBox xReadBoxF();
  TShpDataPoint xReadPointF();
  std::vector<int32_t> axReadIntsF(int32_t n);
  std::vector<TShpDataPoint> axReadPointsF(int32_t n);
  void ReadRangeP(TShpRange& x, int32_t n);
  // "1234[0x4D2]"
  static QString sPosTextF(uint64_t iPos);

 private:
  friend class TLasShpObj;  // reads the file size for its count check
  // From the buffer when it holds the bytes, else through ReadBytesSlowP.
  void ReadBytesP(void* p, int64_t n) {
    if (n <= 0) return;
    if (iFilePos >= iBufStart && iFilePos + static_cast<uint64_t>(n) <= iBufStart + iBufLen) {
      std::memcpy(p, acBuf.get() + (iFilePos - iBufStart), static_cast<size_t>(n));
      iFilePos += static_cast<uint64_t>(n);
      return;
    }
    ReadBytesSlowP(p, n);
  }
  void ReadBytesSlowP(void* p, int64_t n);
  void SeekP(uint64_t iPos);
  TShpType eReadShapeTypeF();
  void ReadRecordsP();
  void DamagedP(const QString& sWhy);
  // The record header at the current position has the number after iNo (the
  // position stays).
  bool fNextRecordAtF(int32_t iNo);

  std::FILE* xFs = nullptr;  // the file while reading
  int64_t iFileSize = 0;
  // The read buffer: iBufLen bytes from the file position iBufStart on.
  std::unique_ptr<char[]> acBuf;
  size_t iBufCap = 0;
  uint64_t iBufStart = 0;
  size_t iBufLen = 0;
};

// One shape record.
class TLasShpObj {
 public:
  virtual ~TLasShpObj() = default;

  uint64_t iPosStart = 0;  // position of the record content (its shape type)
  TLasShp* xLs = nullptr;
  TShpRecHdr xLsr;
  TShpDataPoly xShpDataPoly;

  void ReadP() { DoReadP(); }
  virtual QString sDebugTextF(bool fDetail) const;
  // The object of a shape type's class.
  static std::unique_ptr<TLasShpObj> xCreateF(TShpType e);

 protected:
  // Reads the content after the shape type.
  virtual void DoReadP() {}
  // The record has content left after the current position.
  bool fContentLeftF() const;
  // The Z range (fZ) and the M range (fM) of iPoints values.
  void ReadRangesP(bool fZ, bool fM, int32_t iPoints);
  // The counts fit the rest of the record and of the file; EShpException otherwise.
  void CountsCheckP(int32_t iParts, int32_t iPoints, int iDoublesPerPoint) const;
};

// The fourteen record classes. Point, poly and multipoint types share a base
// each that reads and describes them by the type's dimensions.
class TLasShpONull : public TLasShpObj {
 public:
  QString sDebugTextF(bool fDetail) const override;
};

class TLasShpOPointBase : public TLasShpObj {
 public:
  QString sDebugTextF(bool fDetail) const override;

 protected:
  TLasShpOPointBase(bool fZ, bool fM) : fHasZ(fZ), fHasM(fM) {}
  void DoReadP() override;
  const bool fHasZ, fHasM;
};
class TLasShpOPoint : public TLasShpOPointBase {
 public:
  TLasShpOPoint() : TLasShpOPointBase(false, false) {}
};
class TLasShpOPointZ : public TLasShpOPointBase {
 public:
  TLasShpOPointZ() : TLasShpOPointBase(true, true) {}
};
class TLasShpOPointM : public TLasShpOPointBase {
 public:
  TLasShpOPointM() : TLasShpOPointBase(false, true) {}
};

class TLasShpOPolyBase : public TLasShpObj {
 public:
  QString sDebugTextF(bool fDetail) const override;

 protected:
  TLasShpOPolyBase(bool fPolygon, bool fZ, bool fM) : fIsPolygon(fPolygon), fHasZ(fZ), fHasM(fM) {}
  void DoReadP() override;
  const bool fIsPolygon, fHasZ, fHasM;
};
class TLasShpOPolyLine : public TLasShpOPolyBase {
 public:
  TLasShpOPolyLine() : TLasShpOPolyBase(false, false, false) {}
};
class TLasShpOPolygon : public TLasShpOPolyBase {
 public:
  TLasShpOPolygon() : TLasShpOPolyBase(true, false, false) {}
};
class TLasShpOPolyLineZ : public TLasShpOPolyBase {
 public:
  TLasShpOPolyLineZ() : TLasShpOPolyBase(false, true, true) {}
};
class TLasShpOPolygonZ : public TLasShpOPolyBase {
 public:
  TLasShpOPolygonZ() : TLasShpOPolyBase(true, true, true) {}
};
class TLasShpOPolyLineM : public TLasShpOPolyBase {
 public:
  TLasShpOPolyLineM() : TLasShpOPolyBase(false, false, true) {}
};
class TLasShpOPolygonM : public TLasShpOPolyBase {
 public:
  TLasShpOPolygonM() : TLasShpOPolyBase(true, false, true) {}
};

class TLasShpOMultiPointBase : public TLasShpObj {
 public:
  QString sDebugTextF(bool fDetail) const override;

 protected:
  TLasShpOMultiPointBase(bool fZ, bool fM) : fHasZ(fZ), fHasM(fM) {}
  void DoReadP() override;
  const bool fHasZ, fHasM;
};
class TLasShpOMultiPoint : public TLasShpOMultiPointBase {
 public:
  TLasShpOMultiPoint() : TLasShpOMultiPointBase(false, false) {}
};
class TLasShpOMultiPointZ : public TLasShpOMultiPointBase {
 public:
  TLasShpOMultiPointZ() : TLasShpOMultiPointBase(true, true) {}
};
class TLasShpOMultiPointM : public TLasShpOMultiPointBase {
 public:
  TLasShpOMultiPointM() : TLasShpOMultiPointBase(false, true) {}
};

// Not read: the record is skipped by the reader's length check.
class TLasShpOMultiPatch : public TLasShpObj {
 public:
  QString sDebugTextF(bool fDetail) const override;
};
