// Many input files of one format read as one stream with one header: open
// reads every file's header once and unions them (counts, bounds, records
// of the first file); reading then opens the files one after the other,
// skipping those whose rectangle misses the area, and gives each point in
// the merged layout. Files whose scale factors or offsets differ from the
// merged ones are read through their format's converting variant.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PointCopyingReader.h"
#include "PointReader.h"

class PointReader_las;
class PointReader_joined : public PointReader {
 public:
  enum class Kind { las, bin, shp, asc, bil, dtm, ply, qfit, text, none };
  using Values = std::array<double, 3>;

  PointReader_joined() = default;
  ~PointReader_joined() override;

  void set_scale_factors(const double* scale);
  void set_offsets(const double* offset);
  void set_source_numbering(int32_t start);
  void set_source_from_header(bool on);
  void set_intensity_offset(float value) { intensity_offset_ = value; }
  void set_intensity_scale(float value) { intensity_scale_ = value; }
  void set_scan_angle_offset(float value) { scan_angle_offset_ = value; }
  void set_scan_angle_scale(float value) { scan_angle_scale_ = value; }
  void set_parse_string(const char* text) { parse_ = text ? std::optional<std::string>(text) : std::nullopt; }
  void set_skip_lines(int32_t lines) { skip_ = lines; }
  void set_populate_header(bool on) { populate_ = on; }
  void set_keep_tiling(bool on) { keep_tiling_ = on; }
  void set_io_buffer_size(uint32_t size) { io_buffer_size_ = size; }

  // Adds a file; false (after a message) for a missing or unreadable name
  // or a format other than the earlier files'.
  bool add_file(const char* file_name);
  bool add_file(const char* file_name, int32_t id);
  bool open();

  int format_code() const override { return reader_ ? reader_->format_code() : 0; }
  void set_filter(PointFilter* filter) override { file_filter_ = filter; }
  void set_transform(PointTransform* transform) override { file_transform_ = transform; }
  bool clear_area() override;
  bool inside_tile(float ll_x, float ll_y, float size) override;
  bool inside_circle(double centre_x, double centre_y, double radius) override;
  bool inside_rectangle(double min_x, double min_y, double max_x, double max_y) override;
  bool seek(int64_t) override { return false; }
  void close(bool close_stream = true) override;
  bool read_next_point() override;

  uint32_t file_count() const { return uint32_t(names_.size()); }
  Kind kind() const { return kind_; }

 private:
  PointReader* new_reader(bool converting) const;
  bool open_file(PointReader& reader, const std::string& name, bool header_only);
  bool read_point_of_files();
  bool open_next_file();
  void end_of_file();

  Kind kind_ = Kind::none;
  std::unique_ptr<PointReader> reader_;
  PointFieldCopier copier_;
  // The LAS reader of the open file when it moves its points straight into
  // the merged point: same items, uncompressed, no filter or transform to
  // apply to its own point first and no index to read by (an area is tested
  // on the merged point).
  PointReader_las* direct_ = nullptr;
  bool reader_open_ = false;
  bool warned_format_ = false, warned_length_ = false, warned_attributes_ = false;
  bool rescale_ = false, reoffset_ = false;
  std::optional<Values> requested_scale_, requested_offset_;
  int32_t source_numbering_ = 0;
  bool source_from_header_ = false;
  float intensity_offset_ = 0.0f, intensity_scale_ = 1.0f, scan_angle_offset_ = 0.0f, scan_angle_scale_ = 1.0f;
  std::optional<std::string> parse_;
  int32_t skip_ = 0;
  bool populate_ = false;
  bool keep_tiling_ = false;
  uint32_t current_ = 0;
  uint32_t io_buffer_size_ = 262144;
  std::vector<std::string> names_;
  std::vector<int32_t> ids_;
  std::vector<std::array<double, 4>> rectangles_;
  PointFilter* file_filter_ = nullptr;
  PointTransform* file_transform_ = nullptr;
  int32_t area_ = area_none;
  float tile_[3] = {};
  double circle_[3] = {};
  double rectangle_[4] = {};
};

// Bounds that leave the raw coordinate range of the header's scale factors
// and offsets: the offset moves to the centre of the bounds and the scale
// factor grows tenfold per step as far as needed (each change warned about
// and flagged).
void fit_raw_range(LasFileHeader& header, MessageSink* sink, bool& rescaled, bool& reoffset);

// The reader kind of a file name by the texts it contains, tested group by
// group in this order: LAS and LAZ, binary points, shapefile, ASCII grid,
// BIL, DTM, PLY, QFIT; text for any other name.
PointReader_joined::Kind reader_kind_of(const std::string& name);
// The kind's name for messages.
const char* reader_kind_name(PointReader_joined::Kind kind);
