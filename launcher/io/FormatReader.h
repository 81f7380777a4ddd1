// What the readers of the non-LAS formats share: the labels and creation
// date of the LAS header they make up, quantisation of real coordinates with
// overflow counts, the choice of scale factors and offsets when a format has
// none, bounds snapped to the quantisation grid, and the new scale factors
// and offsets that the reader variants impose.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "PointReader.h"
#include "Rounding.h"

namespace format_rules {

// A bound, origin or coordinate that nothing has set yet.
inline constexpr double not_set = 2e+307;
inline constexpr int32_t library_date = 231204;
inline constexpr double geographic_scale = 0.0000001;
inline constexpr double default_scale = 0.01;
// Bounds inside these limits are taken for longitudes and latitudes.
inline constexpr double geographic_lower = -360.0;
inline constexpr double geographic_upper = 360.0;

bool is_geographic(double min_x, double min_y, double max_x, double max_y);
// The offset near the middle of [min, max] on a grid of 10000000 scale steps;
// 0 when either bound lies outside the plausible range (unset bounds do).
double auto_offset(double min, double max, double scale);
// The raw integer of a real value: (value - offset) / scale, halves away
// from zero.
inline int64_t quantise(double value, double offset, double scale) {
  return round_half_away((value - offset) / scale);
}
// Day of the year (1 January is 1) with every fourth year a leap year.
int32_t day_of_year(int32_t year, int32_t month, int32_t day);

}  // namespace format_rules

class FormatReader : public PointReader {
 public:
  using Values = std::array<double, 3>;

 protected:
  // The system identifier and the reader's own software text.
  void label_header(const char* software);
  // The file's creation date: its birth time where the file system keeps
  // one, else its last modification, as a date in UTC.
  void date_header(const char* file_name);
  // Scale factors and offsets from the requested values or from the header
  // bounds; xy_scale replaces the default x and y scale factors of bounds
  // that are not geographic. A requested scale of 0 keeps the axis's own
  // choice. Then the bounds are snapped to the quantisation grid.
  void choose_scale_offset(const double* xy_scale = nullptr, bool snap = true);
  void snap_bounds();
  // Quantisation with the header's values; the raster readers count values
  // that do not fit 32 bits and report them at close.
  int32_t quantise_x(double v) { return counted(0, format_rules::quantise(v, header.x_offset, header.x_scale_factor)); }
  int32_t quantise_y(double v) { return counted(1, format_rules::quantise(v, header.y_offset, header.y_scale_factor)); }
  int32_t quantise_z(double v) { return counted(2, format_rules::quantise(v, header.z_offset, header.z_scale_factor)); }
  void report_overflows();
  // The end of a raster reader's first pass: the point count, the scale
  // and offset choice (or, without a valid cell, a warning and z bounds of
  // 0), then the raster description record.
  void finish_raster_header(const class RasterDescription& description, const double* xy_scale = nullptr);
  void widen_bounds(double x, double y, double z);
  // Header bounds that hold one point.
  void start_bounds(double x, double y, double z);

  // The variants of readers that deliver stored integers: the header takes
  // the new values (a scale of 0 keeps its axis), and requantise() moves a
  // point read with the stored values onto them.
  void impose(const std::optional<Values>& scale, const std::optional<Values>& offset);
  void requantise() {
    if (requantising_) requantise_point();
  }

  std::optional<Values> requested_scale_, requested_offset_;
  int64_t overflows_[3] = {};
  LasScaleOffset stored_;  // the file's own values, before any variant changed them

 public:
  // Requested values for the next open (null clears them).
  void set_scale_factors(const double* scale);
  void set_offsets(const double* offset);

 private:
  int32_t counted(int axis, int64_t raw) {
    if (raw < INT32_MIN || raw > INT32_MAX) overflows_[axis]++;
    return int32_t(raw);
  }
  void requantise_point();
  bool requantising_ = false;
};

// The three variants of a reader whose points are stored integers or are
// quantised while reading: its own open runs, then the new scale factors
// and offsets go into the header.
template <class Reader, class... OpenArgs>
class ImposingVariant : public virtual Reader {
 public:
  using Reader::open;
  bool open(OpenArgs... args) override {
    if (!Reader::open(args...)) return false;
    this->impose(new_scale, new_offset);
    return true;
  }
  std::optional<FormatReader::Values> new_scale, new_offset;
};

// The three variants of a raster reader: the new values become the
// requested ones of the reader's own scale and offset choice.
template <class Reader, class... OpenArgs>
class RequestingVariant : public virtual Reader {
 public:
  using Reader::open;
  bool open(OpenArgs... args) override {
    if (new_scale) this->set_scale_factors(new_scale->data());
    if (new_offset) this->set_offsets(new_offset->data());
    return Reader::open(args...);
  }
  std::optional<FormatReader::Values> new_scale, new_offset;
};

// The reader or its variant by new scale factors and offsets (three values
// each, when given).
template <class Reader, class Rescale, class Reoffset, class Both, class Values>
Reader* new_reader_variant(const std::optional<Values>& scale, const std::optional<Values>& offset) {
  if (scale && offset) {
    const auto& s = *scale;
    const auto& o = *offset;
    return new Both(s[0], s[1], s[2], o[0], o[1], o[2]);
  }
  if (scale) return new Rescale((*scale)[0], (*scale)[1], (*scale)[2]);
  if (offset) return new Reoffset((*offset)[0], (*offset)[1], (*offset)[2]);
  return new Reader();
}

// Names the three variants of a reader: Name_rescale(x, y, z),
// Name_reoffset(x, y, z) and Name_rescale_reoffset(sx, sy, sz, ox, oy, oz).
#define FORMAT_READER_VARIANTS(Name, Kind, ...)                                                         \
  class Name##_rescale final : public Kind<Name, __VA_ARGS__> {                                        \
   public:                                                                                              \
    Name##_rescale(double x, double y, double z) { this->new_scale = FormatReader::Values{x, y, z}; }   \
  };                                                                                                    \
  class Name##_reoffset final : public Kind<Name, __VA_ARGS__> {                                       \
   public:                                                                                              \
    Name##_reoffset(double x, double y, double z) { this->new_offset = FormatReader::Values{x, y, z}; } \
  };                                                                                                    \
  class Name##_rescale_reoffset final : public Kind<Name, __VA_ARGS__> {                               \
   public:                                                                                              \
    Name##_rescale_reoffset(double sx, double sy, double sz, double ox, double oy, double oz) {         \
      this->new_scale = FormatReader::Values{sx, sy, sz};                                               \
      this->new_offset = FormatReader::Values{ox, oy, oz};                                              \
    }                                                                                                   \
  }
