#include "InputFileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "InputFileOpen.h"

namespace posixplat {

InputFileContent read_input_file(const char* name, int64_t limit) {
  InputFileContent c;
  std::FILE* f = fopen_input_file_if_there(name, &c.size, &c.error, &c.absent);
  if (!f) {
    if (c.absent) c.error = std::string("cannot open '") + name + "': " + std::strerror(ENOENT);
    return c;
  }
  c.data.resize(size_t(std::clamp<int64_t>(c.size, 0, limit)));
  const size_t got = std::fread(c.data.data(), 1, c.data.size(), f);
  if (std::ferror(f)) c.error = std::string("cannot read '") + name + "': " + std::strerror(errno ? errno : EIO);
  std::fclose(f);
  c.data.resize(got);
  return c;
}

}  // namespace posixplat
