/*
 * Joins streamed segments into polylines with a union-find structure and passes each finished one
 * to write_points. A segment links its end vertices as neighbours and merges their groups, while
 * the root counts the group's segments and its vertices not yet final. When the last of these
 * becomes final, the group is walked from end to end, written, and its records go back to the
 * pool. Vertices must be written before a segment names them.
 */
#include "SLwriter_groups.h"

#include "Fatal.h"

namespace ostvale {
namespace {

// The next vertex along a polyline coming from prev (null at an end).
ShapeVertex* step(const ShapeVertex* v, const ShapeVertex* prev) {
  return v->neighbours[0] != prev ? v->neighbours[0] : v->neighbours[1];
}

}  // namespace

SLwriter_groups::SLwriter_groups() : pool(512, "malloc for vertex buffer failed\n") {}

void SLwriter_groups::write_vertex(const float v[3]) {
  ShapeVertex* s = pool.take();
  *s = ShapeVertex{nullptr, {nullptr, nullptr}, v_count, 0, 1, 0, {v[0], v[1], v[2]}};
  if (!table.insert(v_count, s)) pool.give(s);
  v_count++;
}

void SLwriter_groups::missing(int32_t index) const {
  std::fprintf(stderr, "ERROR: vertex %d is not in hash (hash_size = %d)\n", index,
               static_cast<int>(table.size()));
  fatal_exit(1);
}

ShapeVertex* SLwriter_groups::lookup(int32_t index) {
  ShapeVertex* v = table.find(index);
  if (!v) missing(index);
  return v;
}

// Follows the parent links to the root, then points every record on the way straight at it. If a
// leads to b and b to root c, a gets c as its parent, so the next search from a takes one step.
ShapeVertex* SLwriter_groups::find_root(ShapeVertex* v) {
  ShapeVertex* root = v;
  while (root->parent) root = root->parent;
  while (v != root) {
    ShapeVertex* next = v->parent;
    v->parent = root;
    v = next;
  }
  return root;
}

void SLwriter_groups::write_line(const int32_t idx[2], const bool fin[2]) {
  ShapeVertex* v[2] = {lookup(idx[0]), lookup(idx[1])};
  ShapeVertex* root = find_root(v[0]);
  ShapeVertex* other = find_root(v[1]);
  if (other != root) {
    // Counts are added for two different roots only; a segment within one group, such as the one
    // closing a ring, must not count the group twice.
    other->parent = root;
    root->segments += other->segments;
    root->open_count += other->open_count;
  }
  root->segments++;
  for (int i = 0; i < 2; i++) {
    ShapeVertex* w = v[i];
    ShapeVertex* far = v[1 - i];
    if (!w->neighbours[0]) {
      w->neighbours[0] = far;
    } else if (!w->neighbours[1]) {
      w->neighbours[1] = far;
    } else {
      std::fprintf(stderr, "WARNING: vertex %d has already two line segments\n", w->index);
    }
  }
  for (int i = 0; i < 2; i++) {
    // With equal indices the second remove finds nothing, so the vertex counts as final once. Two
    // fresh vertices that are both final start with open_count 2: the first lowers it to 1, the
    // second writes the group.
    if (!fin[i] || !table.remove(idx[i])) continue;
    if (root->open_count == 1) {
      write_polyline(root);
    } else {
      root->open_count--;
    }
  }
  l_count++;
}

void SLwriter_groups::finalize(ShapeVertex* v) {
  ShapeVertex* root = find_root(v);
  if (root->open_count > 1) {
    root->open_count--;
  } else if (root->segments > 0) {
    write_polyline(root);
  } else {
    // A vertex that no segment uses goes back to the pool without output.
    pool.give(root);
  }
}

void SLwriter_groups::finalize_vertex(int32_t index) {
  ShapeVertex* v = table.remove(index);
  if (!v) missing(index);
  finalize(v);
}

void SLwriter_groups::finalize_cell(int32_t) {
  std::fputs("WARNING: finalize_cell not implemented\n", stderr);
}

void SLwriter_groups::flush_open_vertices() {
  while (ShapeVertex* v = table.remove_first()) finalize(v);
}

Double3 SLwriter_groups::true_position(const ShapeVertex& v) const {
  Double3 p;
  for (int i = 0; i < 3; i++) p[i] = v.pos[i] + (offset_d ? (*offset_d)[i] : 0.0);
  return p;
}

void SLwriter_groups::write_polyline(ShapeVertex* root) {
  if (root->segments == 0) return;
  // Find where to start: an end of an open polyline, or the root of a ring.
  uint32_t mark = ++walk;
  root->visit = mark;
  ShapeVertex *prev = nullptr, *cur = root, *start = nullptr;
  bool ring = false;
  while (!start) {
    // An end has no second neighbour. With root B in A-B-C the walk goes to B's first neighbour
    // and stops there, as both A and C are ends.
    if (!cur->neighbours[1]) {
      start = cur;
      break;
    }
    ShapeVertex* next = step(cur, prev);
    if (next->visit == mark) {
      ring = true;
      start = root;
      break;
    }
    next->visit = mark;
    prev = cur;
    cur = next;
  }
  // A new mark makes those of the first walk stale without clearing them.
  mark = ++walk;
  points.clear();
  points.push_back(start);
  start->visit = mark;
  prev = start;
  cur = ring ? start->neighbours[0] : step(start, nullptr);
  while (cur && cur->visit != mark) {
    points.push_back(cur);
    cur->visit = mark;
    ShapeVertex* next = step(cur, prev);
    prev = cur;
    cur = next;
  }
  if (ring) points.push_back(start);
  write_points(points, ring);
  // The repeated first point of a ring is the same record and must be given back only once.
  for (size_t i = 0; i < points.size() - (ring ? 1 : 0); i++) pool.give(const_cast<ShapeVertex*>(points[i]));
}

}  // namespace ostvale
