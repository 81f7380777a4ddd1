/*
 * Holds the state and the opening and closing steps that the readers share. v_count doubles as the
 * mark of an open stream: start_stream sets it to 0, finish_close and abandon put it back to -1,
 * and the destructor warns about any other value.
 */
#include "SLreader.h"

#include "Streams.h"

namespace ostvale {

SLreader::~SLreader() {
  if (v_count != -1)
    std::fputs("WARNING: classes derived from SLreader should implement their own close() function\n",
               stderr);
}

// Uses up the stream. A box that already exists is widened, not started afresh.
bool SLreader::compute_bounding_box() {
  bool first = !bb_min_f;
  if (!bb_min_f) bb_min_f.emplace();
  if (!bb_max_f) bb_max_f.emplace();
  int r;
  while ((r = read_element()) > 0) {
    if (r != SL_VERTEX) continue;
    extend_box(v_pos, first);
    first = false;
  }
  return true;
}

void SLreader::extend_box(const Float3& pos, bool first) {
  for (int i = 0; i < 3; i++) {
    if (first) {
      (*bb_min_f)[i] = (*bb_max_f)[i] = pos[i];
    } else if (pos[i] < (*bb_min_f)[i]) {
      (*bb_min_f)[i] = pos[i];
    } else if (pos[i] > (*bb_max_f)[i]) {
      (*bb_max_f)[i] = pos[i];
    }
  }
}

// Fills out in either case; the result only tells whether an offset was added.
bool SLreader::get_vertex(double out[3], const float in[3]) const {
  for (int i = 0; i < 3; i++) out[i] = in[i] + (offset_d ? (*offset_d)[i] : 0.0);
  return offset_d.has_value();
}

void SLreader::close(bool) {
  std::fputs("WARNING: classes derived from SLreader should implement their own close() function\n", stderr);
}

// Must run before finish_close, which overwrites the expected counts with the real ones; -1 means
// there is nothing to compare.
void SLreader::print_count_warnings() const {
  if (nverts != -1 && v_count != nverts)
    std::fprintf(stderr, "WARNING: wrong vertex count: v_count (%d) != nverts (%d)\n", v_count, nverts);
  if (nlines != -1 && l_count != nlines)
    std::fprintf(stderr, "WARNING: wrong line count: l_count (%d) != nlines (%d)\n", l_count, nlines);
}

void SLreader::start_stream() {
  v_idx = f_idx = c_idx = -1;
  l_idx[0] = l_idx[1] = -1;
  l_fin[0] = l_fin[1] = false;
  v_count = l_count = 0;
}

void SLreader::finish_close(bool close_file) {
  nverts = v_count;
  nlines = l_count;
  v_count = l_count = -1;
  if (close_file && file && file != stdin && !close_stream(file)) input_failed = true;
  file = nullptr;
}

void SLreader::abandon() {
  if (file && file != stdin) discard_stream(file);
  file = nullptr;
  v_count = l_count = -1;
}

}  // namespace ostvale
