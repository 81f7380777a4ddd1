/*
 * Reads LAS points, plain or compressed, from a byte stream: the header and its records first,
 * then one point per call. open_file and open_stdio wrap their input in a ByteInput for open,
 * which runs open_stream and turns an early end of data into one message.
 * check_points_against_data settles the count, start and length of the point records, and
 * prepare_point sets up either decoder or the raw_ block. read_point_from_file draws on whichever
 * exists and moves p_count towards npoints. Steps that jump about in the stream return to where
 * they were, because its current position tells where the points begin.
 */
#include "PointReader_las.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

#include "ByteInput.h"
#include "InputFile.h"
#include "LasPointDataCheck.h"
#include "LasRecordIds.h"
#include "LazDescription.h"
#include "Messages.h"
#include "PointRecordDecoder.h"
#include "RawItems.h"
#include "SpatialIndex.h"

namespace {

// The fields read_vlrs takes ahead of each payload: 2 + 16 + 2 + 2 + 32 bytes.
constexpr uint32_t vlr_header_size = 54;
// read_block asks for at most this much more memory at a time, 1 MiB.
constexpr uint64_t block_step = 1 << 20;
// Target size of raw_, 512 KiB; prepare_point divides it by the record length to get whole records
// per block.
constexpr uint32_t raw_block_bytes = 1 << 19;
// Compressed chunks without their table are proven by decoding them: at
// open at most this many records (a fraction of a second), the rest while
// reading.
constexpr uint64_t open_decode_budget = 1 << 16;

// A 16-byte user id as a printable text.
// Record arrays grow with the records actually read (doubling, up to the
// declared count), so a damaged count meets the end of the data before it
// can ask for a huge allocation.
template <class Record>
bool grow_array(Record*& array, uint32_t& capacity, uint32_t needed, uint32_t limit) {
  // The caller raises needed by one at a time, so a single doubling is enough to reach it.
  if (needed <= capacity) return true;
  uint32_t bigger = capacity ? capacity * 2 : 4;
  // With a limit of 10 the capacity goes 4, 8, 10. The second test catches a doubling that wraps
  // around 32 bits.
  if (bigger > limit || bigger < capacity) bigger = limit;
  auto* grown = static_cast<Record*>(std::realloc(array, size_t(bigger) * sizeof(Record)));
  // When realloc fails the old block is still valid, and array and capacity still describe it, so
  // the caller's tear-down can free it.
  if (!grown) return false;
  array = grown;
  capacity = bigger;
  return true;
}

// An id that fills its 16 bytes has no terminating zero, so strnlen bounds the length.
std::string user_id_text(const char (&user_id)[16]) {
  return std::string(user_id, strnlen(user_id, 16));
}

// Either mark is enough: the record id under a foreign user id counts, and so does the user id
// with another record id.
bool is_compression_record(const char (&user_id)[16], uint16_t record_id) {
  return record_id == las_ids::compressor_record_id || las_user_id_is(user_id, las_ids::compressor_user_id);
}

}  // namespace

PointReader_las::PointReader_las() = default;

// close sets raw_ to null after freeing it, so the free that follows does nothing once close has
// run.
PointReader_las::~PointReader_las() {
  if (decoder || stream) close(true);
  std::free(raw_);
}

// Notes the field's name before reading, so that open can say where the data ended. The bytes are
// copied as they lie, so the host must share the file's little-endian order and the type of value
// must have the width of the field in the file.
template <class T>
void PointReader_las::get(T& value, const char* field) {
  field_ = field;
  stream->get_bytes(&value, sizeof value);
}

// Reads a block of the given length (plus a terminating zero byte, so that
// text payloads are always terminated). Memory grows with the bytes that
// actually arrive, so a damaged length meets the end of the data before it
// can ask for a huge allocation.
uint8_t* PointReader_las::read_block(uint64_t length) {
  uint8_t* block = nullptr;
  uint64_t done = 0;
  try {
    while (done < length) {
      // A length of 2.5 MiB is read in parts of 1, 1 and 0.5 MiB.
      uint64_t part = length - done < block_step ? length - done : block_step;
      // The extra byte is room for the terminating zero, which is written once after the last
      // part.
      auto* bigger = static_cast<uint8_t*>(std::realloc(block, done + part + 1));
      if (!bigger) throw EndOfData();
      block = bigger;
      stream->get_bytes(block + done, uint32_t(part));
      done += part;
    }
  } catch (...) {
    // The caller has no pointer to the block yet, so it has to be freed here before the exception
    // goes on.
    std::free(block);
    throw;
  }
  // A length of 0 skips the loop; one byte is allocated so that the caller still gets a terminated
  // block to free.
  if (!block) block = static_cast<uint8_t*>(std::malloc(1));
  block[length] = 0;
  return block;
}

// Ends by passing a new ByteInput to open, which stores it in stream; from then on close or a
// later open deletes it if delete_stream is set.
bool PointReader_las::open_file(const char* name, uint32_t io_buffer_size, uint32_t header_only,
                                uint32_t decompress_mask) {
  if (!name) {
    report_error(sink_, "file name pointer is zero");
    return false;
  }
  // Must come before file_name is set, because closing clears it along with the earlier stream.
  close(true);
  name_messages(name);
  // Opened as every file the launcher reads (InputFile.h): a regular file,
  // read up to the size it had at opening, never this process's own output.
  // Read by its descriptor with a window of the buffer size; large reads go
  // straight into the reader's blocks.
  int64_t size = 0;
  const int fd = open_input_file(name, &size, sink_);
  if (fd < 0) return false;
  file_name = name;
  return open(new ByteInput_descriptor(fd, size, io_buffer_size), header_only, decompress_mask);
}

bool PointReader_las::open_stdio(FILE* input, uint32_t header_only, uint32_t decompress_mask) {
  if (!input) {
    report_error(sink_, "file pointer is zero");
    return false;
  }
  name_messages(file_name);
  // Standard input has no text mode to leave on this platform.
  return open(new ByteInput_file(input), header_only, decompress_mask);
}

// The common end of the ways to open. It returns false both for a refused file and for data that
// ends early; EndOfData does not leave it.
bool PointReader_las::open(ByteInput* input, uint32_t header_only, uint32_t decompress_mask) {
  if (!input) {
    report_error(sink_, "ByteInput pointer is zero");
    return false;
  }
  // Passing the stream that is already held must not delete it, hence the comparison before the
  // delete.
  if (stream && stream != input && delete_stream) delete stream;
  stream = input;
  // -1 says that a header field is being read; read_vlrs and read_evlrs set a record's index while
  // they work and put -1 back.
  field_index_ = -1;
  name_messages(file_name);
  try {
    return open_stream(header_only, decompress_mask);
  } catch (const EndOfData&) {
    // field_ and field_index_ still hold what was being read when the data ran out. stream stays
    // set after a failure, so a later open, close or the destructor releases it.
    if (field_index_ >= 0)
      report_error(sink_, "reading %s of record %" PRId64 " failed: the data ends early", field_,
                   field_index_);
    else
      report_error(sink_, "reading header.%s failed: the data ends early", field_);
    return false;
  }
}

// The reads follow one another without a seek, so their order and the widths of the header's
// fields are the file's layout. Together they take 227 bytes, the number open_stream starts its
// standard_size from.
void PointReader_las::read_fixed_header() {
  field_ = "file_signature";
  stream->get_bytes(header.file_signature, 4);
  // Not a point file: the rest is no header, and the check says so.
  if (std::memcmp(header.file_signature, "LASF", 4) != 0) return;
  get(header.file_source_ID, "file_source_ID");
  get(header.global_encoding, "global_encoding");
  get(header.project_ID_GUID_data_1, "project_ID_GUID_data_1");
  get(header.project_ID_GUID_data_2, "project_ID_GUID_data_2");
  get(header.project_ID_GUID_data_3, "project_ID_GUID_data_3");
  get(header.project_ID_GUID_data_4, "project_ID_GUID_data_4");
  get(header.version_major, "version_major");
  get(header.version_minor, "version_minor");
  get(header.system_identifier, "system_identifier");
  get(header.generating_software, "generating_software");
  get(header.file_creation_day, "file_creation_day");
  get(header.file_creation_year, "file_creation_year");
  get(header.header_size, "header_size");
  get(header.offset_to_point_data, "offset_to_point_data");
  get(header.number_of_variable_length_records, "number_of_variable_length_records");
  get(header.point_data_format, "point_data_format");
  get(header.point_data_record_length, "point_data_record_length");
  get(header.number_of_point_records, "number_of_point_records");
  get(header.number_of_points_by_return, "number_of_points_by_return");
  get(header.x_scale_factor, "x_scale_factor");
  get(header.y_scale_factor, "y_scale_factor");
  get(header.z_scale_factor, "z_scale_factor");
  get(header.x_offset, "x_offset");
  get(header.y_offset, "y_offset");
  get(header.z_offset, "z_offset");
  get(header.max_x, "max_x");
  get(header.min_x, "min_x");
  get(header.max_y, "max_y");
  get(header.min_y, "min_y");
  get(header.max_z, "max_z");
  get(header.min_z, "min_z");
}

// Works in file order: fixed header, version fields, user data, records, then the points. Both
// kinds of records come before the checks on the compression description, since either may supply
// it, and the description comes before the points, since it decides how they are read.
bool PointReader_las::open_stream(uint32_t header_only, uint32_t decompress_mask) {
  // A decoder or raw block left from an earlier open belongs to other points. close(false) drops
  // it but keeps the stream, which open has just set.
  if (decoder || raw_) close(false);
  header.clean();
  point.reset();

  read_fixed_header();
  // A wrong signature ends here too: read_fixed_header then leaves the other fields as clean set
  // them.
  if (!header.check(sink_)) return false;

  // Counts the header bytes that have been read as known fields. What header_size has beyond them
  // becomes user data.
  uint32_t standard_size = 227;
  if (header.version_major == 1 && header.version_minor >= 3) {
    if (header.header_size < 235) {
      report_warning(sink_, "for LAS 1.%u the header size should be at least 235 but it is only %u",
                     header.version_minor, header.header_size);
    } else {
      get(header.start_of_waveform_data_packet_record, "start_of_waveform_data_packet_record");
      // Raised only when the field was read. A LAS 1.3 header of 230 bytes keeps 227 here, and its
      // last 3 bytes are kept as user data.
      standard_size = 235;
    }
    if (header.version_minor >= 4) {
      if (header.header_size < 375) {
        report_error(sink_, "for LAS 1.%u the header size should be at least 375 but it is only %u",
                     header.version_minor, header.header_size);
        return false;
      }
      get(header.start_of_first_extended_variable_length_record,
          "start_of_first_extended_variable_length_record");
      get(header.number_of_extended_variable_length_records, "number_of_extended_variable_length_records");
      get(header.extended_number_of_point_records, "extended_number_of_point_records");
      get(header.extended_number_of_points_by_return, "extended_number_of_points_by_return");
      standard_size = 375;
    }
  }
  // A LAS 1.4 header of 400 bytes leaves 25 bytes of user data. Reading these bytes below also
  // brings the stream to the first variable-length record.
  header.user_data_in_header_size = header.header_size - standard_size;

  header.check_bounds(sink_);
  // Points are tested against bounds_ first; bounds_extent_ is the wider box beyond which
  // outside_bounds ends the reading. Both are taken from the header here, before the points are
  // touched.
  bounds_ = StoredBounds(header, 0);
  bounds_extent_ = StoredBounds(header, 1);
  warned_outside_ = false;

  if (header.user_data_in_header_size) {
    field_ = "user_data_in_header";
    header.user_data_in_header = read_block(header.user_data_in_header_size);
  }

  // npoints is signed, so a damaged 64-bit count is capped instead of turning negative.
  // check_points_against_data later replaces it by the count that can be read.
  npoints = int64_t(std::min<uint64_t>(header.point_count(), INT64_MAX));
  p_count = 0;

  // Neither decoder nor raw_ exists after this return, so read_point_from_file and seek return
  // false. Clearing the top bit turns 0x83 into format 3.
  if (header_only) {
    header.point_data_format &= 0x7F;
    return true;
  }

  // Set when records had to be dropped; it only changes which message explains a missing
  // compression description.
  bool records_cut_off = false;
  if (!read_vlrs(records_cut_off)) return false;
  if (!read_evlrs()) return false;

  // The description comes from the file, so it has to fit the record length before its items are
  // used to lay out a point.
  if (header.laz_description && !header.laz_description->validate(header.point_data_record_length)) {
    const char* text = header.laz_description->get_error();
    report_error(sink_, "%s", text ? text : "invalid compression description");
    report_error(sink_, "the compression description does not fit point format %u with record length %u",
                 header.point_data_format & 0x3F, header.point_data_record_length);
    report_error(sink_, "the points of this file cannot be read");
    return false;
  }

  // Items that form a standard point format are the points of that format:
  // a header that names another describes other records than it holds.
  if (LazDescription* d = header.laz_description; d && !(d->options & 1)) {
    // The two top bits are no part of the format number: 0x86 names format 6.
    const uint8_t named = header.point_data_format & 0x3F;
    uint8_t formed = 127;
    if (d->is_standard(d->item_count, d->items, &formed, nullptr) && formed != named) {
      report_error(sink_, "its header names point format %u but its compression description describes point format %u: "
                   "the points of this file cannot be read", named, formed);
      return false;
    }
  }

  // Either of the two top bits marks compressed points, which cannot be read without a
  // description. The reverse is allowed: a description without the mark is still followed by
  // prepare_point.
  if (header.point_data_format & 0xC0) {
    if (!header.laz_description) {
      if (records_cut_off) {
        report_error(sink_,
                     "point format %u marks compressed points but the variable-length records were cut off",
                     header.point_data_format);
        report_error(sink_, "the compression description may have been among them: the file is damaged");
      } else {
        report_error(sink_, "point format %u marks compressed points but there is no compression description",
                     header.point_data_format);
        report_error(sink_, "the file is damaged or was written by an unknown compressor");
      }
      return false;
    }
    header.point_data_format &= 0x7F;
  }

  // Runs while the stream stands at the point data and puts it back there, as the next step
  // measures from that position.
  read_embedded_index();
  if (!check_points_against_data(decompress_mask)) return false;
  // Allows one check of the data's end when the last point has been read; see
  // read_point_from_file.
  end_checked = 0;
  return true;
}

// Reads the description of how points are compressed: 34 bytes of fixed fields, the last of them
// the item count, then 6 bytes per item. A false return fails the whole open.
bool PointReader_las::read_compression_payload(uint64_t length) {
  // Held by the unique_ptr until it is complete, so an early end of data leaves the header's
  // earlier description in place.
  auto owned = std::make_unique<LazDescription>();
  LazDescription* description = owned.get();
  get(description->compressor, "compressor");
  get(description->coder, "coder");
  get(description->version_major, "version_major");
  get(description->version_minor, "version_minor");
  get(description->version_revision, "version_revision");
  get(description->options, "options");
  get(description->chunk_size, "chunk_size");
  get(description->special_evlr_count, "special_evlr_count");
  get(description->special_evlr_offset, "special_evlr_offset");
  uint16_t count = 0;
  get(count, "item_count");
  // The items must lie within the record: a damaged count cannot make the
  // reader run past it.
  uint64_t room = length >= 34 ? (length - 34) / 6 : 0;
  // A record of 46 bytes has room for (46 - 34) / 6 = 2 items; a count of 3 is refused before any
  // item is allocated.
  if (count > room) {
    report_error(sink_, "compression description lists %u items but its record has room for %" PRIu64, count,
                 room);
    return false;
  }
  description->items = new LazItem[count];
  description->item_count = count;
  for (uint16_t i = 0; i < count; i++) {
    uint16_t type = 0;
    get(type, "item type");
    description->items[i].type = LazItemType(type);
    get(description->items[i].size, "item size");
    get(description->items[i].version, "item version");
  }
  // Whatever follows the items in the record is skipped.
  if (length > 34u + 6u * count) {
    field_ = "compression record";
    // Reading the block and freeing it at once moves the stream to the next record, also where it
    // cannot seek.
    std::free(read_block(length - 34 - 6 * count));
  }
  // A later description replaces an earlier one, so one among the extended records wins over one
  // among the variable-length records. The header owns it from here on.
  if (header.laz_description) header.laz_description->destroy(1);
  header.laz_description = owned.release();
  return true;
}

// The record goes into the header's own copy and not into the record's data. A length other than
// 28 fails the open, with the copy left zeroed.
bool PointReader_las::read_tiling_payload(const char* user_id, uint16_t record_id, uint64_t length) {
  header.clear_record10();
  header.record10_copy = static_cast<LasTilingRecord*>(std::calloc(1, sizeof(LasTilingRecord)));
  if (length != 28) {
    report_error(sink_, "record '%s' %u has length %" PRIu64 " instead of 28", user_id, record_id, length);
    return false;
  }
  field_ = "tiling record";
  // Read in one piece, so the structure must have the file's 28-byte layout without padding.
  stream->get_bytes(header.record10_copy, 28);
  return true;
}

// Handled like the tiling record but read field by field, so the widths of the fields must add up
// to the 176 bytes tested below.
bool PointReader_las::read_counts_bounds_payload(const char* user_id, uint16_t record_id, uint64_t length) {
  header.clear_record20();
  header.record20_copy = static_cast<LasCountsBoundsRecord*>(std::calloc(1, sizeof(LasCountsBoundsRecord)));
  if (length != 176) {
    report_error(sink_, "record '%s' %u has length %" PRIu64 " instead of 176", user_id, record_id, length);
    return false;
  }
  LasCountsBoundsRecord& r = *header.record20_copy;
  get(r.number_of_point_records, "counts record point count");
  get(r.number_of_points_by_return, "counts record counts by return");
  get(r.max_x, "counts record max_x");
  get(r.min_x, "counts record min_x");
  get(r.max_y, "counts record max_y");
  get(r.min_y, "counts record min_y");
  get(r.max_z, "counts record max_z");
  get(r.min_z, "counts record min_z");
  return true;
}

// Replaces the header's attribute table with copies of the descriptors in the payload and works
// out where each attribute lies among a point's extra bytes. Null data or less than one whole
// descriptor leaves the table empty; an incomplete last descriptor is ignored.
void PointReader_las::set_attributes(const uint8_t* data, uint64_t length, bool in_vlr) {
  header.clear_attributes();
  header.attribute_count = 0;
  int64_t count = data ? int64_t(length / sizeof(LasAttributeDescriptor)) : 0;
  if (count == 0) return;
  // Byte sizes of data types 1 to 10. Types 11 to 20 are pairs of these and 21 to 30 triples.
  static const int32_t base_sizes[10] = {1, 1, 2, 2, 4, 4, 8, 8, 4, 8};
  header.attribute_descriptors =
      static_cast<LasAttributeDescriptor*>(std::malloc(size_t(count) * sizeof(LasAttributeDescriptor)));
  header.attribute_starts = static_cast<int32_t*>(std::malloc(size_t(count) * sizeof(int32_t)));
  header.attribute_sizes = static_cast<int32_t*>(std::malloc(size_t(count) * sizeof(int32_t)));
  std::memcpy(header.attribute_descriptors, data, size_t(count) * sizeof(LasAttributeDescriptor));
  header.attributes_owned = 1;
  header.attribute_count = int32_t(count);
  int32_t start = 0;
  for (int64_t k = 0; k < count; k++) {
    const LasAttributeDescriptor& d = header.attribute_descriptors[k];
    int t = d.data_type;
    // Type 13 gives base_sizes[2] = 2 times 2, so 4 bytes; type 30 gives 8 times 3, so 24. Type 0
    // has no size of its own and takes it from options.
    int32_t size = t == 0 ? d.options : base_sizes[(t - 1) % 10] * ((t - 1) / 10 + 1);
    // Starts count from the first extra byte: sizes 2, 4 and 8 start at 0, 2 and 6.
    header.attribute_starts[k] = start;
    header.attribute_sizes[k] = size;
    start += size;
    if (in_vlr && t > 10)
      report_warning(sink_, "attribute %" PRId64 " ('%.32s') has data type %d, which is deprecated", k,
                     d.name, t);
  }
}

// Stores a reference into the payload, not a copy, so the descriptor lives as long as the record's
// data. The checks on its contents are made for variable-length records; an extended one is just
// referenced.
void PointReader_las::set_wave_packet_descriptor(uint16_t record_id, uint8_t* data, uint64_t length,
                                                 bool in_vlr) {
  if (!header.waveform_descriptors)
    header.waveform_descriptors =
        static_cast<LasWavePacketDescriptor**>(std::calloc(256, sizeof(LasWavePacketDescriptor*)));
  // Record id 100 goes to slot 1. In LAS a point names its descriptor by this index, and 0 stands
  // for no waveform, so slot 0 stays empty.
  int index = record_id - 99;
  if (header.waveform_descriptors[index])
    report_warning(sink_, "wave packet descriptor %d is defined twice", index);
  // A descriptor shorter than its 26 bytes is not referenced: its fields
  // would lie beyond the payload.
  bool complete = data && length >= sizeof(LasWavePacketDescriptor);
  // The slot is overwritten even by a short descriptor, which therefore hides an earlier complete
  // one with the same id.
  header.waveform_descriptors[index] = complete ? reinterpret_cast<LasWavePacketDescriptor*>(data) : nullptr;
  if (!in_vlr) return;
  if (length != sizeof(LasWavePacketDescriptor))
    report_warning(sink_, "wave packet descriptor %d has length %" PRIu64 " instead of 26", index, length);
  if (!complete) return;
  const LasWavePacketDescriptor& d = *header.waveform_descriptors[index];
  if (d.bits_per_sample != 8 && d.bits_per_sample != 16)
    report_warning(sink_, "wave packet descriptor %d has %u bits per sample", index, d.bits_per_sample);
  if (d.number_of_samples == 0) report_warning(sink_, "wave packet descriptor %d has no samples", index);
  if (d.number_of_samples > 8096)
    report_warning(sink_, "wave packet descriptor %d has %u samples", index, unsigned(d.number_of_samples));
  if (d.temporal_sample_spacing == 0)
    report_warning(sink_, "wave packet descriptor %d has a temporal sample spacing of 0", index);
}

// Points the header's projection fields into the payload. data must not be null, which both
// callers test. The references survive the growth of the record array, because that moves the
// entries and not the payload blocks they point to.
void PointReader_las::interpret_projection(uint16_t record_id, uint8_t* data, uint64_t length, bool in_vlr) {
  (void)in_vlr;
  auto replace = [&](auto*& reference, const char* what) {
    if (reference) report_warning(sink_, "the file has more than one %s record, the last one is used", what);
    reference = reinterpret_cast<std::remove_reference_t<decltype(reference)>>(data);
  };
  switch (record_id) {
    case las_ids::geotiff_directory_id: {
      // Tested before anything is referenced, since the fields below are read straight from the
      // payload.
      if (length < sizeof(GeoKeyDirectory)) {
        report_warning(sink_, "GeoTIFF key directory of %" PRIu64 " bytes is too short, ignored", length);
        return;
      }
      replace(header.geotiff_directory, "GeoTIFF key directory");
      // The key entries follow the directory's fixed part directly, in the same block.
      header.geotiff_keys = reinterpret_cast<GeoKeyEntry*>(data + sizeof(GeoKeyDirectory));
      GeoKeyDirectory& d = *header.geotiff_directory;
      if (d.key_directory_version != 1)
        report_warning(sink_, "GeoTIFF key directory version is %u instead of 1", d.key_directory_version);
      if (d.key_revision != 1)
        report_warning(sink_, "GeoTIFF key revision is %u instead of 1", d.key_revision);
      if (d.minor_revision != 0)
        report_warning(sink_, "GeoTIFF minor revision is %u instead of 0", d.minor_revision);
      // With 8 bytes of fixed part and 8 per key, a record of 40 bytes has room for 4 keys.
      uint64_t room = (length - sizeof(GeoKeyDirectory)) / sizeof(GeoKeyEntry);
      if (d.number_of_keys > room) {
        report_warning(sink_, "GeoTIFF key directory lists %u keys but holds only %" PRIu64, d.number_of_keys,
                       room);
        // d lies in the payload, so the corrected count also stands in the kept record, and
        // whoever walks the keys stays within the block.
        d.number_of_keys = uint16_t(room);
      }
      break;
    }
    case las_ids::geotiff_doubles_id:
      replace(header.geotiff_doubles, "GeoTIFF double parameters");
      break;
    case las_ids::geotiff_ascii_id:
      // The text may lack its own terminator; the zero byte read_block adds ends it.
      replace(header.geotiff_ascii, "GeoTIFF ASCII parameters");
      break;
    case las_ids::wkt_math_transform_id:
      replace(header.wkt_math_transform, "WKT math transform");
      break;
    case las_ids::wkt_coordinate_system_id:
      replace(header.wkt_coordinate_system, "WKT coordinate system");
      break;
    default:
      report_warning(sink_, "unknown projection record id %u", record_id);
  }
}

// data may be null when it comes from read_evlrs: the attribute table then becomes empty, the
// descriptor slot null. Records with other ids are kept without being interpreted.
void PointReader_las::interpret_spec(uint16_t record_id, uint8_t* data, uint64_t length, bool in_vlr) {
  if (record_id == las_ids::classification_lookup_id) {
    if (header.classification_table)
      report_warning(sink_, "the file has more than one classification lookup record, the last one is used");
    header.classification_table = data;
  } else if (record_id == las_ids::extra_bytes_id) {
    set_attributes(data, length, in_vlr);
  } else if (record_id >= las_ids::first_wave_packet_id && record_id <= las_ids::last_wave_packet_id) {
    set_wave_packet_descriptor(record_id, data, length, in_vlr);
  }
}

// Reads the records between header and point data without seeking, so it also works on a pipe.
// Records the library handles itself move into header fields and leave the array, the others stay
// there with their payload. It finishes with the stream at the stated start of the point data.
bool PointReader_las::read_vlrs(bool& records_cut_off) {
  uint32_t declared = header.number_of_variable_length_records;
  uint64_t space = uint64_t(header.offset_to_point_data) - header.header_size;
  // The count says how many entries the array holds at every moment, so
  // that a tear-down after a short read frees exactly those.
  header.number_of_variable_length_records = 0;
  uint32_t capacity = 0;
  // Bytes consumed from the stream, removed records included.
  uint64_t consumed = 0;
  // Position in the file where the records end by their own stated lengths.
  // check_points_against_data hands it on for comparison with the stated start of the points.
  records_end_ = header.header_size;
  for (uint32_t index = 0; index < declared; index++) {
    // i is the slot in the array and index the record's place in the file; they part as soon as a
    // record is removed.
    uint32_t i = header.number_of_variable_length_records;
    uint64_t left = space - consumed;
    if (left < vlr_header_size) {
      report_warning(sink_,
                     "only %" PRIu64 " bytes left for variable-length record %u of %u: the rest are dropped",
                     left, i, i + declared - index);
      // The records read end where the bytes left begin: too few for another.
      records_cut_off = true;
      break;
    }
    if (!grow_array(header.vlrs, capacity, i + 1, declared)) throw EndOfData();
    LasVlr& vlr = header.vlrs[i];
    vlr = LasVlr{};
    // Messages about an early end count records as the file does, removed ones included.
    field_index_ = index;
    get(vlr.reserved, "reserved");
    get(vlr.user_id, "user_id");
    get(vlr.record_id, "record_id");
    get(vlr.record_length_after_header, "record_length_after_header");
    get(vlr.description, "description");
    consumed += vlr_header_size;
    left -= vlr_header_size;
    // Uses the stated length, before it is cut below: a 227-byte header and one record of 100
    // bytes give 227 + 54 + 100 = 381, even if the points are said to start earlier.
    records_end_ += vlr_header_size + vlr.record_length_after_header;
    if (left < vlr.record_length_after_header) {
      report_warning(sink_, "only %" PRIu64 " bytes left for the %u bytes of variable-length record %u, cut",
                     left, vlr.record_length_after_header, i);
      // left is smaller than the old 16-bit length, so the cast loses nothing.
      vlr.record_length_after_header = uint16_t(left);
    }
    uint16_t length = vlr.record_length_after_header;
    std::string user_id = user_id_text(vlr.user_id);
    bool is_compression = is_compression_record(vlr.user_id, vlr.record_id);
    bool is_tool = las_user_id_is(vlr.user_id, las_ids::tool_user_id);
    bool is_tool_tile = las_user_id_is(vlr.user_id, las_ids::tool_tile_user_id);
    if (length) {
      // The special readers put the payload into the header and leave vlr.data null; the last
      // branch keeps it as a plain block.
      if (is_compression) {
        if (!read_compression_payload(length)) return false;
      } else if ((is_tool && vlr.record_id == las_ids::tiling_record_id) || is_tool_tile) {
        if (!read_tiling_payload(user_id.c_str(), vlr.record_id, length)) return false;
      } else if (is_tool && vlr.record_id == las_ids::counts_bounds_record_id) {
        if (!read_counts_bounds_payload(user_id.c_str(), vlr.record_id, length)) return false;
      } else {
        field_ = "payload";
        vlr.data = read_block(length);
      }
    }
    consumed += length;

    bool is_projection = las_user_id_is(vlr.user_id, las_ids::projection_user_id);
    bool is_spec = las_user_id_is(vlr.user_id, las_ids::spec_user_id);
    // An empty payload leaves data null, which interpret_projection could not take.
    if ((is_projection || is_spec) && !vlr.data) {
      report_warning(sink_, "variable-length record %u ('%s' %u) has no payload", i, user_id.c_str(),
                     vlr.record_id);
    } else if (is_projection) {
      interpret_projection(vlr.record_id, vlr.data, length, true);
    } else if (is_spec) {
      interpret_spec(vlr.record_id, vlr.data, length, true);
    } else if (is_compression || (is_tool && vlr.record_id < las_ids::tool_private_record_limit) ||
               is_tool_tile) {
      // The library's own records live in the header's fields; the writer
      // adds them again.
      std::free(vlr.data);
      // The offset now describes the header without the removed record: a 46-byte payload behind a
      // 227-byte header brings it from 327 back to 227. From here on it no longer tells where the
      // points lie in this stream, so later code uses stream->tell().
      header.offset_to_point_data -= vlr_header_size + length;
      // The count is not raised, so the next record reuses this slot.
      continue;
    }
    // Counted only once its payload is complete, so that a tear-down does not meet a half-read
    // entry.
    header.number_of_variable_length_records = i + 1;
  }
  field_index_ = -1;
  if (header.number_of_variable_length_records == 0) {
    std::free(header.vlrs);
    header.vlrs = nullptr;
  }

  // Bytes left between the last record and the points are kept for the header; reading them also
  // takes the stream up to the points.
  uint64_t after = space - consumed;
  if (after) {
    field_ = "user_data_after_header";
    header.user_data_after_header = read_block(after);
    header.user_data_after_header_size = uint32_t(after);
  }
  return true;
}

// Reads the records stored away from the header, usually behind the points, and returns to the
// point data. It works like read_vlrs, but needs a stream that can seek and has no space to cut
// the records to.
bool PointReader_las::read_evlrs() {
  if (!(header.version_major == 1 && header.version_minor >= 4 &&
        header.number_of_extended_variable_length_records))
    return true;
  // The points can still be read in this case, so it is a warning and the open goes on.
  if (!stream->is_seekable()) {
    report_warning(sink_, "LAS %u.%u stream with %u extended variable-length records: they are not read",
                   header.version_major, header.version_minor,
                   header.number_of_extended_variable_length_records);
    return true;
  }
  // This is the start of the point data; the points are read from here after the seek back.
  int64_t here = stream->tell();
  if (!stream->seek(int64_t(header.start_of_first_extended_variable_length_record))) {
    report_error(sink_, "cannot seek to the extended variable-length records at %" PRIu64,
                 header.start_of_first_extended_variable_length_record);
    return false;
  }
  uint32_t declared = header.number_of_extended_variable_length_records;
  uint32_t capacity = 0;
  uint32_t kept = 0;
  header.number_of_extended_variable_length_records = 0;
  for (uint32_t i = 0; i < declared; i++) {
    if (!grow_array(header.evlrs, capacity, kept + 1, declared)) throw EndOfData();
    LasEvlr& evlr = header.evlrs[kept];
    evlr = LasEvlr{};
    // Leaves the entry being filled out of the count until its payload has arrived.
    header.number_of_extended_variable_length_records = kept;
    field_index_ = i;
    get(evlr.reserved, "reserved");
    get(evlr.user_id, "user_id");
    get(evlr.record_id, "record_id");
    get(evlr.record_length_after_header, "record_length_after_header");
    get(evlr.description, "description");
    uint64_t length = evlr.record_length_after_header;
    std::string user_id = user_id_text(evlr.user_id);
    bool is_compression = is_compression_record(evlr.user_id, evlr.record_id);
    bool is_tool = las_user_id_is(evlr.user_id, las_ids::tool_user_id);
    if (length) {
      if (is_compression) {
        if (!read_compression_payload(length)) return false;
      } else if (is_tool && evlr.record_id == las_ids::tiling_record_id) {
        if (!read_tiling_payload(user_id.c_str(), evlr.record_id, length)) return false;
      } else {
        field_ = "payload";
        evlr.data = read_block(length);
      }
    }
    header.number_of_extended_variable_length_records = kept + 1;
    bool is_projection = las_user_id_is(evlr.user_id, las_ids::projection_user_id);
    bool is_spec = las_user_id_is(evlr.user_id, las_ids::spec_user_id);
    if (is_projection && !evlr.data) {
      report_warning(sink_, "extended variable-length record %u ('%s' %u) has no payload", i, user_id.c_str(),
                     evlr.record_id);
    } else if (is_projection) {
      interpret_projection(evlr.record_id, evlr.data, length, false);
    } else if (is_spec) {
      interpret_spec(evlr.record_id, evlr.data, length, false);
    } else if (is_compression || is_tool) {
      std::free(evlr.data);
      // Takes back the count given above; kept stays as it is, so the next record overwrites this
      // slot.
      header.number_of_extended_variable_length_records = kept;
      continue;
    }
    kept++;
  }
  field_index_ = -1;
  header.number_of_extended_variable_length_records = kept;
  if (kept == 0) {
    std::free(header.evlrs);
    header.evlrs = nullptr;
  }
  if (!stream->seek(here)) {
    report_error(sink_, "cannot seek back to %" PRId64 " after the extended variable-length records", here);
    return false;
  }
  return true;
}

// Puts naming_ between the reader and the caller's sink so that messages carry the file's name. On
// a second call sink_ is already naming_; taking it as the target would make it forward to itself.
void PointReader_las::name_messages(const std::string& name) {
  if (sink_ != &naming_) naming_target_ = sink_;
  naming_.set(naming_target_, name);
  sink_ = &naming_;
}

// Bytes from the current position to the end of the points, or -1 where that cannot be known. The
// position is restored.
int64_t PointReader_las::point_data_size() {
  if (!stream->is_seekable()) return -1;
  const int64_t here = stream->tell();
  if (!stream->seek_end(0)) return -1;
  int64_t end = stream->tell();
  if (!stream->seek(here)) return -1;
  // A block that starts at or behind the current position ends the points there: at position 1000
  // in a file of 5000 bytes, records starting at 4000 leave 3000. A start of 0 or one before the
  // points is ignored.
  auto ends_at = [&](uint64_t start) {
    if (start >= uint64_t(here) && start < uint64_t(end)) end = int64_t(start);
  };
  // Bit 1 of the global encoding says that the waveform packets are in this file; without it the
  // start field is not used.
  if (header.version_major == 1 && header.version_minor >= 3 && (header.global_encoding & 2))
    ends_at(header.start_of_waveform_data_packet_record);
  if (header.version_major == 1 && header.version_minor >= 4)
    ends_at(header.start_of_first_extended_variable_length_record);
  return end > here ? end - here : 0;
}

// Collects what header, description, decoder and data size say about the points, lets
// check_las_point_data decide, and applies its plan to the header, the stream and npoints. With a
// description prepare_point must run first, since record length and chunk facts come from it;
// without one it runs last, since the plan may still change record length and start.
bool PointReader_las::check_points_against_data(uint32_t decompress_mask) {
  const uint8_t format = header.point_data_format;
  // A format that came with LAS 1.4 in an older header: read as LAS 1.4,
  // whose header has room for the count such points take (an older one
  // written back would keep none of it).
  if (format >= 6 && format <= 10 && header.version_major == 1 && header.version_minor < 4 &&
      header.header_size <= UINT16_MAX - 148) {
    report_warning(sink_, "LAS 1.%u has no point format %u, which came with LAS 1.4: it is read as LAS 1.4 (a copy is "
                   "written as LAS 1.4, which keeps its count)",
                   header.version_minor, format);
    // A header of 237 bytes with 10 of user data has 227 standard ones, so it grows by 148 to 385.
    // This is the largest growth, which is why the condition above subtracts 148 from the 16-bit
    // limit.
    const uint32_t grown = 375 - (header.header_size - header.user_data_in_header_size);
    header.version_minor = 4;
    header.header_size = uint16_t(header.header_size + grown);
    header.offset_to_point_data += grown;
    header.extended_number_of_point_records = header.number_of_point_records;
    for (int i = 0; i < 5; i++) header.extended_number_of_points_by_return[i] = header.number_of_points_by_return[i];
  }
  LasPointDataFacts facts;
  facts.point_format = format;
  facts.record_length = header.point_data_record_length;
  for (int32_t k = 0; k < header.attribute_count; k++) {
    facts.extra_record = true;
    facts.extra_bytes += uint32_t(header.attribute_sizes[k]);
  }
  facts.count32 = header.number_of_point_records;
  facts.las14 = header.version_major == 1 && header.version_minor >= 4;
  facts.count64 = facts.las14 ? header.extended_number_of_point_records : 0;
  for (int i = 0; i < (facts.las14 ? 15 : 5); i++) {
    const uint64_t points = facts.las14 ? header.extended_number_of_points_by_return[i]
                                        : header.number_of_points_by_return[i];
    // Adding with saturation keeps damaged counts from wrapping around to a small, believable sum.
    facts.by_return_sum = las_saturating_add(facts.by_return_sum, points);
  }
  // Points laid out by a compression description get their point from it;
  // compressed ones are counted by their chunks.
  const bool described = header.laz_description != nullptr;
  if (described) {
    if (!prepare_point(decompress_mask)) return false;
    facts.described = true;
    facts.record_length = uint16_t(point.point_size);
    facts.compressed = decoder != nullptr;
  }
  facts.data_size = point_data_size();
  // -1 in both limits stands for an unknown number of records; otherwise the number lies between
  // held_least and held_most, both included.
  if (decoder && !decoder->records_range(facts.held_least, facts.held_most)) facts.held_least = facts.held_most = -1;
  if (decoder) {
    using Table = LasPointDataFacts::Table;
    using Found = PointRecordDecoder::ChunkTable;
    const Found found = decoder->chunk_table();
    facts.table = found == Found::proven    ? Table::proven
                  : found == Found::missing ? Table::missing
                  : found == Found::unproven ? Table::unproven
                                             : Table::none;
    if (decoder->get_warning()) facts.table_text = decoder->get_warning();
    else if (decoder->get_error()) facts.table_text = decoder->get_error();
    facts.chunk_size = header.laz_description->chunk_size;
    facts.chunk_size_fits = decoder->first_chunk_fits() != 0;
    if (!decoder->fits_description()) {
      report_error(sink_, "%s: its compression description does not fit its point data",
                   decoder->get_error());
      return false;
    }
    // One first record outside the bounds settles it; the && then skips the remaining probes.
    for (int64_t at : decoder->first_record_offsets())
      facts.first_points_in_bounds = facts.first_points_in_bounds && record_in_bounds(at);
    // The two counts may disagree, so the larger one limits the decoding below.
    const uint64_t counted = std::max(uint64_t(facts.count32), facts.count64);
    if (facts.table == Table::missing && facts.held_most < 0 && counted && facts.first_points_in_bounds) {
      // Chunks that do not tell their size: those the budget reaches are
      // proven at open; when the count lies beyond them it is known only
      // once they are read.
      const uint64_t limit = std::min(counted, open_decode_budget);
      const int64_t whole = decoder->whole_chunk_records(limit);
      facts.held_least = 0;
      // Reaching the limit proves nothing about what follows. With a count of 1000000 the limit is
      // 65536: 50000 whole records become the upper limit, while a full 65536 leaves it unknown. A
      // count within the limit has been tried completely, so its result stands.
      facts.held_most = whole >= 0 && (uint64_t(whole) < limit || limit == counted) ? whole : -1;
    }
    // Points compressed point by point are counted by decoding them up to
    // the count, within the point data.
    if (header.laz_description->compressor == LazDescription::compressor_pointwise && facts.data_size >= 0 &&
        counted && facts.first_points_in_bounds)
      facts.held_least = facts.held_most =
          decoder->records_within(stream->tell() + facts.data_size, counted, facts.bytes_after);
  }
  const int64_t start = stream->tell();
  if (!described) {
    if (records_end_ >= 0) {
      facts.records_end_known = true;
      // Relative to the stated start of the points, so it is negative when the records end before
      // it.
      facts.records_end = records_end_ - start;
    }
    facts.record_in_bounds = [this, start](int64_t at) { return record_in_bounds(start + at); };
  }
  if (decoder && facts.table == LasPointDataFacts::Table::proven && facts.held_least < facts.held_most) {
    // Chunks of a fixed size whose last one keeps no count: decoding up to
    // a count tells whether the last chunk ends there, holds more or holds
    // fewer. The header's counts are asked first, then halves of what is
    // left, until the count is found: never an "at most" taken for it.
    const uint64_t asked[] = {facts.count32, facts.count64};
    // Between held_least and held_most the true count is closed in. From 1 to 8 the middle 4 may
    // prove too few, leaving 5 to 8, and 6 too many, leaving 5. From 5 to 6, when 5 is too many,
    // held_most drops to 4 and the line after the loop takes 4.
    for (int probe = 0; facts.held_least < facts.held_most; probe++) {
      const uint64_t count =
          probe < 2 ? asked[probe] : uint64_t(facts.held_least + (facts.held_most - facts.held_least) / 2);
      // Header counts outside the range are passed over. From the third probe on the middle lies
      // inside it, so each step narrows the range and the loop ends.
      if (count < uint64_t(facts.held_least) || count > uint64_t(facts.held_most)) continue;
      const int ends = decoder->count_ends(count);
      if (ends == 0) facts.held_least = facts.held_most = int64_t(count);
      else if (ends > 0) facts.held_least = int64_t(count) + 1;
      else facts.held_most = int64_t(count) - 1;
    }
    // The count before the first one that could not be decoded.
    facts.held_least = std::min(facts.held_least, facts.held_most);
  }
  const LasPointDataPlan plan = check_las_point_data(facts);
  // The warnings go out before the verdict, so a refused file still shows them.
  for (const std::string& warning : plan.warnings) report_warning(sink_, "%s", warning.c_str());
  if (!plan.readable) {
    report_error(sink_, "%s", plan.error.c_str());
    return false;
  }
  // The point has already been laid out from the description's items, so another record length
  // cannot be applied to it any more.
  if (described && plan.record_length != facts.record_length) {
    report_error(sink_, "the records of %u bytes its compression description gives do not fit its point data",
                 facts.record_length);
    return false;
  }
  // The header every program is given counts the points that are read; the
  // file's own count is in the warning that says why they differ.
  const bool counts_differ = facts.las14 && facts.count32 && facts.count64 && facts.count32 != facts.count64;
  if (plan.count != header.point_count() || counts_differ) {
    header.extended_number_of_point_records = plan.count;
    // The 32-bit field is filled where it can hold the count and the format is below 6; otherwise
    // it is 0 and the 64-bit field carries the count.
    header.number_of_point_records = format < 6 && plan.count <= UINT32_MAX ? uint32_t(plan.count) : 0;
  }
  // Has to happen before prepare_point, which takes the stream's position as the start of the
  // points.
  if (plan.start_shift && !stream->seek(start + plan.start_shift)) {
    report_error(sink_, "cannot seek to its point data at %" PRIu64, uint64_t(start + plan.start_shift));
    return false;
  }
  npoints = int64_t(plan.count);
  if (described) return true;
  header.point_data_record_length = plan.record_length;
  return prepare_point(decompress_mask);
}

// Tells whether a record starting at this position has coordinates within the header's bounds. It
// leaves the stream where it was, so callers can try several positions. Without usable bounds any
// position passes; data that ends early does not.
bool PointReader_las::record_in_bounds(int64_t at) {
  if (!bounds_.limits()) return true;
  const int64_t here = stream->tell();
  // LAS point records begin with X, Y and Z as 32-bit integers, so 12 bytes are enough whatever
  // the format.
  int32_t xyz[3];
  bool read = false;
  try {
    read = stream->seek(at);
    if (read) stream->get_bytes(xyz, sizeof xyz);
  } catch (const EndOfData&) {
    read = false;
  }
  stream->seek(here);
  return read && bounds_.holds(xyz[0], xyz[1], xyz[2]);
}

// Called for a point that bounds_ does not hold. One still inside bounds_extent_ is accepted, with
// a warning for the first; one beyond it ends the reading. p_count must already include the point.
bool PointReader_las::outside_bounds(const PointRecord& p) {
  const LasFileHeader& h = header;
  const double x = p.X * h.x_scale_factor + h.x_offset, y = p.Y * h.y_scale_factor + h.y_offset,
               z = p.Z * h.z_scale_factor + h.z_offset;
  if (!bounds_extent_.holds(p)) {
    // A decoder or a start that lost its way: nothing from here on is the
    // file's. The read ends as at the last point.
    report_error(sink_,
                 "its point %" PRId64 " of %" PRId64
                 " lies at %.10g %.10g %.10g, further outside its bounds than their extent: the points "
                 "from there on are not read",
                 p_count, npoints, x, y, z);
    // If the 501st of 1000 points is the bad one, both become 500: the count drops the point, and
    // the next read finds itself at the end.
    npoints = p_count = p_count - 1;
    raw_count_ = raw_next_ = 0;
    raw_ended_ = true;
    // The data was abandoned midway, so checking its end would only add a second message.
    end_checked = 1;
    return false;
  }
  if (!warned_outside_)
    report_warning(
        sink_, "its point %" PRId64 " lies at %.10g %.10g %.10g, outside its bounds; such points are read",
        p_count, x, y, z);
  warned_outside_ = true;
  return true;
}

// Lays out point and sets up the source of the records, a decoder or the raw block. The stream
// must stand at the first record. On false the caller gives up the open; what was allocated stays
// in the members for close.
bool PointReader_las::prepare_point(uint32_t decompress_mask) {
  LazDescription* description = header.laz_description;
  if (description) {
    // The point is handed an array of its own, so the description's items remain with the header.
    auto* items = new LazItem[description->item_count];
    std::copy(description->items, description->items + description->item_count, items);
    point.reset();
    if (!point.init_items(description->item_count, items)) return false;
    point.scale_offset = header.scale_offset_part();
    point.attribute_part = header.attribute_part();
  } else if (!point.init(header.scale_offset_part(), header.point_data_format,
                         header.point_data_record_length, header.attribute_part(), sink_)) {
    return false;
  }
  // Taken before the decoder starts to read; seek and ends_early calculate from it.
  point_start_ = stream->tell();
  // A description may also name no compression: it then lays out the point, but the records are
  // read as plain bytes.
  if (description && description->compressor != LazDescription::compressor_none) {
    decoder = new PointRecordDecoder(decompress_mask);
    if (!decoder->setup(point.item_count, point.items, description)) {
      report_error(sink_, "cannot decode point format %u with record length %u", header.point_data_format,
                   header.point_data_record_length);
      return false;
    }
    if (!decoder->init(stream)) {
      report_error(sink_, "cannot start decoding the points");
      return false;
    }
    // Without a chunk table only the header's bounds tell the file's chunks
    // from other bytes: none without bounds.
    decoder->set_record_check(
        [this](const int32_t* xyz) { return bounds_.limits() && bounds_.holds(xyz[0], xyz[1], xyz[2]); });
    return true;
  }
  // Blocks larger than the stream's buffer are read straight into raw_.
  raw_capacity_ = point.point_size < raw_block_bytes ? raw_block_bytes / point.point_size : 1;
  raw_ = static_cast<uint8_t*>(std::malloc(size_t(raw_capacity_) * point.point_size));
  raw_count_ = raw_next_ = 0;
  raw_ended_ = false;
  return true;
}

// Tells whether the data stops before the header's count of points is reached. present gets the
// number of whole records for plain points and stays -1 where it is unknown, which includes
// compressed points. A false return can therefore also mean that it could not be determined.
bool PointReader_las::ends_early(int64_t& present) {
  present = -1;
  if (!stream || !stream->is_seekable() || (!raw_ && !decoder)) return false;
  if (decoder) return PointRecordDecoder::ends_before_chunk_table(stream, point_start_);
  const int64_t here = stream->tell();
  if (!stream->seek_end(0)) return false;
  const int64_t size = stream->tell();
  stream->seek(here);
  const int64_t count = int64_t(std::min<uint64_t>(header.point_count(), INT64_MAX));
  // An incomplete last record does not count: 15010 bytes hold 750 records of 20.
  const int64_t room = size > point_start_ ? (size - point_start_) / int64_t(point.point_size) : 0;
  present = std::min(count, room);
  return present < count;
}

// 2 stands for compressed points, 1 for plain ones, also when a description without compression
// lays them out.
int PointReader_las::format_code() const {
  return header.laz_description && header.laz_description->compressor != LazDescription::compressor_none ? 2
                                                                                                         : 1;
}

// Puts the next record into the given point, which need not be the reader's own but must have the
// same items in the same order. False means the end, an error or no open points; messages tell
// them apart.
bool PointReader_las::read_point_from_file(PointRecord& to) {
  if (!stream || (!raw_ && !decoder)) return false;
  if (p_count < npoints) {
    if (decoder) {
      if (decoder->read(to.item_pointers)) {
        // Legacy points get their extended fields filled too, so that later code finds these
        // fields whichever format the file has.
        if (!to.extended_point_type) to.fill_extended_from_legacy();
        // Raised before the bounds test, because outside_bounds counts this point as read.
        p_count++;
        return bounds_.holds(to) || outside_bounds(to);
      }
      if (decoder->get_warning())
        report_warning(sink_, "%s", decoder->get_warning());
      if (decoder->get_error())
        report_error(sink_, "%s after %" PRId64 " of %" PRId64 " points", decoder->get_error(), p_count,
                     npoints);
      else
        report_error(sink_, "reading point %" PRId64 " of %" PRId64 " failed", p_count, npoints);
      return false;
    }
    if (raw_next_ == raw_count_) {
      raw_count_ = raw_next_ = 0;
      if (!raw_ended_) {
        // The last block asks for the remaining records only, so bytes behind the points are not
        // taken for points.
        int64_t wanted = npoints - p_count < raw_capacity_ ? npoints - p_count : raw_capacity_;
        uint32_t got = stream->get_some(raw_, uint32_t(wanted) * point.point_size);
        raw_count_ = got / point.point_size;
        // A short block still delivers its whole records: of 15420 wanted, 10000 may come. The
        // flag then stops another read, and the following call reports the end of data.
        raw_ended_ = raw_count_ < wanted;
      }
      if (raw_count_ == 0) {
        report_error(sink_, "end of data after %" PRId64 " of %" PRId64 " points", p_count, npoints);
        return false;
      }
    }
    const uint8_t* from = raw_ + size_t(raw_next_++) * point.point_size;
    // The point takes the whole record itself if it can; otherwise the record is spread over its
    // items one by one.
    if (!to.take_record(from)) {
      const LazItem* items = point.items;
      uint8_t* const* into = to.item_pointers;
      for (uint16_t i = 0; i < point.item_count; i++) {
        const uint16_t size = items[i].size;
        // The common item sizes get copies of a fixed size, which the
        // compiler turns into plain moves.
        if (items[i].type == LazItemType::point_extended)
          expand_extended_point(from, to.core());
        else if (size == 8)
          std::memcpy(into[i], from, 8);
        else if (size == 6)
          std::memcpy(into[i], from, 6);
        else
          std::memcpy(into[i], from, size);
        // Advances by the stored size, which for extended points is not the size of the expanded
        // form in memory.
        from += size;
      }
    }
    if (!to.extended_point_type) to.fill_extended_from_legacy();
    p_count++;
    return bounds_.holds(to) || outside_bounds(to);
  }
  // Reached on the first call after the last point. The decoder checks once that the data ends
  // where it should; if not, p_count finishes one below npoints.
  if (!end_checked) {
    if (decoder) {
      if (!decoder->verify_end()) {
        report_error(sink_, "%s",
                     decoder->get_error() ? decoder->get_error() : "the data does not end where it should");
        p_count--;
      }
      if (decoder->get_warning()) report_warning(sink_, "%s", decoder->get_warning());
    }
    end_checked = 1;
  }
  return false;
}

// Makes target the index of the next point read, counted from 0. Targets from npoints upwards are
// refused, and p_count changes only on success.
bool PointReader_las::seek(int64_t target) {
  if ((!raw_ && !decoder) || target < 0 || target >= npoints) return false;
  if (decoder) {
    if (!decoder->seek(uint32_t(p_count), uint32_t(target))) return false;
    p_count = target;
    return true;
  }
  // A damaged point count must not make the position overflow.
  if (target > (INT64_MAX - point_start_) / int64_t(point.point_size)) return false;
  // With points starting at 375 and records of 30 bytes, point 100 lies at 375 + 3000 = 3375.
  if (!stream->seek(point_start_ + target * int64_t(point.point_size))) return false;
  // The block holds records from the old place. Clearing raw_ended_ also allows reading again
  // after the data had once run out.
  raw_count_ = raw_next_ = 0;
  raw_ended_ = false;
  p_count = target;
  return true;
}

// With false it gives up the decoder and the raw block but keeps stream and file name, as
// open_stream needs when it starts anew. The members are reset, so a second call finds nothing
// left to free.
void PointReader_las::close(bool close_stream) {
  if (decoder) {
    // The decoder is detached and deleted while the stream it was started on still exists; the
    // stream goes further down.
    decoder->detach();
    delete decoder;
  }
  decoder = nullptr;
  std::free(raw_);
  raw_ = nullptr;
  raw_count_ = raw_next_ = 0;
  if (close_stream) {
    // A stream that delete_stream does not cover is left to its owner; the pointer is dropped
    // either way.
    if (delete_stream) delete stream;
    stream = nullptr;
    if (file) std::fclose(file);
    file = nullptr;
    file_name.clear();
  }
}

// A spatial index among the compression description's special extended
// records becomes the reader's index; the stream goes back where it was.
void PointReader_las::read_embedded_index() {
  const LazDescription* description = header.laz_description;
  // Needs at least one special record, placed no earlier than the header's point offset. read_vlrs
  // may have lowered that offset, so it serves as a lower limit here, not as the exact start of
  // the points.
  if (!description || description->special_evlr_count <= 0 ||
      description->special_evlr_offset < int64_t(header.offset_to_point_data) || !stream->is_seekable())
    return;
  int64_t remembered = stream->tell();
  int64_t p = description->special_evlr_offset;
  try {
    for (int64_t i = 0; i < description->special_evlr_count; i++) {
      char user_id[16];
      uint16_t record_id;
      uint64_t length;
      // p is the start of a record's 60-byte header: 2 reserved bytes, 16 of user id, 2 of record
      // id, 8 of length and 32 of description. Skipping 2 leads to the user id.
      if (!stream->seek(p + 2)) break;
      stream->get_bytes(user_id, 16);
      stream->get_16bits_le(&record_id);
      if (las_user_id_is(user_id, las_ids::tool_user_id) && record_id == las_ids::spatial_index_record_id) {
        stream->seek(p + 60);
        auto* index = new SpatialIndex();
        index->set_message_sink(sink_);
        // set_index receives the index only after it was read completely; a failed one is deleted
        // here. The search ends with the first index record either way.
        if (index->read(*stream))
          set_index(index);
        else
          delete index;
        break;
      }
      stream->get_64bits_le(&length);
      // Keeps a damaged length from overflowing p. A record at 10000 with 500 bytes of payload
      // puts the next one at 10560.
      if (length > uint64_t(INT64_MAX - 60 - p)) break;
      p += 60 + int64_t(length);
    }
  } catch (const EndOfData&) {
    // The index is an extra, so a truncated list brings a warning and the file still opens without
    // it.
    report_warning(sink_, "the %" PRId64 " special extended records end early", description->special_evlr_count);
  }
  // Reached from each way out of the loop, the exception included, so the stream is back at the
  // points.
  stream->seek(remembered);
}
