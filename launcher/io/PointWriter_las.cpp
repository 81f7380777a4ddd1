/*
 * Writes a LAS stream, raw or compressed: header block, variable-length records, points, then
 * extended records. open() has start() check the header, settle the item list and write everything
 * in front of the points; write_point() then feeds either the encoder or a block of raw records,
 * and close() finishes the points, appends the extended records and corrects the count. Positions
 * in the header count from header_start, so the output may begin in the middle of a stream. A
 * failed write sets failed_, after which no more points are accepted and close() writes nothing
 * further. Code that seeks back into the header has to return to the end of the stream before
 * anything else is written.
 */
#include "PointWriter_las.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ByteOutput.h"
#include "LasRecordIds.h"
#include "LazDescription.h"
#include "Messages.h"
#include "PointInventory.h"
#include "PointRecord.h"
#include "PointRecordEncoder.h"
#include "RawItems.h"

namespace {

// Two reserved bytes, 16 of user ID, 2 of record ID, 2 of payload length and 32 of description.
constexpr uint32_t vlr_header_size = 54;
// A count of 8 bytes, 15 counts by return of 8 bytes each, and 6 bounds of 8 bytes each.
constexpr uint32_t counts_bounds_payload = 176;
constexpr uint32_t tiling_payload = 28;

// The fixed fields take 34 bytes and each item adds type, size and version of 2 bytes each, so
// three items give 34 + 18 = 52. This must agree with the puts in write_vlrs(), because start()
// shifts the point data offset by it.
uint32_t description_payload_size(const LazDescription& d) {
  return 34 + 6u * d.item_count;
}

}  // namespace

PointWriter_las::PointWriter_las() = default;

// A writer still open is closed with its point count corrected. After a failed open() both
// pointers are null, so nothing more reaches the stream.
PointWriter_las::~PointWriter_las() {
  if (encoder || stream) close(true);
  release_items();
}

// items_ comes from new[] and raw_ from malloc, hence the two ways of freeing. Both are set to
// null, so a repeated call does no harm.
void PointWriter_las::release_items() {
  delete[] items_;
  items_ = nullptr;
  item_count_ = 0;
  std::free(raw_);
  raw_ = nullptr;
}

bool PointWriter_las::open_stdio(FILE* output, const LasFileHeader* header, uint32_t compressor,
                                 uint32_t requested_version, int32_t chunk_size) {
  if (!output) {
    report_error(sink_, "file pointer is zero");
    return false;
  }
  // Standard output has no text mode to leave on this platform.
  return open(new ByteOutput_file(output), header, compressor, requested_version, chunk_size);
}

bool PointWriter_las::open(ByteOutput* output, const LasFileHeader* header, uint32_t compressor,
                           uint32_t requested_version, int32_t chunk_size) {
  if (!output || !header) {
    report_error(sink_, output ? "header pointer is zero" : "ByteOutput pointer is zero");
    // With delete_stream set, the output is gone even though open() failed, so the caller must not
    // use or delete it again.
    if (output && delete_stream) delete output;
    return false;
  }
  // An output still open is finished first, without correcting its point count. This has to come
  // before stream and failed_ are replaced, since close() works on both.
  if (encoder || stream) close(false);
  release_items();
  stream = output;
  failed_ = false;
  if (start(header, compressor, requested_version, chunk_size)) return true;
  abandon();
  return false;
}

// After a failed open: the stream keeps what was written but gets nothing
// more, neither now nor from the destructor.
void PointWriter_las::abandon() {
  delete encoder;
  encoder = nullptr;
  if (delete_stream) delete stream;
  stream = nullptr;
  wrote_14_fields = 0;
  evlr_count = 0;
  release_items();
}

// Up to the point where header_start is taken, this only checks and prepares, so a refused header
// leaves the stream untouched. Members already set when it returns false are cleaned up by
// abandon().
bool PointWriter_las::start(const LasFileHeader* header, uint32_t compressor, uint32_t requested_version,
                            int32_t chunk_size) {
  if (!header->check(sink_)) return false;
  version_minor_ = header->version_minor > 4 ? 4 : header->version_minor;
  // The header block written is the version's fields plus the user data in
  // the header; a header_size that says otherwise would misplace everything
  // behind it.
  uint32_t written_size = (version_minor_ >= 4   ? 375
                           : version_minor_ == 3 ? 235
                                                 : 227) +
                          header->user_data_in_header_size;
  // For LAS 1.2 with 10 bytes of user data in the header the size must be 227 + 10 = 237.
  if (written_size != header->header_size) {
    report_error(sink_, "header size %u does not fit LAS 1.%u with %u bytes of user data (that needs %u)",
                 header->header_size, version_minor_, header->user_data_in_header_size, written_size);
    return false;
  }
  if (header->number_of_variable_length_records && !header->vlrs) {
    report_error(sink_, "the header announces %u variable-length records but holds none",
                 header->number_of_variable_length_records);
    return false;
  }
  // The sum is kept in 64 bits so that many large records cannot wrap it round to a matching
  // offset. A 227-byte header with one record of 100 payload bytes gives 227 + 54 + 100 = 381.
  uint64_t record_bytes = header->header_size + uint64_t(header->user_data_after_header_size);
  for (uint32_t i = 0; i < header->number_of_variable_length_records; i++)
    record_bytes += vlr_header_size + header->vlrs[i].record_length_after_header;
  if (record_bytes != header->offset_to_point_data) {
    report_error(sink_,
                 "offset to point data %u does not fit the header's records and user data (%" PRIu64 ")",
                 header->offset_to_point_data, record_bytes);
    return false;
  }
  // The result is not used: doubtful bounds do not stop the writing.
  header->check_bounds(sink_);

  // Scales go in 0 to 2 and offsets in 3 to 5; update_header() turns the raw bounds of the
  // inventory into real coordinates with them.
  scale_offset[0] = header->x_scale_factor;
  scale_offset[1] = header->y_scale_factor;
  scale_offset[2] = header->z_scale_factor;
  scale_offset[3] = header->x_offset;
  scale_offset[4] = header->y_offset;
  scale_offset[5] = header->z_offset;

  // The item list of the points.
  LazDescription scratch;
  uint8_t point_format = 127;
  bool standard = false;
  // A description that came with the header decides the items, whatever the header's point format
  // says. They are copied because their versions are replaced further down. Whether they form a
  // standard point format is remembered in standard.
  if (header->laz_description) {
    item_count_ = header->laz_description->item_count;
    items_ = new LazItem[item_count_];
    std::copy(header->laz_description->items, header->laz_description->items + item_count_, items_);
    uint16_t length = 0;
    standard = header->laz_description->get_point_type(point_format, length);
  } else {
    // A shorter record would cut fields off every point; readers refuse it.
    uint16_t base = laz_point_format_size(header->point_data_format);
    if (header->point_data_record_length < base) {
      report_error(sink_, "point record length %u is %u bytes too short for point format %u of %u bytes",
                   header->point_data_record_length, base - header->point_data_record_length,
                   header->point_data_format, base);
      return false;
    }
    LazItem* list = nullptr;
    if (!scratch.items_for_point_type(item_count_, list, header->point_data_format,
                                      header->point_data_record_length, LazDescription::compressor_none,
                                      sink_)) {
      report_error(sink_, "cannot write point format %u with record length %u", header->point_data_format,
                   header->point_data_record_length);
      return false;
    }
    items_ = list;
    point_format = header->point_data_format;
    standard = true;
  }
  point_format_ = point_format;
  if (compressor && compressor != LazDescription::compressor_layered && point_format > 5) {
    report_error(sink_, "point format %u can only be compressed with the layered compressor (3)",
                 point_format);
    return false;
  }

  std::unique_ptr<LazDescription> description;
  // Items that match no standard format need a description even when they are written
  // uncompressed, since the format byte alone cannot tell a reader how the record is made up.
  if (compressor || !standard) {
    description = std::make_unique<LazDescription>();
    if (!description->assign_items(item_count_, items_, uint16_t(compressor))) {
      report_error(sink_, "%s", description->get_error() ? description->get_error() : "invalid item list");
      return false;
    }
    // A negative chunk size keeps the one the description already has.
    if (chunk_size >= 0) description->set_chunk_size(uint32_t(chunk_size));
    bool versions_set;
    if (compressor == 0) {
      versions_set = description->set_item_versions(0);
    } else if (chunk_size == 0 && point_format <= 5) {
      report_error(sink_, "a chunk size of 0 cannot be used for point format %u", point_format);
      return false;
    } else {
      // A requested version of 0 stands for no wish, and 2 is used.
      versions_set = description->set_item_versions(uint16_t(requested_version ? requested_version : 2));
    }
    if (!versions_set) {
      report_error(sink_, "%s",
                   description->get_error() ? description->get_error() : "invalid item versions");
      return false;
    }
    // The items written are the description's (with their versions).
    std::copy(description->items, description->items + item_count_, items_);
  }

  // A description made just for an unusual item list has no compressor, and its points take the
  // raw path.
  bool compressing = description && description->compressor != LazDescription::compressor_none;
  if (compressing) {
    // The encoder goes straight into the member so that abandon() deletes it when setup fails. It
    // is set up after the items have received their versions.
    encoder = new PointRecordEncoder();
    if (!encoder->setup(item_count_, items_, description.get())) {
      report_error(sink_, "cannot encode point format %u with record length %u", point_format,
                   header->point_data_record_length);
      return false;
    }
  } else {
    raw_size_ = 0;
    for (uint16_t i = 0; i < item_count_; i++) raw_size_ += items_[i].size;
    // As many whole records as fit into 65536 bytes: records of 34 bytes give 1927, or 65518
    // bytes. A record larger than that gets a block of its own.
    raw_capacity_ = raw_size_ < 65536 ? 65536 / raw_size_ : 1;
    raw_ = static_cast<uint8_t*>(std::malloc(size_t(raw_capacity_) * raw_size_));
    raw_fill_ = 0;
  }

  // The base for put_at() and for the byte count that close() returns.
  header_start = stream->tell();
  // Room for the records the writer adds itself, which the header does not count. A description of
  // three items adds 54 + 52 = 106 bytes, moving the point data from 227 to 333. The conditions
  // here must stay the same as those in write_vlrs(), or the offset in the header misses the first
  // point.
  uint32_t added_bytes = 0, added_records = 0;
  if (description) added_bytes += vlr_header_size + description_payload_size(*description), added_records++;
  if (header->record10_copy) added_bytes += vlr_header_size + tiling_payload, added_records++;
  if (header->record20_copy) added_bytes += vlr_header_size + counts_bounds_payload, added_records++;
  if (!write_header(header, point_format, compressor, added_bytes, added_records)) return false;
  if (!write_vlrs(header, description.get())) return false;
  // The encoder gets the stream only now, when it stands exactly at the start of the point data.
  if (encoder && !encoder->init(stream)) {
    report_error(sink_, "cannot start encoding the points");
    return false;
  }
  // The count the header now announces; close() compares it with the points really written.
  npoints = int64_t(header->point_count());
  p_count = 0;
  inventory = PointInventory();
  return true;
}

// Writes the public header block. A failing put names its field.
bool PointWriter_las::write_header(const LasFileHeader* h, uint8_t point_format, uint32_t compressor,
                                   uint32_t added_bytes, uint32_t added_records) {
  // After the first failure the remaining puts do nothing, so one error is reported and it names
  // the field that failed.
  bool ok = true;
  auto put = [&](const void* data, uint32_t n, const char* field) {
    if (ok && !stream->put_bytes(data, n)) {
      report_error(sink_, "writing header.%s failed", field);
      ok = false;
    }
  };
  // The width written is the size of the member's type, and the bytes go out as they lie in
  // memory. Changing a type in the header class would therefore shift every later field, and LAS
  // expects little-endian values.
  auto put_value = [&](const auto& value, const char* field) { put(&value, sizeof value, field); };

  put(h->file_signature, 4, "file_signature");
  put_value(h->file_source_ID, "file_source_ID");
  put_value(h->global_encoding, "global_encoding");
  put_value(h->project_ID_GUID_data_1, "project_ID_GUID_data_1");
  put_value(h->project_ID_GUID_data_2, "project_ID_GUID_data_2");
  put_value(h->project_ID_GUID_data_3, "project_ID_GUID_data_3");
  put_value(h->project_ID_GUID_data_4, "project_ID_GUID_data_4");
  uint8_t major = 1;
  if (h->version_major != 1) report_warning(sink_, "version major %u is written as 1", h->version_major);
  put_value(major, "version_major");
  if (h->version_minor > 4) report_warning(sink_, "version minor %u is written as 4", h->version_minor);
  put_value(version_minor_, "version_minor");
  put_value(h->system_identifier, "system_identifier");
  put_value(h->generating_software, "generating_software");
  put_value(h->file_creation_day, "file_creation_day");
  put_value(h->file_creation_year, "file_creation_year");
  put_value(h->header_size, "header_size");
  uint32_t offset = h->offset_to_point_data + added_bytes;
  put_value(offset, "offset_to_point_data");
  uint32_t records = h->number_of_variable_length_records + added_records;
  put_value(records, "number_of_variable_length_records");
  // The top bit marks compressed points: format 3 becomes 0x83.
  uint8_t format_byte = uint8_t(point_format | (compressor ? 0x80 : 0));
  put_value(format_byte, "point_data_format");
  put_value(h->point_data_record_length, "point_data_record_length");
  put_value(h->number_of_point_records, "number_of_point_records");
  put_value(h->number_of_points_by_return, "number_of_points_by_return");
  put_value(h->x_scale_factor, "x_scale_factor");
  put_value(h->y_scale_factor, "y_scale_factor");
  put_value(h->z_scale_factor, "z_scale_factor");
  put_value(h->x_offset, "x_offset");
  put_value(h->y_offset, "y_offset");
  put_value(h->z_offset, "z_offset");
  // LAS stores the maximum before the minimum on each axis; the bounds arrays in update_header()
  // follow the same order.
  put_value(h->max_x, "max_x");
  put_value(h->min_x, "min_x");
  put_value(h->max_y, "max_y");
  put_value(h->min_y, "min_y");
  put_value(h->max_z, "max_z");
  put_value(h->min_z, "min_z");
  // Both are cleared for versions below 1.4, so that close() touches neither the 64-bit count nor
  // any extended record.
  wrote_14_fields = 0;
  extended_points = 0;
  if (version_minor_ >= 3) {
    if (h->start_of_waveform_data_packet_record)
      report_warning(sink_, "the waveform data start %" PRIu64 " is written as 0",
                     h->start_of_waveform_data_packet_record);
    uint64_t zero = 0;
    put_value(zero, "start_of_waveform_data_packet_record");
  }
  if (version_minor_ >= 4) {
    wrote_14_fields = 1;
    // For formats 6 to 10 close() writes the old 32-bit count as 0, and the count goes in the
    // 64-bit field.
    extended_points = point_format >= 6 && point_format <= 10;
    // Extended records that were not read (a stream that cannot seek skips
    // them) are not announced either.
    evlrs = h->evlrs;
    evlr_count = evlrs ? h->number_of_extended_variable_length_records : 0;
    evlr_start = evlrs ? int64_t(h->start_of_first_extended_variable_length_record) : 0;
    if (h->number_of_extended_variable_length_records && !evlrs)
      report_warning(sink_,
                     "the header's %u extended variable-length records are not at hand and not written",
                     h->number_of_extended_variable_length_records);
    // This is the start taken from the source header. Compression or added records usually move
    // it, and close() writes the true position once the points are out.
    put_value(evlr_start, "start_of_first_extended_variable_length_record");
    put_value(evlr_count, "number_of_extended_variable_length_records");
    put_value(h->point_count(), "extended_number_of_point_records");
    for (int i = 0; i < 15; i++) put_value(h->points_by_return(i), "extended_number_of_points_by_return");
  } else {
    evlr_count = 0;
    evlrs = nullptr;
  }
  if (ok && h->user_data_in_header_size) {
    if (!h->user_data_in_header) {
      report_error(sink_, "the header announces %u bytes of user data in the header but holds none",
                   h->user_data_in_header_size);
      return false;
    }
    put(h->user_data_in_header, h->user_data_in_header_size, "user_data_in_header");
  }
  return ok;
}

// The order is the header's own records, the description, the tiling record, the counts and
// bounds, and last the user data, which fills the space up to the first point. The index numbers
// the records across all these groups and serves the error messages.
bool PointWriter_las::write_vlrs(const LasFileHeader* h, const LazDescription* description) {
  bool ok = true;
  auto put = [&](const void* data, uint32_t n, const char* what, int64_t index) {
    if (ok && !stream->put_bytes(data, n)) {
      report_error(sink_, "writing %s of variable-length record %" PRId64 " failed", what, index);
      ok = false;
    }
  };
  auto put_header = [&](const char* user_id, uint16_t record_id, uint16_t length, const char(&text)[32],
                        int64_t index) {
    uint16_t reserved = 0;
    char id[16] = {};
    // strncpy fills the rest of the 16 bytes with zeros; a user ID of full length is stored
    // without a terminator.
    std::strncpy(id, user_id, sizeof id);
    put(&reserved, 2, "reserved", index);
    put(id, 16, "user_id", index);
    put(&record_id, 2, "record_id", index);
    put(&length, 2, "record_length_after_header", index);
    put(text, 32, "description", index);
  };

  for (uint32_t i = 0; i < h->number_of_variable_length_records && ok; i++) {
    const LasVlr& v = h->vlrs[i];
    if (v.record_length_after_header && !v.data) {
      report_error(sink_, "variable-length record %u announces %u bytes but has no payload", i,
                   v.record_length_after_header);
      return false;
    }
    // One byte longer than the field, because a user ID using all 16 characters has no terminator
    // of its own and put_header() reads a string.
    char id[17] = {};
    std::memcpy(id, v.user_id, 16);
    put_header(id, v.record_id, v.record_length_after_header, v.description, i);
    if (v.record_length_after_header) put(v.data, v.record_length_after_header, "payload", i);
  }
  int64_t index = h->number_of_variable_length_records;

  if (description && ok) {
    char field[32] = {};
    std::snprintf(field, sizeof field, "vennik %u.%ur%u %u", description->version_major,
                  description->version_minor, description->version_revision, las_ids::build_number);
    put_header(las_ids::compressor_user_id, las_ids::compressor_record_id,
               uint16_t(description_payload_size(*description)), field, index);
    const LazDescription& d = *description;
    // The fields are put one at a time, so padding inside the structure cannot get into the file.
    // Together with the item count they make the 34 bytes of description_payload_size().
    put(&d.compressor, 2, "compressor", index);
    put(&d.coder, 2, "coder", index);
    put(&d.version_major, 1, "version_major", index);
    put(&d.version_minor, 1, "version_minor", index);
    put(&d.version_revision, 2, "version_revision", index);
    put(&d.options, 4, "options", index);
    put(&d.chunk_size, 4, "chunk_size", index);
    put(&d.special_evlr_count, 8, "special_evlr_count", index);
    put(&d.special_evlr_offset, 8, "special_evlr_offset", index);
    put(&d.item_count, 2, "item_count", index);
    for (uint16_t k = 0; k < d.item_count; k++) {
      // Converted so that exactly 2 bytes are written, whatever type lies under the enumeration.
      uint16_t type = uint16_t(d.items[k].type);
      put(&type, 2, "item type", index);
      put(&d.items[k].size, 2, "item size", index);
      put(&d.items[k].version, 2, "item version", index);
    }
    index++;
  }
  if (h->record10_copy && ok) {
    const LasTilingRecord& t = *h->record10_copy;
    char text[32] = {};
    // The text repeats bits 30 and 31 of implicit_levels, which also go out within the payload.
    std::snprintf(text, sizeof text, "tile %s %s", t.implicit_levels & (1u << 30) ? "buffered" : "unbuffered",
                  t.implicit_levels & (1u << 31) ? "reversible" : "final");
    put_header(las_ids::tool_user_id, las_ids::tiling_record_id, tiling_payload, text, index);
    // Copies the first 28 bytes of the structure as they lie in memory, so its leading members
    // must keep the order and widths of the payload.
    put(&t, tiling_payload, "tiling payload", index);
    index++;
  }
  if (h->record20_copy && ok) {
    LasCountsBoundsRecord& r = *h->record20_copy;
    char text[32] = "counts and bounds";
    put_header(las_ids::tool_user_id, las_ids::counts_bounds_record_id, counts_bounds_payload, text, index);
    // This is noted in the caller's own record, although the header is const. It is a position in
    // the whole stream, not one counted from header_start.
    r.payload_position = stream->tell();
    put(&r.number_of_point_records, 8, "point count", index);
    put(r.number_of_points_by_return, 120, "counts by return", index);
    const double bounds[6] = {r.max_x, r.min_x, r.max_y, r.min_y, r.max_z, r.min_z};
    put(bounds, 48, "bounds", index);
  }
  if (ok && h->user_data_after_header_size) {
    if (!h->user_data_after_header) {
      report_error(sink_, "the header announces %u bytes of user data after the header but holds none",
                   h->user_data_after_header_size);
      return false;
    }
    if (!stream->put_bytes(h->user_data_after_header, h->user_data_after_header_size)) {
      report_error(sink_, "writing the user data after the header failed");
      return false;
    }
  }
  return ok;
}

// The point's item pointers must follow the same item order as items_, since they are matched by
// index alone. Counts by return and bounds are not gathered here; that takes a separate call of
// update_inventory().
bool PointWriter_las::write_point(const PointRecord* point) {
  if (!stream || failed_ || (!encoder && !raw_)) return false;
  // Counted before the write, so an error names the point by its number from 1 on.
  p_count++;
  if (encoder) {
    if (encoder->write(point->item_pointers)) return true;
    report_error(sink_, "writing compressed point %" PRId64 " failed", p_count);
    return note(false);
  }
  // The third record of 34 bytes starts at byte 68 of the block.
  uint8_t* to = raw_ + size_t(raw_fill_++) * raw_size_;
  for (uint16_t i = 0; i < item_count_; i++) {
    uint16_t size = items_[i].size;
    switch (items_[i].type) {
      // In memory the extended core is a 48-byte block with fields the file does not hold, so it
      // is packed into its record form instead of being copied.
      case LazItemType::point_extended:
        pack_extended_point(point->item_pointers[i], to);
        break;
      case LazItemType::point_core:
        std::memcpy(to, point->item_pointers[i], 20);
        break;
      case LazItemType::gps_time:
        std::memcpy(to, point->item_pointers[i], 8);
        break;
      default:
        std::memcpy(to, point->item_pointers[i], size);
    }
    to += size;
  }
  // While the block has room nothing reaches the stream, so a full disk may show only at a later
  // point or in close().
  return raw_fill_ < raw_capacity_ || flush_points();
}

// Uncompressed records are collected in blocks; this writes the block.
bool PointWriter_las::flush_points() {
  if (raw_fill_ == 0) return true;
  bool ok = stream->put_bytes(raw_, raw_fill_ * raw_size_);
  if (!ok) report_error(sink_, "writing %u point records failed", raw_fill_);
  // The block is emptied even when the put failed: the failure is final and the records are not
  // tried again.
  raw_fill_ = 0;
  return note(ok);
}

// Gives false for uncompressed output, which has no chunks to end.
bool PointWriter_las::chunk() {
  return encoder && !failed_ && note(encoder->chunk());
}

// Passes its argument through and remembers the first failure in failed_. A later success does not
// clear that; open() does.
bool PointWriter_las::note(bool ok) {
  if (ok || failed_) return ok;
  failed_ = true;
  // Every write that fails ends here first: the system's reason, once.
  if (const char* reason = stream ? stream->failure() : nullptr)
    report_error(sink_, "the output failed: %s", reason);
  return false;
}

// The sums are gathered in raw integer coordinates. update_header() with use_inventory is right
// only when this was called once for each point written.
void PointWriter_las::update_inventory(const PointRecord* point) {
  inventory.add(point);
}

// Leaves the stream standing inside the header, so the caller has to seek to the end before points
// or records can follow.
bool PointWriter_las::put_at(int64_t position, const void* data, uint32_t n) {
  if (!stream->seek(header_start + position) || !stream->put_bytes(data, n)) {
    report_error(sink_, "cannot rewrite %u header bytes at position %" PRId64, n, position);
    return note(false);
  }
  return true;
}

// Takes the counts and bounds either from the given header or from the inventory. In both cases
// npoints is set to the new count, so that close() does not correct it again without need.
bool PointWriter_las::update_header(const LasFileHeader* header, bool use_inventory,
                                    bool rewrite_extra_bytes) {
  // Raw records still waiting in the block must go out while the stream stands at its end; after
  // the seeks below they would land in the header.
  if (failed_ || (stream && !flush_points())) return false;
  if (!header || !stream || !stream->is_seekable()) {
    report_error(sink_, "cannot update the header: %s",
                 !header   ? "no header"
                 : !stream ? "the writer is not open"
                           : "the output cannot seek");
    return false;
  }
  bool extended = point_format_ >= 6 && point_format_ <= 10;
  if (!use_inventory) {
    uint32_t count = header->number_of_point_records;
    npoints = count;
    uint32_t by_return[5];
    for (int i = 0; i < 5; i++) by_return[i] = extended ? 0 : header->number_of_points_by_return[i];
    const double bounds[6] = {header->max_x, header->min_x, header->max_y,
                              header->min_y, header->max_z, header->min_z};
    // These are the fixed places in the LAS header: the count at 107, the five counts by return at
    // 111 to 130, and the bounds at 179, behind 48 bytes of scales and offsets that stay as they
    // are.
    if (!put_at(107, &count, 4) || !put_at(111, by_return, 20) || !put_at(179, bounds, 48)) return false;
    if (version_minor_ >= 3) {
      if (header->start_of_waveform_data_packet_record)
        report_warning(sink_, "the waveform data start %" PRIu64 " is written as 0",
                       header->start_of_waveform_data_packet_record);
      uint64_t zero = 0;
      if (!put_at(227, &zero, 8)) return false;
    }
    if (version_minor_ >= 4) {
      uint64_t ext_count = header->point_count();
      uint64_t ext_by_return[15];
      for (int i = 0; i < 15; i++) ext_by_return[i] = header->points_by_return(i);
      // The fields LAS 1.4 adds follow each other without gaps: start and number of the extended
      // records at 235 and 243, the 64-bit count at 247, and 15 counts by return from 255 to the
      // end at 375.
      if (!put_at(235, &header->start_of_first_extended_variable_length_record, 8) ||
          !put_at(243, &header->number_of_extended_variable_length_records, 4) ||
          !put_at(247, &ext_count, 8) || !put_at(255, ext_by_return, 120))
        return false;
    }
  } else {
    // Fits a count into the old 32-bit fields. With point format 1, 5,000,000,000 points become 0
    // in LAS 1.4, where the 64-bit field holds them, and 4294967295 with a warning in LAS 1.2.
    // Formats 6 to 10 get 0 for any count.
    auto legacy = [&](int64_t n) -> uint32_t {
      if (extended) return 0;
      if (n > int64_t(UINT32_MAX)) {
        if (version_minor_ >= 4) return 0;
        report_warning(sink_, "LAS %u.%u cannot hold %" PRId64 " points, %u is written", 1, version_minor_, n,
                       UINT32_MAX);
        return UINT32_MAX;
      }
      return uint32_t(n);
    };
    uint32_t count = legacy(inventory.point_count);
    npoints = inventory.point_count;
    uint32_t by_return[5];
    // The inventory is indexed by return number, so return 1 sits at index 1 and goes to place 0
    // in the header.
    for (int i = 0; i < 5; i++) by_return[i] = legacy(inventory.points_by_return[i + 1]);
    // The scales and offsets are those of the header given to open(), with which the raw
    // coordinates were stored: raw 123456 with scale 0.01 and offset 1000 gives 2234.56.
    const double bounds[6] = {inventory.max_x * scale_offset[0] + scale_offset[3],
                              inventory.min_x * scale_offset[0] + scale_offset[3],
                              inventory.max_y * scale_offset[1] + scale_offset[4],
                              inventory.min_y * scale_offset[1] + scale_offset[4],
                              inventory.max_z * scale_offset[2] + scale_offset[5],
                              inventory.min_z * scale_offset[2] + scale_offset[5]};
    if (!put_at(107, &count, 4) || !put_at(111, by_return, 20) || !put_at(179, bounds, 48)) return false;
    if (version_minor_ >= 4) {
      uint64_t ext_count = uint64_t(inventory.point_count);
      uint64_t ext_by_return[15];
      for (int i = 0; i < 15; i++) ext_by_return[i] = uint64_t(inventory.points_by_return[i + 1]);
      if (!put_at(247, &ext_count, 8) || !put_at(255, ext_by_return, 120)) return false;
    }
  }
  // Back to the end, so that points can still be added after the update.
  if (!note(stream->seek_end())) return false;
  if (rewrite_extra_bytes && header->attribute_count) {
    // Walks over the records as write_vlrs() laid them out, so their order and lengths must be the
    // same as at open(). With a 227-byte header and one record of 100 bytes in front, the one
    // sought starts at 381 and its payload at 435. header_start is already included, which is why
    // the stream is sought directly and not through put_at().
    int64_t position = header_start + header->header_size;
    const LasVlr* found = nullptr;
    for (uint32_t i = 0; i < header->number_of_variable_length_records; i++) {
      const LasVlr& v = header->vlrs[i];
      if (v.record_id == las_ids::extra_bytes_id && las_user_id_is(v.user_id, las_ids::spec_user_id)) {
        found = &v;
        break;
      }
      position += vlr_header_size + v.record_length_after_header;
    }
    if (!found) {
      report_warning(sink_, "no Extra Bytes record to rewrite");
    } else if (!stream->seek(position + vlr_header_size) ||
               !stream->put_bytes(found->data, found->record_length_after_header)) {
      report_error(sink_, "rewriting the Extra Bytes record failed");
      return note(false);
    }
    if (!note(stream->seek_end())) return false;
  }
  return true;
}

// Reads the records from the array of the header given to open(), which must therefore live until
// close().
bool PointWriter_las::write_evlrs() {
  for (uint32_t i = 0; i < evlr_count; i++) {
    const LasEvlr& e = evlrs[i];
    if (e.record_length_after_header && !e.data) {
      report_error(sink_, "extended variable-length record %u announces %" PRIu64 " bytes but has no payload",
                   i, e.record_length_after_header);
      return false;
    }
    bool ok = stream->put_bytes(&e.reserved, 2) && stream->put_bytes(e.user_id, 16) &&
              stream->put_bytes(&e.record_id, 2) && stream->put_bytes(&e.record_length_after_header, 8) &&
              stream->put_bytes(e.description, 32);
    // Payloads longer than one put are written in parts.
    for (uint64_t done = 0; ok && done < e.record_length_after_header;) {
      // put_bytes() takes a 32-bit length, while a payload may have a 64-bit one: 2.5 GiB go out
      // as parts of 1, 1 and 0.5 GiB.
      uint64_t part = e.record_length_after_header - done;
      if (part > (1u << 30)) part = 1u << 30;
      ok = stream->put_bytes(e.data + done, uint32_t(part));
      done += part;
    }
    if (!ok) {
      report_error(sink_, "writing extended variable-length record %u of %" PRIu64 " bytes failed", i,
                   e.record_length_after_header);
      return false;
    }
  }
  return true;
}

// Returns the bytes written since header_start, or 0 after a failure or when no stream was open.
// The order matters: the points are completed first, the extended records follow them, and the
// header is corrected last.
int64_t PointWriter_las::close(bool update_npoints) {
  // A header that announced 0 points is taken as a count to be filled in now, so it gives no
  // warning when the update is wanted.
  if (!failed_ && p_count != npoints && (npoints != 0 || !update_npoints))
    report_warning(sink_, "the header announces %" PRId64 " points but %" PRId64 " were written", npoints,
                   p_count);
  // After a failed write the stream gets nothing more: it may be full, or
  // already gone with its owner.
  bool ok = !failed_;
  if (encoder) {
    if (ok && !encoder->finish()) {
      report_error(sink_, "finishing the compressed points failed");
      ok = false;
    }
    delete encoder;
    encoder = nullptr;
  }
  int64_t written = 0;
  if (stream) {
    ok = ok && flush_points();
    if (ok && wrote_14_fields && evlr_count) {
      int64_t position = stream->tell();
      ok = write_evlrs();
      // Suppose the header announced the extended records at 9000 and the points end at 10000:
      // byte 235 then gets 10000. Both numbers count from header_start.
      if (ok && position != evlr_start + header_start) {
        uint64_t start = uint64_t(position - header_start);
        ok = put_at(235, &start, 8) && stream->seek_end();
      }
    }
    if (ok && update_npoints && p_count != npoints) {
      if (!stream->is_seekable()) {
        report_warning(sink_,
                       "the output cannot seek: the header keeps %" PRId64 " points instead of %" PRId64,
                       npoints, p_count);
      } else {
        // Follows the rule of update_header() for the 32-bit count. The counts by return and the
        // bounds are not corrected here; they need update_header().
        uint32_t legacy = extended_points                 ? 0
                          : p_count > int64_t(UINT32_MAX) ? (wrote_14_fields ? 0 : UINT32_MAX)
                                                          : uint32_t(p_count);
        ok = put_at(107, &legacy, 4);
        if (ok && wrote_14_fields) {
          uint64_t count = uint64_t(p_count);
          ok = put_at(247, &count, 8);
        }
        ok = ok && stream->seek_end();
      }
    }
    // The position equals the size only because each correction above ended with a seek to the
    // end.
    written = ok ? stream->tell() - header_start : 0;
    // Must come before the stream is deleted, since note() asks it for the reason of the failure.
    note(ok);
    if (delete_stream) delete stream;
    stream = nullptr;
  }
  if (file) std::fclose(file);
  file = nullptr;
  std::free(raw_);
  raw_ = nullptr;
  raw_fill_ = 0;
  // After closing, npoints holds the number of points written.
  npoints = p_count;
  p_count = 0;
  return written;
}
