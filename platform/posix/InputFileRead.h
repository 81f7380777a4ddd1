// A whole file (or its start) read by name through the one opening
// (InputFileOpen.h) in one call: a FIFO or a device is refused at once, and
// a file is read only up to the size it had when it was opened.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace posixplat {

struct InputFileContent {
  std::string data;    // the file's bytes from its start, at most the limit
  int64_t size = 0;    // the file's size at opening
  bool absent = false; // nothing of that name is there (also an error)
  std::string error;   // the refusal or the failed read, naming the file
  bool read() const { return error.empty(); }
};

// Reads at most `limit` bytes of the named file from its start.
InputFileContent read_input_file(const char* name, int64_t limit = std::numeric_limits<int64_t>::max());

}  // namespace posixplat
