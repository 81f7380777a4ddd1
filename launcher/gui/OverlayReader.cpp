/*
 * Turns an overlay file into a stream of points with flags for where each polyline starts and
 * ends. open takes all bytes into bytes_, lays a memory stream over them and reads as far as the
 * first record or point line; next_point then delivers the points one by one, and rewind starts
 * over on the same bytes. Because the stream reads straight from bytes_, that string must not
 * change while file_ is open. The shapefile reader checks a record completely before it gives out
 * a point of it, while the text reader works one line ahead to know where a polyline ends.
 */
#include "OverlayReader.h"

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "InputFile.h"
#include "Messages.h"

namespace {
constexpr int32_t kFileCode = 9994, kVersion = 1000;

// The bytes the memory stream reads; fmemopen refuses a size of 0.
std::FILE* memory_stream(std::string& bytes, const char* mode) {
  if (bytes.empty()) return nullptr;
  return fmemopen(bytes.data(), bytes.size(), mode);
}

// Takes the bytes as they lie, so numbers come out right on a little-endian machine. A short read
// counts as failure, which is also how the end of the file shows.
bool read_le(std::FILE* f, void* out, size_t n) { return std::fread(out, 1, n, f) == n; }

// Puts the number together byte by byte, whatever the machine's own order: the bytes 0, 0, 39, 10
// give 39 * 256 + 10 = 9994. Leaves *v alone when fewer than four bytes remain.
bool read_be32(std::FILE* f, int32_t* v) {
  unsigned char b[4];
  if (!read_le(f, b, 4)) return false;
  *v = int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
  return true;
}

// Up to three numbers at the start of a line, separated by blanks, tabs or
// commas; the count read.
int read_numbers(const std::string& line, double xyz[3]) {
  // Entries past the count read keep what the caller put there, so callers that use a missing z
  // set the array to 0 first. "10,20 abc" gives 2 and leaves xyz[2] alone.
  const char* p = line.c_str();
  int n = 0;
  while (n < 3) {
    while (*p == ' ' || *p == '\t' || *p == ',') ++p;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    // strtod converted nothing: the line has ended or goes on with other text. Without this stop
    // the loop would stay on the same character.
    if (end == p) break;
    xyz[n++] = v;
    p = end;
  }
  return n;
}
}  // namespace

bool read_overlay_file(const char* name, int64_t limit, std::string& bytes, MessageSink* sink) {
  bytes.clear();
  int64_t size = 0;
  const int fd = open_input_file(name, &size, sink);
  if (fd < 0) return false;
  // Checked before the buffer is sized, so a huge file costs no memory.
  if (size > limit) {
    report_error(sink, "overlay '%s' is larger than %" PRId64 " bytes", name, limit);
    ::close(fd);
    return false;
  }
  // What the file holds now, up to its size at opening.
  bytes.resize(size_t(size));
  size_t got = 0;
  bool failed = false;
  // One pread may deliver less than asked for, so it is repeated from where the last one stopped;
  // a call interrupted by a signal (EINTR) is simply tried again.
  while (got < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, off_t(got));
    if (n > 0) {
      got += size_t(n);
    } else if (n == 0) {
      // The file has become shorter since it was opened. That is no error: what was read so far is
      // kept, and the resize below cuts the buffer to it.
      break;
    } else if (errno != EINTR) {
      report_error(sink, "cannot read overlay '%s': %s", name, std::strerror(errno));
      failed = true;
      break;
    }
  }
  ::close(fd);
  bytes.resize(failed ? 0 : got);
  if (failed) return false;
  // Also reached when the file shrank to nothing after opening. Refusing it here means the callers
  // never ask for a memory stream over no bytes.
  if (bytes.empty()) {
    report_error(sink, "overlay '%s' is empty", name);
    return false;
  }
  return true;
}

// ----- Shapefiles.

bool OverlayReader_shp::open(const char* name, bool with_attributes) {
  close();
  if (!name) {
    // Standard input; on this system every stream is binary already.
    if (with_attributes) {
      report_error(sink, "a shapefile overlay from standard input has no attributes");
      return false;
    }
    if (!read_standard_input()) return false;
    return read_header();
  }
  if (!read_overlay_file(name, size_limit, bytes_, sink)) return false;
  file_ = memory_stream(bytes_, "rb");
  if (!file_) {
    report_error(sink, "cannot read overlay '%s': %s", name, std::strerror(errno));
    return false;
  }
  // The limit against which read_record holds the length each record claims.
  file_size_ = int64_t(bytes_.size());
  if (with_attributes) {
    attributes = std::make_unique<DbfTable>();
    // Missing attributes do not stop the overlay: after the warning the pointer is null and the
    // shapes are read all the same.
    if (!attributes->open(name)) {
      report_warning(sink, "no attributes for '%s'", name);
      attributes.reset();
    }
  }
  return read_header();
}

// Standard input cannot be rewound in general, so it too is collected in bytes_ first. Its size is
// not known beforehand, hence the limit is tested block by block, before the block is appended.
bool OverlayReader_shp::read_standard_input() {
  bytes_.clear();
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, stdin)) > 0;) {
    if (int64_t(bytes_.size() + n) > size_limit) {
      report_error(sink, "the overlay on standard input is larger than %" PRId64 " bytes", size_limit);
      bytes_.clear();
      return false;
    }
    bytes_.append(buf, n);
  }
  // fread returns 0 at the end and on an error alike; only ferror tells a complete input from a
  // broken one.
  if (std::ferror(stdin)) {
    report_error(sink, "cannot read the overlay from standard input: %s", std::strerror(errno));
    bytes_.clear();
    return false;
  }
  if (bytes_.empty()) {
    report_error(sink, "no overlay on standard input");
    return false;
  }
  file_ = memory_stream(bytes_, "rb");
  if (!file_) {
    report_error(sink, "cannot read the overlay from standard input: %s", std::strerror(errno));
    bytes_.clear();
    return false;
  }
  file_size_ = int64_t(bytes_.size());
  return true;
}

// Consumes 4 + 24 + 4 + 4 + 64 = 100 bytes and leaves the stream at the first record. It also
// resets the reading position, which is why rewind goes through it again.
bool OverlayReader_shp::read_header() {
  int32_t code = 0, skipped[6], version = 0, type = 0;
  if (!read_be32(file_, &code)) return false;
  if (code != kFileCode) {
    report_error(sink, "shapefile code is %d instead of %d", code, kFileCode);
    return false;
  }
  if (!read_le(file_, skipped, sizeof skipped) || !read_le(file_, &version, 4)) return false;
  if (version != kVersion) {
    report_error(sink, "shapefile version is %d instead of %d", version, kVersion);
    return false;
  }
  if (!read_le(file_, &type, 4)) return false;
  // The 20s types carry measures but no z. They count as three coordinates so that read_record
  // expects the measures; their z stays 0, as only types 13 and 15 fill it.
  switch (type) {
    case 3: case 5: coordinates_ = 2; break;
    case 13: case 15: case 23: case 25: coordinates_ = 3; break;
    default:
      report_error(sink, "shapefile type %d is no polyline or polygon type", type);
      return false;
  }
  shape_type = type;
  double box[8];
  if (!read_le(file_, box, sizeof box)) return false;
  // The box is stored as min x, min y, max x, max y, min z, max z; the last two of the eight
  // numbers are not used.
  bb_min[0] = box[0], bb_min[1] = box[1], bb_max[0] = box[2], bb_max[1] = box[3];
  bb_min[2] = box[4], bb_max[2] = box[5];
  records_read_ = 0;
  // Equal counts mean "record used up" to next_point, so its first call reads the first record.
  part_count_ = current_part_ = point_count_ = current_point_ = -1;
  return true;
}

bool OverlayReader_shp::rewind() {
  if (!file_ || std::fseek(file_, 0, SEEK_SET) != 0) return false;
  return read_header();
}

// Loads the next record that has parts into part_starts_ and points_. `words` holds what is left
// of the record in 16-bit words and must end at 0. A polygon of 1 part and 5 points has length 64:
// 62 after the type, 42 after box and counts, 40 after the part start, 0 after the points.
bool OverlayReader_shp::read_record() {
  for (;;) {
    int32_t number = 0, length = 0, type = 0, parts = 0, count = 0;
    if (!read_be32(file_, &number)) return false;   // the end of the file
    // Records are numbered from 1 without gaps, so a wrong number shows that the reading position
    // no longer matches the records.
    if (number != records_read_ + 1) {
      report_error(sink, "shapefile record %d where %d was expected", number, records_read_ + 1);
      return false;
    }
    if (!read_be32(file_, &length)) return false;
    // The record's length in 16-bit words, after its 8-byte header: at least
    // the shape type, and no more than the file holds.
    if (length < 2 || (file_size_ >= 0 && std::ftell(file_) + 2 * int64_t(length) > file_size_)) {
      report_error(sink, "shapefile record %d of %d words does not fit the file", number, length);
      return false;
    }
    int64_t words = int64_t(length);
    if (!read_le(file_, &type, 4)) return false;
    words -= 2;
    if (type != shape_type) {
      report_error(sink, "shapefile record of type %d in a file of type %d", type, shape_type);
      return false;
    }
    double box[4];
    if (!read_le(file_, box, sizeof box) || !read_le(file_, &parts, 4) || !read_le(file_, &count, 4)) return false;
    words -= 16 + 2 + 2;
    // A record without parts is passed over only when nothing follows its counts; with words left
    // over, reading stops.
    if (parts == 0) {
      report_warning(sink, "shapefile record of type %d with 0 parts and %d points", type, count);
      if (words == 0) {
        report_warning(sink, "the empty record is skipped");
        ++records_read_;
        continue;
      }
      report_error(sink, "%" PRId64 " words remain in the record", words);
      return false;
    }
    // The counts must fit the record before anything is allocated for them.
    const int64_t need = 2 * int64_t(parts) + 8 * int64_t(count) +
                         (coordinates_ == 3 && type / 10 == 1 ? 8 + 4 * int64_t(count) : 0);
    // `need` leaves out the measures, which may be absent, but includes z for types 13 and 15. One
    // part and two points of type 13 need 2 + 16 + 16 = 34 words.
    if (parts < 0 || count < 0 || need > words) {
      report_error(sink, "shapefile record with %d parts and %d points does not fit its %" PRId64 " words",
                   parts, count, words);
      return false;
    }
    // The extra last entry holds the point count, so part i ends at part_starts_[i + 1] for the
    // last part too.
    part_starts_.resize(size_t(parts) + 1);
    if (!read_le(file_, part_starts_.data(), 4 * size_t(parts))) return false;
    part_starts_[size_t(parts)] = count;
    // next_point relies on starts that lie within 0 to count and never fall; equal starts are
    // allowed and mean an empty part.
    for (int32_t i = 0; i < parts; ++i)
      if (part_starts_[size_t(i)] < 0 || part_starts_[size_t(i)] > count ||
          (i > 0 && part_starts_[size_t(i)] < part_starts_[size_t(i) - 1])) {
        report_error(sink, "shapefile part %d starts at point %d of %d", i, part_starts_[size_t(i)], count);
        return false;
      }
    words -= 2 * int64_t(parts);
    points_.assign(size_t(count) * size_t(coordinates_), 0.0);
    for (int32_t i = 0; i < count; ++i)
      if (!read_le(file_, &points_[size_t(i) * size_t(coordinates_)], 16)) return false;
    words -= 8 * int64_t(count);
    // All z values follow after all x, y pairs, so they are filled into every third slot in a
    // second pass. The range before them is read only to get past it.
    if (type == 13 || type == 15) {
      double range[2];
      if (!read_le(file_, range, 16)) return false;
      for (int32_t i = 0; i < count; ++i)
        if (!read_le(file_, &points_[size_t(i) * 3 + 2], 8)) return false;
      words -= 8 + 4 * int64_t(count);
    }
    // Measures are optional: they are taken to be there when words remain. Their 16 + 8 * count
    // bytes are the 8 + 4 * count words subtracted.
    if (words > 0 && coordinates_ == 3) {
      // The m range and values are read and dropped.
      if (int64_t(8) + 4 * int64_t(count) > words) {
        report_error(sink, "shapefile record too short for its measures");
        return false;
      }
      if (std::fseek(file_, 16 + 8 * long(count), SEEK_CUR) != 0) return false;
      words -= 8 + 4 * int64_t(count);
    }
    if (words != 0) {
      report_error(sink, "%" PRId64 " words remain in shapefile record %d", words, number);
      return false;
    }
    part_count_ = parts;
    point_count_ = count;
    current_part_ = 0;
    current_point_ = 0;
    ++records_read_;
    return true;
  }
}

// With starts 0, 4, 4 and 7 points, point 3 ends part 0, the empty part 1 is passed over, and
// point 4 starts part 2.
bool OverlayReader_shp::next_point() {
  if (!file_) return false;
  // A loop, not a single test, because a record may have parts and yet no points.
  while (current_point_ == point_count_) {
    if (!read_record()) return false;
  }
  // Skip parts without points.
  while (current_part_ < part_count_ && part_starts_[size_t(current_part_) + 1] == part_starts_[size_t(current_part_)])
    ++current_part_;
  starts_polyline = current_point_ == part_starts_[size_t(current_part_)];
  ends_polyline = current_point_ + 1 == part_starts_[size_t(current_part_) + 1];
  // Moves on only after both flags were taken from the current part.
  if (ends_polyline) ++current_part_;
  const double* p = &points_[size_t(current_point_) * size_t(coordinates_)];
  point[0] = p[0], point[1] = p[1], point[2] = coordinates_ == 3 ? p[2] : 0;
  ++current_point_;
  return true;
}

// The stream goes before the bytes it reads from. Repeated calls do no harm, so open and the
// destructor can both call it.
void OverlayReader_shp::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  bytes_.clear();
  attributes.reset();
  part_starts_.clear();
  points_.clear();
}

// ----- Text files.

bool OverlayReader_txt::open(const char* name) {
  close();
  if (!name) {
    report_error(sink, "text overlays are read from files only");
    return false;
  }
  if (!read_overlay_file(name, size_limit, bytes_, sink)) return false;
  file_ = memory_stream(bytes_, "r");
  if (!file_) {
    report_error(sink, "cannot read overlay '%s': %s", name, std::strerror(errno));
    return false;
  }
  if (!rewind()) {
    report_error(sink, "overlay '%s' holds no point", name);
    return false;
  }
  double xyz[3] = {0, 0, 0};
  read_numbers(line_, xyz);
  // The box begins as the first point alone and grows in next_point, so it covers the overlay only
  // after one full pass.
  for (int i = 0; i < 3; ++i) bb_min[i] = bb_max[i] = xyz[i];
  return true;
}

// An empty line in the middle counts as a line, as does a last line without a newline; false comes
// only when nothing at all is left.
bool OverlayReader_txt::read_line() {
  line_.clear();
  int c;
  while ((c = std::fgetc(file_)) != EOF && c != '\n') line_ += char(c);
  return c != EOF || !line_.empty();
}

bool OverlayReader_txt::rewind() {
  at_end_ = false;
  if (!file_ || std::fseek(file_, 0, SEEK_SET) != 0) return false;
  double xyz[3];
  while (read_line())
    if (read_numbers(line_, xyz) >= 2) {
      // Pretends that a polyline has just ended, so that next_point marks the first point as a
      // start. The line found stays in line_ for that call.
      ends_polyline = true;
      return true;
    }
  at_end_ = true;
  return false;
}

// line_ holds the line to be delivered, and the one after it is read to set ends_polyline. For "1
// 2", "3 4", an empty line and "5 6", the first point starts a polyline, the second ends it, and
// the third does both.
bool OverlayReader_txt::next_point() {
  if (at_end_ || !file_) return false;
  starts_polyline = ends_polyline;
  ends_polyline = false;
  for (;;) {
    double xyz[3] = {0, 0, 0};
    if (read_numbers(line_, xyz) >= 2) {
      point[0] = xyz[0], point[1] = xyz[1], point[2] = xyz[2];
      double next[3];
      if (!read_line()) {
        at_end_ = true;
        ends_polyline = true;
      } else if (read_numbers(line_, next) < 2) {
        ends_polyline = true;
      }
      for (int i = 0; i < 3; ++i) {
        if (point[i] < bb_min[i])
          bb_min[i] = point[i];
        else if (point[i] > bb_max[i])
          bb_max[i] = point[i];
      }
      return true;
    }
    // Only separator lines were left, so no further point comes; the last point already had its
    // end flag.
    if (!read_line()) {
      at_end_ = true;
      return false;
    }
  }
}

void OverlayReader_txt::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  bytes_.clear();
}
