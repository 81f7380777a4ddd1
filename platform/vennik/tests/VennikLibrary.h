// The built library loaded as tavenor loads it (dlopen from the program
// folder), with its entry points bound by name, and the points of a file
// as comparable bytes, read through it or through the launcher's reader;
// for the tests and the benchmark.
#pragma once

#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "PointReader_las.h"
#include "vennik_api.h"

struct VennikLibrary {
#define VENNIK_FIELD(name) decltype(&::name) name = nullptr;
  VENNIK_ENTRY_POINTS(VENNIK_FIELD)
#undef VENNIK_FIELD
  void* module = nullptr;

  VennikLibrary() {
    module = dlopen(VENNIK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!module) throw std::runtime_error(dlerror());
#define VENNIK_BIND(name)                                        \
  name = reinterpret_cast<decltype(name)>(dlsym(module, #name)); \
  if (!name) throw std::runtime_error("missing " #name);
    VENNIK_ENTRY_POINTS(VENNIK_BIND)
#undef VENNIK_BIND
  }
  VennikLibrary(const VennikLibrary&) = delete;
  VennikLibrary& operator=(const VennikLibrary&) = delete;

  // Loaded once per test program (thread-safe first use).
  static VennikLibrary& get() {
    static VennikLibrary library;
    return library;
  }

  std::string error(void* handle) {
    char* text = nullptr;
    return handle && vennik_get_error(handle, &text) == 0 && text ? text : "";
  }
};

// A handle destroyed with the object.
struct VennikHandleRef {
  VennikLibrary& lib = VennikLibrary::get();
  void* h = nullptr;
  VennikHandleRef() {
    if (lib.vennik_create(&h) != 0) throw std::runtime_error("vennik_create failed");
  }
  ~VennikHandleRef() { lib.vennik_destroy(h); }
  VennikHandleRef(const VennikHandleRef&) = delete;
  VennikHandleRef& operator=(const VennikHandleRef&) = delete;
  std::string error() { return lib.error(h); }
};

// The point record bytes that carry point data (bytes 25 to 31 are unused)
// and the extra bytes.
inline std::string point_bytes(const Tvennik_point& p) {
  const char* b = reinterpret_cast<const char*>(&p);
  std::string s(b, 25);
  s.append(b + 32, 45);
  if (p.extra_bytes) s.append(reinterpret_cast<const char*>(p.extra_bytes), size_t(p.num_extra_bytes));
  return s;
}

// Every point of a file through the library, in file order.
inline std::vector<std::string> read_all_points(const std::string& path, int32_t* compressed = nullptr) {
  VennikHandleRef r;
  int32_t is_compressed = 0;
  if (r.lib.vennik_open_reader(r.h, path.c_str(), &is_compressed) != 0) throw std::runtime_error(r.error());
  if (compressed) *compressed = is_compressed;
  Tvennik_point* point = nullptr;
  int64_t count = 0;
  r.lib.vennik_get_point_pointer(r.h, &point);
  r.lib.vennik_get_point_count(r.h, &count);
  std::vector<std::string> points;
  for (int64_t i = 0; i < count; i++) {
    if (r.lib.vennik_read_point(r.h) != 0) throw std::runtime_error(r.error());
    points.push_back(point_bytes(*point));
  }
  r.lib.vennik_close_reader(r.h);
  return points;
}

// Every point of a file through the launcher's reader, as point record bytes.
inline std::vector<std::string> launcher_points(const std::string& path) {
  PointReader_las reader;
  if (!reader.open_file(path.c_str())) throw std::runtime_error("cannot open " + path);
  std::vector<std::string> points;
  Tvennik_point p{};
  while (reader.read_point()) {
    std::memcpy(&p, reader.point.core(), offsetof(Tvennik_point, num_extra_bytes));
    p.num_extra_bytes = reader.point.num_extra_bytes;
    p.extra_bytes = reader.point.extra_bytes;
    points.push_back(point_bytes(p));
  }
  return points;
}
