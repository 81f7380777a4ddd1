// The input side of the point library: the names of the input files (a
// main list and a list of neighbouring files, from names, wildcards and
// list files), every input setting and the command-line options that set
// them, and the opening of a configured reader for the next input.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InputOptionSet.h"
#include "RectangleKdTree.h"

class MessageSink;
class PointFilter;
class PointReader;
class PointReader_las;
class PointReader_txt2;
class PointTransform;

class PointReaderFactory {
 public:
  static constexpr int max_attributes = 32;
  struct Attribute {
    int32_t type = 0;
    std::optional<std::string> name, description;
    double scale = 1.0, offset = 0.0, second_scale = 1.0, second_offset = 0.0, no_data = 2e+307;
  };
  struct Tile {
    float ll_x, ll_y, size;
  };
  struct Circle {
    double centre_x, centre_y, radius;
  };
  struct Rectangle {
    double min_x, min_y, max_x, max_y;
  };

  PointReaderFactory();
  ~PointReaderFactory();
  PointReaderFactory(const PointReaderFactory&) = delete;
  PointReaderFactory& operator=(const PointReaderFactory&) = delete;

  // Options: the input options of argv[1..argc-1], then the filter and the
  // transform options; every option used is emptied. False after a message.
  bool parse(int argc, char* argv[], bool accept_option_set);
  static void usage();

  // Opens the next listed file (or the given name, or standard input); the
  // caller owns the reader. Null after a message.
  PointReader* open(const char* name = nullptr, bool restart = false);

  // The main list. Wildcard patterns match case-sensitively, as the shell
  // does; the pattern's directory part is put in front of every found name.
  bool add_names(const char* pattern, bool unique);
  bool add_input(const char* pattern, bool unique) { return add_names(pattern, unique); }
  bool add_name(const char* name, bool unique);
  bool add_name_with_id(const char* name, int32_t id, bool unique);
  bool add_name_with_extent(const char* name, int32_t id, int64_t count, double min_x, double min_y,
                            double max_x, double max_y, bool unique);
  bool add_list_file(const char* list_file_name, bool unique);
  // True when a list file line holding exactly this name reads back as this
  // one name: false for a name with a line break, one that ends in a blank,
  // a tab or a carriage return, and one that reads as an ID and a name.
  static bool list_line_carries(const std::string& name);
  // The neighbour list (no IDs).
  bool add_neighbour_names(const char* pattern, bool unique);
  bool add_neighbour_name(const char* name, bool unique);
  bool add_neighbour_name_with_extent(const char* name, int64_t count, double min_x, double min_y,
                                      double max_x, double max_y, bool unique);
  bool add_neighbour_list_file(const char* list_file_name, bool unique);

  const char* name_at(uint32_t index) const { return main_.names[index].c_str(); }
  const char* current_file_name() const;
  bool select_file(uint32_t index);
  // Removes a name and everything listed with it.
  void remove_name(uint32_t index);
  uint32_t file_count() const { return uint32_t(main_.names.size()); }
  uint32_t neighbour_count() const { return uint32_t(neighbours_.names.size()); }
  const char* neighbour_name_at(uint32_t index) const { return neighbours_.names[index].c_str(); }
  bool has_more() const { return file_index < file_count() || stdin_pending; }
  // True while standard input (-stdin) is still to be read.
  bool standard_input_pending() const { return stdin_pending; }
  uint32_t get_file_index() const { return file_index; }
  // The per-file values of the main list (null when none was given).
  const int32_t* file_id_at(uint32_t index) const;
  bool file_extent_at(uint32_t index, Rectangle& extent) const;

  void set_io_buffer_size(uint32_t size) { io_buffer_size = size; }
  void set_merge(bool on) { merge = on; }
  void set_stored(bool on) { stored = on; }
  void set_neighbour_margin(float margin) { neighbour_margin = margin; }
  void set_auto_offset(bool on) { auto_offset = on; }
  void set_source_from_header(bool on) { source_from_header = on; }
  void set_parse_string(const char* text);
  void set_skip_lines(int32_t lines) { skip_lines = lines; }
  void set_populate_header(bool on) { populate_header = on; }
  void set_pipe_on(bool on) { pipe_on = on; }
  // The opener owns the filter and the transform it is given.
  void set_filter(PointFilter* filter);
  void set_transform(PointTransform* transform);
  void set_intensity_offset(float value) { intensity_offset = value; }
  void set_intensity_scale(float value) { intensity_scale = value; }
  void set_scan_angle_offset(float value) { scan_angle_offset = value; }
  void set_scan_angle_scale(float value) { scan_angle_scale = value; }
  void set_new_scale(const double* scale);
  void set_new_offset(const double* offset);
  void set_source_start(int32_t n);
  void set_source_shift(int32_t n);
  void set_tile(float ll_x, float ll_y, float size) { tile = Tile{ll_x, ll_y, size}; }
  void set_circle(double x, double y, double radius) { circle = Circle{x, y, radius}; }
  void set_rectangle(double min_x, double min_y, double max_x, double max_y) {
    rectangle = Rectangle{min_x, min_y, max_x, max_y};
  }
  bool add_attribute(int32_t type, const char* name, const char* description, double scale = 1.0,
                     double offset = 0.0, double second_scale = 1.0, double second_offset = 0.0,
                     double no_data = 2e+307);

  // Where the opener's and its readers' messages go (null: standard error).
  void set_message_sink(MessageSink* sink) { sink_ = sink; }

  uint32_t io_buffer_size = 262144;
  std::string file_name;  // the file being opened
  bool merge = false;
  bool stored = false;
  uint32_t file_index = 0;
  float neighbour_margin = 0;
  std::optional<std::string> kept_text;
  bool grid_comma = false;
  std::optional<std::vector<double>> new_scale;   // three values, 0 keeps an axis
  std::optional<std::vector<double>> new_offset;  // three values
  bool auto_offset = false;
  int32_t source_start = 0;
  int32_t source_shift = -1;
  bool source_from_header = false;
  bool text_input = false;
  bool text_mode_1 = false, text_mode_2 = false, text_mode_3 = false;
  float intensity_offset = 0.0f, intensity_scale = 1.0f;
  float scan_angle_offset = 0.0f, scan_angle_scale = 1.0f;
  std::vector<Attribute> attributes;
  char text_character = 0;
  std::optional<std::string> parse_string;
  int32_t skip_lines = 0;
  bool populate_header = false;
  bool keep_tiling = false;
  bool pipe_on = false;
  bool stdin_pending = false;
  bool unique = false;
  std::unique_ptr<PointFilter> filter;
  std::unique_ptr<PointTransform> transform;
  std::unique_ptr<InputOptionSet> option_set;
  uint32_t decompress_mask = 0xFFFFFFFF;
  std::optional<Tile> tile;
  std::optional<Circle> circle;
  std::optional<Rectangle> rectangle;

 private:
  // One list of files with its per-file values, which stay in step with the
  // names.
  struct FileList {
    const char* what;
    std::vector<std::string> names;
    std::vector<int32_t> ids;
    std::vector<int64_t> counts;
    std::vector<std::optional<Rectangle>> extents;
    bool have_ids = false;
    std::unique_ptr<RectangleKdTree> tree;

    bool contains(const std::string& name) const;
    void remove(uint32_t index);
  };

  bool add_to(FileList& list, const char* name, bool unique, const int32_t* id = nullptr,
              int64_t count = 0, const Rectangle* extent = nullptr);
  bool add_names_to(FileList& list, const char* pattern, bool unique);
  bool add_list_file_to(FileList& list, const char* list_file_name, bool unique);
  PointReader_las* new_las_reader(bool use_auto_offset) const;
  PointReader* open_las(const char* name);
  PointReader* open_format(int format, const char* what);
  PointReader_txt2* new_text_reader() const;
  PointReader* open_text();
  PointReader* open_ply();
  PointReader* open_merged();
  PointReader* open_neighbours(const char* name, bool restart);
  void hand_over(PointReader* reader, bool las);
  PointReader* wrap(PointReader* reader);

  FileList main_{"file list", {}, {}, {}, {}, false, nullptr};
  FileList neighbours_{"neighbour list", {}, {}, {}, {}, false, nullptr};
  MessageSink* sink_ = nullptr;
};
