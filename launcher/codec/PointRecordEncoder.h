// Writes point records to a byte output, item by item as a compression
// description lists them: raw without a compressor, otherwise arithmetic
// coded in chunks, followed by the chunk table.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ArithEncoder.h"
#include "ByteOutput.h"
#include "ItemCoder.h"
#include "LazDescription.h"
#include "RawItems.h"

class PointRecordEncoder {
 public:
  PointRecordEncoder();
  ~PointRecordEncoder();
  PointRecordEncoder(const PointRecordEncoder&) = delete;
  PointRecordEncoder& operator=(const PointRecordEncoder&) = delete;

  // The items must equal those of the description when one is given; the
  // description need not outlive the call.
  bool setup(uint32_t num_items, const LazItem* items, const LazDescription* description);
  // Attaches the output, standing where the point data begins.
  bool init(ByteOutput* out);
  bool write(const uint8_t* const* item_pointers);
  // Ends the current chunk early (chunks of varying size only).
  bool chunk();
  // Ends the last chunk and writes the chunk table.
  bool finish();

 private:
  bool close_chunk();
  bool append_chunk_entry();
  bool write_chunk_table();
  bool write_records(const uint8_t* const* item_pointers);

  ByteOutput* output = nullptr;
  uint32_t item_count = 0;
  std::vector<std::unique_ptr<RawItemWriter>> raw_writers;
  std::vector<std::unique_ptr<ItemWriter>> coded_writers;
  std::vector<ItemWriter*> writers;  // the writers in use; empty at a chunk start
  std::unique_ptr<ArithEncoder> encoder;
  bool layered = false;
  uint32_t chunk_size = 0xFFFFFFFF;
  uint32_t chunk_count = 0;
  uint32_t chunk_total = 0;                  // 0xFFFFFFFF until init reserved the table offset
  std::vector<uint32_t> chunk_point_counts;  // varying chunk sizes only
  std::vector<uint32_t> chunk_byte_sizes;
  int64_t chunk_start = 0;
  bool chunked = false;  // the table offset is reserved and the table not yet written
  int64_t table_offset_position = -1;
};
