// The one way every program of the project opens a file by name for reading:
// point files, list files, overlays, companions, shapefiles, the files it
// compares. Only a regular file is read, never one this process writes its
// standard output or error into, and only up to the size it had when it was
// opened: a file that grows while it is read (a log that the program's own
// messages fill, a copy still being written) ends where it ended then. A
// FIFO or a device is refused at once, without waiting for a writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace posixplat {

// Opens the named file for reading, close-on-exec; its size at opening goes
// to *size when given. Refused with -1 and *error set (naming the file, no
// prefix, no line end): a name that does not open, anything but a regular
// file, and this process's standard output or error.
int open_input_file(const char* name, int64_t* size, std::string* error);

// The same as a stream: it reads and seeks within the size the file had when
// opened and ends there, reading the file in large pieces (a reader's later
// setvbuf() without a buffer of its own keeps them). Null after the error;
// *reason, when given, gets the reason alone (for a program whose message
// names the file in words of its own), for example "No such file or
// directory" or "it is not a regular file".
std::FILE* fopen_input_file(const char* name, int64_t* size, std::string* error, std::string* reason = nullptr);

// The same for a file that is often not there (a companion, an index beside
// a point file), in one opening: a name that does not exist gives null with
// *absent set and nothing in *error; every other refusal is as above, with
// *absent cleared.
std::FILE* fopen_input_file_if_there(const char* name, int64_t* size, std::string* error, bool* absent);

}  // namespace posixplat
