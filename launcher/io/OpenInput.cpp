#include "OpenInput.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "InputFile.h"
#include "Messages.h"

extern char** environ;

namespace {

// The read end of the pipe, the child that fills it and the copy that feeds
// the child the compressed file.
struct Pipe {
  int fd = -1;
  pid_t child = -1;
  pid_t copier = -1;
  std::string command, name;
  MessageSink* sink = nullptr;
};

// Waits for a child; true when it ended with exit code 0.
bool reap(pid_t& child) {
  int status = 0;
  const pid_t pid = child;
  child = -1;
  if (pid <= 0) return true;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Both children; true when both did their work.
bool reap(Pipe& p) {
  const bool decompressed = reap(p.child);
  return reap(p.copier) && decompressed;
}

// A copy of this process that writes the first size bytes of input into
// feed and ends: the decompressor reads the file as it was at opening, never
// what was added since. Only calls that are safe after fork() in a process
// with threads. -1 when it could not start.
pid_t start_copier(int input, int64_t size, int feed) {
  const pid_t copier = fork();
  if (copier != 0) return copier;
  // Nothing else stays open here: another stream's pipe kept open by this
  // copy would keep that stream's decompressor waiting.
  if (dup2(input, 0) < 0 || dup2(feed, 1) < 0) _exit(1);
  close_range(3, ~0U, 0);
  // A decompressor that has read all it wants ends the copy, not an error.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  char buffer[65536];
  for (int64_t left = size; left > 0;) {
    ssize_t n = read(0, buffer, size_t(left < int64_t(sizeof buffer) ? left : int64_t(sizeof buffer)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) _exit(1);
    if (n == 0) break;  // shorter now: the decompressor tells what is missing
    left -= n;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(1, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) _exit(0);  // the decompressor stopped reading: no more is wanted
      done += w;
    }
  }
  _exit(0);
}

ssize_t pipe_read(void* cookie, char* buffer, size_t size) {
  auto& p = *static_cast<Pipe*>(cookie);
  for (;;) {
    ssize_t n = read(p.fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 && (p.child > 0 || p.copier > 0) && !reap(p)) {
      report_error(p.sink, "%s could not decompress '%s'", p.command.c_str(), p.name.c_str());
      errno = EIO;
      return -1;
    }
    return n;
  }
}

// Closing the pipe early stops a child that is still writing.
int pipe_close(void* cookie) {
  auto* p = static_cast<Pipe*>(cookie);
  close(p->fd);
  reap(*p);
  delete p;
  return 0;
}

// Starts command with its arguments; the child reads the compressed file
// from its standard input and writes into a pipe that the returned stream
// reads. The compressed file is opened as every input is (InputFile.h), and
// its bytes up to its size at opening reach the child through a copier, so
// that what was checked is what the child reads.
FILE* spawn_reader(const char* name, const char* mode, MessageSink* sink, const char* command,
                   std::initializer_list<const char*> fixed) {
  if (!mode || mode[0] != 'r') return nullptr;
  int64_t size = 0;
  int input = open_input_file(name, &size, sink);
  if (input < 0) return nullptr;
  int feed[2], fds[2];
  if (pipe2(feed, O_CLOEXEC) != 0) {
    report_error(sink, "could not create pipe");
    close(input);
    return nullptr;
  }
  pid_t copier = start_copier(input, size, feed[1]);
  close(input);
  close(feed[1]);
  if (copier < 0) {
    report_error(sink, "could not start reading '%s': %s", name, std::strerror(errno));
    close(feed[0]);
    return nullptr;
  }
  input = feed[0];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    report_error(sink, "could not create pipe");
    close(input);
    reap(copier);
    return nullptr;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(command));
  for (const char* a : fixed) argv.push_back(const_cast<char*>(a));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  // A child stopped by an early close of the pipe ends quietly on SIGPIPE,
  // even when this process ignores the signal.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  int rc = posix_spawnp(&child, command, &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(input);
  close(fds[1]);
  if (rc != 0) {
    report_error(sink, "could not start %s to read '%s': %s", command, name, std::strerror(rc));
    close(fds[0]);
    reap(copier);
    return nullptr;
  }
  auto* p = new Pipe{fds[0], child, copier, command, name, sink};
  FILE* stream = fopencookie(p, "r", cookie_io_functions_t{pipe_read, nullptr, nullptr, pipe_close});
  if (!stream) {
    report_error(sink, "could not set pipe output");
    pipe_close(p);
  }
  return stream;
}

bool ends_with(const char* name, const char* ending) {
  size_t n = std::strlen(name), e = std::strlen(ending);
  return n >= e && std::strcmp(name + n - e, ending) == 0;
}

}  // namespace

FILE* fopen_gzipped(const char* name, const char* mode, MessageSink* sink) {
  return spawn_reader(name, mode, sink, "gzip", {"-d", "-c"});
}

FILE* fopen_bzip2ed(const char* name, const char* mode, MessageSink* sink) {
  return spawn_reader(name, mode, sink, "bzip2", {"-dc"});
}

FILE* fopen_xzed(const char* name, const char* mode, MessageSink* sink) {
  return spawn_reader(name, mode, sink, "xz", {"-d", "-c"});
}

FILE* fopen_zstded(const char* name, const char* mode, MessageSink* sink) {
  return spawn_reader(name, mode, sink, "zstd", {"-d", "-c"});
}

FILE* open_input(const char* name, const char* mode, bool* piped, MessageSink* sink) {
  if (piped) *piped = false;
  if (!name || !mode) return nullptr;
  FILE* (*decompressing)(const char*, const char*, MessageSink*) = nullptr;
  if (ends_with(name, ".gz"))
    decompressing = fopen_gzipped;
  else if (ends_with(name, ".bz2"))
    decompressing = fopen_bzip2ed;
  else if (ends_with(name, ".xz"))
    decompressing = fopen_xzed;
  else if (ends_with(name, ".zst"))
    decompressing = fopen_zstded;
  if (!decompressing) return mode[0] == 'r' ? fopen_input_file(name, sink) : nullptr;
  if (piped) *piped = true;
  return decompressing(name, mode, sink);
}
