/*
 * Keeps a LAS header and the memory hanging off it consistent while records and attributes are
 * added, removed or torn down. Changes to the variable-length records also move
 * offset_to_point_data, by 54 bytes a record plus its payload. Attributes grow in three parallel
 * arrays and become a stored record only when attach_attribute_record copies them into one. A
 * payload may be the descriptor array itself, so the record code compares pointers before freeing.
 * The two checks report problems through a sink and leave the header unchanged.
 */
#include "LasFileHeader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "LasRecordIds.h"
#include "LazDescription.h"
#include "Messages.h"
#include "NumberText.h"

namespace {

constexpr uint32_t vlr_header_size = 54;
constexpr const char* default_vlr_description = "made by the point library";

// Text that fills the field leaves no terminating zero, so code reading these fields must bound
// the length. Shorter text is followed by zeros, and null gives a field of zeros.
void copy_text(char* field, size_t field_size, const char* text) {
  std::memset(field, 0, field_size);
  if (text) std::memcpy(field, text, strnlen(text, field_size));
}

}  // namespace

bool las_user_id_is(const char (&user_id)[16], const char* text) {
  // The bound lets a 16-character id without a terminating zero match.
  return std::strncmp(user_id, text, sizeof user_id) == 0;
}

LasFileHeader::LasFileHeader() {
  reset();
}

LasFileHeader::~LasFileHeader() {
  clean();
}

// Assigns each base a fresh default value, which drops pointers without freeing them, so owned
// memory must be released first, as clean does.
void LasFileHeader::reset() {
  static_cast<LasScaleOffset&>(*this) = LasScaleOffset{};
  static_cast<LasAttributePart&>(*this) = LasAttributePart{};
  static_cast<LasHeaderFields&>(*this) = LasHeaderFields{};
  std::memcpy(file_signature, "LASF", 4);
  header_size = 227;
  offset_to_point_data = 227;
  version_major = 1;
  version_minor = 2;
  point_data_record_length = 20;
}

void LasFileHeader::clear_attributes() {
  // Borrowed arrays are left alone, and so is their count.
  if (!attributes_owned || !attribute_descriptors) return;
  attribute_count = 0;
  std::free(attribute_descriptors);
  std::free(attribute_starts);
  std::free(attribute_sizes);
  attribute_descriptors = nullptr;
  attribute_starts = nullptr;
  attribute_sizes = nullptr;
}

// Takes each record's header and payload back out of the offset, then nulls the parsed references,
// since they point into the payloads just freed.
void LasFileHeader::clear_vlrs() {
  if (vlrs) {
    for (uint32_t i = 0; i < number_of_variable_length_records; i++) {
      offset_to_point_data -= vlr_header_size + vlrs[i].record_length_after_header;
      // A payload that is the descriptor array itself is left to the attribute code.
      if (vlrs[i].data != reinterpret_cast<uint8_t*>(attribute_descriptors)) std::free(vlrs[i].data);
    }
    std::free(vlrs);
    vlrs = nullptr;
  }
  geotiff_directory = nullptr;
  geotiff_keys = nullptr;
  geotiff_doubles = nullptr;
  geotiff_ascii = nullptr;
  wkt_math_transform = nullptr;
  wkt_coordinate_system = nullptr;
  classification_table = nullptr;
  std::free(waveform_descriptors);
  waveform_descriptors = nullptr;
  number_of_variable_length_records = 0;
}

// The offset to the point data is not touched here, because extended records are not counted in
// it.
void LasFileHeader::clear_evlrs() {
  if (evlrs) {
    for (uint32_t i = 0; i < number_of_extended_variable_length_records; i++)
      if (evlrs[i].data != reinterpret_cast<uint8_t*>(attribute_descriptors)) std::free(evlrs[i].data);
    std::free(evlrs);
    evlrs = nullptr;
  }
  start_of_first_extended_variable_length_record = 0;
  number_of_extended_variable_length_records = 0;
}

void LasFileHeader::clear_record10() {
  std::free(record10_copy);
  record10_copy = nullptr;
}

void LasFileHeader::clear_record20() {
  std::free(record20_copy);
  record20_copy = nullptr;
}

void LasFileHeader::clear_user_data_after_header() {
  if (!user_data_after_header) return;
  offset_to_point_data -= user_data_after_header_size;
  std::free(user_data_after_header);
  user_data_after_header = nullptr;
  user_data_after_header_size = 0;
}

// Records go before attributes because clearing them compares payloads with attribute_descriptors:
// with that pointer already null, a shared array would be freed twice. The reset comes last, as it
// overwrites every pointer.
void LasFileHeader::clean() {
  if (user_data_in_header) {
    header_size -= uint16_t(user_data_in_header_size);
    offset_to_point_data -= user_data_in_header_size;
    std::free(user_data_in_header);
    user_data_in_header = nullptr;
    user_data_in_header_size = 0;
  }
  clear_vlrs();
  clear_evlrs();
  if (laz_description) {
    laz_description->destroy(1);
    laz_description = nullptr;
  }
  clear_record10();
  clear_record20();
  clear_user_data_after_header();
  clear_attributes();
  reset();
}

// Takes over data on every path: it is stored, or freed when length is 0 or the record array
// cannot grow. Growing may move the array, so LasVlr pointers taken before a call must not be used
// after it. With append set the search is skipped, and several records can share the same ids.
bool LasFileHeader::add_vlr(const char* user_id, uint16_t record_id, uint16_t length, uint8_t* data,
                            bool keep_description, const char* description, bool append) {
  LasVlr* record = nullptr;
  if (!append) {
    for (uint32_t i = 0; i < number_of_variable_length_records && vlrs; i++) {
      if (std::strncmp(vlrs[i].user_id, user_id, 16) == 0 && vlrs[i].record_id == record_id) {
        record = &vlrs[i];
        break;
      }
    }
  }
  char old_description[32] = {};
  bool reused = record != nullptr;
  if (reused) {
    // Only the payload leaves the offset, as the record keeps its 54 header bytes: replacing 192
    // bytes by 384 moves the offset by 192 in all.
    offset_to_point_data -= record->record_length_after_header;
    if (record->data != reinterpret_cast<uint8_t*>(attribute_descriptors)) std::free(record->data);
    // Saved here because the whole record is zeroed before it is filled again.
    std::memcpy(old_description, record->description, sizeof old_description);
  } else {
    auto* bigger =
        static_cast<LasVlr*>(std::realloc(vlrs, sizeof(LasVlr) * (number_of_variable_length_records + 1)));
    if (!bigger) {
      std::free(data);
      return false;
    }
    vlrs = bigger;
    record = &vlrs[number_of_variable_length_records++];
    offset_to_point_data += vlr_header_size;
  }
  *record = LasVlr{};
  copy_text(record->user_id, sizeof record->user_id, user_id);
  record->record_id = record_id;
  record->record_length_after_header = length;
  if (reused && keep_description)
    std::memcpy(record->description, old_description, sizeof old_description);
  else
    copy_text(record->description, sizeof record->description,
              description ? description : default_vlr_description);
  if (length) {
    offset_to_point_data += length;
    record->data = data;
  } else {
    std::free(data);
  }
  return true;
}

bool LasFileHeader::remove_vlr(const char* user_id, uint16_t record_id) {
  for (uint32_t i = 0; i < number_of_variable_length_records && vlrs; i++) {
    LasVlr& record = vlrs[i];
    if (std::strncmp(record.user_id, user_id, 16) != 0 || record.record_id != record_id) continue;
    offset_to_point_data -= vlr_header_size + record.record_length_after_header;
    if (record.record_length_after_header && record.data != reinterpret_cast<uint8_t*>(attribute_descriptors))
      std::free(record.data);
    number_of_variable_length_records--;
    if (number_of_variable_length_records == 0) {
      std::free(vlrs);
      vlrs = nullptr;
    } else {
      // Fills the gap with the last record, so the order of the records can change; a match that
      // is itself the last is copied onto itself.
      record = vlrs[number_of_variable_length_records];
      auto* smaller =
          static_cast<LasVlr*>(std::realloc(vlrs, sizeof(LasVlr) * number_of_variable_length_records));
      // When shrinking fails the old, larger block is still valid and stays in use.
      if (smaller) vlrs = smaller;
    }
    return true;
  }
  return false;
}

// Below minor version 4 the counts come from the 32-bit fields with five returns, and calloc
// leaves the other ten at zero. When the allocation fails record20_copy is null, so code using it
// must test for that.
void LasFileHeader::rebuild_record20() {
  clear_record20();
  record20_copy = static_cast<LasCountsBoundsRecord*>(std::calloc(1, sizeof(LasCountsBoundsRecord)));
  if (!record20_copy) return;
  if (version_minor < 4) {
    record20_copy->number_of_point_records = number_of_point_records;
    for (int i = 0; i < 5; i++) record20_copy->number_of_points_by_return[i] = number_of_points_by_return[i];
  } else {
    record20_copy->number_of_point_records = extended_number_of_point_records;
    for (int i = 0; i < 15; i++)
      record20_copy->number_of_points_by_return[i] = extended_number_of_points_by_return[i];
  }
  record20_copy->min_x = min_x;
  record20_copy->max_x = max_x;
  record20_copy->min_y = min_y;
  record20_copy->max_y = max_y;
  record20_copy->min_z = min_z;
  record20_copy->max_z = max_z;
}

// The first error ends the check, while warnings let it go on and still return true. An offset
// equal to the header size passes.
bool LasFileHeader::check(MessageSink* sink, const char* name) const {
  const std::string of = name ? std::string(" of ") + name : std::string();
  if (std::memcmp(file_signature, "LASF", 4) != 0) {
    report_error(sink, "wrong file signature %s%s", escaped_bytes(file_signature, 4).c_str(), of.c_str());
    return false;
  }
  if (version_major != 1 || version_minor > 4)
    report_warning(sink, "unknown version %u.%u%s (should be 1.0 to 1.4)", version_major, version_minor,
                   of.c_str());
  if (header_size < 227) {
    report_error(sink, "header size%s is %u but should be at least 227", of.c_str(), header_size);
    return false;
  }
  if (offset_to_point_data < header_size) {
    report_error(sink, "offset to point data %u%s is smaller than header size %u", offset_to_point_data,
                 of.c_str(), header_size);
    return false;
  }
  const char axes[3] = {'x', 'y', 'z'};
  const double scales[3] = {x_scale_factor, y_scale_factor, z_scale_factor};
  // Negative infinity is reported as infinite, since the finite test comes before the sign test.
  for (int i = 0; i < 3; i++)
    if (scales[i] == 0)
      report_warning(sink, "%c scale factor%s is zero", axes[i], of.c_str());
    else if (!std::isfinite(scales[i]))
      report_warning(sink, "%c scale factor%s is %s", axes[i], of.c_str(), std::isnan(scales[i]) ? "not a number" : "infinite");
    else if (scales[i] < 0)
      report_warning(sink, "%c scale factor%s is %s, below 0", axes[i], of.c_str(),
                     numtext::whole_number_text(scales[i]).c_str());
  return true;
}

void LasFileHeader::check_bounds(MessageSink* sink) const {
  auto text = [](double v) { return numtext::whole_number_text(v); };
  bool announces_points = number_of_point_records || extended_number_of_point_records;
  // Comparisons with NaN are false, so a bound that is not a number gives no warning by itself.
  if (announces_points && (max_x < min_x || max_y < min_y || max_z < min_z))
    report_warning(sink, "invalid bounding box [ %s %s %s / %s %s %s ]", text(min_x).c_str(), text(min_y).c_str(),
                   text(min_z).c_str(), text(max_x).c_str(), text(max_y).c_str(), text(max_z).c_str());
}

// Types 1 to 30 run through the ten scalar types three times, for one, two and three values. Type
// 13 has 12 / 10 + 1 = 2 values of base_sizes[2] = 2 bytes, so 4 bytes. A type above 30 gives 0,
// which add_attribute refuses.
int32_t LasFileHeader::attribute_size(const LasAttributeDescriptor& d) {
  static const int32_t base_sizes[10] = {1, 1, 2, 2, 4, 4, 8, 8, 4, 8};
  int32_t t = d.data_type;
  if (t == 0) return d.options;
  if (t > 30) return 0;
  return ((t - 1) / 10 + 1) * base_sizes[(t - 1) % 10];
}

int32_t LasFileHeader::add_attribute(const LasAttributeDescriptor& descriptor) {
  int32_t size = attribute_size(descriptor);
  if (size == 0) return -1;
  if (attribute_descriptors && !attributes_owned) return -1;  // borrowed arrays stay as they are
  size_t n = size_t(attribute_count) + 1;
  auto* d = static_cast<LasAttributeDescriptor*>(std::realloc(attribute_descriptors, n * sizeof(LasAttributeDescriptor)));
  if (!d) return -1;
  // Each grown pointer is stored at once, since realloc may have released the old block. The count
  // rises only after all three arrays have grown, so a failure in between leaves the attributes
  // already listed as they were.
  attribute_descriptors = d;
  auto* starts = static_cast<int32_t*>(std::realloc(attribute_starts, n * sizeof(int32_t)));
  if (!starts) return -1;
  attribute_starts = starts;
  auto* sizes = static_cast<int32_t*>(std::realloc(attribute_sizes, n * sizeof(int32_t)));
  if (!sizes) return -1;
  attribute_sizes = sizes;
  int32_t k = attribute_count;
  attribute_descriptors[k] = descriptor;
  // Attributes are packed without gaps: sizes 2, 4 and 1 start at 0, 2 and 6.
  attribute_starts[k] = k ? attribute_starts[k - 1] + attribute_sizes[k - 1] : 0;
  attribute_sizes[k] = size;
  attributes_owned = 1;
  attribute_count = k + 1;
  return k;
}

// The comparison stops at the end of the name field, so a name filling all 32 bytes without a
// terminating zero still matches.
int32_t LasFileHeader::attribute_start(const char* name) const {
  for (int32_t k = 0; k < attribute_count; k++)
    if (std::strncmp(attribute_descriptors[k].name, name, sizeof attribute_descriptors[k].name) == 0)
      return attribute_starts[k];
  return -1;
}

bool LasFileHeader::attach_attribute_record() {
  if (attribute_count == 0) {
    remove_vlr(las_ids::spec_user_id, las_ids::extra_bytes_id);
    return true;
  }
  size_t length = size_t(attribute_count) * sizeof(LasAttributeDescriptor);
  // The record length is a 16-bit field: 341 descriptors make 65472 bytes and fit, 342 make 65664
  // and do not.
  if (length > UINT16_MAX) return false;
  // The record gets its own copy, so the attribute arrays can grow or be freed without touching
  // its payload. Attributes added later reach the record only through another call.
  auto* copy = static_cast<uint8_t*>(std::malloc(length));
  if (!copy) return false;
  std::memcpy(copy, attribute_descriptors, length);
  return add_vlr(las_ids::spec_user_id, las_ids::extra_bytes_id, uint16_t(length), copy);
}
