#include "OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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
const size_t kRandomLength = 6;

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Creates a new file "<name>.part-" plus six random characters with the
// permissions a new file gets (0666 less the umask), locked (flock) for as
// long as it is open: a locked temporary is one that a writer, in this
// process or another, is still writing. Returns the descriptor or -1 with
// errno set.
int createTemporary(const std::string& name, std::string& temporary) {
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; attempt++) {
    temporary = name + ".part-";
    for (size_t i = 0; i < kRandomLength; i++) temporary += kLetters[random() % (sizeof kLetters - 1)];
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return fd;
    // Between the creation and the lock another writer's clean-up may have
    // taken it for a left-over: then it is no longer under its name.
    struct stat mine {
    }, named{};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &mine) == 0 &&
        ::lstat(temporary.c_str(), &named) == 0 && sameFile(mine, named))
      return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

// True for "<base>.part-" plus six of the random characters.
bool isTemporaryOf(const std::string& entry, const std::string& base) {
  const std::string prefix = base + ".part-";
  if (entry.size() != prefix.size() + kRandomLength || entry.compare(0, prefix.size(), prefix) != 0)
    return false;
  return entry.find_first_not_of(kLetters, prefix.size()) == std::string::npos;
}

// Removes the temporaries of path that a killed writer left behind. One that
// a writer still holds (its lock) is left alone, whoever writes it.
void removeLeftovers(const std::string& path) {
  const std::string folder = folderOf(path);
  const std::string base = path.substr(folder.size());
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  while (const dirent* e = ::readdir(dir)) {
    if (!isTemporaryOf(e->d_name, base)) continue;
    const std::string name = folder + e->d_name;
    int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {
    }, named{};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(name.c_str(), &named) == 0 && sameFile(opened, named))
      ::unlink(name.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace

OutputFile::~OutputFile() {
  discard();
}

bool OutputFile::fail(const char* action, const std::string& reason) {
  reason_ = reason;
  error_ = std::string("cannot ") + action + " '" + target_ + "': " + reason;
  return false;
}

bool OutputFile::open(const std::string& target, const char* mode, Wait wait) {
  discard();
  target_ = target;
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
    direct_ = true;
    const bool noWait = wait == Wait::Never;
    fd = ::open(viaProc ? target.c_str() : path.c_str(),
                O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC) | O_CLOEXEC | (noWait ? O_NONBLOCK : 0), 0666);
    if (fd < 0 && noWait && errno == ENXIO) return fail("open", "it is a FIFO that no program reads");
    if (fd < 0) return fail("open", std::strerror(errno));
    // Only the open must not wait; writes wait for the reader as usual.
    if (noWait) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  } else if (append) {
    removeLeftovers(path);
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
    removeLeftovers(path);
    fd = createTemporary(path, temporary_);
    if (fd < 0) {
      temporary_.clear();
      return fail("create a temporary file for", std::strerror(errno));
    }
    // The stream is closed before the rename; the lock lives on in a copy
    // of the descriptor until the temporary has its final name.
    lock_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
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
  if (direct_ || temporary_.empty()) return true;
  if (std::rename(temporary_.c_str(), final_.c_str()) != 0) {
    fail("write", std::strerror(errno));
    discard();
    return false;
  }
  temporary_.clear();
  unlock();
  return true;
}

void OutputFile::unlock() {
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
}

void OutputFile::discard() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  unlock();
  ok_ = false;
}

}  // namespace posixplat
