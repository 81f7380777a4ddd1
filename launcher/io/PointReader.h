// The base of every point reader: owns the header and the point, attaches a
// point filter and a point transform, restricts reading to a tile, a circle
// or a rectangle (through a spatial index when there is one), and points
// read_point at the read routine that combines all of these. A format
// reader only supplies read_next_point.
#pragma once

#include <cstdint>

#include "LasFileHeader.h"
#include "PointRecord.h"

class ByteInput;
class InputOptionSet;
class MessageSink;
class PointFilter;
class PointTransform;
class SpatialIndex;

class PointReader {
 public:
  enum AreaKind : int32_t { area_none = 0, area_tile = 1, area_circle = 2, area_rectangle = 3 };

  LasFileHeader header;
  PointRecord point;
  int64_t npoints = 0;             // points the reader will deliver
  int64_t p_count = 0;             // points delivered so far
  double transformation[12] = {};  // 3x3 rotation row by row, then the translation

  PointReader();
  virtual ~PointReader();
  PointReader(const PointReader&) = delete;
  PointReader& operator=(const PointReader&) = delete;

  // The next point into `point`, with area, filter and transform applied;
  // false at the end of the points or on a read error.
  bool read_point() { return (this->*read_point_)(); }

  virtual int format_code() const = 0;
  virtual ByteInput* input_stream() { return nullptr; }
  virtual void set_filter(PointFilter* filter);
  virtual void set_transform(PointTransform* transform);
  virtual bool clear_area();
  // Area restrictions: set them after the filter and the transform.
  virtual bool inside_tile(float ll_x, float ll_y, float size);
  virtual bool inside_circle(double centre_x, double centre_y, double radius);
  virtual bool inside_rectangle(double min_x, double min_y, double max_x, double max_y);
  // The next read delivers point number index (0-based).
  virtual bool seek(int64_t index) = 0;
  virtual void close(bool close_stream = true) = 0;
  // The next point without area, filter or transform.
  virtual bool read_next_point() = 0;
  // Whether the file ends before the points its header counts (a copy that
  // stopped), told from its size without reading the points. `present`
  // gets how many points the file holds, or -1 when the format cannot say.
  // A format whose count comes from reading the file itself never ends early.
  virtual bool ends_early(int64_t& present) {
    present = -1;
    return false;
  }

  // Takes ownership of the index (the previous one is deleted).
  void set_index(SpatialIndex* index);
  SpatialIndex* get_index() const { return index_; }
  void set_option_set(InputOptionSet* option_set) { option_set_ = option_set; }
  InputOptionSet* get_option_set() const { return option_set_; }
  PointFilter* get_filter() const { return filter_; }
  PointTransform* get_transform() const { return transform_; }
  int32_t area_kind() const { return area_kind_; }
  // Whether a point lies inside the area set (always without one).
  bool inside_area(const PointRecord& p) const;

  // Where this reader's messages go (null: standard error).
  void set_message_sink(MessageSink* sink) { sink_ = sink; }
  MessageSink* message_sink() const { return sink_; }

 protected:
  MessageSink* sink_ = nullptr;
  // What the area setters keep, without choosing a read routine (for readers
  // that hand the area on): the area and the header's bounds before it.
  void store_tile(float ll_x, float ll_y, float size);
  void store_circle(double centre_x, double centre_y, double radius);
  void store_rectangle(double min_x, double min_y, double max_x, double max_y);

 private:
  using Routine = bool (PointReader::*)();

  void choose_routines();
  void save_bounds();
  bool area_outside_saved_bounds() const;
  void install_inner(Routine routine);

  bool read_plain() { return read_next_point(); }
  bool read_nothing() { return false; }
  bool read_filtered();
  bool read_transformed();
  bool read_filtered_transformed();
  // The area routines: the next point inside the area, read in file order
  // or through the index's cells (one routine per test, the test inlined).
  using Test = bool (PointReader::*)(const PointRecord&) const;
  template <Test inside>
  bool read_inside();
  template <Test inside>
  bool read_inside_indexed();
  bool inside_tile_xy(const PointRecord& p) const;
  bool inside_circle_xy(const PointRecord& p) const;
  bool inside_rectangle_xy(const PointRecord& p) const;

  SpatialIndex* index_ = nullptr;
  PointFilter* filter_ = nullptr;
  PointTransform* transform_ = nullptr;
  InputOptionSet* option_set_ = nullptr;
  int32_t area_kind_ = area_none;
  float tile_[5] = {};           // ll x, ll y, size, upper x, upper y
  double circle_[4] = {};        // centre x, centre y, radius, radius squared
  double rectangle_[4] = {};     // min x, min y, max x, max y
  double saved_bounds_[4] = {};  // min x, min y, max x, max y
  Routine read_point_;
  Routine read_underlying_ = nullptr;
};

inline bool PointReader::inside_tile_xy(const PointRecord& p) const {
  double x = p.get_x(), y = p.get_y();
  return tile_[0] <= x && x < tile_[3] && tile_[1] <= y && y < tile_[4];
}

inline bool PointReader::inside_circle_xy(const PointRecord& p) const {
  double dx = circle_[0] - p.get_x(), dy = circle_[1] - p.get_y();
  return dx * dx + dy * dy < circle_[3];
}

inline bool PointReader::inside_rectangle_xy(const PointRecord& p) const {
  double x = p.get_x(), y = p.get_y();
  return rectangle_[0] <= x && x < rectangle_[2] && rectangle_[1] <= y && y < rectangle_[3];
}

inline bool PointReader::inside_area(const PointRecord& p) const {
  switch (area_kind_) {
    case area_tile: return inside_tile_xy(p);
    case area_circle: return inside_circle_xy(p);
    case area_rectangle: return inside_rectangle_xy(p);
    default: return true;
  }
}
