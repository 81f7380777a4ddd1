// Reads point records from a byte input, item by item as a compression
// description lists them: raw without a compressor, otherwise arithmetic
// coded in chunks that restart the coding, with a chunk table to check chunk
// boundaries and to seek.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ArithDecoder.h"
#include "ByteInput.h"
#include "ItemCoder.h"
#include "LayeredItemCoder.h"
#include "LazDescription.h"
#include "RawItems.h"

class PointRecordDecoder {
 public:
  // `decompress_selective` picks the layers of layered items to decode.
  explicit PointRecordDecoder(uint32_t decompress_selective = 0xFFFFFFFF);
  ~PointRecordDecoder();
  PointRecordDecoder(const PointRecordDecoder&) = delete;
  PointRecordDecoder& operator=(const PointRecordDecoder&) = delete;

  // The items must equal those of the description when one is given.
  bool setup(uint32_t num_items, const LazItem* items, const LazDescription* description);
  // Attaches the input, standing at the first byte of the point data.
  bool init(ByteInput* in);
  // Decodes the next record into the places the item pointers give.
  bool read(uint8_t* const* item_pointers);
  // Moves from record `current` to record `target`.
  bool seek(uint32_t current, uint32_t target);
  // After the last record: true when the data ends where the table says.
  bool verify_end();
  bool detach();

  // Whether the compressed points that begin at `points_at` (with the
  // chunk table's offset) end before their chunk table: a writer that
  // stopped before it wrote the table, or data cut short. False when the
  // input cannot seek. The input's position is kept.
  static bool ends_before_chunk_table(ByteInput* in, int64_t points_at);

  // The number of records the chunks hold, for a header that lost its
  // count: chunks of varying size list their counts in the chunk table;
  // of chunks of a fixed size all but the last hold that size, and a
  // layered last chunk gives its own count. -1 when it cannot be told (an
  // input that cannot seek, no chunks, no readable table, a last chunk that
  // keeps its count in no field). Call it after init and before the first
  // read; it reads the chunk table, and the input is left where the first
  // chunk begins.
  int64_t records_held();
  // The records the chunks hold at least and at most: records_held() where
  // it tells; for chunks of a fixed size whose last chunk keeps no count, all
  // but the last chunk full and the last one holding 1 up to the chunk size.
  // False when the chunk table cannot tell. Called as records_held().
  bool records_range(int64_t& least, int64_t& most);
  // Decodes up to record `count` (from 1) for chunks whose last one keeps no
  // count: 0 when that record ends where its chunk ends, 1 when bytes of
  // the chunk follow it (it holds more records), -1 when it needs bytes
  // beyond its chunk or cannot be decoded. Called as records_held(); the
  // decoder stands at the first record again afterwards.
  int count_ends(uint64_t count);

  // How the chunk table accounts for the compressed data, once read (by
  // records_held): proven when it lies where the offset before the chunks
  // says and its chunks end exactly where it begins; missing when the data
  // ends before it (a writer that stopped, a copy cut short); unproven when
  // it cannot be read there or does not add up. The warning says why.
  enum class ChunkTable { none, proven, missing, unproven };
  ChunkTable chunk_table() const { return table; }
  // Chunks of a fixed size under a proven table: 1 when the first chunk of
  // several holds exactly the chunk size, 0 when it holds another number
  // of records, -1 when that cannot be told (one chunk, chunks of varying
  // size). Called as records_held(); the decoder stands at the first
  // record again afterwards.
  int first_chunk_fits();
  // Without a table, chunks of a fixed size that do not tell their size:
  // reads up to `limit` records, which proves the chunks they lie in, and
  // gives the records of the proven chunks when the data holds no more whole
  // chunks, or the records read when all `limit` were; -1 when no chunks are
  // found while reading. Called as records_held(); the decoder stands at the
  // first record again afterwards, the chunks proven kept.
  int64_t whole_chunk_records(uint64_t limit);
  // A point-wise stream, one run of records from its first to `end` (where
  // the point data ends): `limit` when that many records decode within it,
  // with the bytes after them in `after`; when fewer do, the records that
  // end where the point data ends (the stream's own end: the ones after that
  // were decoded from other bytes), -1 when none does. From then on no record
  // is read beyond `end`. Called as records_held(); the decoder stands at the
  // first record again afterwards.
  int64_t records_within(int64_t end, uint64_t limit, int64_t& after);
  // Where the first records of the first and of the last chunk begin (a
  // point-wise stream: its first record), stored as they are; only the first
  // chunk's when the table is missing. Empty when the input cannot seek or
  // the table was not read. Called as records_held().
  std::vector<int64_t> first_record_offsets() const;
  // Whether the data is what the description says: a point-wise stream
  // must not begin with the offset of a chunk table (that of chunks read as
  // one stream); under a proven table the first record of the first and of
  // the last chunk must decode (a layered chunk is filled by its layers).
  // The error says why not. Called as records_held(); the decoder stands at
  // the first record again afterwards.
  bool fits_description();
  // Accepts the coordinates (x, y, z as stored) a chunk's first record
  // must have. Without the chunk table, a chunk's records are handed out
  // only once it decodes whole and, with a check, the start of a next chunk
  // the check accepts proves where it ends.
  void set_record_check(std::function<bool(const int32_t*)> check) { record_check = std::move(check); }

  // Texts of the last failure and of a chunk-table problem; null when none.
  const char* get_error() const { return error_text ? error_text->c_str() : nullptr; }
  const char* get_warning() const { return warning_text ? warning_text->c_str() : nullptr; }

 private:
  bool start_chunk();
  // Without the chunk table: decodes the chunk just started to its last
  // record, and keeps where it ends when the record check accepts what
  // begins there; the decoder then stands at the chunk's first record again.
  bool prove_chunk();
  // fits_description for chunks under a proven table.
  bool chunk_firsts_decode();
  // Layered chunks without their table: each begins with its first record,
  // its count and its layers' sizes, which tell where the next begins. Keeps
  // those that end where the data ends or where a first record the record
  // check accepts begins, as a table would list them.
  void scan_layered_chunks();
  // Whether the record check accepts the record stored at `at` (without a
  // check, any position).
  bool sound_record_at(int64_t at);
  // Back to the first record as init and records_held leave it; the texts
  // of the last failure and warning as they were before.
  void rewind();
  // Reads the chunk table once, when the chunks have one; false when it
  // failed so that no chunk can be found.
  bool take_chunk_table();
  bool read_chunk_table();
  static int64_t resolve_table_offset(ByteInput* in, int64_t offset);
  bool read_records(uint8_t* const* item_pointers);
  // False, with the error, when the record just decoded took bytes beyond
  // its chunk's end (a count above what the chunk holds).
  bool within_chunk();
  void set_error(const char* format, ...);
  // "chunk 2 of 3": counted from 1, with the total the chunk table gives.
  std::string chunk_name(uint32_t index) const;
  void set_warning(const char* format, ...);

  ByteInput* input = nullptr;
  uint32_t item_count = 0;
  std::vector<std::unique_ptr<RawItemReader>> raw_readers;
  std::vector<std::unique_ptr<ItemReader>> coded_readers;
  std::vector<ItemReader*> readers;  // the readers in use; empty between chunks
  std::unique_ptr<ArithDecoder> decoder;
  bool layered = false;
  bool pointwise = false;        // one stream without chunks
  bool variable_chunks = false;  // the description asks for chunks of varying size
  bool table_pending = false;    // the chunk table is read at the first chunk
  bool table_failed = false;
  ChunkTable table = ChunkTable::none;
  std::optional<std::string> kept_error, kept_warning;  // the texts rewind restores
  uint32_t table_chunks = 0xFFFFFFFF;  // chunks the table lists, once read whole
  uint32_t chunk_size = 0xFFFFFFFF;
  uint32_t chunk_count = 0;
  uint32_t current_chunk = 0;
  std::vector<int64_t> chunk_offsets;        // start of each known chunk (and of the table)
  std::vector<uint32_t> chunk_point_totals;  // records before each chunk (varying sizes)
  uint32_t selective_mask;
  int64_t chunk_start = 0;
  bool chunk_started = false;
  bool broken = false;  // a read stopped inside the coder; the chunk must restart
  bool proving = false;    // prove_chunk is decoding ahead
  int64_t data_start = 0;  // where the point data begins
  std::function<bool(const int32_t*)> record_check;
  uint32_t record_size = 0;
  LayeredChunkBounds layer_bounds;  // end of the current chunk, for the layered readers
  std::vector<uint8_t> skip_record;
  std::vector<uint8_t*> skip_pointers;
  std::optional<std::string> error_text, warning_text;
};
