#include "BoundedLine.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Appends bytes to the line, as far as the bound lets it grow.
void keep(char*& line, size_t& capacity, size_t& kept, size_t max_line, const char* bytes, size_t n) {
  if (kept >= max_line) return;
  if (n > max_line - kept) n = max_line - kept;
  if (kept + n + 1 > capacity) {
    size_t grown = capacity < 128 ? 128 : capacity;
    while (grown < kept + n + 1) grown *= 2;
    if (grown > max_line + 1) grown = max_line + 1;
    char* larger = static_cast<char*>(std::realloc(line, grown));
    if (!larger) throw std::bad_alloc();
    line = larger;
    capacity = grown;
  }
  std::memcpy(line + kept, bytes, n);
  kept += n;
}

}  // namespace

ssize_t read_bounded_line(std::FILE* stream, char*& line, size_t& capacity, bool* cut, size_t max_line) {
  if (cut) *cut = false;
  size_t kept = 0, read = 0;
  bool ended = false;
  flockfile(stream);
  try {
    while (!ended) {
      // What the stream holds in its buffer is searched for the line end at
      // once; an empty buffer is filled by reading one byte.
      const char* from = stream->_IO_read_ptr;
      const size_t held = size_t(stream->_IO_read_end - from);
      if (held == 0) {
        const int c = getc_unlocked(stream);
        if (c == EOF) break;
        const char byte = char(c);
        keep(line, capacity, kept, max_line, &byte, 1);
        ++read;
        ended = byte == '\n';
        continue;
      }
      const char* end = static_cast<const char*>(std::memchr(from, '\n', held));
      const size_t n = end ? size_t(end - from) + 1 : held;
      keep(line, capacity, kept, max_line, from, n);
      stream->_IO_read_ptr += n;
      read += n;
      ended = end != nullptr;
    }
  } catch (...) {
    funlockfile(stream);
    throw;
  }
  funlockfile(stream);
  if (read == 0) return -1;
  if (capacity == 0) keep(line, capacity, kept, max_line, "", 0);
  if (cut) *cut = kept < read;
  line[kept] = '\0';
  return ssize_t(kept);
}
