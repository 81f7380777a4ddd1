/*
 * Turns the vertex element of a PLY stream into LAS points. open hands the file to open_stream,
 * which reads the header, maps the properties to letters, attributes and decoding steps, and reads
 * the first vertex to start the bounds and the scale. That vertex waits, marked by first_pending_,
 * until read_next_point delivers it. read_vertex decodes the later ones into the shared point,
 * from text lines or binary blocks. counted_ tells how many points have already widened the
 * header's bounds, so that going back with seek counts none twice, and finish settles the header
 * at the end.
 */
#include "PointReader_txt.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "BoundedLine.h"
#include "Messages.h"
#include "OpenInput.h"

using namespace format_rules;

namespace {

constexpr int read_buffer_size = 2621440;
// Bounds beyond this take the coarser scale factor 0.01, else 0.001.
constexpr double coarse_scale_limit = 100000.0;
// A limit on characters of the parse string, not on properties: attribute 10 alone takes the four
// characters of (10).
constexpr size_t max_letters = 64;
constexpr size_t block_records = 4096;

size_t type_size(char t) {
  return t == 'd' ? 8 : t == 'B' ? 1 : 4;
}

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

PointReader_txt::~PointReader_txt() {
  close(true);
  std::free(line_);
}

// A piped file of the reader's own is read to its end first, so that the program writing into the
// pipe can finish. A stream handed to open_stream belongs to the caller and is only let go.
void PointReader_txt::close(bool) {
  if (!file_) return;
  if (own_file_) {
    if (piped) {
      char drain[65536];
      while (std::fread(drain, 1, sizeof drain, file_) == sizeof drain) {
      }
    }
    std::fclose(file_);
  }
  file_ = nullptr;
}

// The scan of the whole file comes last, because it needs the header, the steps and the data start
// that open_stream sets up. A pipe cannot be rewound, so for one populate_header is passed over
// and the bounds grow as points are delivered.
bool PointReader_txt::open(const char* file_name, uint8_t point_type, bool populate_header) {
  if (!file_name) {
    report_error(sink_, "no PLY file name given");
    return false;
  }
  close(true);
  FILE* f = open_input(file_name, "rb", &piped, sink_);
  if (!f) {
    report_error(sink_, "cannot open the PLY file '%s'", file_name);
    return false;
  }
  if (std::setvbuf(f, nullptr, _IOFBF, read_buffer_size) != 0)
    report_warning(sink_, "cannot set the read buffer of '%s' to %d bytes", file_name, read_buffer_size);
  file_ = f;
  own_file_ = true;
  if (!open_stream(f, file_name, point_type)) return false;
  return !populate_header || piped || prescan();
}

// Every vertex read once before the first is delivered: the header's bounds
// and count are those of the whole file, and the scale factors and offsets
// are chosen from that extent.
bool PointReader_txt::prescan() {
  uint64_t n = 1;   // open_stream read the first vertex and started the bounds
  while (n < count_ && read_vertex()) {
    widen_bounds(point.coordinates[0], point.coordinates[1], point.coordinates[2]);
    fields_.widen_attribute_bounds(point);
    n++;
  }
  // Fewer vertices than announced lower the count to those found, so that read_next_point stops
  // there.
  if (n < count_) {
    report_warning(sink_, "'%s' ends after %" PRIu64 " of its %" PRIu64 " vertices", name_.c_str(), n, count_);
    count_ = n;
    set_header_count(header, n, header.point_data_format > 5);
    npoints = int64_t(n);
  }
  choose_scale_offset();
  snap_bounds();
  fields_.describe_bounds(header);
  // The header is complete: reading leaves it as it is.
  counted_ = INT64_MAX;
  if (data_start_ < 0 || std::fseek(file_, data_start_, SEEK_SET) != 0) {
    report_error(sink_, "cannot go back to the first vertex of '%s'", name_.c_str());
    return false;
  }
  // The block still holds bytes from before the fseek; emptying it makes next_record read from the
  // new position. The point holds the last vertex scanned, so the first is decoded anew and left
  // pending.
  block_next_ = block_end_ = 0;
  if (!read_vertex()) {
    report_error(sink_, "cannot read the first vertex of '%s' again", name_.c_str());
    return false;
  }
  first_pending_ = true;
  return true;
}

// One scale factor for all three axes unless requested.
void PointReader_txt::choose_scale_offset() {
  // Only the least x and y decide: a least x of 350000 gives 0.01, while 500 and 200 give 0.001. A
  // requested scale of 0 on one axis falls back to this value; a requested offset is taken as it
  // is, 0 included.
  double own = header.min_x > coarse_scale_limit || header.min_y > coarse_scale_limit ? 0.01 : 0.001;
  double* scales[3] = {&header.x_scale_factor, &header.y_scale_factor, &header.z_scale_factor};
  double* offsets[3] = {&header.x_offset, &header.y_offset, &header.z_offset};
  const double mins[3] = {header.min_x, header.min_y, header.min_z};
  const double maxs[3] = {header.max_x, header.max_y, header.max_z};
  for (int a = 0; a < 3; a++) {
    *scales[a] = requested_scale_ && (*requested_scale_)[a] != 0 ? (*requested_scale_)[a] : own;
    *offsets[a] = requested_offset_ ? (*requested_offset_)[a] : auto_offset(mins[a], maxs[a], *scales[a]);
  }
}

// One property of the vertex element: its letter and value type.
bool PointReader_txt::add_property(const std::string& type, const std::string& name) {
  // Types without a letter here, among them list, are refused: a binary value of unknown size
  // would shift everything after it.
  char t = 0;
  if (type == "float" || type == "float32") t = 'f';
  else if (type == "double" || type == "float64") t = 'd';
  else if (type == "uchar" || type == "uint8") t = 'B';
  else if (type == "int" || type == "int32") t = 'I';
  else if (type == "uint" || type == "uint32") t = 'U';
  if (!t) {
    report_error(sink_, "'%s': vertex property '%s' has the type '%s', which cannot be read", name_.c_str(),
                 name.c_str(), type.c_str());
    return false;
  }
  char letter = 0;
  int32_t attribute_type = 0;
  double scale = 1.0;
  // The name decides only together with the type: a float intensity fills the point's intensity, a
  // double one becomes an extra attribute. With the scale 0.00005 a normal component of 1.0 is
  // 20000 steps.
  if (t == 'f' || t == 'd') {
    if (name == "x" || name == "y" || name == "z") letter = name[0];
    else if (t == 'f' && name == "intensity") letter = 'i';
    else if (name == "nx" || name == "ny" || name == "nz") attribute_type = 4, scale = 0.00005;
    else attribute_type = t == 'f' ? 9 : 10;
  } else if (t == 'B') {
    if (contains(name, "red")) letter = 'R';
    else if (contains(name, "green")) letter = 'G';
    else if (contains(name, "blue")) letter = 'B';
    else if (contains(name, "intensity")) letter = 'i';
    else attribute_type = 1;
  } else {
    attribute_type = t == 'I' ? 6 : 5;
  }
  std::string letters = letter ? std::string(1, letter) : std::string();
  if (attribute_type) {
    size_t index = fields_.attributes.size();
    if (index >= size_t(PointFieldParser::max_attributes)) {
      report_error(sink_, "'%s': vertex property '%s' would be attribute %zu; no more than %d are possible",
                   name_.c_str(), name.c_str(), index + 1, PointFieldParser::max_attributes);
      return false;
    }
    PointFieldParser::Attribute a;
    a.type = attribute_type;
    a.name = name;
    a.scale = scale;
    fields_.attributes.push_back(a);
    char text[16];
    // Single digits stand bare and larger indexes in brackets, because the string is otherwise
    // read one character at a time: attribute 9 is written 9, attribute 10 is written (10).
    std::snprintf(text, sizeof text, index < 10 ? "%zu" : "(%zu)", index);
    letters = std::string(text);
  }
  if (parse_string.size() + letters.size() > max_letters) {
    report_error(sink_, "'%s': the vertex element has more properties than can be read", name_.c_str());
    return false;
  }
  parse_string += letters;
  value_types += t;
  record_size_ += type_size(t);
  return true;
}

bool PointReader_txt::read_header() {
  auto line = [&](std::string& out) {
    bool cut = false;
    ssize_t n = read_bounded_line(file_, line_, line_capacity_, &cut);
    if (n < 0) return false;
    if (cut) {
      report_error(sink_, "a header line of '%s' is longer than %zu bytes", name_.c_str(), kMaxTextLine);
      return false;
    }
    out.assign(line_, size_t(n));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return true;
  };
  std::string text;
  if (!line(text) || text.compare(0, 3, "ply") != 0) {
    report_error(sink_, "'%s' does not begin with the PLY magic", name_.c_str());
    return false;
  }
  bool in_vertex = false, after_vertex = false, have_vertex = false;
  for (;;) {
    if (!line(text)) {
      report_error(sink_, "'%s' ends before the end of its PLY header", name_.c_str());
      return false;
    }
    std::istringstream words(text);
    std::string keyword;
    words >> keyword;
    // Tested before the lines to pass over, or the header's end would be missed after a second
    // element and the loop would run into the data.
    if (keyword == "end_header") break;
    // Once another element has followed the vertices, its properties must not be added to the
    // vertex record.
    if (after_vertex || keyword.empty() || keyword == "comment" || keyword == "obj_info") continue;
    if (keyword == "format") {
      std::string kind;
      words >> kind;
      if (kind == "ascii") encoding_ = ascii;
      else if (kind == "binary_little_endian") encoding_ = little;
      else if (kind == "binary_big_endian") encoding_ = big;
      else {
        report_error(sink_, "'%s': unknown PLY format '%s'", name_.c_str(), kind.c_str());
        return false;
      }
    } else if (keyword == "element") {
      std::string element;
      words >> element;
      if (element == "vertex") {
        // A count that is missing or no number leaves 0, which is refused after the loop.
        words >> count_;
        in_vertex = have_vertex = true;
      } else if (!have_vertex) {
        // Its data would come first and be taken for vertices.
        report_error(sink_, "'%s': the PLY element '%s' comes before the vertices; such files cannot be read",
                     name_.c_str(), element.c_str());
        return false;
      } else {
        report_warning(sink_, "'%s': the PLY element '%s' is not read", name_.c_str(), element.c_str());
        in_vertex = false;
        after_vertex = true;
      }
    } else if (keyword == "property" && in_vertex) {
      std::string type, name;
      words >> type >> name;
      if (!add_property(type, name)) return false;
    } else {
      report_warning(sink_, "'%s': PLY header line '%s' is not understood", name_.c_str(), text.c_str());
    }
  }
  if (!have_vertex || count_ == 0) {
    report_error(sink_, "'%s' holds no vertices", name_.c_str());
    return false;
  }
  return true;
}

// The order matters: the header gives the parse string, that string the point format, the format
// the record length point.init needs, and only then can a vertex be decoded. A stream other than
// file_ is treated as a pipe and never rewound.
bool PointReader_txt::open_stream(FILE* stream, const char* file_name, uint8_t point_type) {
  if (!stream) {
    report_error(sink_, "no stream to read PLY vertices from");
    return false;
  }
  if (file_ != stream) {
    close(true);
    file_ = stream;
    own_file_ = false;
    piped = true;
  }
  name_ = file_name ? file_name : "standard input";
  header.clean();
  parse_string.clear();
  value_types.clear();
  record_size_ = 0;
  count_ = 0;
  fields_.attributes.clear();
  fields_.sink = sink_;
  p_count = counted_ = 0;
  if (!read_header()) return false;
  steps_.clear();
  // k counts properties and pos characters, which part ways at an index such as (10). Properties
  // x, y, z as float, red as uchar and quality as float give the strings xyzR0 and fffBf and five
  // steps, the last for attribute 0.
  for (size_t pos = 0, k = 0; pos < parse_string.size(); k++) {
    int32_t index = attribute_index_at(parse_string, pos);
    steps_.push_back({value_types[k], index >= 0 ? char(0) : parse_string[pos++], index});
  }
  block_.resize(encoding_ == ascii ? 0 : record_size_ * block_records);
  block_next_ = block_end_ = 0;
  // Taken before the first vertex is read, since a block read moves the file position far past it;
  // -1 marks input that cannot be rewound.
  data_start_ = piped ? -1 : std::ftell(file_);
  if (!fields_.describe_attributes(header)) return false;
  label_header("PLY vertices");
  if (file_name && own_file_) {
    date_header(file_name);
  } else {
    header.file_creation_day = 1;
    header.file_creation_year = 2018;
  }
  uint8_t format = 0;
  if (!fields_.choose_format(parse_string, point_type, header, format)) return false;
  set_header_count(header, count_, format > 5);
  npoints = int64_t(count_);
  if (!point.init(header.scale_offset_part(), format, header.point_data_record_length, header.attribute_part(),
                  sink_))
    return false;
  if (!read_vertex()) {
    report_error(sink_, "'%s' holds no readable vertex", name_.c_str());
    return false;
  }
  start_bounds(point.coordinates[0], point.coordinates[1], point.coordinates[2]);
  fields_.start_attribute_bounds(point);
  choose_scale_offset();
  first_pending_ = true;
  return true;
}

// The next vertex into the point's fields and coordinates; false at the end
// of the data. Bad ASCII lines are skipped with a warning.
bool PointReader_txt::read_vertex() {
  if (encoding_ == ascii) {
    for (;;) {
      bool cut = false;
      ssize_t n = read_bounded_line(file_, line_, line_capacity_, &cut);
      if (n < 0) return false;
      if (cut) {
        report_warning(sink_, "'%s': a PLY vertex line is longer than %zu bytes; skipped", name_.c_str(),
                       kMaxTextLine);
        continue;
      }
      if (fields_.parse_line(line_, line_ + n, parse_string, point, point.coordinates)) return true;
      report_warning(sink_, "'%s': PLY vertex line '%.*s' does not fit its properties; skipped", name_.c_str(),
                     int(n > 80 ? 80 : n), line_);
    }
  }
  const uint8_t* p = nullptr;
  if (!next_record(p)) return false;
  for (const Step& step : steps_) {
    size_t size = type_size(step.type);
    uint8_t b[8];
    // Eight bytes are copied whatever the value's size, which is why next_record keeps 8 spare
    // bytes at the block's end.
    std::memcpy(b, p, 8);
    // Only the value's own bytes are turned round: 3F 80 00 00 becomes 00 00 80 3F, the float 1.0
    // on a little-endian machine.
    if (encoding_ == big) std::reverse(b, b + size);
    p += size;
    double value = 0;
    switch (step.type) {
      case 'f': { float v; std::memcpy(&v, b, 4); value = v; break; }
      case 'd': std::memcpy(&value, b, 8); break;
      case 'B': value = b[0]; break;
      case 'I': { int32_t v; std::memcpy(&v, b, 4); value = v; break; }
      default: { uint32_t v; std::memcpy(&v, b, 4); value = v; }
    }
    // From 'x' upwards add_property gives out no letters but x, y and z; i and the capitals R, G
    // and B sort below.
    if (step.attribute >= 0)
      fields_.store_attribute(step.attribute, value, point);
    else if (step.letter >= 'x')  // x, y, z
      point.coordinates[step.letter - 'x'] = value;
    else
      fields_.store(step.letter, value, point, point.coordinates);
  }
  return true;
}

// The next binary record from the block, refilled when used up; false when
// no whole record is left.
bool PointReader_txt::next_record(const uint8_t*& record) {
  // A record split by the end of the block is moved to the front and completed by the next read.
  // With 15-byte records a full block holds 61432 bytes, 4095 records and 7 bytes, and those 7
  // move.
  if (block_next_ + record_size_ > block_end_) {
    size_t left = block_end_ - block_next_;
    std::memmove(block_.data(), block_.data() + block_next_, left);
    block_end_ = left + fread_unlocked(block_.data() + left, 1, block_.size() - 8 - left, file_);
    block_next_ = 0;
    if (record_size_ > block_end_) return false;
  }
  record = block_.data() + block_next_;
  block_next_ += record_size_;
  return true;
}

// Does its work once per opened file: counted_ ends up past p_count, so a second arrival at the
// end returns at once. After a pre-scan counted_ is INT64_MAX and the header stays as the scan
// left it.
void PointReader_txt::finish() {
  if (p_count < counted_) return;
  if (uint64_t(p_count) < count_)
    report_warning(sink_, "'%s' ends after %" PRId64 " of its %" PRIu64 " vertices", name_.c_str(), p_count, count_);
  if (std::ferror(file_)) report_error(sink_, "cannot read all of '%s'", name_.c_str());
  set_header_count(header, uint64_t(p_count), header.point_data_format > 5);
  npoints = p_count;
  snap_bounds();
  fields_.describe_bounds(header);
  counted_ = p_count + 1;
}

bool PointReader_txt::read_next_point() {
  if (!file_ || uint64_t(p_count) >= count_) {
    if (file_ && uint64_t(p_count) == count_) finish();
    return false;
  }
  if (first_pending_) {
    first_pending_ = false;
  } else if (!read_vertex()) {
    // finish compares with the announced count, so count_ is lowered only afterwards; from then on
    // the first test ends the reading and seek refuses indexes beyond the data.
    finish();
    count_ = uint64_t(p_count);
    return false;
  }
  point.X = quantise_x(point.coordinates[0]);
  point.Y = quantise_y(point.coordinates[1]);
  point.Z = quantise_z(point.coordinates[2]);
  if (!fields_.extended) point.fill_extended_from_legacy();
  // True only for a vertex not yet counted: after a seek back from 100 to 10, points 10 to 99
  // leave the bounds alone.
  if (p_count == counted_) {
    widen_bounds(point.coordinates[0], point.coordinates[1], point.coordinates[2]);
    fields_.widen_attribute_bounds(point);
    counted_++;
  }
  p_count++;
  return true;
}

// Back to the first vertex (binary: straight to the record), then forward.
bool PointReader_txt::seek(int64_t index) {
  if (index < 0 || uint64_t(index) >= count_) return false;
  // A pending first vertex has already been taken from the file though p_count is still 0, so the
  // file must go back even for a forward move.
  if (index < p_count || first_pending_) {
    if (piped || data_start_ < 0) return false;
    // Binary records have one size, so record 100 of 15 bytes each starts 1500 bytes after the
    // first. Text lines do not, so they are read again from the first vertex.
    int64_t start = data_start_ + (encoding_ == ascii ? 0 : index * int64_t(record_size_));
    if (std::fseek(file_, start, SEEK_SET) != 0) return false;
    block_next_ = block_end_ = 0;
    first_pending_ = false;
    p_count = encoding_ == ascii ? 0 : index;
  }
  while (p_count < index) {
    if (!read_vertex()) return false;
    p_count++;
  }
  return true;
}
