// Reading the header of every listed file into the summary table.
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstring>

#include "CoordinateProjector.h"
#include "FileSummary.h"
#include "GLUI.h"
#include "LasRecordIds.h"
#include "LauncherState.h"
#include "LazDescription.h"
#include "MapView.h"
#include "PointReader.h"
#include "SpatialIndex.h"
#include "ToolRunner.h"
#include "WindowMessages.h"

std::vector<FileSummary> summaries;
int summary_count = 0;
int picked_file = -1;
uint64_t total_points = 0;
double bounds_min_x = 0, bounds_min_y = 0, bounds_min_z = 0, bounds_max_x = 0, bounds_max_y = 0, bounds_max_z = 0;
float extent_x = 0, extent_y = 0;
float view_origin_x = 0, view_origin_y = 0;

std::string base_name(const std::string& path) {
  for (size_t i = path.size(); i-- > 1;)
    if (path[i] == '/') return path.substr(i + 1);
  return path;
}

uint32_t pack_vennik_version(unsigned major, unsigned minor, unsigned revision, uint32_t chunk_size) {
  return (major & 0xF) | (minor & 0xF) << 4 | (revision & 0xF) << 8 | (chunk_size & 0xFFFFF) << 12;
}

namespace {

// The payload length of a projection record, 0 when the file has none.
size_t record_length(const LasFileHeader& h, uint16_t record_id) {
  for (uint32_t i = 0; h.vlrs && i < h.number_of_variable_length_records; ++i)
    if (h.vlrs[i].record_id == record_id && las_user_id_is(h.vlrs[i].user_id, las_ids::projection_user_id))
      return h.vlrs[i].record_length_after_header;
  return 0;
}

// Projection text and units from the file's GeoTIFF keys, through a projector
// of its own so that nothing of an earlier file carries over.
void read_projection(const LasFileHeader& h, FileSummary& s) {
  using launcher_tables::no_projection_text;
  using launcher_tables::unknown_projection_text;
  if (!h.geotiff_directory) {
    s.projection_text = no_projection_text;
    return;
  }
  const size_t keys = h.geotiff_keys ? h.geotiff_directory->number_of_keys : 0;
  const size_t doubles = h.geotiff_doubles ? record_length(h, las_ids::geotiff_doubles_id) / sizeof(double) : 0;
  char text[512] = {};
  CoordinateProjector projector_of_file;
  const auto* entries = reinterpret_cast<const GeoKey*>(h.geotiff_keys);
  if (projector_of_file.set_from_geo_keys(h.geotiff_directory->number_of_keys, {entries, keys}, h.geotiff_ascii,
                                          {h.geotiff_doubles, doubles}, text, true)) {
    s.projection_text = text;
    // Angular coordinates have no linear units, for heights neither.
    const int horizontal = projector_of_file.horizontal_unit_code(true);
    s.horizontal_unit = uint8_t(horizontal - 9001);
    s.vertical_unit = horizontal == 9000 ? 255 : uint8_t(projector_of_file.vertical_unit_code(true) - 9001);
  } else {
    s.projection_text = unknown_projection_text;
    s.horizontal_unit = s.vertical_unit = 255;
  }
}

void copy_header(const LasFileHeader& from, SummaryHeader& to) {
  static_cast<LasScaleOffset&>(to) = from;
  static_cast<LasHeaderFields&>(to) = from;
  to.user_data_in_header = nullptr;
  to.vlrs = nullptr;
  to.evlrs = nullptr;
  to.geotiff_directory = nullptr;
  to.geotiff_keys = nullptr;
  to.geotiff_doubles = nullptr;
  to.geotiff_ascii = nullptr;
  to.wkt_math_transform = nullptr;
  to.wkt_coordinate_system = nullptr;
  to.classification_table = nullptr;
  to.waveform_descriptors = nullptr;
  to.laz_description = nullptr;
  to.record10_copy = nullptr;
  to.record20_copy = nullptr;
  to.user_data_after_header = nullptr;
}

// Drops the files the table has no room for, with one message.
void drop_files_beyond_table() {
  const uint32_t room = launcher_tables::kMaxSummaries;
  if (reader_factory.file_count() <= room) return;
  show_message(launcher_tables::too_many_files_format, launcher_tables::kMaxSummaries,
               reader_factory.file_count() - room);
  while (reader_factory.file_count() > room) reader_factory.remove_name(reader_factory.file_count() - 1);
}
}  // namespace

bool set_picked_file(int index) {
  if (index != picked_file && !may_pick_file()) {
    if (controls.file_list) controls.file_list->set_current_item(picked_file);
    return false;
  }
  picked_file = index;
  if (controls.file_list) controls.file_list->set_current_item(index);
  show_info_panel();
  return true;
}

bool drawable_bounds(const SummaryHeader& h) {
  for (const double v : {h.min_x, h.min_y, h.max_x, h.max_y})
    if (!(std::fabs(v) <= launcher_tables::kMaxDrawnCoordinate)) return false;
  return true;
}

void load_summaries() {
  const int s = summary_count;
  for (int i = s; i < int(reader_factory.file_count());) {
    if (i >= launcher_tables::kMaxSummaries) {
      drop_files_beyond_table();
      break;
    }
    // The opener refuses, with a message, what is no regular file (a FIFO
    // or a device would block the start or never end) and the files this
    // program writes its messages into.
    const char* name = reader_factory.name_at(uint32_t(i));
    reader_factory.select_file(uint32_t(i));
    PointReader* reader = reader_factory.open();
    if (!reader) {
      reader_factory.remove_name(uint32_t(i));
      continue;
    }
    const LasFileHeader& h = reader->header;
    const uint64_t count = h.point_count();
    // A file cut short (a copy that stopped) still has its whole header:
    // its reader tells, and how many of its points the file holds when the
    // format can say.
    uint64_t present = count;
    if (int64_t held = -1; reader->ends_early(held)) {
      if (held >= 0) {
        present = uint64_t(held);
        show_message(launcher_tables::file_cut_short_format, name, static_cast<unsigned long long>(present),
                     static_cast<unsigned long long>(count));
      } else {
        show_message(launcher_tables::file_cut_short_laz_format, name);
      }
    }
    if (summary_count == 0) {
      total_points = count;
      bounds_min_x = h.min_x, bounds_min_y = h.min_y, bounds_min_z = h.min_z;
      bounds_max_x = h.max_x, bounds_max_y = h.max_y, bounds_max_z = h.max_z;
    } else {
      total_points += count;
      bounds_min_x = std::min(bounds_min_x, h.min_x), bounds_min_y = std::min(bounds_min_y, h.min_y);
      bounds_min_z = std::min(bounds_min_z, h.min_z), bounds_max_x = std::max(bounds_max_x, h.max_x);
      bounds_max_y = std::max(bounds_max_y, h.max_y), bounds_max_z = std::max(bounds_max_z, h.max_z);
    }
    FileSummary& summary = summaries.emplace_back();
    copy_header(h, summary.header);
    if (present < count) summary.points_present = present;
    if (const LazDescription* laz = h.laz_description)
      summary.vennik_version =
          pack_vennik_version(laz->version_major, laz->version_minor, laz->version_revision, laz->chunk_size);
    if (reader->get_index()) {
      summary.footprint = std::make_unique<FootprintTracer>();
      summary.footprint->setup(reader->get_index());
      summary.footprint_polygons = summary.footprint->trace_all();
    }
    read_projection(h, summary);
    if (controls.file_list) controls.file_list->add_item(i, base_name(reader_factory.name_at(uint32_t(i))).c_str());
    ++summary_count;
    reader->close();
    delete reader;
    ++i;
  }
  if (s >= summary_count) return;
  // Bounds that are no numbers or lie far beyond any survey (a damaged
  // header) would leave nothing to see: such a file is listed, said, and
  // left out of the map's extent, and is not drawn.
  bool any_drawn = false;
  for (int i = 0; i < summary_count; ++i) {
    const SummaryHeader& h = summaries[size_t(i)].header;
    if (!drawable_bounds(h)) {
      if (i >= s) show_message(launcher_tables::bounds_not_drawn_format, reader_factory.name_at(uint32_t(i)));
      continue;
    }
    if (!any_drawn) {
      bounds_min_x = h.min_x, bounds_min_y = h.min_y, bounds_min_z = h.min_z;
      bounds_max_x = h.max_x, bounds_max_y = h.max_y, bounds_max_z = h.max_z;
      any_drawn = true;
      continue;
    }
    bounds_min_x = std::min(bounds_min_x, h.min_x), bounds_min_y = std::min(bounds_min_y, h.min_y);
    bounds_min_z = std::min(bounds_min_z, h.min_z), bounds_max_x = std::max(bounds_max_x, h.max_x);
    bounds_max_y = std::max(bounds_max_y, h.max_y), bounds_max_z = std::max(bounds_max_z, h.max_z);
  }
  if (!any_drawn) bounds_min_x = bounds_min_y = bounds_min_z = bounds_max_x = bounds_max_y = bounds_max_z = 0;
  extent_x = float(bounds_max_x - bounds_min_x);
  extent_y = float(bounds_max_y - bounds_min_y);
  if (s == 0) {
    auto snap = [](double centre, double scale) {
      const float g = float(scale) * launcher_tables::kOriginGridSteps;
      const double steps = centre / g;
      if (!(g > 0) || !std::isfinite(steps)) return 0.0f;
      return float(g * double(int64_t(steps >= 0 ? steps + 0.5 : steps - 0.5)));
    };
    view_origin_x = snap((bounds_max_x + bounds_min_x) / 2, summaries[0].header.x_scale_factor);
    view_origin_y = snap((bounds_max_y + bounds_min_y) / 2, summaries[0].header.y_scale_factor);
  }
  for (int i = s; i < summary_count; ++i) {
    FileSummary& f = summaries[size_t(i)];
    if (!drawable_bounds(f.header)) {
      f.view_min_x = f.view_min_y = f.view_max_x = f.view_max_y = std::numeric_limits<float>::quiet_NaN();
      continue;
    }
    f.view_min_x = float(f.header.min_x - view_origin_x);
    f.view_min_y = float(f.header.min_y - view_origin_y);
    f.view_max_x = float(f.header.max_x - view_origin_x);
    f.view_max_y = float(f.header.max_y - view_origin_y);
  }
  // The first new file is picked, unless a command waits for confirmation.
  set_picked_file(s);
}
