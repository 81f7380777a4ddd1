/*
 * Runs a record's own write_payload and read_payload over in-memory byte streams, turning
 * EndOfData on a short block into a false result.
 */
#include "PayloadRecord.h"

#include "ByteInput.h"
#include "ByteOutput.h"

uint8_t* PayloadRecord::payload_to_buffer() const {
  ByteOutput_array out(payload_size());
  if (!write_payload(out)) return nullptr;
  return out.take_buffer();
}

bool PayloadRecord::payload_from_buffer(const uint8_t* data, int64_t size) {
  ByteInput_array in(data, size);
  try {
    return read_payload(in);
  } catch (const EndOfData&) {
    return false;
  }
}
