// Writes the .slb streaming lines binary format (little-endian).
#pragma once

#include "SLwriter.h"

namespace ostvale {

// Gathers elements in block and mask, which are written and reset together. After open, close is
// needed to bring out a part-filled block.
class SLwriter_slb : public SLwriter {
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
  void write_header();
  void append(const int32_t element[3], bool vertex);
  void flush_block(uint32_t written_mask);

  bool header_written = false;
  // Room for 32 elements of three 4-byte numbers.
  int32_t block[96];
  int count = 0;
  uint32_t mask = 0;
};

}  // namespace ostvale
