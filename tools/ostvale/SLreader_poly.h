// Reads the .poly text format: numbered vertices, then numbered segments.
#pragma once

#include "LineInput.h"
#include "SLreader.h"

namespace ostvale {

class SLreader_poly : public SLreader {
 public:
  // first_vertex_offset: take offset_d from the first vertex.
  bool open(FILE* stream, bool first_vertex_offset = false);
  bool compute_bounding_box() override;
  int read_element() override;
  int read_element_split() override { return read_element(); }
  void close(bool close_file = true) override;

 private:
  bool is_comment() const;
  int32_t rebased(int32_t number) const;
  // Skips comment lines; false (after the message) when the input ends.
  bool skip_comments();
  // Parses the buffered line as a vertex; false with a message when it is not one.
  bool parse_vertex(int* number, Float3& pos);
  int parse_lines_header();
  int end_of_stream();

  LineInput in;
  int skipped = 0;
  int first_vertex_number = 0;
  int dimensions = 0;
  bool lines_header_read = false;
  bool end_reported = false;
};

}  // namespace ostvale
