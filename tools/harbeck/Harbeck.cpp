#include "Harbeck.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "InputFileOpen.h"

namespace harbeck {
namespace {

constexpr int kStreamBuffer = 262144;
constexpr size_t kBlock = 1 << 20;

struct File {
  FILE* f = nullptr;
  ~File() {
    if (f) std::fclose(f);
  }
};

// Reads a file in large blocks; `next()` hands out single bytes (-1 at the
// end) and `avail()` lets the caller compare whole stretches at once.
class BlockSource {
 public:
  explicit BlockSource(FILE* f) : f_(f), buf_(kBlock) {}

  size_t avail() {
    if (pos_ == len_ && !eof_) {
      len_ = std::fread(buf_.data(), 1, buf_.size(), f_);
      pos_ = 0;
      if (len_ == 0) eof_ = true;
    }
    return len_ - pos_;
  }
  const uint8_t* data() const { return buf_.data() + pos_; }
  void skip(size_t n) { pos_ += n; }
  int next() { return avail() ? buf_[pos_++] : -1; }

 private:
  FILE* f_;
  std::vector<uint8_t> buf_;
  size_t pos_ = 0, len_ = 0;
  bool eof_ = false;
};

// Index of the first differing byte of two stretches of length n (n if equal).
size_t firstDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  constexpr size_t kStep = 4096;
  size_t i = 0;
  while (i < n) {
    size_t step = std::min(kStep, n - i);
    if (std::memcmp(a + i, b + i, step) != 0) {
      while (a[i] == b[i]) ++i;
      return i;
    }
    i += step;
  }
  return n;
}

int usage(bool wait) {
  std::fprintf(stderr, "usage:\n");
  std::fprintf(stderr, "harbeck -i infile1 -i infile2\n");
  std::fprintf(stderr, "harbeck -i infile1 -i infile2 -max_errors 20\n");
  std::fprintf(stderr, "harbeck -h\n");
  if (wait) {
    std::fprintf(stderr, "<press ENTER>\n");
    std::getc(stdin);
  }
  return 1;
}

// Opened as every program of the project opens a file it reads
// (InputFileOpen.h): a regular file, read up to the size it had when opened,
// never the file this run writes its output or messages into.
bool openInput(const char* name, File& file) {
  std::string reason;
  file.f = posixplat::fopen_input_file(name, nullptr, nullptr, &reason);
  if (!file.f) {
    std::fprintf(stderr, "ERROR: could not open '%s' for read: %s\n", name, reason.c_str());
    return false;
  }
  if (std::setvbuf(file.f, nullptr, _IOFBF, kStreamBuffer) != 0)
    std::fprintf(stderr, "WARNING: setvbuf() failed with buffer size %d\n", kStreamBuffer);
  return true;
}

}  // namespace

int run(int argc, char** argv) {
  const bool noArguments = argc == 1;
  const char* names[2] = {nullptr, nullptr};
  int inputs = 0;
  bool verbose = false;
  long long maxErrors = 5;

  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (!std::strcmp(arg, "-h") || !std::strcmp(arg, "-help")) {
      return usage(noArguments);
    } else if (!std::strcmp(arg, "-v") || !std::strcmp(arg, "-verbose")) {
      verbose = true;
    } else if (!std::strcmp(arg, "-max_errors")) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "ERROR: '%s' needs 1 argument: max\n", arg);
        return usage(noArguments);
      }
      // A whole number, 0 or more; anything else would silently mean "no limit".
      const char* value = argv[++i];
      char* end = nullptr;
      errno = 0;
      maxErrors = std::strtoll(value, &end, 10);
      if (*value < '0' || *value > '9' || *end || errno) {
        std::fprintf(stderr, "ERROR: '%s' needs a whole number from 0, not '%s'\n", arg, value);
        return usage(noArguments);
      }
    } else if (!std::strcmp(arg, "-i")) {
      if (inputs == 2) return usage(noArguments);
      if (i + 1 >= argc) {
        std::fprintf(stderr, "ERROR: '%s' needs 1 argument: file\n", arg);
        return usage(noArguments);
      }
      names[inputs++] = argv[++i];
    } else {
      std::fprintf(stderr, "ERROR: cannot understand argument '%s'\n", arg);
      return usage(noArguments);
    }
  }

  File first, second;
  for (int k = 0; k < 2; k++) {
    if (!names[k]) {
      std::fprintf(stderr, "ERROR: no input file specified\n");
      return usage(noArguments);
    }
    if (!openInput(names[k], k == 0 ? first : second)) return usage(noArguments);
  }

  BlockSource a(first.f), b(second.f);
  long long compared = 0, differences = 0;
  for (;;) {
    // Equal stretches are skipped block-wise; the byte rule below only runs
    // where the bytes differ or a file has ended.
    size_t common = std::min(a.avail(), b.avail());
    if (common > 0) {
      size_t same = firstDifference(a.data(), b.data(), common);
      a.skip(same);
      b.skip(same);
      compared += static_cast<long long>(same);
      if (same == common) continue;
    }
    int ca = a.next(), cb = b.next();
    if (ca != cb) {
      if (verbose)
        std::fprintf(stderr, "byte1 %d != byte2 %d after %lld bytes.\n", ca, cb, compared);
      if (++differences == maxErrors) break;
    }
    if (ca == -1) break;
    compared++;
  }

  const bool readError = std::ferror(first.f) || std::ferror(second.f);
  if (readError) std::fprintf(stderr, "ERROR: reading the inputs failed\n");
  std::fprintf(stderr, "%lld bytes of %lld are different.\n", differences, compared);
  return (differences == 0 && !readError) ? 0 : 1;
}

}  // namespace harbeck
