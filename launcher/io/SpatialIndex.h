// What a point reader asks of a spatial index: the cells of an area, and
// moving the reader on to the next point of those cells.
#pragma once

class PointReader;

class SpatialIndex {
 public:
  virtual ~SpatialIndex() = default;
  // Select the cells that meet the area; false when none do.
  virtual bool query_tile(float ll_x, float ll_y, float size) = 0;
  virtual bool query_circle(double centre_x, double centre_y, double radius) = 0;
  virtual bool query_rectangle(double min_x, double min_y, double max_x, double max_y) = 0;
  // Seeks the reader to the next point of the selected cells; false when
  // there is none left.
  virtual bool seek_next(PointReader& reader) = 0;
};
