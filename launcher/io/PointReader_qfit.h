// Reader of QFIT laser altimetry files: records of 10, 12 or 14 signed
// 32-bit words in either byte order with time, latitude, longitude and
// elevation, delivered as WGS 84 points with GPS time and the scan azimuth,
// pitch and roll as extra attributes. Seekable.
#pragma once

#include <cstdio>
#include <string>

#include "BlockInput.h"
#include "FormatReader.h"

class ByteInput;

class PointReader_qfit : public FormatReader {
 public:
  PointReader_qfit() = default;
  ~PointReader_qfit() override;

  bool open(const char* file_name);
  virtual bool open(ByteInput* stream);

  int format_code() const override { return 12; }
  ByteInput* input_stream() override { return stream; }
  bool seek(int64_t index) override;
  void close(bool close_stream = true) override;
  bool read_next_point() override;

  FILE* file = nullptr;
  ByteInput* stream = nullptr;
  int32_t record_length = 0;
  bool little_endian = true;
  bool big_endian = false;
  int32_t data_offset = 0;
  int32_t record[14] = {};
  bool bounds_frozen = false;
  int32_t attribute_starts[4] = {-1, -1, -1, -1};  // azimuth, pitch, roll, fourth

 private:
  RecordBlock block_;
  std::string name_ = "the stream";  // as the messages name the input
};

FORMAT_READER_VARIANTS(PointReader_qfit, ImposingVariant, ByteInput*);
