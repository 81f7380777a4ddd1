#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "Messages.h"

namespace {

// The standard stream ("standard error", "standard output") that is this
// file, or null.
const char* own_output_stream(const struct stat& file) {
  const std::pair<int, const char*> streams[] = {{STDERR_FILENO, "standard error"}, {STDOUT_FILENO, "standard output"}};
  for (const auto& [fd, what] : streams) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino) return what;
  }
  return nullptr;
}

// A descriptor read within the size it had at opening.
struct Bounded {
  int fd;
  int64_t size, at = 0;
};

ssize_t bounded_read(void* cookie, char* buffer, size_t wanted) {
  auto& b = *static_cast<Bounded*>(cookie);
  if (b.at >= b.size) return 0;
  if (int64_t(wanted) > b.size - b.at) wanted = size_t(b.size - b.at);
  for (;;) {
    const ssize_t n = ::pread(b.fd, buffer, wanted, off_t(b.at));
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) b.at += n;
    return n;
  }
}

int bounded_seek(void* cookie, off64_t* offset, int whence) {
  auto& b = *static_cast<Bounded*>(cookie);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? b.at : whence == SEEK_END ? b.size : -1;
  if (base < 0 || (*offset < 0 && -*offset > base)) {
    errno = EINVAL;
    return -1;
  }
  b.at = base + *offset;
  *offset = b.at;
  return 0;
}

int bounded_close(void* cookie) {
  auto* b = static_cast<Bounded*>(cookie);
  const int rc = ::close(b->fd);
  delete b;
  return rc;
}

}  // namespace

int open_input_file(const char* name, int64_t* size, MessageSink* sink) {
  if (!name) {
    report_error(sink, "file name pointer is zero");
    return -1;
  }
  // Not blocking: opening a FIFO without a writer would wait for one.
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    report_error(sink, "cannot open '%s': %s", name, std::strerror(errno));
    return -1;
  }
  struct stat st;
  bool refused = true;
  if (::fstat(fd, &st) != 0)
    report_error(sink, "cannot read '%s': %s", name, std::strerror(errno));
  else if (!S_ISREG(st.st_mode))
    report_error(sink, "'%s' is not a regular file", name);
  else if (const char* stream = own_output_stream(st))
    report_error(sink, "'%s' is where this program writes its %s: it is not read", name, stream);
  else
    refused = false;
  if (refused) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (size) *size = int64_t(st.st_size);
  return fd;
}

std::FILE* fopen_input_file(const char* name, MessageSink* sink, int64_t* size_at_opening) {
  int64_t size = 0;
  const int fd = open_input_file(name, &size, sink);
  if (fd < 0) return nullptr;
  if (size_at_opening) *size_at_opening = size;
  auto* b = new Bounded{fd, size};
  std::FILE* stream =
      fopencookie(b, "rb", cookie_io_functions_t{bounded_read, nullptr, bounded_seek, bounded_close});
  if (!stream) {
    report_error(sink, "cannot read '%s': %s", name, std::strerror(errno));
    bounded_close(b);
  }
  return stream;
}
