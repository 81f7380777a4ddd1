// Reader of ASCII grids: keyword lines, then the cell values row by row from
// the top. Every cell with a value becomes a point at the cell's centre. The
// grid is read twice (counting, then delivering); it may be compressed.
#pragma once

#include <cstdio>
#include <string>

#include "FormatReader.h"

class PointReader_asc : public FormatReader {
 public:
  PointReader_asc() = default;
  ~PointReader_asc() override;

  virtual bool open(const char* file_name, bool comma_as_point = false);

  int format_code() const override { return 9; }
  bool seek(int64_t) override { return false; }
  void close(bool close_stream = true) override;
  bool read_next_point() override;

  bool piped = false;
  bool comma_as_point = false;
  int32_t ncols = 0, nrows = 0;
  int32_t column = 0, row = 0;
  double centre_x = format_rules::not_set, centre_y = format_rules::not_set;
  float cell_size = 0;
  float no_data = -9999.0f;

 private:
  void clean();
  bool open_file();
  bool next_line();
  // The next value of the grid: false at the end of the file; valid false
  // for the no-data value and for a token that is no number.
  bool next_value(double& value, bool& valid);
  bool parse_header(double& corner_x, double& corner_y);

  FILE* file_ = nullptr;
  std::string name_;
  char* line_ = nullptr;
  size_t line_capacity_ = 0;
  const char* position_ = nullptr;
  const char* end_ = nullptr;
  int64_t header_lines_ = 0;
  bool warned_token_ = false;
};

FORMAT_READER_VARIANTS(PointReader_asc, RequestingVariant, const char*, bool);
