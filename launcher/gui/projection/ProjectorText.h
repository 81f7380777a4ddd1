// Bounded text output of the coordinate projector: descriptions into the
// caller's buffer, names into fixed fields, warnings to standard error.
#pragma once

#include <cstddef>
#include <span>

namespace projector_text {

// Formats into the buffer, cut to its size; an empty buffer is left alone.
[[gnu::format(printf, 2, 3)]] void write(std::span<char> out, const char* format, ...);

// Copies a name into a fixed field of the given size, cut and terminated.
void copy(char* field, std::size_t size, const char* name);

// One "WARNING: " line on standard error.
[[gnu::format(printf, 1, 2)]] void warn(const char* format, ...);

}  // namespace projector_text
