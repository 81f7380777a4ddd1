#include "PosixPipe.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace posixplat {

namespace {

// Moves a descriptor above the standard ones; the old one is closed.
int liftAboveStd(int& fd) {
  if (fd > 2) return 0;
  const int lifted = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (lifted < 0) return errno;
  close(fd);
  fd = lifted;
  return 0;
}

}  // namespace

int makePipe(PipeEnds& ends) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return errno;
  int err = liftAboveStd(fds[0]);
  if (err == 0) err = liftAboveStd(fds[1]);
  if (err != 0) {
    close(fds[0]);
    close(fds[1]);
    return err;
  }
  ends.readFd = fds[0];
  ends.writeFd = fds[1];
  return 0;
}

int64_t bytesAvailable(int fd) {
  int n = 0;
  if (fd < 0 || ioctl(fd, FIONREAD, &n) != 0 || n < 0) return 0;
  return n;
}

ssize_t readSome(int fd, void* buf, size_t size) {
  for (;;) {
    const ssize_t n = read(fd, buf, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

int writeAll(int fd, const void* data, size_t size) {
  // Block SIGPIPE on this thread while writing; a SIGPIPE raised by our own
  // write is taken off the pending set again, one that was pending before is
  // left alone.
  sigset_t pipeSet, oldSet, pending;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipeSet, &oldSet);

  int err = 0;
  auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }

  if (err == EPIPE && !wasPending) {
    const timespec zero{0, 0};
    while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &oldSet, nullptr);
  return err;
}

bool waitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int r = poll(&p, 1, timeoutMs);
    if (r > 0) return true;
    if (r == 0 || errno != EINTR) return false;
  }
}

void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace posixplat
