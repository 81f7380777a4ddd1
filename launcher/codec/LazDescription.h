// The compression description of a LAZ file: compressor kind, coder, version,
// chunk size and the list of items that make up one point record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class MessageSink;

enum class LazItemType : uint32_t {
  extra_bytes = 0,
  point_core = 6,
  gps_time = 7,
  rgb = 8,
  wave_packet = 9,
  point_extended = 10,
  rgb_extended = 11,
  rgb_nir_extended = 12,
  wave_packet_extended = 13,
  extra_bytes_extended = 14,
};

// Bytes an item of type t takes in a record; 0 for the two extra-bytes types
// (any size of at least 1) and for numbers that are no item type.
uint16_t laz_standard_item_size(LazItemType t);

// Bytes of a record of LAS point format 0 to 10 without extra bytes; 0 for
// other numbers.
uint16_t laz_point_format_size(uint8_t point_format);

// True for the two extra-bytes types, whose size the item gives.
inline bool laz_is_extra_bytes(LazItemType t) {
  return t == LazItemType::extra_bytes || t == LazItemType::extra_bytes_extended;
}

// One part of a point record.
struct LazItem {
  LazItemType type = LazItemType::point_core;
  uint16_t size = 0;     // bytes of this part in the uncompressed record
  uint16_t version = 0;  // version of the item coder

  // True when the item has type t and t's standard size (at least 1 byte
  // for the two extra-bytes types).
  bool is_type(LazItemType t) const;
};

class LazDescription {
 public:
  static constexpr uint16_t compressor_none = 0;
  static constexpr uint16_t compressor_pointwise = 1;
  static constexpr uint16_t compressor_chunked = 2;
  static constexpr uint16_t compressor_layered = 3;
  static constexpr uint32_t variable_chunk_size = 0xFFFFFFFF;

  // Fields in payload order. `items` is owned (allocated with new[]); a
  // reader that fills the description from a payload may set it directly.
  uint16_t compressor = compressor_chunked;
  uint16_t coder = 0;
  uint8_t version_major = 3;
  uint8_t version_minor = 4;
  uint16_t version_revision = 4;
  uint32_t options = 0;
  uint32_t chunk_size = 50000;
  int64_t special_evlr_count = -1;
  int64_t special_evlr_offset = -1;
  uint16_t item_count = 0;
  LazItem* items = nullptr;

  LazDescription() = default;
  ~LazDescription();
  LazDescription(const LazDescription&) = delete;
  LazDescription& operator=(const LazDescription&) = delete;

  // Releases the items and the error text; with bit 0 of flags set also
  // deletes the object itself (which must then come from new).
  void destroy(uint32_t flags);

  // The last error text, or null.
  const char* get_error() const;

  bool validate(uint16_t record_length);
  bool check_compressor(uint16_t value);
  bool check_coder(uint16_t value);
  bool check_item(const LazItem& item);
  bool check_items(uint16_t count, const LazItem* list, uint16_t record_length);

  // Builds the item list of a LAS point format; `list` receives a new[]
  // array that the caller owns. With a nonzero compressor the item versions
  // are those that set_item_versions(2) gives. A record length shorter than
  // the format's is warned about on the sink (null: standard error) and
  // taken as the format's.
  bool items_for_point_type(uint16_t& count, LazItem*& list, uint8_t point_format, uint16_t record_length,
                            uint16_t compressor_kind = compressor_none, MessageSink* sink = nullptr);
  bool assign_items(uint16_t count, const LazItem* list, uint16_t compressor_kind);
  bool set_chunk_size(uint32_t size);
  bool set_item_versions(uint16_t requested);
  bool get_point_type(uint8_t& point_format, uint16_t& record_length);
  // The point format the items form, 127 when none; either output may be null.
  bool is_standard(uint16_t count, const LazItem* list, uint8_t* point_format, uint16_t* record_length);

  // Stores the message, tagged with the coder version, and returns false.
  bool set_error(const std::string& message);

 private:
  std::optional<std::string> error_text_;
};
