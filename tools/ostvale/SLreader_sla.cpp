/*
 * Reads a text format with one element per line, told apart by the first letter: v for a vertex, l
 * for a segment, x for a finalisation. open works through the header and stops with the first
 * element line still buffered, and read_element parses the buffered line before fetching the next.
 * Lines that fit nothing go to skip_line in both phases, but binary content ends the run only in
 * the header.
 */
#include "SLreader_sla.h"

#include <cctype>
#include <cstring>

#include "Fatal.h"

namespace ostvale {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

bool SLreader_sla::open(FILE* stream) {
  if (!stream) return false;
  file = stream;
  for (;;) {
    if (!in.next(file)) return false;
    char c = in.line[0];
    // Input that ends before such a line makes open fail, even if its header was complete.
    if (c == 'v' || c == 'l' || c == 'x') break;
    read_header_line();
  }
  // A segment in first place means that segments come ahead of their vertices, hence post-order.
  if (in.line[0] == 'v') {
    post_order = false;
  } else if (in.line[0] == 'l') {
    post_order = true;
  } else {
    std::fputs("WARNING: cannot determine order. assuming pre-order.\n", stderr);
    post_order = false;
  }
  start_stream();
  return true;
}

void SLreader_sla::read_header_line() {
  const char* line = in.line;
  char word[512];
  // The keyword may stand anywhere in the line. line + 1 passes the leading # and %511s swallows
  // the keyword, so "# nverts 120" sets 120. If the fields do not match, the value stays unset.
  if (std::strstr(line, "nverts")) {
    int n;
    if (std::sscanf(line + 1, "%511s %d", word, &n) == 2) nverts = n;
  } else if (std::strstr(line, "nlines")) {
    int n;
    if (std::sscanf(line + 1, "%511s %d", word, &n) == 2) nlines = n;
  } else if (std::strstr(line, "offset_d")) {
    Double3 o;
    if (std::sscanf(line + 1, "%511s %lf %lf %lf", word, &o[0], &o[1], &o[2]) == 4) offset_d = o;
  } else if (std::strstr(line, "bb_min")) {
    Float3 b;
    if (std::sscanf(line + 1, "%511s %f %f %f", word, &b[0], &b[1], &b[2]) == 4) bb_min_f = b;
  } else if (std::strstr(line, "bb_max")) {
    Float3 b;
    if (std::sscanf(line + 1, "%511s %f %f %f", word, &b[0], &b[1], &b[2]) == 4) bb_max_f = b;
  } else if (line[0] == '#') {
    if (std::sscanf(line + 1, "%511s", word) == 1) comments.push_back(word);
  } else {
    // Binary data where the header should be is no stream of lines at all.
    skip_line("FATAL ERROR: input file seems to be binary\n", true);
  }
}

void SLreader_sla::skip_line(const char* binary_message, bool binary_is_fatal) {
  size_t len = std::strlen(in.line);
  // Blank lines are neither reported nor counted.
  if (len < 2) return;
  for (size_t i = 0; i + 1 < len; i++) {
    if (!std::isprint(static_cast<unsigned char>(in.line[i]))) {
      std::fputs(binary_message, stderr);
      if (binary_is_fatal) fatal_exit(1);
      break;
    }
  }
  // Room for ten characters and the terminator; snprintf cuts the rest.
  char shown[11];
  std::snprintf(shown, sizeof shown, "%.*s", static_cast<int>(std::strcspn(in.line, "\r\n")), in.line);
  // Five lines are shown, the sixth brings the notice, and later ones are only counted for the
  // total in close.
  if (skipped < 5) {
    std::fprintf(stderr, "WARNING: skipping line '%s...'.\n", shown);
  } else if (skipped == 5) {
    std::fputs("WARNING: skipping more than 5 lines. being quiet.\n", stderr);
  }
  skipped++;
}

int SLreader_sla::read_element() {
  pending.clear();
  while (in.has_line) {
    const char* line = in.line;
    // Stays 0 when the letter is known but its fields do not parse, which is an error below. Lines
    // with other letters are skipped instead.
    int result = 0;
    if (line[0] == 'v' && is_blank(line[1])) {
      if (std::sscanf(line + 2, "%f %f %f", &v_pos[0], &v_pos[1], &v_pos[2]) == 3) result = took_vertex();
    } else if (line[0] == 'l' && is_blank(line[1])) {
      int32_t a[2];
      if (std::sscanf(line + 2, "%d %d", &a[0], &a[1]) == 2) result = took_line(a);
    } else if (line[0] == 'x' && is_blank(line[1])) {
      int32_t a;
      // "x cell 12" finalises cell 12, while "x 12" names a vertex; line + 6 is just behind the
      // word cell.
      if (std::strncmp(line + 2, "cell", 4) == 0) {
        if (std::sscanf(line + 6, "%d", &c_idx) == 1) result = SL_FINALIZED_CELL;
      } else if (std::sscanf(line + 2, "%d", &a) == 1) {
        bool final;
        f_idx = stream_index(a, v_count, &final);
        result = SL_FINALIZED_VERTEX;
      }
    } else {
      if (line[0] != '#') skip_line("WARNING: input file seems to be binary\n");
      in.next(file);
      continue;
    }
    if (result == 0) {
      std::fprintf(stderr, "ERROR: corrupt line '%.*s' in *.sla file\n",
                   static_cast<int>(std::strcspn(line, "\r\n")), line);
      result = SL_ERROR;
    }
    // Fetched only now because line points into the buffer that the message above still prints. It
    // also moves past a corrupt line, so a caller may read on after SL_ERROR.
    in.next(file);
    return result;
  }
  if (!end_reported) {
    end_reported = true;
    print_count_warnings();
  }
  return SL_END;
}

void SLreader_sla::close(bool close_file) {
  if (skipped) std::fprintf(stderr, "WARNING: skipped %d lines.\n", skipped);
  finish_close(close_file);
  in.has_line = false;
  pending.clear();
}

}  // namespace ostvale
