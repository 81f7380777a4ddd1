// File-name endings of the formats and of compressed input.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

namespace ostvale {

// The format of the first of the given endings found anywhere in name.
inline std::optional<std::string> guess_format(const std::string& name,
                                               std::initializer_list<const char*> formats) {
  for (const char* f : formats)
    if (name.find(std::string(".") + f) != std::string::npos) return std::string(f);
  return std::nullopt;
}

inline bool is_gzipped_name(const std::string& name) {
  return name.size() >= 3 && name.compare(name.size() - 3, 3, ".gz") == 0;
}

inline bool is_binary_format(const std::string& format) {
  return format == "slb" || format == "shp";
}

}  // namespace ostvale
