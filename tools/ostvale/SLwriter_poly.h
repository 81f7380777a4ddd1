// Writes the .poly text format; everything is kept until close.
#pragma once

#include <vector>

#include "SLwriter.h"

namespace ostvale {

// The counts precede the data in the output, so nothing can be written earlier. Finalization has
// no place in it: both finalize calls are empty and the fin flags are ignored.
class SLwriter_poly : public SLwriter {
 public:
  bool open(FILE* stream);
  void set_nverts(int32_t n) override;
  void set_nlines(int32_t n) override;
  using SLwriter::write_line;
  using SLwriter::write_vertex;
  void write_vertex(const double v[3]) override;
  void write_vertex(const float v[3]) override;
  void write_line(const int32_t idx[2], const bool fin[2]) override;
  void finalize_vertex(int32_t) override {}
  void finalize_cell(int32_t) override {}
  bool close(bool close_file = true) override;

 private:
  // Relative to offset_d when that is set.
  std::vector<Float3> vertices;
  std::vector<std::array<int32_t, 2>> segments;
};

}  // namespace ostvale
