// Writes a polyline stream as one KML document: a Placemark with a yellow
// line style holding one LineString per polyline.
#pragma once

#include "SLwriter_groups.h"

namespace ostvale {

class SLwriter_kml : public SLwriter_groups {
 public:
  bool open(FILE* stream);
  bool close(bool close_file = true) override;

 private:
  void write_points(const std::vector<const ShapeVertex*>& points, bool ring) override;
  void write_header();
  void write_name();

  bool header_written = false;
};

}  // namespace ostvale
