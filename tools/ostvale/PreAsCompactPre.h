// Re-orders a pre-order stream (vertices possibly long before their lines)
// into compact order: each vertex comes right before the first line that
// uses it, and each line carries the final flag of every endpoint for which
// it is the last line.
#pragma once

#include <memory>

#include "IndexTable.h"
#include "IndexedQueue.h"
#include "RecordPool.h"
#include "SLreader.h"

namespace ostvale {

struct FilterLine;

struct FilterVertex {
  Float3 pos;
  int32_t out_index;      // -1 until delivered
  FilterLine* last_line;  // the latest line that uses the vertex
  int32_t pending;        // lines that use it and are not delivered yet
  bool closed;            // no later line uses it
};

struct FilterLine {
  uint32_t slot;  // queue slot
  FilterVertex* v[2];
  int32_t resolved;  // endpoints for which it is known whether this line is their last
};

class PreAsCompactPre : public SLreader {
 public:
  PreAsCompactPre();
  ~PreAsCompactPre() override;
  // Takes over inner (also when the open fails); false for a missing or post-order inner reader.
  bool open(std::unique_ptr<SLreader> inner, bool keep_order);
  int read_element() override;
  int read_element_split() override;
  void close(bool close_file = true) override;
  void abandon() override;

 private:
  int pull();
  int fetch();
  void resolve(FilterLine* line);
  void make_ready(FilterLine* line);

  std::unique_ptr<SLreader> inner;
  bool keep_order = false;
  std::unique_ptr<IndexTable<FilterVertex>> table;
  std::unique_ptr<IndexedQueue<FilterLine>> waiting, ready;
  RecordPool<FilterVertex> vertex_pool;
  RecordPool<FilterLine> line_pool;

  // the line being delivered
  Float3 positions[2];
  int new_list[2], new_count = 0, new_pos = 0;
  bool line_due = false;
  int fin_list[2], fin_count = 0, fin_pos = 0;
};

}  // namespace ostvale
