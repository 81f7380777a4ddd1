#include "Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "OpenInput.h"
#include "OutputFile.h"


namespace ostvale {
namespace {

// Streams that need more than fclose: the output file that owns the stream.
struct Extra {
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
  // A folder opens but cannot be read: say so instead of starting gzip on it.
  struct stat st;
  if (stat(name, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  // The point library's decompressing open: the child is reaped when the
  // stream closes, and a child that fails makes the last read fail after
  // "gzip could not decompress '<name>'".
  return ::fopen_gzipped(name, mode);
}

FILE* open_output(const std::string& name, const char* mode, bool seeks) {
  auto output = std::make_shared<posixplat::OutputFile>();
  using posixplat::OutputFile;
  if (!output->open(name, mode, OutputFile::Wait::ForReader, seeks ? OutputFile::Seeks::Yes : OutputFile::Seeks::No)) {
    std::fprintf(stderr, "ERROR: %s\n", output->error().c_str());
    return nullptr;
  }
  std::lock_guard lock(extras_mutex);
  extras()[output->stream()] = Extra{output};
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
  // A decompressor that failed has made the last read fail (ferror).
  bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
  return std::fclose(stream) == 0 && ok;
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
}

}  // namespace ostvale
