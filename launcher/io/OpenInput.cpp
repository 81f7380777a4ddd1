#include "OpenInput.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "InputFile.h"
#include "Messages.h"

extern char** environ;

namespace {

// The read end of the pipe and the child that fills it.
struct Pipe {
  int fd = -1;
  pid_t child = -1;
  std::string command, name;
  MessageSink* sink = nullptr;
};

// Waits for the child; true when it ended with exit code 0.
bool reap(Pipe& p) {
  int status = 0;
  pid_t child = p.child;
  p.child = -1;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ssize_t pipe_read(void* cookie, char* buffer, size_t size) {
  auto& p = *static_cast<Pipe*>(cookie);
  for (;;) {
    ssize_t n = read(p.fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 && p.child > 0 && !reap(p)) {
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
  if (p->child > 0) reap(*p);
  delete p;
  return 0;
}

// Starts command with its arguments; the child reads input_fd (or nothing)
// and writes into a pipe that the returned stream reads.
// The compressed file is opened as every input is (InputFile.h) and given
// to the child as its standard input, so that what was checked is what the
// child reads.
FILE* spawn_reader(const char* name, const char* mode, MessageSink* sink, const char* command,
                   std::initializer_list<const char*> fixed) {
  if (!mode || mode[0] != 'r') return nullptr;
  int input = open_input_file(name, nullptr, sink);
  if (input < 0) return nullptr;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    report_error(sink, "could not create pipe");
    close(input);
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
    return nullptr;
  }
  auto* p = new Pipe{fds[0], child, command, name, sink};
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
