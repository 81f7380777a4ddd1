/*
 * Writes each polyline as one PolyLineZ record with an index entry in the .shx, and fills the .dbf
 * at close. Lengths and the bounding box are known only at the end, so the headers start without
 * them and close patches them in. The records and file_length counters tie the files together,
 * giving record numbers, index offsets and final sizes. After a successful open, either close or
 * abandon ends the set.
 */
#include "SLwriter_shp.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ByteOrder.h"
#include "Streams.h"

namespace ostvale {

bool SLwriter_shp::open(FILE* stream, const std::string& file_name) {
  if (!stream) return false;
  // The headers are patched by seeking back, which standard output cannot be relied on to allow.
  if (stream == stdout) {
    std::fputs("ERROR: cannot use stdout for SLwriter_shp\n", stderr);
    return false;
  }
  file = stream;
  shp_name = file_name;
  if (file_name.size() >= 3) {
    // Only the last three characters are swapped: "map.shp" gives "map.shx" and "map.dbf".
    std::string stem = file_name.substr(0, file_name.size() - 3);
    shx_name = stem + "shx";
    // The companions are written in place too, and belong with the .shp.
    shx = open_output(shx_name, "wb", true);
    dbf = shx ? open_output(stem + "dbf", "wb", true) : nullptr;
    if (!dbf) {
      discard_stream(shx);
      shx = nullptr;
      // After a failed open the stream still belongs to the caller, so the writer must forget it.
      file = nullptr;
      return false;
    }
  }
  v_count = l_count = 0;
  records = 0;
  file_length = 50;
  headers_written = false;
  return true;
}

void SLwriter_shp::write_header(FILE* f, int32_t length_words) {
  unsigned char h[100] = {};
  // The format mixes byte orders: file code and length are big-endian, version and shape type
  // little-endian.
  store<int32_t>(h, 9994, true);
  store<int32_t>(h + 24, length_words, true);
  store<int32_t>(h + 28, 1000);
  store<int32_t>(h + 32, 13);
  std::fwrite(h, 1, 100, f);
}

void SLwriter_shp::write_headers() {
  headers_written = true;
  write_header(file, 0);
  if (shx) write_header(shx, 0);
}

void SLwriter_shp::write_points(const std::vector<const ShapeVertex*>& points, bool) {
  if (!headers_written) write_headers();
  Float3 lo = points[0]->pos, hi = points[0]->pos;
  for (const ShapeVertex* p : points) {
    for (int i = 0; i < 3; i++) {
      lo[i] = std::min(lo[i], p->pos[i]);
      hi[i] = std::max(hi[i], p->pos[i]);
    }
  }
  // The first record replaces a box set earlier, so the header describes the points written.
  if (records == 0 || !bb_min_f || !bb_max_f) {
    bb_min_f = lo;
    bb_max_f = hi;
  } else {
    for (int i = 0; i < 3; i++) {
      (*bb_min_f)[i] = std::min((*bb_min_f)[i], lo[i]);
      (*bb_max_f)[i] = std::max((*bb_max_f)[i], hi[i]);
    }
  }
  const Double3 o = offset_d.value_or(Double3{0, 0, 0});
  const size_t n = points.size();
  // In 16-bit words: 48 bytes up to the points, 16 per point for x and y, 16 each for the z and m
  // ranges, and 8 per point for each of z and m. Two points give 72 words, or 144 bytes.
  const int32_t content_words = static_cast<int32_t>(40 + 16 * n);
  std::vector<unsigned char>& r = record;
  r.assign(8 + 2 * static_cast<size_t>(content_words), 0);
  unsigned char* p = r.data();
  store<int32_t>(p, records + 1, true);
  store<int32_t>(p + 4, content_words, true);
  p += 8;
  store<int32_t>(p, 13);
  store<double>(p + 4, lo[0] + o[0]);
  store<double>(p + 12, lo[1] + o[1]);
  store<double>(p + 20, hi[0] + o[0]);
  store<double>(p + 28, hi[1] + o[1]);
  store<int32_t>(p + 36, 1);
  store<int32_t>(p + 40, static_cast<int32_t>(n));
  store<int32_t>(p + 44, 0);
  p += 48;
  for (const ShapeVertex* v : points) {
    store<double>(p, v->pos[0] + o[0]);
    store<double>(p + 8, v->pos[1] + o[1]);
    p += 16;
  }
  store<double>(p, lo[2] + o[2]);
  store<double>(p + 8, hi[2] + o[2]);
  p += 16;
  for (size_t i = 0; i < n; i++, p += 8) store<double>(p, hi[2] + o[2]);
  // the m range and the measures that follow stay 0
  std::fwrite(r.data(), 1, r.size(), file);
  if (shx) {
    unsigned char e[8];
    // The word at which the record starts. The first is at 50, after the 100-byte header; a
    // two-point record puts the next at 50 + 72 + 4 = 126.
    store<int32_t>(e, static_cast<int32_t>(file_length), true);
    store<int32_t>(e + 4, content_words, true);
    std::fwrite(e, 1, 8, shx);
  }
  file_length += content_words + 4;
  records++;
}

bool SLwriter_shp::patch_header(FILE* f, int32_t length_words, const std::string& name) {
  unsigned char b[4 + 48];
  store<int32_t>(b, length_words, true);
  const Double3 o = offset_d.value_or(Double3{0, 0, 0});
  double box[6] = {};
  if (bb_min_f && bb_max_f) {
    const Float3 &lo = *bb_min_f, &hi = *bb_max_f;
    double values[6] = {lo[0] + o[0], lo[1] + o[1], hi[0] + o[0], hi[1] + o[1], lo[2] + o[2], hi[2] + o[2]};
    std::copy(values, values + 6, box);
  }
  for (int i = 0; i < 6; i++) store<double>(b + 4 + 8 * i, box[i]);
  // Cleared so that the message does not show the error of an earlier call.
  errno = 0;
  // Bytes 28 to 35, version and shape type, are already right and are skipped.
  if (std::fseek(f, 24, SEEK_SET) == 0 && std::fwrite(b, 1, 4, f) == 4 && std::fseek(f, 36, SEEK_SET) == 0 &&
      std::fwrite(b + 4, 1, 48, f) == 48)
    return true;
  std::fprintf(stderr, "ERROR: cannot write '%s': %s\n", name.c_str(), std::strerror(errno ? errno : EIO));
  return false;
}

bool SLwriter_shp::close(bool close_file) {
  close_counts();
  // Flushing can add records, so it must precede the patching, which needs the final lengths and
  // moves the file position.
  flush_open_vertices();
  if (!headers_written) write_headers();
  // An index entry takes 8 bytes, or 4 words: three records give 62.
  if (!patch_header(file, static_cast<int32_t>(file_length), shp_name) ||
      (shx && !patch_header(shx, 50 + 4 * records, shx_name))) {
    // Nothing of the set is kept.
    discard_stream(shx);
    discard_stream(dbf);
    shx = dbf = nullptr;
    if (close_file) SLwriter::abandon();
    return false;
  }
  if (dbf) {
    unsigned char h[33] = {3, 9, 9, 9};
    store<int32_t>(h + 4, records);
    store<int16_t>(h + 8, 33);
    store<int16_t>(h + 10, 1);
    h[29] = 0x57;
    h[32] = 0x0D;
    std::fwrite(h, 1, 33, dbf);
    // Each row is a single blank, the flag of a row that is not deleted.
    for (int32_t i = 0; i < records; i++) std::fputc(0x20, dbf);
  }
  // The three files replace the old set together or not at all; the .shp
  // last, so that a new .shp always has its own .shx and .dbf.
  bool ok = close_file ? close_outputs({dbf, shx, file}) : close_outputs({dbf, shx});
  shx = dbf = nullptr;
  if (close_file) file = nullptr;
  return ok;
}

void SLwriter_shp::abandon() {
  discard_stream(shx);
  discard_stream(dbf);
  shx = dbf = nullptr;
  SLwriter::abandon();
}

}  // namespace ostvale
