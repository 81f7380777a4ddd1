// What the streaming formats share: their vertex references and the
// finalisations carried by the element just read.
#pragma once

#include <cstdint>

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

}  // namespace ostvale
