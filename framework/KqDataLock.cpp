/*
 * Wraps a non-blocking flock in process-wide state: the held descriptor, the owner flag and the
 * last path tried. fAcquireF resets that state through ReleaseP, then tries the lock; a refusal
 * because it is held clears the flag, while other failures are logged and leave this process the
 * owner without a descriptor. fHeldElsewhereF later probes the remembered path.
 */
#include "KqDataLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "KqConsole.h"
#include "KqFormat.h"

namespace {
int iLockFd = -1;
bool fOwner = true;
// The lock file last tried.
QString sLockFn;
}  // namespace

namespace {

// Empties each file that is there; one that cannot be is logged and left.
void StartAnewP(const QStringList& asFn) {
  for (const QString& sFn : asFn) {
    // Without O_CREAT a missing file stays missing; O_NONBLOCK keeps a FIFO without a reader from
    // blocking the start.
    const int iFd = ::open(QFile::encodeName(sFn).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    if (iFd >= 0) {
      ::close(iFd);
    } else if (errno != ENOENT) {
      LogP(sFormatSafeF(QStringLiteral("[%s] not started anew: %s"),
                        {sFn, QString::fromLocal8Bit(std::strerror(errno))}),
           ltWarning);
    }
  }
}

}  // namespace

bool TKqDataLock::fAcquireF(const QString& sDir, const QString& sName, const QStringList& asStartAnew) {
  // flock locks belong to the open file, not the process, so a lock still held from an earlier
  // call would refuse this one.
  ReleaseP();
  const QString sFn = QDir(sDir).absoluteFilePath(sName + QStringLiteral(".lock"));
  sLockFn = sFn;
  // close-on-exec: a tool started from the console must not keep the lock
  // alive after this process ends
  const int iFd = ::open(QFile::encodeName(sFn).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (iFd < 0) {
    LogP(sFormatSafeF(QStringLiteral("data folder lock [%s] not taken: %s"),
                      {sFn, QString::fromLocal8Bit(std::strerror(errno))}),
         ltWarning);
    StartAnewP(asStartAnew);
    return true;
  }
  int iRc;
  do {
    iRc = ::flock(iFd, LOCK_EX | LOCK_NB);
  } while (iRc != 0 && errno == EINTR);
  if (iRc == 0) {
    iLockFd = iFd;
    StartAnewP(asStartAnew);
    return true;
  }
  // Saved first, as close may change errno.
  const int iErr = errno;
  ::close(iFd);
  if (iErr != EWOULDBLOCK) {
    LogP(sFormatSafeF(QStringLiteral("data folder lock [%s] not taken: %s"),
                      {sFn, QString::fromLocal8Bit(std::strerror(iErr))}),
         ltWarning);
    StartAnewP(asStartAnew);
    return true;
  }
  fOwner = false;
  return false;
}

bool TKqDataLock::fOwnerF() {
  return fOwner;
}

bool TKqDataLock::fHeldElsewhereF() {
  // The probe opens the file anew and would collide with this process's own lock, hence the early
  // exit.
  if (iLockFd >= 0 || sLockFn.isEmpty()) return false;
  const int iFd = ::open(QFile::encodeName(sLockFn).constData(), O_RDONLY | O_CLOEXEC);
  if (iFd < 0) return false;
  int iRc;
  do {
    iRc = ::flock(iFd, LOCK_SH | LOCK_NB);
  } while (iRc != 0 && errno == EINTR);
  const bool fHeld = iRc != 0 && errno == EWOULDBLOCK;
  ::close(iFd);  // lets go of the probe's own lock
  return fHeld;
}

void TKqDataLock::ReleaseP() {
  if (iLockFd >= 0) ::close(iLockFd);
  iLockFd = -1;
  fOwner = true;
}
