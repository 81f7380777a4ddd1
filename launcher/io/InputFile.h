// The one way a file the launcher reads is opened: point files, list files,
// overlays, marker files. Only a regular file is read, never one this
// process writes its standard output or error into, and only up to the size
// it had when it was opened: a file that grows while it is read (a log that
// the program's own messages fill, a copy still being written) ends where it
// ended then. A FIFO or a device is refused at once, without waiting for a
// writer.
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
