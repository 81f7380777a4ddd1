// Reading a text file line by line without taking a whole file into memory
// when it has no line ends: a line is kept up to a bound, the rest of a
// longer one is read past and dropped.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>

// The longest line a text reader keeps, its line end included.
inline constexpr size_t kMaxTextLine = size_t(1) << 20;

// Reads the next line of the stream, its '\n' included, into line (grown
// with realloc as getline does, never beyond max_line + 1 bytes, ended by a
// zero byte). A longer line is read to its end and its first max_line bytes
// kept; *cut tells. The length kept, or -1 at the end of the input. The line
// end is searched in the stream's buffer at once (the C library's FILE
// fields), as getline does.
ssize_t read_bounded_line(std::FILE* stream, char*& line, size_t& capacity, bool* cut,
                          size_t max_line = kMaxTextLine);
