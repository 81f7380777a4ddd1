// Reader of text points, one point per line, the fields named by a parse
// string (see PointFieldParser). It makes up a LAS header for the text, can
// skip leading lines, pre-scan the file to fill the header before the first
// point, carry up to 32 extra attributes, and read two scanner export
// layouts: a point list with its count, and a scanner grid with its size,
// scanner position and transformation. The file may be compressed.
#pragma once

#include <cstdio>
#include <string>

#include "FormatReader.h"
#include "PointFieldParser.h"

class PointReader_txt2 : public FormatReader {
 public:
  static constexpr const char* default_parse_string = "xyz";

  PointReader_txt2() = default;
  ~PointReader_txt2() override;

  virtual bool open(const char* file_name, uint8_t point_type = 0, const char* parse_string = nullptr,
                    int32_t skip_lines = 0, bool populate_header = false);
  // Reads from an open stream (standard input): the reader closes it only
  // when it opened it itself.
  bool open_stream(FILE* stream, const char* file_name, uint8_t point_type, const char* parse_string,
                   int32_t skip_lines, bool populate_header);

  void set_intensity_offset(float value) { fields_.intensity_offset = value; }
  void set_intensity_scale(float value) { fields_.intensity_scale = value; }
  void set_scan_angle_offset(float value) { fields_.scan_angle_offset = value; }
  void set_scan_angle_scale(float value) { fields_.scan_angle_scale = value; }
  // type_index 0 to 9 is the LAS data type minus one; false for a 33rd.
  bool add_attribute(int32_t type_index, const char* name, const char* description = nullptr, double scale = 1.0,
                     double offset = 0.0, double pre_scale = 1.0, double pre_offset = 0.0,
                     double no_data = 2e+307);
  // The presets of two scanner export layouts: the point list (intensity
  // offset 2048), the scanner grid with its record, and the scanner grid
  // whose transformation the opener applies.
  void set_point_list_preset();
  void set_grid_preset();
  void set_grid_transform_preset();
  bool carries_transformation() const { return preset_[2]; }

  int format_code() const override { return 5; }
  bool seek(int64_t index) override;
  void close(bool close_stream = true) override;
  bool read_next_point() override;

  bool piped = false;
  bool populated = false;

 private:
  bool next_line();
  // A line that does not fit the letters: named for the first few of a
  // reading, then counted; tell_skipped_lines says how many more there were.
  void line_skipped();
  void tell_skipped_lines();
  // Reads lines until one parses with the letters; false at the end.
  bool first_parsing_line(const std::string& letters);
  bool read_preset_header(bool for_prescan);
  bool prescan();
  bool open_file();
  bool reopen();
  void count_and_widen();
  void finish_bounds();
  void write_attribute_bounds();

  FILE* file_ = nullptr;
  bool own_file_ = false;
  std::string name_;
  std::string parse_;
  int32_t skip_ = 0;
  uint8_t point_type_ = 0;
  bool preset_[3] = {};
  PointFieldParser fields_;
  char* line_ = nullptr;
  size_t line_capacity_ = 0;
  ssize_t line_length_ = 0;
  bool first_pending_ = false;
  int64_t data_start_ = 0;  // where the points begin, for a seek back
  int64_t counted_ = 0;     // points that have updated the header (each once)
  uint64_t long_lines_ = 0; // lines too long to be read, for the warnings
  uint64_t unfit_lines_ = 0;
  // The parse string of the pre-scan once it has said the lines that do not
  // fit it (and the long ones): the reading after it says only the others.
  std::string prescanned_;
};

FORMAT_READER_VARIANTS(PointReader_txt2, ImposingVariant, const char*, uint8_t, const char*, int32_t, bool);
