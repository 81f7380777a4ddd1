// Opening an input file that may be compressed: names ending in ".gz",
// ".bz2", ".xz" or ".zst" are read through a decompressing child process
// ("gzip -d -c", "bzip2 -dc", "xz -d -c", "zstd -d -c") whose output the
// returned stream reads from a pipe. The caller's own standard streams are
// left alone. fclose on such a stream closes the pipe and waits for the
// child; a child that could not start gives null, one that ends with an
// error makes the stream's last read fail (ferror) after a message.
#pragma once

#include <cstdio>

class MessageSink;

// The decompressing open for the four endings, the open of every input
// (InputFile.h: regular files only, never this process's own output, read
// up to their size at opening) for any other name; *piped (when given) says
// which. The compressed file itself is opened the same way. Only read modes
// are accepted (another mode gives null without a message).
FILE* open_input(const char* name, const char* mode, bool* piped = nullptr, MessageSink* sink = nullptr);

FILE* fopen_gzipped(const char* name, const char* mode, MessageSink* sink = nullptr);
FILE* fopen_bzip2ed(const char* name, const char* mode, MessageSink* sink = nullptr);
FILE* fopen_xzed(const char* name, const char* mode, MessageSink* sink = nullptr);
FILE* fopen_zstded(const char* name, const char* mode, MessageSink* sink = nullptr);
