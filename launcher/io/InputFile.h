// The one way a file the launcher reads is opened (point files, list files,
// overlays, marker files, companions): the project's one opening
// (InputFileOpen.h) with its refusals said through a message sink.
#pragma once

#include <cstdint>
#include <cstdio>

class MessageSink;

// Opens the named file for reading, close-on-exec; its size at opening goes
// to *size. Refused with -1 after an error naming the file: a name that does
// not open, anything but a regular file, and this process's standard output
// or error.
int open_input_file(const char* name, int64_t* size, MessageSink* sink);

// The same as a stream: it reads and seeks within the size the file had when
// opened (*size when given) and ends there. Null after the error.
std::FILE* fopen_input_file(const char* name, MessageSink* sink, int64_t* size = nullptr);
