// The information fields of the left panel and the status line: the picked
// file's header facts.
#include <charconv>
#include <cstdio>
#include <string>

#include "Draw.h"
#include "FileSummary.h"
#include "GLUI.h"
#include "LauncherState.h"
#include "MapView.h"
#include "WindowMessages.h"

namespace {

template <class... A>
std::string format(const char* pattern, A... values) {
  char buf[512];
  std::snprintf(buf, sizeof buf, pattern, values...);
  return buf;
}

// A number with every digit it holds, without an exponent where that stays
// short (5420000, not 5.42e+06; 0.001).
std::string number(double value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr - buf > 24) r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// The points of return r + 1: LAS 1.4 formats 6 to 10 count them in the
// 64-bit fields only, the older formats in the 32-bit ones.
unsigned long long by_return(const SummaryHeader& h, int r) {
  const uint64_t legacy = h.number_of_points_by_return[r], extended = h.extended_number_of_points_by_return[r];
  const uint64_t first = h.point_data_format >= 6 ? extended : legacy;
  return first ? first : (h.point_data_format >= 6 ? legacy : extended);
}

void set(int field, const std::string& text) {
  if (controls.info[field]) controls.info[field]->set_text(text.c_str());
}

// Index into controls.info of the fields L39-L49, L51-L61, L63-L65.
int info_index(int row) { return row <= 49 ? row - 39 : row <= 61 ? row - 40 : row - 41; }

void show_defaults() {
  using namespace launcher_tables;
  if (controls.status) controls.status->set_text(status_initial);
  for (int i = 0; i < 11; ++i) set(i, info_initial_1[i]);
  for (int i = 0; i < 11; ++i) set(11 + i, info_initial_2[i]);
  for (int i = 0; i < 3; ++i) set(22 + i, info_initial_3[i]);
  set(info_index(41), "");
  set(info_index(42), "");
  set(info_index(44), info_no_points);
  set(info_index(51), info_no_records);
  set(info_index(64), "");
  set(info_index(65), "");
}
}  // namespace

void show_info_panel() {
  using namespace launcher_tables;
  if (picked_file < 0 || picked_file >= summary_count) {
    show_defaults();
    return;
  }
  const FileSummary& s = summaries[size_t(picked_file)];
  const SummaryHeader& h = s.header;
  // The picked file's path in a line of fixed width: a long one moves no
  // other control of the bottom panel.
  if (controls.status)
    controls.status->set_text(glui_draw::fitting_tail(reader_factory.name_at(uint32_t(picked_file)), message_line_width()));
  set(info_index(39), format(info_version_format, h.version_major, h.version_minor));
  set(info_index(40), format(info_source_format, h.file_source_ID));
  set(info_index(41), format(info_text_format, h.system_identifier));
  set(info_index(42), format(info_text_format, h.generating_software));
  set(info_index(43), format(info_created_format, h.file_creation_day, h.file_creation_year));
  // The whole count, also beyond 32 bits.
  if (s.points_present < h.point_count())
    set(info_index(44), format(info_points_cut_format, static_cast<unsigned long long>(h.point_count()),
                               static_cast<unsigned long long>(s.points_present)));
  else
    set(info_index(44), format(info_points_format, static_cast<unsigned long long>(h.point_count())));
  set(info_index(45), format(info_format_format, h.point_data_format, h.point_data_record_length));
  // The bounds as the file stores coordinates: a header written from sums
  // holds digits beyond its scale (480000.16000000003).
  const double scale[3] = {h.x_scale_factor, h.y_scale_factor, h.z_scale_factor};
  const double offset[3] = {h.x_offset, h.y_offset, h.z_offset};
  const double low[3] = {h.min_x, h.min_y, h.min_z}, high[3] = {h.max_x, h.max_y, h.max_z};
  for (int a = 0; a < 3; ++a)
    set(info_index(46 + a), format(info_range_format[a], number(to_file_precision(low[a], scale[a], offset[a])).c_str(),
                                   number(to_file_precision(high[a], scale[a], offset[a])).c_str()));
  const uint32_t v = s.vennik_version;
  set(info_index(49), v & 0xF ? format(info_compression_format, v & 0xF, (v >> 4) & 0xF, (v >> 8) & 0xF, v >> 12)
                              : std::string(info_uncompressed));
  set(info_index(51), format(info_records_format, h.number_of_variable_length_records));
  set(info_index(52), format(info_encoding_format, h.global_encoding));
  set(info_index(53), format(info_header_size_format, h.header_size));
  set(info_index(54), format(info_offset_format, h.offset_to_point_data));
  for (int r = 0; r < 5; ++r)
    set(info_index(55 + r), format(info_returns_format, r + 1, by_return(h, r)));
  set(info_index(60), format(info_offsets_format, number(h.x_offset).c_str(), number(h.y_offset).c_str(),
                             number(h.z_offset).c_str()));
  set(info_index(61), format(info_scales_format, number(h.x_scale_factor).c_str(), number(h.y_scale_factor).c_str(),
                             number(h.z_scale_factor).c_str()));
  set(info_index(63), s.projection_text);
  set(info_index(64), s.horizontal_unit < 3 ? format(info_horizontal_unit_format, unit_items[s.horizontal_unit]) : "");
  set(info_index(65), s.vertical_unit < 3 ? format(info_vertical_unit_format, unit_items[s.vertical_unit]) : "");
}
