// Stands in for a file system without lock service and without unnamed files
// (as some network file systems are): flock() fails with ENOLCK and an open
// with O_TMPFILE with EOPNOTSUPP. Tests preload it into a real program
// (testkit::preloadEnv) to see what the program does there.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/file.h>
#include <sys/types.h>

int flock(int fd, int operation) {
  (void)fd;
  (void)operation;
  errno = ENOLCK;
  return -1;
}

typedef int (*OpenFunction)(const char*, int, ...);

static int openVia(const char* symbol, const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  OpenFunction next = (OpenFunction)dlsym(RTLD_NEXT, symbol);
  return next(path, flags, mode);
}

// The mode argument is there only for a file that may be created.
static mode_t modeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return openVia("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return openVia("open64", path, flags, mode);
}
