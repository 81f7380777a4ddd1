// Writer of LAS files and streams and of their compressed form: header,
// records (plus the compression description and the tool's tiling and
// counts-and-bounds records), user data, points, and at the end the
// extended records and the counts that are only known then.
#pragma once

#include <cstdint>
#include <cstdio>

#include "LasFileHeader.h"
#include "PointInventory.h"
#include "PointWriter.h"

class ByteOutput;
class LazDescription;
class MessageSink;
class PointRecordEncoder;
struct LazItem;

class PointWriter_las : public PointWriter {
 public:
  PointWriter_las();
  ~PointWriter_las() override;
  PointWriter_las(const PointWriter_las&) = delete;
  PointWriter_las& operator=(const PointWriter_las&) = delete;

  // compressor: 0 plain LAS, 1 to 3 the compressor kinds (3 for point
  // formats 6 to 10); requested_version 0 means item version 2;
  // chunk_size below 0 keeps the default.
  bool open_stdio(FILE* file, const LasFileHeader* header, uint32_t compressor = 0,
                  uint32_t requested_version = 0, int32_t chunk_size = -1);
  // Writes everything up to the first point. The stream is deleted by close
  // when delete_stream is set.
  bool open(ByteOutput* stream, const LasFileHeader* header, uint32_t compressor = 0,
            uint32_t requested_version = 0, int32_t chunk_size = -1);

  bool write_point(const PointRecord* point) override;
  bool chunk() override;
  void update_inventory(const PointRecord* point) override;
  bool update_header(const LasFileHeader* header, bool use_inventory = false,
                     bool rewrite_extra_bytes = false) override;
  // After a failed write, close writes nothing more and returns 0.
  int64_t close(bool update_npoints = true) override;
  // True once a write failed, until the next open (a device may take
  // everything and still count 0 bytes).
  bool failed() const { return failed_; }

  void set_message_sink(MessageSink* sink) { sink_ = sink; }

  double scale_offset[6] = {0.01, 0.01, 0.01, 0, 0, 0};
  int64_t npoints = 0;
  int64_t p_count = 0;
  PointInventory inventory;
  FILE* file = nullptr;
  ByteOutput* stream = nullptr;
  int32_t delete_stream = 1;
  PointRecordEncoder* encoder = nullptr;  // compressed points only
  int64_t header_start = 0;
  int32_t wrote_14_fields = 0;
  int32_t extended_points = 0;
  int64_t evlr_start = 0;
  uint32_t evlr_count = 0;
  const LasEvlr* evlrs = nullptr;

 private:
  bool start(const LasFileHeader* header, uint32_t compressor, uint32_t requested_version,
             int32_t chunk_size);
  void abandon();
  bool write_header(const LasFileHeader* header, uint8_t point_format, uint32_t compressor,
                    uint32_t added_bytes, uint32_t added_records);
  bool write_vlrs(const LasFileHeader* header, const LazDescription* description);
  bool write_evlrs();
  bool put_at(int64_t position, const void* data, uint32_t n);
  bool flush_points();
  void release_items();
  // Marks the writer failed when ok is false, saying the output's reason
  // the first time; returns ok.
  bool note(bool ok);

  MessageSink* sink_ = nullptr;
  // Uncompressed points: records are packed into raw_ and written in blocks.
  uint8_t* raw_ = nullptr;
  uint32_t raw_size_ = 0;      // bytes per record
  uint32_t raw_capacity_ = 0;  // records per block
  uint32_t raw_fill_ = 0;      // records waiting in the block
  uint16_t item_count_ = 0;
  LazItem* items_ = nullptr;
  uint8_t point_format_ = 0;
  uint8_t version_minor_ = 0;
  bool failed_ = false;  // a write failed: nothing more goes to the stream
};
