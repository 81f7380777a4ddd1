/*
 * Buffers vertices as floats and segments as index pairs, then writes both lists at close, each
 * behind its count. Coordinates are held relative to offset_d when one is set, and it is added
 * back in double precision on output. The offset must therefore stay the same from the first
 * vertex to close.
 */
#include "SLwriter_poly.h"

namespace ostvale {

bool SLwriter_poly::open(FILE* stream) {
  if (!stream) return false;
  file = stream;
  vertices.reserve(1024);
  segments.reserve(2048);
  v_count = l_count = 0;
  return true;
}

void SLwriter_poly::set_nverts(int32_t n) {
  SLwriter::set_nverts(n);
  if (n > 0) vertices.reserve(n);
}

void SLwriter_poly::set_nlines(int32_t n) {
  SLwriter::set_nlines(n);
  if (n > 0) segments.reserve(n);
}

void SLwriter_poly::write_vertex(const float v[3]) {
  vertices.push_back({v[0], v[1], v[2]});
  v_count++;
}

void SLwriter_poly::write_vertex(const double v[3]) {
  Float3 f;
  // Subtracting before the cast saves precision: near 5000000 a float moves in steps of 0.5, while
  // 5000000.3 less an offset of 5000000 keeps its fraction.
  for (int i = 0; i < 3; i++) f[i] = static_cast<float>(offset_d ? v[i] - (*offset_d)[i] : v[i]);
  vertices.push_back(f);
  v_count++;
}

void SLwriter_poly::write_line(const int32_t idx[2], const bool*) {
  segments.push_back({idx[0], idx[1]});
  l_count++;
}

bool SLwriter_poly::close(bool close_file) {
  close_counts();
  put_text("%d 3 0 0\n", static_cast<int>(vertices.size()));
  for (size_t i = 0; i < vertices.size(); i++) {
    const Float3& v = vertices[i];
    if (offset_d) {
      put_text("%d %lf %lf %lf\n", static_cast<int>(i), v[0] + (*offset_d)[0], v[1] + (*offset_d)[1],
               v[2] + (*offset_d)[2]);
    } else {
      put_text("%d %.8g %.8g %.8g\n", static_cast<int>(i), v[0], v[1], v[2]);
    }
  }
  put_text("%d 0\n", static_cast<int>(segments.size()));
  for (size_t i = 0; i < segments.size(); i++)
    put_text("%d %d %d\n", static_cast<int>(i), segments[i][0], segments[i][1]);
  vertices = {};
  segments = {};
  return close_file_if(close_file);
}

}  // namespace ostvale
