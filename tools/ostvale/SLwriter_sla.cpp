/*
 * Writes vertices, segments and finalizations as text lines in the order they arrive, keeping no
 * elements back. Metadata goes out as # lines ahead of the first vertex or segment, so comments,
 * counts, offset and box must be set before then. The running counts double as the sign that this
 * header is still due.
 */
#include "SLwriter_sla.h"

#include "PendingFinals.h"

namespace ostvale {

bool SLwriter_sla::open(FILE* stream) {
  if (!stream) return false;
  file = stream;
  v_count = l_count = 0;
  return true;
}

void SLwriter_sla::write_header_once() {
  // Both counts are 0 only until the first element is counted, which is why write_vertex and
  // write_line call this before they increment.
  if (v_count != 0 || l_count != 0) return;
  for (const std::string& c : comments) put_text("# %s\n", c.c_str());
  if (nverts != -1) put_text("# nverts %d\n", nverts);
  if (nlines != -1) put_text("# nlines %d\n", nlines);
  if (offset_d) put_text("# offset_d %lf %lf %lf\n", (*offset_d)[0], (*offset_d)[1], (*offset_d)[2]);
  if (bb_min_f) put_text("# bb_min_f %.8g %.8g %.8g\n", (*bb_min_f)[0], (*bb_min_f)[1], (*bb_min_f)[2]);
  if (bb_max_f) put_text("# bb_max_f %.8g %.8g %.8g\n", (*bb_max_f)[0], (*bb_max_f)[1], (*bb_max_f)[2]);
  if (offset_d && bb_min_f && bb_max_f) {
    const Double3& o = *offset_d;
    put_text("# bb_with_offset_min %lf %lf %lf\n", (*bb_min_f)[0] + o[0], (*bb_min_f)[1] + o[1],
             (*bb_min_f)[2] + o[2]);
    put_text("# bb_with_offset_max %lf %lf %lf\n", (*bb_max_f)[0] + o[0], (*bb_max_f)[1] + o[1],
             (*bb_max_f)[2] + o[2]);
  }
}

void SLwriter_sla::write_vertex(const float v[3]) {
  write_header_once();
  put_text("v %.8g %.8g %.8g\n", v[0], v[1], v[2]);
  v_count++;
}

void SLwriter_sla::write_line(const int32_t idx[2], const bool fin[2]) {
  write_header_once();
  put_text("l %d %d\n", stream_reference(idx[0], v_count, fin[0]), stream_reference(idx[1], v_count, fin[1]));
  l_count++;
}

void SLwriter_sla::finalize_vertex(int32_t index) {
  // Vertices are numbered from 1 here: index 0 becomes "x 1".
  put_text("x %d\n", index + 1);
}
void SLwriter_sla::finalize_cell(int32_t index) {
  put_text("x cell %d\n", index);
}

bool SLwriter_sla::close(bool close_file) {
  close_counts();
  return close_file_if(close_file);
}

}  // namespace ostvale
