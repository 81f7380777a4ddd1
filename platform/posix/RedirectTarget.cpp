#include "RedirectTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace posixplat {

int openRedirectTarget(const std::string& path, bool append, std::string& reason) {
  reason.clear();
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      reason = std::strerror(EISDIR);
      return -1;
    }
    // Even its owner may not write a file without write bits.
    if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
      reason = "the file is read-only";
      return -1;
    }
  }
  // Opened without waiting: a FIFO without a reader fails at once instead of
  // holding the caller in open().
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (append ? O_APPEND : O_TRUNC),
                        0666);
  if (fd < 0) {
    reason = errno == ENXIO ? "it is a FIFO that no program reads" : std::strerror(errno);
    return -1;
  }
  // The child writes it and may wait for a slow reader; only the open had to
  // be quick.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace posixplat
