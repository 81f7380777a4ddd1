// Reads the .slb streaming lines binary format, in either byte order.
#pragma once

#include "PendingFinals.h"

namespace ostvale {

class SLreader_slb : public SLreader_streamed {
 public:
  bool open(FILE* stream);
  int read_element() override;
  void close(bool close_file = true) override;

 private:
  bool read_bytes(void* data, size_t size);
  bool read_int(int32_t* value);
  void read_block();
  int end_of_stream();

  bool big_endian = false;
  uint32_t mask = 0;
  int32_t words[96];
  int count = 0, pos = 0;
  bool truncated = false;  // the input ended inside an element or without its last block
  bool ended = false;
};

}  // namespace ostvale
