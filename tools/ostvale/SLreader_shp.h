// Reads the polyline and polygon records of a shapefile as a polyline stream.
#pragma once

#include <string>
#include <vector>

#include "SLreader.h"

namespace ostvale {

class SLreader_shp : public SLreader {
 public:
  // name: the input for messages ("input file 'a.shp'", "standard input").
  bool open(FILE* stream, const std::string& name);
  int read_element() override;
  int read_element_split() override { return read_element(); }
  void close(bool close_file = true) override;

 private:
  // Reads the next record with points: 1, 0 at the end of the file, -1 for a corrupt record.
  int read_record();

  std::string name_;
  int64_t length_ = 0;  // of the file in bytes, as its header gives it
  int64_t read_ = 0;    // bytes read so far
  int64_t record_number_ = 0;  // of the record read last, from 1
  int32_t shape_type = 0;
  std::vector<int32_t> part_ends;  // start of each part after the first, then the point count
  std::vector<Float3> points;
  std::vector<unsigned char> record;  // the content of the record being read
  size_t part = 0, point = 0;
  bool line_due = false;
  bool ended = false;
};

}  // namespace ostvale
