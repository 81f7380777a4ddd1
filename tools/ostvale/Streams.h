// The files a run reads and writes: compressed input through a decompressing
// child process, and output files that appear under their name only once
// they are complete.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>

namespace ostvale {

// Opens name for reading through "gzip -d" (the point library's
// decompressing open): the child reads the file and the returned stream
// reads its output from a pipe. A write mode gives null without a message.
// Closing the stream reaps the child; a child that fails makes the last read
// fail (and close_stream return false) after a message.
FILE* fopen_gzipped(const char* name, const char* mode);

// Opens an output file: the data goes to a temporary file beside name, which
// close_stream renames to name once everything is written. Null after a
// message when name cannot be written. seeks: the writer goes back to fill
// in a header, and a FIFO, socket or device that cannot seek is refused.
FILE* open_output(const std::string& name, const char* mode, bool seeks = false);

// Closes a stream from fopen_gzipped, open_output or fopen (never the
// standard streams). An output is renamed into place when it was written
// without error; false, with a message, when that failed.
bool close_stream(FILE* stream);

// Closes output streams that belong together (null ones are passed over):
// those from open_output are renamed into place when every stream was
// written without error, else all are removed and the old files stay. They
// are all complete on the disk before the first rename, and renamed in the
// order given: the file that stands for the set goes last, so that it is new
// only when the others are.
bool close_outputs(std::initializer_list<FILE*> streams);

// Closes a stream of a run that failed: an output is removed, not renamed.
void discard_stream(FILE* stream);

}  // namespace ostvale
