/*
 * Serializes a LAS file from the values set on the builder, field by field in file order. build
 * first derives sizes, offsets, counts and bounds, then appends the header, variable-length
 * records, points and extended records to one string. An override changes what the header says,
 * while points and payloads are still written in full, which is how a header that contradicts its
 * data is made. point_bytes encodes a single record, and its length must agree with base_sizes
 * plus the extra bytes.
 */
#include "LasBuilder.h"

#include <algorithm>
#include <cstring>

namespace lastest {

namespace {

// Indexed by point format, and equal to what point_bytes writes before the extra bytes: format 3
// is 20 + 8 for the time + 6 for the colours = 34. A lookup needs a format from 0 to 10.
const uint16_t base_sizes[11] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};

// Writes a field of fixed width: longer text is cut, shorter text is filled with zeros. Text that
// fills the field has no terminating zero.
void put_text(std::string& out, const std::string& text, size_t size) {
  std::string field = text.substr(0, size);
  field.resize(size, '\0');
  out += field;
}

// The type of the argument decides how many bytes are written, so the casts at the calls are part
// of the file layout.
template <class T>
void put(std::string& out, T value) {
  out += bytes_of(value);
}

// Asked only for formats up to 5; point_bytes writes the time of later formats without asking.
bool has_gps(uint8_t f) {
  return f == 1 || f >= 3;
}
bool has_rgb(uint8_t f) {
  return f == 2 || f == 3 || f == 5 || f == 7 || f == 8 || f == 10;
}
bool has_nir(uint8_t f) {
  return f == 8 || f == 10;
}
bool has_wave(uint8_t f) {
  return f == 4 || f == 5 || f == 9 || f == 10;
}

}  // namespace

uint16_t base_record_size(uint8_t point_format) {
  return base_sizes[point_format];
}

// Type, options and name sit at bytes 2, 3 and 4 to 35; the rest stays zero. For data type 0 the
// options byte carries the size, as in a "raw" attribute of 3 bytes.
std::string extra_bytes_descriptor(uint8_t data_type, const std::string& name, uint8_t options) {
  std::string d(192, '\0');
  d[2] = char(data_type);
  d[3] = char(options);
  std::memcpy(d.data() + 4, name.data(), std::min<size_t>(name.size(), 32));
  return d;
}

LasBuilder::LasBuilder(uint8_t minor, uint8_t format, uint16_t extra)
    : version_minor(minor), point_format(format), extra_bytes(extra) {}

std::string LasBuilder::point_bytes(const BuilderPoint& p) const {
  std::string out;
  put(out, p.x);
  put(out, p.y);
  put(out, p.z);
  put(out, p.intensity);
  if (point_format <= 5) {
    // Return 2 of 3 gives 2 | 3 << 3 = 26. The masks keep a larger number from spilling into the
    // neighbouring bits.
    put(out, uint8_t((p.return_number & 7) | (p.number_of_returns & 7) << 3 | p.scan_direction << 6 |
                     p.edge_of_flight_line << 7));
    // Classification shares its byte with three flags and keeps 5 bits; overlap has no place in
    // these formats.
    put(out, uint8_t((p.classification & 31) | p.synthetic << 5 | p.keypoint << 6 | p.withheld << 7));
    put(out, p.scan_angle_rank);
    put(out, p.user_data);
    put(out, p.point_source_ID);
    if (has_gps(point_format)) put(out, p.gps_time);
  } else {
    // Four bits for each number here: return 2 of 12 gives 2 | 12 << 4 = 194.
    put(out, uint8_t((p.return_number & 15) | (p.number_of_returns & 15) << 4));
    put(out, uint8_t(p.synthetic | p.keypoint << 1 | p.withheld << 2 | p.overlap << 3 |
                     (p.scanner_channel & 3) << 4 | p.scan_direction << 6 | p.edge_of_flight_line << 7));
    put(out, p.classification);
    put(out, p.user_data);
    put(out, p.scan_angle);
    put(out, p.point_source_ID);
    put(out, p.gps_time);
  }
  if (has_rgb(point_format)) {
    put(out, p.red);
    put(out, p.green);
    put(out, p.blue);
    if (has_nir(point_format)) put(out, p.nir);
  }
  if (has_wave(point_format)) out.append(reinterpret_cast<const char*>(p.wave_packet), 29);
  // Brings the record to the length the header gives by default, whatever the point supplied.
  std::string extra = p.extra_bytes.substr(0, extra_bytes);
  extra.resize(extra_bytes, '\0');
  return out + extra;
}

std::string LasBuilder::build() const {
  // The larger sizes match the fields added further down: 8 bytes for the waveform start make 235,
  // and 8 + 4 + 8 + 15 * 8 = 140 more make 375.
  uint16_t standard = version_minor >= 4 ? 375 : version_minor == 3 ? 235 : 227;
  uint16_t hsize = header_size.value_or(uint16_t(standard + user_data_in_header.size()));
  uint32_t vlr_bytes = 0;
  // A record header takes 2 + 16 + 2 + 2 + 32 = 54 bytes. The real payload size counts, not a
  // declared one, so the points are found even behind a false length.
  for (const auto& r : vlrs_) vlr_bytes += 54 + uint32_t(r.payload.size());
  uint32_t point_offset =
      offset_to_point_data.value_or(hsize + vlr_bytes + uint32_t(user_data_after_header.size()));

  uint64_t count = points_.size();
  uint64_t by_return[15] = {};
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (size_t i = 0; i < points_.size(); i++) {
    const BuilderPoint& p = points_[i];
    // Return numbers outside 1 to 15 have no counter and are left out of the counts.
    if (p.return_number >= 1 && p.return_number <= 15) by_return[p.return_number - 1]++;
    const int32_t raw[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; a++) {
      double v = raw[a] * scale[a] + offset[a];
      // The first point sets both ends; without points the bounds stay 0.
      if (i == 0 || v < lo[a]) lo[a] = v;
      if (i == 0 || v > hi[a]) hi[a] = v;
    }
  }
  if (bounds) {
    for (int a = 0; a < 3; a++) {
      lo[a] = (*bounds)[a];
      hi[a] = (*bounds)[3 + a];
    }
  }
  bool extended_format = point_format >= 6;
  // The 32-bit count is 0 for formats 6 and up, or when the count does not fit in it.
  uint32_t legacy_count =
      legacy_point_count.value_or(extended_format || count > 0xFFFFFFFFu ? 0 : uint32_t(count));

  std::string out;
  out += signature.substr(0, 4);
  put(out, file_source_ID);
  put(out, global_encoding);
  out.append(reinterpret_cast<const char*>(guid), 16);
  put(out, version_major);
  put(out, version_minor);
  put_text(out, system_identifier, 32);
  put_text(out, generating_software, 32);
  put(out, creation_day);
  put(out, creation_year);
  put(out, hsize);
  put(out, point_offset);
  put(out, vlr_count.value_or(uint32_t(vlrs_.size())));
  // Format 1 with the bit set is written as 129; the points themselves stay uncompressed.
  put(out, uint8_t(point_format | (compressed_bit ? 0x80 : 0)));
  put(out, record_length.value_or(uint16_t(base_sizes[point_format] + extra_bytes)));
  put(out, legacy_count);
  // These five counts follow the 32-bit count, so they are 0 whenever it is.
  for (int i = 0; i < 5; i++) put(out, uint32_t(legacy_count ? by_return[i] : 0));
  for (double s : scale) put(out, s);
  for (double o : offset) put(out, o);
  // The header holds the maximum before the minimum for each axis, unlike the order of the bounds
  // override.
  for (int a = 0; a < 3; a++) {
    put(out, hi[a]);
    put(out, lo[a]);
  }
  // The points are encoded before the header is finished because the position of the extended
  // records depends on their size.
  std::string points;
  for (const BuilderPoint& p : points_) points += point_bytes(p);
  uint64_t evlr_position = point_offset + points.size();
  if (version_minor >= 3) put(out, waveform_start);
  if (version_minor >= 4) {
    put(out, evlr_start.value_or(evlrs_.empty() ? 0 : evlr_position));
    put(out, evlr_count.value_or(uint32_t(evlrs_.size())));
    put(out, extended_point_count.value_or(count));
    for (uint64_t n : by_return) put(out, n);
  }
  out += user_data_in_header;
  // An overridden header size cuts or pads the header block to that size.
  if (header_size) out.resize(*header_size, '\0');
  for (const auto& r : vlrs_) {
    put(out, uint16_t(0));
    put_text(out, r.user_id, 16);
    put(out, r.record_id);
    // A declared length replaces this field alone; the payload below is written whole.
    put(out, uint16_t(r.declared_length.value_or(r.payload.size())));
    put_text(out, r.description, 32);
    out += r.payload;
  }
  out += user_data_after_header;
  out += points;
  // Same layout as above except for a 64-bit length, which makes the record header 60 bytes.
  for (const auto& r : evlrs_) {
    put(out, uint16_t(0));
    put_text(out, r.user_id, 16);
    put(out, r.record_id);
    put(out, uint64_t(r.declared_length.value_or(r.payload.size())));
    put_text(out, r.description, 32);
    out += r.payload;
  }
  return out;
}

}  // namespace lastest
