/*
 * Reads points from text lines, each taken apart by a parse string. open leads through open_file
 * to open_stream, which reads the layout's header lines or skips lines, then parses the first
 * point and keeps it pending for read_next_point. With populate_header, prescan first reads the
 * whole input under a reduced parse string, fills in counts and bounds and sets populated, after
 * which the reading proper leaves the bounds alone. The methods share line_, line_length_ and
 * point, so a new line overwrites the last. Attributes and presets have to be set before open,
 * which uses them for the header.
 */
#include "PointReader_txt2.h"

#include <charconv>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "BoundedLine.h"
#include "LasRecordIds.h"
#include "Messages.h"
#include "OpenInput.h"
#include "Rounding.h"

using namespace format_rules;

namespace {

constexpr int read_buffer_size = 2621440;
constexpr uint16_t point_list_record_id = 2000;
constexpr uint16_t grid_record_id = 2001;
// Lines that do not fit the parse string are named up to this many in one
// reading of the file; the rest are counted.
constexpr uint64_t named_unfit_lines = 5;

// Whole numbers on a line: false when fewer than n convert.
template <class T>
bool numbers_of(const char* line, size_t length, T* out, int n) {
  const char* p = line;
  const char* end = line + length;
  for (int i = 0; i < n; i++) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == ',' || *p == ';')) p++;
    // from_chars refuses a leading plus sign, so it is stepped over: "+3;4" gives 3 and 4. Text
    // after the nth number is ignored.
    if (p < end && *p == '+') p++;
    auto r = std::from_chars(p, end, out[i]);
    if (r.ec != std::errc()) return false;
    p = r.ptr;
  }
  return true;
}

}  // namespace

PointReader_txt2::~PointReader_txt2() {
  close(true);
  std::free(line_);
}

// A pipe is emptied line by line before it is closed, so that its writer can finish; a stream
// handed in from outside is let go unclosed.
void PointReader_txt2::close(bool) {
  if (!file_) return;
  if (own_file_) {
    if (piped)
      while (next_line()) {
      }
    std::fclose(file_);
  }
  file_ = nullptr;
}

// type_index counts from 0 and the stored type from 1, so 3 becomes 4. A null name is replaced by
// one with the index, such as "attribute 0". Attributes stay for later opens, since open_stream
// does not clear them.
bool PointReader_txt2::add_attribute(int32_t type_index, const char* name, const char* description, double scale,
                                     double offset, double pre_scale, double pre_offset, double no_data) {
  if (fields_.attributes.size() >= size_t(PointFieldParser::max_attributes)) {
    report_error(sink_, "no more than %d extra attributes", PointFieldParser::max_attributes);
    return false;
  }
  PointFieldParser::Attribute a;
  a.type = type_index + 1;
  a.name = name ? name : "attribute " + std::to_string(fields_.attributes.size());
  a.description = description ? description : "";
  a.scale = scale, a.offset = offset, a.pre_scale = pre_scale, a.pre_offset = pre_offset, a.no_data = no_data;
  fields_.attributes.push_back(a);
  return true;
}

// Replaces the intensity offset and scale set before, and makes open_stream expect a point count
// line unless lines are skipped. Should a grid preset be set as well, this one decides the layout.
void PointReader_txt2::set_point_list_preset() {
  preset_[0] = true;
  fields_.intensity_offset = 2048;
  fields_.intensity_scale = 1.0f;
}
// Makes open_stream expect the ten header lines of a grid and keep them in a record of the LAS
// header.
void PointReader_txt2::set_grid_preset() {
  preset_[1] = true;
  fields_.intensity_offset = 0;
  fields_.intensity_scale = 4095;
}
// Reads the same ten lines as the grid preset and fills the transformation, but by itself adds no
// layout record.
void PointReader_txt2::set_grid_transform_preset() {
  preset_[2] = true;
  fields_.intensity_offset = 0;
  fields_.intensity_scale = 4095;
}

// A file is read up to the size it had when it was opened (its stream ends
// there). A line longer than any point's is read past and said, so that a
// file without line ends is never taken whole into memory.
bool PointReader_txt2::next_line() {
  for (;;) {
    bool cut = false;
    line_length_ = read_bounded_line(file_, line_, line_capacity_, &cut);
    if (line_length_ < 0) return false;
    if (!cut) return true;
    // prescanned_ is filled once a pre-scan is done, so the second reading does not name the same
    // long lines again.
    if (prescanned_.empty() && ++long_lines_ <= named_unfit_lines)
      report_warning(sink_, "a line of '%s' is longer than %zu bytes; skipped", name_.c_str(), kMaxTextLine);
  }
}

// A line that does not fit the pre-scan's parse string does not fit the
// whole one either: the message names the one the user gave. A line the
// pre-scan said already is not said again.
void PointReader_txt2::line_skipped() {
  if (!prescanned_.empty() && !fields_.parse_line(line_, line_ + line_length_, prescanned_, point, point.coordinates))
    return;
  if (++unfit_lines_ > named_unfit_lines) return;
  ssize_t length = line_length_;
  while (length > 0 && (line_[length - 1] == '\n' || line_[length - 1] == '\r')) length--;
  report_warning(sink_, "line '%.*s' of '%s' does not fit the parse string '%s'; skipped",
                 int(std::min<ssize_t>(length, 80)), line_, name_.c_str(), parse_.c_str());
}

void PointReader_txt2::tell_skipped_lines() {
  if (unfit_lines_ > named_unfit_lines)
    report_warning(sink_, "%" PRIu64 " more lines of '%s' do not fit the parse string '%s'; skipped",
                   unfit_lines_ - named_unfit_lines, name_.c_str(), parse_.c_str());
  unfit_lines_ = 0;
}

// Leaves the point holding the first fitting line. The pre-scan calls it with the reduced string,
// opening and going back with the full one.
bool PointReader_txt2::first_parsing_line(const std::string& letters) {
  while (next_line()) {
    if (fields_.parse_line(line_, line_ + line_length_, letters, point, point.coordinates)) return true;
    line_skipped();
  }
  tell_skipped_lines();
  report_error(sink_, "'%s' holds no line that fits the parse string '%s'", name_.c_str(), letters.c_str());
  return false;
}

bool PointReader_txt2::open(const char* file_name, uint8_t point_type, const char* parse_string, int32_t skip_lines,
                            bool populate_header) {
  if (!file_name) {
    report_error(sink_, "no text file name given");
    return false;
  }
  close(true);
  name_ = file_name;
  if (!open_file()) return false;
  return open_stream(file_, file_name, point_type, parse_string, skip_lines, populate_header);
}

bool PointReader_txt2::open_file() {
  file_ = open_input(name_.c_str(), "r", &piped, sink_);
  if (!file_) {
    report_error(sink_, "cannot open the text file '%s'", name_.c_str());
    return false;
  }
  own_file_ = true;
  if (std::setvbuf(file_, nullptr, _IOFBF, read_buffer_size) != 0)
    report_warning(sink_, "cannot set the read buffer of '%s' to %d bytes", name_.c_str(), read_buffer_size);
  return true;
}

// Back to the start of the file for a second reading.
bool PointReader_txt2::reopen() {
  // A pipe cannot be rewound: it is closed, which empties it, and opened by name once more.
  if (!piped && std::fseek(file_, 0, SEEK_SET) == 0) return true;
  close(true);
  return open_file();
}

bool PointReader_txt2::open_stream(FILE* stream, const char* file_name, uint8_t point_type, const char* parse_string,
                                   int32_t skip_lines, bool populate_header) {
  if (!stream) {
    report_error(sink_, "no stream to read text points from");
    return false;
  }
  if (file_ != stream) {
    close(true);
    file_ = stream;
    own_file_ = false;
    piped = true;  // standard input cannot be read twice
  }
  unfit_lines_ = long_lines_ = 0;
  prescanned_.clear();
  name_ = file_name ? file_name : "standard input";
  header.clean();
  populated = false;
  first_pending_ = false;
  p_count = counted_ = 0;
  parse_ = parse_string ? parse_string : default_parse_string;
  skip_ = skip_lines;
  point_type_ = point_type;
  fields_.sink = sink_;

  if (!fields_.describe_attributes(header)) return false;
  if (!fields_.check(parse_)) return false;

  label_header("text points");
  if (file_name && own_file_) {
    date_header(file_name);
  } else {
    header.file_creation_day = 1;
    header.file_creation_year = 2019;
  }
  uint8_t format = 0;
  if (!fields_.choose_format(parse_, point_type, header, format)) return false;
  if (!point.init(header.scale_offset_part(), format, header.point_data_record_length, header.attribute_part(),
                  sink_))
    return false;

  // The pre-scan needs a file it can open again, so a stream handed in goes without.
  if (populate_header && own_file_ && !prescan()) return false;
  // After a pre-scan the input stands at its start again; the header lines are read a second time,
  // now to be stored.
  if (!read_preset_header(false)) return false;
  // Taken after the header lines and before the first point, so that seek lands on the first line
  // that may hold one.
  data_start_ = piped ? -1 : std::ftell(file_);
  if (!first_parsing_line(parse_)) return false;
  if (!populated) {
    start_bounds(point.coordinates[0], point.coordinates[1], point.coordinates[2]);
    fields_.start_attribute_bounds(point);
    choose_scale_offset(nullptr, false);
  }
  first_pending_ = true;
  return true;
}

// The layouts' header lines (or the lines to skip); for the pre-scan only
// checked, else the count and the layout's record go into the header.
bool PointReader_txt2::read_preset_header(bool for_prescan) {
  const bool grid = preset_[1] || preset_[2];
  // Lines to skip win over a preset: its header lines are then not interpreted, and neither a
  // count nor a layout record is stored.
  if (skip_ > 0 || (!grid && !preset_[0])) {
    for (int32_t i = 0; i < skip_; i++)
      if (!next_line()) break;
    return true;
  }
  const uint8_t format = header.point_data_format;
  auto fail = [&](const char* what) {
    report_error(sink_, "'%s' lacks a valid %s line", name_.c_str(), what);
    return false;
  };
  auto no_memory = [&] {
    report_error(sink_, "no memory for the layout record of '%s'", name_.c_str());
    return false;
  };
  float intensity[2] = {fields_.intensity_offset, fields_.intensity_scale};
  char parse_text[16] = {};
  std::memcpy(parse_text, parse_.data(), std::min<size_t>(parse_.size(), 15));
  if (preset_[0]) {
    int64_t count;
    if (!next_line() || !numbers_of(line_, size_t(line_length_), &count, 1)) return fail("point count");
    if (for_prescan) {
      report_note(sink_, "'%s' names %lld points in its count line", name_.c_str(), static_cast<long long>(count));
      return true;
    }
    // The count a pre-scan found stays in place of the announced one; a negative count is taken as
    // 0.
    if (!populated) set_header_count(header, uint64_t(count < 0 ? 0 : count), format > 5);
    // Intensity offset and scale lie at byte 0 and the parse text at 16, with the gap zeroed by
    // calloc. The header gets the block itself and nothing here frees it.
    auto* record = static_cast<uint8_t*>(std::calloc(1, 32));
    if (!record) return no_memory();
    std::memcpy(record, intensity, 8);
    std::memcpy(record + 16, parse_text, 16);
    header.add_vlr(las_ids::tool_user_id, point_list_record_id, 32, record);
    return true;
  }
  int64_t size[2];
  double position[4][3], matrix[4][4];
  // Ten lines in a fixed order: columns, rows, four lines of three numbers and four of four. The
  // pre-scan reads them too, to reach the first point line.
  if (!next_line() || !numbers_of(line_, size_t(line_length_), &size[0], 1)) return fail("column count");
  if (!next_line() || !numbers_of(line_, size_t(line_length_), &size[1], 1)) return fail("row count");
  for (auto& row : position)
    if (!next_line() || !numbers_of(line_, size_t(line_length_), row, 3)) return fail("scanner position");
  for (auto& row : matrix)
    if (!next_line() || !numbers_of(line_, size_t(line_length_), row, 4)) return fail("transformation");
  // The grid's point count, refused when it cannot be a count.
  int64_t count = 0;
  // The product is checked before use: 4294967296 columns by 4294967296 rows would exceed 64 bits.
  if (size[0] < 0 || size[1] < 0 || __builtin_mul_overflow(size[0], size[1], &count)) {
    report_error(sink_, "'%s' names a grid of %lld columns and %lld rows, which no count can hold", name_.c_str(),
                 static_cast<long long>(size[0]), static_cast<long long>(size[1]));
    return false;
  }
  if (for_prescan) {
    report_note(sink_, "'%s' names a grid of %lld columns and %lld rows: %lld points", name_.c_str(),
                static_cast<long long>(size[0]), static_cast<long long>(size[1]), static_cast<long long>(count));
    return true;
  }
  if (!populated) set_header_count(header, uint64_t(count), format > 5);
  // Points are row vectors: each output coordinate is a column of the 3 x 3
  // part, the translation is the fourth line.
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) transformation[r * 3 + c] = matrix[c][r];
  for (int c = 0; c < 3; c++) transformation[9 + c] = matrix[3][c];
  if (preset_[1]) {
    // Intensity at byte 0, parse text at 16, the two sizes at 32, the positions (12 doubles) at 48
    // and the matrix (16 doubles) at 144, 272 bytes in all.
    auto* record = static_cast<uint8_t*>(std::calloc(1, 272));
    if (!record) return no_memory();
    std::memcpy(record, intensity, 8);
    std::memcpy(record + 16, parse_text, 16);
    std::memcpy(record + 32, size, 16);
    std::memcpy(record + 48, position, 96);
    std::memcpy(record + 144, matrix, 128);
    header.add_vlr(las_ids::tool_user_id, grid_record_id, 272, record);
  }
  return true;
}

// Legacy points have counters for returns 1 to 5, extended ones for 1 to 15. A return number
// outside, such as 0, adds to no counter, though the point still widens the bounds.
void PointReader_txt2::count_and_widen() {
  if (fields_.extended) {
    uint8_t r = point.extended_return_number;
    if (r >= 1 && r <= 15) header.extended_number_of_points_by_return[r - 1]++;
  } else {
    uint8_t r = point.return_number;
    if (r >= 1 && r <= 5) header.number_of_points_by_return[r - 1]++;
  }
  widen_bounds(point.coordinates[0], point.coordinates[1], point.coordinates[2]);
  fields_.widen_attribute_bounds(point);
}

void PointReader_txt2::write_attribute_bounds() {
  fields_.describe_bounds(header);
}

bool PointReader_txt2::prescan() {
  // Coordinates, return numbers and every extra attribute; the other fields
  // are passed over.
  std::string reduced;
  // Letters not needed become s, and those at the end are cut off: xyzirn becomes xyzsr, xyzi
  // becomes xyz. A line wrong only in a cut field therefore passes here and fails in the full
  // reading, where finish_bounds warns of the differing count.
  for (size_t pos = 0; pos < parse_.size();) {
    size_t start = pos;
    if (attribute_index_at(parse_, pos) >= 0) {
      reduced += parse_.substr(start, pos - start);
      continue;
    }
    char c = parse_[pos++];
    reduced += (c == 'x' || c == 'y' || c == 'z' || c == 'r') ? c : 's';
  }
  while (!reduced.empty() && reduced.back() == 's') reduced.pop_back();
  if (!read_preset_header(true)) return false;
  if (!first_parsing_line(reduced)) {
    close(true);
    return false;
  }
  start_bounds(point.coordinates[0], point.coordinates[1], point.coordinates[2]);
  fields_.start_attribute_bounds(point);
  uint64_t count = 0;
  // The first point is already parsed, so the body runs before a line is read. A fitting line
  // breaks the inner loop with line_length_ not negative; the end of the input makes it negative
  // and ends both loops.
  do {
    count++;
    uint8_t r = fields_.extended ? point.extended_return_number : point.return_number;
    if (r >= 1 && r <= 15) header.extended_number_of_points_by_return[r - 1]++;
    widen_bounds(point.coordinates[0], point.coordinates[1], point.coordinates[2]);
    fields_.widen_attribute_bounds(point);
    while (next_line()) {
      if (fields_.parse_line(line_, line_ + line_length_, reduced, point, point.coordinates)) break;
      line_skipped();
    }
  } while (line_length_ >= 0);
  tell_skipped_lines();
  // Set only now: from here on line_skipped keeps quiet about lines this scan has already dealt
  // with.
  prescanned_ = reduced;
  report_note(sink_, "'%s' holds %llu points", name_.c_str(), static_cast<unsigned long long>(count));

  bool high_returns = false;
  for (int r = 5; r < 15; r++) high_returns |= header.extended_number_of_points_by_return[r] != 0;
  // Legacy points keep the 32-bit counts of minor version 2 up to 4294967295 points; a larger
  // count or a return number above 5 moves them to minor version 4.
  if (!fields_.extended && count <= UINT32_MAX && !high_returns) {
    set_header_version(header, 2);
    header.number_of_point_records = uint32_t(count);
    for (int r = 0; r < 5; r++) {
      header.number_of_points_by_return[r] = uint32_t(header.extended_number_of_points_by_return[r]);
      header.extended_number_of_points_by_return[r] = 0;
    }
    header.extended_number_of_point_records = 0;
  } else {
    set_header_version(header, 4);
    header.extended_number_of_point_records = count;
    header.number_of_point_records = 0;
    for (uint32_t& c : header.number_of_points_by_return) c = 0;
  }
  write_attribute_bounds();
  choose_scale_offset(nullptr, true);
  populated = true;
  if (!reopen()) return false;
  return true;
}

bool PointReader_txt2::read_next_point() {
  if (!file_) return false;
  if (first_pending_) {
    first_pending_ = false;
  } else {
    for (;;) {
      if (!next_line()) {
        tell_skipped_lines();
        finish_bounds();
        return false;
      }
      if (fields_.parse_line(line_, line_ + line_length_, parse_, point, point.coordinates)) break;
      line_skipped();
    }
  }
  point.X = quantise_x(point.coordinates[0]);
  point.Y = quantise_y(point.coordinates[1]);
  point.Z = quantise_z(point.coordinates[2]);
  if (!fields_.extended) point.fill_extended_from_legacy();
  // counted_ is the number of points already in the counters and bounds, so points delivered again
  // after a seek back are not added twice.
  if (!populated && p_count == counted_) {
    count_and_widen();
    counted_++;
  }
  p_count++;
  return true;
}

// The end of the points: the header's count becomes the number read, the
// bounds lie on the quantisation grid.
void PointReader_txt2::finish_bounds() {
  if (std::ferror(file_)) report_error(sink_, "cannot read all of '%s'", name_.c_str());
  if (p_count < counted_) return;  // an earlier end already did this
  uint64_t announced = header.point_count();
  // Without a pre-scan an announced count of 0 is taken as none given, so nothing is said.
  if (uint64_t(p_count) != announced && (populated || announced != 0))
    report_warning(sink_, "'%s' holds %" PRId64 " points, not the %" PRIu64 " announced", name_.c_str(), p_count,
                   announced);
  // A legacy point format under minor version 4 gets both counts. More than 4294967295 points
  // leave the 32-bit one at 0.
  if (header.version_minor >= 4 || fields_.extended || uint64_t(p_count) > UINT32_MAX)
    header.extended_number_of_point_records = uint64_t(p_count);
  if (header.version_minor < 4 || !fields_.extended)
    header.number_of_point_records = uint64_t(p_count) <= UINT32_MAX ? uint32_t(p_count) : 0;
  npoints = p_count;
  if (!populated) {
    snap_bounds();
    write_attribute_bounds();
  }
  counted_ = p_count + 1;
}

// Text lines have no fixed length, so going back means starting at data_start_ and reading
// forward. Forward moves go through read_next_point, so without a pre-scan the points passed over
// still enter the counts and bounds. Piped input can only move forward.
bool PointReader_txt2::seek(int64_t index) {
  if (index < p_count) {
    if (piped || data_start_ < 0 || std::fseek(file_, data_start_, SEEK_SET) != 0) return false;
    int64_t counted = counted_;
    if (!first_parsing_line(parse_)) {
      close(true);
      return false;
    }
    first_pending_ = true;
    p_count = 0;
    counted_ = counted;
  }
  while (p_count < index)
    if (!read_next_point()) return false;
  return true;
}
