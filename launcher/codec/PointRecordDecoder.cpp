/*
 * Reads point records one by one from a raw or compressed stream and seeks among compressed
 * chunks. setup builds the item readers, init binds the input, and read runs read_records, which
 * starts a chunk whenever chunk_count equals chunk_size. The first start also takes the chunk
 * table; where none can be used, chunk ends are learnt by decoding or, for layered data, by adding
 * up sizes. The methods that count or check records by decoding them must come before the first
 * chunk is started and end with rewind.
 */
#include "PointRecordDecoder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>

#include "ItemCoderFactory.h"

namespace {

// Same items in the same order.
bool same_items(uint32_t count, const LazItem* items, const LazDescription& description) {
  // An empty list matches nothing, not even an empty description.
  if (count == 0 || items == nullptr || description.items == nullptr || count != description.item_count) {
    return false;
  }
  for (uint32_t i = 0; i < count; i++) {
    const LazItem& a = items[i];
    const LazItem& b = description.items[i];
    if (a.type != b.type || a.size != b.size || a.version != b.version) return false;
  }
  return true;
}

// Texts longer than 255 characters are cut. The caller keeps the duty to call va_end.
std::string format_text(const char* format, va_list args) {
  char text[256];
  std::vsnprintf(text, sizeof text, format, args);
  return text;
}

}  // namespace

PointRecordDecoder::PointRecordDecoder(uint32_t decompress_selective)
    : selective_mask(decompress_selective) {}

PointRecordDecoder::~PointRecordDecoder() = default;

void PointRecordDecoder::set_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  error_text = format_text(format, args);
  va_end(args);
}

void PointRecordDecoder::set_warning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  warning_text = format_text(format, args);
  va_end(args);
}

// Must come before init. Without a description, or with compressor_none, no decoder is made, and
// that absence is how the other methods know that records are raw. After a false return the object
// is only partly set up.
bool PointRecordDecoder::setup(uint32_t num_items, const LazItem* items, const LazDescription* description) {
  if (description && !same_items(num_items, items, *description)) return false;
  if (num_items == 0 || items == nullptr) return false;
  decoder.reset();
  coded_readers.clear();
  raw_readers.clear();
  readers.clear();
  layered = false;
  pointwise = false;
  variable_chunks = false;
  table_pending = false;
  table_failed = false;
  // This value stands for a number of chunks that is not known.
  table_chunks = 0xFFFFFFFF;
  if (description && description->compressor != LazDescription::compressor_none) {
    if (description->coder != 0) return false;
    decoder = std::make_unique<ArithDecoder>();
    layered = description->compressor == LazDescription::compressor_layered;
    pointwise = description->compressor == LazDescription::compressor_pointwise;
  }
  chunk_size = 0xFFFFFFFF;
  record_size = 0;
  item_count = num_items;
  for (uint32_t i = 0; i < num_items; i++) {
    // Raw readers are needed for compressed data too, because the first record of a chunk is
    // stored as it is.
    std::unique_ptr<RawItemReader> raw = make_raw_reader(items[i]);
    if (!raw) return false;
    raw_readers.push_back(std::move(raw));
    record_size += items[i].size;
  }
  if (!decoder) return true;

  for (uint32_t i = 0; i < num_items; i++) {
    std::unique_ptr<ItemReader> coded =
        make_coded_reader(items[i], decoder.get(), selective_mask, &layer_bounds);
    if (!coded) return false;
    coded_readers.push_back(std::move(coded));
  }
  // Scratch record for skipped records; a layered record counts double and
  // is marked as an extended point.
  const uint32_t factor = layered ? 2 : 1;
  // The lower limit of 48 bytes keeps index 22 inside the buffer for short records. A layered
  // record of 30 bytes gets 60, an unlayered one of 20 gets 48.
  skip_record.assign(std::max<size_t>(size_t{record_size} * factor, 48), 0);
  if (layered) skip_record[22] = 1;
  skip_pointers.clear();
  uint32_t at = 0;
  for (uint32_t i = 0; i < num_items; i++) {
    skip_pointers.push_back(skip_record.data() + at);
    at += items[i].size * factor;
  }
  // A point-wise stream has no table: chunk_size stays at 0xFFFFFFFF and the whole stream is read
  // as one chunk.
  if (!pointwise) {
    if (description->chunk_size != 0) chunk_size = description->chunk_size;
    variable_chunks = chunk_size == LazDescription::variable_chunk_size;
    table_pending = true;
  }
  return true;
}

// Readers made by setup are kept, while positions, learnt offsets and messages are cleared. The
// input is not owned and must outlive the reading or be removed with detach.
bool PointRecordDecoder::init(ByteInput* in) {
  if (in == nullptr) return false;
  input = in;
  data_start = in->tell();
  for (auto& r : raw_readers) r->set_input(in);
  chunk_offsets.clear();
  chunk_point_totals.clear();
  current_chunk = 0;
  error_text.reset();
  warning_text.reset();
  if (decoder) {
    // Equal counts make the first read start a chunk.
    chunk_count = chunk_size;
    chunk_start = 0;
    chunk_started = false;
    readers.clear();
  } else {
    // The base from which seek computes the place of a raw record.
    chunk_start = in->tell();
    readers.clear();
    for (auto& r : raw_readers) readers.push_back(r.get());
  }
  return true;
}

bool PointRecordDecoder::detach() {
  input = nullptr;
  return true;
}

// Reads the table at most once after setup. A failure is remembered, so later calls return false
// without moving the input again.
bool PointRecordDecoder::take_chunk_table() {
  if (table_pending) {
    table_pending = false;
    if (!read_chunk_table()) {
      table_failed = true;
      return false;
    }
    current_chunk = 0;
    // The totals begin with 0, so entry 1 is the number of records in the first chunk. A table
    // without chunks leaves a size of 0.
    if (variable_chunks) chunk_size = chunk_point_totals.size() > 1 ? chunk_point_totals[1] : 0;
  }
  return !table_failed;
}

bool PointRecordDecoder::start_chunk() {
  if (!take_chunk_table()) return false;
  // Taken after the table, whose reading leaves the input at the first chunk.
  chunk_start = input->tell();
  chunk_started = true;
  broken = false;
  // With no readers listed, the next read takes a raw record and seeds the coded readers from it.
  readers.clear();
  // Without the table a chunk's end is known once it has been decoded.
  if (table == ChunkTable::missing && table_chunks == 0xFFFFFFFF && !proving &&
      chunk_offsets.size() <= size_t{current_chunk} + 1)
    return prove_chunk();
  return true;
}

// Moves the input, so callers have to seek afterwards. Without a record_check every offset passes;
// with one, the three coordinates at the offset decide, and data too short for them fails.
bool PointRecordDecoder::sound_record_at(int64_t at) {
  if (!record_check) return true;
  // Every record begins with its coordinates.
  int32_t xyz[3];
  try {
    if (!input->seek(at)) return false;
    input->get_bytes(xyz, sizeof xyz);
  } catch (const EndOfData&) {
    return false;
  }
  return record_check(xyz);
}

// Steps from chunk to chunk by the sizes they state, without decoding points. At offset 1000 with
// records of 30 bytes the count is at 1030; if the layer sizes then take 40 bytes and add up to
// 500, the next chunk starts at 1034 + 40 + 500 = 1574.
void PointRecordDecoder::scan_layered_chunks() {
  if (!input->seek_end(0)) return;
  const int64_t end = input->tell();
  int64_t at = chunk_offsets[0];
  uint32_t chunks = 0;
  if (sound_record_at(at)) {
    for (;;) {
      int64_t next = -1;
      uint32_t count = 0;
      try {
        if (!input->seek(at + record_size)) break;
        input->get_32bits_le(reinterpret_cast<uint8_t*>(&count));
        decoder->init(input, false);
        uint64_t bytes = 0;
        for (auto& r : coded_readers) {
          r->chunk_sizes();
          bytes += r->layer_bytes();
        }
        // The sum is compared with the bytes that are left before it is added to the position, so
        // next cannot pass the end of the data.
        if (bytes <= uint64_t(end - input->tell())) next = input->tell() + int64_t(bytes);
      } catch (const EndOfData&) {
      }
      decoder->done();
      // All chunks but the last hold the chunk size.
      if (next < 0 || count == 0 || count > chunk_size || (next < end && !sound_record_at(next))) break;
      // Entry i + 1 is both the end of chunk i and the start of the one after it, so the list
      // stays one longer than the number of chunks.
      chunk_offsets.push_back(next);
      chunks++;
      if (next == end || count < chunk_size) break;
      at = next;
    }
  }
  // With the number known, start_chunk no longer proves chunks by decoding, and read_records
  // refuses chunks beyond it.
  table_chunks = chunks;
}

// Decodes the chunk once into the scratch record to learn where it ends, then goes back to its
// start so that the caller can read it. It counts as proven when chunk_size records decode and,
// given a record_check, a sound record follows.
bool PointRecordDecoder::prove_chunk() {
  const int64_t start = chunk_start;
  if (chunk_offsets.size() == current_chunk) chunk_offsets.push_back(start);
  // The trial reads may set messages of their own, which must not replace those the caller would
  // see.
  kept_error = error_text, kept_warning = warning_text;
  // While this is set, start_chunk does not begin another trial.
  proving = true;
  // A count of 0 with no readers listed makes the first trial read take the raw record instead of
  // moving to another chunk.
  chunk_count = 0;
  uint32_t decoded = 0;
  while (decoded < chunk_size && read(skip_pointers.data())) decoded++;
  const int64_t end = input->tell();
  const bool proven = decoded == chunk_size && (!record_check || sound_record_at(end));
  proving = false;
  decoder->done();
  readers.clear();
  chunk_count = 0;
  error_text = kept_error;
  warning_text = kept_warning;
  broken = !proven || !input->seek(start);
  if (broken) {
    set_error("chunk table missing: %s does not end where a next chunk begins; its points are not read",
              chunk_name(current_chunk).c_str());
    return false;
  }
  // The next chunk's start is now known, so a later start of this chunk needs no second trial.
  chunk_offsets.push_back(end);
  return true;
}

// Where the chunk table lies by the offset stored before the chunks: a
// writer that could not go back stored -1 and the offset in the last 8
// bytes of the data. Throws EndOfData when they cannot be read.
int64_t PointRecordDecoder::resolve_table_offset(ByteInput* in, int64_t offset) {
  if (offset != -1) return offset;
  if (!in->seek_end(8)) throw EndOfData();
  int64_t table_at;
  in->get_64bits_le(reinterpret_cast<uint8_t*>(&table_at));
  return table_at;
}

// True when the data stops before a whole table head could follow, and also when the offset was
// never filled in or cannot be read. Null and input that cannot seek give false. The position is
// put back.
bool PointRecordDecoder::ends_before_chunk_table(ByteInput* in, int64_t points_at) {
  if (!in || !in->is_seekable()) return false;
  const int64_t here = in->tell();
  bool early = true;
  try {
    int64_t offset;
    if (!in->seek(points_at)) throw EndOfData();
    in->get_64bits_le(reinterpret_cast<uint8_t*>(&offset));
    // An offset pointing at itself: the writer never came back to it.
    if (offset != points_at) {
      // With data of 5004 bytes a table at 5000 is early, since 5000 is more than 5004 - 8.
      const int64_t table_at = resolve_table_offset(in, offset);
      // The table begins with its version and its count, 8 bytes.
      early = in->seek_end(0) && table_at > in->tell() - 8;
    }
  } catch (const EndOfData&) {
  }
  in->seek(here);
  return early;
}

// The exact number of records when it can be had without decoding points, otherwise -1. It comes
// from the table's totals for chunks of varying size, and from the last chunk's own count for
// layered ones: 3 chunks of 50000 whose last holds 1200 give 2 * 50000 + 1200 = 101200.
int64_t PointRecordDecoder::records_held() {
  if (!decoder || !input || !input->is_seekable() || chunk_started) return -1;
  const bool table_read = take_chunk_table();
  // The first read starts a chunk when the count reached the chunk size,
  // which the table of chunks of varying size has just set.
  chunk_count = chunk_size;
  if (!table_read || table_chunks == 0xFFFFFFFF) return -1;
  if (table_chunks == 0) return 0;
  if (variable_chunks) return chunk_point_totals.back();
  if (!layered) return -1;
  // A layered chunk begins with its first record as it is and the count of
  // its records; the count must lie within the chunk and the chunk size.
  const int64_t last_at = chunk_offsets[table_chunks - 1];
  const int64_t count_at = last_at + record_size;
  if (count_at + 4 > chunk_offsets[table_chunks]) return -1;
  const int64_t here = input->tell();
  int64_t held = -1;
  try {
    uint32_t last = 0;
    if (input->seek(count_at)) {
      input->get_32bits_le(reinterpret_cast<uint8_t*>(&last));
      if (last >= 1 && last <= chunk_size) held = int64_t{table_chunks - 1} * chunk_size + last;
    }
  } catch (const EndOfData&) {
  }
  // Reading goes on from the first chunk, so a position that cannot be restored makes the answer
  // unknown.
  return input->seek(here) ? held : -1;
}

// When the last chunk's count is not known it lies between 1 and the chunk size: 3 chunks of 50000
// hold 100001 to 150000 records. The outputs are left alone when the result is false.
bool PointRecordDecoder::records_range(int64_t& least, int64_t& most) {
  const int64_t held = records_held();
  if (held >= 0) {
    least = most = held;
    return true;
  }
  if (!decoder || chunk_started || table_failed || table_chunks == 0xFFFFFFFF || table_chunks == 0 ||
      variable_chunks || chunk_size == 0xFFFFFFFF)
    return false;
  least = int64_t{table_chunks - 1} * chunk_size + 1;
  most = int64_t{table_chunks} * chunk_size;
  return true;
}

// Tells whether exactly count records end where their chunk ends: 0 if so, 1 if the chunk has
// bytes left, -1 if that cannot be told.
int PointRecordDecoder::count_ends(uint64_t count) {
  if (!decoder || layered || chunk_started || table_chunks == 0xFFFFFFFF || chunk_offsets.size() <= table_chunks ||
      count == 0 || count > UINT32_MAX)
    return -1;
  kept_error = error_text, kept_warning = warning_text;
  int ends = -1;
  // Seeking to the record before last and reading one more leaves the input behind record number
  // count. The check on current_chunk keeps the offset after it in range.
  if (seek(0, uint32_t(count - 1)) && read(skip_pointers.data()) && current_chunk < table_chunks) {
    const int64_t at = input->tell(), end = chunk_offsets[current_chunk + 1];
    ends = at == end ? 0 : at < end ? 1 : -1;
  }
  rewind();
  return ends;
}

// Compares the first chunk with the chunk size: 1 when they agree, 0 when not, -1 when it cannot
// be told. At least two chunks are needed, because the last one may be shorter.
int PointRecordDecoder::first_chunk_fits() {
  if (!decoder || chunk_started || table != ChunkTable::proven || variable_chunks || table_chunks < 2 ||
      chunk_offsets.size() <= table_chunks)
    return -1;
  if (!layered) return count_ends(chunk_size) == 0 ? 1 : 0;
  // A layered chunk keeps its count after its first record.
  const int64_t here = input->tell();
  uint32_t held = 0;
  try {
    if (!input->seek(chunk_offsets[0] + record_size)) throw EndOfData();
    input->get_32bits_le(reinterpret_cast<uint8_t*>(&held));
  } catch (const EndOfData&) {
    // A count that cannot be read is treated as a mismatch.
    held = 0;
  }
  input->seek(here);
  return held == chunk_size ? 1 : 0;
}

// For data with a missing table whose chunks were not found by scanning. It decodes up to limit
// records; if it stops early, the proven chunks count: three offsets mean two of them, 100000
// records at a chunk size of 50000.
int64_t PointRecordDecoder::whole_chunk_records(uint64_t limit) {
  if (!decoder || table != ChunkTable::missing || table_chunks != 0xFFFFFFFF || chunk_started) return -1;
  kept_error = error_text, kept_warning = warning_text;
  uint64_t decoded = 0;
  while (decoded < limit && read(skip_pointers.data())) decoded++;
  rewind();
  if (decoded == limit) return int64_t(decoded);
  // A chunk that could not be proven, or no whole one.
  return int64_t(chunk_offsets.size() - 1) * chunk_size;
}

// Finds how many records of a point-wise stream lie before end. When limit records decode, it
// returns limit and puts the bytes left over in after; otherwise it returns the last count at
// which the input stood exactly at end, or -1.
int64_t PointRecordDecoder::records_within(int64_t end, uint64_t limit, int64_t& after) {
  after = 0;
  if (!pointwise || !input || !input->is_seekable() || chunk_started || end < data_start) return -1;
  // The whole stream is entered as one chunk, so that within_chunk stops a record that runs past
  // end.
  chunk_offsets = {data_start, end};
  kept_error = error_text, kept_warning = warning_text;
  uint64_t decoded = 0;
  int64_t ending = end == data_start ? 0 : -1;  // the records that end where the data ends
  while (decoded < limit && read(skip_pointers.data())) {
    decoded++;
    // Several records in a row can leave the input at the same place, so a later match replaces an
    // earlier one.
    if (input->tell() == end) ending = int64_t(decoded);
  }
  if (decoded == limit) after = end - input->tell();
  rewind();
  return decoded == limit ? int64_t(limit) : ending;
}

// Offsets of raw first records: those of the first and last chunk with a proven table of two or
// more, otherwise one at most. The result is empty while none is known.
std::vector<int64_t> PointRecordDecoder::first_record_offsets() const {
  if (!decoder || !input || !input->is_seekable()) return {};
  if (pointwise) return {data_start};
  if (chunk_offsets.empty()) return {};
  if (table != ChunkTable::proven || table_chunks < 2) return {chunk_offsets[0]};
  return {chunk_offsets[0], chunk_offsets[table_chunks - 1]};
}

// False only on a sign that the data was compressed in another way than described; where nothing
// can be tested the answer is true.
bool PointRecordDecoder::fits_description() {
  if (!decoder || !input || !input->is_seekable() || chunk_started) return true;
  if (!pointwise) return chunk_firsts_decode();
  // A point-wise stream begins with its first record as it is stored.
  const int64_t here = input->tell();
  int64_t offset = -1, table_at = -1;
  bool begins_with_table = false;
  try {
    if (!input->seek(data_start)) throw EndOfData();
    input->get_64bits_le(reinterpret_cast<uint8_t*>(&offset));
    // The offset of a table that was never written points at itself.
    begins_with_table = offset == data_start;
    if (!begins_with_table) {
      table_at = resolve_table_offset(input, offset);
      // The version starts at 1 so that one that was not read cannot pass for the 0 tested below.
      uint32_t version = 1, chunks = 0;
      if (table_at > data_start && input->seek(table_at) && input->tell() == table_at) {
        input->get_32bits_le(reinterpret_cast<uint8_t*>(&version));
        input->get_32bits_le(reinterpret_cast<uint8_t*>(&chunks));
        // Every chunk holds at least its first record.
        begins_with_table =
            version == 0 && chunks <= uint64_t(table_at - data_start) / std::max<uint32_t>(record_size, 1);
      }
    }
  } catch (const EndOfData&) {
  }
  input->seek(here);
  if (begins_with_table)
    set_error(
        "its points are compressed point by point but begin with the offset of a chunk table at offset %llu",
        (unsigned long long)(table_at < 0 ? offset : table_at));
  return !begins_with_table;
}

// Decodes the first point of the first and the last chunk, which tests the item list at both ends
// of the data at little cost.
bool PointRecordDecoder::chunk_firsts_decode() {
  if (table != ChunkTable::proven || table_chunks == 0) return true;
  kept_error = error_text, kept_warning = warning_text;
  bool decoded = true;
  uint64_t at = 0;  // the record the decoder stands at
  for (uint32_t c : {0u, table_chunks - 1}) {
    if (c == 0 && at > 0) break;  // one chunk
    // With 3 chunks of 50000 the last one begins at record 100000.
    const uint64_t first = variable_chunks ? chunk_point_totals[c] : uint64_t(c) * chunk_size;
    decoded = first <= UINT32_MAX && seek(uint32_t(at), uint32_t(first)) && read(skip_pointers.data());
    if (!decoded) break;
    at = first + 1;
  }
  // rewind puts the earlier messages back, so the reason has to be copied first.
  const std::optional<std::string> why = error_text;
  rewind();
  if (!decoded) set_error("%s", why ? why->c_str() : "a chunk's first point cannot be decoded");
  return decoded;
}

// Returns to the state before the first read but keeps the table and the offsets learnt. The
// caller must have filled kept_error and kept_warning. Clearing chunk_started matters: otherwise
// the next read would step on to chunk 1.
void PointRecordDecoder::rewind() {
  decoder->done();
  readers.clear();
  current_chunk = 0;
  chunk_started = false;
  // A seek may have left the size of another chunk here; equality is all that is needed, as the
  // next start sets the size of chunk 0.
  chunk_count = chunk_size;
  broken = false;
  error_text = kept_error;
  warning_text = kept_warning;
  input->seek(chunk_offsets.empty() ? data_start : chunk_offsets[0]);
}

// Reads the 8-byte offset before the first chunk, then the table, and leaves the input at the
// first chunk. A table that cannot be used is a warning for chunks of equal size, whose ends can
// be learnt, and an error for those of varying size.
bool PointRecordDecoder::read_chunk_table() {
  int64_t offset;
  try {
    input->get_64bits_le(reinterpret_cast<uint8_t*>(&offset));
  } catch (const EndOfData&) {
    set_error("end of data before the chunk table offset");
    return false;
  }
  const int64_t chunks_begin = input->tell();
  chunk_offsets.clear();
  chunk_point_totals.clear();
  table_chunks = 0xFFFFFFFF;
  table = ChunkTable::unproven;

  if (offset == chunks_begin - 8) {
    // The writer stopped before it came back to fill in the offset.
    table = ChunkTable::missing;
    if (variable_chunks) {
      set_error("chunk table missing: chunks of varying size cannot be found without it");
      return false;
    }
    chunk_offsets.push_back(chunks_begin);
    set_warning("chunk table missing: the writer did not finish; chunks are found while reading");
    // The scan moves the input, hence the seek after it.
    if (layered && input->is_seekable()) scan_layered_chunks();
    return input->seek(chunks_begin);
  }
  if (!input->is_seekable()) {
    table = ChunkTable::none;
    if (variable_chunks) {
      set_error("chunks of varying size need an input that can seek");
      return false;
    }
    return true;  // offsets are learnt while reading
  }

  int64_t table_at = offset;
  int64_t chunks_end = -1;  // where the table's chunks end, when not at the table
  bool complete = false;
  try {
    table_at = resolve_table_offset(input, offset);
    // These throws end in the handler below, which leaves complete false and so leads to the
    // fallback.
    if (table_at < chunks_begin || !input->seek(table_at) || input->tell() != table_at) throw -1;
    uint32_t version, n;
    input->get_32bits_le(reinterpret_cast<uint8_t*>(&version));
    if (version != 0) throw -1;
    input->get_32bits_le(reinterpret_cast<uint8_t*>(&n));
    // Every chunk holds at least its raw first record, so the data before
    // the table bounds the number of chunks.
    if (n > static_cast<uint64_t>(table_at - chunks_begin) / std::max<uint32_t>(record_size, 1)) throw -1;
    chunk_offsets.reserve(size_t{n} + 1);
    chunk_offsets.push_back(chunks_begin);
    if (variable_chunks) {
      chunk_point_totals.reserve(size_t{n} + 1);
      chunk_point_totals.push_back(0);
    }
    if (n > 0) {
      // The numbers are coded with the same decoder, each predicted from the one before it, with
      // context 0 for record counts and 1 for byte sizes.
      decoder->init(input, true);
      IntegerDiffDecoder ic(decoder.get(), 32, 2);
      ic.init();
      uint32_t last_count = 0, last_bytes = 0;
      for (uint32_t i = 1; i <= n; i++) {
        if (variable_chunks) {
          last_count = static_cast<uint32_t>(ic.decompress(static_cast<int32_t>(last_count), 0));
          // Running totals: chunks of 300 and 200 records give {0, 300, 500}.
          chunk_point_totals.push_back(chunk_point_totals.back() + last_count);
        }
        last_bytes = static_cast<uint32_t>(ic.decompress(static_cast<int32_t>(last_bytes), 1));
        const int64_t next = chunk_offsets.back() + static_cast<int32_t>(last_bytes);
        // Sizes of 0 or less are refused, so the offsets strictly increase.
        if (next <= chunk_offsets.back()) throw -1;
        chunk_offsets.push_back(next);
      }
      decoder->done();
    }
    // The chunks must account for every byte from the first chunk to the
    // table: offsets that add up to anything else were not written for
    // these chunks.
    if (chunk_offsets.back() != table_at) {
      chunks_end = chunk_offsets.back();
      throw -1;
    }
    complete = true;
    // Set once all checks have passed, so a table read halfway leaves the number unknown.
    table_chunks = n;
  } catch (...) {
    decoder->done();
  }

  if (!complete) {
    int64_t end = -1;
    if (input->seek_end(0)) end = input->tell();
    // Offsets as the unsigned numbers they are stored as.
    const unsigned long long at = uint64_t(table_at);
    // A table needs 8 bytes for its head. In data of 1000 bytes an offset of 995 means it is
    // missing, while one at 900 was there but did not hold up.
    table = table_at >= chunks_begin && table_at > end - 8 ? ChunkTable::missing : ChunkTable::unproven;
    if (chunks_end >= 0) {
      set_warning("the chunks of the chunk table at offset %llu end at offset %llu, not where the table begins",
                  at, (unsigned long long)chunks_end);
    } else if (table_at < chunks_begin) {
      set_warning("chunk table offset %llu lies before the compressed points at offset %llu", at,
                  (unsigned long long)chunks_begin);
    } else if (table_at < end) {
      set_warning("chunk table at offset %llu lies inside the data but cannot be read", at);
    } else if (table_at == end) {
      set_warning("data ends where the chunk table should start at offset %llu", at);
    } else {
      set_warning("chunk table offset %llu lies %llu bytes beyond the end of the data", at,
                  (unsigned long long)(uint64_t(table_at) - uint64_t(end)));
    }
    if (variable_chunks) {
      set_error("chunk table unreadable: chunks of varying size cannot be found without it");
      return false;
    }
    // Found while reading, from the first chunk on.
    chunk_offsets.assign(1, chunks_begin);
    chunk_point_totals.clear();
    if (layered && table == ChunkTable::missing) scan_layered_chunks();
  } else {
    table = ChunkTable::proven;
  }
  return input->seek(chunks_begin);
}

bool PointRecordDecoder::read_records(uint8_t* const* item_pointers) {
  uint32_t context = 0;
  if (!decoder) {
    for (auto& r : raw_readers) r->read(*item_pointers++, context);
    return true;
  }
  // After an error the rest of the chunk is refused, since the coder's state is lost. When read
  // has already moved to the next chunk the counts are equal and reading goes on there.
  if (chunk_count != chunk_size && broken) {
    set_error("%s cannot be read on after an error", chunk_name(current_chunk).c_str());
    return false;
  }
  if (chunk_count == chunk_size) {
    const uint32_t known = static_cast<uint32_t>(chunk_offsets.size());
    if (chunk_started) {
      decoder->done();
      current_chunk++;
      if (current_chunk < known && input->tell() != chunk_offsets[current_chunk]) {
        // Stepping back makes the error name the chunk that ended in the wrong place, not the one
        // after it.
        current_chunk--;
        throw arith::corrupt_data;
      }
    }
    if (!start_chunk()) return false;
    if (current_chunk >= table_chunks) {
      set_error("no chunk %u: the data holds %u chunks", current_chunk + 1, table_chunks);
      return false;
    }
    // Without a table the start of a chunk is recorded when it is reached, which lets seek return
    // to it later.
    if (current_chunk == chunk_offsets.size()) {
      chunk_offsets.push_back(chunk_start);
    } else if (variable_chunks) {
      chunk_size = chunk_point_totals[current_chunk + 1] - chunk_point_totals[current_chunk];
    }
    chunk_count = 0;
  }
  chunk_count++;

  // Listed readers mean that the chunk's first record has been read, so this one is coded.
  if (!readers.empty()) {
    for (ItemReader* r : readers) r->read(*item_pointers++, context);
    return within_chunk();
  }
  for (uint32_t i = 0; i < item_count; i++) raw_readers[i]->read(item_pointers[i], context);
  if (layered) {
    // -1 tells the layer readers that the chunk's end is not known.
    layer_bounds.end = current_chunk + 1 < chunk_offsets.size() ? chunk_offsets[current_chunk + 1] : -1;
    decoder->init(input, false);
    uint32_t count;
    input->get_32bits_le(reinterpret_cast<uint8_t*>(&count));
    // All sizes stand together ahead of the layers, so every reader takes its sizes before any of
    // them starts on its layers.
    for (auto& r : coded_readers) r->chunk_sizes();
    for (uint32_t i = 0; i < item_count; i++) coded_readers[i]->init(item_pointers[i], context);
    // A layered chunk is its first record, its count and its layers, each
    // the size it gives: nothing else lies in it.
    if (layer_bounds.end >= 0 && input->tell() != layer_bounds.end) throw arith::corrupt_data;
  } else {
    for (uint32_t i = 0; i < item_count; i++) coded_readers[i]->init(item_pointers[i], context);
    // The decoder starts last because its bytes follow directly after the raw record.
    decoder->init(input, true);
  }
  for (auto& r : coded_readers) readers.push_back(r.get());
  return within_chunk();
}

bool PointRecordDecoder::within_chunk() {
  // The coder of a whole chunk ends exactly at the chunk's last byte: a
  // record that needed bytes beyond it was never written there (a count, or
  // a chunk size, above what the chunk holds).
  if (layered || current_chunk + 1 >= chunk_offsets.size() || input->tell() <= chunk_offsets[current_chunk + 1])
    return true;
  set_error("%s ends before this point: it holds fewer points than are read", chunk_name(current_chunk).c_str());
  // read marks a chunk as broken for exceptions only, so a plain false has to do it here.
  broken = true;
  return false;
}

bool PointRecordDecoder::read(uint8_t* const* item_pointers) {
  if (input == nullptr) return false;
  // A failure stops the coder inside a step: its state is unusable until a
  // chunk starts afresh.
  try {
    return read_records(item_pointers);
  } catch (const EndOfData&) {
    if (decoder) {
      set_error("end of data in %s", chunk_name(current_chunk).c_str());
    } else {
      set_error("end of data while reading a point");
    }
  } catch (int) {
    const uint32_t known = static_cast<uint32_t>(chunk_offsets.size());
    set_error("%s is corrupt", chunk_name(current_chunk).c_str());
    // With a known next chunk the damage stays within this one: the next read starts there, and
    // the remaining points of this chunk are passed over.
    if (current_chunk + 1 < known && input->seek(chunk_offsets[current_chunk + 1])) chunk_count = chunk_size;
  } catch (const std::exception&) {
    set_error("%s cannot be decoded", chunk_name(current_chunk).c_str());
  }
  // Raw records carry no coder state, so an error does not block the reads after it.
  broken = decoder != nullptr;
  return false;
}

// Makes target the record that the next read returns; current must be the index of the record that
// would be read now. Within compressed data it goes to the nearest chunk start it can use and
// decodes from there.
bool PointRecordDecoder::seek(uint32_t current, uint32_t target) {
  if (input == nullptr || !input->is_seekable()) return false;
  if (!decoder) {
    if (target == current) return true;
    // With records of 20 bytes from offset 375, record 10 lies at 575.
    return input->seek(chunk_start + static_cast<int64_t>(target) * record_size);
  }
  // Restart the coding at chunk c.
  auto restart_at = [&](uint32_t c) {
    // The input must be in place before start_chunk, which takes chunk_start from it.
    decoder->done();
    current_chunk = c;
    if (!input->seek(chunk_offsets[c]) || !start_chunk()) return false;
    chunk_count = 0;
    return true;
  };

  if (!chunk_started) {
    if (!start_chunk()) return false;
    chunk_count = 0;
  }
  uint32_t delta;
  if (!chunk_offsets.empty()) {
    const uint32_t known = static_cast<uint32_t>(chunk_offsets.size());
    uint32_t c;
    if (variable_chunks) {
      if (chunk_point_totals.size() < 2) return false;
      // The last chunk whose first record is not beyond the target.
      const auto last = chunk_point_totals.end() - 1;
      // With totals {0, 300, 500} and target 350 the search runs over {0, 300} and gives 2, so c
      // becomes 1, the chunk holds 200 records and delta is 50.
      c = static_cast<uint32_t>(std::upper_bound(chunk_point_totals.begin(), last, target) -
                                chunk_point_totals.begin());
      c = c == 0 ? 0 : c - 1;
      chunk_size = chunk_point_totals[c + 1] - chunk_point_totals[c];
      delta = target - chunk_point_totals[c];
    } else {
      // Record 120000 with chunks of 50000 is number 20000 of chunk index 2.
      c = target / chunk_size;
      delta = target % chunk_size;
    }
    if (c >= known) {
      if ((current_chunk != known - 1 || broken) && !restart_at(known - 1)) return false;
      // The chunk's start is not known yet, so the way leads through the last known chunk. From
      // record 30000 of chunk 1 to record 120000 that is 20000 + 50000 - 30000 = 40000 records.
      delta += (c - current_chunk) * chunk_size - chunk_count;
    } else if (c != current_chunk || target < current || broken) {
      // Going back within a chunk also means starting it again, because the coder runs forward
      // only; delta then counts from the chunk's start.
      if (!restart_at(c)) return false;
    } else {
      delta = target - current;
    }
  } else if (target < current || broken) {
    decoder->done();
    if (!input->seek(chunk_start) || !start_chunk()) return false;
    chunk_count = 0;
    delta = target;
  } else {
    delta = target - current;
  }
  // Skipped records must still be decoded, as each one is predicted from those before it.
  for (uint32_t i = 0; i < delta; i++) {
    if (!read(skip_pointers.data())) return false;
  }
  return true;
}

// Chunks are numbered from 1 in messages, and the total is added when it is known.
std::string PointRecordDecoder::chunk_name(uint32_t index) const {
  if (pointwise) return "the point stream";
  std::string text = "chunk " + std::to_string(index + 1);
  if (table_chunks != 0xFFFFFFFF) text += " of " + std::to_string(table_chunks);
  return text;
}

// To be called after the last record: checks that the chunk being read stops where the next chunk
// or the table begins. It ends the chunk and clears the readers, so a second call has nothing to
// check and returns true.
bool PointRecordDecoder::verify_end() {
  // Records of a point-wise stream may be followed by more of them.
  if (!decoder || readers.empty() || pointwise) return true;
  decoder->done();
  readers.clear();
  current_chunk++;
  if (current_chunk < chunk_offsets.size() && input && input->tell() != chunk_offsets[current_chunk]) {
    const std::string next = current_chunk == table_chunks ? std::string("the chunk table")
                                                           : "chunk " + std::to_string(current_chunk + 1);
    set_error("%s does not end where %s starts", chunk_name(current_chunk - 1).c_str(), next.c_str());
    return false;
  }
  return true;
}
