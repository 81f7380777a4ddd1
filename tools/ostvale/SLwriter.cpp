/*
 * Holds what line writers share: header data, conversion of coordinates, and the end of the output
 * stream. Double vertices are reduced by offset_d and passed on as floats, and the write_line
 * variants all lead to the one taking index and flag arrays. A v_count of -1 marks a writer as
 * finished; close_counts and abandon set it, and the destructor warns if it finds anything else.
 */
#include "SLwriter.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "Streams.h"

namespace ostvale {

SLwriter::~SLwriter() {
  if (v_count != -1)
    std::fputs("WARNING: classes derived from SLwriter should implement their own close() function\n",
               stderr);
}

void SLwriter::add_comment(const std::string& text) {
  comments.push_back(text);
}
void SLwriter::set_nverts(int32_t n) {
  nverts = n;
}
void SLwriter::set_nlines(int32_t n) {
  nlines = n;
}
void SLwriter::set_offset(const double offset[3]) {
  offset_d = Double3{offset[0], offset[1], offset[2]};
}

void SLwriter::set_boundingbox(const double min[3], const double max[3]) {
  // The box is stored relative to the offset, so one must exist first. Limits 10 and 30 give
  // centre 20 and a stored range of -10 to 10; vertices written later use the same offset.
  if (!offset_d) {
    double centre[3];
    for (int i = 0; i < 3; i++) centre[i] = (min[i] + max[i]) * 0.5;
    set_offset(centre);
    std::fputs("WARNING: offset_d set implicitely\n", stderr);
  }
  bb_min_f.emplace();
  bb_max_f.emplace();
  for (int i = 0; i < 3; i++) {
    (*bb_min_f)[i] = static_cast<float>(min[i] - (*offset_d)[i]);
    (*bb_max_f)[i] = static_cast<float>(max[i] - (*offset_d)[i]);
  }
}

// These values are taken as already relative to the offset.
void SLwriter::set_boundingbox(const float min[3], const float max[3]) {
  bb_min_f = Float3{min[0], min[1], min[2]};
  bb_max_f = Float3{max[0], max[1], max[2]};
}

void SLwriter::write_vertex(const double v[3]) {
  // Without an offset the first vertex supplies it, and so is itself written as 0, 0, 0.
  if (!offset_d) {
    set_offset(v);
    std::fputs("WARNING: offset_d set implicitely\n", stderr);
  }
  float f[3];
  for (int i = 0; i < 3; i++) f[i] = static_cast<float>(v[i] - (*offset_d)[i]);
  write_vertex(f);
}

void SLwriter::write_line(int32_t first, int32_t second, bool fin_first, bool fin_second) {
  const int32_t idx[2] = {first, second};
  const bool fin[2] = {fin_first, fin_second};
  write_line(idx, fin);
}

void SLwriter::write_line(int32_t first, int32_t second) {
  write_line(first, second, false, false);
}
void SLwriter::write_line(const int32_t idx[2]) {
  write_line(idx[0], idx[1], false, false);
}

bool SLwriter::close(bool) {
  std::fputs("WARNING: classes derived from SLwriter should implement their own close() function\n", stderr);
  return true;
}

void SLwriter::close_counts() {
  // -1 means no count was announced. The check must precede the overwriting below: with 10 set and
  // 8 written it warns, then nverts becomes 8.
  if (nverts != -1 && nverts != v_count)
    std::fprintf(stderr, "WARNING: set nverts %d but v_count %d\n", nverts, v_count);
  if (nlines != -1 && nlines != l_count)
    std::fprintf(stderr, "WARNING: set nlines %d but l_count %d\n", nlines, l_count);
  nverts = v_count;
  nlines = l_count;
  v_count = l_count = -1;
}

bool SLwriter::close_file_if(bool close_file) {
  bool ok = true;
  // Standard output is flushed and checked whatever close_file says, but not closed. Another
  // stream with close_file false is merely let go.
  if (file == stdout) {
    // A write that failed earlier left its reason in errno.
    const int earlier = std::ferror(stdout) ? errno : 0;
    // Cleared so that a value found after the flush comes from the flush.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      // The error flag outlasts the write that set it, so a flush can succeed and still end here.
      // Then the earlier reason is used, or EIO if none is left.
      const int error = errno ? errno : earlier ? earlier : EIO;
      std::fprintf(stderr, "ERROR: cannot write to standard output: %s\n", std::strerror(error));
      ok = false;
    }
  } else if (close_file && file) {
    ok = close_stream(file);
  }
  file = nullptr;
  return ok;
}

void SLwriter::abandon() {
  // Standard output belongs to the whole process and is left open.
  if (file && file != stdout) discard_stream(file);
  file = nullptr;
  v_count = l_count = -1;
}

void SLwriter::write_bytes(const void* data, size_t size) {
  // The result is not checked here; a failure stays in the stream's error flag, which
  // close_file_if tests for standard output.
  std::fwrite(data, 1, size, file);
}

void SLwriter::put_text(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
}

}  // namespace ostvale
