// A record object that writes and reads its own payload through the byte
// streams, and so can be turned into a memory block and back.
#pragma once

#include <cstdint>

class ByteInput;
class ByteOutput;

class PayloadRecord {
 public:
  virtual ~PayloadRecord() = default;
  virtual int64_t payload_size() const = 0;
  virtual bool write_payload(ByteOutput& out) const = 0;
  virtual bool read_payload(ByteInput& in) = 0;

  // The payload as a new block (free with std::free), or null when writing
  // fails.
  uint8_t* payload_to_buffer() const;
  // Reads the payload from a block (null reads from an empty one).
  bool payload_from_buffer(const uint8_t* data, int64_t size);
};
