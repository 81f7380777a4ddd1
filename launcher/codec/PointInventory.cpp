/*
 * Counts points by return number, the extended one for extended points, and keeps their raw
 * coordinate extremes.
 */
#include "PointInventory.h"

#include "PointRecord.h"

bool PointInventory::add(const PointRecord* point) {
  point_count++;
  points_by_return[point->extended_point_type ? point->extended_return_number : point->return_number]++;
  // The first point sets both ends; otherwise the zeros the fields start with would count as
  // extremes.
  if (first) {
    max_x = min_x = point->X;
    max_y = min_y = point->Y;
    max_z = min_z = point->Z;
    first = false;
    return true;
  }
  auto widen = [](int32_t v, int32_t& low, int32_t& high) {
    if (v < low) {
      low = v;
    } else if (v > high) {
      high = v;
    }
  };
  widen(point->X, min_x, max_x);
  widen(point->Y, min_y, max_y);
  widen(point->Z, min_z, max_z);
  return true;
}
