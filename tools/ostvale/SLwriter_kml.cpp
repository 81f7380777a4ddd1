/*
 * Writes each finished polyline as a LineString inside one Placemark. The opening tags are held
 * back until the first polyline is due, so an offset or bounding box set after open still reaches
 * the name. At close the remaining groups are flushed, then the tags are closed.
 */
#include "SLwriter_kml.h"

namespace ostvale {

bool SLwriter_kml::open(FILE* stream) {
  if (!stream) return false;
  file = stream;
  v_count = l_count = 0;
  header_written = false;
  return true;
}

void SLwriter_kml::write_name() {
  // The lower corner with the offset added, in thousands: x 500000 and y 4649900 give E500.0k
  // N4649.9k.
  if (bb_min_f) {
    const Double3 o = offset_d.value_or(Double3{0, 0, 0});
    put_text("  <name>E%.1fk N%.1fk</name>\n", ((*bb_min_f)[0] + o[0]) * 0.001,
             ((*bb_min_f)[1] + o[1]) * 0.001);
  } else {
    put_text("  <name>Elevation Contours</name>\n");
  }
}

void SLwriter_kml::write_header() {
  header_written = true;
  put_text("<kml>\n");
  put_text(" <Document>\n");
  write_name();
  put_text("  <Style id=\"yellow\">\n");
  put_text("   <LineStyle>\n");
  put_text("   <color>7f00ffff</color>\n");
  put_text("   <width>2</width>\n");
  put_text("   </LineStyle>\n");
  put_text("  </Style>\n");
  put_text("  <Placemark>\n");
  write_name();
  put_text("   <styleUrl>#yellow</styleUrl>\n");
  put_text("   <MultiGeometry>\n");
}

void SLwriter_kml::write_points(const std::vector<const ShapeVertex*>& points, bool ring) {
  if (!header_written) write_header();
  put_text("   <LineString>\n");
  put_text("    <tessellate>0</tessellate>\n");
  put_text("    <extrude>0</extrude>\n");
  put_text("    <altitudeMode>absolute</altitudeMode>\n");
  put_text("    <coordinates>\n");
  for (size_t i = 0; i < points.size(); i++) {
    Double3 p = true_position(*points[i]);
    bool closing = ring && i + 1 == points.size();
    put_text(closing ? "%4.10f,%4.10f,%.8g\n" : "%4.10f,%4.10f,%g\n", p[0], p[1], p[2]);
  }
  put_text("    </coordinates>\n");
  put_text("   </LineString>\n");
}

bool SLwriter_kml::close(bool close_file) {
  close_counts();
  // Flushing may still write LineStrings, so it comes before the closing tags. If there was no
  // polyline at all, the header is written now so that the tags match.
  flush_open_vertices();
  if (!header_written) write_header();
  put_text("  </MultiGeometry>\n");
  put_text("  </Placemark>\n");
  put_text(" </Document>\n");
  put_text("</kml>\n");
  return close_file_if(close_file);
}

}  // namespace ostvale
