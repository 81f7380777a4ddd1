// The exported entry points: each one checks its handle, runs the handle's
// operation and turns its outcome into the result code. No exception leaves
// the library: one that escapes an operation becomes the error text.
#include <exception>
#include <new>

#include "LasRecordIds.h"
#include "VennikHandle.h"
#include "vennik_api.h"

#ifndef VENNIK_VERSION_MAJOR
// Only the major macro is tested, so a build that sets it must set the other two as well. The
// values are handed out as 8, 8 and 16 bits.
#define VENNIK_VERSION_MAJOR 1
#define VENNIK_VERSION_MINOR 0
#define VENNIK_VERSION_REVISION 0
#endif

namespace {

// Zero is success, the reverse of the true that a handle's operation returns; run does the
// conversion.
constexpr int32_t ok = 0;
constexpr int32_t failed = 1;

// Runs an operation on a handle with the texts emptied first.
template <class Operation>
int32_t run(void* pointer, const char* entry_point, Operation operation) {
  // Without a handle there is nowhere to put a text, so the code is all the caller gets.
  if (!pointer) return failed;
  // The cast can't check the type: the pointer must come from vennik_create and not yet have gone
  // to vennik_destroy.
  auto* handle = static_cast<VennikHandle*>(pointer);
  handle->begin();
  try {
    return operation(*handle) ? ok : failed;
  } catch (const std::bad_alloc&) {
    // bad_alloc is itself a std::exception, so it must be caught first to get this text. The entry
    // point's name leads, as in "vennik_write_point: out of memory".
    handle->fail("%s: out of memory", entry_point);
  } catch (const std::exception& e) {
    handle->fail("%s: %s", entry_point, e.what());
  } catch (...) {
    handle->fail("%s: internal error", entry_point);
  }
  return failed;
}

// The out values must be there; a missing one is the caller's error.
template <class... T>
bool given(VennikHandle& handle, const char* entry_point, T*... out) {
  // The fold joins the tests with &&: for vennik_has_spatial_index it is is_indexed != nullptr &&
  // is_appended != nullptr. Callers put given to the left of their own &&, so a pointer is
  // dereferenced only after it returned true.
  return ((out != nullptr) && ...) ? true : handle.fail("%s: an out argument is null", entry_point);
}

}  // namespace

extern "C" {

// Needs no handle, so a null pointer is reported by the code alone. All four are tested before the
// first write: either every value is filled in or none.
int32_t vennik_get_version(uint8_t* major, uint8_t* minor, uint16_t* revision, uint32_t* build) {
  if (!major || !minor || !revision || !build) return failed;
  *major = VENNIK_VERSION_MAJOR;
  *minor = VENNIK_VERSION_MINOR;
  *revision = VENNIK_VERSION_REVISION;
  *build = las_ids::build_number;
  return ok;
}

// On success the caller owns the handle until vennik_destroy. The nothrow form gives null when
// memory for it runs out, which is stored in *handle and returned as failed.
int32_t vennik_create(void** handle) {
  if (!handle) return failed;
  *handle = new (std::nothrow) VennikHandle();
  return *handle ? ok : failed;
}

// Doesn't go through run, which would empty the very text that is asked for. The caller gets a
// pointer, not a copy: it must not free it, and should read it before the next call that goes
// through run.
int32_t vennik_get_error(void* handle, char** error) {
  if (!handle || !error) return failed;
  *error = const_cast<char*>(static_cast<VennikHandle*>(handle)->error().c_str());
  return ok;
}

// Read like the error text. The code ok says that the pointer was handed out, not that there is a
// warning.
int32_t vennik_get_warning(void* handle, char** warning) {
  if (!handle || !warning) return failed;
  *warning = const_cast<char*>(static_cast<VennikHandle*>(handle)->warning().c_str());
  return ok;
}

int32_t vennik_clean(void* handle) {
  return run(handle, "vennik_clean", [](VennikHandle& h) { return h.clean(); });
}

// Doesn't use run either, as the handle is gone afterwards. The caller's variable keeps the old
// address and must not be passed in again.
int32_t vennik_destroy(void* handle) {
  if (!handle) return failed;
  delete static_cast<VennikHandle*>(handle);
  return ok;
}

// The record getters leave the texts as they are.
int32_t vennik_get_header_pointer(void* handle, Tvennik_header** header) {
  if (!handle || !header) return failed;
  *header = static_cast<VennikHandle*>(handle)->header_record();
  return ok;
}

int32_t vennik_get_point_pointer(void* handle, Tvennik_point** point) {
  if (!handle || !point) return failed;
  *point = static_cast<VennikHandle*>(handle)->point_record();
  return ok;
}

// Unlike the two getters above this goes through run, so a text still wanted must be read first.
int32_t vennik_get_point_count(void* handle, int64_t* count) {
  return run(handle, "vennik_get_point_count", [=](VennikHandle& h) {
    return given(h, "vennik_get_point_count", count) && h.point_count(*count);
  });
}

// given only compares with null, so it guards this input record too before it is turned into a
// reference.
int32_t vennik_set_header(void* handle, const Tvennik_header* header) {
  return run(handle, "vennik_set_header",
             [=](VennikHandle& h) { return given(h, "vennik_set_header", header) && h.set_header(*header); });
}

int32_t vennik_set_point_type_and_size(void* handle, uint8_t point_type, uint16_t point_size) {
  return run(handle, "vennik_set_point_type_and_size",
             [=](VennikHandle& h) { return h.set_point_type_and_size(point_type, point_size); });
}

int32_t vennik_check_for_integer_overflow(void* handle) {
  return run(handle, "vennik_check_for_integer_overflow",
             [](VennikHandle& h) { return h.check_for_integer_overflow(); });
}

int32_t vennik_auto_offset(void* handle) {
  return run(handle, "vennik_auto_offset", [](VennikHandle& h) { return h.auto_offset(); });
}

int32_t vennik_set_point(void* handle, const Tvennik_point* point) {
  return run(handle, "vennik_set_point",
             [=](VennikHandle& h) { return given(h, "vennik_set_point", point) && h.set_point(*point); });
}

// The 3 in the parameter is not enforced: C passes a bare pointer, only null is caught, and the
// caller must supply three doubles.
int32_t vennik_set_coordinates(void* handle, const double coordinates[3]) {
  return run(handle, "vennik_set_coordinates", [=](VennikHandle& h) {
    return given(h, "vennik_set_coordinates", coordinates) && h.set_coordinates(coordinates);
  });
}

int32_t vennik_get_coordinates(void* handle, double coordinates[3]) {
  return run(handle, "vennik_get_coordinates", [=](VennikHandle& h) {
    return given(h, "vennik_get_coordinates", coordinates) && h.get_coordinates(coordinates);
  });
}

// No given here: the number and the pointer go on as they are, and judging a null array against
// its number is left to the handle's operation. The two setters below do the same.
int32_t vennik_set_geokeys(void* handle, uint32_t number, const vennik_geokey* geokeys) {
  return run(handle, "vennik_set_geokeys", [=](VennikHandle& h) { return h.set_geokeys(number, geokeys); });
}

int32_t vennik_set_geodouble_params(void* handle, uint32_t number, const double* params) {
  return run(handle, "vennik_set_geodouble_params",
             [=](VennikHandle& h) { return h.set_geodouble_params(number, params); });
}

int32_t vennik_set_geoascii_params(void* handle, uint32_t number, const char* params) {
  return run(handle, "vennik_set_geoascii_params",
             [=](VennikHandle& h) { return h.set_geoascii_params(number, params); });
}

int32_t vennik_add_attribute(void* handle, uint32_t type, const char* name, const char* description,
                             double scale, double offset) {
  return run(handle, "vennik_add_attribute",
             [=](VennikHandle& h) { return h.add_attribute(type, name, description, scale, offset); });
}

// The length is 16 bits wide, so one record carries at most 65535 bytes of data.
int32_t vennik_add_vlr(void* handle, const char* user_id, uint16_t record_id,
                       uint16_t record_length_after_header, const char* description, const uint8_t* data) {
  return run(handle, "vennik_add_vlr", [=](VennikHandle& h) {
    return h.add_vlr(user_id, record_id, record_length_after_header, description, data);
  });
}

int32_t vennik_remove_vlr(void* handle, const char* user_id, uint16_t record_id) {
  return run(handle, "vennik_remove_vlr", [=](VennikHandle& h) { return h.remove_vlr(user_id, record_id); });
}

int32_t vennik_create_spatial_index(void* handle, int32_t create, int32_t append) {
  return run(handle, "vennik_create_spatial_index",
             [=](VennikHandle& h) { return h.create_spatial_index(create, append); });
}

int32_t vennik_preserve_generating_software(void* handle, int32_t preserve) {
  return run(handle, "vennik_preserve_generating_software",
             [=](VennikHandle& h) { return h.preserve_generating_software(preserve); });
}

int32_t vennik_request_native_extension(void* handle, int32_t request) {
  return run(handle, "vennik_request_native_extension",
             [=](VennikHandle& h) { return h.request_native_extension(request); });
}

int32_t vennik_request_compatibility_mode(void* handle, int32_t request) {
  return run(handle, "vennik_request_compatibility_mode",
             [=](VennikHandle& h) { return h.request_compatibility_mode(request); });
}

int32_t vennik_set_chunk_size(void* handle, uint32_t chunk_size) {
  return run(handle, "vennik_set_chunk_size", [=](VennikHandle& h) { return h.set_chunk_size(chunk_size); });
}

int32_t vennik_open_writer(void* handle, const char* file_name, int32_t compress) {
  return run(handle, "vennik_open_writer",
             [=](VennikHandle& h) { return h.open_writer(file_name, compress); });
}

// Takes no point: what is written comes from the handle, filled before by calls such as
// vennik_set_point.
int32_t vennik_write_point(void* handle) {
  return run(handle, "vennik_write_point", [](VennikHandle& h) { return h.write_point(); });
}

// Writing a point into a spatial index needs the index building that the
// library does not have.
int32_t vennik_write_indexed_point(void* handle) {
  // The name is given twice: run uses it when an exception escapes, not_supported for its own
  // refusal.
  return run(handle, "vennik_write_indexed_point",
             [](VennikHandle& h) { return h.not_supported("vennik_write_indexed_point"); });
}

int32_t vennik_update_inventory(void* handle) {
  return run(handle, "vennik_update_inventory", [](VennikHandle& h) { return h.update_inventory(); });
}

int32_t vennik_close_writer(void* handle) {
  return run(handle, "vennik_close_writer", [](VennikHandle& h) { return h.close_writer(); });
}

int32_t vennik_exploit_spatial_index(void* handle, int32_t exploit) {
  return run(handle, "vennik_exploit_spatial_index",
             [=](VennikHandle& h) { return h.exploit_spatial_index(exploit); });
}

int32_t vennik_decompress_selective(void* handle, uint32_t decompress_selective) {
  return run(handle, "vennik_decompress_selective",
             [=](VennikHandle& h) { return h.decompress_selective(decompress_selective); });
}

// is_compressed is tested before the open, so a missing one fails without touching the file.
// file_name is passed on untested.
int32_t vennik_open_reader(void* handle, const char* file_name, int32_t* is_compressed) {
  return run(handle, "vennik_open_reader", [=](VennikHandle& h) {
    return given(h, "vennik_open_reader", is_compressed) && h.open_reader(file_name, *is_compressed);
  });
}

int32_t vennik_has_spatial_index(void* handle, int32_t* is_indexed, int32_t* is_appended) {
  return run(handle, "vennik_has_spatial_index", [=](VennikHandle& h) {
    return given(h, "vennik_has_spatial_index", is_indexed, is_appended) &&
           h.has_spatial_index(*is_indexed, *is_appended);
  });
}

int32_t vennik_inside_rectangle(void* handle, double min_x, double min_y, double max_x, double max_y,
                                int32_t* is_empty) {
  return run(handle, "vennik_inside_rectangle", [=](VennikHandle& h) {
    return given(h, "vennik_inside_rectangle", is_empty) &&
           h.inside_rectangle(min_x, min_y, max_x, max_y, *is_empty);
  });
}

int32_t vennik_seek_point(void* handle, int64_t index) {
  return run(handle, "vennik_seek_point", [=](VennikHandle& h) { return h.seek_point(index); });
}

// Hands back no data itself; the point is fetched with vennik_get_point_pointer or
// vennik_get_coordinates.
int32_t vennik_read_point(void* handle) {
  return run(handle, "vennik_read_point", [](VennikHandle& h) { return h.read_point(); });
}

// The end is told through is_done, apart from the return code, so a loop has to look at both.
int32_t vennik_read_inside_point(void* handle, int32_t* is_done) {
  return run(handle, "vennik_read_inside_point", [=](VennikHandle& h) {
    return given(h, "vennik_read_inside_point", is_done) && h.read_inside_point(*is_done);
  });
}

int32_t vennik_close_reader(void* handle) {
  return run(handle, "vennik_close_reader", [](VennikHandle& h) { return h.close_reader(); });
}

}  // extern "C"
