/*
 * Sorts file names into kinds by their extension, maps colour mode names to modes, and fills and
 * describes the file records. Kinds and modes are both found by position: the index of the
 * matching list or name is cast straight to the enum value. A record stores no kind; it is worked
 * out from the name at each call, by cutting off the extension and looking it up in the lists.
 */
#include "LasBase.h"

#include <QDir>
#include <QRandomGenerator>

#include "KqExceptions.h"
#include "KqNumbers.h"
#include "KqStrings.h"

const std::array<const char*, iLasViewColorModeCount> asLasViewColorModeNames = {
    "Const", "RGB", "PointClass", "X-Coord", "Y-Coord", "Height", "Ret", "Intens", "ScanAngle", "User", "Source"};

namespace {

// The extensions of each kind, lower case without dot, in search order.
const std::array<QStringList, 5>& xExtListsF() {
  // The outer order must follow TLasExtType. The empty list at index 0 holds the place of letNone,
  // so "laz" is found at 1, which is letLas.
  static const std::array<QStringList, 5> x = {
      QStringList{},
      QStringList{"las", "laz"},
      QStringList{"tiff", "tif", "jpg", "jpeg", "png", "bmp"},
      QStringList{"shp"},
      QStringList{"txt", "csv", "xyz"},
  };
  return x;
}

}  // namespace

QString sFileExtF(const QString& sFn) {
  const qsizetype iDot = sFn.lastIndexOf(u'.');
  // A dot before the last slash belongs to a folder: "a.b/c" has no extension.
  if (iDot < 0 || iDot < sFn.lastIndexOf(u'/')) return {};
  return sFn.mid(iDot);
}

bool fLasLazFileF(const QString& sFn) {
  const QString sExt = sFileExtF(sFn).toLower();
  return sExt == u".las" || sExt == u".laz";
}

TLasExtType eLasExtTypeF(const QString& sExtOrName) {
  if (sExtOrName.isEmpty()) return letNone;
  const qsizetype iDot = sExtOrName.indexOf(u'.');
  const QString sExt = (iDot < 0 ? sExtOrName : sExtOrName.mid(iDot + 1)).toLower();
  const auto& axLists = xExtListsF();
  for (size_t i = 0; i < axLists.size(); ++i)
    if (axLists[i].contains(sExt)) return static_cast<TLasExtType>(i);
  return letNone;
}

TLasViewColorMode eLvcmFromStrF(const QString& s) {
  // "pointclass" matches at index 2 and so gives lcClass.
  for (int i = 0; i < iLasViewColorModeCount; ++i)
    if (s.compare(QLatin1String(asLasViewColorModeNames[i]), Qt::CaseInsensitive) == 0)
      return static_cast<TLasViewColorMode>(i);
  throw EOwnUnexpected(QStringLiteral("invalid LC: ") + s);
}

void LvcmIterateP(const std::function<void(TLasViewColorMode)>& xProc) {
  // xProc must be set: calling an empty std::function throws std::bad_function_call.
  for (int i = 0; i < iLasViewColorModeCount; ++i) xProc(static_cast<TLasViewColorMode>(i));
}

bool fIsArgumentF(const QString& s) {
  if (!s.startsWith(u'-')) return false;
  double d = 0;
  // A negative number such as "-5" is a value, not an argument.
  return !fTryStrToFloatF(s.mid(1), d);
}

void TFileData::AssignP(const TKqFile& xKqFile) {
  sFn = xKqFile.sFn;
  sFnFull = xKqFile.sFnFull;
  AssignDateSizeP(xKqFile);
}

void TFileData::AssignDateSizeP(const TKqFile& xKqFile) {
  xDt = xKqFile.xDtWrite;
  iSize = xKqFile.iSize;
}

void TFileData::InitRandomP(int i) {
  static const std::array<const char*, 10> asExt = {"laz", "txt", "shp", "tif", "png",
                                                    "xyz", "las", "gtx", "laz", "csv"};
  QRandomGenerator& xRnd = *QRandomGenerator::global();
  xDt = Now() - xRnd.bounded(777);
  iSize = xRnd.bounded(1000000);
  // The double remainder keeps the index in 0..9 for a negative i too: -3 gives -3, then 7, hence
  // "gtx".
  sFn = QStringLiteral("random_") + QString::number(i) + u'.' + QLatin1String(asExt[(i % 10 + 10) % 10]);
  sFnFull = QDir::tempPath() + u'/' + sFn;
  fShowNow = false;
}

TLasExtType TFileData::eExtTypeF() const {
  // The name is cut at its last dot first, as the lookup splits at the first: "a.b.las" is passed
  // on as ".las".
  return eLasExtTypeF(sFileExtF(sFn));
}

bool TFileData::fExtTypeMatchF(const QString& sExt) const {
  const TLasExtType e = eLasExtTypeF(sExt);
  // Compares kinds, so "laz" also matches "a.las".
  if (e != letNone) return e == eExtTypeF();
  return TKqIOUtils::fFileExtEqualF(sExt, sFileExtF(sFn));
}

QString TFileData::sFileInfoShortF() const {
  const QDateTime x = xDateTimeToQtF(xDt);
  return sByteSizeF(iSize, false) + u' ' + sDateCompactF(xDt) + u' ' + x.toString(QStringLiteral("hh:mm:ss"));
}

QString TFileData::sInfoFullF() const {
  return sFn + sIifF(fSelected, QStringLiteral("[sel]"), {}) + sIifF(fShowNow, QStringLiteral("[show]"), {}) +
         sIifF(fForceReload, QStringLiteral("[force]"), {}) + sIifF(fRemoved, QStringLiteral("[del]"), {});
}

TKqFile TFileData::xKqFileF() const {
  TKqFile x;
  x.sFn = sFn;
  x.sFnFull = sFnFull;
  x.iSize = iSize;
  x.iAttr = 0;
  // The record keeps just the last-write time, so it stands in for all three.
  x.xDtCreate = x.xDtWrite = x.xDtAccess = xDt;
  return x;
}

QString TLasFile::sSizeF() const {
  // Fixed width makes text order equal numeric order, for sizes up to 9999999999.
  return sInt64ZeroPadF(10, xFileData.iSize);
}

QString TLasFile::sTimestampF() const {
  return sTimeStampF(xFileData.xDt);
}
