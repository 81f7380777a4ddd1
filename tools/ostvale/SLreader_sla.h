// Reads the .sla streaming lines text format.
#pragma once

#include "LineInput.h"
#include "PendingFinals.h"

namespace ostvale {

class SLreader_sla : public SLreader_streamed {
 public:
  bool open(FILE* stream);
  int read_element() override;
  void close(bool close_file = true) override;

 private:
  void read_header_line();
  // Counts and reports a line that is passed over; a line with binary
  // characters gets binary_message first, and with binary_is_fatal ends the run.
  void skip_line(const char* binary_message, bool binary_is_fatal = false);

  LineInput in;
  int skipped = 0;
  bool end_reported = false;
};

}  // namespace ostvale
