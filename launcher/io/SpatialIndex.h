// A point file's spatial index: the cell quadtree and the point-number
// intervals of each cell, read from the index file beside the point file or
// from the same bytes inside a LAS file. For an area it selects the touched
// cells and lets the reader seek from interval to interval.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "CellIntervals.h"
#include "CellQuadtree.h"

class ByteInput;
class MessageSink;
class PointReader;

class SpatialIndex {
 public:
  uint32_t start = 0;          // first point number of the current interval
  uint32_t end = 0;            // its last point number (inclusive)
  uint32_t point_count = 0;    // points listed for the cells of the last query
  uint32_t covered_count = 0;  // point numbers the merged intervals cover
  uint32_t cell_count = 0;     // cells the last query touched

  SpatialIndex() = default;
  SpatialIndex(const SpatialIndex&) = delete;
  SpatialIndex& operator=(const SpatialIndex&) = delete;

  // The index file name of a point file: ".las"/".laz" anywhere in the name
  // turn its last character into 'x' (upper-case forms into 'X'), any other
  // name gets "lax" for its last three characters. Empty when too short.
  static std::string index_file_name(const char* point_file_name);

  // Reads the index beside a point file; false, silently, when there is
  // none, and after a message naming the file when it is damaged.
  bool read_beside(const char* point_file_name);
  bool read_file(FILE* file);
  // Reads an index from the stream's current position.
  bool read(ByteInput& stream);

  // Select the cells that meet the area; false when no interval results.
  bool query_tile(float ll_x, float ll_y, float size);
  bool query_circle(double centre_x, double centre_y, double radius);
  bool query_rectangle(double min_x, double min_y, double max_x, double max_y);

  bool next_interval();
  // Called before each point of an indexed read: seeks the reader to the
  // next interval when the current one is done; false when nothing is left.
  bool seek_next(PointReader& reader);

  CellIntervals* get_intervals() const { return intervals_.get(); }
  CellQuadtree* get_quadtree() const { return quadtree_.get(); }

  void set_message_sink(MessageSink* sink) { sink_ = sink; }

 private:
  bool has_cells() const;
  bool select_cells(uint32_t touched);

  std::unique_ptr<CellQuadtree> quadtree_;
  std::unique_ptr<CellIntervals> intervals_;
  bool have_interval_ = false;
  int64_t last_position_ = -1;  // the reader's point count at the last seek_next
  MessageSink* sink_ = nullptr;
};
