// Polylines drawn over the map: read point by point from a shapefile of
// polylines or polygons, or from a text file of x, y[, z] lines in which
// polylines are separated by lines that hold no point.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DbfTable.h"

class OverlayReader {
 public:
  virtual ~OverlayReader() = default;
  // Starts again from the first point.
  virtual bool rewind() = 0;
  // The next point in `point`, with the two flags; false at the end or on an error.
  virtual bool next_point() = 0;
  virtual void close() = 0;
  // Polygons are drawn closed, polylines open.
  virtual bool closed_rings() const { return false; }

  bool starts_polyline = false;
  bool ends_polyline = false;
  double point[3] = {};
  double bb_min[3] = {}, bb_max[3] = {};
};

class OverlayReader_shp : public OverlayReader {
 public:
  ~OverlayReader_shp() override { close(); }
  bool open(const char* name, bool with_attributes);
  bool rewind() override;
  bool next_point() override;
  void close() override;
  bool closed_rings() const override { return shape_type % 10 == 5; }

  int32_t shape_type = 0;
  std::unique_ptr<DbfTable> attributes;
  // Standard input is read whole into memory (a pipe cannot go back for a
  // redraw); more than this many bytes is refused.
  int64_t stdin_limit = int64_t(256) << 20;

 private:
  bool read_header();
  bool read_record();
  bool read_standard_input();
  std::FILE* file_ = nullptr;   // over stdin_bytes_ when opened without a name
  int64_t file_size_ = -1;      // -1 where unknown (a pipe or device by name)
  std::string stdin_bytes_;
  int coordinates_ = 2;
  int32_t records_read_ = 0;
  int32_t part_count_ = -1, current_part_ = -1, point_count_ = -1, current_point_ = -1;
  std::vector<int32_t> part_starts_;
  std::vector<double> points_;
};

class OverlayReader_txt : public OverlayReader {
 public:
  ~OverlayReader_txt() override { close(); }
  bool open(const char* name);
  bool rewind() override;
  bool next_point() override;
  void close() override;

 private:
  bool read_line();
  std::FILE* file_ = nullptr;
  std::string line_;
  bool at_end_ = false;
};
