/* C interface of the compression library libVennik64.so: the header and
 * point records it hands out and the entry points it exports.
 *
 * Plain C, fixed-width types only, so that the library, the program that
 * loads it and any other user see the same bytes. The header record has
 * natural alignment (440 bytes on a 64-bit system), the point record is
 * packed (89 bytes). The layouts are checked below, field by field. */
#ifndef VENNIK_API_H
#define VENNIK_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define VENNIK_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define VENNIK_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Header of the open file, owned by the library. The three pointers point
 * into library memory; the program never follows them. */
typedef struct Tvennik_header {
  uint16_t file_source_ID;
  uint16_t global_encoding;
  uint32_t project_ID_GUID_data_1;
  uint16_t project_ID_GUID_data_2;
  uint16_t project_ID_GUID_data_3;
  uint8_t project_ID_GUID_data_4[8];
  uint8_t version_major;
  uint8_t version_minor;
  char system_identifier[32];   /* not necessarily zero-terminated */
  char generating_software[32]; /* not necessarily zero-terminated */
  uint16_t file_creation_day;   /* day of year, 1 January = 1 */
  uint16_t file_creation_year;
  uint16_t header_size;
  uint32_t offset_to_point_data;
  uint32_t number_of_variable_length_records;
  uint8_t point_data_format; /* 0 to 10 */
  uint16_t point_data_record_length;
  uint32_t number_of_point_records; /* legacy count */
  uint32_t number_of_points_by_return[5];
  double x_scale_factor;
  double y_scale_factor;
  double z_scale_factor;
  double x_offset;
  double y_offset;
  double z_offset;
  double max_x;
  double min_x;
  double max_y;
  double min_y;
  double max_z;
  double min_z;
  uint64_t start_of_waveform_data_packet_record;
  uint64_t start_of_first_extended_variable_length_record;
  uint32_t number_of_extended_variable_length_records;
  uint64_t extended_number_of_point_records; /* 64-bit count, 0 when the file has none */
  uint64_t extended_number_of_points_by_return[16];
  double gps_max;
  double gps_min;
  uint16_t time_offset;
  uint32_t user_data_in_header_size;
  uint8_t* user_data_in_header;
  void* vlrs;
  uint32_t user_data_after_header_size;
  uint8_t* user_data_after_header;
} Tvennik_header;

/* Red, green, blue and a fourth (near infrared) channel, 16 bits each. */
typedef uint16_t TPointColor[4];

#pragma pack(push, 1)
/* The current point of a reader or writer, owned by the library. */
typedef struct Tvennik_point {
  int32_t X; /* raw coordinates */
  int32_t Y;
  int32_t Z;
  uint16_t intensity;
  uint8_t bitblock1; /* bits 0-2 return number, 3-5 number of returns, 6 scan direction, 7 edge of flight line */
  uint8_t bitblock2; /* bits 0-4 classification, 5 synthetic, 6 key-point, 7 withheld */
  int8_t scan_angle_rank; /* degrees */
  uint8_t user_data;
  uint16_t point_source_ID;
  int16_t extended_scan_angle; /* units of 0.006 degrees */
  uint8_t bitblock3; /* bits 0-1 extended point type, 2-3 scanner channel, 4-7 classification flags */
  uint8_t extended_classification;
  uint8_t bitblock4; /* bits 0-3 extended return number, 4-7 extended number of returns */
  uint8_t dummy[7];
  double gps_time;
  TPointColor rgb;
  uint8_t wave_packet[29];
  int32_t num_extra_bytes;
  uint8_t* extra_bytes;
} Tvennik_point;
#pragma pack(pop)

/* One geo key directory entry, as passed to vennik_set_geokeys. */
typedef struct vennik_geokey {
  uint16_t key_id;
  uint16_t tiff_tag_location;
  uint16_t count;
  uint16_t value_offset;
} vennik_geokey;

VENNIK_STATIC_ASSERT(sizeof(void*) == 8, "the library records need 64-bit pointers");

VENNIK_STATIC_ASSERT(sizeof(Tvennik_header) == 440, "Tvennik_header size");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, file_source_ID) == 0, "file_source_ID");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, global_encoding) == 2, "global_encoding");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, project_ID_GUID_data_1) == 4, "project_ID_GUID_data_1");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, project_ID_GUID_data_2) == 8, "project_ID_GUID_data_2");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, project_ID_GUID_data_3) == 10, "project_ID_GUID_data_3");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, project_ID_GUID_data_4) == 12, "project_ID_GUID_data_4");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, version_major) == 20, "version_major");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, version_minor) == 21, "version_minor");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, system_identifier) == 22, "system_identifier");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, generating_software) == 54, "generating_software");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, file_creation_day) == 86, "file_creation_day");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, file_creation_year) == 88, "file_creation_year");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, header_size) == 90, "header_size");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, offset_to_point_data) == 92, "offset_to_point_data");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, number_of_variable_length_records) == 96,
                     "number_of_variable_length_records");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, point_data_format) == 100, "point_data_format");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, point_data_record_length) == 102, "point_data_record_length");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, number_of_point_records) == 104, "number_of_point_records");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, number_of_points_by_return) == 108, "number_of_points_by_return");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, x_scale_factor) == 128, "x_scale_factor");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, y_scale_factor) == 136, "y_scale_factor");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, z_scale_factor) == 144, "z_scale_factor");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, x_offset) == 152, "x_offset");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, y_offset) == 160, "y_offset");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, z_offset) == 168, "z_offset");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, max_x) == 176, "max_x");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, min_x) == 184, "min_x");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, max_y) == 192, "max_y");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, min_y) == 200, "min_y");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, max_z) == 208, "max_z");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, min_z) == 216, "min_z");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, start_of_waveform_data_packet_record) == 224,
                     "start_of_waveform_data_packet_record");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, start_of_first_extended_variable_length_record) == 232,
                     "start_of_first_extended_variable_length_record");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, number_of_extended_variable_length_records) == 240,
                     "number_of_extended_variable_length_records");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, extended_number_of_point_records) == 248,
                     "extended_number_of_point_records");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, extended_number_of_points_by_return) == 256,
                     "extended_number_of_points_by_return");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, gps_max) == 384, "gps_max");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, gps_min) == 392, "gps_min");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, time_offset) == 400, "time_offset");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, user_data_in_header_size) == 404, "user_data_in_header_size");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, user_data_in_header) == 408, "user_data_in_header");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, vlrs) == 416, "vlrs");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, user_data_after_header_size) == 424, "user_data_after_header_size");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_header, user_data_after_header) == 432, "user_data_after_header");

VENNIK_STATIC_ASSERT(sizeof(Tvennik_point) == 89, "Tvennik_point size");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, X) == 0, "X");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, Y) == 4, "Y");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, Z) == 8, "Z");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, intensity) == 12, "intensity");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, bitblock1) == 14, "bitblock1");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, bitblock2) == 15, "bitblock2");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, scan_angle_rank) == 16, "scan_angle_rank");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, user_data) == 17, "user_data");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, point_source_ID) == 18, "point_source_ID");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, extended_scan_angle) == 20, "extended_scan_angle");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, bitblock3) == 22, "bitblock3");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, extended_classification) == 23, "extended_classification");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, bitblock4) == 24, "bitblock4");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, dummy) == 25, "dummy");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, gps_time) == 32, "gps_time");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, rgb) == 40, "rgb");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, wave_packet) == 48, "wave_packet");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, num_extra_bytes) == 77, "num_extra_bytes");
VENNIK_STATIC_ASSERT(offsetof(Tvennik_point, extra_bytes) == 81, "extra_bytes");

VENNIK_STATIC_ASSERT(sizeof(vennik_geokey) == 8, "vennik_geokey size");
VENNIK_STATIC_ASSERT(offsetof(vennik_geokey, key_id) == 0, "key_id");
VENNIK_STATIC_ASSERT(offsetof(vennik_geokey, tiff_tag_location) == 2, "tiff_tag_location");
VENNIK_STATIC_ASSERT(offsetof(vennik_geokey, count) == 4, "count");
VENNIK_STATIC_ASSERT(offsetof(vennik_geokey, value_offset) == 6, "value_offset");

/* Entry points. Every one returns 0 on success and non-zero on failure; a
 * failing call on a handle leaves a text for vennik_get_error (and, for
 * what was only doubtful, vennik_get_warning). A handle is created by
 * vennik_create and released by vennik_destroy; a null handle fails. Texts
 * handed out belong to the handle and stay valid until the handle's next
 * call; the header pointer stays valid until vennik_close_reader or
 * vennik_destroy, the point pointer as long as the handle. File names are
 * UTF-8. Nothing is shared between handles: each may be used on its own
 * thread. */
#define VENNIK_EXPORT __attribute__((visibility("default")))

VENNIK_EXPORT int32_t vennik_get_version(uint8_t* major, uint8_t* minor, uint16_t* revision, uint32_t* build);
VENNIK_EXPORT int32_t vennik_create(void** handle);
VENNIK_EXPORT int32_t vennik_get_error(void* handle, char** error);
VENNIK_EXPORT int32_t vennik_get_warning(void* handle, char** warning);
/* Closes whatever the handle has open (an unfinished output is discarded)
 * and forgets every setting. */
VENNIK_EXPORT int32_t vennik_clean(void* handle);
VENNIK_EXPORT int32_t vennik_destroy(void* handle);
VENNIK_EXPORT int32_t vennik_get_header_pointer(void* handle, Tvennik_header** header);
VENNIK_EXPORT int32_t vennik_get_point_pointer(void* handle, Tvennik_point** point);
/* Points of the open input, or points written so far. */
VENNIK_EXPORT int32_t vennik_get_point_count(void* handle, int64_t* count);

/* Writing: set the header and the records, then open the writer, then fill
 * the point (vennik_set_point, vennik_set_coordinates) and write it, one by
 * one, and close. Files appear under their name only once closed. */
VENNIK_EXPORT int32_t vennik_set_header(void* handle, const Tvennik_header* header);
VENNIK_EXPORT int32_t vennik_set_point_type_and_size(void* handle, uint8_t point_type, uint16_t point_size);
/* Fails when the header's bounding box does not fit 32-bit raw coordinates. */
VENNIK_EXPORT int32_t vennik_check_for_integer_overflow(void* handle);
/* Offsets from the header's bounding box. */
VENNIK_EXPORT int32_t vennik_auto_offset(void* handle);
VENNIK_EXPORT int32_t vennik_set_point(void* handle, const Tvennik_point* point);
VENNIK_EXPORT int32_t vennik_set_coordinates(void* handle, const double coordinates[3]);
/* Real coordinates of the current point (read or set). */
VENNIK_EXPORT int32_t vennik_get_coordinates(void* handle, double coordinates[3]);
VENNIK_EXPORT int32_t vennik_set_geokeys(void* handle, uint32_t number, const vennik_geokey* geokeys);
VENNIK_EXPORT int32_t vennik_set_geodouble_params(void* handle, uint32_t number, const double* params);
VENNIK_EXPORT int32_t vennik_set_geoascii_params(void* handle, uint32_t number, const char* params);
/* An extra-bytes attribute of data type 1 to 10 (unsigned char to double). */
VENNIK_EXPORT int32_t vennik_add_attribute(void* handle, uint32_t type, const char* name, const char* description,
                                           double scale, double offset);
VENNIK_EXPORT int32_t vennik_add_vlr(void* handle, const char* user_id, uint16_t record_id,
                                     uint16_t record_length_after_header, const char* description,
                                     const uint8_t* data);
VENNIK_EXPORT int32_t vennik_remove_vlr(void* handle, const char* user_id, uint16_t record_id);
VENNIK_EXPORT int32_t vennik_create_spatial_index(void* handle, int32_t create, int32_t append);
VENNIK_EXPORT int32_t vennik_preserve_generating_software(void* handle, int32_t preserve);
VENNIK_EXPORT int32_t vennik_request_native_extension(void* handle, int32_t request);
VENNIK_EXPORT int32_t vennik_request_compatibility_mode(void* handle, int32_t request);
VENNIK_EXPORT int32_t vennik_set_chunk_size(void* handle, uint32_t chunk_size);
VENNIK_EXPORT int32_t vennik_open_writer(void* handle, const char* file_name, int32_t compress);
VENNIK_EXPORT int32_t vennik_write_point(void* handle);
VENNIK_EXPORT int32_t vennik_write_indexed_point(void* handle);
/* Counts the current point into the counts and bounds the header gets on closing. */
VENNIK_EXPORT int32_t vennik_update_inventory(void* handle);
VENNIK_EXPORT int32_t vennik_close_writer(void* handle);

/* Reading. The spatial index and the selective decompression are set
 * before vennik_open_reader. */
VENNIK_EXPORT int32_t vennik_exploit_spatial_index(void* handle, int32_t exploit);
/* Bit mask of the point parts to decompress (all by default). */
VENNIK_EXPORT int32_t vennik_decompress_selective(void* handle, uint32_t decompress_selective);
VENNIK_EXPORT int32_t vennik_open_reader(void* handle, const char* file_name, int32_t* is_compressed);
VENNIK_EXPORT int32_t vennik_has_spatial_index(void* handle, int32_t* is_indexed, int32_t* is_appended);
/* Restricts vennik_read_inside_point to the rectangle. */
VENNIK_EXPORT int32_t vennik_inside_rectangle(void* handle, double min_x, double min_y, double max_x, double max_y,
                                              int32_t* is_empty);
/* The next read gives point number index (0-based). */
VENNIK_EXPORT int32_t vennik_seek_point(void* handle, int64_t index);
/* The next point into the point record; fails after the last point. */
VENNIK_EXPORT int32_t vennik_read_point(void* handle);
/* The next point inside the rectangle; is_done is set, with success, when
 * there is none left. */
VENNIK_EXPORT int32_t vennik_read_inside_point(void* handle, int32_t* is_done);
VENNIK_EXPORT int32_t vennik_close_reader(void* handle);

/* The entry points in binding order, for loaders: X(name) for each. */
#define VENNIK_ENTRY_POINTS(X) \
  X(vennik_get_version) \
  X(vennik_create) \
  X(vennik_get_error) \
  X(vennik_get_warning) \
  X(vennik_clean) \
  X(vennik_destroy) \
  X(vennik_get_header_pointer) \
  X(vennik_get_point_pointer) \
  X(vennik_get_point_count) \
  X(vennik_set_header) \
  X(vennik_set_point_type_and_size) \
  X(vennik_check_for_integer_overflow) \
  X(vennik_auto_offset) \
  X(vennik_set_point) \
  X(vennik_set_coordinates) \
  X(vennik_get_coordinates) \
  X(vennik_set_geokeys) \
  X(vennik_set_geodouble_params) \
  X(vennik_set_geoascii_params) \
  X(vennik_add_attribute) \
  X(vennik_add_vlr) \
  X(vennik_remove_vlr) \
  X(vennik_create_spatial_index) \
  X(vennik_preserve_generating_software) \
  X(vennik_request_native_extension) \
  X(vennik_request_compatibility_mode) \
  X(vennik_set_chunk_size) \
  X(vennik_open_writer) \
  X(vennik_write_point) \
  X(vennik_write_indexed_point) \
  X(vennik_update_inventory) \
  X(vennik_close_writer) \
  X(vennik_exploit_spatial_index) \
  X(vennik_decompress_selective) \
  X(vennik_open_reader) \
  X(vennik_has_spatial_index) \
  X(vennik_inside_rectangle) \
  X(vennik_seek_point) \
  X(vennik_read_point) \
  X(vennik_read_inside_point) \
  X(vennik_close_reader)

#ifdef __cplusplus
}
#endif

#endif /* VENNIK_API_H */
