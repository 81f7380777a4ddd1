// Helpers of the format tests: a reader's elements as text, and streams in memory.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "SLreader.h"

namespace ostvale_test {

// Every element up to the end, one per line: "v<idx> x y z", "l<a>[*] <b>[*]"
// (a star marks a final end), "x<idx>", "c<idx>", "error".
inline std::string elements(ostvale::SLreader& r, bool split = false) {
  std::string text;
  for (;;) {
    int e = split ? r.read_element_split() : r.read_element();
    if (e == 0) break;
    char b[160];
    switch (e) {
      case 1:
        std::snprintf(b, sizeof b, "v%d %g %g %g\n", r.v_idx, r.v_pos[0], r.v_pos[1], r.v_pos[2]);
        break;
      case 2:
        std::snprintf(b, sizeof b, "l%d%s %d%s\n", r.l_idx[0], r.l_fin[0] ? "*" : "", r.l_idx[1],
                      r.l_fin[1] ? "*" : "");
        break;
      case 3:
        std::snprintf(b, sizeof b, "x%d\n", r.f_idx);
        break;
      case 4:
        std::snprintf(b, sizeof b, "c%d\n", r.c_idx);
        break;
      default:
        std::snprintf(b, sizeof b, "error\n");
    }
    text += b;
  }
  return text;
}

// A read stream over a copy of data.
class MemoryInput {
 public:
  explicit MemoryInput(std::string data) : data_(std::move(data)) {
    file_ = data_.empty() ? std::fopen("/dev/null", "r") : fmemopen(data_.data(), data_.size(), "r");
  }
  FILE* release() { return file_; }  // the reader closes it

 private:
  std::string data_;
  FILE* file_;
};

// A write stream whose text is read once the writer has closed it.
class MemoryOutput {
 public:
  MemoryOutput() { file_ = open_memstream(&buffer_, &size_); }
  ~MemoryOutput() { std::free(buffer_); }
  FILE* file() { return file_; }
  std::string text() const { return std::string(buffer_, size_); }

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  FILE* file_;
};

}  // namespace ostvale_test
