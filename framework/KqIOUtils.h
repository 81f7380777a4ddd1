// Where the program keeps its data files, and the file, folder and path
// helpers the program shares. Folders are separated by "/" and returned with
// a trailing "/" where the routine says so.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

#include "KqDates.h"
#include "KqSet.h"

class TKqStrings;

// The data folder in use: the user's documents or the machine-wide data folder.
enum TUserFilesLoc : quint8 { uflUser, uflPublic };
enum TFileFindOption : quint8 { ffoSubDir };
using TFileFindOptions = TSet<TFileFindOption>;

// File attributes as the folder walk reports them.
constexpr int faReadOnly = 0x01, faHidden = 0x02, faDirectory = 0x10, faArchive = 0x20;

// One file as the folder walk and the file list see it.
struct TKqFile {
  QString sFn;      // name without folder
  QString sFnFull;  // full path
  qint64 iSize = 0;
  int iAttr = 0;
  TDateTime xDtCreate = 0, xDtWrite = 0, xDtAccess = 0;

  // Takes size, attributes and times of another record (the names stay).
  void AssignP(const TKqFile& x);
  // Name and full name from a found entry in sDir, then its data.
  void AssignSrP(const TKqFile& xSr, const QString& sDir);
  void UpdateP(const TKqFile& xSr) { AssignP(xSr); }
  // Compares with a fresh record, logs the differences when asked, takes
  // over the fresh data; true when size or write time changed.
  bool fFileChangeCheckF(const TKqFile& xFresh, bool fLog, bool fDebug);
  // Looks the file up again; a missing file gets size and times 0 (false).
  bool fFileChangedF(bool fLog, bool fDebug);
};

// Data folders and data files
QString sUserDataDirF();
QString sPublicDataDirF();
QString sDataDirF();
TUserFilesLoc eUserFilesLocF();
void UserFilesLocSetP(TUserFilesLoc e);  // the start-up choice; for tests
void UserFilesLocSelectP(const QString& sFn);
QString sDataFileF(const QString& sFn);
QString sProgramDirF();
QString sProgramBaseNameF();
bool fDirSetCurrentF(const QString& sDir);
bool fDirExistsF(const QString& sDir);
// Whether a search path ("PATH": folders joined by ":") holds the folder; the
// entries are compared whole and exactly.
bool fSearchPathHoldsF(const QString& sSearchPath, const QString& sDir);

class TKqIOUtils {
 public:
  using TDirProc = std::function<void(const QString& sRelDir, const TKqFile& xSr)>;
  using TFileProc = std::function<void(const TKqFile& xFile)>;

  static QStringList xStringListLoadFromProgramDataFileF(const QString& sFn, const QString& sNote);
  // The entry of sFn; a missing file is logged and gives a record with its name only.
  static TKqFile xFileInfoF(const QString& sFn);
  static bool fFileIsNewerF(const QString& sFnOrg, const QString& sFnMayNewer);
  static qint64 iFileSizeGetF(const QString& sFilename);
  static bool fFileExtensionInF(const QString& sFn, const QStringList& asExtLowerNoDot);
  static QString sFileExtCleanF(const QString& sExt);
  static bool fFileExtEqualF(const QString& sExt1, const QString& sExt2);
  static QString sEnsureFileExtF(const QString& sFileName, const QString& sExtension);
  // The bytes of a file the user names, through the one opening; raises
  // EOwnNonFatal naming the file when it is missing or refused (a FIFO or a
  // device at once).
  static QByteArray xFileReadF(const QString& sFn);
  // The same; a failed read is logged and gives empty bytes.
  static QByteArray xFileToStreamF(const QString& sFn);
  static QString sOutputFileNameF(const QString& sFn, const QString& sBaseDir);
  static QString sDirAbsF(const QString& sDir, const QString& sBaseDir);
  static QString sPrefixStripF(const QString& sPrefix, const QString& sText);
  static QString sCmdLineFirstF(const QString& sLine, QString& sRest);
  // The path for display within |iLen| characters; a negative length never
  // cuts inside the file name.
  static QString sPathShortenF(const QString& sPath, int iLen);

  // Walks a folder or a pattern ("/data/*.las"), with ffoSubDir also its
  // sub-folders; iAttrib 0 means plain files. xProc gets the folder relative
  // to the start ("" or "sub/") and the entry.
  static void DirectoryItemsGetCntP(const QString& sStartFileOrDir, const TDirProc& xProc,
                                    TFileFindOptions tFfo, int iAttrib);
  static int iDirectoryItemsIterateCntF(const QString& sStartFileOrDir, const TFileProc& xProc,
                                        TFileFindOptions tFfo, int iAttrib);
  // relative folder + name of every entry, each with its size as value.
  static void DirectoryItemsToStringsP(const QString& sStartFileOrDir, TKqStrings& xSl, TFileFindOptions tFfo,
                                       int iAttrib);
};

class TKqPath {
 public:
  // The text before the last "/"; "/" for a folder right below the root. A
  // path that cannot move up is logged and returned unchanged.
  static QString sPathUpF(const QString& sIn);
  static QString sPathNUpF(const QString& sDirIn, int iNo);
  static QStringList xSlPathPartsF(const QString& sDir);
  // "./x", "..", "../x" relative to the base, else the plain combination.
  static QString sCombineF(const QString& sPathBase, const QString& sPathCombine);
};
