// Reader of BIL rasters: a binary file of samples described by a text
// header file beside it (".hdr") and optionally placed by a world file
// (".blw"). Every cell of band 1 with a value becomes a point at the cell's
// centre; the samples are read twice (counting, then delivering).
#pragma once

#include <cstdio>
#include <string>

#include "BlockInput.h"
#include "FormatReader.h"

class PointReader_bil : public FormatReader {
 public:
  enum Layout { bil, bip, bsq };

  PointReader_bil() = default;
  ~PointReader_bil() override;

  virtual bool open(const char* file_name);

  int format_code() const override { return 10; }
  bool seek(int64_t) override { return false; }
  void close(bool close_stream = true) override;
  bool read_next_point() override;

  int32_t column = 0, row = 0;
  int32_t ncols = 0, nrows = 0, nbands = 0, nbits = 0;
  double ulxmap = format_rules::not_set, ulymap = format_rules::not_set;
  float xdim = 0, ydim = 0;
  float no_data = -9999.0f;
  bool float_samples = false;
  bool signed_samples = false;
  bool big_endian = false;
  Layout layout = bil;

 private:
  void clean();
  bool read_header_file(const std::string& name);
  void read_world_file(const std::string& name);
  bool open_samples(const std::string& name);
  // The next sample of band 1 (skipping the other bands); false at the end
  // of the file.
  bool next_sample(float& value);

  FILE* file_ = nullptr;
  BlockInput input_;
  int32_t sample_bytes_ = 1;
  int64_t cell_skip_ = 0;  // bytes of other bands after each sample
  int64_t row_skip_ = 0;   // bytes of other bands after each row
  int32_t next_column_ = 0;
};

FORMAT_READER_VARIANTS(PointReader_bil, RequestingVariant, const char*);
