#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace posixplat {
namespace {

bool startsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The folder part of a path, with its slash ("" for a bare name).
std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Gives base a fresh name, "<base>.part-" plus six random characters: make
// (an exclusive create or a link) is tried with new names while the name is
// taken. False with errno set when make fails otherwise.
template <class Make>
bool makeFreshName(const std::string& base, std::string& name, Make make) {
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; attempt++) {
    name = base + ".part-";
    for (int i = 0; i < 6; i++) name += kLetters[random() % (sizeof kLetters - 1)];
    if (make(name)) return true;
    if (errno != EEXIST) break;
  }
  name.clear();
  return false;
}

// The name under which this process reaches an open descriptor.
std::string descriptorPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

// The temporary for path: unnamed in its folder where the file system allows
// it and its descriptor can be linked later, else a new named file. Returns
// the descriptor, or -1 with error() set.
int OutputFile::openTemporary(const std::string& path) {
  const std::string folder = folderOf(path);
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  struct stat link {};
  if (fd >= 0 && ::lstat(descriptorPath(fd).c_str(), &link) != 0) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) {
    // O_EXCL: the name is this output's own, and only then removed again.
    makeFreshName(path, temporary_, [&fd](const std::string& name) {
      fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      return fd >= 0;
    });
    if (fd < 0) fail("create a temporary file for", std::strerror(errno));
    return fd;
  }
  // The stream is closed before the link; a copy of the descriptor lives on
  // until the file has its name.
  unnamed_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (unnamed_ < 0) {
    fail("create a temporary file for", std::strerror(errno));
    ::close(fd);
    return -1;
  }
  return fd;
}

OutputFile::~OutputFile() {
  discard();
}

bool OutputFile::fail(const char* action, const std::string& reason) {
  reason_ = reason;
  error_ = std::string("cannot ") + action + " '" + target_ + "': " + reason;
  return false;
}

bool OutputFile::open(const std::string& target, const char* mode, Wait wait, Seeks seeks) {
  discard();
  target_ = target;
  final_.clear();
  error_.clear();
  reason_.clear();
  finished_ = ok_ = direct_ = false;

  // Follow symbolic links to the file they name (it may not exist yet).
  // The links in /proc (behind /dev/stdout and /dev/fd) name open files,
  // not paths: their target is written directly.
  std::string path = target;
  struct stat st {};
  bool exists = false, viaProc = false;
  for (int links = 0;; links++) {
    if (links == 40) return fail("open", std::strerror(ELOOP));
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return fail("open", std::strerror(errno));
      break;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      break;
    }
    std::string folder = folderOf(path);
    char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    viaProc = real && startsWith(real, "/proc/");
    std::free(real);
    if (viaProc) {
      exists = ::stat(target.c_str(), &st) == 0;
      break;
    }
    std::string link(4096, '\0');
    ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return fail("open", std::strerror(errno));
    link.resize(size_t(n));
    path = link[0] == '/' ? link : folder + link;
  }
  if (exists && S_ISDIR(st.st_mode)) return fail("open", std::strerror(EISDIR));

  const bool append = mode[0] == 'a';
  int fd;
  if (viaProc || (exists && !S_ISREG(st.st_mode))) {
    // A device, FIFO or socket (or an open file named through /proc): the
    // data goes there as it comes.
    if (seeks == Seeks::Yes && exists && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
      return fail("write", S_ISFIFO(st.st_mode) ? "it is a FIFO, and this file is written with seeks"
                                                : "it is a socket, and this file is written with seeks");
    direct_ = true;
    const bool noWait = wait == Wait::Never;
    fd = ::open(viaProc ? target.c_str() : path.c_str(),
                O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC) | O_CLOEXEC | (noWait ? O_NONBLOCK : 0), 0666);
    if (fd < 0 && noWait && errno == ENXIO) return fail("open", "it is a FIFO that no program reads");
    if (fd < 0) return fail("open", std::strerror(errno));
    // Only the open must not wait; writes wait for the reader as usual.
    if (noWait) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (seeks == Seeks::Yes && ::lseek(fd, 0, SEEK_CUR) < 0) {
      ::close(fd);
      return fail("write", "it is a device that cannot seek, and this file is written with seeks");
    }
  } else if (append) {
    // Added in place: the bytes already there are never rewritten.
    if (exists) {
      int denied = ::access(path.c_str(), W_OK) != 0 ? errno : (st.st_mode & 0222) == 0 ? EACCES : 0;
      if (denied == EROFS) return fail("append to", std::strerror(EROFS));
      if (denied) return fail("append to", (st.st_mode & 0222) == 0 ? "the file is read-only" : std::strerror(denied));
    }
    direct_ = true;
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return fail("open", std::strerror(errno));
  } else {
    // The owner may write to a file without write bits; such a file, or
    // one the user could not write, is not replaced either.
    if (exists) {
      int denied = ::access(path.c_str(), W_OK) != 0 ? errno : (st.st_mode & 0222) == 0 ? EACCES : 0;
      if (denied == EROFS) return fail("replace", std::strerror(EROFS));
      if (denied) return fail("replace", (st.st_mode & 0222) == 0 ? "the file is read-only" : std::strerror(denied));
    }
    fd = openTemporary(path);
    if (fd < 0) return false;
    if (exists) {
      // The owner where allowed (as root, or a group the user is in), then
      // the mode, since changing the owner may clear set-id bits.
      [[maybe_unused]] int owned = ::fchown(fd, st.st_uid, st.st_gid);
      [[maybe_unused]] int moded = ::fchmod(fd, st.st_mode & 07777);
    }
    final_ = path;
  }
  stream_ = ::fdopen(fd, mode);
  if (!stream_) {
    int err = errno;
    ::close(fd);
    discard();
    return fail("open", std::strerror(err));
  }
  return true;
}

bool OutputFile::finish() {
  if (finished_ || !stream_) return ok_;
  // A write that failed earlier left its reason in errno: read it before
  // anything else may change it.
  const int earlier = std::ferror(stream_) ? errno : 0;
  errno = 0;
  int err = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) err = errno ? errno : earlier ? earlier : EIO;
  // On the disk before the rename, so that even a system crash leaves the
  // old file or the whole new one.
  if (!err && !direct_ && ::fsync(fileno(stream_)) != 0) err = errno;
  if (std::fclose(stream_) != 0 && !err) err = errno;
  stream_ = nullptr;
  finished_ = true;
  ok_ = err == 0;
  if (!ok_) fail("write", std::strerror(err));
  return ok_;
}

bool OutputFile::commit() {
  if (!finish()) {
    discard();
    return false;
  }
  if (direct_ || final_.empty()) return true;
  // A link cannot replace a name: the unnamed file gets a fresh name of its
  // own first, which is then renamed over the target.
  if (unnamed_ >= 0 && !makeFreshName(final_, temporary_, [this](const std::string& name) {
        return ::linkat(AT_FDCWD, descriptorPath(unnamed_).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
      })) {
    fail("write", std::strerror(errno));
    discard();
    return false;
  }
  if (std::rename(temporary_.c_str(), final_.c_str()) != 0) {
    fail("write", std::strerror(errno));
    discard();
    return false;
  }
  temporary_.clear();
  final_.clear();
  release();
  return true;
}

void OutputFile::release() {
  if (unnamed_ >= 0) ::close(unnamed_);
  unnamed_ = -1;
}

void OutputFile::discard() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  // Only a name this output made itself.
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  release();
  ok_ = false;
}

}  // namespace posixplat
