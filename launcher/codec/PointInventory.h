// Counts the points a writer has written, by return number, and tracks the
// raw coordinate extremes so that the header can be completed.
#pragma once

#include <cstdint>

#include "PointRecord.h"

class PointInventory {
 public:
  int64_t point_count = 0;
  int64_t points_by_return[16] = {};
  int32_t max_x = 0, min_x = 0, max_y = 0, min_y = 0, max_z = 0, min_z = 0;
  bool first = true;

  bool add(const PointRecord* point);
};
