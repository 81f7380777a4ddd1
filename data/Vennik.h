// The binding of the compression library libVennik64.so: loads it from a
// folder at run time, binds its 41 entry points by name, checks that it
// answers the version call, and wraps the entry points so that every
// result code goes through one check (fRetOkF), which reports through the
// events OnSuccess and OnError. One object serves one file at a time and
// is used by one thread at a time.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "KqExceptions.h"
#include "vennik_api.h"

class TVennik;

using TOnVennikSuccess = std::function<void(TVennik* xSender, const QString& sCommand)>;
using TOnVennikError = std::function<void(TVennik* xSender, int32_t iError, const QString& sError)>;

struct TVennikVersion {
  uint8_t bMajor = 0;
  uint8_t bMinor = 0;
  uint16_t wRevision = 0;
  uint32_t wBuild = 0;
  // "major.minor.revision, Build build"
  QString sInfoF() const;
};
static_assert(sizeof(TVennikVersion) == 8);

// Errors of the library binding: the message is "Vennik: " + the text.
class TVennikException : public Exception {
 public:
  explicit TVennikException(const QString& sMsg);
};

// Set once a missing library has been raised; later attempts only log.
extern bool fDllErrorShown;

class TVennik {
 public:
  // The library's file name in the folder given to InitP.
  static constexpr const char* csDllName = "libVennik64.so";
  static constexpr int ciStrBufferSize = 3000;
  static constexpr int ciMaxTextLength = 1024;

  TVennik();
  // Releases a handle still open; the library stays loaded.
  ~TVennik();
  TVennik(const TVennik&) = delete;
  TVennik& operator=(const TVennik&) = delete;

  // Loads and binds the library in the folder sPathOrDll; raises on failure.
  void InitP(const QString& sPathOrDll);
  // Loads the library once with a temporary binding; failures propagate.
  static void DllCheckP(const QString& sDir);

  // Reading. OpenReader gives the reader handle, or null (after OnError)
  // when the file does not open.
  void* OpenReader(const QString& sFilename, bool& fCompressed, Tvennik_header& xHeader);
  Tvennik_point* GetPointPtr();
  // The points the library reads of the open file; -1 when it cannot say.
  int64_t GetPointCount();
  bool ReadPoint();
  // The bulk read: the library's result without any check.
  int32_t ReadPointFast() { return vennik_read_point(lasFileHandle); }
  void CloseReader();
  bool HasSpatialIndex(bool& fIndexed, bool& fAppended);
  bool ReadInsidePointDone();

  // Writing.
  static bool fCompressedF(const QString& sFn);
  void* OpenWriter(const QString& sFilename, const Tvennik_header& xHeader);
  void UpdateInventory();
  // The current point's real coordinates; returns the first.
  double GetCoordinates(double axCoord[3]);
  void WritePoint();
  void SetHeader(Tvennik_header xHeader);
  void SetPointTypeAndSize(uint8_t bPointType, uint16_t wPointSize);
  bool CheckForIntegerOverflow();
  void AutoOffset();
  void SetPoint(Tvennik_point xPoint);
  void SetCoordinates(const double axCoord[3]);
  void CloseWriter();
  void SetGeokeys(uint32_t iNumber, const vennik_geokey* axKeys);
  void SetGeodoubleParams(uint32_t iNumber, const double* adParams);
  void SetGeoasciiParams(uint32_t iNumber, const char* pParams);
  void AddAttribute(uint32_t iType, const char* pName, const char* pDescription, double dScale,
                    double dOffset);
  void AddVlr(const char* pUserId, uint16_t wRecordId, uint16_t wLength, const char* pDescription,
              const uint8_t* pData);
  bool RemoveVlr(const char* pUserId, uint16_t wRecordId);
  void CreateSpatialIndex(int32_t iCreate, int32_t iAppend);
  void PreserveGeneratingSoftware(int32_t iPreserve);
  void RequestNativeExtension(int32_t iRequest);
  void RequestCompatibilityMode(int32_t iRequest);
  void SetChunkSize(uint32_t iChunkSize);
  void WriteIndexedPoint();
  void ExploitSpatialIndex(int32_t iExploit);
  void DecompressSelective(uint32_t iDecompressSelective);
  void InsideRectangle(double dMinX, double dMinY, double dMaxX, double dMaxY, bool& fIsEmpty);
  bool SeekPoint(int64_t iIndex);

  // The one result check: 0 is success (OnSuccess with the command word),
  // anything else reports the library's error text, else its warning text,
  // else "FAIL" through OnError and gives false.
  bool fRetOkF(int32_t iResult, const QString& sCommand);
  QString sErrorF();
  QString sWarningF();

  TOnVennikSuccess OnSuccess;
  TOnVennikError OnError;

  // The entry points, bound in table order.
#define VENNIK_ENTRY_FIELD(name) decltype(&::name) name = nullptr;
  VENNIK_ENTRY_POINTS(VENNIK_ENTRY_FIELD)
#undef VENNIK_ENTRY_FIELD

  void* hDll = nullptr;
  int32_t iRet = 0;
  QString sDllName;
  TVennikVersion xVersion;
  void* lasFileHandle = nullptr;
  Tvennik_header* pHeader = nullptr;

 private:
  // Looks an entry point up; a missing one raises.
  void* pProcF(const char* sName);
  template <class T>
  void ProcBindP(T& pProc, const char* sName) {
    pProc = reinterpret_cast<T>(pProcF(sName));
  }
  QString sTextF(decltype(&::vennik_get_error) xGet, bool fNeedHandle);
  void ReleaseHandleP();

  std::unique_ptr<char[]> strbuffer;
};
