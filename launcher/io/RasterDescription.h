// The record (id 7113) that the raster readers attach to the header they
// make up, so that the grid's geometry outlives its turning into points:
// columns, rows, cell sizes and origin in an 80-byte payload.
#pragma once

#include <cstdint>

#include "PayloadRecord.h"

class LasFileHeader;
class MessageSink;

class RasterDescription : public PayloadRecord {
 public:
  static constexpr uint16_t id = 7113;
  static constexpr const char* fixed_user_id = "launcher raster";

  RasterDescription();

  uint16_t record_id() const { return id; }
  const char (&user_id() const)[16] { return user_id_; }
  int64_t payload_size() const override { return 80; }
  bool write_payload(ByteOutput& out) const override;
  bool read_payload(ByteInput& in) override;

  // Serialises the record and adds it to the header, replacing an earlier
  // one; false (nothing attached) when it cannot be serialised.
  bool attach_to(LasFileHeader& header) const;

  void set_message_sink(MessageSink* sink) { sink_ = sink; }

  uint32_t version = 1;      // the two leading words: constant 1 and 32
  uint32_t bits = 32;
  uint32_t ncols = 0;
  uint32_t nrows = 0;
  uint32_t reserved[2] = {};
  double cell_size_x = 0;
  double reserved_x = 0;
  double cell_size_y = 0;
  double reserved_y = 0;
  double origin_x = 0;
  double origin_y = 0;
  double reserved_z = 0;

 private:
  char user_id_[16] = {};
  MessageSink* sink_ = nullptr;
};
