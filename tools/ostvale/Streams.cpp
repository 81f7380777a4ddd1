#include "Streams.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>

extern char** environ;

namespace ostvale {
namespace {

// Streams that need more than fclose: the decompressing child to reap, or the
// temporary name of an output file.
struct Extra {
  pid_t child = -1;
  std::string source_name;  // the compressed file the child reads
  std::string temp_name, final_name;
};

std::mutex extras_mutex;
std::map<FILE*, Extra>& extras() {
  static std::map<FILE*, Extra> m;
  return m;
}

bool take_extra(FILE* stream, Extra& out) {
  std::lock_guard lock(extras_mutex);
  auto it = extras().find(stream);
  if (it == extras().end()) return false;
  out = it->second;
  extras().erase(it);
  return true;
}

// Waits for the child; true when it ended with exit code 0.
bool reap(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

FILE* fopen_gzipped(const char* name, const char* mode) {
  if (!mode || mode[0] != 'r') return nullptr;
  int file = open(name, O_RDONLY | O_CLOEXEC);
  if (file < 0) return nullptr;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    std::fputs("could not create pipe\n", stderr);
    close(file);
    return nullptr;
  }
  // The child gets the file as its standard input and the pipe as its
  // standard output; our own standard streams are left alone.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, file, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  char arg0[] = "gzip", arg1[] = "-d";
  char* argv[] = {arg0, arg1, nullptr};
  pid_t child = -1;
  int rc = posix_spawnp(&child, "gzip", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(file);
  close(fds[1]);
  if (rc != 0) {
    std::fputs("could not start gzip\n", stderr);
    close(fds[0]);
    return nullptr;
  }
  FILE* stream = fdopen(fds[0], mode);
  if (!stream) {
    close(fds[0]);
    reap(child);
    return nullptr;
  }
  std::lock_guard lock(extras_mutex);
  extras()[stream] = Extra{child, name, {}, {}};
  return stream;
}

FILE* open_output(const std::string& name, const char* mode) {
  std::string temp = name + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  fchmod(
      fd, 0666 & ~[] {
        mode_t m = umask(0);
        umask(m);
        return m;
      }());
  FILE* stream = fdopen(fd, mode);
  if (!stream) {
    close(fd);
    unlink(temp.c_str());
    return nullptr;
  }
  std::lock_guard lock(extras_mutex);
  extras()[stream] = Extra{-1, {}, temp, name};
  return stream;
}

bool close_stream(FILE* stream) {
  if (!stream) return true;
  Extra extra;
  bool known = take_extra(stream, extra);
  const bool read_to_end = std::feof(stream);
  bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
  ok = std::fclose(stream) == 0 && ok;
  if (!known) return ok;
  // A child that failed after delivering everything it could (a damaged or
  // cut-off file) fails the read; one that was stopped early by our closing
  // of the pipe does not.
  if (extra.child > 0 && !reap(extra.child) && read_to_end) {
    std::fprintf(stderr, "ERROR: gzip could not decompress '%s'\n", extra.source_name.c_str());
    return false;
  }
  if (extra.temp_name.empty()) return ok;
  if (ok && std::rename(extra.temp_name.c_str(), extra.final_name.c_str()) == 0) return true;
  std::fprintf(stderr, "ERROR: cannot write %s\n", extra.final_name.c_str());
  unlink(extra.temp_name.c_str());
  return false;
}

void discard_stream(FILE* stream) {
  if (!stream) return;
  Extra extra;
  bool known = take_extra(stream, extra);
  std::fclose(stream);
  if (!known) return;
  if (extra.child > 0) reap(extra.child);
  if (!extra.temp_name.empty()) unlink(extra.temp_name.c_str());
}

}  // namespace ostvale
