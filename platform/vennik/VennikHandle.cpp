/*
 * Runs a handle that is idle, reading or writing: reading_ and a non-null writer_ tell these
 * states apart, and the operations that depend on the state test it first. Settings for a new file
 * gather in writer_header_ and attributes_ until open_writer turns them into an output; points
 * then pass from the point record through writer_point_ to the writer, and close_writer publishes
 * the result. open_reader fills the header record, after which points arrive directly in the point
 * record. The read operations tell the end of the points from an error by sink_.error, so it must
 * be empty when an operation starts.
 */
#include "VennikHandle.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "ByteOutput.h"
#include "LasRecordIds.h"
#include "LazDescription.h"
#include "OutputFile.h"
#include "PointWriter_las.h"
#include "Rounding.h"
#include "SpatialIndex.h"
#include "VennikRecords.h"

namespace {

// Bytes of the extra-bytes data types 1 to 10.
constexpr uint32_t attribute_sizes[11] = {0, 1, 1, 2, 2, 4, 4, 8, 8, 4, 8};
constexpr const char* generating_software = "libVennik64";

// Returns an address so that callers can write through it as well as read. Axis 0 is x, 1 is y,
// and every other value means z.
double* scale_of(LasFileHeader& h, int axis) {
  return axis == 0 ? &h.x_scale_factor : axis == 1 ? &h.y_scale_factor : &h.z_scale_factor;
}
double* offset_of(LasFileHeader& h, int axis) {
  return axis == 0 ? &h.x_offset : axis == 1 ? &h.y_offset : &h.z_offset;
}
void bounds_of(const LasFileHeader& h, int axis, double& min, double& max) {
  min = axis == 0 ? h.min_x : axis == 1 ? h.min_y : h.min_z;
  max = axis == 0 ? h.max_x : axis == 1 ? h.max_y : h.max_z;
}

// Copies a text into a fixed field, cut to the field, zero-filled.
template <size_t N>
void copy_field(char (&field)[N], const char* text) {
  // A text of N or more characters fills the whole field and leaves no terminating zero, so
  // readers of the field must stop at N. A null text gives an all-zero field.
  std::memset(field, 0, N);
  if (text) std::memcpy(field, text, strnlen(text, N));
}

}  // namespace

void VennikHandle::TextSink::message(MessageKind kind, const char* text) {
  if (kind == MessageKind::note) return;   // what was read, no fault
  std::string& target = kind == MessageKind::error ? error : warning;
  // Several messages of one kind in one operation are joined, so "a" followed by "b" reads "a; b".
  if (!target.empty()) target += "; ";
  target += text;
}

// The constructor and destructor are defined here because the class declaration only
// forward-declares the types behind writer_ and writer_output_, and unique_ptr needs them complete
// to delete them.
VennikHandle::VennikHandle() = default;

// A writer that is still open is dropped, not completed: without close_writer nothing is committed
// to the target name.
VennikHandle::~VennikHandle() {
  discard_writer();
}

bool VennikHandle::fail_to(MessageSink& sink, const char* format, va_list args) {
  char text[1024];
  // Longer texts are cut to 1023 characters and the terminating zero.
  std::vsnprintf(text, sizeof text, format, args);
  sink.message(MessageKind::error, text);
  return false;
}

bool VennikHandle::fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  fail_to(sink_, format, args);
  va_end(args);
  return false;
}

bool VennikHandle::not_supported(const char* entry_point) {
  return fail("%s: not supported", entry_point);
}

// Puts the settings back to the values a new handle has. The reader object itself survives, so the
// address returned by point_record() stays valid. The message texts are not touched here.
bool VennikHandle::clean() {
  discard_writer();
  stop_reading();
  header_ = Tvennik_header{};
  exploit_index_ = index_found_ = index_appended_ = false;
  decompress_mask_ = 0xFFFFFFFF;
  writer_header_.clean();
  attributes_.clear();
  header_set_ = preserve_software_ = false;
  chunk_size_ = -1;
  return true;
}

// While reading this is the total of the file, whatever the current position; while writing it is
// the writer's running count.
bool VennikHandle::point_count(int64_t& count) {
  if (reading_) {
    count = reader_->npoints;
  } else if (writer_) {
    count = writer_->p_count;
  } else {
    return fail("vennik_get_point_count: no file is open");
  }
  return true;
}

// ---------------------------------------------------------------- writing

bool VennikHandle::need_writer(const char* entry_point) {
  return writer_ ? true : fail("%s: no writer is open", entry_point);
}

// Guards the settings that shape a new file. Despite its name it also refuses while a file is
// being read, because header_ then describes that file.
bool VennikHandle::writer_not_open(const char* entry_point) {
  if (writer_) return fail("%s: the writer is already open", entry_point);
  if (reading_) return fail("%s: the handle is reading a file", entry_point);
  return true;
}

void VennikHandle::set_record_extra_bytes(int32_t count, uint8_t* bytes) {
  // The count and the address lie back to back without padding, so the address may be unaligned;
  // that is why both are copied as bytes instead of assigned through typed pointers.
  uint8_t* tail = reader_->point.lent_record_tail;
  std::memcpy(tail, &count, sizeof count);
  std::memcpy(tail + sizeof count, &bytes, sizeof bytes);
}

void VennikHandle::take_record_point() {
  PointRecord& p = *writer_point_;
  // The copy below overwrites the whole core, including this field, which belongs to the format
  // the writer's point was set up for. It is saved first and put back, so a caller's record cannot
  // change it. The extra bytes need no copy, as the record carries the address of the writer
  // point's own buffer.
  const uint8_t point_type = p.extended_point_type;
  std::memcpy(p.core(), reader_->point.core(), offsetof(Tvennik_point, num_extra_bytes));
  p.extended_point_type = point_type & 3;
}

bool VennikHandle::set_header(const Tvennik_header& header) {
  if (!writer_not_open("vennik_set_header")) return false;
  // Only the shared fields and the point format are taken over, so variable-length records added
  // earlier stay. The call does overwrite the point format, record length and offsets, so
  // set_point_type_and_size and auto_offset have to come after it.
  header_from_record(writer_header_, header);
  header_ = header;
  header_set_ = true;
  return true;
}

bool VennikHandle::set_point_type_and_size(uint8_t point_type, uint16_t point_size) {
  if (!writer_not_open("vennik_set_point_type_and_size")) return false;
  if (point_type > 10)
    return fail("vennik_set_point_type_and_size: point format %u does not exist", point_type);
  // The size is not compared with the format here; open_writer does that once all settings are
  // known.
  writer_header_.point_data_format = point_type;
  writer_header_.point_data_record_length = point_size;
  header_.point_data_format = point_type;
  header_.point_data_record_length = point_size;
  return true;
}

bool VennikHandle::check_for_integer_overflow() {
  LasFileHeader& h = writer_header_;
  const char axis_names[] = "xyz";
  for (int a = 0; a < 3; a++) {
    double min, max;
    bounds_of(h, a, min, max);
    const double scale = *scale_of(h, a), offset = *offset_of(h, a);
    if (scale == 0) return fail("vennik_check_for_integer_overflow: the %c scale factor is 0", axis_names[a]);
    for (double bound : {min, max}) {
      // A raw coordinate is (bound - offset) / scale and must fit a signed 32-bit integer. With
      // offset 0, a bound of 5000000 gives 500000000 at scale 0.01, which fits, but 5000000000 at
      // scale 0.001, which does not.
      const int64_t raw = round_half_away((bound - offset) / scale);
      if (raw < std::numeric_limits<int32_t>::min() || raw > std::numeric_limits<int32_t>::max())
        return fail(
            "vennik_check_for_integer_overflow: the %c bound %g does not fit 32 bits with scale %g and "
            "offset %g",
            axis_names[a], bound, scale, offset);
    }
  }
  return true;
}

// Each offset becomes a whole multiple of ten million scale steps near the
// middle of its bounds, so that the raw coordinates stay small.
bool VennikHandle::auto_offset() {
  if (!writer_not_open("vennik_auto_offset")) return false;
  for (int a = 0; a < 3; a++) {
    double min, max;
    bounds_of(writer_header_, a, min, max);
    const double scale = *scale_of(writer_header_, a);
    if (scale == 0 || !std::isfinite(min) || !std::isfinite(max))
      return fail("vennik_auto_offset: the scale factors and bounds give no offset");
    // Half the sum of the bounds is their middle, counted here in units of ten million steps and
    // cut toward zero. Bounds 630000 and 640000 with scale 0.01 give 6.35, so 6, and the offset
    // becomes 6 * 10000000 * 0.01 = 600000; raw values then run from 3000000 to 4000000.
    const double steps = std::trunc((min + max) / scale * (0.5 / 10000000.0));
    // The limit keeps the conversion to int64_t and the product by ten million within 64 bits;
    // beyond it the offset falls back to 0.
    const double offset = std::fabs(steps) < 9e11 ? double(int64_t(steps) * 10000000) * scale : 0;
    *offset_of(writer_header_, a) = offset;
  }
  // The header record repeats the offsets so that a caller holding it sees the values that will be
  // used.
  header_.x_offset = writer_header_.x_offset;
  header_.y_offset = writer_header_.y_offset;
  header_.z_offset = writer_header_.z_offset;
  return true;
}

bool VennikHandle::set_point(const Tvennik_point& point) {
  if (!need_writer("vennik_set_point")) return false;
  // A caller may fill the handle's own record in place and pass it back; there is nothing to copy
  // then.
  if (&point == point_record()) return true;
  std::memmove(reader_->point.core(), &point, offsetof(Tvennik_point, num_extra_bytes));
  PointRecord& p = *writer_point_;
  if (p.extra_bytes && point.extra_bytes != p.extra_bytes) {
    // The file's count of extra bytes rules, not the caller's. With 6 in the file and 4 in the
    // point, 4 are copied and the last 2 are zero; surplus bytes are dropped, and a null address
    // leaves all of them zero.
    const int32_t n = std::min(p.num_extra_bytes, point.extra_bytes ? point.num_extra_bytes : 0);
    std::memset(p.extra_bytes, 0, size_t(p.num_extra_bytes));
    if (n > 0) std::memcpy(p.extra_bytes, point.extra_bytes, size_t(n));
  }
  return true;
}

bool VennikHandle::set_coordinates(const double coordinates[3]) {
  if (!need_writer("vennik_set_coordinates")) return false;
  PointRecord& p = reader_->point;
  int32_t* raw[3] = {&p.X, &p.Y, &p.Z};
  const double scales[3] = {writer_header_.x_scale_factor, writer_header_.y_scale_factor,
                            writer_header_.z_scale_factor};
  const double offsets[3] = {writer_header_.x_offset, writer_header_.y_offset, writer_header_.z_offset};
  int64_t values[3];
  for (int a = 0; a < 3; a++) {
    // Example: 600123.456 with scale 0.01 and offset 600000 gives 12345.6, stored as 12346, which
    // get_coordinates turns back into 600123.46.
    values[a] = round_half_away((coordinates[a] - offsets[a]) / scales[a]);
    if (values[a] < std::numeric_limits<int32_t>::min() || values[a] > std::numeric_limits<int32_t>::max())
      return fail("vennik_set_coordinates: %g does not fit 32 bits with scale %g and offset %g",
                  coordinates[a], scales[a], offsets[a]);
  }
  // Stored only after all three values passed the range check, so a failure leaves the record's
  // coordinates as they were.
  for (int a = 0; a < 3; a++) *raw[a] = int32_t(values[a]);
  return true;
}

bool VennikHandle::get_coordinates(double coordinates[3]) {
  const PointRecord& p = reader_->point;
  if (reading_) {
    coordinates[0] = p.get_x();
    coordinates[1] = p.get_y();
    coordinates[2] = p.get_z();
  } else if (writer_) {
    // While writing, the scales and offsets come from the header being written, the same ones
    // set_coordinates divides by, so the two calls are inverse up to rounding.
    const LasFileHeader& h = writer_header_;
    coordinates[0] = p.X * h.x_scale_factor + h.x_offset;
    coordinates[1] = p.Y * h.y_scale_factor + h.y_offset;
    coordinates[2] = p.Z * h.z_scale_factor + h.z_offset;
  } else {
    return fail("vennik_get_coordinates: no file is open");
  }
  return true;
}

bool VennikHandle::store_vlr(const char* entry_point, const char* user_id, uint16_t record_id,
                             const void* data, size_t length, const char* description) {
  if (!writer_not_open(entry_point)) return false;
  if (!user_id) return fail("%s: the user id is missing", entry_point);
  // The record's length field has 16 bits, so a larger length would be cut by the cast further
  // down.
  if (length > UINT16_MAX)
    return fail("%s: %zu bytes do not fit a variable-length record", entry_point, length);
  if (length && !data) return fail("%s: the record's %zu bytes are missing", entry_point, length);
  // The header receives a block of its own, so the caller's data may change or vanish after the
  // call. A record without data is valid and keeps a null address.
  uint8_t* copy = nullptr;
  if (length) {
    copy = static_cast<uint8_t*>(std::malloc(length));
    if (!copy) return fail("%s: out of memory", entry_point);
    std::memcpy(copy, data, length);
  }
  if (!writer_header_.add_vlr(user_id, record_id, uint16_t(length), copy, false, description))
    return fail("%s: out of memory", entry_point);
  return true;
}

bool VennikHandle::set_geokeys(uint32_t number, const vennik_geokey* geokeys) {
  if (number == 0 || !geokeys) return fail("vennik_set_geokeys: no keys given");
  if (number > UINT16_MAX) return fail("vennik_set_geokeys: %u keys are too many", number);
  std::vector<GeoKeyEntry> entries(size_t(number) + 1);
  // The first entry is the directory's own header: version 1, revision 1.0 and the number of keys
  // that follow. Three keys therefore make four entries, and the keys keep the caller's order.
  entries[0] = GeoKeyEntry{1, 1, 0, uint16_t(number)};
  for (uint32_t i = 0; i < number; i++)
    entries[i + 1] = GeoKeyEntry{geokeys[i].key_id, geokeys[i].tiff_tag_location, geokeys[i].count,
                                 geokeys[i].value_offset};
  return store_vlr("vennik_set_geokeys", las_ids::projection_user_id, las_ids::geotiff_directory_id,
                   entries.data(), entries.size() * sizeof(GeoKeyEntry), "GeoKeyDirectoryTag");
}

bool VennikHandle::set_geodouble_params(uint32_t number, const double* params) {
  if (number == 0 || !params) return fail("vennik_set_geodouble_params: no values given");
  // The 16-bit record length allows 8191 values (65528 bytes); 8192 would need 65536 bytes, and
  // store_vlr refuses them.
  return store_vlr("vennik_set_geodouble_params", las_ids::projection_user_id, las_ids::geotiff_doubles_id,
                   params, size_t(number) * 8, "GeoDoubleParamsTag");
}

bool VennikHandle::set_geoascii_params(uint32_t number, const char* params) {
  if (number == 0 || !params) return fail("vennik_set_geoascii_params: no text given");
  // The number counts bytes and is taken as given: a terminating zero is stored only if the caller
  // counted it.
  return store_vlr("vennik_set_geoascii_params", las_ids::projection_user_id, las_ids::geotiff_ascii_id,
                   params, number, "GeoAsciiParamsTag");
}

bool VennikHandle::add_attribute(uint32_t type, const char* name, const char* description, double scale,
                                 double offset) {
  if (!writer_not_open("vennik_add_attribute")) return false;
  if (type < 1 || type > 10) return fail("vennik_add_attribute: data type %u is not one of 1 to 10", type);
  if (!name || !*name) return fail("vennik_add_attribute: the attribute has no name");
  Attribute a{};
  a.descriptor.data_type = uint8_t(type);
  copy_field(a.descriptor.name, name);
  copy_field(a.descriptor.description, description);
  a.descriptor.scale[0] = scale;
  a.descriptor.offset[0] = offset;
  // These option bits declare that the scale and the offset are meaningful. A scale of 0.01 with
  // offset 0 sets only bit 3, so options is 8; the neutral values 1 and 0 leave both bits clear.
  if (scale != 1.0) a.descriptor.options |= 1 << 3;
  if (offset != 0.0) a.descriptor.options |= 1 << 4;
  a.size = attribute_sizes[type];
  // Only remembered here; open_writer lengthens the point record and writes the descriptors, in
  // the order of these calls.
  attributes_.push_back(a);
  return true;
}

bool VennikHandle::add_vlr(const char* user_id, uint16_t record_id, uint16_t length, const char* description,
                           const uint8_t* data) {
  return store_vlr("vennik_add_vlr", user_id, record_id, data, length, description);
}

bool VennikHandle::remove_vlr(const char* user_id, uint16_t record_id) {
  if (!writer_not_open("vennik_remove_vlr")) return false;
  if (!user_id || !writer_header_.remove_vlr(user_id, record_id))
    return fail("vennik_remove_vlr: there is no record '%s' %u", user_id ? user_id : "", record_id);
  return true;
}

// The point library reads spatial indexes but does not build them.
bool VennikHandle::create_spatial_index(int32_t create, int32_t append) {
  // Asking for no index succeeds, so callers that pass zeros by routine are not stopped.
  return create || append ? not_supported("vennik_create_spatial_index") : true;
}

bool VennikHandle::preserve_generating_software(int32_t preserve) {
  // Without this, open_writer replaces the header's software text by the library's own.
  preserve_software_ = preserve != 0;
  return true;
}

// Points of formats 6 to 10 are always compressed in their own layered
// form; the form that stores them as older formats does not exist here.
bool VennikHandle::request_native_extension(int32_t) {
  return true;
}

bool VennikHandle::request_compatibility_mode(int32_t request) {
  return request ? not_supported("vennik_request_compatibility_mode") : true;
}

bool VennikHandle::set_chunk_size(uint32_t chunk_size) {
  if (chunk_size > uint32_t(std::numeric_limits<int32_t>::max()))
    return fail("vennik_set_chunk_size: %u points per chunk are too many", chunk_size);
  chunk_size_ = int32_t(chunk_size);
  return true;
}

bool VennikHandle::open_writer(const char* file_name, int32_t compress) {
  if (!writer_not_open("vennik_open_writer")) return false;
  if (!header_set_) return fail("vennik_open_writer: no header was set");
  if (!file_name || !*file_name) return fail("vennik_open_writer: no file name");
  LasFileHeader& h = writer_header_;
  if (h.version_major != 1 || h.version_minor > 4)
    return fail("vennik_open_writer: LAS %u.%u cannot be written", h.version_major, h.version_minor);
  if (h.point_data_format > 10)
    return fail("vennik_open_writer: point format %u does not exist", h.point_data_format);
  // Smallest record lengths of point formats 0 to 10. Anything a record has beyond them counts as
  // extra bytes, so a format 3 record of 40 bytes has 6.
  constexpr uint16_t base_sizes[11] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
  if (h.point_data_record_length < base_sizes[h.point_data_format])
    return fail("vennik_open_writer: point format %u needs at least %u bytes per point, not %u",
                h.point_data_format, base_sizes[h.point_data_format], h.point_data_record_length);
  if (!preserve_software_) copy_field(h.generating_software, generating_software);

  // The attributes go into the points' extra bytes and their record.
  if (!attributes_.empty()) {
    std::vector<LasAttributeDescriptor> descriptors;
    uint32_t bytes = 0;
    for (const Attribute& a : attributes_) {
      descriptors.push_back(a.descriptor);
      bytes += a.size;
    }
    if (h.point_data_record_length + bytes > UINT16_MAX)
      return fail("vennik_open_writer: the attributes make the point record too long");
    if (!store_vlr("vennik_open_writer", las_ids::spec_user_id, las_ids::extra_bytes_id, descriptors.data(),
                   descriptors.size() * sizeof(LasAttributeDescriptor), "Extra Bytes"))
      return false;
    // Format 3 with 34 bytes, plus one attribute of type 10 (8 bytes) and one of type 3 (2 bytes),
    // gives records of 44 bytes.
    h.point_data_record_length = uint16_t(h.point_data_record_length + bytes);
    // The header now holds both the descriptors and the longer record. If opening fails further
    // down and is tried again, a list left filled would add them a second time.
    attributes_.clear();
  }

  // The header size follows from the minor version and not from what the caller's record said.
  h.header_size = h.version_minor >= 4 ? 375 : h.version_minor == 3 ? 235 : 227;
  uint32_t offset = h.header_size;
  // Each variable-length record has a 54-byte header before its data. A LAS 1.2 file with one
  // record of 32 bytes has its points at 227 + 54 + 32 = 313. This must come after the attributes'
  // record was added.
  for (uint32_t i = 0; i < h.number_of_variable_length_records; i++)
    offset += 54 + h.vlrs[i].record_length_after_header;
  h.offset_to_point_data = offset;
  h.user_data_in_header_size = 0;

  // The point is set up before the output is opened, so an unusable format or length fails without
  // touching the target.
  auto point = std::make_unique<PointRecord>();
  if (!point->init(&h, h.point_data_format, h.point_data_record_length, h.attribute_part(), &sink_))
    return fail("vennik_open_writer: point format %u with record length %u cannot be written",
                h.point_data_format, h.point_data_record_length);

  // The file appears under its name only when it is closed complete; an
  // existing file keeps its mode, a read-only one is not replaced. The
  // header is filled in at the end: a target that cannot seek is refused.
  auto output = std::make_unique<posixplat::OutputFile>();
  if (!output->open(file_name, "wb", posixplat::OutputFile::Wait::ForReader, posixplat::OutputFile::Seeks::Yes))
    return fail("vennik_open_writer: %s", output->error().c_str());
  auto writer = std::make_unique<PointWriter_las>();
  writer_sink_.set(&sink_, file_name);
  writer->set_message_sink(&writer_sink_);
  // Formats 6 to 10 need the layered compressor, number 3; older formats take number 2, and 0
  // stands for no compression.
  const uint32_t compressor = !compress ? 0 : h.point_data_format >= 6 ? 3 : 2;
  if (!writer->open(new ByteOutput_file(output->stream()), &h, compressor, 0, chunk_size_)) {
    // The writer goes before the output because it writes to the output's stream.
    writer.reset();
    output->discard();
    return fail("vennik_open_writer: cannot write '%s'", file_name);
  }
  // The members are set only now that everything has succeeded; a non-null writer_ is what marks
  // the handle as writing.
  writer_ = std::move(writer);
  writer_point_ = std::move(point);
  writer_output_ = std::move(output);
  writer_target_ = file_name;
  inventory_used_ = false;
  fill_header_record(header_, h,
                     StoredHeaderFields{h.offset_to_point_data, h.number_of_variable_length_records, 0});
  // Clears what an earlier file left in the record, so that fields the caller does not set are
  // written as zero.
  std::memset(reader_->point.core(), 0, offsetof(Tvennik_point, num_extra_bytes));
  set_record_extra_bytes(writer_point_->num_extra_bytes, writer_point_->extra_bytes);
  return true;
}

bool VennikHandle::write_point() {
  if (!need_writer("vennik_write_point")) return false;
  take_record_point();
  return writer_->write_point(writer_point_.get())
             ? true
             : fail("vennik_write_point: writing point %" PRId64 " to '%s' failed", writer_->p_count,
                    writer_target_.c_str());
}

bool VennikHandle::update_inventory() {
  if (!need_writer("vennik_update_inventory")) return false;
  take_record_point();
  writer_->update_inventory(writer_point_.get());
  // Tells close_writer to update the header; if this is never called, the update_header step there
  // is skipped.
  inventory_used_ = true;
  return true;
}

bool VennikHandle::close_writer() {
  if (!need_writer("vennik_close_writer")) return false;
  bool ok = !inventory_used_ || writer_->update_header(&writer_header_, true);
  // close() stands before "&& ok" so that it runs even when updating the header failed. Both must
  // succeed before the output is committed.
  ok = writer_->close(true) > 0 && ok;
  writer_.reset();
  // Renamed over the target only when everything reached the disk.
  std::string reason;
  if (!ok) {
    writer_output_->discard();
  } else if (!writer_output_->commit()) {
    ok = false;
    // The reason has to be fetched here, before the output object is destroyed.
    reason = writer_output_->reason();
  }
  writer_output_.reset();
  writer_point_.reset();
  // The record's address pointed into writer_point_, which has just been destroyed.
  set_record_extra_bytes(0, nullptr);
  const std::string target = writer_target_;
  writer_target_.clear();
  // The next file needs a new set_header. The chunk size and the choice to preserve the software
  // text stay until clean().
  writer_header_.clean();
  header_set_ = false;
  if (ok) return true;
  return fail("vennik_close_writer: writing '%s' failed%s%s", target.c_str(), reason.empty() ? "" : ": ",
              reason.c_str());
}

void VennikHandle::discard_writer() {
  if (!writer_) return;
  // Unlike close_writer this leaves the settings in place; clean() resets them itself.
  writer_.reset();
  writer_output_.reset();  // removes the temporary
  writer_point_.reset();
  set_record_extra_bytes(0, nullptr);
  writer_target_.clear();
}

// ---------------------------------------------------------------- reading

bool VennikHandle::exploit_spatial_index(int32_t exploit) {
  // Takes effect at the next open_reader, as does the mask of decompress_selective; a file already
  // open is not affected.
  exploit_index_ = exploit != 0;
  return true;
}

bool VennikHandle::decompress_selective(uint32_t mask) {
  decompress_mask_ = mask;
  return true;
}

// The reader is kept and opened again: its point is the point record.
void VennikHandle::stop_reading() {
  if (reading_) reader_->close();
  // Since the same reader serves the next file, a rectangle or index left from this one would
  // otherwise carry over. This is done even when nothing is open, because an open that failed may
  // have left something behind.
  reader_->clear_area();
  reader_->set_index(nullptr);
  reading_ = false;
  set_record_extra_bytes(0, nullptr);
}

bool VennikHandle::open_reader(const char* file_name, int32_t& is_compressed) {
  if (writer_) return fail("vennik_open_reader: the handle is writing a file");
  // A file still open for reading is closed without complaint and replaced by the new one.
  stop_reading();
  header_ = Tvennik_header{};
  if (!file_name || !*file_name) return fail("vennik_open_reader: no file name");
  PointReader_las& reader = *reader_;
  reader.set_message_sink(&sink_);
  StoredHeaderFields stored;
  if (!reader.open_file(file_name, 262144, 0, decompress_mask_) ||
      !read_stored_header_fields(file_name, stored, &sink_)) {
    reader.close();
    // The general text is used only when nothing more exact was reported, for example when the
    // file is too short for its stored header fields.
    if (sink_.error.empty()) return fail("vennik_open_reader: cannot open '%s'", file_name);
    return false;
  }
  // An index that the reader already has right after opening came from the file itself; otherwise
  // one beside the file is looked for. release() hands that index over to the reader.
  index_appended_ = reader.get_index() != nullptr;
  if (!index_appended_) {
    auto index = std::make_unique<SpatialIndex>();
    index->set_message_sink(&sink_);
    if (index->read_beside(file_name)) reader.set_index(index.release());
  }
  // Recorded before the index may be dropped on the next line, so has_spatial_index reports it
  // even when it is not to be used.
  index_found_ = reader.get_index() != nullptr;
  if (!exploit_index_) reader.set_index(nullptr);

  const LazDescription* description = reader.header.laz_description;
  is_compressed = description && description->compressor != LazDescription::compressor_none;
  fill_header_record(header_, reader.header, stored);
  set_record_extra_bytes(reader.point.num_extra_bytes, reader.point.extra_bytes);
  // Set last, so a failed open leaves the handle idle.
  reading_ = true;
  return true;
}

bool VennikHandle::has_spatial_index(int32_t& is_indexed, int32_t& is_appended) {
  if (!reading_) return fail("vennik_has_spatial_index: no reader is open");
  is_indexed = index_found_;
  is_appended = index_found_ && index_appended_;
  return true;
}

bool VennikHandle::inside_rectangle(double min_x, double min_y, double max_x, double max_y,
                                    int32_t& is_empty) {
  if (!reading_) return fail("vennik_inside_rectangle: no reader is open");
  // Written as a negated comparison so that a NaN bound is refused too.
  if (!(min_x <= max_x && min_y <= max_y)) return fail("vennik_inside_rectangle: the rectangle is inverted");
  reader_->inside_rectangle(min_x, min_y, max_x, max_y);
  const SpatialIndex* index = reader_->get_index();
  // Judged from the header's bounds and the index, not from the points: 0 means that points are
  // possible, not that there are some. With header x from 100 to 200, a max_x of 99 is empty,
  // while 100 touches the bounds and is not.
  is_empty = max_x < header_.min_x || max_y < header_.min_y || min_x > header_.max_x ||
             min_y > header_.max_y || (index && index->point_count == 0);
  return true;
}

bool VennikHandle::seek_point(int64_t index) {
  if (!reading_) return fail("vennik_seek_point: no reader is open");
  // Indexes count from 0, so the number of points itself is already out of range.
  if (index < 0 || index >= reader_->npoints)
    return fail_reading("vennik_seek_point: point %" PRId64 " is not among the %" PRId64 " points", index,
                        reader_->npoints);
  if (!reader_->seek(index)) return fail_reading("vennik_seek_point: cannot seek to point %" PRId64, index);
  return true;
}

bool VennikHandle::read_point_failed(const char* entry_point) {
  if (!reading_) return fail("%s: no reader is open", entry_point);
  // An error the reader has reported is kept; without one the points have simply run out, which
  // vennik_read_point treats as a failure, unlike read_inside_point.
  if (!sink_.error.empty()) return false;
  return fail_reading("%s: no point after point %" PRId64 " of %" PRId64, entry_point, reader_->p_count,
                      reader_->npoints);
}

bool VennikHandle::fail_reading(const char* format, ...) {
  MessageSink* sink = reader_->message_sink();
  va_list args;
  va_start(args, format);
  fail_to(sink ? *sink : *stderr_sink(), format, args);
  va_end(args);
  return false;
}

bool VennikHandle::read_inside_point(int32_t& is_done) {
  if (!reading_) return fail("vennik_read_inside_point: no reader is open");
  is_done = 0;
  if (reader_->read_point()) return true;
  // The reader returns false both at the end and on failure, and only the error text tells them
  // apart. A text left from an earlier operation would turn a normal end into a failure.
  if (!sink_.error.empty()) return false;
  is_done = 1;
  return true;
}

bool VennikHandle::close_reader() {
  if (!reading_) return fail("vennik_close_reader: no reader is open");
  stop_reading();
  header_ = Tvennik_header{};
  return true;
}
