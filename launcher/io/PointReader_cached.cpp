/*
 * Keeps a compressed LAS copy of another reader's points in memory, through hooks that the copying
 * base class declares. The output hook starts a writer on a growing array, while the other two
 * strip the inner header and dispose of the inner reader. The array belongs to this class, so the
 * writer must leave it alone.
 */
#include "PointReader_cached.h"

#include "ByteInput.h"
#include "ByteOutput.h"
#include "LazDescription.h"
#include "Messages.h"
#include "PointWriter_las.h"

PointReader_cached::~PointReader_cached() {
  close(true);
  delete input;
  delete output;
}

void PointReader_cached::release_inner_records() {
  LasFileHeader& from = inner->header;
  from.number_of_variable_length_records = 0;
  from.start_of_first_extended_variable_length_record = 0;
  from.number_of_extended_variable_length_records = 0;
  from.user_data_in_header_size = 0;
  from.offset_to_point_data = from.header_size;
}

bool PointReader_cached::open_output() {
  delete output;
  int64_t count = int64_t(header.point_count());
  // Starts at two bytes per point, so a million points ask for 2,000,000 bytes.
  output = new ByteOutput_array(2 * count);
  if (count > 0 && output->capacity() < 2 * count) {
    report_error(sink_, "no memory for a compressed copy of %lld points", static_cast<long long>(count));
    return false;
  }
  delete writer;
  writer = new PointWriter_las();
  writer->set_message_sink(sink_);
  writer->delete_stream = 0;  // the copy stays with this reader
  // Point formats 6 to 10 have only the layered compressor.
  const uint8_t format = header.point_data_format;
  const uint32_t compressor =
      format >= 6 && format <= 10 ? LazDescription::compressor_layered : LazDescription::compressor_chunked;
  if (!writer->open(output, &header, compressor, 0, 50000)) {
    delete writer;
    writer = nullptr;
    report_error(sink_, "cannot start the compressed copy of the points");
    return false;
  }
  return true;
}

void PointReader_cached::end_of_points() {
  // A second call finds inner null and does nothing.
  if (!inner) return;
  inner->close(true);
  delete inner;
  inner = nullptr;
}
