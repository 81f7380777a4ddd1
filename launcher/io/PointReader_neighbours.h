// One main file followed by the points of its neighbours that lie within a
// margin around its bounds. The neighbour points are read once, at open,
// through the filter and the transform into a buffer of compact records;
// reading gives the main file's points, then the buffered ones, all in the
// header's scale factors and offsets.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "PointCopyingReader.h"
#include "PointReader.h"
#include "PointReaderFactory.h"

class PointReader_neighbours : public PointReader {
 public:
  PointReader_neighbours();
  ~PointReader_neighbours() override;

  void set_scale_factors(const double* scale);
  void set_offsets(const double* offset);
  void set_intensity_offset(float value);
  void set_intensity_scale(float value);
  void set_scan_angle_offset(float value);
  void set_scan_angle_scale(float value);
  void set_parse_string(const char* text);
  void set_skip_lines(int32_t lines);
  void set_populate_header(bool on);
  void set_margin(float margin) { margin_ = margin; }
  bool set_main_file(const char* file_name);
  bool add_neighbour_file(const char* file_name);
  bool open();

  int format_code() const override { return main_reader_ ? main_reader_->format_code() : 0; }
  void set_filter(PointFilter* filter) override;
  void set_transform(PointTransform* transform) override;
  bool inside_tile(float ll_x, float ll_y, float size) override;
  bool inside_circle(double centre_x, double centre_y, double radius) override;
  bool inside_rectangle(double min_x, double min_y, double max_x, double max_y) override;
  bool seek(int64_t) override { return false; }
  void close(bool close_stream = true) override;
  bool read_next_point() override;

  uint64_t buffered_points() const { return buffered_; }

 private:
  using Parts = std::vector<std::pair<uint8_t*, uint32_t>>;  // a point's bytes of a record, in order
  // Appends a record of a point of the own items whose bytes lie at these
  // places (parts_ or the same items of another point).
  void append_to_buffer(const PointRecord& from, const Parts& from_parts);
  void take_from_buffer(uint64_t index);
  void requantise(const LasScaleOffset& from);
  bool inside_area() const;

  PointReaderFactory main_opener_, neighbour_opener_;
  std::unique_ptr<PointReader> main_reader_;
  PointFieldCopier main_copier_;
  float margin_ = 0;
  PointFilter* file_filter_ = nullptr;
  PointTransform* file_transform_ = nullptr;
  // The buffer is a list of chunks of huge pages; the chunks of a closed
  // reader are kept for the next one, whose buffer then costs no fresh pages.
  static constexpr size_t chunk_bytes = size_t(16) << 20;
  std::vector<uint8_t*> chunks_;
  Parts parts_;  // the own point's
  uint32_t records_per_chunk_ = 0;
  uint32_t record_size_ = 0;
  uint64_t buffered_ = 0;
  uint8_t* write_at_ = nullptr;  // the next record's place in the last chunk
  uint32_t chunk_left_ = 0;      // records the last chunk still takes
  uint64_t read_position_ = 0;
  bool main_done_ = false;
  LasScaleOffset main_values_, neighbour_values_;  // the values the points arrive in
  int32_t area_ = area_none;
  double area_bounds_[4] = {};  // min x, min y, max x, max y
  double circle_[3] = {};
};
