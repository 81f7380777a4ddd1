// Writes the .sla streaming lines text format.
#pragma once

#include "SLwriter.h"

namespace ostvale {

// Passes elements on as they come and needs open before the first of them. Metadata set after the
// first vertex or segment no longer reaches the output.
class SLwriter_sla : public SLwriter {
 public:
  bool open(FILE* stream);
  using SLwriter::write_line;
  using SLwriter::write_vertex;
  void write_vertex(const float v[3]) override;
  void write_line(const int32_t idx[2], const bool fin[2]) override;
  void finalize_vertex(int32_t index) override;
  void finalize_cell(int32_t index) override;
  bool close(bool close_file = true) override;

 private:
  void write_header_once();
};

}  // namespace ostvale
