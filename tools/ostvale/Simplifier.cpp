/*
 * Thins polylines while they stream through. Incoming elements become linked vertex and line
 * records; once a vertex is final, finish_vertex either drops it and merges its two segments, or
 * keeps it. A segment is written when both its ends are settled, preceded by those of its vertices
 * not yet written, which are numbered in output order. Records belong to the two pools and must be
 * unlinked before they are given back.
 */
#include "Simplifier.h"

#include <algorithm>
#include <cmath>

#include "Fatal.h"

namespace ostvale {

Simplifier::Simplifier(SLwriter& w, float length_sq, float area)
    : writer(w),
      min_length_sq(length_sq),
      min_area(area),
      vertices(512, "malloc for vertex buffer failed\n"),
      lines(512, "malloc for line buffer failed\n") {}

bool Simplifier::run(SLreader& reader) {
  bool ok = true;
  for (;;) {
    int r = reader.read_element();
    if (r == SL_END) break;
    if (r == SL_VERTEX) {
      add_vertex(reader.v_idx, reader.v_pos);
    } else if (r == SL_LINE) {
      add_line(reader.l_idx, reader.l_fin);
    } else if (r == SL_FINALIZED_VERTEX) {
      VertexRecord* v = vertex_table.remove(reader.f_idx);
      if (!v) {
        std::fprintf(stderr, "FATAL ERROR: vertex %d not in hash\n", reader.f_idx);
        fatal_exit(1);
      }
      finish_vertex(v);
    } else if (r < 0) {
      // An error is remembered for the result, but reading goes on until SL_END.
      ok = false;
    }
  }
  while (VertexRecord* v = vertex_table.remove_first()) finish_vertex(v);
  return ok;
}

void Simplifier::add_vertex(int32_t index, const Float3& pos) {
  VertexRecord* v = vertices.take();
  *v = VertexRecord{0, {nullptr, nullptr}, -1, pos};
  if (!vertex_table.insert(index, v)) vertices.give(v);
}

void Simplifier::add_line(const int32_t idx[2], const bool fin[2]) {
  VertexRecord* v[2];
  for (int i = 0; i < 2; i++) {
    v[i] = vertex_table.find(idx[i]);
    if (!v[i]) {
      std::fputs("FATAL ERROR: vertex not in hash\n", stderr);
      fatal_exit(1);
    }
  }
  LineRecord* line = lines.take();
  *line = LineRecord{{v[0], v[1]}, false};
  // Both ends are attached before either is settled, because settling looks at all segments of a
  // vertex.
  for (int i = 0; i < 2; i++) attach(v[i], line, idx[i]);
  // A vertex is settled once, also when both ends of the segment name it.
  for (int i = 0; i < 2; i++)
    if (fin[i])
      if (VertexRecord* done = vertex_table.remove(idx[i])) finish_vertex(done);
}

// The first two segments sit in the record itself, later ones in more_lines. extra_uses stays 0 up
// to two segments, becomes 3 at the third and then counts on.
void Simplifier::attach(VertexRecord* v, LineRecord* line, int32_t index) {
  if (v->extra_uses != 0) {
    v->extra_uses++;
    std::fprintf(stderr, "WARNING: vertex %d is used by %d line segments. not supported yet.\n", index,
                 v->extra_uses);
    more_lines[v].push_back(line);
  } else if (!v->lines[0]) {
    v->lines[0] = line;
  } else if (!v->lines[1]) {
    v->lines[1] = line;
  } else {
    v->extra_uses = 3;
    std::fprintf(stderr, "WARNING: vertex %d is used by the third line segment. not supported yet.\n", index);
    more_lines[v].push_back(line);
  }
}

size_t Simplifier::line_count(const VertexRecord* v) const {
  size_t n = (v->lines[0] ? 1 : 0) + (v->lines[1] ? 1 : 0);
  if (v->extra_uses) {
    auto it = more_lines.find(v);
    if (it != more_lines.end()) n += it->second.size();
  }
  return n;
}

void Simplifier::remove_line(VertexRecord* v, LineRecord* line) {
  auto more = v->extra_uses ? more_lines.find(v) : more_lines.end();
  auto take_more = [&]() -> LineRecord* {
    if (more == more_lines.end()) return nullptr;
    LineRecord* next = more->second.front();
    more->second.erase(more->second.begin());
    return next;
  };
  if (v->lines[0] == line) {
    v->lines[0] = v->lines[1];
    // The free slot is refilled from more_lines, so the list holds segments only while both slots
    // are taken.
    v->lines[1] = take_more();
  } else if (v->lines[1] == line) {
    v->lines[1] = take_more();
  } else if (more != more_lines.end()) {
    auto& list = more->second;
    list.erase(std::find(list.begin(), list.end(), line));
  }
  if (more != more_lines.end() && more->second.empty()) more_lines.erase(more);
}

void Simplifier::replace_line(VertexRecord* v, LineRecord* from, LineRecord* to) {
  if (v->lines[0] == from) {
    v->lines[0] = to;
  } else if (v->lines[1] == from) {
    v->lines[1] = to;
  } else if (v->extra_uses) {
    auto it = more_lines.find(v);
    if (it != more_lines.end()) std::replace(it->second.begin(), it->second.end(), from, to);
  }
}

void Simplifier::free_vertex(VertexRecord* v) {
  // The map is keyed by address, and a later vertex may be given the same record.
  if (v->extra_uses) more_lines.erase(v);
  vertices.give(v);
}

void Simplifier::finish_vertex(VertexRecord* v) {
  if (v->extra_uses && more_lines.count(v)) {
    // A vertex shared by three or more segments is a junction: it is kept,
    // and each of its segments is written once its other end is settled.
    std::vector<LineRecord*> all = more_lines[v];
    // Works on a copy, since writing a segment changes the list and may free the vertex.
    all.insert(all.begin(), {v->lines[0], v->lines[1]});
    for (LineRecord* line : all) end_line(line);
    return;
  }
  if (!v->lines[1]) {
    if (v->lines[0]) {
      end_line(v->lines[0]);
    } else {
      free_vertex(v);  // no segment uses it: it is never written
    }
    return;
  }
  // Turns both segments so that v[0] is this vertex and v[1] the far end, as removable and
  // merge_lines expect.
  for (LineRecord* line : v->lines)
    if (line->v[0] != v) std::swap(line->v[0], line->v[1]);
  LineRecord* a = v->lines[0];
  LineRecord* b = v->lines[1];
  // A segment from the vertex to itself is never merged away: merging it
  // with itself would free it twice.
  if (a != b && removable(v, a, b)) {
    merge_lines(v, a, b);
  } else {
    end_line(a);
    end_line(b);
  }
}

// Height is ignored, and a limit of 0 switches its test off. One short side is enough to drop the
// vertex. The area is that of the parallelogram, twice the triangle: sides (4, 0) and (0, 1) give
// 4.
bool Simplifier::removable(VertexRecord* v, LineRecord* a, LineRecord* b) const {
  const Float3& o = v->pos;
  const Float3& p = a->v[1]->pos;
  const Float3& q = b->v[1]->pos;
  if (min_length_sq != 0) {
    auto length_sq = [&o](const Float3& e) {
      return (e[0] - o[0]) * (e[0] - o[0]) + (e[1] - o[1]) * (e[1] - o[1]);
    };
    if (length_sq(p) < min_length_sq || length_sq(q) < min_length_sq) return true;
  }
  if (min_area != 0) {
    float area = std::fabs((p[0] - o[0]) * (q[1] - o[1]) - (p[1] - o[1]) * (q[0] - o[0]));
    if (area < min_area) return true;
  }
  return false;
}

// Segment b takes over the far end p of a, and a goes away together with v. If p was already
// settled, that is passed on to b, which is then marked, or written if its other end is settled
// too. When both far ends are the same vertex, b becomes a segment from it to itself.
void Simplifier::merge_lines(VertexRecord* v, LineRecord* a, LineRecord* b) {
  VertexRecord* p = a->v[1];
  b->v[0] = p;
  replace_line(p, a, b);
  bool a_done = a->done;
  lines.give(a);
  free_vertex(v);
  if (a_done) end_line(b);
}

// Called once per settled end: the first call marks the segment, the second writes it. A segment
// from a vertex to itself gets both calls from that vertex.
void Simplifier::end_line(LineRecord* line) {
  if (line->done) {
    emit_line(line);
  } else {
    line->done = true;
  }
}

void Simplifier::emit_line(LineRecord* line) {
  int32_t idx[2];
  bool fin[2];
  for (int i = 0; i < 2; i++) {
    VertexRecord* w = line->v[i];
    if (w->out_index == -1) {
      // Read before write_vertex raises the count, so it is the index this vertex receives.
      w->out_index = writer.v_count;
      writer.write_vertex(w->pos.data());
    }
    idx[i] = w->out_index;
    // Settled ends get no further segments, so a count of 1 means this is the last use.
    fin[i] = line_count(w) <= 1;
    if (fin[i]) {
      free_vertex(w);
    } else {
      remove_line(w, line);
    }
  }
  // The record can go first, as write_line needs only the copied indices and flags.
  lines.give(line);
  writer.write_line(idx, fin);
}

}  // namespace ostvale
