// Turns an input file name or format word into an opened reader.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "SLreader.h"

namespace ostvale {

class SLreaderFactory {
 public:
  void set_file_name(const std::string& name) { file_name = name; }
  void set_format(const std::string& word) { format = word; }
  // The opened reader, or null after a message on standard error.
  std::unique_ptr<SLreader> open();

  std::optional<std::string> file_name, format;
  bool first_vertex_offset = false;
};

}  // namespace ostvale
