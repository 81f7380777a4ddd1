/*
 * Wraps a point-file library that is loaded at run time, one file handle per TVennik object. InitP
 * has to come first: it loads the library and binds the entry points that the other methods call.
 * OpenReader or OpenWriter then creates lasFileHandle, the point and header methods work on it,
 * and CloseReader or CloseWriter gives it back. Result codes mostly pass through fRetOkF, which
 * turns them into a bool and reports them to OnSuccess or OnError.
 */
#include "Vennik.h"

#include <dlfcn.h>

#include <QDir>
#include <QFileInfo>
#include <cstring>

#include "KqConsole.h"
#include "KqFormat.h"
#include "KqStrings.h"
#include "LasRecords.h"

// Shared by all TVennik objects: the first missing library raises the full message, later ones
// only log it and abort.
bool fDllErrorShown = false;

QString TVennikVersion::sInfoF() const {
  return QStringLiteral("%1.%2.%3, Build %4").arg(bMajor).arg(bMinor).arg(wRevision).arg(wBuild);
}

TVennikException::TVennikException(const QString& sMsg) : Exception(QStringLiteral("Vennik: ") + sMsg) {}

// The buffer must be larger than ciMaxTextLength, because sTextF writes a terminator after a text
// of that length.
TVennik::TVennik() : strbuffer(new char[ciStrBufferSize]()) {}

TVennik::~TVennik() {
  // The function pointer is tested as well, since an object can be destroyed without InitP having
  // bound anything.
  if (lasFileHandle && vennik_destroy) vennik_destroy(lasFileHandle);
}

void TVennik::InitP(const QString& sPathOrDll) {
  // The argument is used as a directory, whatever its name says; the library's file name is always
  // appended.
  sDllName = QDir(sPathOrDll).filePath(QString::fromLatin1(csDllName));
  LogP(sFormatSafeF(QStringLiteral("Load [%s]. PtSze=%s"), {sDllName, QString::number(sizeof(TLasPnt))}),
       ltDebug);

  // Tested before loading so that a missing file gets its own translated message, apart from a
  // library that exists but cannot be loaded.
  if (!QFileInfo(sDllName).isFile()) {
    const QString sText = sTranslateF(QStringLiteral("DLL nicht gefunden")) + QStringLiteral(" [") +
                          sDllName + QStringLiteral("]");
    if (fDllErrorShown) {
      LogP(sText, ltError);
      throw EAbort();
    }
    fDllErrorShown = true;
    throw TVennikException(sText);
  }

  // Loaded by each binding; the system counts the loads, nothing unloads it.
  hDll = dlopen(sDllName.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
  // RTLD_NOW resolves the library's undefined symbols at loading, so an unmet dependency shows up
  // here and not at a later call. dlerror may return null, hence the fallback text.
  if (!hDll) {
    const char* pError = dlerror();
    throw EOwnGeneral(sFormatSafeF(QStringLiteral("Can't load DLL [%s]"), {sDllName}) +
                      QStringLiteral(":\n") + QString::fromLocal8Bit(pError ? pError : "unknown error"));
  }

// Passes a function pointer member together with its own name as text, so the two cannot differ in
// spelling. The binding precedes the version query below, which already calls through one of these
// pointers.
#define VENNIK_BIND(name) ProcBindP(name, #name);
  VENNIK_ENTRY_POINTS(VENNIK_BIND)
#undef VENNIK_BIND

  if (!fRetOkF(vennik_get_version(&xVersion.bMajor, &xVersion.bMinor, &xVersion.wRevision, &xVersion.wBuild),
               QStringLiteral("version")))
    throw TVennikException(QStringLiteral("No version"));
}

// Needs hDll from a successful load. A missing function is an exception, so a caller never
// receives null.
void* TVennik::pProcF(const char* sName) {
  void* pProc = dlsym(hDll, sName);
  if (!pProc)
    throw Exception(QStringLiteral("DLL %0:s: Function \"%1:s\" not found"),
                    {sDllName, QString::fromLatin1(sName)});
  return pProc;
}

// Tests a directory by a full InitP on a temporary object; a library that cannot be used shows as
// an exception. The library stays loaded after the object is gone.
void TVennik::DllCheckP(const QString& sDir) {
  TVennik xVennik;
  xVennik.InitP(sDir);
}

// Zero is success. On failure the text is fetched from the current handle, so a caller must not
// release the handle before this has run. It throws nothing of its own; the caller has to look at
// the result or set OnError.
bool TVennik::fRetOkF(int32_t iResult, const QString& sCommand) {
  if (iResult == 0) {
    if (OnSuccess) OnSuccess(this, sCommand);
    return true;
  }
  // sErrorF returns "FAIL" when the query itself fails, so the warning is asked for only when the
  // library reports an empty error text.
  QString sText = sErrorF();
  if (sText.isEmpty()) sText = sWarningF();
  if (sText.isEmpty()) sText = QStringLiteral("FAIL");
  if (OnError) OnError(this, iResult, sCommand + QStringLiteral(": ") + sText);
  return false;
}

// The library's text, copied with a bound through the buffer.
QString TVennik::sTextF(decltype(&::vennik_get_error) xGet, bool fNeedHandle) {
  char* pText = nullptr;
  // Calls the library directly: going through fRetOkF would come back here on a failure and
  // recurse.
  if ((fNeedHandle && !lasFileHandle) || !xGet || xGet(lasFileHandle, &pText) != 0)
    return QStringLiteral("FAIL");
  if (!pText) return QString();
  // At most ciMaxTextLength bytes are looked at, so a longer text is cut.
  const size_t iLen = strnlen(pText, ciMaxTextLength);
  std::memcpy(strbuffer.get(), pText, iLen);
  strbuffer[iLen] = '\0';
  return QString::fromUtf8(strbuffer.get(), qsizetype(iLen));
}

QString TVennik::sErrorF() {
  // Works without a handle, so that a failed vennik_create can be reported too.
  return sTextF(vennik_get_error, false);
}

QString TVennik::sWarningF() {
  return sTextF(vennik_get_warning, true);
}

// A closed or failed handle is released at once.
void TVennik::ReleaseHandleP() {
  // A second call does nothing. pHeader goes with the handle because it points to the library's
  // header for it.
  if (lasFileHandle) vennik_destroy(lasFileHandle);
  lasFileHandle = nullptr;
  pHeader = nullptr;
}

void* TVennik::OpenReader(const QString& sFilename, bool& fCompressed, Tvennik_header& xHeader) {
  ReleaseHandleP();
  void* xHandle = nullptr;
  if (!fRetOkF(vennik_create(&xHandle), QStringLiteral("create"))) return nullptr;
  // Stored before the file is opened so that fRetOkF can fetch the error text of this handle.
  lasFileHandle = xHandle;
  int32_t iCompressed = 0;
  if (!fRetOkF(vennik_open_reader(xHandle, sFilename.toUtf8().constData(), &iCompressed),
               QStringLiteral("open_reader (") + sFilename + QStringLiteral(")"))) {
    // The failure is already reported at this point; fCompressed and xHeader are still as the
    // caller passed them.
    ReleaseHandleP();
    return nullptr;
  }
  fCompressed = iCompressed != 0;
  Tvennik_header* xLibHeader = nullptr;
  if (!fRetOkF(vennik_get_header_pointer(xHandle, &xLibHeader), QStringLiteral("get_header")) ||
      !xLibHeader) {
    ReleaseHandleP();
    return nullptr;
  }
  pHeader = xLibHeader;
  // The caller gets a byte copy, while pHeader keeps pointing to the library's own header.
  std::memcpy(&xHeader, pHeader, sizeof(Tvennik_header));
  return xHandle;
}

Tvennik_point* TVennik::GetPointPtr() {
  Tvennik_point* xPoint = nullptr;
  fRetOkF(vennik_get_point_pointer(lasFileHandle, &xPoint), QStringLiteral("get_point_pointer"));
  return xPoint;
}

int64_t TVennik::GetPointCount() {
  // the points the library reads, which the header's counts need not be:
  // it holds them against the file's data
  int64_t iCount = 0;
  // -1 tells a failed query from a file with 0 points.
  if (!fRetOkF(vennik_get_point_count(lasFileHandle, &iCount), QStringLiteral("point_count"))) return -1;
  return iCount;
}

bool TVennik::ReadPoint() {
  // Goes through fRetOkF for each point, so a handler in OnSuccess runs once per point read.
  return fRetOkF(vennik_read_point(lasFileHandle), QStringLiteral("read point"));
}

void TVennik::CloseReader() {
  if (!lasFileHandle) return;
  // The handle is released even when closing reports an error; a repeated call ends at the test
  // above.
  fRetOkF(vennik_close_reader(lasFileHandle), QStringLiteral("close_reader"));
  ReleaseHandleP();
}

bool TVennik::HasSpatialIndex(bool& fIndexed, bool& fAppended) {
  int32_t iIndexed = 0, iAppended = 0;
  // Both flags start from 0, so they come out false when the call fails without setting them.
  const bool fOk = fRetOkF(vennik_has_spatial_index(lasFileHandle, &iIndexed, &iAppended),
                           QStringLiteral("has_spatial_index"));
  fIndexed = iIndexed != 0;
  fAppended = iAppended != 0;
  return fOk;
}

bool TVennik::ReadInsidePointDone() {
  int32_t iDone = 0;
  vennik_read_inside_point(lasFileHandle, &iDone);
  return iDone != 0;
}

bool TVennik::fCompressedF(const QString& sFn) {
  // Judges by the name alone, not the content: "a.LAZ" counts as compressed, "a.las" does not.
  // OpenWriter chooses the output format with it.
  return sFn.endsWith(QStringLiteral(".laz"), Qt::CaseInsensitive);
}

void* TVennik::OpenWriter(const QString& sFilename, const Tvennik_header& xHeader) {
  ReleaseHandleP();
  void* xHandle = nullptr;
  fRetOkF(vennik_create(&xHandle), QStringLiteral("create"));
  lasFileHandle = xHandle;
  // The header is handed over before the writer is opened; it goes to lasFileHandle, which
  // therefore has to be set first.
  SetHeader(xHeader);
  fRetOkF(vennik_open_writer(lasFileHandle, sFilename.toUtf8().constData(), fCompressedF(sFilename) ? 1 : 0),
          QStringLiteral("open write"));
  return lasFileHandle;
}

void TVennik::UpdateInventory() {
  fRetOkF(vennik_update_inventory(lasFileHandle), QStringLiteral("update inventory"));
}

double TVennik::GetCoordinates(double axCoord[3]) {
  fRetOkF(vennik_get_coordinates(lasFileHandle, axCoord), QStringLiteral("get_coordinates"));
  // The x coordinate is returned in addition to the three values in the array.
  return axCoord[0];
}

void TVennik::WritePoint() {
  fRetOkF(vennik_write_point(lasFileHandle), QStringLiteral("write point"));
}

void TVennik::SetHeader(Tvennik_header xHeader) {
  // The library gets the address of a local copy that ends with this call.
  fRetOkF(vennik_set_header(lasFileHandle, &xHeader), QStringLiteral("set header"));
}

void TVennik::SetPointTypeAndSize(uint8_t bPointType, uint16_t wPointSize) {
  fRetOkF(vennik_set_point_type_and_size(lasFileHandle, bPointType, wPointSize), QStringLiteral("set ptas"));
}

bool TVennik::CheckForIntegerOverflow() {
  // True means that the library returned 0, not that an overflow was found.
  return fRetOkF(vennik_check_for_integer_overflow(lasFileHandle), QStringLiteral("cfio"));
}

void TVennik::AutoOffset() {
  fRetOkF(vennik_auto_offset(lasFileHandle), QStringLiteral("auto offset"));
}

void TVennik::SetPoint(Tvennik_point xPoint) {
  fRetOkF(vennik_set_point(lasFileHandle, &xPoint), QStringLiteral("set point"));
}

void TVennik::SetCoordinates(const double axCoord[3]) {
  fRetOkF(vennik_set_coordinates(lasFileHandle, axCoord), QStringLiteral("set coord"));
}

void TVennik::CloseWriter() {
  if (!lasFileHandle) return;
  fRetOkF(vennik_close_writer(lasFileHandle), QStringLiteral("close writer"));
  ReleaseHandleP();
}

void TVennik::SetGeokeys(uint32_t iNumber, const vennik_geokey* axKeys) {
  // From here on the calls pass an empty command, so an error text starts with the separator, for
  // example ": FAIL".
  fRetOkF(vennik_set_geokeys(lasFileHandle, iNumber, axKeys), QString());
}

void TVennik::SetGeodoubleParams(uint32_t iNumber, const double* adParams) {
  fRetOkF(vennik_set_geodouble_params(lasFileHandle, iNumber, adParams), QString());
}

void TVennik::SetGeoasciiParams(uint32_t iNumber, const char* pParams) {
  fRetOkF(vennik_set_geoascii_params(lasFileHandle, iNumber, pParams), QString());
}

void TVennik::AddAttribute(uint32_t iType, const char* pName, const char* pDescription, double dScale,
                           double dOffset) {
  fRetOkF(vennik_add_attribute(lasFileHandle, iType, pName, pDescription, dScale, dOffset), QString());
}

void TVennik::AddVlr(const char* pUserId, uint16_t wRecordId, uint16_t wLength, const char* pDescription,
                     const uint8_t* pData) {
  fRetOkF(vennik_add_vlr(lasFileHandle, pUserId, wRecordId, wLength, pDescription, pData), QString());
}

bool TVennik::RemoveVlr(const char* pUserId, uint16_t wRecordId) {
  return fRetOkF(vennik_remove_vlr(lasFileHandle, pUserId, wRecordId), QString());
}

void TVennik::CreateSpatialIndex(int32_t iCreate, int32_t iAppend) {
  fRetOkF(vennik_create_spatial_index(lasFileHandle, iCreate, iAppend), QString());
}

void TVennik::PreserveGeneratingSoftware(int32_t iPreserve) {
  fRetOkF(vennik_preserve_generating_software(lasFileHandle, iPreserve), QString());
}

void TVennik::RequestNativeExtension(int32_t iRequest) {
  fRetOkF(vennik_request_native_extension(lasFileHandle, iRequest), QString());
}

void TVennik::RequestCompatibilityMode(int32_t iRequest) {
  fRetOkF(vennik_request_compatibility_mode(lasFileHandle, iRequest), QString());
}

void TVennik::SetChunkSize(uint32_t iChunkSize) {
  fRetOkF(vennik_set_chunk_size(lasFileHandle, iChunkSize), QString());
}

void TVennik::WriteIndexedPoint() {
  fRetOkF(vennik_write_indexed_point(lasFileHandle), QString());
}

void TVennik::ExploitSpatialIndex(int32_t iExploit) {
  fRetOkF(vennik_exploit_spatial_index(lasFileHandle, iExploit), QString());
}

void TVennik::DecompressSelective(uint32_t iDecompressSelective) {
  fRetOkF(vennik_decompress_selective(lasFileHandle, iDecompressSelective), QString());
}

void TVennik::InsideRectangle(double dMinX, double dMinY, double dMaxX, double dMaxY, bool& fIsEmpty) {
  int32_t iEmpty = 0;
  fRetOkF(vennik_inside_rectangle(lasFileHandle, dMinX, dMinY, dMaxX, dMaxY, &iEmpty), QString());
  // Also false when the call fails without setting iEmpty.
  fIsEmpty = iEmpty != 0;
}

bool TVennik::SeekPoint(int64_t iIndex) {
  // The index goes to the library unchecked; the result tells whether the seek was accepted.
  return fRetOkF(vennik_seek_point(lasFileHandle, iIndex), QString());
}
