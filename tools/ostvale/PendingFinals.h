// What the streaming formats share: their vertex references and the
// finalisations carried by the element just read.
#pragma once

#include <cstdint>

#include "SLreader.h"

namespace ostvale {

// A vertex reference of a line or finalisation: a positive value is a 1-based
// index; a negative one counts back from the vertices read so far (-1 the
// last) and marks the line as that vertex's last.
inline int32_t stream_index(int32_t value, int32_t v_count, bool* final) {
  *final = value < 0;
  return value < 0 ? value + v_count : value - 1;
}

// The reference a writer stores for index: the inverse of stream_index.
inline int32_t stream_reference(int32_t index, int32_t v_count, bool final) {
  return final ? index - v_count : index + 1;
}

// The finalisations of the element just read (at most two), handed out one
// by one by read_element_split.
struct PendingFinals {
  int32_t index[2];
  int count = 0, pos = 0;

  void clear() { count = pos = 0; }
  void add(int32_t i) {
    if (count < 2) index[count++] = i;
  }
  bool empty() const { return pos >= count; }
  int32_t next() { return index[pos++]; }
};

// The base of the .sla and .slb readers: the bookkeeping of the elements
// both formats share and the finalisations they carry.
class SLreader_streamed : public SLreader {
 public:
  int read_element_split() override {
    if (pending.empty()) return read_element();
    f_idx = pending.next();
    return SL_FINALIZED_VERTEX;
  }

 protected:
  // Counts the vertex in v_pos; a post-order stream finalises it at once.
  int took_vertex() {
    v_idx = v_count++;
    if (post_order) pending.add(v_idx);
    return SL_VERTEX;
  }
  // Counts a line and decodes its two vertex references.
  int took_line(const int32_t refs[2]) {
    l_count++;
    for (int i = 0; i < 2; i++) {
      l_idx[i] = stream_index(refs[i], v_count, &l_fin[i]);
      if (l_fin[i]) pending.add(l_idx[i]);
    }
    return SL_LINE;
  }

  PendingFinals pending;
};

}  // namespace ostvale
