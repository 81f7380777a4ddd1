#include "VennikRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

template <class T>
T value_at(const uint8_t* bytes, size_t position) {
  T value;
  std::memcpy(&value, bytes + position, sizeof value);
  return value;
}

}  // namespace

bool read_stored_header_fields(const char* file_name, StoredHeaderFields& stored) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(file_name, "rb"), &std::fclose);
  if (!file) return false;
  uint8_t bytes[247] = {};
  size_t got = std::fread(bytes, 1, sizeof bytes, file.get());
  if (got < 104) return false;
  stored.offset_to_point_data = value_at<uint32_t>(bytes, 96);
  stored.number_of_variable_length_records = value_at<uint32_t>(bytes, 100);
  const uint16_t header_size = value_at<uint16_t>(bytes, 94);
  const bool has_extended = bytes[24] == 1 && bytes[25] >= 4 && header_size >= 375 && got >= 247;
  stored.number_of_extended_variable_length_records = has_extended ? value_at<uint32_t>(bytes, 243) : 0;
  return true;
}

void fill_header_record(Tvennik_header& record, const LasFileHeader& header, const StoredHeaderFields& stored) {
  record = Tvennik_header{};
  record.file_source_ID = header.file_source_ID;
  record.global_encoding = header.global_encoding;
  record.project_ID_GUID_data_1 = header.project_ID_GUID_data_1;
  record.project_ID_GUID_data_2 = header.project_ID_GUID_data_2;
  record.project_ID_GUID_data_3 = header.project_ID_GUID_data_3;
  std::memcpy(record.project_ID_GUID_data_4, header.project_ID_GUID_data_4, 8);
  record.version_major = header.version_major;
  record.version_minor = header.version_minor;
  std::memcpy(record.system_identifier, header.system_identifier, 32);
  std::memcpy(record.generating_software, header.generating_software, 32);
  record.file_creation_day = header.file_creation_day;
  record.file_creation_year = header.file_creation_year;
  record.header_size = header.header_size;
  record.offset_to_point_data = stored.offset_to_point_data;
  record.number_of_variable_length_records = stored.number_of_variable_length_records;
  record.point_data_format = header.point_data_format & 0x3F;
  record.point_data_record_length = header.point_data_record_length;
  record.number_of_point_records = header.number_of_point_records;
  std::copy_n(header.number_of_points_by_return, 5, record.number_of_points_by_return);
  record.x_scale_factor = header.x_scale_factor;
  record.y_scale_factor = header.y_scale_factor;
  record.z_scale_factor = header.z_scale_factor;
  record.x_offset = header.x_offset;
  record.y_offset = header.y_offset;
  record.z_offset = header.z_offset;
  record.max_x = header.max_x;
  record.min_x = header.min_x;
  record.max_y = header.max_y;
  record.min_y = header.min_y;
  record.max_z = header.max_z;
  record.min_z = header.min_z;
  record.start_of_waveform_data_packet_record = header.start_of_waveform_data_packet_record;
  record.start_of_first_extended_variable_length_record = header.start_of_first_extended_variable_length_record;
  record.number_of_extended_variable_length_records = stored.number_of_extended_variable_length_records;
  record.extended_number_of_point_records = header.extended_number_of_point_records;
  std::copy_n(header.extended_number_of_points_by_return, 15, record.extended_number_of_points_by_return);
  record.user_data_in_header_size = header.user_data_in_header_size;
  record.user_data_after_header_size = header.user_data_after_header_size;
}

void header_from_record(LasFileHeader& header, const Tvennik_header& record) {
  header.file_source_ID = record.file_source_ID;
  header.global_encoding = record.global_encoding;
  header.project_ID_GUID_data_1 = record.project_ID_GUID_data_1;
  header.project_ID_GUID_data_2 = record.project_ID_GUID_data_2;
  header.project_ID_GUID_data_3 = record.project_ID_GUID_data_3;
  std::memcpy(header.project_ID_GUID_data_4, record.project_ID_GUID_data_4, 8);
  header.version_major = record.version_major;
  header.version_minor = record.version_minor;
  std::memcpy(header.system_identifier, record.system_identifier, 32);
  std::memcpy(header.generating_software, record.generating_software, 32);
  header.file_creation_day = record.file_creation_day;
  header.file_creation_year = record.file_creation_year;
  header.point_data_format = record.point_data_format;
  header.point_data_record_length = record.point_data_record_length;
  header.number_of_point_records = record.number_of_point_records;
  std::copy_n(record.number_of_points_by_return, 5, header.number_of_points_by_return);
  header.x_scale_factor = record.x_scale_factor;
  header.y_scale_factor = record.y_scale_factor;
  header.z_scale_factor = record.z_scale_factor;
  header.x_offset = record.x_offset;
  header.y_offset = record.y_offset;
  header.z_offset = record.z_offset;
  header.max_x = record.max_x;
  header.min_x = record.min_x;
  header.max_y = record.max_y;
  header.min_y = record.min_y;
  header.max_z = record.max_z;
  header.min_z = record.min_z;
  header.extended_number_of_point_records = record.extended_number_of_point_records;
  std::copy_n(record.extended_number_of_points_by_return, 15, header.extended_number_of_points_by_return);
}
