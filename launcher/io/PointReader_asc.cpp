/*
 * Turns a text grid into points in two passes over the same file. open runs parse_header for size,
 * place and cell size, then takes the cells through next_value and next_line to count the valid
 * ones and find the height range. It then opens the file again by name and reads up to the first
 * line of values, from where read_next_point delivers. Values are matched to cells by their order
 * alone, not by line breaks.
 */
#include "PointReader_asc.h"

#include <cctype>
#include <charconv>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "Messages.h"
#include "OpenInput.h"
#include "RasterDescription.h"

using namespace format_rules;

namespace {

constexpr int32_t max_grid_size = 1 << 30;
constexpr int read_buffer_size = 2621440;

// Control characters count as blanks too, so tabs and line ends need no case of their own. The
// cast keeps bytes above 127 from comparing as negative.
const char* skip_blanks(const char* p, const char* end) {
  while (p < end && static_cast<unsigned char>(*p) <= 32) p++;
  return p;
}
const char* skip_token(const char* p, const char* end) {
  while (p < end && static_cast<unsigned char>(*p) > 32) p++;
  return p;
}

// A number at p (a leading '+' allowed); false when there is none.
bool parse_number(const char* p, const char* end, double& value) {
  if (p < end && *p == '+') p++;
  return std::from_chars(p, end, value).ec == std::errc();
}

// Counts the numbers at the start of a line, up to limit.
int count_numbers(const char* p, const char* end, int limit) {
  int n = 0;
  for (p = skip_blanks(p, end); p < end && n < limit; p = skip_blanks(skip_token(p, end), end)) {
    double v;
    if (!parse_number(p, end, v)) break;
    n++;
  }
  return n;
}

enum Keyword { ncols_kw, nrows_kw, xllcorner_kw, yllcorner_kw, xllcenter_kw, yllcenter_kw, cellsize_kw, nodata_kw, none };

// The first keyword of the table that the line holds (lower or upper case;
// the no-data keyword also in its two mixed spellings).
Keyword keyword_of(const char* line) {
  static const char* const spellings[8][4] = {
      {"ncols", "NCOLS"},         {"nrows", "NROWS"},         {"xllcorner", "XLLCORNER"},
      {"yllcorner", "YLLCORNER"}, {"xllcenter", "XLLCENTER"}, {"yllcenter", "YLLCENTER"},
      {"cellsize", "CELLSIZE"},   {"nodata_value", "NODATA_VALUE", "NODATA_value", "nodata_VALUE"}};
  // The row index is cast to Keyword, so the table rows and the enum values must stay in the same
  // order.
  for (int k = 0; k < 8; k++)
    for (const char* s : spellings[k])
      if (s && std::strstr(line, s)) return Keyword(k);
  return none;
}

}  // namespace

PointReader_asc::~PointReader_asc() {
  clean();
}

void PointReader_asc::clean() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  std::free(line_);
  line_ = nullptr;
  line_capacity_ = 0;
  position_ = end_ = nullptr;
  centre_x = centre_y = not_set;
  ncols = nrows = column = row = 0;
  header_lines_ = 0;
  cell_size = 0;
  overflows_[0] = overflows_[1] = overflows_[2] = 0;
  no_data = -9999.0f;
  piped = comma_as_point = false;
  warned_token_ = false;
}

// Only the file is released: the line buffer and the header values stay, because open calls this
// between its passes and still needs them.
void PointReader_asc::close(bool) {
  report_overflows();
  if (!file_) return;
  if (piped)
    while (next_line()) {
    }
  std::fclose(file_);
  file_ = nullptr;
}

bool PointReader_asc::open_file() {
  file_ = open_input(name_.c_str(), "r", &piped, sink_);
  if (!file_) {
    report_error(sink_, "cannot open the ASCII grid '%s'", name_.c_str());
    return false;
  }
  if (std::setvbuf(file_, nullptr, _IOFBF, read_buffer_size) != 0)
    report_warning(sink_, "cannot set the read buffer of '%s' to %d bytes", name_.c_str(), read_buffer_size);
  return true;
}

// The next whole line, with commas turned into points when asked; the
// position after its leading blanks.
bool PointReader_asc::next_line() {
  ssize_t n = getline(&line_, &line_capacity_, file_);
  if (n < 0) return false;
  if (comma_as_point)
    for (char* p = line_; p < line_ + n; p++)
      if (*p == ',') *p = '.';
  end_ = line_ + n;
  position_ = skip_blanks(line_, end_);
  return true;
}

bool PointReader_asc::next_value(double& value, bool& valid) {
  // A loop, because a blank line leaves the position at its end again; a grid row may thus span
  // several lines.
  while (position_ >= end_)
    if (!next_line()) return false;
  valid = parse_number(position_, end_, value);
  if (!valid && !warned_token_) {
    const char* token_end = skip_token(position_, end_);
    report_warning(sink_, "'%.*s' in '%s' is no number; taken as no value", int(token_end - position_ > 40 ? 40 : token_end - position_), position_, name_.c_str());
    warned_token_ = true;
  }
  // no_data is a float, so the value is rounded the same way before comparing; -9999.9 as a double
  // differs from its float form.
  if (valid && float(value) == no_data) valid = false;
  // An invalid token is passed over as well, so it uses up its cell and later values keep their
  // columns.
  position_ = skip_blanks(skip_token(position_, end_), end_);
  return true;
}

bool PointReader_asc::parse_header(double& corner_x, double& corner_y) {
  for (;;) {
    if (!next_line()) {
      report_error(sink_, "the ASCII grid '%s' ends inside its header", name_.c_str());
      return false;
    }
    // The count takes in the first line of values too, on which this function returns; open relies
    // on that in its second pass.
    header_lines_++;
    Keyword k = keyword_of(line_);
    if (k != none) {
      const char* value = skip_blanks(skip_token(skip_blanks(line_, end_), end_), end_);
      double v;
      if (!parse_number(value, end_, v)) continue;
      switch (k) {
        // The range is tested before the cast, since converting a double too large for int32_t is
        // undefined. 0, 2e9 and NaN all give -1, which is refused below.
        case ncols_kw: ncols = v >= 1 && v <= max_grid_size ? int32_t(v) : -1; break;
        case nrows_kw: nrows = v >= 1 && v <= max_grid_size ? int32_t(v) : -1; break;
        case xllcorner_kw: corner_x = v; break;
        case yllcorner_kw: corner_y = v; break;
        case xllcenter_kw: centre_x = v; break;
        case yllcenter_kw: centre_y = v; break;
        case cellsize_kw: cell_size = float(v); break;
        case nodata_kw: no_data = float(v); break;
        case none: break;
      }
      if (ncols < 0 || nrows < 0) {
        report_error(sink_, "the ASCII grid '%s' gives a size outside 1 to %d", name_.c_str(), max_grid_size);
        return false;
      }
      continue;
    }
    bool placed = (corner_x < not_set && corner_y < not_set) || (centre_x < not_set && centre_y < not_set);
    // The values begin at a line without a keyword that opens with enough numbers, once size,
    // place and cell size are known: 3 numbers for 3 columns, 5 for 800. Other lines, such as
    // remarks, are passed over.
    if (ncols > 0 && nrows > 0 && placed && cell_size > 0 &&
        count_numbers(position_, end_, ncols < 5 ? ncols : 5) >= (ncols < 5 ? ncols : 5))
      return true;
  }
}

bool PointReader_asc::open(const char* file_name, bool comma) {
  if (!file_name) {
    report_error(sink_, "no ASCII grid name given");
    return false;
  }
  clean();
  comma_as_point = comma;
  name_ = file_name;
  if (!open_file()) return false;
  header.clean();
  label_header("ASCII grid");
  date_header(file_name);
  header.point_data_format = 0;
  header.point_data_record_length = 20;
  if (!point.init(header.scale_offset_part(), 0, 20, header.attribute_part(), sink_)) return false;

  double corner_x = not_set, corner_y = not_set;
  if (!parse_header(corner_x, corner_y)) return false;
  // A given corner wins over a given centre. Corner 100 with cell size 10 gives centre 105, and
  // three columns then put max_x at 125.
  if (corner_x < not_set && corner_y < not_set) {
    centre_x = corner_x + cell_size / 2.0;
    centre_y = corner_y + cell_size / 2.0;
  }
  header.min_x = centre_x;
  header.min_y = centre_y;
  header.max_x = centre_x + (ncols - 1) * double(cell_size);
  header.max_y = centre_y + (nrows - 1) * double(cell_size);
  header.min_z = not_set;
  header.max_z = -not_set;
  npoints = 0;

  const int64_t cells = int64_t(ncols) * nrows;
  int64_t seen = 0;
  for (; seen < cells; seen++) {
    double value;
    bool valid;
    if (!next_value(value, valid)) {
      report_warning(sink_, "the ASCII grid '%s' ends at row %" PRId64 " of %d, column %" PRId64
                     " of %d after %" PRId64 " values", name_.c_str(), seen / ncols, nrows, seen % ncols,
                     ncols, npoints);
      break;
    }
    if (!valid) continue;
    npoints++;
    if (value < header.min_z) header.min_z = value;
    if (value > header.max_z) header.max_z = value;
  }
  // Asked before close sets file_ to null; it tells a read error from a plain early end, which is
  // only warned about.
  bool failed = std::ferror(file_) != 0;
  close(true);
  if (failed) {
    report_error(sink_, "cannot read the ASCII grid '%s'", name_.c_str());
    return false;
  }
  RasterDescription description;
  description.ncols = uint32_t(ncols);
  description.nrows = uint32_t(nrows);
  description.cell_size_x = description.cell_size_y = cell_size;
  description.origin_x = centre_x - cell_size / 2.0;
  description.origin_y = centre_y - cell_size / 2.0;
  finish_raster_header(description);

  if (!open_file()) return false;
  // The last line read here is the first line of values; it stays in the buffer with the position
  // on its first token.
  for (int64_t i = 0; i < header_lines_; i++)
    if (!next_line()) {
      report_error(sink_, "the ASCII grid '%s' changed while it was read", name_.c_str());
      return false;
    }
  p_count = 0;
  column = row = 0;
  return true;
}

bool PointReader_asc::read_next_point() {
  while (p_count < npoints) {
    if (column == ncols) {
      column = 0;
      row++;
    }
    double value;
    bool valid;
    if (!file_ || !next_value(value, valid)) {
      report_error(sink_, "the ASCII grid '%s' ends at row %d of %d, column %d of %d after %" PRId64 " points",
                   name_.c_str(), row, nrows, column, ncols, p_count);
      // With npoints lowered to what was delivered, later calls return false without repeating the
      // error.
      npoints = p_count;
      return false;
    }
    if (!valid) {
      column++;
      continue;
    }
    point.X = quantise_x(column * double(cell_size) + centre_x);
    // Row 0 is the top row, while centre_y belongs to the bottom one: with 3 rows, cell size 10
    // and centre_y 5, row 0 lies at 25 and row 2 at 5.
    point.Y = quantise_y((nrows - row - 1) * double(cell_size) + centre_y);
    point.Z = quantise_z(value);
    column++;
    p_count++;
    return true;
  }
  return false;
}
