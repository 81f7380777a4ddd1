/*
 * Describes how a point record is split into items and how those are compressed, and checks such
 * descriptions. The tables at the top give sizes and versions per item type, and the checks and
 * builders all draw on them. items_for_point_type goes from a point format to an item list and
 * is_standard goes back from a list to a format. assign_items stores a checked copy, which
 * set_chunk_size and set_item_versions need before they can work. Failures mostly go through
 * set_error, whose text stays until the next error or destroy().
 */
#include "LazDescription.h"

#include <cstdio>
#include <vector>

#include "Messages.h"

uint16_t laz_standard_item_size(LazItemType t) {
  switch (t) {
    case LazItemType::point_core:
      return 20;
    case LazItemType::gps_time:
      return 8;
    case LazItemType::rgb:
    case LazItemType::rgb_extended:
      return 6;
    case LazItemType::wave_packet:
    case LazItemType::wave_packet_extended:
      return 29;
    case LazItemType::point_extended:
      return 30;
    case LazItemType::rgb_nir_extended:
      return 8;
    default:
      // Extra bytes have no fixed size and land here along with unknown types, which is why
      // is_known_type tests for them separately.
      return 0;
  }
}

namespace {

bool is_known_type(LazItemType t) {
  return laz_is_extra_bytes(t) || laz_standard_item_size(t) != 0;
}

unsigned type_number(LazItemType t) {
  return static_cast<unsigned>(t);
}

// Versions each item type accepts, as a bit set over 0..4.
unsigned accepted_versions(LazItemType t) {
  // Bit n stands for version n: 0b00111 accepts 0, 1 and 2, and 0b11001 accepts 0, 3 and 4.
  switch (t) {
    case LazItemType::extra_bytes:
    case LazItemType::point_core:
    case LazItemType::gps_time:
    case LazItemType::rgb:
      return 0b00111;
    case LazItemType::wave_packet:
      return 0b00011;
    case LazItemType::wave_packet_extended:
      return 0b11001;
    default:
      return 0b11101;  // the other extended types: 0, 2, 3, 4
  }
}

// Version that set_item_versions gives an item type for a requested one.
uint16_t version_for(LazItemType t, uint16_t requested) {
  // Two kinds of item ignore the request: the legacy wave packet has 1 as its sole compressed
  // version, and extended items get 3. A request of 2 thus gives 2 for the core point, GPS time,
  // colour and extra bytes.
  if (t == LazItemType::wave_packet) return 1;
  if (type_number(t) >= 10) return 3;
  return requested;
}

// Each entry is the sum of the format's item sizes: format 5 is 20 + 8 + 6 + 29 = 63, and format
// 10 is 30 + 8 + 29 = 67.
constexpr uint16_t base_sizes[11] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};

}  // namespace

uint16_t laz_point_format_size(uint8_t point_format) {
  return point_format <= 10 ? base_sizes[point_format] : 0;
}

// Matches type and size together; the version plays no part.
bool LazItem::is_type(LazItemType t) const {
  if (type != t) return false;
  return laz_is_extra_bytes(t) ? size >= 1 : size == laz_standard_item_size(t);
}

LazDescription::~LazDescription() {
  delete[] items;
}

void LazDescription::destroy(uint32_t flags) {
  // With bit 0 set the object deletes itself, so it must have come from new and must not be
  // touched afterwards. Otherwise it gives up its items and error text but keeps compressor and
  // chunk size.
  if (flags & 1) {
    delete this;
    return;
  }
  delete[] items;
  // Cleared so that the destructor or a second call does not free the array again.
  items = nullptr;
  item_count = 0;
  error_text_.reset();
}

const char* LazDescription::get_error() const {
  // The pointer belongs to the stored text and ends with the next error or destroy(). A later
  // success does not clear it, so it says nothing about whether the last call worked.
  return error_text_ ? error_text_->c_str() : nullptr;
}

bool LazDescription::set_error(const std::string& message) {
  // Holds 256 characters and the terminator; snprintf cuts off longer messages.
  char text[257];
  std::snprintf(text, sizeof text, "%s (LAZ coder %d.%d r%d)", message.c_str(), 3, 4, 4);
  error_text_ = text;
  // The constant false lets callers report and fail in one return statement.
  return false;
}

bool LazDescription::check_compressor(uint16_t value) {
  // Relies on compressor_layered being the highest of the compressor numbers.
  if (value <= compressor_layered) return true;
  return set_error("compressor " + std::to_string(value) + " not supported");
}

bool LazDescription::check_coder(uint16_t value) {
  if (value == 0) return true;
  return set_error("coder " + std::to_string(value) + " not supported");
}

bool LazDescription::check_item(const LazItem& item) {
  const std::string what = "item type " + std::to_string(type_number(item.type));
  if (!is_known_type(item.type)) {
    return set_error(what + " of size " + std::to_string(item.size) + " and version " +
                     std::to_string(item.version) + " not supported");
  }
  // The item is compared with its own type, so this can fail on the size alone.
  if (!item.is_type(item.type)) {
    return set_error(what + " has size " + std::to_string(item.size) + " instead of " +
                     (laz_is_extra_bytes(item.type) ? std::string("at least 1")
                                                    : std::to_string(laz_standard_item_size(item.type))));
  }
  // The bound comes first because it keeps the shift below within the width of the integer.
  if (item.version > 4 || !(accepted_versions(item.type) & (1u << item.version))) {
    return set_error(what + " version " + std::to_string(item.version) + " not supported");
  }
  return true;
}

bool LazDescription::check_items(uint16_t count, const LazItem* list, uint16_t record_length) {
  if (count == 0) return set_error("no items");
  if (list == nullptr) return set_error("items missing");
  uint16_t sum = 0;
  for (uint16_t i = 0; i < count; i++) {
    if (!check_item(list[i])) return false;
    sum = static_cast<uint16_t>(sum + list[i].size);
  }
  // A record length of 0 means that there is none to compare with, as when assign_items calls
  // this.
  if (record_length != 0 && sum != record_length) {
    return set_error("point record length " + std::to_string(record_length) + " differs from the " +
                     std::to_string(sum) + " bytes of the items");
  }
  return true;
}

bool LazDescription::validate(uint16_t record_length) {
  return check_compressor(compressor) && check_coder(coder) && check_items(item_count, items, record_length);
}

bool LazDescription::items_for_point_type(uint16_t& count, LazItem*& list, uint8_t point_format,
                                          uint16_t record_length, uint16_t compressor_kind, MessageSink* sink) {
  if (point_format > 10) return set_error("point format " + std::to_string(point_format) + " unknown");
  const int base = base_sizes[point_format];
  // Bytes beyond the format's base size become extra bytes: format 3 with a record length of 40
  // has 40 - 34 = 6. A record that is too short gets a warning and is handled as if it had the
  // base size.
  int extra = static_cast<int>(record_length) - base;
  if (extra < 0) {
    report_warning(sink, "point record length %d is %d bytes too short for point format %d of %d bytes",
                   record_length, -extra, point_format, base);
    extra = 0;
  }
  const bool extended_format = point_format >= 6;
  // Bit 0 of options asks for formats 6 to 10 to be expressed in legacy items.
  const bool legacy_list = !extended_format || (options & 1);
  const bool has_gps = point_format == 1 || (point_format >= 3 && point_format <= 5) || extended_format;
  const bool has_nir = point_format == 8 || point_format == 10;
  const bool has_rgb =
      point_format == 2 || point_format == 3 || point_format == 5 || point_format == 7 || has_nir;
  const bool has_wave = point_format == 4 || point_format == 5 || point_format == 9 || point_format == 10;

  std::vector<LazItem> made;
  if (legacy_list) {
    // The core point and GPS time hold 28 of the extended point's 30 bytes, and the added extra
    // bytes make the list larger than the record: format 6 at 30 bytes becomes 20 + 8 + 5 = 33,
    // and format 8 at 38 becomes 20 + 8 + 6 + 7 = 41.
    if (extended_format) extra += has_nir ? 7 : 5;
    made.push_back({LazItemType::point_core, 20, 0});
    if (has_gps) made.push_back({LazItemType::gps_time, 8, 0});
    if (has_rgb) made.push_back({LazItemType::rgb, 6, 0});
    if (has_wave) made.push_back({LazItemType::wave_packet, 29, 0});
    if (extra > 0) made.push_back({LazItemType::extra_bytes, static_cast<uint16_t>(extra), 0});
  } else {
    // No GPS item follows, as the extended point carries the time itself.
    made.push_back({LazItemType::point_extended, 30, 0});
    if (has_nir) {
      // This item covers colour and NIR together, so it replaces the plain colour item.
      made.push_back({LazItemType::rgb_nir_extended, 8, 0});
    } else if (has_rgb) {
      made.push_back({LazItemType::rgb_extended, 6, 0});
    }
    if (has_wave) made.push_back({LazItemType::wave_packet_extended, 29, 0});
    if (extra > 0) made.push_back({LazItemType::extra_bytes_extended, static_cast<uint16_t>(extra), 0});
  }
  if (compressor_kind != compressor_none) {
    // Without compression the items keep version 0 from above.
    for (LazItem& item : made) item.version = version_for(item.type, 2);
  }
  count = static_cast<uint16_t>(made.size());
  // The caller owns the new array and has to release it with delete[]; an array that `list`
  // pointed to before is not freed here.
  list = new LazItem[made.size()];
  for (size_t i = 0; i < made.size(); i++) list[i] = made[i];
  return true;
}

bool LazDescription::assign_items(uint16_t count, const LazItem* list, uint16_t compressor_kind) {
  // Both checks run before any member changes, so a refused list leaves the stored items as they
  // were.
  if (!check_compressor(compressor_kind) || !check_items(count, list, 0)) return false;
  uint16_t kind = compressor_kind;
  if (kind != compressor_none) {
    // The first item decides: an extended point needs the layered compressor, and a legacy list
    // that asks for it is lowered to the chunked one.
    if (list[0].type == LazItemType::point_extended) {
      if (kind != compressor_layered) return false;
    } else if (kind == compressor_layered) {
      kind = compressor_chunked;
    }
  }
  compressor = kind;
  // A chunk size that is already set is kept; 50000 just fills in for 0.
  if (kind != compressor_none && kind != compressor_pointwise && chunk_size == 0) chunk_size = 50000;
  // Copied before the old array is freed, so `list` may be the object's own items.
  LazItem* copy = new LazItem[count];
  for (uint16_t i = 0; i < count; i++) copy[i] = list[i];
  delete[] items;
  items = copy;
  item_count = count;
  return true;
}

bool LazDescription::set_chunk_size(uint32_t size) {
  if (items == nullptr || item_count == 0) return set_error("no items to chunk");
  // Pointwise compression has no chunks. The compressor tested here is the one assign_items
  // settled on.
  if (compressor == compressor_pointwise) return false;
  chunk_size = size;
  return true;
}

bool LazDescription::set_item_versions(uint16_t requested) {
  if (items == nullptr || item_count == 0) return set_error("no items to set versions of");
  if (compressor == compressor_none) {
    if (requested > 0)
      return set_error("uncompressed items take version 0, not " + std::to_string(requested));
  } else if (requested < 1) {
    return set_error("compressed items need a version of at least 1");
  } else if (requested > 2) {
    return set_error("item version " + std::to_string(requested) + " above 2");
  }
  // A pass of its own, so that an unknown type further down the list cannot leave the earlier
  // items with new versions.
  for (uint16_t i = 0; i < item_count; i++) {
    if (!is_known_type(items[i].type)) {
      return set_error("item type " + std::to_string(type_number(items[i].type)) + " has no version");
    }
  }
  for (uint16_t i = 0; i < item_count; i++) items[i].version = version_for(items[i].type, requested);
  return true;
}

bool LazDescription::get_point_type(uint8_t& point_format, uint16_t& record_length) {
  return is_standard(item_count, items, &point_format, &record_length);
}

bool LazDescription::is_standard(uint16_t count, const LazItem* list, uint8_t* point_format,
                                 uint16_t* record_length) {
  if (list == nullptr) return set_error("items missing");
  // Both outputs are filled before the remaining checks, so even a list that matches no layout
  // yields 127 and its summed size.
  if (point_format) *point_format = 127;
  uint16_t sum = 0;
  for (uint16_t i = 0; i < count; i++) sum = static_cast<uint16_t>(sum + list[i].size);
  if (record_length) *record_length = sum;
  if (count < 1) return set_error("no items");
  // The longest layout is core point, GPS time, colour, wave packet and extra bytes.
  if (count > 5) return set_error("more than 5 items");

  for (uint16_t i = 0; i < count; i++) {
    if (!is_known_type(list[i].type) || !list[i].is_type(list[i].type)) {
      return set_error("items form no standard point layout");
    }
  }
  const bool extended = list[0].type == LazItemType::point_extended;
  uint16_t n = count;
  const LazItemType last = list[n - 1].type;
  // Trailing extra bytes do not influence the format and are left out of the comparison. After an
  // extended point either kind of extra bytes is accepted.
  if (n > 1 && (last == LazItemType::extra_bytes || (extended && last == LazItemType::extra_bytes_extended)))
    n--;

  // The types after the core point, as a short string of type numbers.
  std::vector<unsigned> rest;
  for (uint16_t i = 1; i < n; i++) {
    LazItemType t = list[i].type;
    // Lets an extended point with a legacy wave packet match formats 9 and 10 as well.
    if (extended && t == LazItemType::wave_packet) t = LazItemType::wave_packet_extended;
    rest.push_back(type_number(t));
  }
  struct Layout {
    LazItemType core;
    std::vector<unsigned> rest;
    uint8_t format;
  };
  static const Layout layouts[] = {
      {LazItemType::point_core, {}, 0},
      {LazItemType::point_core, {7}, 1},
      {LazItemType::point_core, {8}, 2},
      {LazItemType::point_core, {7, 8}, 3},
      {LazItemType::point_core, {7, 9}, 4},
      {LazItemType::point_core, {7, 8, 9}, 5},
      {LazItemType::point_extended, {}, 6},
      {LazItemType::point_extended, {11}, 7},
      {LazItemType::point_extended, {12}, 8},
      {LazItemType::point_extended, {13}, 9},
      {LazItemType::point_extended, {12, 13}, 10},
  };
  for (const Layout& layout : layouts) {
    // The order of the items counts: a core point with types 7 and 8 is format 3, while 8 before 7
    // matches nothing.
    if (layout.core == list[0].type && layout.rest == rest) {
      if (point_format) *point_format = layout.format;
      return true;
    }
  }
  return set_error("items form no standard point layout");
}
