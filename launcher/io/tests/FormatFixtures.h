// Byte writers for the fixtures of the format reader tests: every file is
// written from the layout its format publishes, independently of the
// readers.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Bytes.h"
#include "Messages.h"
#include "TestKit.h"

namespace fixtures {

using testkit::Bytes;

// Writes the bytes to a file in the folder and returns its name.
inline std::string write(const testkit::TempDir& dir, const char* name, const std::string& bytes) {
  testkit::writeFile(dir / name, bytes);
  return (dir / name).string();
}

// TerraScan binary points.
struct BinPoint {
  int32_t x, y, z;
  uint8_t class_code = 2, echo = 0;
  uint16_t line = 7, intensity = 300;
  uint32_t time = 5000;
  uint8_t rgb[4] = {10, 20, 30, 40};
};

struct BinLayout {
  int32_t version = 20020715;
  bool time = false, colour = false;
  int32_t header_size = 56, recognition = 970401, units = 100;
  double origin[3] = {0, 0, 0};
  std::string recognition_string = "CXYZ";
};

inline std::string bin_file(const BinLayout& l, const std::vector<BinPoint>& points) {
  Bytes b;
  b.le(l.header_size)
      .le(l.version)
      .le(l.recognition)
      .text(l.recognition_string.c_str(), 4)
      .le(int32_t(points.size()))
      .le(l.units);
  b.le(l.origin[0]).le(l.origin[1]).le(l.origin[2]).le(int32_t(l.time)).le(int32_t(l.colour));
  for (const BinPoint& p : points) {
    if (l.version == 20020715) {
      b.le(p.x).le(p.y).le(p.z).le(p.class_code).le(p.echo).zeros(2).le(p.line).le(p.intensity);
    } else {
      b.le(p.class_code).le(uint8_t(p.line)).le(uint16_t(p.intensity | p.echo << 14)).le(p.x).le(p.y).le(p.z);
    }
    if (l.time) b.le(p.time);
    if (l.colour) b.data.append(reinterpret_cast<const char*>(p.rgb), 4);
  }
  return b.data;
}

// QFIT records: record 1 holds a wrapped longitude, record 2 azimuth 0,
// record 3 azimuth 360000.
inline std::string qfit_file(int32_t length, bool big, int records, int32_t data_offset, int trailing = 0) {
  Bytes b;
  auto word = [&](int32_t v) { big ? b.be(v) : b.le(v); };
  // First record: the record length, then filler; the second word of the
  // second record holds the data offset.
  word(length);
  b.zeros(size_t(length - 4));
  word(0);
  word(data_offset);
  b.zeros(size_t(data_offset) - b.data.size());
  for (int i = 0; i < records; i++) {
    int32_t words[14] = {i * 1000, 70000000 + i, i == 1 ? 359500000 : 180000000 - i, 1500 + i, 0, 77,
                         i == 2 ? 0 : 270000, -45000, 1000, 0, 0x1234, 0, 0, 0};
    if (i == 3) words[6] = 360000;
    for (int w = 0; w < length / 4; w++) word(words[w]);
  }
  b.zeros(size_t(trailing));
  return b.data;
}

// Shapefiles.
struct ShpXyz {
  double x, y, z;
};

inline bool multi(int32_t type) {
  return type == 8 || type == 18 || type == 28;
}
inline bool with_z(int32_t type) {
  return type == 11 || type == 18;
}
inline bool with_m(int32_t type) {
  return type == 11 || type == 18 || type == 21 || type == 28;
}

// The content of one record (after record number and length).
inline std::string record(int32_t type, const std::vector<ShpXyz>& points) {
  Bytes c;
  c.le(type);
  if (multi(type)) c.le(0.0).le(0.0).le(1.0).le(1.0).le(int32_t(points.size()));
  for (const ShpXyz& p : points) c.le(p.x).le(p.y);
  if (with_z(type)) {
    if (multi(type)) c.le(0.0).le(1.0);
    for (const ShpXyz& p : points) c.le(p.z);
  }
  if (with_m(type)) {
    if (multi(type)) c.le(0.0).le(0.0);
    for (size_t i = 0; i < points.size(); i++) c.le(double(i));
  }
  return c.data;
}

// A shapefile of the records; header values may be damaged by the caller.
inline std::string shapefile(int32_t type, const std::vector<std::string>& contents, int32_t code = 9994,
                      int32_t version = 1000) {
  Bytes body;
  int32_t n = 1;
  for (const std::string& content : contents) body.be(n++).be(int32_t(content.size() / 2)).data += content;
  Bytes h;
  h.be(code).zeros(20).be(int32_t((100 + body.data.size()) / 2)).le(version).le(type);
  for (double v : {0.0, 0.0, 1000.0, 1000.0, -5.0, 50.0, 0.0, 0.0}) h.le(v);
  return h.data + body.data;
}

// PLANS DTM: a 3 x 4 grid at (1000, 2000), spacing 2, UTM zone 17 NAD83.
struct Dtm {
  double origin[2] = {1000, 2000};
  double spacing[2] = {2, 2};
  int32_t columns = 3, points = 4;
  int16_t fields[7] = {1, 1, 2, 2, 17, 2, 2};  // units h, v, elevation type, system, zone, datum h, v
  std::vector<double> elevations;
  std::string bytes() const {
    Bytes b;
    b.text("PLANS-PC BINARY .DTM", 21).text("test grid", 61).le(3.1f);
    b.le(origin[0]).le(origin[1]).le(0.0).le(0.0).le(0.0).le(spacing[0]).le(spacing[1]).le(columns).le(points);
    for (int16_t f : fields) b.le(f);
    b.zeros(36);
    for (double e : elevations) {
      switch (fields[2]) {
        case 0: b.le(int16_t(e)); break;
        case 1: b.le(int32_t(e)); break;
        case 2: b.le(float(e)); break;
        default: b.le(e);
      }
    }
    return b.data;
  }
};

}  // namespace fixtures
