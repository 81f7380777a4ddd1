/* Stand-ins of the compression library for the binding's failure paths,
 * built in variants by the tests: FAKE_NO_SEEK leaves out one entry point,
 * FAKE_FAIL_VERSION fails the version call, and otherwise every call but
 * the version, create, text and destroy calls fails with result 7 and the
 * texts ERROR_TEXT and WARNING_TEXT. */
#include "vennik_api.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

#ifdef FAKE_FAIL_VERSION
#define VERSION_RESULT 1
#else
#define VERSION_RESULT 0
#endif
#ifndef ERROR_TEXT
#define ERROR_TEXT ""
#endif
#ifndef WARNING_TEXT
#define WARNING_TEXT ""
#endif

int32_t vennik_get_version(uint8_t* major, uint8_t* minor, uint16_t* revision, uint32_t* build) {
  *major = 1;
  *minor = 2;
  *revision = 3;
  *build = 4;
  return VERSION_RESULT;
}

int32_t vennik_create(void** handle) {
  static int dummy;
  *handle = &dummy;
  return 0;
}

int32_t vennik_get_error(void* handle, char** error) {
  *error = (char*)ERROR_TEXT;
  return 0;
}

int32_t vennik_get_warning(void* handle, char** warning) {
  *warning = (char*)WARNING_TEXT;
  return 0;
}

int32_t vennik_clean(void* handle) {
  return 7;
}

int32_t vennik_destroy(void* handle) {
  return 0;
}

int32_t vennik_get_header_pointer(void* handle, Tvennik_header** header) {
  return 7;
}

int32_t vennik_get_point_pointer(void* handle, Tvennik_point** point) {
  return 7;
}

int32_t vennik_get_point_count(void* handle, int64_t* count) {
  return 7;
}

int32_t vennik_set_header(void* handle, const Tvennik_header* header) {
  return 7;
}

int32_t vennik_set_point_type_and_size(void* handle, uint8_t point_type, uint16_t point_size) {
  return 7;
}

int32_t vennik_check_for_integer_overflow(void* handle) {
  return 7;
}

int32_t vennik_auto_offset(void* handle) {
  return 7;
}

int32_t vennik_set_point(void* handle, const Tvennik_point* point) {
  return 7;
}

int32_t vennik_set_coordinates(void* handle, const double coordinates[3]) {
  return 7;
}

int32_t vennik_get_coordinates(void* handle, double coordinates[3]) {
  return 7;
}

int32_t vennik_set_geokeys(void* handle, uint32_t number, const vennik_geokey* geokeys) {
  return 7;
}

int32_t vennik_set_geodouble_params(void* handle, uint32_t number, const double* params) {
  return 7;
}

int32_t vennik_set_geoascii_params(void* handle, uint32_t number, const char* params) {
  return 7;
}

int32_t vennik_add_attribute(void* handle, uint32_t type, const char* name, const char* description, double scale, double offset) {
  return 7;
}

int32_t vennik_add_vlr(void* handle, const char* user_id, uint16_t record_id, uint16_t record_length_after_header, const char* description, const uint8_t* data) {
  return 7;
}

int32_t vennik_remove_vlr(void* handle, const char* user_id, uint16_t record_id) {
  return 7;
}

int32_t vennik_create_spatial_index(void* handle, int32_t create, int32_t append) {
  return 7;
}

int32_t vennik_preserve_generating_software(void* handle, int32_t preserve) {
  return 7;
}

int32_t vennik_request_native_extension(void* handle, int32_t request) {
  return 7;
}

int32_t vennik_request_compatibility_mode(void* handle, int32_t request) {
  return 7;
}

int32_t vennik_set_chunk_size(void* handle, uint32_t chunk_size) {
  return 7;
}

int32_t vennik_open_writer(void* handle, const char* file_name, int32_t compress) {
  return 7;
}

int32_t vennik_write_point(void* handle) {
  return 7;
}

int32_t vennik_write_indexed_point(void* handle) {
  return 7;
}

int32_t vennik_update_inventory(void* handle) {
  return 7;
}

int32_t vennik_close_writer(void* handle) {
  return 7;
}

int32_t vennik_exploit_spatial_index(void* handle, int32_t exploit) {
  return 7;
}

int32_t vennik_decompress_selective(void* handle, uint32_t decompress_selective) {
  return 7;
}

int32_t vennik_open_reader(void* handle, const char* file_name, int32_t* is_compressed) {
  return 7;
}

int32_t vennik_has_spatial_index(void* handle, int32_t* is_indexed, int32_t* is_appended) {
  return 7;
}

int32_t vennik_inside_rectangle(void* handle, double min_x, double min_y, double max_x, double max_y, int32_t* is_empty) {
  return 7;
}

#ifndef FAKE_NO_SEEK
int32_t vennik_seek_point(void* handle, int64_t index) {
  return 7;
}
#endif

int32_t vennik_read_point(void* handle) {
  return 7;
}

int32_t vennik_read_inside_point(void* handle, int32_t* is_done) {
  return 7;
}

int32_t vennik_close_reader(void* handle) {
  return 7;
}
