// The fields of one text point by a parse string: one letter per field (x,
// y, z coordinates, t time, i intensity, c classification, digits for extra
// attributes and so on), with the conversions, limits and warnings of each
// field. The text point reader parses whole lines with it; the PLY reader
// hands it the values of binary vertices one by one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class LasFileHeader;
class MessageSink;
class PointRecord;

class PointFieldParser {
 public:
  static constexpr int max_attributes = 32;
  struct Attribute {
    int32_t type = 0;  // LAS extra-bytes data type 1 to 10
    std::string name, description;
    double scale = 1.0, offset = 0.0, pre_scale = 1.0, pre_offset = 0.0, no_data = 2e+307;
    int32_t start = 0, size = 0;  // place of the value in the point's extra bytes
  };

  float intensity_offset = 0.0f, intensity_scale = 1.0f;
  float scan_angle_offset = 0.0f, scan_angle_scale = 1.0f;
  std::vector<Attribute> attributes;
  bool extended = false;  // the point is of format 6 or above
  MessageSink* sink = nullptr;

  // Every character of the parse string is a known letter, a digit naming
  // an attribute or "(n)" with n below the attribute count; else an error.
  bool check(const std::string& letters) const;
  // One line; false when a field is missing or does not convert.
  bool parse_line(const char* line, const char* end, const std::string& letters, PointRecord& point,
                  double coordinates[3]) const;
  // Stores one value by its letter (x, y, z, t, R, G, B, I, i, a, n, r, h, k,
  // g, o, l, E, c, u, p, e, d) or, for the attribute letters, by index.
  void store(char letter, double value, PointRecord& point, double coordinates[3]) const;
  void store_attribute(int32_t index, double value, PointRecord& point) const;
  // The value of an attribute as the point holds it.
  double attribute_value(int32_t index, const PointRecord& point) const;

  // The attributes become the header's extra-bytes descriptors and its
  // Extra Bytes record; each attribute learns its place in the point.
  bool describe_attributes(LasFileHeader& header);
  // The attributes' minima and maxima: started at a point's values, widened
  // by later points, written into the header's descriptors.
  void start_attribute_bounds(const PointRecord& point);
  void widen_attribute_bounds(const PointRecord& point);
  void describe_bounds(LasFileHeader& header) const;
  // Point format and record length from the requested point type (1, 2, 3,
  // 6, 7, 8) or else from the letters; version 1.4 for formats above 5.
  bool choose_format(const std::string& letters, uint8_t point_type, LasFileHeader& header, uint8_t& format);

 private:
  int64_t clamped(double value, int64_t low, int64_t high, const char* what) const;
  std::vector<double> attribute_min_, attribute_max_;
};

// The header's version (minor 2 or 4) with the header size that goes with it.
void set_header_version(LasFileHeader& header, uint8_t minor);
// The point count: the legacy field (version 1.2) where the format and the
// count allow, else the extended one (version 1.4).
void set_header_count(LasFileHeader& header, uint64_t count, bool extended_format);

// The attribute index a parse-string position names (a digit, or "(n)"),
// with pos moved past it; -1 when the position names none.
int32_t attribute_index_at(const std::string& letters, size_t& pos);
