// The pipe-on reader: passes the inner reader's points on and writes an
// uncompressed LAS copy of them to standard output, so that another
// program can read them from a pipe meanwhile.
#pragma once

#include "PointCopyingReader.h"

class PointReader_tee : public PointCopyingReader {
 protected:
  bool open_output() override;
};
