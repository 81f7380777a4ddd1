/* Stand-ins of the compression library for the binding's failure paths,
 * built in variants by the tests: FAKE_NO_SEEK leaves out one entry point,
 * FAKE_FAIL_VERSION fails the version call, and otherwise every call but
 * the version, create, text and destroy calls fails with result 7 and the
 * texts ERROR_TEXT and WARNING_TEXT. FAKE_SYNTH reads synthetic points
 * instead: a file holding "<count> <format>" gives count points, point i at
 * X = i, Y = 2i, Z = i mod 1000, class i mod 32, with 16-bit colours. */
#include "vennik_api.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

#ifdef FAKE_FAIL_VERSION
/* Changes the result alone; the version numbers are written in this variant as well. */
#define VERSION_RESULT 1
#else
#define VERSION_RESULT 0
#endif
#ifndef ERROR_TEXT
/* Used unless the build defines its own text, which must then be a string literal. */
#define ERROR_TEXT ""
#endif
#ifndef WARNING_TEXT
#define WARNING_TEXT ""
#endif

/* Reports version 1.2, revision 3, build 4. The outputs are written even when the call fails, so a
   caller can notice the failure only by the result. */
int32_t vennik_get_version(uint8_t* major, uint8_t* minor, uint16_t* revision, uint32_t* build) {
  *major = 1;
  *minor = 2;
  *revision = 3;
  *build = 4;
  return VERSION_RESULT;
}

#ifndef FAKE_SYNTH
/* Hands out the address of a static as a handle that is not null. All handles are the same one and
   own nothing, which is why the matching destroy has nothing to free. */
int32_t vennik_create(void** handle) {
  static int dummy;
  *handle = &dummy;
  return 0;
}
#endif

/* Points at a string literal, which the caller must neither change nor free. The call itself
   succeeds, so the text can be fetched after any call that returned 7. */
int32_t vennik_get_error(void* handle, char** error) {
  *error = (char*)ERROR_TEXT;
  return 0;
}

int32_t vennik_get_warning(void* handle, char** warning) {
  *warning = (char*)WARNING_TEXT;
  return 0;
}

/* Stands outside the FAKE_SYNTH guards and so fails in the synthetic variant too, as do the other
   unguarded calls below that return 7. */
int32_t vennik_clean(void* handle) {
  return 7;
}

#ifndef FAKE_SYNTH
int32_t vennik_destroy(void* handle) {
  return 0;
}
#endif

#ifndef FAKE_SYNTH
/* The pointer is left as it was, so a caller has to check the result before using it. */
int32_t vennik_get_header_pointer(void* handle, Tvennik_header** header) {
  return 7;
}
#endif

#ifndef FAKE_SYNTH
int32_t vennik_get_point_pointer(void* handle, Tvennik_point** point) {
  return 7;
}
#endif

#ifndef FAKE_SYNTH
int32_t vennik_get_point_count(void* handle, int64_t* count) {
  return 7;
}
#endif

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

/* The array is not written. In the synthetic variant coordinates therefore have to be worked out
   from the raw point and the header's scale. */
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

/* There is no writing counterpart in the synthetic part, so opening a writer fails in all
   variants. */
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

#ifndef FAKE_SYNTH
/* Neither looks at the file nor writes is_compressed, so any path will do to reach this failure. */
int32_t vennik_open_reader(void* handle, const char* file_name, int32_t* is_compressed) {
  return 7;
}
#endif

/* Both flags stay unwritten, also in the synthetic variant. */
int32_t vennik_has_spatial_index(void* handle, int32_t* is_indexed, int32_t* is_appended) {
  return 7;
}

int32_t vennik_inside_rectangle(void* handle, double min_x, double min_y, double max_x, double max_y, int32_t* is_empty) {
  return 7;
}

#ifndef FAKE_NO_SEEK
#ifndef FAKE_SYNTH
/* FAKE_NO_SEEK works only without FAKE_SYNTH, since the synthetic version further down is not
   guarded by it. */
int32_t vennik_seek_point(void* handle, int64_t index) {
  return 7;
}
#endif
#endif

#ifndef FAKE_SYNTH
int32_t vennik_read_point(void* handle) {
  return 7;
}
#endif

int32_t vennik_read_inside_point(void* handle, int32_t* is_done) {
  return 7;
}

#ifndef FAKE_SYNTH
int32_t vennik_close_reader(void* handle) {
  return 7;
}
#endif

#ifdef FAKE_SYNTH
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The handle of the synthetic variant. Header and point lie inside it, so the pointers given out
   stay valid until destroy, and each read overwrites the point in place. */
typedef struct {
  Tvennik_header header;
  Tvennik_point point;
  /* next is the index of the point to be read next and stays between 0 and count; at count there
     is nothing left to read. */
  int64_t count, next;
} synth_reader;

/* The zeroed memory makes count 0, so a read before any open returns 1 instead of delivering a
   point. */
int32_t vennik_create(void** handle) {
  *handle = calloc(1, sizeof(synth_reader));
  return *handle ? 0 : 1;
}

/* Also ends the life of the header and point pointers handed out for this handle. */
int32_t vennik_destroy(void* handle) {
  free(handle);
  return 0;
}

int32_t vennik_open_reader(void* handle, const char* file_name, int32_t* is_compressed) {
  synth_reader* r = (synth_reader*)handle;
  FILE* f = fopen(file_name, "r");
  long long count = 0;
  /* Stays in force when the file holds a count alone: "1000" gives n = 1 and format 3, "1000 2"
     gives n = 2 and format 2. An empty file gives a negative n and is refused. */
  int format = 3;
  if (!f) return 1;
  int n = fscanf(f, "%lld %d", &count, &format);
  fclose(f);
  if (n < 1) return 1;
  /* Clears what an earlier open on the same handle left in the header; the fields not set below
     stay 0. */
  memset(&r->header, 0, sizeof r->header);
  r->header.version_major = 1;
  r->header.version_minor = 4;
  r->header.point_data_format = (uint8_t)format;
  /* Indexed by point format: format 0 has records of 20 bytes, format 3 of 34. A format outside 0
     to 10 gets length 0 instead of reading past the table. */
  static const uint16_t format_size[] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
  r->header.point_data_record_length = format >= 0 && format <= 10 ? format_size[format] : 0;
  r->header.extended_number_of_point_records = (uint64_t)count;
  /* The older counter has 32 bits. A count of 5000000000 does not fit and is given as 0, so that a
     reader has to take the extended counter. */
  r->header.number_of_point_records = count <= 0xFFFFFFFFll ? (uint32_t)count : 0;
  /* A raw X of 250 thus stands for 2.50. */
  r->header.x_scale_factor = r->header.y_scale_factor = r->header.z_scale_factor = 0.01;
  r->count = count;
  r->next = 0;
  *is_compressed = 1;
  return 0;
}

int32_t vennik_get_header_pointer(void* handle, Tvennik_header** header) {
  *header = &((synth_reader*)handle)->header;
  return 0;
}

int32_t vennik_get_point_pointer(void* handle, Tvennik_point** point) {
  *point = &((synth_reader*)handle)->point;
  return 0;
}

int32_t vennik_get_point_count(void* handle, int64_t* count) {
  *count = ((synth_reader*)handle)->count;
  return 0;
}

int32_t vennik_seek_point(void* handle, int64_t index) {
  synth_reader* r = (synth_reader*)handle;
  /* An index equal to count is allowed and places the reader at the end, where the next read
     returns 1. A refused index leaves the position unchanged. */
  if (index < 0 || index > r->count) return 1;
  r->next = index;
  return 0;
}

int32_t vennik_read_point(void* handle) {
  synth_reader* r = (synth_reader*)handle;
  if (r->next >= r->count) return 1;
  const int64_t i = r->next++;
  r->point.X = (int32_t)i;
  r->point.Y = (int32_t)(2 * i);
  r->point.Z = (int32_t)(i % 1000);
  /* Point 33 gets class 1. Fields not set in this function keep the zeros from calloc. */
  r->point.bitblock2 = (uint8_t)(i % 32);
  /* The cast wraps at 65536: point 10000 gives 70000, stored as 4464 in all three channels. */
  r->point.rgb[0] = r->point.rgb[1] = r->point.rgb[2] = (uint16_t)(i * 7);
  return 0;
}

/* Nothing to release: open closed the file after reading the count, and the memory belongs to
   destroy. */
int32_t vennik_close_reader(void* handle) {
  return 0;
}
#endif
