/*
 * Moves header data between the LAS file, the library's LasFileHeader and the Tvennik_header
 * record. When a file is opened for reading, a few fields are fetched from its raw bytes and
 * passed to fill_header_record, which takes them in place of the header's own values. The opposite
 * direction, header_from_record, carries a caller's settings into the header to be written.
 */
#include "VennikRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "InputFile.h"

namespace {

template <class T>
T value_at(const uint8_t* bytes, size_t position) {
  // Copied because the position may be unaligned for T. The bytes are taken in the machine's
  // order, which has to be little-endian as in LAS.
  T value;
  std::memcpy(&value, bytes + position, sizeof value);
  return value;
}

}  // namespace

bool read_stored_header_fields(const char* file_name, StoredHeaderFields& stored, MessageSink* sink) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(fopen_input_file(file_name, sink), &std::fclose);
  if (!file) return false;
  // Reaches just past the last field used, the four bytes at 243.
  uint8_t bytes[247] = {};
  size_t got = std::fread(bytes, 1, sizeof bytes, file.get());
  // The fields every LAS version has end at 100 + 4 = 104; no message is sent here, so the caller
  // supplies one.
  if (got < 104) return false;
  stored.offset_to_point_data = value_at<uint32_t>(bytes, 96);
  stored.number_of_variable_length_records = value_at<uint32_t>(bytes, 100);
  const uint16_t header_size = value_at<uint16_t>(bytes, 94);
  // Only LAS 1.4 headers have this count. In a 1.2 file with a 227-byte header, position 243
  // already lies behind the header and would give a random number.
  const bool has_extended = bytes[24] == 1 && bytes[25] >= 4 && header_size >= 375 && got >= 247;
  stored.number_of_extended_variable_length_records = has_extended ? value_at<uint32_t>(bytes, 243) : 0;
  return true;
}

namespace {

// The fields that the record and the point library's header share, under
// the same names.
// clang-format off
#define VENNIK_SHARED_FIELDS(X) \
  X(file_source_ID) \
  X(global_encoding) \
  X(project_ID_GUID_data_1) \
  X(project_ID_GUID_data_2) \
  X(project_ID_GUID_data_3) \
  X(version_major) \
  X(version_minor) \
  X(file_creation_day) \
  X(file_creation_year) \
  X(point_data_record_length) \
  X(number_of_point_records) \
  X(x_scale_factor) \
  X(y_scale_factor) \
  X(z_scale_factor) \
  X(x_offset) \
  X(y_offset) \
  X(z_offset) \
  X(max_x) \
  X(min_x) \
  X(max_y) \
  X(min_y) \
  X(max_z) \
  X(min_z) \
  X(extended_number_of_point_records)
// clang-format on

template <class To, class From>
void copy_shared_fields(To& to, const From& from) {
// Each listed name must exist in both structures; arrays cannot be assigned and are copied
// separately.
#define VENNIK_COPY_FIELD(field) to.field = from.field;
  VENNIK_SHARED_FIELDS(VENNIK_COPY_FIELD)
#undef VENNIK_COPY_FIELD
  std::copy_n(from.project_ID_GUID_data_4, 8, to.project_ID_GUID_data_4);
  std::copy_n(from.system_identifier, 32, to.system_identifier);
  std::copy_n(from.generating_software, 32, to.generating_software);
  std::copy_n(from.number_of_points_by_return, 5, to.number_of_points_by_return);
  std::copy_n(from.extended_number_of_points_by_return, 15, to.extended_number_of_points_by_return);
}

}  // namespace

void fill_header_record(Tvennik_header& record, const LasFileHeader& header,
                        const StoredHeaderFields& stored) {
  record = Tvennik_header{};
  copy_shared_fields(record, header);
  record.header_size = header.header_size;
  record.offset_to_point_data = stored.offset_to_point_data;
  record.number_of_variable_length_records = stored.number_of_variable_length_records;
  // LAZ files mark compression in the upper bits: 131 becomes format 3.
  record.point_data_format = header.point_data_format & 0x3F;
  record.start_of_waveform_data_packet_record = header.start_of_waveform_data_packet_record;
  record.start_of_first_extended_variable_length_record =
      header.start_of_first_extended_variable_length_record;
  record.number_of_extended_variable_length_records = stored.number_of_extended_variable_length_records;
  record.user_data_in_header_size = header.user_data_in_header_size;
  record.user_data_after_header_size = header.user_data_after_header_size;
}

void header_from_record(LasFileHeader& header, const Tvennik_header& record) {
  // Sizes, offsets and record counts are not taken over; open_writer works them out.
  copy_shared_fields(header, record);
  header.point_data_format = record.point_data_format;
}
