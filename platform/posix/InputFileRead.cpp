/*
 * Both readers share one path: open the file, size the caller's buffer through fit(), fill it with
 * one fread, then cut it to what arrived.
 */
#include "InputFileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "InputFileOpen.h"

namespace posixplat {

InputFileOutcome read_input_file_into(const char* name, int64_t limit,
                                      const std::function<char*(size_t)>& fit) {
  InputFileOutcome c;
  // closed also when fit() throws
  struct Close {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  const std::unique_ptr<std::FILE, Close> f(fopen_input_file_if_there(name, &c.size, &c.error, &c.absent));
  if (!f) {
    // The opener leaves the error empty for an absent name, so without this read() would report
    // success.
    if (c.absent) c.error = std::string("cannot open '") + name + "': " + std::strerror(ENOENT);
    return c;
  }
  // A 500-byte file with limit 100 gives 100; limit must not be negative, or std::clamp's bounds
  // cross.
  const size_t wanted = size_t(std::clamp<int64_t>(c.size, 0, limit));
  const size_t got = std::fread(fit(wanted), 1, wanted, f.get());
  if (std::ferror(f.get())) {
    c.read_errno = errno ? errno : EIO;
    c.error = std::string("cannot read '") + name + "': " + std::strerror(c.read_errno);
  }
  // Runs after a failed read too, keeping the bytes that came before it.
  fit(got);
  return c;
}

InputFileContent read_input_file(const char* name, int64_t limit) {
  InputFileContent c;
  static_cast<InputFileOutcome&>(c) = read_input_file_into(name, limit, [&c](size_t n) {
    c.data.resize(n);
    return c.data.data();
  });
  return c;
}

}  // namespace posixplat
