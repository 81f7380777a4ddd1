#include "Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "OpenInput.h"

namespace ostvale {
namespace {

// Streams that need more than fclose: the temporary name of an output file.
struct Extra {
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

}  // namespace

FILE* fopen_gzipped(const char* name, const char* mode) {
  // The launcher's decompressing open: the child is reaped when the stream
  // closes, and a child that fails makes the last read fail after a message.
  return ::fopen_gzipped(name, mode);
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
  extras()[stream] = Extra{temp, name};
  return stream;
}

bool close_stream(FILE* stream) {
  if (!stream) return true;
  Extra extra;
  bool known = take_extra(stream, extra);
  // A decompressor that failed has made the last read fail (ferror).
  bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
  ok = std::fclose(stream) == 0 && ok;
  if (!known) return ok;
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
  if (known) unlink(extra.temp_name.c_str());
}

}  // namespace ostvale
