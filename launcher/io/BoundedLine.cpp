#include "BoundedLine.h"

#include <cstdlib>
#include <new>

ssize_t read_bounded_line(std::FILE* stream, char*& line, size_t& capacity, bool* cut, size_t max_line) {
  if (cut) *cut = false;
  size_t kept = 0, read = 0;
  int c = EOF;
  flockfile(stream);
  while ((c = getc_unlocked(stream)) != EOF) {
    ++read;
    if (kept < max_line) {
      if (kept + 1 >= capacity) {
        size_t grown = capacity < 128 ? 128 : capacity * 2;
        if (grown > max_line + 1) grown = max_line + 1;
        char* larger = static_cast<char*>(std::realloc(line, grown));
        if (!larger) {
          funlockfile(stream);
          throw std::bad_alloc();
        }
        line = larger;
        capacity = grown;
      }
      line[kept++] = char(c);
    }
    if (c == '\n') break;
  }
  funlockfile(stream);
  if (read == 0) return -1;
  if (cut) *cut = kept < read;
  line[kept] = '\0';
  return ssize_t(kept);
}
