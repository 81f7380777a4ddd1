/*
 * Delivers a text file of numbered vertices and segments as a stream, one element per read_element
 * call, vertices first. Parsing works on the single line buffered in `in`: open leaves the first
 * vertex line there, and each read parses that line before fetching its successor. The counts from
 * the two headers, compared with v_count and l_count, decide whether the buffered line is a
 * vertex, the segment header or a segment. Clearing in.has_line stops the stream, after an error
 * as well as at the end.
 */
#include "SLreader_poly.h"

#include <algorithm>

namespace ostvale {

// A vertex number relative to the numbering base (wrapping like the 32-bit
// index it becomes, so that absurd numbers cannot overflow).
int32_t SLreader_poly::rebased(int32_t number) const {
  // With first_vertex_number 1, number 7 becomes index 6, and -2147483648 wraps to 2147483647.
  return static_cast<int32_t>(static_cast<uint32_t>(number) - static_cast<uint32_t>(first_vertex_number));
}

bool SLreader_poly::is_comment() const {
  char word[512];
  // A # counts in the first or second column. The test of line[0] keeps an empty string from being
  // read past its terminator, and the sscanf catches lines of nothing but white space.
  return in.line[0] == '#' || (in.line[0] && in.line[1] == '#') || std::sscanf(in.line, "%511s", word) != 1;
}

bool SLreader_poly::skip_comments() {
  // The buffered line is tested before another is fetched, so a data line already in place is not
  // lost.
  while (is_comment()) {
    skipped++;
    if (!in.next(file)) {
      std::fprintf(stderr, "ERROR: running out of data after skipping %d comments in *.poly file\n", skipped);
      return false;
    }
  }
  return true;
}

bool SLreader_poly::open(FILE* stream, bool first_vertex_offset) {
  if (!stream) return false;
  file = stream;
  if (!in.next(file) || !skip_comments()) return false;
  int count, dim, attributes;
  char w1[512], w2[512];
  // Exactly three integers and one word must match: "5 2 0 1" passes, while a missing or a fifth
  // field is refused.
  if (std::sscanf(in.line, "%d %d %d %511s %511s", &count, &dim, &attributes, w1, w2) != 4 || count < 0) {
    std::fputs("ERROR: corrupt vertices header in *.poly file\n", stderr);
    return false;
  }
  nverts = count;
  // Attributes count as coordinates, so 2 dimensions with 1 attribute give 3 and the attribute is
  // read as z. Above 3, still only three numbers are read.
  dimensions = dim + attributes;
  if (!in.next(file)) {
    std::fprintf(stderr, "ERROR: running out of data in *.poly file after reading 0 of %d vertices\n",
                 nverts);
    return false;
  }
  if (!skip_comments()) return false;
  // The first vertex's own number becomes the base, so files numbered from 0 and from 1 both yield
  // indices from 0. Without vertices this line is already the segment header and must not be taken
  // for one.
  if (nverts > 0 && std::sscanf(in.line, "%d", &first_vertex_number) != 1) {
    std::fprintf(stderr, "ERROR: corrupt vertex line in *.poly file: %s", in.line);
    return false;
  }
  if (first_vertex_offset && nverts > 0) {
    Double3 o{0, 0, 0};
    int n;
    int fields = dimensions < 3 ? std::sscanf(in.line, "%d %lf %lf", &n, &o[0], &o[1])
                                : std::sscanf(in.line, "%d %lf %lf %lf", &n, &o[0], &o[1], &o[2]);
    if (fields != (dimensions < 3 ? 3 : 4)) {
      std::fprintf(stderr, "ERROR: corrupt vertex line in *.poly file: %s", in.line);
      return false;
    }
    offset_d = o;
  }
  post_order = false;
  v_pos = {0, 0, 0};
  start_stream();
  return true;
}

bool SLreader_poly::parse_vertex(int* number, Float3& pos) {
  bool three = dimensions >= 3;
  int fields;
  if (offset_d) {
    double d[3] = {0, 0, 0};
    fields = three ? std::sscanf(in.line, "%d %lf %lf %lf", number, &d[0], &d[1], &d[2])
                   : std::sscanf(in.line, "%d %lf %lf", number, &d[0], &d[1]);
    // The subtraction is done in double and only the small difference is narrowed. Near 5000000 a
    // float moves in steps of 0.5, so narrowing first would lose the decimals.
    for (int i = 0; i < 3; i++) pos[i] = static_cast<float>(d[i] - (*offset_d)[i]);
  } else {
    pos = {0, 0, 0};
    fields = three ? std::sscanf(in.line, "%d %f %f %f", number, &pos[0], &pos[1], &pos[2])
                   : std::sscanf(in.line, "%d %f %f", number, &pos[0], &pos[1]);
  }
  if (fields == (three ? 4 : 3)) return true;
  std::fprintf(stderr, "ERROR: corrupt vertex line in *.poly file: %s", in.line);
  return false;
}

// Reads the segment header that follows the vertices; SL_LINE when segments
// follow, SL_END when none are announced, SL_ERROR after a message.
int SLreader_poly::parse_lines_header() {
  // Set before parsing, so that the header is tried only once whatever the outcome.
  lines_header_read = true;
  if (!skip_comments()) return SL_ERROR;
  int count;
  char w1[512], w2[512];
  if (std::sscanf(in.line, "%d %511s %511s", &count, w1, w2) != 2 || count < 0) {
    std::fputs("ERROR: corrupt lines header in *.poly file\n", stderr);
    return SL_ERROR;
  }
  nlines = count;
  // Without segments no further line is needed, so a file may end right after this header.
  if (nlines == 0) return SL_END;
  if (!in.next(file)) {
    std::fprintf(stderr, "ERROR: running out of data in *.poly file after reading 0 of %d lines\n", nlines);
    return SL_ERROR;
  }
  return skip_comments() ? SL_LINE : SL_ERROR;
}

int SLreader_poly::end_of_stream() {
  in.has_line = false;
  if (!end_reported) {
    end_reported = true;
    print_count_warnings();
  }
  return SL_END;
}

int SLreader_poly::read_element() {
  if (!in.has_line) return end_of_stream();
  if (v_count < nverts) {
    int number;
    if (!parse_vertex(&number, v_pos)) {
      in.has_line = false;
      // Without this the next call would parse the same bad line again; now it returns SL_END.
      return SL_ERROR;
    }
    v_idx = rebased(number);
    v_count++;
    if (!in.next(file) && v_count < nverts)
      std::fprintf(stderr, "WARNING: early end of poly file after %d of %d vertices\n", v_count, nverts);
    return SL_VERTEX;
  }
  // After the last vertex the buffered line is the segment header. Once it is parsed, control
  // falls through and the same call returns the first segment.
  if (!lines_header_read) {
    int r = parse_lines_header();
    if (r == SL_END) return end_of_stream();
    if (r == SL_ERROR) {
      in.has_line = false;
      return SL_ERROR;
    }
  }
  if (l_count < nlines) {
    int number, a, b;
    if (std::sscanf(in.line, "%d %d %d", &number, &a, &b) != 3) {
      std::fprintf(stderr, "ERROR: corrupt line in *.poly file: %s", in.line);
      in.has_line = false;
      return SL_ERROR;
    }
    l_idx[0] = rebased(a);
    l_idx[1] = rebased(b);
    l_fin[0] = l_fin[1] = false;
    l_count++;
    if (!in.next(file) && l_count < nlines)
      std::fprintf(stderr, "WARNING: early end of *.poly file after %d of %d lines\n", l_count, nlines);
    return SL_LINE;
  }
  return end_of_stream();
}

bool SLreader_poly::compute_bounding_box() {
  bb_min_f.emplace();
  bb_max_f.emplace();
  bool first = true;
  // This consumes the vertices and advances v_count, so read_element does not deliver them again
  // afterwards.
  while (in.has_line && v_count < nverts) {
    int number;
    Float3 pos;
    if (!parse_vertex(&number, pos)) break;
    extend_box(pos, first);
    first = false;
    v_count++;
    in.next(file);
  }
  // The segment header is only checked here. It stays buffered with lines_header_read still false,
  // so a later read_element can parse it.
  if (in.has_line && v_count >= nverts && skip_comments()) {
    int count;
    char w1[512], w2[512];
    if (std::sscanf(in.line, "%d %511s %511s", &count, w1, w2) != 2)
      std::fprintf(stderr, "ERROR: corrupt lines header in *.poly file: %s", in.line);
  }
  return true;
}

void SLreader_poly::close(bool close_file) {
  // If reading stopped after 4 of 10 announced vertices, nverts stays 10; it grows only when more
  // were read than announced.
  nverts = std::max(nverts, v_count);
  nlines = std::max(nlines, l_count);
  if (skipped) std::fprintf(stderr, "WARNING: skipped %d comment(s) or empty line(s).\n", skipped);
  // the common close hands the counts read over; keep the larger ones
  int32_t announced_v = nverts, announced_l = nlines;
  finish_close(close_file);
  nverts = announced_v;
  nlines = announced_l;
  in.has_line = false;
}

}  // namespace ostvale
