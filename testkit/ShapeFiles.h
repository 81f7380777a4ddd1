// Shapefile sets for the readers' tests, written byte by byte from the
// published layout of the main file (.shp), its index (.shx) and the dBASE
// table of attributes (.dbf).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Bytes.h"
#include "TestKit.h"

namespace shapes {

struct Point {
  double x = 0, y = 0, z = 0, m = 0;
};

// One record: the first point of each part and the points. A record of
// shape type 0 (null) has neither; a point record has one point. Multipatch
// records give each part's type as well.
struct Record {
  std::vector<int32_t> parts{0};
  std::vector<Point> points;
  std::vector<int32_t> part_types;
};

inline bool has_z(int32_t type) {
  return type == 11 || type == 13 || type == 15 || type == 18 || type == 31;
}
inline bool has_m(int32_t type) {
  return has_z(type) || type == 21 || type == 23 || type == 25 || type == 28;
}
inline bool is_point(int32_t type) {
  return type == 1 || type == 11 || type == 21;
}
inline bool is_multipoint(int32_t type) {
  return type == 8 || type == 18 || type == 28;
}

using testkit::Bytes;

// Options of a file: whether the records of a Z type carry their measures
// (they are optional there).
struct Options {
  bool z_with_m = true;
};

// The content of one record (after its number and length).
inline std::string content(int32_t type, const Record& r, const Options& o = {}) {
  Bytes c;
  c.le(type);
  if (type == 0) return c.data;
  const bool m = has_m(type) && (!has_z(type) || o.z_with_m);
  if (is_point(type)) {
    const Point p = r.points.empty() ? Point{} : r.points[0];
    c.le(p.x).le(p.y);
    if (has_z(type)) c.le(p.z);
    if (m) c.le(p.m);
    return c.data;
  }
  auto range = [&](double Point::*axis) {
    double lo = 0, hi = 0;
    if (!r.points.empty()) {
      lo = hi = r.points[0].*axis;
      for (const Point& p : r.points) lo = std::min(lo, p.*axis), hi = std::max(hi, p.*axis);
    }
    c.le(lo).le(hi);
  };
  double box[4] = {0, 0, 0, 0};
  if (!r.points.empty()) {
    box[0] = box[2] = r.points[0].x;
    box[1] = box[3] = r.points[0].y;
  }
  for (const Point& p : r.points) {
    box[0] = std::min(box[0], p.x), box[1] = std::min(box[1], p.y);
    box[2] = std::max(box[2], p.x), box[3] = std::max(box[3], p.y);
  }
  for (double d : box) c.le(d);
  if (!is_multipoint(type)) c.le(int32_t(r.parts.size()));
  c.le(int32_t(r.points.size()));
  if (!is_multipoint(type))
    for (int32_t i : r.parts) c.le(i);
  if (type == 31)
    for (size_t i = 0; i < r.parts.size(); ++i) c.le(i < r.part_types.size() ? r.part_types[i] : int32_t(5));
  for (const Point& p : r.points) c.le(p.x).le(p.y);
  if (has_z(type)) {
    range(&Point::z);
    for (const Point& p : r.points) c.le(p.z);
  }
  if (m) {
    range(&Point::m);
    for (const Point& p : r.points) c.le(p.m);
  }
  return c.data;
}

// A record without parts and points is a null record.
inline int32_t record_type(int32_t type, const Record& r) {
  return r.parts.empty() && r.points.empty() ? 0 : type;
}

// The 100-byte header of the main file and of the index: the file length in
// 16-bit words and the bounds of all points.
inline std::string header(int32_t type, const std::vector<Record>& records, int32_t words) {
  double lo[4] = {0, 0, 0, 0}, hi[4] = {0, 0, 0, 0};
  bool first = true;
  for (const Record& r : records)
    for (const Point& p : r.points) {
      const double v[4] = {p.x, p.y, has_z(type) ? p.z : 0, has_m(type) ? p.m : 0};
      for (int a = 0; a < 4; ++a) {
        lo[a] = first ? v[a] : std::min(lo[a], v[a]);
        hi[a] = first ? v[a] : std::max(hi[a], v[a]);
      }
      first = false;
    }
  Bytes h;
  h.be(9994).be(0).be(0).be(0).be(0).be(0).be(words).le(int32_t(1000)).le(type);
  for (double d : {lo[0], lo[1], hi[0], hi[1], lo[2], hi[2], lo[3], hi[3]}) h.le(d);
  return h.data;
}

// The main file: the header, then each record's number (from 1), content
// length in words and content.
inline std::string shp(int32_t type, const std::vector<Record>& records, const Options& o = {}) {
  Bytes body;
  int32_t n = 0;
  for (const Record& r : records) {
    const std::string c = content(record_type(type, r), r, o);
    body.be(++n).be(int32_t(c.size() / 2)).data += c;
  }
  return header(type, records, int32_t((100 + body.data.size()) / 2)) + body.data;
}

// The index: each record's offset and content length, in words.
inline std::string shx(int32_t type, const std::vector<Record>& records, const Options& o = {}) {
  Bytes body;
  int32_t offset = 50;
  for (const Record& r : records) {
    const int32_t words = int32_t(content(record_type(type, r), r, o).size() / 2);
    body.be(offset).be(words);
    offset += 4 + words;
  }
  return header(type, records, int32_t(50 + 4 * records.size())) + body.data;
}

// A dBASE III table: fields of type C (text, left-aligned) or N (numbers,
// right-aligned), every value padded with blanks to its field's length.
struct Field {
  std::string name;  // at most 11 characters
  char type = 'C';
  uint8_t length = 10, decimals = 0;
};

inline std::string dbf(const std::vector<Field>& fields, const std::vector<std::vector<std::string>>& rows) {
  Bytes t;
  uint16_t record_length = 1;
  for (const Field& f : fields) record_length = uint16_t(record_length + f.length);
  t.le(uint8_t(3)).le(uint8_t(126)).le(uint8_t(12)).le(uint8_t(15));  // version 3, last changed 2026-12-15
  t.le(uint32_t(rows.size())).le(uint16_t(32 + 32 * fields.size() + 1)).le(record_length);
  t.data.append(20, '\0');
  for (const Field& f : fields) {
    std::string name = f.name;
    name.resize(11, '\0');
    t.data += name;
    t.le(f.type).le(uint32_t(0)).le(f.length).le(f.decimals);
    t.data.append(14, '\0');
  }
  t.data += '\r';
  for (const auto& row : rows) {
    t.data += ' ';  // not deleted
    for (size_t i = 0; i < fields.size(); ++i) {
      std::string v = i < row.size() ? row[i] : "";
      v.resize(std::min(v.size(), size_t(fields[i].length)));
      const std::string pad(fields[i].length - v.size(), ' ');
      t.data += fields[i].type == 'C' ? v + pad : pad + v;
    }
  }
  t.data += '\x1a';
  return t.data;
}

// Writes `path` (a .shp), its .shx and, with fields, its .dbf; returns the
// path of the .shp.
inline std::string write(const std::filesystem::path& path, int32_t type, const std::vector<Record>& records,
                         const std::vector<Field>& fields = {},
                         const std::vector<std::vector<std::string>>& rows = {}, const Options& o = {}) {
  std::filesystem::path p = path;
  testkit::writeFile(p, shp(type, records, o));
  testkit::writeFile(p.replace_extension(".shx"), shx(type, records, o));
  if (!fields.empty()) testkit::writeFile(p.replace_extension(".dbf"), dbf(fields, rows));
  return path.string();
}

}  // namespace shapes
