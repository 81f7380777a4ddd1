/*
 * Formats printf-style text into bounded buffers or onto standard error; vsnprintf and snprintf
 * cut at the given size and still write the terminating zero, hence the early returns for size
 * zero.
 */
#include "ProjectorText.h"

#include <cstdarg>
#include <cstdio>

namespace projector_text {

void write(std::span<char> out, const char* format, ...) {
  if (out.empty()) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(out.data(), out.size(), format, args);
  va_end(args);
}

void copy(char* field, std::size_t size, const char* name) {
  if (size == 0) return;
  std::snprintf(field, size, "%s", name ? name : "");
}

void warn(const char* format, ...) {
  std::fputs("WARNING: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

}  // namespace projector_text
