// The small value types that travel through the program when a file is
// listed, selected, loaded, shown or removed: the file record, the file-list
// entry, the file kinds, the 3D view's colour modes and change message.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "KqDates.h"
#include "KqIOUtils.h"
#include "KqSet.h"

enum TLasExtType : quint8 { letNone, letLas, letImg, letShp, letTxt };

enum TLasViewColorMode : quint8 {
  lcConstant,
  lcRgb,
  lcClass,
  lcCoordX,
  lcCoordY,
  lcCoordZ,
  lcReturn,
  lcIntensity,
  lcScanAngle,
  lcUserData,
  lcPntSrc
};
constexpr int iLasViewColorModeCount = 11;
// The names of the colour modes, index for index.
extern const std::array<const char*, iLasViewColorModeCount> asLasViewColorModeNames;

enum TViewChangeSubject : quint8 { vcsFileSync, vcsMulti, vcsFileAdd, vcsFileRemoved };

// Options of the file list's refresh.
enum TFileRefreshOption : quint8 { froNoFileSet, froKeepIndex };
using TFileRefreshOptions = TSet<TFileRefreshOption>;

// One file; sFnFull is its identity everywhere in the program.
struct TFileData {
  TDateTime xDt = 0;  // last write
  int64_t iSize = 0;
  QString sFn;      // name without folder
  QString sFnFull;  // full path
  bool fSelected = false;
  bool fShowNow = false;
  bool fForceReload = false;  // the next pool request reads the file again
  bool fRemoved = false;      // the request asks the pool to drop the file

  // Names, last-write time and size of a folder-walk record; the flags stay.
  void AssignP(const TKqFile& xKqFile);
  void AssignDateSizeP(const TKqFile& xKqFile);
  // A test record named "random_<i>.<ext>" in the temporary folder.
  void InitRandomP(int i);
  TLasExtType eExtTypeF() const;
  // Same kind as the extension, or for an extension of no kind the same extension.
  bool fExtTypeMatchF(const QString& sExt) const;
  // Size text, a blank, the last-write date and time.
  QString sFileInfoShortF() const;
  // The name followed by "[sel]", "[show]", "[force]", "[del]" for the flags set.
  QString sInfoFullF() const;
  TKqFile xKqFileF() const;
};

// One entry of the file list.
class TLasFile {
 public:
  virtual ~TLasFile() = default;

  TFileData xFileData;
  int32_t iLi = 0;  // index in its list
  int32_t iSi = 0;  // index among the shown rows
  bool fTop = false;
  bool fManual = false;
  bool fHidden = false;
  bool fDirectory = false;
  bool fFiltered = false;
  bool fMarker = false;  // seen by the latest folder refresh
  bool fInView = false;
  void* xList = nullptr;  // the owning list (not owned)

  // The size as ten zero-padded digits (a sort key).
  QString sSizeF() const;
  // The last-write time as "yyyymmddhhmmsszzz".
  QString sTimestampF() const;
};

// What the 3D view tells about a file.
struct T3dViewChange {
  T3dViewChange() = default;
  T3dViewChange(TViewChangeSubject eVcsIn, bool fValueIn, const TFileData& xFdIn)
      : eVcs(eVcsIn), fValue(fValueIn), xFd(xFdIn) {}

  TViewChangeSubject eVcs = vcsFileSync;
  bool fValue = false;
  TFileData xFd;
};

// The extension of a name with its dot ("a/b.c.las" gives ".las"); empty without one.
QString sFileExtF(const QString& sFn);
// The extension is ".las" or ".laz" in any letter case.
bool fLasLazFileF(const QString& sFn);
// The kind of an extension: the text after its first dot, lower case. A name
// with more than one dot gives letNone: pass an extension.
TLasExtType eLasExtTypeF(const QString& sExtOrName);
// The mode of a name (any case); EOwnUnexpected "invalid LC: <text>" for another text.
TLasViewColorMode eLvcmFromStrF(const QString& s);
void LvcmIterateP(const std::function<void(TLasViewColorMode)>& xProc);
// "-" followed by something that is not a number: a command-line argument.
bool fIsArgumentF(const QString& s);
