// The finalisations carried by the element just read (at most two), handed
// out one by one by read_element_split.
#pragma once

#include <cstdint>

namespace ostvale {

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
