// A small builder of LAS files as bytes, for tests. It knows the file layout
// by itself (it shares no code with the point library), so a misreading of
// the format cannot hide in both the library's writer and its reader.
//
//   LasBuilder b(4, 6);             // LAS 1.4, point format 6
//   b.add_point(p);                 // BuilderPoint with the values to write
//   b.add_vlr("LASF_Spec", 4, ...); // records, user data, extra bytes
//   std::string bytes = b.build();  // counts, sizes, offsets and bounds filled in
//
// Every derived value can be overridden to make damaged files.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace lastest {

// One point with the fields of every format; a format writes what it holds.
struct BuilderPoint {
  int32_t x = 0, y = 0, z = 0;
  uint16_t intensity = 0;
  uint8_t return_number = 1, number_of_returns = 1;  // up to 7 (formats 0-5) or 15 (6-10)
  bool scan_direction = false, edge_of_flight_line = false;
  uint8_t classification = 0;  // up to 31 (formats 0-5) or 255 (6-10)
  bool synthetic = false, keypoint = false, withheld = false, overlap = false;
  uint8_t scanner_channel = 0;  // formats 6-10
  int8_t scan_angle_rank = 0;   // formats 0-5, degrees
  int16_t scan_angle = 0;       // formats 6-10, 0.006 degree
  uint8_t user_data = 0;
  uint16_t point_source_ID = 0;
  double gps_time = 0;
  uint16_t red = 0, green = 0, blue = 0, nir = 0;
  uint8_t wave_packet[29] = {};
  std::string extra_bytes;  // padded with zeros or cut to the builder's extra byte count
};

struct BuilderRecord {
  BuilderRecord(std::string user, uint16_t id, std::string data, std::optional<uint64_t> declared = {})
      : user_id(std::move(user)), record_id(id), payload(std::move(data)), declared_length(declared) {}
  std::string user_id;
  uint16_t record_id = 0;
  std::string payload;
  std::optional<uint64_t> declared_length;  // length written in the record header
  std::string description;
};

// The base record size of a point format (0 to 10).
uint16_t base_record_size(uint8_t point_format);
// Little-endian bytes of a value.
template <class T>
std::string bytes_of(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}
// The little-endian value stored at a byte offset.
template <class T>
T value_at(const std::string& bytes, size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}
// One 192-byte Extra Bytes descriptor.
std::string extra_bytes_descriptor(uint8_t data_type, const std::string& name, uint8_t options = 0);

class LasBuilder {
 public:
  LasBuilder(uint8_t version_minor, uint8_t point_format, uint16_t extra_bytes = 0);

  void add_point(const BuilderPoint& point) { points_.push_back(point); }
  void add_vlr(BuilderRecord record) { vlrs_.push_back(std::move(record)); }
  void add_evlr(BuilderRecord record) { evlrs_.push_back(std::move(record)); }
  const std::vector<BuilderPoint>& points() const { return points_; }

  std::string build() const;

  // Header values written as given.
  std::string signature = "LASF";
  uint16_t file_source_ID = 0;
  uint16_t global_encoding = 0;
  uint8_t guid[16] = {};
  uint8_t version_major = 1;
  uint8_t version_minor;
  std::string system_identifier = "test builder";
  std::string generating_software = "LasBuilder";
  uint16_t creation_day = 100, creation_year = 2024;
  uint8_t point_format;
  uint16_t extra_bytes;
  double scale[3] = {0.01, 0.01, 0.01};
  double offset[3] = {0, 0, 0};
  uint64_t waveform_start = 0;
  std::string user_data_in_header;
  std::string user_data_after_header;
  bool compressed_bit = false;  // sets bit 7 of the point format byte

  // Derived values; set one to write something else.
  std::optional<uint16_t> header_size;
  std::optional<uint32_t> offset_to_point_data;
  std::optional<uint32_t> vlr_count;
  std::optional<uint16_t> record_length;
  std::optional<uint32_t> legacy_point_count;
  std::optional<uint64_t> extended_point_count;
  std::optional<uint32_t> evlr_count;
  std::optional<uint64_t> evlr_start;
  // min x, min y, min z, max x, max y, max z (default: from the points)
  std::optional<std::vector<double>> bounds;

 private:
  std::string point_bytes(const BuilderPoint& p) const;
  std::vector<BuilderPoint> points_;
  std::vector<BuilderRecord> vlrs_;
  std::vector<BuilderRecord> evlrs_;
};

}  // namespace lastest
