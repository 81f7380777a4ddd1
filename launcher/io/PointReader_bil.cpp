/*
 * Turns the first band of a binary raster into points in two passes over the samples. open takes
 * the description from a text header and then from an optional world file, whose values replace
 * those of the header, fills in the placing values neither gives, and derives the byte skips. The
 * first pass counts the cells with a value and finds the height range; then open_samples starts
 * the file over and read_next_point delivers from the top row down. Both passes read through
 * next_sample, which steps over the other bands.
 */
#include "PointReader_bil.h"

#include <algorithm>
#include <cinttypes>
#include <initializer_list>
#include <cstdlib>
#include <cstring>

#include "InputFile.h"
#include "InputFileOpen.h"
#include "Messages.h"
#include "RasterDescription.h"

using namespace format_rules;

namespace {

constexpr int read_buffer_size = 524288;

// The companion of a raster file: the three characters after the name's
// last '.' replaced by the ending; empty when the name has no such '.'.
std::string companion(const std::string& name, const char* ending) {
  if (name.size() < 4) return {};
  // The search starts four characters from the end, so the '.' found has at least three characters
  // after it: tile.bil gives tile.hdr, and tile.bil.gz gives tile.hdr.gz.
  size_t dot = name.rfind('.', name.size() - 4);
  if (dot == std::string::npos) return {};
  return name.substr(0, dot + 1) + ending + name.substr(std::min(name.size(), dot + 4));
}

// Opens the companion in lower case, else in upper case. One that is there
// is opened as every input is (a FIFO or device refused at once, said).
FILE* open_companion(const std::string& name, const char* lower, const char* upper, std::string& used,
                     MessageSink* sink) {
  for (const char* ending : {lower, upper}) {
    used = companion(name, ending);
    if (used.empty()) return nullptr;
    std::string error;
    bool absent = false;
    if (FILE* f = posixplat::fopen_input_file_if_there(used.c_str(), nullptr, &error, &absent)) return f;
    // Only a missing file leads on to the upper-case name; one that is there but cannot be opened
    // ends the search with its error.
    if (!absent) {
      report_error(sink, "%s", error.c_str());
      return nullptr;
    }
  }
  return nullptr;
}

// The word after the keyword (the line's second token), or empty.
std::string value_word(const char* line) {
  char word[256] = {};
  if (std::sscanf(line, "%*s %255s", word) != 1) return {};
  return word;
}

bool one_of(const std::string& word, std::initializer_list<const char*> spellings) {
  for (const char* s : spellings)
    if (word == s) return true;
  return false;
}

}  // namespace

PointReader_bil::~PointReader_bil() {
  clean();
}

// Header lines set only what they name, so without these defaults the values of an earlier raster
// would carry over.
void PointReader_bil::clean() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  overflows_[0] = overflows_[1] = overflows_[2] = 0;
  column = row = ncols = nrows = nbands = nbits = 0;
  ulxmap = ulymap = not_set;
  xdim = ydim = 0;
  float_samples = signed_samples = big_endian = false;
  layout = bil;
  no_data = -9999.0f;
}

void PointReader_bil::close(bool) {
  report_overflows();
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool PointReader_bil::read_header_file(const std::string& name) {
  std::string used;
  FILE* f = open_companion(name, "hdr", "HDR", used, sink_);
  if (!f) {
    report_error(sink_, "cannot open the header file of '%s'", name.c_str());
    return false;
  }
  // The row number is the case number in the switch below, so the two must change together. A line
  // takes the first keyword of this table found anywhere in it.
  static const char* const keywords[12][2] = {
      {"ncols", "NCOLS"},   {"nrows", "NROWS"},       {"nbands", "NBANDS"},       {"nbits", "NBITS"},
      {"layout", "LAYOUT"}, {"pixeltype", "PIXELTYPE"}, {"nodata", "NODATA"},     {"byteorder", "BYTEORDER"},
      {"ulxmap", "ULXMAP"}, {"ulymap", "ULYMAP"},     {"xdim", "XDIM"},           {"ydim", "YDIM"}};
  char* line = nullptr;
  size_t capacity = 0;
  while (getline(&line, &capacity, f) >= 0) {
    if (line[0] == '#') continue;
    int k = 0;
    while (k < 12 && !std::strstr(line, keywords[k][0]) && !std::strstr(line, keywords[k][1])) k++;
    double number = 0;
    bool has_number = std::sscanf(line, "%*s %lf", &number) == 1;
    std::string word = value_word(line);
    auto integer = [&](int32_t& target) {
      // A number out of range gives -1, a missing one leaves the target as it was. The test comes
      // before the cast because converting a double too large for int32_t is undefined.
      if (has_number && number >= 1 && number <= (1 << 30)) target = int32_t(number);
      else if (has_number) target = -1;
    };
    switch (k) {
      case 0: integer(ncols); break;
      case 1: integer(nrows); break;
      case 2: integer(nbands); break;
      case 3: integer(nbits); break;
      case 4:
        if (one_of(word, {"bil", "BIL"})) layout = bil;
        else if (one_of(word, {"bip", "BIP"})) layout = bip;
        else if (one_of(word, {"bsq", "BSQ"})) layout = bsq;
        else report_warning(sink_, "unknown layout '%s' in '%s'", word.c_str(), used.c_str());
        break;
      case 5:
        if (one_of(word, {"float", "FLOAT"})) float_samples = true;
        else if (one_of(word, {"signedint", "SIGNEDINT"})) signed_samples = true;
        else if (one_of(word, {"unsignedint", "UNSIGNEDINT"})) signed_samples = false;
        else report_warning(sink_, "unknown pixel type '%s' in '%s'", word.c_str(), used.c_str());
        break;
      case 6:
        if (has_number) no_data = float(number);
        break;
      case 7:
        if (one_of(word, {"i", "I", "lsbfirst", "LSBFIRST"})) big_endian = false;
        else if (one_of(word, {"m", "M", "msbfirst", "MSBFIRST"})) big_endian = true;
        else report_warning(sink_, "unknown byte order '%s' in '%s'; read as little-endian", word.c_str(),
                            used.c_str());
        break;
      case 8: if (has_number) ulxmap = number; break;
      case 9: if (has_number) ulymap = number; break;
      case 10: if (has_number) xdim = float(number); break;
      case 11: if (has_number) ydim = float(number); break;
    }
  }
  std::free(line);
  std::fclose(f);
  // clean set all four to 0, so a size the header does not name fails here just as a refused -1
  // does.
  if (ncols > 0 && nrows > 0 && nbands > 0 && nbits > 0) return true;
  report_error(sink_, "the header file '%s' lacks a valid size (1 to %d each):", used.c_str(), 1 << 30);
  report_error(sink_, "ncols %d", ncols);
  report_error(sink_, "nrows %d", nrows);
  report_error(sink_, "nbands %d", nbands);
  report_error(sink_, "nbits %d", nbits);
  return false;
}

void PointReader_bil::read_world_file(const std::string& name) {
  std::string used;
  FILE* f = open_companion(name, "blw", "BLW", used, sink_);
  if (!f) {
    report_warning(sink_, "no world file beside '%s'; the header file places the raster", name.c_str());
    return;
  }
  // One value a line: cell width, two lines not used, cell height (negative
  // in world files), the upper-left cell's centre. A line without a number
  // leaves its value; a missing line ends the file, what was read is kept.
  char line[256];
  for (int n = 0; n < 6; n++) {
    if (!std::fgets(line, sizeof line, f)) {
      report_error(sink_, "the world file '%s' ends before its line %d", used.c_str(), n + 1);
      report_warning(sink_, "'%s' is placed only by the %d lines of its world file", name.c_str(), n);
      break;
    }
    double value;
    if (std::sscanf(line, "%lf", &value) != 1) {
      if (n != 1 && n != 2) report_error(sink_, "line %d of the world file '%s' holds no number", n + 1, used.c_str());
      continue;
    }
    if (n == 0) xdim = float(value);
    if (n == 3) ydim = float(-value);
    if (n == 4) ulxmap = value;
    if (n == 5) ulymap = value;
  }
  std::fclose(f);
}

bool PointReader_bil::open_samples(const std::string& name) {
  file_ = fopen_input_file(name.c_str(), sink_);
  if (!file_) {
    report_error(sink_, "cannot open the BIL file '%s'", name.c_str());
    return false;
  }
  if (std::setvbuf(file_, nullptr, _IOFBF, read_buffer_size) != 0)
    report_warning(sink_, "cannot set the read buffer of '%s' to %d bytes", name.c_str(), read_buffer_size);
  // The column count goes back to 0 together with the file; a count left over from the other pass
  // would put the row skips in the wrong places.
  next_column_ = 0;
  input_.reset(file_);
  return true;
}

bool PointReader_bil::next_sample(float& value) {
  const uint8_t* read = input_.take(size_t(sample_bytes_));
  if (!read) return false;
  uint8_t b[4];
  std::memcpy(b, read, size_t(sample_bytes_));
  // The copy in b can be reversed without touching the input block. Reversing brings big-endian
  // samples into the little-endian order the reads below expect: bytes 01 02 become 02 01, the
  // 16-bit value 258.
  if (big_endian) std::reverse(b, b + sample_bytes_);
  switch (sample_bytes_) {
    case 4: {
      if (float_samples) {
        std::memcpy(&value, b, 4);
      } else if (signed_samples) {
        int32_t v;
        std::memcpy(&v, b, 4);
        value = float(v);
      } else {
        uint32_t v;
        std::memcpy(&v, b, 4);
        value = float(v);
      }
      break;
    }
    case 2: {
      uint16_t v;
      std::memcpy(&v, b, 2);
      value = signed_samples ? float(int16_t(v)) : float(v);
      break;
    }
    default: value = signed_samples ? float(int8_t(b[0])) : float(b[0]);
  }
  // The other bands: after each sample (interleaved by pixel) or after each
  // row (interleaved by line).
  int64_t skip = cell_skip_;
  // Counted here and not with column, because the counting pass in open does not move column. At
  // the end of a row both skips are added, though a layout sets at most one of them above 0.
  if (++next_column_ == ncols) {
    next_column_ = 0;
    skip += row_skip_;
  }
  if (skip && !input_.skip(skip)) return false;
  return true;
}

bool PointReader_bil::open(const char* file_name) {
  if (!file_name) {
    report_error(sink_, "no BIL file name given");
    return false;
  }
  clean();
  std::string name = file_name;
  if (!read_header_file(name)) {
    report_error(sink_, "cannot read the raster description of '%s'", file_name);
    return false;
  }
  read_world_file(name);
  // The negated test also replaces a NaN. Width and height have to be settled first, since the
  // defaults for the upper-left cell are worked out from them.
  if (!(xdim > 0)) {
    report_warning(sink_, "cell width %g taken as 1", double(xdim));
    xdim = 1;
  }
  if (!(ydim > 0)) {
    report_warning(sink_, "cell height %g taken as 1", double(ydim));
    ydim = 1;
  }
  if (!(ulxmap < not_set)) {
    ulxmap = xdim / 2.0;
    report_warning(sink_, "no x of the upper-left cell; taken as %g", ulxmap);
  }
  if (!(ulymap < not_set)) {
    // Puts the bottom edge of the raster at y 0: with 10 rows of height 2 the top centre is 19 and
    // the lowest is 19 - 18 = 1.
    ulymap = (nrows - 0.5) * ydim;
    report_warning(sink_, "no y of the upper-left cell; taken as %g", ulymap);
  }
  sample_bytes_ = nbits == 32 ? 4 : nbits == 16 ? 2 : 1;
  // With 3 bands of 16 bits and 100 columns, bip skips 4 bytes after each sample and bil skips 400
  // after each row. In bsq the whole of band 1 comes first, so nothing is skipped.
  cell_skip_ = layout == bip ? int64_t(nbands - 1) * sample_bytes_ : 0;
  row_skip_ = layout == bil ? int64_t(nbands - 1) * ncols * sample_bytes_ : 0;
  if (!open_samples(name)) return false;

  header.clean();
  label_header("BIL raster");
  date_header(file_name);
  header.point_data_format = 0;
  header.point_data_record_length = 20;
  if (!point.init(header.scale_offset_part(), 0, 20, header.attribute_part(), sink_)) return false;
  header.min_x = ulxmap;
  header.max_x = ulxmap + (ncols - 1) * double(xdim);
  header.max_y = ulymap;
  header.min_y = ulymap - (nrows - 1) * double(ydim);
  header.min_z = not_set;
  header.max_z = -not_set;
  npoints = 0;
  const int64_t cells = int64_t(ncols) * nrows;
  for (int64_t i = 0; i < cells; i++) {
    float value;
    // A file that ends early is kept with the cells found so far, and npoints stops the second
    // pass there.
    if (!next_sample(value)) break;
    if (value == no_data) continue;
    npoints++;
    if (value < header.min_z) header.min_z = value;
    if (value > header.max_z) header.max_z = value;
  }
  close(true);

  RasterDescription description;
  description.ncols = uint32_t(ncols);
  description.nrows = uint32_t(nrows);
  description.cell_size_x = xdim;
  description.cell_size_y = ydim;
  description.origin_x = ulxmap - xdim / 2.0;
  // The origin is the outer corner of the lower-left cell, half a cell beyond its centre: ulymap
  // 19, 10 rows and ydim 2 give 0.
  description.origin_y = ulymap - (nrows - 0.5) * ydim;
  // Each axis gets the finer scale by its own cell size: 0.25 gives 0.001, while 0.5 already gives
  // 0.01.
  const double own_scale[2] = {xdim < 0.5f ? 0.001 : 0.01, ydim < 0.5f ? 0.001 : 0.01};
  finish_raster_header(description, own_scale);

  if (!open_samples(name)) return false;
  p_count = 0;
  column = row = 0;
  return true;
}

bool PointReader_bil::read_next_point() {
  while (p_count < npoints) {
    if (column == ncols) {
      column = 0;
      row++;
    }
    float value;
    // file_ is null after close, so a late call ends with a message instead of reading from a
    // closed file.
    if (!file_ || !next_sample(value)) {
      report_error(sink_, "the BIL file ends at row %d of %d, column %d of %d after %" PRId64 " points", row,
                   nrows, column, ncols, p_count);
      npoints = p_count;
      return false;
    }
    if (value == no_data) {
      // A cell without a value still moves the column on, or the points after it would shift to
      // the left.
      column++;
      continue;
    }
    point.X = quantise_x(column * double(xdim) + ulxmap);
    // Rows run downwards from the upper-left centre: ulymap 19 and ydim 2 put row 3 at y 13.
    point.Y = quantise_y(ulymap - row * double(ydim));
    point.Z = quantise_z(value);
    column++;
    p_count++;
    return true;
  }
  return false;
}
