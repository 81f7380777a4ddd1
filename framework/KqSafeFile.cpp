/*
 * Wraps a posixplat::OutputFile as a QIODevice, so that Qt code can write to it. The order is
 * open(), writes, commit(); leaving the sequence in any other way resets xOut and with it drops
 * the output. The first failed write is remembered in fFailed, after which further writes and the
 * commit fail too. The static functions run the whole sequence for one block of bytes, and the
 * ones for damaged files use it to keep a copy and to decide where new work may go.
 */
#include "KqSafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "KqExceptions.h"
#include "KqFormat.h"
#include "KqOwnFileRead.h"
#include "KqStrings.h"
#include "OutputFile.h"

TKqSafeFile::TKqSafeFile(const QString& sFn, QObject* xParent) : QIODevice(xParent), sFile(sFn) {}

TKqSafeFile::~TKqSafeFile() {
  cancelWriting();
}

bool TKqSafeFile::open(OpenMode eMode) {
  if (isOpen()) {
    setErrorString(QStringLiteral("already open"));
    return false;
  }
  // ReadWrite contains the ReadOnly bit and is refused here as well. Append or Text without
  // WriteOnly is refused by the second test.
  if ((eMode & (ReadOnly | ExistingOnly)) || !(eMode & WriteOnly)) {
    setErrorString(QStringLiteral("only writing a whole file is supported"));
    return false;
  }
  // A failure of an earlier round must not block a file that is opened again.
  fFailed = false;
  xOut = std::make_unique<posixplat::OutputFile>();
  // The program's windows must not wait for a FIFO's reader.
  if (sFile.isEmpty() || !xOut->open(QFile::encodeName(sFile).toStdString(), (eMode & Append) ? "ab" : "wb",
                                     posixplat::OutputFile::Wait::Never)) {
    // The reason is fetched before the reset destroys the object that holds it.
    setErrorString(sFile.isEmpty() ? QStringLiteral("no file name") : QString::fromStdString(xOut->reason()));
    xOut.reset();
    return false;
  }
  // Every write reaches the stream at once; the stream's own buffer is
  // checked when it is flushed at commit().
  return QIODevice::open(eMode | Unbuffered);
}

// Keeps the first reason; later failures are usually only its consequences.
void TKqSafeFile::FailP(const QString& sReason) {
  if (!fFailed) setErrorString(sReason);
  fFailed = true;
}

qint64 TKqSafeFile::writeData(const char* x, qint64 iLen) {
  if (fFailed || !xOut || !xOut->stream()) return -1;
  if (iLen <= 0) return 0;
  // Cleared so that an old errno is not reported as the cause. If the stream fails without setting
  // it, EIO stands in.
  errno = 0;
  const size_t iDone = std::fwrite(x, 1, size_t(iLen), xOut->stream());
  // A partly written block counts as a failure of the whole file, since commit() must not publish
  // a gap.
  if (iDone != size_t(iLen) || std::ferror(xOut->stream())) {
    FailP(QString::fromLocal8Bit(std::strerror(errno ? errno : EIO)));
    return -1;
  }
  return iLen;
}

bool TKqSafeFile::commit() {
  if (!isOpen() || !xOut) {
    // After a failed write the original reason stays in place instead of "not open".
    if (!fFailed) setErrorString(QStringLiteral("not open"));
    return false;
  }
  bool fOk = !fFailed;
  // After a failed write the output's own commit is not even tried.
  if (fOk && !xOut->commit()) {
    FailP(QString::fromStdString(xOut->reason()));
    fOk = false;
  }
  xOut.reset();  // discards the temporary unless committed
  // The base version is named explicitly, because this class's close() cancels.
  QIODevice::close();
  return fOk;
}

// Also serves the destructor and close(). When nothing is open it has no effect, so it may follow
// a commit().
void TKqSafeFile::cancelWriting() {
  xOut.reset();
  if (isOpen()) QIODevice::close();
}

void TKqSafeFile::close() {
  cancelWriting();
}

QString TKqSafeFile::sErrorTextF() const {
  return sFormatSafeF(sTranslateF(QStringLiteral("Datei [%s] kann nicht geschrieben werden: %s")),
                      {sFile, errorString()});
}

bool TKqSafeFile::fWriteAllF(const QString& sFn, QByteArrayView x, QString& sError) {
  TKqSafeFile xF(sFn);
  // The order of the conditions matters: commit() is reached only when every byte was accepted.
  // Otherwise xF is destroyed uncommitted. sError is written on failure only.
  if (xF.open(WriteOnly) && xF.write(x.data(), x.size()) == x.size() && xF.commit()) return true;
  sError = xF.sErrorTextF();
  return false;
}

void TKqSafeFile::WriteAllP(const QString& sFn, QByteArrayView x) {
  TKqSafeFile xF(sFn);
  if (xF.open(WriteOnly) && xF.write(x.data(), x.size()) == x.size() && xF.commit()) return;
  throw EOwnNonFatal(QStringLiteral("Datei [%s] kann nicht geschrieben werden: %s"), {sFn, xF.errorString()});
}

QString TKqSafeFile::sKeepDamagedF(const QString& sFn, const QByteArray& xContent, QString& sError) {
  // Tries ".damaged", ".damaged1" and so on up to ".damaged99".
  for (int i = 0; i < 100; ++i) {
    const QString sCopy = sFn + QStringLiteral(".damaged") + (i == 0 ? QString() : QString::number(i));
    QFile xOld(sCopy);
    if (QFileInfo(sCopy).isFile() && xOld.open(QIODevice::ReadOnly)) {
      // An equal copy is reused, so meeting the same damaged file again does not pile up copies.
      if (xOld.readAll() == xContent) return sCopy;  // kept before
      continue;
    }
    // exists() follows links and is false for a link whose target is gone; the second test keeps
    // such a name from being taken as free.
    if (QFileInfo::exists(sCopy) || QFileInfo(sCopy).isSymLink()) continue;
    if (!fWriteAllF(sCopy, xContent, sError)) return QString();
    QFile::setPermissions(sCopy, QFile::permissions(sFn));
    // a copy counts once it reads back whole
    const TKqOwnFileRead xBack = xOwnFileReadF(sCopy);
    if (!xBack.fReadF() || xBack.xData != xContent) {
      const QString sNotHeld = sTranslateF(QStringLiteral("die Kopie [%s] enthält nicht, was die Datei enthält"));
      // sWhy is empty when the copy was read but differs, or has vanished; then the text about the
      // differing copy is used.
      sError = xBack.sWhy.isEmpty() ? sFormatSafeF(sNotHeld, {sCopy}) : xBack.sWhy;
      return QString();
    }
    return sCopy;
  }
  sError = QStringLiteral("no free name");
  return QString();
}

TKqSafeFile::TDamaged TKqSafeFile::xDamagedF(const QString& sFn, const QByteArray* xContent) {
  TDamaged x;
  // Unreadable content cannot be copied, so a null xContent always leads to the search for another
  // name.
  if (xContent) x.sCopy = sKeepDamagedF(sFn, *xContent, x.sCopyError);
  else x.sCopyError = sTranslateF(QStringLiteral("die Datei ist nicht lesbar"));
  x.fMayOverwrite = !x.sCopy.isEmpty();
  if (x.fMayOverwrite) return x;
  // "default.quelt" -> "default-1.quelt": a name nothing holds yet
  const QFileInfo xFi(sFn);
  // completeBaseName() keeps inner dots: "a.b.quelt" gives the stem "a.b" and then "a.b-1.quelt".
  const QString sStem = xFi.absolutePath() + u'/' + xFi.completeBaseName(),
                sExt = xFi.suffix().isEmpty() ? QString() : u'.' + xFi.suffix();
  // The first free number from 1 to 999 wins; if all are taken, sInstead stays empty.
  for (int i = 1; i < 1000 && x.sInstead.isEmpty(); ++i) {
    const QString s = sStem + u'-' + QString::number(i) + sExt;
    if (!QFileInfo::exists(s) && !QFileInfo(s).isSymLink()) x.sInstead = s;
  }
  return x;
}
