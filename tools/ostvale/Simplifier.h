// The streaming simplifier: a vertex is judged as soon as the input says
// that no further segment will use it; it is removed when an adjoining
// segment is too short or its bump too flat, and its two segments merge.
#pragma once

#include <unordered_map>
#include <vector>

#include "IndexTable.h"
#include "RecordPool.h"
#include "SLreader.h"
#include "SLwriter.h"

namespace ostvale {

struct LineRecord;

struct VertexRecord {
  int32_t extra_uses;  // 0, or the number of segments once a third one arrived
  LineRecord* lines[2];
  int32_t out_index;  // -1 until written
  Float3 pos;
};

struct LineRecord {
  VertexRecord* v[2];
  bool done;  // one end is settled
};

class Simplifier {
 public:
  // min_length_sq or min_area 0 switches that test off.
  Simplifier(SLwriter& writer, float min_length_sq, float min_area);

  // Streams every element of reader through to the writer, then settles the
  // vertices left open. False when the reader reported an error on the way.
  bool run(SLreader& reader);

 private:
  void add_vertex(int32_t index, const Float3& pos);
  void add_line(const int32_t idx[2], const bool fin[2]);
  void attach(VertexRecord* v, LineRecord* line, int32_t index);
  void finish_vertex(VertexRecord* v);
  bool removable(VertexRecord* v, LineRecord* a, LineRecord* b) const;
  void merge_lines(VertexRecord* v, LineRecord* a, LineRecord* b);
  void end_line(LineRecord* line);
  void emit_line(LineRecord* line);

  // Segments of a vertex beyond its two slots (a vertex shared by three or more).
  size_t line_count(const VertexRecord* v) const;
  void remove_line(VertexRecord* v, LineRecord* line);
  void replace_line(VertexRecord* v, LineRecord* from, LineRecord* to);
  void free_vertex(VertexRecord* v);

  SLwriter& writer;
  const float min_length_sq, min_area;
  IndexTable<VertexRecord> vertex_table;
  RecordPool<VertexRecord> vertices;
  RecordPool<LineRecord> lines;
  std::unordered_map<const VertexRecord*, std::vector<LineRecord*>> more_lines;
};

}  // namespace ostvale
