// The LAS header object: the public header block of LAS 1.0 to 1.4 as the
// readers fill it (non-LAS readers make up a LAS-like one), with the
// variable-length records, the extended ones and what is parsed out of them.
//
// Memory: every buffer and array the header owns (record payloads, the
// record arrays, user data, attribute arrays, the record 10 and 20 copies)
// comes from the C allocator (malloc) and is released with free.
#pragma once

#include <cstdint>

class LazDescription;
class MessageSink;

// A real coordinate is raw integer times scale plus offset.
struct LasScaleOffset {
  double x_scale_factor = 0.01;
  double y_scale_factor = 0.01;
  double z_scale_factor = 0.01;
  double x_offset = 0;
  double y_offset = 0;
  double z_offset = 0;
};

// One descriptor of the Extra Bytes record (LAS 1.4), 192 bytes as stored.
struct LasAttributeDescriptor {
  uint8_t reserved[2];
  uint8_t data_type;  // 0 undocumented bytes, 1 to 10 the scalar types, 11 to 30 their 2- and 3-element forms
  uint8_t options;    // bit 3: scale present, bit 4: offset present
  char name[32];
  uint8_t unused[4];
  uint8_t no_data[24];
  uint8_t min[24];
  uint8_t max[24];
  double scale[3];
  double offset[3];
  char description[32];
};
static_assert(sizeof(LasAttributeDescriptor) == 192);

// The extra-bytes attributes of a file (a point's attribute_part refers here).
struct LasAttributePart {
  int32_t attributes_owned = 0;
  int32_t attribute_count = 0;
  LasAttributeDescriptor* attribute_descriptors = nullptr;
  int32_t* attribute_starts = nullptr;  // byte position of each attribute in the extra bytes
  int32_t* attribute_sizes = nullptr;   // byte size of each attribute
};

struct LasVlr {
  uint16_t reserved;
  char user_id[16];
  uint16_t record_id;
  uint16_t record_length_after_header;
  char description[32];
  uint8_t* data;  // owned payload, null when the length is 0
};

struct LasEvlr {
  uint16_t reserved;
  char user_id[16];
  uint16_t record_id;
  uint64_t record_length_after_header;
  char description[32];
  uint8_t* data;  // owned payload, null when the length is 0
};

// The four words that open a GeoTIFF key directory (record 34735), followed
// in the payload by number_of_keys entries.
struct GeoKeyDirectory {
  uint16_t key_directory_version;
  uint16_t key_revision;
  uint16_t minor_revision;
  uint16_t number_of_keys;
};
struct GeoKeyEntry {
  uint16_t key_id;
  uint16_t tiff_tag_location;
  uint16_t count;
  uint16_t value_offset;
};

// A wave packet descriptor as stored (records 100 to 354, 26 bytes).
struct [[gnu::packed]] LasWavePacketDescriptor {
  uint8_t bits_per_sample;
  uint8_t compression_type;
  uint32_t number_of_samples;
  uint32_t temporal_sample_spacing;
  double digitizer_gain;
  double digitizer_offset;
};
static_assert(sizeof(LasWavePacketDescriptor) == 26);

// The tool suite's tiling record (record id 10), 28 bytes.
struct LasTilingRecord {
  uint32_t level;
  uint32_t level_index;
  uint32_t implicit_levels;  // bits 0-29 the value, bit 30 and bit 31 flags
  float min_x;
  float max_x;
  float min_y;
  float max_y;
};
static_assert(sizeof(LasTilingRecord) == 28);

// The tool suite's counts-and-bounds record (record id 20) in memory, 184
// bytes; on file the bounds are stored max x, min x, max y, min y, max z,
// min z and the position word is not stored.
struct LasCountsBoundsRecord {
  uint64_t number_of_point_records;
  uint64_t number_of_points_by_return[15];
  double min_x;
  double max_x;
  double min_y;
  double max_y;
  double min_z;
  double max_z;
  int64_t payload_position;  // stream position of the payload, set by the writer
};
static_assert(sizeof(LasCountsBoundsRecord) == 184);

// Everything of the header beyond scale, offset and attributes; all zero
// when value-initialised.
struct LasHeaderFields {
  // The header fields in file order (scale and offset live in LasScaleOffset).
  char file_signature[4]{};
  uint16_t file_source_ID{};
  uint16_t global_encoding{};
  uint32_t project_ID_GUID_data_1{};
  uint16_t project_ID_GUID_data_2{};
  uint16_t project_ID_GUID_data_3{};
  uint8_t project_ID_GUID_data_4[8]{};
  uint8_t version_major{};
  uint8_t version_minor{};
  char system_identifier[32]{};
  char generating_software[32]{};
  uint16_t file_creation_day{};
  uint16_t file_creation_year{};
  uint16_t header_size{};
  uint32_t offset_to_point_data{};
  uint32_t number_of_variable_length_records{};
  uint8_t point_data_format{};
  uint16_t point_data_record_length{};
  uint32_t number_of_point_records{};
  uint32_t number_of_points_by_return[5]{};
  double max_x{};
  double min_x{};
  double max_y{};
  double min_y{};
  double max_z{};
  double min_z{};
  uint64_t start_of_waveform_data_packet_record{};
  uint64_t start_of_first_extended_variable_length_record{};
  uint32_t number_of_extended_variable_length_records{};
  uint64_t extended_number_of_point_records{};
  uint64_t extended_number_of_points_by_return[15]{};

  // Bytes between the standard header and header_size.
  uint32_t user_data_in_header_size{};
  uint8_t* user_data_in_header{};

  LasVlr* vlrs{};
  LasEvlr* evlrs{};

  // References into record payloads (not owned).
  GeoKeyDirectory* geotiff_directory{};
  GeoKeyEntry* geotiff_keys{};
  double* geotiff_doubles{};
  char* geotiff_ascii{};
  char* wkt_math_transform{};
  char* wkt_coordinate_system{};
  uint8_t* classification_table{};
  // Owned table of 256 references into the wave packet descriptor payloads
  // (index = record id - 99), or null.
  LasWavePacketDescriptor** waveform_descriptors{};

  LazDescription* laz_description{};  // owned (new), null for uncompressed data
  LasTilingRecord* record10_copy{};
  LasCountsBoundsRecord* record20_copy{};

  // Bytes between the last variable-length record and the point data.
  uint32_t user_data_after_header_size{};
  uint8_t* user_data_after_header{};
};

class LasFileHeader : public LasScaleOffset, public LasAttributePart, public LasHeaderFields {
 public:
  LasFileHeader();
  ~LasFileHeader();
  LasFileHeader(const LasFileHeader&) = delete;
  LasFileHeader& operator=(const LasFileHeader&) = delete;

  const LasScaleOffset* scale_offset_part() const { return this; }
  LasAttributePart* attribute_part() { return this; }

  // The point count: the 32-bit field where it is set, else the 64-bit one.
  uint64_t point_count() const {
    return number_of_point_records ? number_of_point_records : extended_number_of_point_records;
  }
  // The points of return i + 1 (i from 0 to 14) the same way; the 32-bit
  // fields hold the first five returns.
  uint64_t points_by_return(int i) const {
    return i < 5 && number_of_points_by_return[i] ? number_of_points_by_return[i]
                                                  : extended_number_of_points_by_return[i];
  }

  // Zeroes everything and sets the defaults (scale 0.01, header size and
  // point offset 227, "LASF", version 1.2, record length 20). Frees nothing.
  void reset();
  void clear_attributes();
  void clear_vlrs();
  void clear_evlrs();
  void clear_record10();
  void clear_record20();
  void clear_user_data_after_header();
  // The whole tear-down, ending with reset().
  void clean();

  // Adds a record, or replaces the payload of the first one with the same
  // user id and record id unless append is set. data (malloc) is owned from
  // now on. A null description gives the default text.
  bool add_vlr(const char* user_id, uint16_t record_id, uint16_t length, uint8_t* data,
               bool keep_description = false, const char* description = nullptr, bool append = false);
  // Removes the first matching record (the last one takes its place).
  bool remove_vlr(const char* user_id, uint16_t record_id);
  // Extra-bytes attributes. The byte size of a descriptor's values: its
  // option byte for data type 0, else the scalar size times 1 to 3.
  static int32_t attribute_size(const LasAttributeDescriptor& descriptor);
  // Appends a copy of the descriptor after the last attribute; its index,
  // or -1 for a size of 0 or when memory runs out.
  int32_t add_attribute(const LasAttributeDescriptor& descriptor);
  // The start of the first attribute with this name, or -1.
  int32_t attribute_start(const char* name) const;
  // The Extra Bytes record from the attributes (replacing an existing one),
  // or no such record when there are none.
  bool attach_attribute_record();

  // Rebuilds the counts-and-bounds copy from the header's counts and bounds.
  void rebuild_record20();

  // The checks a reader and a writer make: false (with an error) for a
  // wrong signature, a header size below 227 or a point offset below the
  // header size; warnings for an unknown version and scale factors that are
  // zero, below zero or no number.
  // The messages name the input when name (its text, "'a.las'") is given.
  bool check(MessageSink* sink, const char* name = nullptr) const;
  // Warns about a bounding box with a maximum below its minimum when the
  // header announces points.
  void check_bounds(MessageSink* sink) const;
};

// Compares a 16-byte user id field with a text as zero-terminated texts.
bool las_user_id_is(const char (&user_id)[16], const char* text);
