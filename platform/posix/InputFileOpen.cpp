#include "InputFileOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

namespace posixplat {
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

// The most a stream reads at once: as large as the readers' own buffers
// (setvbuf() without a buffer keeps the stream's), so that reading a large
// file costs no more calls than a plain stream with such a buffer.
constexpr int64_t kPiece = 256 * 1024;

// A descriptor read within the size it had at opening, through a buffer of
// its own.
struct Bounded {
  int fd;
  int64_t size, at = 0;
  std::unique_ptr<char[]> buffer;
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

// The one opening; with absent given, a name that does not exist sets it
// and is no error.
// *why gets the reason alone.
int open_named(const char* name, int64_t* size, std::string* error, bool* absent, std::string* why) {
  if (absent) *absent = false;
  std::string said, reason;
  int fd = -1;
  if (!name) {
    said = reason = "file name pointer is zero";
  } else if ((fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    // Not blocking: opening a FIFO without a writer would wait for one.
    if (absent && errno == ENOENT) {
      *absent = true;
      return -1;
    }
    reason = std::strerror(errno);
    said = std::string("cannot open '") + name + "': " + reason;
  } else {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      reason = std::strerror(errno);
      said = std::string("cannot read '") + name + "': " + reason;
    } else if (!S_ISREG(st.st_mode)) {
      reason = "it is not a regular file";
      said = std::string("'") + name + "' is not a regular file";
    } else if (const char* stream = own_output_stream(st)) {
      reason = std::string("it is where this program writes its ") + stream;
      said = std::string("'") + name + "' is where this program writes its " + stream + ": it is not read";
    } else if (size) {
      *size = int64_t(st.st_size);
    }
  }
  if (!said.empty()) {
    if (fd >= 0) ::close(fd);
    if (error) *error = said;
    if (why) *why = reason;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::FILE* fopen_named(const char* name, int64_t* size_at_opening, std::string* error, bool* absent,
                       std::string* why) {
  int64_t size = 0;
  const int fd = open_named(name, &size, error, absent, why);
  if (fd < 0) return nullptr;
  if (size_at_opening) *size_at_opening = size;
  const size_t piece = size_t(std::clamp<int64_t>(size, BUFSIZ, kPiece));
  auto* b = new Bounded{fd, size, 0, std::unique_ptr<char[]>(new char[piece])};
  std::FILE* stream =
      fopencookie(b, "rb", cookie_io_functions_t{bounded_read, nullptr, bounded_seek, bounded_close});
  if (!stream || std::setvbuf(stream, b->buffer.get(), _IOFBF, piece) != 0) {
    const std::string reason = std::strerror(errno ? errno : ENOMEM);
    if (error) *error = std::string("cannot read '") + name + "': " + reason;
    if (why) *why = reason;
    if (stream)
      std::fclose(stream);
    else
      bounded_close(b);
    return nullptr;
  }
  return stream;
}

}  // namespace

int open_input_file(const char* name, int64_t* size, std::string* error) {
  return open_named(name, size, error, nullptr, nullptr);
}

std::FILE* fopen_input_file(const char* name, int64_t* size, std::string* error, std::string* reason) {
  return fopen_named(name, size, error, nullptr, reason);
}

std::FILE* fopen_input_file_if_there(const char* name, int64_t* size, std::string* error, bool* absent) {
  bool none = false;
  std::FILE* stream = fopen_named(name, size, error, &none, nullptr);
  if (absent) *absent = none;
  return stream;
}

}  // namespace posixplat
