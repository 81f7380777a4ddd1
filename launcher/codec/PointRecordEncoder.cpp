/*
 * Writes point records to a byte output, either raw or arithmetic coded, with coded data
 * optionally cut into chunks that a table at the end lists. Calls go setup, init, write for each
 * record, then finish, which closes the open chunk and writes the table. The list `writers`
 * carries the state between calls: while it is empty in coded mode, the next record is stored raw
 * and seeds the coded writers, which then take the records after it. Closing a full chunk runs
 * init again, which empties the list and so restarts the coding.
 */
#include "PointRecordEncoder.h"

#include "IntegerDiffCoder.h"
#include "ItemCoderFactory.h"

namespace {

bool put_u32(ByteOutput* out, uint32_t v) {
  return out->put_32bits_le(reinterpret_cast<const uint8_t*>(&v));
}
bool put_i64(ByteOutput* out, int64_t v) {
  return out->put_64bits_le(reinterpret_cast<const uint8_t*>(&v));
}

}  // namespace

PointRecordEncoder::PointRecordEncoder() = default;
PointRecordEncoder::~PointRecordEncoder() = default;

// Checks the items against the description before it resets anything, so a mismatch leaves the
// earlier setup intact.
bool PointRecordEncoder::setup(uint32_t num_items, const LazItem* items, const LazDescription* description) {
  if (num_items == 0 || items == nullptr) return false;
  if (description) {
    if (description->item_count != num_items || description->items == nullptr || description->coder != 0) {
      return false;
    }
    for (uint32_t i = 0; i < num_items; i++) {
      const LazItem& a = items[i];
      const LazItem& b = description->items[i];
      if (a.type != b.type || a.size != b.size || a.version != b.version) return false;
    }
  }
  encoder.reset();
  coded_writers.clear();
  raw_writers.clear();
  writers.clear();
  layered = false;
  if (description && description->compressor != LazDescription::compressor_none) {
    encoder = std::make_unique<ArithEncoder>();
    layered = description->compressor == LazDescription::compressor_layered;
  }
  chunk_size = 0xFFFFFFFF;
  chunk_total = 0;
  chunk_count = 0;
  chunk_start = 0;
  chunked = false;
  chunk_point_counts.clear();
  chunk_byte_sizes.clear();
  item_count = num_items;
  for (uint32_t i = 0; i < num_items; i++) {
    std::unique_ptr<RawItemWriter> raw = make_raw_writer(items[i]);
    if (!raw) return false;
    raw_writers.push_back(std::move(raw));
  }
  if (!encoder) return true;
  for (uint32_t i = 0; i < num_items; i++) {
    std::unique_ptr<ItemWriter> coded = make_coded_writer(items[i], encoder.get());
    if (!coded) return false;
    coded_writers.push_back(std::move(coded));
  }
  if (description->compressor != LazDescription::compressor_pointwise) {
    if (description->chunk_size != 0) chunk_size = description->chunk_size;
    // Marks that init still has to reserve the place for the table offset. Raw and point-wise
    // output keep 0 here and get neither offset nor table.
    chunk_total = 0xFFFFFFFF;
  }
  return true;
}

// Runs once for the stream and again after each closed chunk. Only the first run finds the mark
// from setup and writes the 8-byte offset field; it sets the total to 0, so later runs just reset
// the writers.
bool PointRecordEncoder::init(ByteOutput* out) {
  if (out == nullptr) return false;
  output = out;
  if (chunk_total == 0xFFFFFFFF) {
    chunk_total = 0;
    // The field first holds its own position, or -1 when the output cannot seek back to fill it
    // in.
    table_offset_position = out->is_seekable() ? out->tell() : -1;
    if (!put_i64(out, table_offset_position)) return false;
    chunk_start = out->tell();
    chunked = true;
  }
  for (auto& w : raw_writers) w->set_output(out);
  writers.clear();
  if (!encoder) {
    for (auto& w : raw_writers) writers.push_back(w.get());
  }
  return true;
}

// Layered chunks store the record count, then the sizes of all items, then the bytes of all items,
// so the two loops cannot be merged. Other chunks only flush the coder.
bool PointRecordEncoder::close_chunk() {
  if (layered) {
    if (!put_u32(output, chunk_count)) return false;
    for (auto& w : coded_writers) {
      if (!w->chunk_sizes()) return false;
    }
    for (auto& w : coded_writers) {
      if (!w->chunk_bytes()) return false;
    }
    return true;
  }
  encoder->done();
  return !encoder->failed();
}

// Call it after close_chunk, when the output stands at the chunk's end. With a chunk start of 108
// and a position of 1108 it lists 1000 bytes, and the next chunk starts at 1108.
bool PointRecordEncoder::append_chunk_entry() {
  const int64_t position = output->tell();
  const int64_t bytes = position - chunk_start;
  // The table holds 32-bit sizes that a reader sign-extends.
  if (bytes <= 0 || bytes > INT32_MAX) return false;
  if (chunk_size == LazDescription::variable_chunk_size) chunk_point_counts.push_back(chunk_count);
  chunk_byte_sizes.push_back(static_cast<uint32_t>(bytes));
  chunk_start = position;
  chunk_total++;
  return true;
}

bool PointRecordEncoder::write_records(const uint8_t* const* item_pointers) {
  // A full chunk is closed only when another record arrives. With a chunk size of 100, record 101
  // closes the first chunk; if it never comes, finish does so.
  if (chunk_count == chunk_size) {
    if (encoder) {
      if (!close_chunk() || !append_chunk_entry() || !init(output)) return false;
    }
    chunk_count = 0;
  }
  chunk_count++;
  uint32_t context = 0;
  if (!writers.empty()) {
    for (ItemWriter* w : writers) {
      if (!w->write(*item_pointers++, context)) return false;
    }
    return true;
  }
  for (uint32_t i = 0; i < item_count; i++) {
    if (!raw_writers[i]->write(item_pointers[i], context) ||
        !coded_writers[i]->init(item_pointers[i], context)) {
      return false;
    }
  }
  for (auto& w : coded_writers) writers.push_back(w.get());
  // The coder starts only after the raw first record, so its bytes follow that record in the
  // output.
  return encoder->init(output);
}

bool PointRecordEncoder::write(const uint8_t* const* item_pointers) {
  if (output == nullptr) return false;
  return write_records(item_pointers) && !(encoder && encoder->failed());
}

bool PointRecordEncoder::chunk() {
  if (!chunked || chunk_size != LazDescription::variable_chunk_size) return false;
  // A chunk without records is not closed: the boundary is already there.
  if (chunk_count == 0 || writers.empty()) return true;
  if (!close_chunk() || !append_chunk_entry() || !init(output)) return false;
  chunk_count = 0;
  return true;
}

bool PointRecordEncoder::finish() {
  if (output == nullptr) return false;
  if (!encoder) return true;
  // An empty list means no chunk is open: nothing was written, or chunk() has just closed the last
  // one. Then only the table is left to write.
  if (!writers.empty()) {
    if (!close_chunk()) return false;
    writers.clear();
    if (chunked) {
      if (chunk_count != 0 && !append_chunk_entry()) return false;
      return write_chunk_table();
    }
    return true;
  }
  if (chunked) return write_chunk_table();
  return true;
}

bool PointRecordEncoder::write_chunk_table() {
  const int64_t position = output->tell();
  // Fills in the reserved field, then returns to the end of the chunks so that the table follows
  // them.
  if (table_offset_position != -1) {
    if (!output->seek(table_offset_position) || !put_i64(output, position) || !output->seek(position))
      return false;
  }
  if (!put_u32(output, 0) || !put_u32(output, chunk_total)) return false;
  if (chunk_total > 0) {
    // The chunks are closed by now, so their coder can be reused for the table.
    encoder->init(output);
    IntegerDiffEncoder ic(encoder.get(), 32, 2);
    ic.init();
    for (uint32_t i = 0; i < chunk_total; i++) {
      if (chunk_size == LazDescription::variable_chunk_size) {
        ic.compress(i ? static_cast<int32_t>(chunk_point_counts[i - 1]) : 0,
                    static_cast<int32_t>(chunk_point_counts[i]), 0);
      }
      // Each size is coded against the one before it, the first against 0: sizes 1000 and 1040 are
      // coded with predictions 0 and 1000. Counts use context 0 and sizes context 1, which keeps
      // their statistics apart.
      ic.compress(i ? static_cast<int32_t>(chunk_byte_sizes[i - 1]) : 0,
                  static_cast<int32_t>(chunk_byte_sizes[i]), 1);
    }
    encoder->done();
    if (encoder->failed()) return false;
  }
  // Without seeking, the table's position goes after the table as the last 8 bytes, and the field
  // at the front keeps its -1.
  if (table_offset_position == -1 && !put_i64(output, position)) return false;
  chunked = false;  // the stream is complete
  return true;
}
