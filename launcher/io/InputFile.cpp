/*
 * Opens input files through the posixplat functions, which hand back a failure as text, and passes
 * that text to the message sink before returning the failed result.
 */
#include "InputFile.h"

#include <string>

#include "InputFileOpen.h"
#include "Messages.h"

int open_input_file(const char* name, int64_t* size, MessageSink* sink) {
  std::string error;
  const int fd = posixplat::open_input_file(name, size, &error);
  if (fd < 0) report_error(sink, "%s", error.c_str());
  return fd;
}

std::FILE* fopen_input_file(const char* name, MessageSink* sink, int64_t* size) {
  std::string error;
  std::FILE* stream = posixplat::fopen_input_file(name, size, &error);
  if (!stream) report_error(sink, "%s", error.c_str());
  return stream;
}
