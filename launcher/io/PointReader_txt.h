// Reader of the vertices of PLY files, ASCII or binary in either byte order:
// the vertex element's properties become a parse string (coordinates,
// intensity, colours, the rest extra attributes) and each vertex one point.
// The file may be compressed.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "FormatReader.h"
#include "PointFieldParser.h"

class PointReader_txt : public FormatReader {
 public:
  PointReader_txt() = default;
  ~PointReader_txt() override;

  // With populate_header (and a file, not a pipe) every vertex is read once
  // first, so that the header holds the bounds and the count of them all.
  virtual bool open(const char* file_name, uint8_t point_type = 0, bool populate_header = false);
  bool open_stream(FILE* stream, const char* file_name, uint8_t point_type);

  void set_intensity_offset(float value) { fields_.intensity_offset = value; }
  void set_intensity_scale(float value) { fields_.intensity_scale = value; }

  int format_code() const override { return 4; }
  bool seek(int64_t index) override;
  void close(bool close_stream = true) override;
  bool read_next_point() override;

  bool piped = false;
  // The letters and value types the vertex properties map to.
  std::string parse_string;
  std::string value_types;  // f float, d double, B uint8, I int32, U uint32

 private:
  enum Encoding { ascii, little, big };
  bool read_header();
  bool add_property(const std::string& type, const std::string& name);
  bool read_vertex();
  bool next_record(const uint8_t*& record);
  void finish();
  bool prescan();
  void choose_scale_offset();

  FILE* file_ = nullptr;
  bool own_file_ = false;
  std::string name_;
  Encoding encoding_ = ascii;
  uint64_t count_ = 0;
  size_t record_size_ = 0;
  PointFieldParser fields_;
  char* line_ = nullptr;
  size_t line_capacity_ = 0;
  int64_t data_start_ = -1;
  int64_t counted_ = 0;
  bool first_pending_ = false;
  // Binary vertices: one step per property, worked out from the parse
  // string once; records are read in blocks.
  struct Step {
    char type;
    char letter;        // 0 for an attribute
    int32_t attribute;  // the attribute index, or -1
  };
  std::vector<Step> steps_;
  std::vector<uint8_t> block_;
  size_t block_next_ = 0, block_end_ = 0;
};

FORMAT_READER_VARIANTS(PointReader_txt, ImposingVariant, const char*, uint8_t, bool);
