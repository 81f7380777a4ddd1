#include "Streams.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "OutputFile.h"

extern char** environ;

namespace ostvale {
namespace {

// Streams that need more than fclose: the decompressing child to reap, or the
// output file that owns the stream.
struct Extra {
  pid_t child = -1;
  std::string source_name;  // the compressed file the child reads
  std::shared_ptr<posixplat::OutputFile> output;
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

// Finishes every output; renames them all when all were written, else
// removes them all.
bool commit_all(const std::vector<std::shared_ptr<posixplat::OutputFile>>& outputs) {
  bool ok = true;
  for (auto& output : outputs) {
    if (!output->finish()) {
      std::fprintf(stderr, "ERROR: %s\n", output->error().c_str());
      ok = false;
    }
  }
  for (auto& output : outputs) {
    if (!ok) {
      output->discard();
    } else if (!output->commit()) {
      std::fprintf(stderr, "ERROR: %s\n", output->error().c_str());
      ok = false;
    }
  }
  return ok;
}

}  // namespace

FILE* fopen_gzipped(const char* name, const char* mode) {
  if (!mode || mode[0] != 'r') return nullptr;
  int file = open(name, O_RDONLY | O_CLOEXEC);
  if (file < 0) return nullptr;
  struct stat st;
  if (fstat(file, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(file);
    errno = EISDIR;
    return nullptr;
  }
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
  extras()[stream] = Extra{child, name, nullptr};
  return stream;
}

FILE* open_output(const std::string& name, const char* mode) {
  auto output = std::make_shared<posixplat::OutputFile>();
  if (!output->open(name, mode)) {
    std::fprintf(stderr, "ERROR: %s\n", output->error().c_str());
    return nullptr;
  }
  std::lock_guard lock(extras_mutex);
  extras()[output->stream()] = Extra{-1, {}, output};
  return output->stream();
}

bool close_outputs(std::initializer_list<FILE*> streams) {
  std::vector<std::shared_ptr<posixplat::OutputFile>> outputs;
  bool ok = true;
  for (FILE* stream : streams) {
    Extra extra;
    if (!stream) continue;
    if (take_extra(stream, extra) && extra.output) {
      outputs.push_back(extra.output);
    } else {
      ok = std::fflush(stream) == 0 && !std::ferror(stream) && ok;
      ok = std::fclose(stream) == 0 && ok;
    }
  }
  if (ok) return commit_all(outputs);
  for (auto& output : outputs) output->discard();
  return false;
}

bool close_stream(FILE* stream) {
  if (!stream) return true;
  Extra extra;
  bool known = take_extra(stream, extra);
  if (known && extra.output) return commit_all({extra.output});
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
  return ok;
}

void discard_stream(FILE* stream) {
  if (!stream) return;
  Extra extra;
  bool known = take_extra(stream, extra);
  if (known && extra.output) {
    extra.output->discard();
    return;
  }
  std::fclose(stream);
  if (known && extra.child > 0) reap(extra.child);
}

}  // namespace ostvale
