// The stored reader: passes the inner reader's points on and keeps a
// compressed copy of them in a growing memory buffer until it is deleted.
#pragma once

#include "PointCopyingReader.h"

class ByteInput;
class ByteOutput_array;

class PointReader_cached : public PointCopyingReader {
 public:
  ~PointReader_cached() override;

  ByteInput* input = nullptr;          // owned; not set by the library
  ByteOutput_array* output = nullptr;  // owned: the compressed copy

 protected:
  bool open_output() override;
  void end_of_points() override;
  void release_inner_records() override;
};
