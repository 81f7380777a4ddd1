// The common part of the writers that need whole polylines (shapefile, KML):
// streamed segments are joined into groups, and a group is written as one
// polyline the moment its last vertex becomes final.
#pragma once

#include <vector>

#include "IndexTable.h"
#include "RecordPool.h"
#include "SLwriter.h"

namespace ostvale {

struct ShapeVertex {
  ShapeVertex* parent;         // group link; null for the group's root
  ShapeVertex* neighbours[2];  // adjacent vertices along the polyline
  int32_t index;               // output vertex index
  int32_t segments;            // root only: segments of the group
  int32_t open_count;          // root only: vertices of the group not yet final
  uint32_t visit;              // marks the vertices of one walk
  Float3 pos;
};

class SLwriter_groups : public SLwriter {
 public:
  using SLwriter::write_line;
  using SLwriter::write_vertex;
  void write_vertex(const float v[3]) override;
  void write_line(const int32_t idx[2], const bool fin[2]) override;
  void finalize_vertex(int32_t index) override;
  void finalize_cell(int32_t index) override;

 protected:
  SLwriter_groups();
  // Writes one polyline: its points in order; a ring repeats its first point at the end.
  virtual void write_points(const std::vector<const ShapeVertex*>& points, bool ring) = 0;
  // Finalises every vertex still open, in table order, writing the remaining groups.
  void flush_open_vertices();
  // The true position of a vertex: its coordinates plus offset_d.
  Double3 true_position(const ShapeVertex& v) const;

 private:
  ShapeVertex* find_root(ShapeVertex* v);
  void finalize(ShapeVertex* v);
  void write_polyline(ShapeVertex* root);
  ShapeVertex* lookup(int32_t index);
  // Reports a vertex index that is not in the table and ends the run.
  [[noreturn]] void missing(int32_t index) const;

  RecordPool<ShapeVertex> pool;
  IndexTable<ShapeVertex> table;
  uint32_t walk = 0;
  std::vector<const ShapeVertex*> points;
};

}  // namespace ostvale
