// Reader of the points of a shapefile (.shp): the six point shape types,
// every point of a record one LAS point of format 0; z from the Z types,
// M values dropped. The file may be compressed (see OpenInput.h).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "BlockInput.h"
#include "FormatReader.h"

class PointReader_shp : public FormatReader {
 public:
  PointReader_shp() = default;
  ~PointReader_shp() override;

  virtual bool open(const char* file_name);

  int format_code() const override { return 7; }
  bool seek(int64_t) override { return false; }
  void close(bool close_stream = true) override;
  bool read_next_point() override;

  FILE* file = nullptr;
  int32_t shape_type = 0;
  bool piped = false;

 private:
  bool read_record();
  bool read_quantised(int64_t n, int axis);

  std::vector<int32_t> buffer_;  // X, Y (and Z for the Z types) per point of the record
  int32_t record_points_ = 0;
  int32_t record_index_ = 0;
  int32_t stride_ = 2;
  BlockInput input_;
  std::string name_;   // for messages
};

FORMAT_READER_VARIANTS(PointReader_shp, ImposingVariant, const char*);
