// Reader of PLANS DTM files: a 200-byte header and a grid of elevations
// stored column by column from the west, each column from the south. Every
// elevation other than -9999 becomes a point; known coordinate systems and
// units are described by GeoTIFF keys. Read twice (counting, delivering).
#pragma once

#include <cstdio>
#include <string>

#include "BlockInput.h"
#include "FormatReader.h"

class PointReader_dtm : public FormatReader {
 public:
  PointReader_dtm() = default;
  ~PointReader_dtm() override;

  virtual bool open(const char* file_name);

  int format_code() const override { return 11; }
  bool seek(int64_t) override { return false; }
  void close(bool close_stream = true) override;
  bool read_next_point() override;

  int32_t column = 0, point_index = 0;
  int32_t columns = 0, points = 0;
  double origin_x = 0, origin_y = 0;
  float column_spacing = 0, point_spacing = 0;
  float no_data = -9999.0f;
  int16_t elevation_type = -1;

 private:
  void clean();
  bool open_file();
  bool next_elevation(double& value);
  void attach_geo_keys(int16_t units_h, int16_t units_v, int16_t system, int16_t zone, int16_t datum_h,
                       int16_t datum_v);

  FILE* file_ = nullptr;
  BlockInput input_;
  std::string name_;
  int64_t size_ = 0;  // of the file when opened
};

// The EPSG code of a coordinate system, zone and horizontal datum of the
// header, or 0 (with a warning through the sink for a zone out of range).
int32_t dtm_epsg_code(int16_t system, int16_t zone, int16_t datum, class MessageSink* sink);

FORMAT_READER_VARIANTS(PointReader_dtm, RequestingVariant, const char*);
