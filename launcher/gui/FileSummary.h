// What the launcher keeps of every loaded file: a copy of its header values,
// its compression version, its footprint, its units and projection text and
// its extent relative to the view origin; and the table of these summaries
// with the bounds of all files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FootprintTracer.h"
#include "LasFileHeader.h"

// The header's values; every pointer into the reader's data is null.
struct SummaryHeader : LasScaleOffset, LasHeaderFields {
  uint64_t point_count() const {
    return number_of_point_records ? number_of_point_records : extended_number_of_point_records;
  }
};

struct FileSummary {
  SummaryHeader header;
  uint32_t vennik_version = 0;   // bits 0-3 major, 4-7 minor, 8-11 revision, 12-31 chunk size
  std::unique_ptr<FootprintTracer> footprint;
  // The footprint's outlines, traced once at load, in cell-corner coordinates.
  std::vector<std::vector<FootprintTracer::Point>> footprint_polygons;
  uint8_t horizontal_unit = 255;   // 0 metre, 1 foot, 2 US survey foot, 255 unknown or angular
  uint8_t vertical_unit = 255;
  int32_t listed = 0;
  // The points the file holds, where it holds fewer than its header counts.
  uint64_t points_present = ~uint64_t(0);
  float view_min_x = 0, view_min_y = 0, view_max_x = 0, view_max_y = 0;
  std::string projection_text;
};

// Summary i belongs to the opener's file i.
extern std::vector<FileSummary> summaries;
extern int summary_count;
extern int picked_file;   // out of range: none
extern uint64_t total_points;
extern double bounds_min_x, bounds_min_y, bounds_min_z, bounds_max_x, bounds_max_y, bounds_max_z;
extern float extent_x, extent_y;
extern float view_origin_x, view_origin_y;

// The part of a path after its last '/' (a separator in the first place is
// not looked at); the whole path without one. A '\' is part of a name.
std::string base_name(const std::string& path);
// Packs a compression description's version and chunk size.
uint32_t pack_vennik_version(unsigned major, unsigned minor, unsigned revision, uint32_t chunk_size);
// Fills the information fields from the picked file's summary.
void show_info_panel();
// Makes file `index` the picked one: listed as current, its header shown.
// Every pick goes through here: while a command waits for confirmation the
// picked file stays, with a word, and false is returned.
bool set_picked_file(int index);
