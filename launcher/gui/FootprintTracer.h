// The outline of the area a point file covers, as far as its spatial index
// knows it: a raster of the occupied finest cells whose outer boundaries are
// traced into closed polygons, one per call, in cell-corner coordinates. A
// point (px, py) lies at world (origin_x + px * cell_size, origin_y + py * cell_size).
#pragma once

#include <cstdint>
#include <vector>

class SpatialIndex;

class FootprintTracer {
 public:
  struct Point {
    float x, y;
  };

  // False (tracer unchanged) without an index, its intervals or its
  // quadtree; else true when the raster was made.
  bool setup(const SpatialIndex* index);
  // The raster itself: bit x + cells_x * y is cell (x, y).
  bool setup_raster(double origin_x, double origin_y, float cell_size, int32_t cells_x, int32_t cells_y,
                    std::vector<uint32_t> bits);
  bool is_occupied(int32_t x, int32_t y) const;
  // Rebuilds the boundary map; true when it is not empty.
  bool collect_edges();
  // The next outer boundary as a closed polygon (its last point repeats its
  // first), or null at the end; count gets the number of points.
  const Point* next_polygon(int32_t* count);
  // All outer boundaries, traced at once.
  std::vector<std::vector<Point>> trace_all();

  double origin_x = 0, origin_y = 0;
  float cell_size = 0;
  int32_t cells_x = 0, cells_y = 0;
  std::vector<uint32_t> occupancy;
  std::vector<Point> polygon;

 private:
  void emit(int index, int32_t x, int32_t y, bool closing);
  int32_t last_x = 0, last_y = 0, pending_x = 0, pending_y = 0;
};
