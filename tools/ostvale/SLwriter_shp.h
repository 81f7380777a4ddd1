// Writes PolyLineZ shapefiles: the .shp, its .shx index and a .dbf without fields.
#pragma once

#include <string>
#include <vector>

#include "SLwriter_groups.h"

namespace ostvale {

class SLwriter_shp : public SLwriter_groups {
 public:
  // file_name names the companion files; standard output is refused.
  bool open(FILE* stream, const std::string& file_name);
  bool close(bool close_file = true) override;
  void abandon() override;

 private:
  void write_points(const std::vector<const ShapeVertex*>& points, bool ring) override;
  void write_headers();
  void write_header(FILE* f, int32_t length_words);
  // False after a message naming the file when a seek or write failed.
  bool patch_header(FILE* f, int32_t length_words, const std::string& name);

  FILE* shx = nullptr;
  FILE* dbf = nullptr;
  std::string shp_name, shx_name;
  int32_t records = 0;
  std::vector<unsigned char> record;  // the record being written
  int64_t file_length = 50;  // in 16-bit words
  bool headers_written = false;
};

}  // namespace ostvale
