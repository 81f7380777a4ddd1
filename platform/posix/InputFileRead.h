// A whole file (or its start) read by name through the one opening
// (InputFileOpen.h) in one call: a FIFO or a device is refused at once, and
// a file is read only up to the size it had when it was opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace posixplat {

// What a read found, its bytes aside.
struct InputFileOutcome {
  int64_t size = 0;     // the file's size at opening
  bool absent = false;  // nothing of that name is there (also an error)
  std::string error;    // the refusal or the failed read, naming the file
  int read_errno = 0;   // the error number of a read that failed once the file was open
  bool read() const { return error.empty(); }
};

struct InputFileContent : InputFileOutcome {
  std::string data;  // the file's bytes from its start, at most the limit
};

// Reads at most `limit` bytes of the named file from its start.
InputFileContent read_input_file(const char* name, int64_t limit = std::numeric_limits<int64_t>::max());

// The same into the caller's own buffer: fit(n) makes it n bytes long and
// gives its start, once with the count to read and once with the count read.
InputFileOutcome read_input_file_into(const char* name, int64_t limit,
                                      const std::function<char*(size_t)>& fit);

}  // namespace posixplat
