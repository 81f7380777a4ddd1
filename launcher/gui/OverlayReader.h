// Polylines drawn over the map: read point by point from a shapefile of
// polylines or polygons, or from a text file of x, y[, z] lines in which
// polylines are separated by lines that hold no point. The file is read
// whole into memory when it is opened (at most size_limit bytes); every
// rewind and redraw reads from there, never from the disk again.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DbfTable.h"

class MessageSink;

// Reads a whole file named as an overlay (or as the marker file) into
// `bytes`, at most `limit` bytes. It is opened as every input is
// (InputFile.h): a FIFO, a device or this program's own output is refused at
// once, and a file is read up to the size it had when opened. False after a
// message to the sink (null: standard error).
bool read_overlay_file(const char* name, int64_t limit, std::string& bytes, MessageSink* sink);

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
  // Where messages go (null: standard error), and the largest file read.
  MessageSink* sink = nullptr;
  int64_t size_limit = int64_t(256) << 20;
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

 private:
  bool read_header();
  bool read_record();
  bool read_standard_input();
  std::FILE* file_ = nullptr;   // over bytes_
  int64_t file_size_ = -1;
  std::string bytes_;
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
  std::FILE* file_ = nullptr;   // over bytes_
  std::string bytes_;
  std::string line_;
  bool at_end_ = false;
};
