// Byte writers for the fixtures of the format reader tests: every file is
// written from the layout its format publishes, independently of the
// readers.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "Messages.h"
#include "TestKit.h"

namespace fixtures {

// Appends values in little- or big-endian order.
struct Bytes {
  std::string data;
  template <class T>
  Bytes& le(T value) {
    data.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
  }
  template <class T>
  Bytes& be(T value) {
    char b[sizeof value];
    std::memcpy(b, &value, sizeof value);
    for (size_t i = sizeof value; i > 0; i--) data.push_back(b[i - 1]);
    return *this;
  }
  Bytes& text(const char* s, size_t n) {
    std::string t(s);
    t.resize(n, '\0');
    data += t;
    return *this;
  }
  Bytes& zeros(size_t n) {
    data.append(n, '\0');
    return *this;
  }
};

// Writes the bytes to a file in the folder and returns its name.
inline std::string write(const testkit::TempDir& dir, const char* name, const std::string& bytes) {
  testkit::writeFile(dir / name, bytes);
  return (dir / name).string();
}

}  // namespace fixtures
