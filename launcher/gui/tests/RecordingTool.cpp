// A stand-in for a tool of the suite: appends its working folder and its
// arguments, each followed by a NUL byte and the record by a newline, to the
// file named by RECORDING_TOOL_LOG, and ends with the status given by
// RECORDING_TOOL_EXIT (0 without it).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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
  std::puts("recording tool ran");
  const char* status = std::getenv("RECORDING_TOOL_EXIT");
  return status ? std::atoi(status) : 0;
}
