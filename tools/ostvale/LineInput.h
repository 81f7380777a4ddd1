// Line-by-line reading of the text formats: at most 511 characters a line,
// kept with its line end; a longer line comes in several pieces.
#pragma once

#include <cstdio>

namespace ostvale {

struct LineInput {
  char line[512];
  bool has_line = false;  // false once the input is exhausted

  // Reads the next line into the buffer; false at the end of the input.
  bool next(FILE* file) {
    has_line = file && std::fgets(line, sizeof line, file) != nullptr;
    return has_line;
  }
};

}  // namespace ostvale
