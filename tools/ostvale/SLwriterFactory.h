// Turns an output file name or format word into an opened writer.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "SLwriter.h"

namespace ostvale {

class SLwriterFactory {
 public:
  void set_format(const std::string& word) { format = word; }
  // Also guesses the format from the name while none is set.
  void set_file_name(const std::string& name);
  // The opened writer, or null after a message on standard error.
  std::unique_ptr<SLwriter> open();

  std::optional<std::string> format, file_name;
};

}  // namespace ostvale
