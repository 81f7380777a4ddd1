// A byte writer for test files written from the layout their format
// publishes: values appended in little- or big-endian order.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace testkit {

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

}  // namespace testkit
