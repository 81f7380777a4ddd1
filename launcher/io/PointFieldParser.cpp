/*
 * Fills point records from lines of text, guided by a string with one letter or attribute index
 * per field, and sets up the matching LAS header. describe_attributes comes first, because it
 * finds the start and size of each attribute that choose_format and the storing need.
 * choose_format then sets the record length and the extended flag, which decides whether store
 * fills legacy or extended fields. parse_line walks letters and text side by side and sends values
 * to store or store_attribute; coordinates go back to the caller as doubles. Attribute bounds are
 * started with one point, widened with others and written by describe_bounds.
 */
#include "PointFieldParser.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstring>

#include "LasFileHeader.h"
#include "Messages.h"
#include "PointRecord.h"
#include "Rounding.h"

namespace {

// Digits and '(' are missing here because check treats them as attribute indexes before it looks
// at this list.
constexpr const char* known_letters = "xyztRGBIsianrhkgolEcupedHJ";
// 16777215 is 0xFFFFFF, the largest value of six hex digits, so the product lies between 0 and 1.
constexpr double grey_factor = 1.0 / 16777215.0;

bool is_separator(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\n';
}

const char* skip_separators(const char* p, const char* end) {
  while (p < end && is_separator(*p)) p++;
  return p;
}
const char* skip_token(const char* p, const char* end) {
  while (p < end && !is_separator(*p)) p++;
  return p;
}

// std::from_chars refuses a leading plus, so it is skipped here. Text after the number is no
// error: "12abc" gives 12.
bool number_at(const char* p, const char* end, double& value) {
  if (p < end && *p == '+') p++;
  return std::from_chars(p, end, value).ec == std::errc();
}

// Steps over one opening quote, then wants exactly six hex digits. "12 345" fails because parsing
// stops at the blank, and "0x12FF" because it stops at the x. A closing quote is left for
// skip_token.
bool hex_at(const char*& p, const char* end, uint32_t& value) {
  if (p < end && (*p == '"' || *p == '\'')) p++;
  if (end - p < 6) return false;
  auto r = std::from_chars(p, p + 6, value, 16);
  return r.ec == std::errc() && r.ptr == p + 6;
}

// The whole part of a value; saturating, NaN gives 0.
int64_t whole(double v) {
  if (!(v == v)) return 0;
  // Converting a double outside the int64_t range is undefined, so the limits sit a little inside
  // 2^63, about 9.22e18.
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return int64_t(v);
}

bool unsigned_type(int32_t t) {
  return t == 1 || t == 3 || t == 5 || t == 7;
}

// An 8-byte descriptor value by the attribute's type.
void put_value(uint8_t (&field)[24], int32_t type, double value) {
  // Both floating types are held as a double and integers are widened to 64 bits, so the first 8
  // bytes of the field are used whatever the size of the attribute.
  if (type == 9 || type == 10) {
    std::memcpy(field, &value, 8);
  } else if (unsigned_type(type)) {
    uint64_t v = value <= 0 ? 0 : uint64_t(round_half_away(value));
    std::memcpy(field, &v, 8);
  } else {
    int64_t v = round_half_away(value);
    std::memcpy(field, &v, 8);
  }
}

}  // namespace

// The point data moves by the change in header size, so the bytes between header and points keep
// their length: from 227 with points at 281, minor 4 gives 375 and 429. The offset must be
// computed before header_size is overwritten.
void set_header_version(LasFileHeader& h, uint8_t minor) {
  uint16_t size = minor >= 4 ? 375 : 227;
  h.offset_to_point_data = h.offset_to_point_data - h.header_size + size;
  h.header_size = size;
  h.version_minor = minor;
}

void set_header_count(LasFileHeader& h, uint64_t count, bool extended_format) {
  // The legacy counter has 32 bits. Up to 4294967295 points of a legacy format fit it and give
  // minor version 2; a larger count or an extended format gives version 4 with the legacy counters
  // at zero.
  if (!extended_format && count <= UINT32_MAX) {
    set_header_version(h, 2);
    h.number_of_point_records = uint32_t(count);
    h.extended_number_of_point_records = 0;
  } else {
    set_header_version(h, 4);
    h.number_of_point_records = 0;
    for (uint32_t& c : h.number_of_points_by_return) c = 0;
    h.extended_number_of_point_records = count;
  }
}

bool PointFieldParser::describe_attributes(LasFileHeader& header) {
  for (Attribute& a : attributes) {
    if (a.type < 1 || a.type > 10) {
      // The message counts types from 0, so type 11 is reported as 10.
      report_error(sink, "attribute '%s' has the unknown data type %d", a.name.c_str(), a.type - 1);
      return false;
    }
    LasAttributeDescriptor d{};
    d.data_type = uint8_t(a.type);
    // Longer text is cut to the field. A name that fills it has no terminating zero; a shorter one
    // is padded by the zeros of d{}.
    std::memcpy(d.name, a.name.data(), std::min(a.name.size(), sizeof d.name));
    std::memcpy(d.description, a.description.data(), std::min(a.description.size(), sizeof d.description));
    // The values 1.0, 0.0 and 2e+307 mean not given and leave their option bit clear. An offset
    // alone still sets the scale bit, with scale 1.
    if (a.scale != 1.0 || a.offset != 0.0) d.options |= 8, d.scale[0] = a.scale;
    if (a.offset != 0.0) d.options |= 16, d.offset[0] = a.offset;
    if (a.no_data != 2e+307) d.options |= 1, put_value(d.no_data, a.type, a.no_data);
    int32_t k = header.add_attribute(d);
    if (k < 0) {
      report_error(sink, "cannot add attribute '%s'", a.name.c_str());
      return false;
    }
    // The header decides where the value lies in the extra bytes; store_attribute and
    // attribute_value rely on this start, choose_format on the size.
    a.start = header.attribute_starts[k];
    a.size = header.attribute_sizes[k];
  }
  header.attach_attribute_record();
  return true;
}

// The point must already hold its attribute values, since they become both the minimum and the
// maximum.
void PointFieldParser::start_attribute_bounds(const PointRecord& point) {
  attribute_min_.resize(attributes.size());
  attribute_max_.resize(attributes.size());
  for (size_t k = 0; k < attributes.size(); k++)
    attribute_min_[k] = attribute_max_[k] = attribute_value(int32_t(k), point);
}

void PointFieldParser::widen_attribute_bounds(const PointRecord& point) {
  // The second limit makes this do nothing when start_attribute_bounds has not run.
  for (size_t k = 0; k < attributes.size() && k < attribute_min_.size(); k++) {
    double v = attribute_value(int32_t(k), point);
    if (v < attribute_min_[k]) attribute_min_[k] = v;
    if (v > attribute_max_[k]) attribute_max_[k] = v;
  }
}

void PointFieldParser::describe_bounds(LasFileHeader& header) const {
  // Pairs attribute k with descriptor k of the header, so the parser's attributes must be the
  // first ones there, in the same order.
  for (size_t k = 0; k < attributes.size() && k < size_t(header.attribute_count) && k < attribute_min_.size(); k++) {
    LasAttributeDescriptor& d = header.attribute_descriptors[k];
    // Bits 2 and 4 mark min and max as present. Both are in stored units, before scale and offset.
    d.options |= 2 | 4;
    put_value(d.min, attributes[k].type, attribute_min_[k]);
    put_value(d.max, attributes[k].type, attribute_max_[k]);
  }
  header.attach_attribute_record();
}

// A point_type of 0 lets the letters choose the format; another value is taken as it is if text
// can fill that format.
bool PointFieldParser::choose_format(const std::string& letters, uint8_t point_type, LasFileHeader& header,
                                     uint8_t& format) {
  if (point_type) {
    if (point_type != 1 && point_type != 2 && point_type != 3 && point_type != 6 && point_type != 7 &&
        point_type != 8) {
      report_error(sink, "point type %d cannot be made from text (1, 2, 3, 6, 7 or 8 can)", point_type);
      return false;
    }
    format = point_type;
  } else {
    auto has = [&](const char* any) { return letters.find_first_of(any) != std::string::npos; };
    // Overlap and scanner channel exist only in the extended formats, so either letter leads to 6,
    // 7 or 8. Otherwise t adds 1 and a colour letter adds 2: "xyztRGB" gives 3, "xyz" gives 0.
    if (has("ol"))
      format = has("I") ? 8 : has("RGBH") ? 7 : 6;
    else
      format = uint8_t((has("t") ? 1 : 0) + (has("RGBH") ? 2 : 0));
  }
  // Formats 4 and 5 are neither accepted nor chosen, so their zeros are not used. Format 3 with
  // two attributes of 4 bytes gives 34 + 8 = 42.
  static const uint16_t lengths[9] = {20, 28, 26, 34, 0, 0, 30, 36, 38};
  int32_t extra = 0;
  for (const Attribute& a : attributes) extra += a.size;
  header.point_data_format = format;
  header.point_data_record_length = uint16_t(lengths[format] + extra);
  if (format > 5) set_header_version(header, 4);
  extended = format > 5;
  return true;
}

// Reads a single digit or one to three digits in parentheses and moves pos past them: "(12)" gives
// 12 and moves it by 4. On failure it returns -1 and leaves pos where it was, so a caller must
// stop there or loop forever.
int32_t attribute_index_at(const std::string& letters, size_t& pos) {
  char c = letters[pos];
  if (c >= '0' && c <= '9') {
    pos++;
    return c - '0';
  }
  if (c != '(') return -1;
  size_t close = letters.find(')', pos);
  if (close == std::string::npos || close == pos + 1 || close - pos > 4) return -1;
  int32_t index = 0;
  for (size_t i = pos + 1; i < close; i++) {
    if (letters[i] < '0' || letters[i] > '9') return -1;
    index = index * 10 + (letters[i] - '0');
  }
  pos = close + 1;
  return index;
}

bool PointFieldParser::check(const std::string& letters) const {
  for (size_t pos = 0; pos < letters.size();) {
    char c = letters[pos];
    if ((c >= '0' && c <= '9') || c == '(') {
      int32_t index = attribute_index_at(letters, pos);
      if (index < 0 || index >= int32_t(attributes.size())) {
        report_error(sink, "'%c' in the parse string '%s' names no attribute (there are %zu)", c, letters.c_str(),
                     attributes.size());
        return false;
      }
      continue;
    }
    // strchr also finds the terminating zero of the list, so a zero character needs its own test.
    if (!std::strchr(known_letters, c) || c == 0) {
      report_error(sink, "unknown letter '%c' in the parse string '%s'; the letters are:", c, letters.c_str());
      static const char* const legend[] = {
          "x, y, z: coordinates", "t: GPS time", "R, G, B, I: red, green, blue, near infrared",
          "s: a field to skip", "i: intensity", "a: scan angle", "n: number of returns", "r: return number",
          "h, k, g: withheld, key-point, synthetic flag", "o: overlap flag", "l: scanner channel",
          "E: echo code", "c: classification", "u: user data", "p: point source ID", "e: edge of flight line",
          "d: scan direction flag", "0 to 9, (n): extra attribute n", "H: colour as six hex digits",
          "J: grey value as six hex digits"};
      for (const char* line : legend) report_error(sink, "  %s", line);
      return false;
    }
    pos++;
  }
  return true;
}

int64_t PointFieldParser::clamped(double value, int64_t low, int64_t high, const char* what) const {
  // Rounding comes before the range test: for 0 to 255, 255.4 becomes 255 silently, while 255.5
  // becomes 256, warns and is stored as 255.
  int64_t v = round_half_away(value);
  if (v < low || v > high) {
    report_warning(sink, "%s %g outside %lld to %lld", what, value, static_cast<long long>(low),
                   static_cast<long long>(high));
    return v < low ? low : high;
  }
  return v;
}

// Coordinates stay doubles in the caller's array and do not touch the point's X, Y and Z.
void PointFieldParser::store(char letter, double value, PointRecord& p, double coordinates[3]) const {
  switch (letter) {
    case 'x': coordinates[0] = value; break;
    case 'y': coordinates[1] = value; break;
    case 'z': coordinates[2] = value; break;
    case 't': p.gps_time = value; break;
    // Colours lose their fraction instead of being rounded, and no range warning is given: 12.9 is
    // stored as 12.
    case 'R': p.rgb[0] = uint16_t(whole(value)); break;
    case 'G': p.rgb[1] = uint16_t(whole(value)); break;
    case 'B': p.rgb[2] = uint16_t(whole(value)); break;
    case 'I': p.rgb[3] = uint16_t(whole(value)); break;
    case 'i': {
      // The offset is added before scaling: 10 with offset 5 and scale 2 gives 30.
      if (intensity_offset != 0) value += intensity_offset;
      if (intensity_scale != 1.0f) value *= intensity_scale;
      p.intensity = uint16_t(clamped(value, 0, 65535, "intensity"));
      break;
    }
    case 'a': {
      if (scan_angle_offset != 0) value += scan_angle_offset;
      if (scan_angle_scale != 1.0f) value *= scan_angle_scale;
      // Extended angles count steps of 0.006 degrees, so 15 degrees is stored as 2500; the legacy
      // field holds whole degrees.
      if (extended)
        p.extended_scan_angle = int16_t(clamped(value / 0.006, -32768, 32767, "scan angle in 0.006 degrees"));
      else
        p.scan_angle_rank = int8_t(clamped(value, -128, 127, "scan angle"));
      break;
    }
    case 'n':
      // The extended count has 4 bits and the legacy one 3, hence the limits 15 and 7.
      if (extended)
        p.extended_number_of_returns = uint8_t(clamped(value, 0, 15, "number of returns")) & 15;
      else
        p.number_of_returns = uint8_t(clamped(value, 0, 7, "number of returns")) & 7;
      break;
    case 'r':
      if (extended)
        p.extended_return_number = uint8_t(clamped(value, 0, 15, "return number")) & 15;
      else
        p.return_number = uint8_t(clamped(value, 0, 7, "return number")) & 7;
      break;
    case 'h': case 'k': case 'g': {
      uint8_t bit = uint8_t(clamped(value, 0, 1, letter == 'h' ? "withheld flag" : letter == 'k' ? "key-point flag" : "synthetic flag"));
      // Each flag is kept twice, as a legacy bit field and in the extended flags, where synthetic
      // is bit 0, key-point bit 1 and withheld bit 2. The old bit is cleared before the new one is
      // set.
      int shift = letter == 'g' ? 0 : letter == 'k' ? 1 : 2;
      if (letter == 'g') p.synthetic_flag = bit;
      if (letter == 'k') p.keypoint_flag = bit;
      if (letter == 'h') p.withheld_flag = bit;
      p.extended_classification_flags = uint8_t((p.extended_classification_flags & ~(1 << shift)) | bit << shift);
      break;
    }
    case 'o': {
      uint8_t bit = uint8_t(clamped(value, 0, 1, "overlap flag"));
      // The mask 7 keeps the three flags above, and overlap goes into bit 3.
      p.extended_classification_flags = uint8_t((p.extended_classification_flags & 7) | bit << 3);
      break;
    }
    case 'l': p.extended_scanner_channel = uint8_t(clamped(value, 0, 3, "scanner channel")); break;
    case 'E': {
      int64_t echo = whole(value);
      if (echo < 0 || echo > 3) report_warning(sink, "echo code %g outside 0 to 3", value);
      // Echo 0 is return 1 of 1, 1 is 1 of 2, 2 is 2 of 3 and 3 is 2 of 2. Another code gets a
      // warning and is stored like 2. Legacy and extended fields are both set.
      uint8_t r = echo == 0 ? 1 : echo == 1 ? 1 : echo == 3 ? 2 : 2;
      uint8_t n = echo == 0 ? 1 : echo == 1 ? 2 : echo == 3 ? 2 : 3;
      p.return_number = r, p.number_of_returns = n;
      p.extended_return_number = r, p.extended_number_of_returns = n;
      break;
    }
    case 'c': {
      int64_t c = clamped(value, 0, extended ? 255 : 31, "classification");
      p.extended_classification = uint8_t(c);
      // The legacy field ends at 31: class 40 in an extended format is kept in the extended field
      // and gives 0 here.
      p.classification = uint8_t(c < 32 ? c : 0);
      break;
    }
    case 'u': p.user_data = uint8_t(clamped(value, 0, 255, "user data")); break;
    case 'p': p.point_source_ID = uint16_t(clamped(value, 0, 65535, "point source ID")); break;
    case 'e': p.edge_of_flight_line = uint8_t(clamped(value, 0, 1, "edge of flight line")); break;
    case 'd': p.scan_direction_flag = uint8_t(clamped(value, 0, 1, "scan direction flag")); break;
    default: break;
  }
}

// Applies the pre-scale and pre-offset to the text value, then undoes the descriptor's offset and
// scale, because readers apply those again: 12.5 with offset 10 and scale 0.5 is stored as 5. The
// index must have been checked by the caller.
void PointFieldParser::store_attribute(int32_t index, double value, PointRecord& p) const {
  const Attribute& a = attributes[size_t(index)];
  if (a.pre_scale != 1.0) value *= a.pre_scale;
  if (a.pre_offset != 0.0) value -= a.pre_offset;
  if (a.offset != 0.0) value -= a.offset;
  if (a.scale != 1.0) value /= a.scale;
  uint8_t* out = p.extra_bytes + a.start;
  // type_tag serves only to name the stored type. memcpy is used because the extra bytes need not
  // be aligned for it.
  auto integer = [&](int64_t low, int64_t high, auto type_tag) {
    int64_t v = round_half_away(value);
    if (v < low || v > high) {
      report_warning(sink, "attribute %d value %g outside %lld to %lld", index, value, static_cast<long long>(low),
                     static_cast<long long>(high));
      v = v < low ? low : high;
    }
    decltype(type_tag) stored = decltype(type_tag)(v);
    std::memcpy(out, &stored, sizeof stored);
  };
  switch (a.type) {
    case 1: integer(0, 255, uint8_t()); break;
    case 2: integer(-128, 127, int8_t()); break;
    case 3: integer(0, 65535, uint16_t()); break;
    case 4: integer(-32768, 32767, int16_t()); break;
    case 5: integer(0, 4294967295LL, uint32_t()); break;
    case 6: integer(INT32_MIN, INT32_MAX, int32_t()); break;
    // The upper limit is that of int64_t, the type in which the rounded value is held.
    case 7: integer(0, INT64_MAX, uint64_t()); break;
    case 8: integer(INT64_MIN, INT64_MAX, int64_t()); break;
    case 9: { float f = float(value); std::memcpy(out, &f, 4); break; }
    default: std::memcpy(out, &value, 8);
  }
}

// Gives the number as stored, without scale and offset. As a double it is exact for integers up to
// 2^53; larger ones may be rounded.
double PointFieldParser::attribute_value(int32_t index, const PointRecord& p) const {
  const Attribute& a = attributes[size_t(index)];
  const uint8_t* in = p.extra_bytes + a.start;
  auto get = [&](auto type_tag) {
    decltype(type_tag) v;
    std::memcpy(&v, in, sizeof v);
    return double(v);
  };
  switch (a.type) {
    case 1: return get(uint8_t());
    case 2: return get(int8_t());
    case 3: return get(uint16_t());
    case 4: return get(int16_t());
    case 5: return get(uint32_t());
    case 6: return get(int32_t());
    case 7: return get(uint64_t());
    case 8: return get(int64_t());
    case 9: return get(float());
    default: return get(double());
  }
}

// Returns false when the line has too few fields or one cannot be read; fields before that are
// already stored in the point. Text after the last letter is ignored.
bool PointFieldParser::parse_line(const char* p, const char* end, const std::string& letters, PointRecord& point,
                                  double coordinates[3]) const {
  for (size_t pos = 0; pos < letters.size();) {
    // A run of separators counts as one, so an empty column is not a field: "1,,2" has two.
    p = skip_separators(p, end);
    if (p >= end) return false;
    char letter = letters[pos];
    if ((letter >= '0' && letter <= '9') || letter == '(') {
      int32_t index = attribute_index_at(letters, pos);
      double value;
      if (index < 0 || index >= int32_t(attributes.size()) || !number_at(p, end, value)) return false;
      store_attribute(index, value, point);
    } else {
      pos++;
      if (letter == 'H' || letter == 'J') {
        uint32_t hex;
        if (!hex_at(p, end, hex)) return false;
        if (letter == 'H') {
          // The three bytes go unscaled into the 16-bit colour fields: 336699 gives 51, 102 and
          // 153.
          point.rgb[0] = uint16_t(hex >> 16 & 255);
          point.rgb[1] = uint16_t(hex >> 8 & 255);
          point.rgb[2] = uint16_t(hex & 255);
        } else {
          // Scales the whole 24-bit number to 0 to 255 and cuts the fraction: 8000FF is about
          // 127.5 and gives 127.
          double grey = hex * grey_factor * 255;
          point.intensity = uint16_t(grey < 0 ? 0 : grey > 255 ? 255 : grey);
        }
      } else if (letter != 's') {
        double value;
        if (!number_at(p, end, value)) return false;
        store(letter, value, point, coordinates);
      }
    }
    // Passes the whole field for a skipped 's', and otherwise whatever the number or hex digits
    // left over, such as a closing quote.
    p = skip_token(p, end);
  }
  return true;
}
