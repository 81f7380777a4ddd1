/*
 * Picks the user's or the machine-wide data folder, builds data file paths from that choice, and
 * wraps Qt's file, folder and path calls. The choice is one variable for the whole process:
 * UserFilesLocSelectP settles it, and sDataDirF reads it on each call, so a path built before the
 * selection does not follow it. Folder listings run through WalkP, which turns what Qt finds into
 * TKqFile records for a callback; such a record can later be compared with the disk. Some routines
 * do more than return a value: they create folders or move the process's current directory.
 */
#include "KqIOUtils.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <utility>

#include "KqConsole.h"
#include "KqExceptions.h"
#include "KqOwnFileRead.h"
#include "KqStrings.h"

namespace {

// Public is the only value from which UserFilesLocSelectP switches by its own checks; once it is
// uflUser, only a command line switch or UserFilesLocSetP brings it back.
TUserFilesLoc eUserFilesLoc = uflPublic;

QString sWithSlashF(const QString& s) {
  return sEnsureSuffixF(s, QStringLiteral("/"));
}

// Asking for a folder creates it with all its parents. The result of mkpath is not looked at, so
// the path comes back even when the folder could not be made.
QString sDirCreatedF(const QString& sDir) {
  QDir().mkpath(sDir);
  return sWithSlashF(sDir);
}

QString sDirNotFoundF(const QString& sDir) {
  return sFormatSafeF(sTranslateF(QStringLiteral("Verzeichnis [%s] nicht gefunden")), {sDir});
}

// Maps Qt's file data to the attribute bits of the header: a writable folder ".git" gives 0x10 |
// 0x02 = 0x12, a write-protected plain file 0x20 | 0x01 = 0x21.
TKqFile xFileFromInfoF(const QFileInfo& xFi) {
  TKqFile x;
  x.sFn = xFi.fileName();
  x.sFnFull = xFi.filePath();
  x.iSize = xFi.isDir() ? 0 : xFi.size();
  x.iAttr = (xFi.isDir() ? faDirectory : faArchive) | (xFi.isWritable() ? 0 : faReadOnly) |
            (xFi.fileName().startsWith(u'.') ? faHidden : 0);
  // Not every file system records a birth time; the time of the last metadata change then stands
  // in for it.
  QDateTime xBirth = xFi.birthTime();
  if (!xBirth.isValid()) xBirth = xFi.metadataChangeTime();
  x.xDtCreate = xDateTimeFromQtF(xBirth);
  x.xDtWrite = xDateTimeFromQtF(xFi.lastModified());
  x.xDtAccess = xDateTimeFromQtF(xFi.lastRead());
  return x;
}

// Plain files always match; folders and hidden entries only when asked for.
bool fAttrMatchF(int iAttr, int iAttrib) {
  // Only the folder and hidden bits filter. Read-only and archive are not tested, so asking for
  // them neither adds nor removes entries.
  if ((iAttr & faDirectory) && !(iAttrib & faDirectory)) return false;
  if ((iAttr & faHidden) && !(iAttrib & faHidden)) return false;
  return true;
}

// Reports the matching entries of one folder first, then calls itself for each sub-folder. sRel
// grows by one name per level ("", "a/", "a/b/") and always ends in a slash, so that a caller can
// put the file name straight behind it.
void WalkP(const QString& sDir, const QString& sRel, const QString& sPattern,
           const TKqIOUtils::TDirProc& xProc, bool fSub, int iAttrib) {
  const QDir::Filters eFilter = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
  const QFileInfoList xFound = QDir(sDir).entryInfoList(
      {sPattern}, eFilter, QDir::Name | QDir::IgnoreCase);  // names match without regard to case
  for (const QFileInfo& xFi : xFound) {
    const TKqFile x = xFileFromInfoF(xFi);
    if (fAttrMatchF(x.iAttr, iAttrib)) xProc(sRel, x);
  }
  if (!fSub) return;
  // Sub-folders are listed again without the pattern; with "*.las" the walk would otherwise enter
  // only folders whose own names end in ".las". Hidden folders are entered even when hidden
  // entries are not reported. Linked folders are skipped, since a link to a parent would make the
  // recursion endless.
  const QFileInfoList xSubs =
      QDir(sDir).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& xFi : xSubs)
    if (!xFi.isSymLink()) WalkP(xFi.filePath(), sRel + xFi.fileName() + u'/', sPattern, xProc, fSub, iAttrib);
}

}  // namespace

QString sUserDataDirF() {
  const TKqInstance& x = xKqInstanceF();
  return sDirCreatedF(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/' +
                      x.sCompany + u'/' + x.sProject);
}

// The machine-wide data folder: the first shared data location that is not
// the user's own.
QString sPublicDataDirF() {
  const TKqInstance& x = xKqInstanceF();
  const QString sOwn = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // Stays in use when Qt names no shared location besides the user's own.
  QString sBase = QStringLiteral("/usr/local/share");
  for (const QString& s : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    if (s != sOwn) {
      sBase = s;
      break;
    }
  return sDirCreatedF(sBase + u'/' + sFileNameValidF(x.sCompany, false, false, false, false) + u'/' +
                      sFileNameValidF(x.sProject, false, false, false, false));
}

QString sDataDirF() {
  switch (eUserFilesLoc) {
    case uflUser:
      return sUserDataDirF();
    case uflPublic:
      return sPublicDataDirF();
  }
  // Reached only by a value outside the enumeration, such as a cast number.
  throw EOwnUnexpected(QStringLiteral("TUserFilesLoc invalid"));
}

TUserFilesLoc eUserFilesLocF() {
  return eUserFilesLoc;
}

void UserFilesLocSetP(TUserFilesLoc e) {
  eUserFilesLoc = e;
}

// The first rule that applies wins: a command line switch, then a file sFn already present in the
// user's folder, then a public folder that cannot be written. Without a switch, a choice that is
// already uflUser stays. The test for the user's file goes through sUserDataDirF and so creates
// that folder.
void UserFilesLocSelectP(const QString& sFn) {
  if (fParamSwitchF(QStringLiteral("user_private"))) {
    eUserFilesLoc = uflUser;
    LogP(QStringLiteral("Manual switch to [user] data dir"), ltInfo);
  } else if (fParamSwitchF(QStringLiteral("user_public"))) {
    eUserFilesLoc = uflPublic;
    LogP(QStringLiteral("Manual switch to [public] data dir"), ltInfo);
  } else if (eUserFilesLoc == uflPublic && QFileInfo(sUserDataDirF() + sFn).isFile()) {
    eUserFilesLoc = uflUser;
    LogP(QStringLiteral("Switch from [public] to [user] data dir"), ltInfo);
  } else if (eUserFilesLoc == uflPublic) {
    // the machine-wide folder is often not writable for users: nothing could
    // be saved there
    const QString sPublic = sPublicDataDirF();
    // A public folder that could not be created ends up here too, because access also fails for a
    // path that does not exist.
    if (access(QFile::encodeName(sPublic).constData(), W_OK) != 0) {
      eUserFilesLoc = uflUser;
      LogP(sFormatSafeF(QStringLiteral("Public data dir [%s] not writable: switch to [user] data dir"),
                        {sPublic}),
           ltInfo);
    }
  }
}

// A data file beside the program is used only where the program may write
// it; an installed program's folder is read-only, its data files then live
// in the data folder.
QString sDataFileF(const QString& sFn) {
  const QString sProg = sProgramDirF() + sFn;
  // Both conditions must hold. Otherwise the path in the data folder is returned, whether or not a
  // file exists there yet.
  if (QFileInfo(sProg).isFile() && access(QFile::encodeName(sProgramDirF()).constData(), W_OK) == 0)
    return sProg;
  return sDataDirF() + sFn;
}

// Qt knows the program's path only once the application object exists. Before that, the link
// /proc/self/exe gives it, so this may be called early in start-up.
QString sProgramDirF() {
  if (QCoreApplication::instance()) return sWithSlashF(QCoreApplication::applicationDirPath());
  return sWithSlashF(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath());
}

QString sProgramBaseNameF() {
  const QString sExe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                    : QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  // completeBaseName drops only the last extension: "tool.v2.bin" becomes "tool.v2". The result
  // carries the folder, ready for a caller to append an extension.
  return sProgramDirF() + QFileInfo(sExe).completeBaseName();
}

// The current directory belongs to the whole process, so this changes how relative paths resolve
// everywhere.
bool fDirSetCurrentF(const QString& sDir) {
  if (QDir::setCurrent(sDir)) return true;
  LogP(sDirNotFoundF(sDir), ltWarning);
  return false;
}

// A missing folder is logged as a warning, which makes this unsuited to silent probing.
bool fDirExistsF(const QString& sDir) {
  if (QFileInfo(sDir).isDir()) return true;
  LogP(sDirNotFoundF(sDir), ltWarning);
  return false;
}

bool fSearchPathHoldsF(const QString& sSearchPath, const QString& sDir) {
  return sSearchPath.split(u':').contains(sDir);
}

QStringList TKqIOUtils::xStringListLoadFromProgramDataFileF(const QString& sFn, const QString& sNote) {
  QStringList xSl;
  // The result of the load is dropped; the caller just gets what the list holds afterwards.
  fLoadFromFileIfExistsF(xSl, sDataFileF(sFn), sNote);
  return xSl;
}

TKqFile TKqIOUtils::xFileInfoF(const QString& sFn) {
  const QFileInfo xFi(sFn);
  if (xFi.exists()) return xFileFromInfoF(xFi);
  LogP(sFileNotFoundTextF(sFn), ltInfo);
  // sFnFull stays empty, so a later fFileChangedF on this record finds no file and returns false.
  TKqFile x;
  x.sFn = sFn;
  return x;
}

// A missing file counts as time 0. An existing file is therefore newer than a missing one with any
// usual date, while equal times or two missing files give false.
bool TKqIOUtils::fFileIsNewerF(const QString& sFnOrg, const QString& sFnMayNewer) {
  auto dt = [](const QString& s) {
    const QFileInfo xFi(s);
    return xFi.exists() ? xFi.lastModified().toMSecsSinceEpoch() : 0;
  };
  return dt(sFnMayNewer) > dt(sFnOrg);
}

// 0 stands for an empty file, a missing one and a folder alike.
qint64 TKqIOUtils::iFileSizeGetF(const QString& sFilename) {
  const QFileInfo xFi(sFilename);
  return xFi.isFile() ? xFi.size() : 0;
}

// Only the last extension counts: "a.tar.GZ" is looked up as "gz". The list has to be lower case
// without dots, as only the file's side is converted.
bool TKqIOUtils::fFileExtensionInF(const QString& sFn, const QStringList& asExtLowerNoDot) {
  return asExtLowerNoDot.contains(QFileInfo(sFn).suffix().toLower());
}

QString TKqIOUtils::sFileExtCleanF(const QString& sExt) {
  return sRemovePrefixF(sExt, QStringLiteral(".")).toLower();
}

bool TKqIOUtils::fFileExtEqualF(const QString& sExt1, const QString& sExt2) {
  return sFileExtCleanF(sExt1) == sFileExtCleanF(sExt2);
}

// Appends and never replaces: with "las", "run.LAS" stays as it is and "run.v2" becomes
// "run.v2.las". The dot is searched in the name alone, so that a dot in a folder name is not taken
// for an extension.
QString TKqIOUtils::sEnsureFileExtF(const QString& sFileName, const QString& sExtension) {
  const QString sExt = sExtension.startsWith(u'.') ? sExtension : u'.' + sExtension;
  const QString sName = sAfterLastF(u'/', sFileName, true);
  const qsizetype iDot = sName.lastIndexOf(u'.');
  const QString sHas = iDot < 0 ? QString() : sName.mid(iDot);
  return sHas.compare(sExt, Qt::CaseInsensitive) == 0 ? sFileName : sFileName + sExt;
}

QByteArray TKqIOUtils::xFileReadF(const QString& sFn) {
  TKqOwnFileRead x = xOwnFileReadF(sFn);
  if (!x.fReadF()) throw EOwnNonFatal(x.fAbsent ? sFileNotFoundTextF(sFn) : x.sWhy);
  // A member of a local object is not moved by a plain return, hence the explicit move.
  return std::move(x.xData);
}

// Empty bytes may mean an empty file or a failed read; a caller that must tell them apart uses
// xFileReadF.
QByteArray TKqIOUtils::xFileToStreamF(const QString& sFn) {
  try {
    return xFileReadF(sFn);
  } catch (...) {
    LogExceptionP(QStringLiteral("File[") + sFn + u']', ltError);
  }
  return {};
}

// An empty name becomes project and date, such as "Proj_20240315", without extension. An absolute
// name is returned at once, with no folder created; a relative one creates the base folder and
// makes it the current directory.
QString TKqIOUtils::sOutputFileNameF(const QString& sFn, const QString& sBaseDir) {
  QString s = sFn;
  if (s.isEmpty())
    s = xKqInstanceF().sProject + u'_' + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
  if (!QDir::isRelativePath(s)) return s;
  const QString sBase = sBaseDir.isEmpty() ? sDataDirF() : sBaseDir;
  QDir().mkpath(sBase);
  QDir::setCurrent(sBase);
  return QDir(sBase).absoluteFilePath(s);
}

// Resolves dots by text alone: "../b" on base "/data/a" gives "/data/b". On success with a
// relative path the base has become the current directory. An absolute path only loses its outer
// blanks.
QString TKqIOUtils::sDirAbsF(const QString& sDir, const QString& sBaseDir) {
  const QString s = sDir.trimmed();
  try {
    if (!QDir::isRelativePath(s)) return s;
    const QString sBase = sBaseDir.isEmpty() ? QDir::currentPath() : sBaseDir;
    // Thrown to reach the handler below, which logs at debug level and returns the trimmed input;
    // callers see no exception.
    if (!QDir::setCurrent(sBase)) throw EOwnGeneral(sDirNotFoundF(sBase));
    return QDir::cleanPath(QDir(sBase).absoluteFilePath(s));
  } catch (...) {
    LogExceptionP(QStringLiteral("DirAbs"), ltDebug);
    return s;
  }
}

QString TKqIOUtils::sPrefixStripF(const QString& sPrefix, const QString& sText) {
  return sRemovePrefixF(sText, sPrefix);
}

// An opening quote lets the first word hold blanks; otherwise the first blank ends it. sRest is
// written last and sLine is copied first, so one variable may serve as both when a line is taken
// apart in a loop.
QString TKqIOUtils::sCmdLineFirstF(const QString& sLine, QString& sRest) {
  QString s = sLine;
  QString sFirst;
  if (s.startsWith(u'"')) {
    sFirst = sCutBetweenF(s, QStringLiteral("\""), QStringLiteral("\""), false);
    s = sRemovePrefixF(s, QStringLiteral("\""));
  } else {
    sFirst = sTokenCutF(s, u' ');
  }
  sRest = s.trimmed();
  return sFirst;
}

QString TKqIOUtils::sPathShortenF(const QString& sPath, int iLen) {
  const bool fCutName = iLen >= 0;
  const int n = std::abs(iLen);
  if (sPath.size() <= n) return sPath;
  const qsizetype iSlash = sPath.lastIndexOf(u'/');
  const QString sName = sPath.mid(iSlash + 1);
  const QString sDir = iSlash < 0 ? QString() : sPath.left(iSlash);
  if (fCutName && sName.size() > n) {
    // The name keeps both ends around three dots: for n = 10, 3 + 3 + 4 characters, "abcdefghijkl"
    // becoming "abc...ijkl". The lower bound 0 matters because left and right return the whole
    // text for a negative count.
    const int iHead = std::max(0, (n - 3) / 2);
    const int iTail = std::max(0, n - iHead - 3);
    return sName.left(iHead) + QStringLiteral("...") + sName.right(iTail);
  }
  // The folder is shown only if at least two of its characters fit. For n = 20,
  // "/data/wells/north/log.las" has a name of 7, leaving 10: "/data/well...log.las". Otherwise the
  // name stands alone.
  if (sName.size() < n - 4) return sDir.left(n - sName.size() - 3) + QStringLiteral("...") + sName;
  return sName;
}

void TKqIOUtils::DirectoryItemsGetCntP(const QString& sStartFileOrDir, const TDirProc& xProc,
                                       TFileFindOptions tFfo, int iAttrib) {
  QString sStart = sStartFileOrDir;
  // The root "/" keeps its slash, as it would be empty without it.
  if (sStart.size() > 1) sStart = sRemoveSuffixF(sStart, QStringLiteral("/"));
  if (sStart.isEmpty()) return;
  // Neither bit lets folders or hidden entries through fAttrMatchF.
  if (iAttrib == 0) iAttrib = faReadOnly | faArchive;
  QString sDir, sPattern;
  if (QFileInfo(sStart).isDir()) {
    sDir = sStart;
    sPattern = QStringLiteral("*");
  } else {
    const qsizetype i = sStart.lastIndexOf(u'/');
    sDir = i < 0 ? QStringLiteral(".") : (i == 0 ? QStringLiteral("/") : sStart.left(i));
    sPattern = sStart.mid(i + 1);
  }
  WalkP(sDir, QString(), sPattern, xProc, tFfo.Contains(ffoSubDir), iAttrib);
}

// Counts the entries handed to xProc, after the attribute filter; folders count too when iAttrib
// asks for them.
int TKqIOUtils::iDirectoryItemsIterateCntF(const QString& sStartFileOrDir, const TFileProc& xProc,
                                           TFileFindOptions tFfo, int iAttrib) {
  int iCnt = 0;
  DirectoryItemsGetCntP(
      sStartFileOrDir,
      [&](const QString&, const TKqFile& x) {
        ++iCnt;
        xProc(x);
      },
      tFfo, iAttrib);
  return iCnt;
}

void TKqIOUtils::DirectoryItemsToStringsP(const QString& sStartFileOrDir, TKqStrings& xSl,
                                          TFileFindOptions tFfo, int iAttrib) {
  // Cleared first, so an empty start or a search without matches leaves an empty list.
  xSl.Clear();
  DirectoryItemsGetCntP(
      sStartFileOrDir, [&](const QString& sRel, const TKqFile& x) { xSl.Add(sRel + x.sFn, x.iSize); }, tFfo,
      iAttrib);
}

void TKqFile::AssignP(const TKqFile& x) {
  iSize = x.iSize;
  iAttr = x.iAttr;
  xDtCreate = x.xDtCreate;
  xDtWrite = x.xDtWrite;
  xDtAccess = x.xDtAccess;
}

void TKqFile::AssignSrP(const TKqFile& xSr, const QString& sDir) {
  sFn = xSr.sFn;
  // Built from sDir and not copied from the found entry, whose own path may be written
  // differently.
  sFnFull = sWithSlashF(sDir) + xSr.sFn;
  UpdateP(xSr);
}

// The differences are collected before AssignP overwrites the old values. As the fresh data
// becomes the new baseline, the same change is reported once. Changed attributes are taken over
// but do not count, and fDebug alone is enough to log.
bool TKqFile::fFileChangeCheckF(const TKqFile& xFresh, bool fLog, bool fDebug) {
  QStringList xDiffs;
  if (iSize != xFresh.iSize) xDiffs << sFormatSafeF(QStringLiteral("size[%d -> %d]"), {iSize, xFresh.iSize});
  if (xDtWrite != xFresh.xDtWrite)
    xDiffs << sFormatSafeF(
        QStringLiteral("timestamp[%s<>%s]"),
        {sDateTimeToStrSafeF(xDtWrite, QString()), sDateTimeToStrSafeF(xFresh.xDtWrite, QString())});
  if (!xDiffs.isEmpty() && (fLog || fDebug))
    LogP(sFormatSafeF(QStringLiteral("file[%s] changed: %s"), {sFnFull, xDiffs.join(QStringLiteral(", "))}),
         fDebug ? ltDebug : ltInfo);
  AssignP(xFresh);
  return !xDiffs.isEmpty();
}

bool TKqFile::fFileChangedF(bool fLog, bool fDebug) {
  const QFileInfo xFi(sFnFull);
  if (!xFi.exists()) {
    // A file that comes back later differs from these zeros and is then reported as changed.
    iSize = 0;
    xDtCreate = xDtWrite = xDtAccess = 0;
    return false;
  }
  return fFileChangeCheckF(xFileFromInfoF(xFi), fLog, fDebug);
}

// A trailing slash counts as the last separator: "/a/b/" gives "/a/b", while "/a/b" gives "/a".
QString TKqPath::sPathUpF(const QString& sIn) {
  const qsizetype i = sIn.lastIndexOf(u'/');
  if (i < 0 || sIn == QStringLiteral("/")) {
    LogP(QStringLiteral("can't UP path [") + sIn + u']', ltWarning);
    return sIn;
  }
  return i == 0 ? QStringLiteral("/") : sIn.left(i);
}

// One trailing slash is dropped first so that it does not use up a step: "/a/b/c/" moved up by 2
// gives "/a". Unlike sPathUpF it stops without a log entry when no slash is left.
QString TKqPath::sPathNUpF(const QString& sDirIn, int iNo) {
  QString s = sDirIn.trimmed();
  if (s.size() > 1 && s.endsWith(u'/')) s.chop(1);
  for (int i = 0; i < iNo; ++i) {
    const qsizetype iSlash = s.lastIndexOf(u'/');
    if (iSlash < 0) break;
    s = s.left(iSlash);
  }
  return s;
}

QStringList TKqPath::xSlPathPartsF(const QString& sDir) {
  // An absolute path yields an empty first part: "/a/b" gives "", "a" and "b".
  return sDir.split(u'/');
}

// Each leading "./" or "../" is consumed by one recursion: "/a/b/c" with "../../x" goes to "/a/b"
// with "../x", then "/a" with "x", and ends as "/a/x". The base should have no trailing slash when
// dots follow, since sPathUpF would remove just that slash. An absolute second path replaces the
// base.
QString TKqPath::sCombineF(const QString& sPathBase, const QString& sPathCombine) {
  if (sPathCombine.startsWith(QStringLiteral("./"))) return sCombineF(sPathBase, sPathCombine.mid(2));
  if (sPathCombine == QStringLiteral("..")) return sPathUpF(sPathBase);
  if (sPathCombine.startsWith(QStringLiteral("../")))
    return sCombineF(sPathUpF(sPathBase), sPathCombine.mid(3));
  if (sPathCombine.startsWith(u'/') || sPathBase.isEmpty()) return sPathCombine;
  if (sPathCombine.isEmpty()) return sPathBase;
  return sWithSlashF(sPathBase) + sPathCombine;
}
