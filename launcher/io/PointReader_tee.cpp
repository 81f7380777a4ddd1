/*
 * Starts the uncompressed LAS copy on standard output under the inner reader's header; when that
 * fails, the writer is left null.
 */
#include "PointReader_tee.h"

#include <cstdio>

#include "Messages.h"
#include "PointWriter_las.h"

bool PointReader_tee::open_output() {
  delete writer;
  writer = new PointWriter_las();
  writer->set_message_sink(sink_);
  if (!writer->open_stdio(stdout, &header, 0, 0, 50000)) {
    delete writer;
    writer = nullptr;
    report_error(sink_, "cannot write the points to standard output");
    return false;
  }
  return true;
}
