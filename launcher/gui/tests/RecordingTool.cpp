// A stand-in for a tool of the suite: appends its working folder and its
// arguments, each followed by a NUL byte and the record by a newline, to the
// file named by RECORDING_TOOL_LOG, and ends with the status given by
// RECORDING_TOOL_EXIT (0 without it). With RECORDING_TOOL_READ_LOG it also
// opens the files it is given to read, as the suite's tools take them (the
// names after -i, the names a -lof list file holds, read by the point
// library's list reader), and appends each name it opened, with a line feed
// and a carriage return written as \n and \r and a backslash as \\, one a
// line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PointReaderFactory.h"

namespace {

std::string escaped(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// The input files as the tools take them; empty names where one is missing.
std::vector<std::string> inputs(int argc, char* argv[]) {
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-i") == 0) {
      while (i + 1 < argc && !(argv[i + 1][0] == '-' && argv[i + 1][1] != '\0')) names.emplace_back(argv[++i]);
    } else if (std::strcmp(argv[i], "-lof") == 0 && i + 1 < argc) {
      PointReaderFactory listed;
      if (!listed.add_list_file(argv[++i], false)) continue;
      for (uint32_t k = 0; k < listed.file_count(); ++k) names.emplace_back(listed.name_at(k));
    }
  }
  return names;
}

}  // namespace

int main(int argc, char* argv[]) {
  const char* log = std::getenv("RECORDING_TOOL_LOG");
  if (log) {
    if (std::FILE* f = std::fopen(log, "ab")) {
      char dir[4096];
      std::fputs(getcwd(dir, sizeof dir) ? dir : "?", f);
      std::fputc('\0', f);
      for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], f);
        std::fputc('\0', f);
      }
      std::fputc('\n', f);
      std::fclose(f);
    }
  }
  if (const char* read_log = std::getenv("RECORDING_TOOL_READ_LOG")) {
    if (std::FILE* f = std::fopen(read_log, "ab")) {
      for (const std::string& name : inputs(argc, argv))
        if (std::FILE* in = std::fopen(name.c_str(), "rb")) {
          std::fclose(in);
          std::fprintf(f, "%s\n", escaped(name).c_str());
        }
      std::fclose(f);
    }
  }
  std::puts("recording tool ran");
  const char* status = std::getenv("RECORDING_TOOL_EXIT");
  return status ? std::atoi(status) : 0;
}
