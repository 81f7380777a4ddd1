// Reader of TerraScan binary point files: a 56-byte header, then records of
// raw integer coordinates with class, echo, line and intensity, optionally
// followed by a time and a colour. Seekable, so a spatial index can drive it.
#pragma once

#include <cstdio>
#include <string>

#include "BlockInput.h"
#include "FormatReader.h"

class ByteInput;

class PointReader_bin : public FormatReader {
 public:
  PointReader_bin() = default;
  ~PointReader_bin() override;

  bool open(const char* file_name);
  // Reads the header from the stream (owned from now on) and samples the
  // bounds; positioned at the first point.
  virtual bool open(ByteInput* stream);

  int format_code() const override { return 3; }
  ByteInput* input_stream() override { return stream; }
  bool seek(int64_t index) override;
  void close(bool close_stream = true) override;
  bool read_next_point() override;

  FILE* file = nullptr;
  ByteInput* stream = nullptr;
  int32_t version = 0;

 private:
  void take_record(const uint8_t* record);
  std::string name_ = "the stream";  // as the messages name the input
  int32_t record_size_ = 16;  // without time and colour
  int64_t stride_ = 16;       // with them
  bool has_time_ = false, has_colour_ = false;
  int64_t counted_ = 0;
  RecordBlock block_;  // points counted by return so far (each once)
};

FORMAT_READER_VARIANTS(PointReader_bin, ImposingVariant, ByteInput*);
