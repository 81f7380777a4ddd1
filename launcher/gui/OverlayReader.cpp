#include "OverlayReader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int32_t kFileCode = 9994, kVersion = 1000;

// Opens an overlay for reading without waiting for a FIFO's writer: the
// window would freeze in the open. A FIFO that gets no data within a second
// is refused with a message; null with errno set otherwise.
std::FILE* open_overlay_file(const char* name, const char* mode) {
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) {
      std::fprintf(stderr, "ERROR: no program writes to the FIFO '%s'\n", name);
      ::close(fd);
      errno = ENXIO;
      return nullptr;
    }
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, mode);
  if (!f) ::close(fd);
  return f;
}

bool read_le(std::FILE* f, void* out, size_t n) { return std::fread(out, 1, n, f) == n; }

bool read_be32(std::FILE* f, int32_t* v) {
  unsigned char b[4];
  if (!read_le(f, b, 4)) return false;
  *v = int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
  return true;
}

// Up to three numbers at the start of a line, separated by blanks, tabs or
// commas; the count read.
int read_numbers(const std::string& line, double xyz[3]) {
  const char* p = line.c_str();
  int n = 0;
  while (n < 3) {
    while (*p == ' ' || *p == '\t' || *p == ',') ++p;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) break;
    xyz[n++] = v;
    p = end;
  }
  return n;
}
}  // namespace

// ----- Shapefiles.

bool OverlayReader_shp::open(const char* name, bool with_attributes) {
  close();
  if (!name) {
    // Standard input; on this system every stream is binary already.
    if (with_attributes) {
      std::fprintf(stderr, "ERROR: a shapefile overlay from standard input has no attributes\n");
      return false;
    }
    if (!read_standard_input()) return false;
    return read_header();
  }
  file_ = open_overlay_file(name, "rb");
  if (!file_) {
    std::fprintf(stderr, "ERROR: cannot open overlay '%s'\n", name);
    return false;
  }
  struct stat st;
  file_size_ = ::fstat(::fileno(file_), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
  if (with_attributes) {
    attributes = std::make_unique<DbfTable>();
    if (!attributes->open(name)) {
      std::fprintf(stderr, "WARNING: no attributes for '%s'\n", name);
      attributes.reset();
    }
  }
  return read_header();
}

bool OverlayReader_shp::read_standard_input() {
  stdin_bytes_.clear();
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, stdin)) > 0;) {
    if (int64_t(stdin_bytes_.size() + n) > stdin_limit) {
      std::fprintf(stderr, "ERROR: the overlay on standard input is larger than %" PRId64 " bytes\n", stdin_limit);
      stdin_bytes_.clear();
      return false;
    }
    stdin_bytes_.append(buf, n);
  }
  if (std::ferror(stdin)) {
    std::fprintf(stderr, "ERROR: cannot read the overlay from standard input: %s\n", std::strerror(errno));
    stdin_bytes_.clear();
    return false;
  }
  if (stdin_bytes_.empty()) {
    std::fprintf(stderr, "ERROR: no overlay on standard input\n");
    return false;
  }
  file_ = fmemopen(stdin_bytes_.data(), stdin_bytes_.size(), "rb");
  if (!file_) {
    std::fprintf(stderr, "ERROR: cannot read the overlay from standard input: %s\n", std::strerror(errno));
    stdin_bytes_.clear();
    return false;
  }
  file_size_ = int64_t(stdin_bytes_.size());
  return true;
}

bool OverlayReader_shp::read_header() {
  int32_t code = 0, skipped[6], version = 0, type = 0;
  if (!read_be32(file_, &code)) return false;
  if (code != kFileCode) {
    std::fprintf(stderr, "ERROR: shapefile code is %d instead of %d\n", code, kFileCode);
    return false;
  }
  if (!read_le(file_, skipped, sizeof skipped) || !read_le(file_, &version, 4)) return false;
  if (version != kVersion) {
    std::fprintf(stderr, "ERROR: shapefile version is %d instead of %d\n", version, kVersion);
    return false;
  }
  if (!read_le(file_, &type, 4)) return false;
  switch (type) {
    case 3: case 5: coordinates_ = 2; break;
    case 13: case 15: case 23: case 25: coordinates_ = 3; break;
    default:
      std::fprintf(stderr, "ERROR: shapefile type %d is no polyline or polygon type\n", type);
      return false;
  }
  shape_type = type;
  double box[8];
  if (!read_le(file_, box, sizeof box)) return false;
  bb_min[0] = box[0], bb_min[1] = box[1], bb_max[0] = box[2], bb_max[1] = box[3];
  bb_min[2] = box[4], bb_max[2] = box[5];
  records_read_ = 0;
  part_count_ = current_part_ = point_count_ = current_point_ = -1;
  return true;
}

bool OverlayReader_shp::rewind() {
  if (!file_ || std::fseek(file_, 0, SEEK_SET) != 0) return false;
  return read_header();
}

bool OverlayReader_shp::read_record() {
  for (;;) {
    int32_t number = 0, length = 0, type = 0, parts = 0, count = 0;
    if (!read_be32(file_, &number)) return false;   // the end of the file
    if (number != records_read_ + 1) {
      std::fprintf(stderr, "ERROR: shapefile record %d where %d was expected\n", number, records_read_ + 1);
      return false;
    }
    if (!read_be32(file_, &length)) return false;
    // The record's length in 16-bit words, after its 8-byte header: at least
    // the shape type, and no more than the file holds.
    if (length < 2 || (file_size_ >= 0 && std::ftell(file_) + 2 * int64_t(length) > file_size_)) {
      std::fprintf(stderr, "ERROR: shapefile record %d of %d words does not fit the file\n", number, length);
      return false;
    }
    int64_t words = int64_t(length);
    if (!read_le(file_, &type, 4)) return false;
    words -= 2;
    if (type != shape_type) {
      std::fprintf(stderr, "ERROR: shapefile record of type %d in a file of type %d\n", type, shape_type);
      return false;
    }
    double box[4];
    if (!read_le(file_, box, sizeof box) || !read_le(file_, &parts, 4) || !read_le(file_, &count, 4)) return false;
    words -= 16 + 2 + 2;
    if (parts == 0) {
      std::fprintf(stderr, "WARNING: shapefile record of type %d with 0 parts and %d points\n", type, count);
      if (words == 0) {
        std::fprintf(stderr, "WARNING: the empty record is skipped\n");
        ++records_read_;
        continue;
      }
      std::fprintf(stderr, "ERROR: %" PRId64 " words remain in the record\n", words);
      return false;
    }
    // The counts must fit the record before anything is allocated for them.
    const int64_t need = 2 * int64_t(parts) + 8 * int64_t(count) +
                         (coordinates_ == 3 && type / 10 == 1 ? 8 + 4 * int64_t(count) : 0);
    if (parts < 0 || count < 0 || need > words) {
      std::fprintf(stderr, "ERROR: shapefile record with %d parts and %d points does not fit its %" PRId64 " words\n",
                   parts, count, words);
      return false;
    }
    part_starts_.resize(size_t(parts) + 1);
    if (!read_le(file_, part_starts_.data(), 4 * size_t(parts))) return false;
    part_starts_[size_t(parts)] = count;
    for (int32_t i = 0; i < parts; ++i)
      if (part_starts_[size_t(i)] < 0 || part_starts_[size_t(i)] > count ||
          (i > 0 && part_starts_[size_t(i)] < part_starts_[size_t(i) - 1])) {
        std::fprintf(stderr, "ERROR: shapefile part %d starts at point %d of %d\n", i, part_starts_[size_t(i)], count);
        return false;
      }
    words -= 2 * int64_t(parts);
    points_.assign(size_t(count) * size_t(coordinates_), 0.0);
    for (int32_t i = 0; i < count; ++i)
      if (!read_le(file_, &points_[size_t(i) * size_t(coordinates_)], 16)) return false;
    words -= 8 * int64_t(count);
    if (type == 13 || type == 15) {
      double range[2];
      if (!read_le(file_, range, 16)) return false;
      for (int32_t i = 0; i < count; ++i)
        if (!read_le(file_, &points_[size_t(i) * 3 + 2], 8)) return false;
      words -= 8 + 4 * int64_t(count);
    }
    if (words > 0 && coordinates_ == 3) {
      // The m range and values are read and dropped.
      if (int64_t(8) + 4 * int64_t(count) > words) {
        std::fprintf(stderr, "ERROR: shapefile record too short for its measures\n");
        return false;
      }
      if (std::fseek(file_, 16 + 8 * long(count), SEEK_CUR) != 0) return false;
      words -= 8 + 4 * int64_t(count);
    }
    if (words != 0) {
      std::fprintf(stderr, "ERROR: %" PRId64 " words remain in shapefile record %d\n", words, number);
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

bool OverlayReader_shp::next_point() {
  if (!file_) return false;
  while (current_point_ == point_count_) {
    if (!read_record()) return false;
  }
  // Skip parts without points.
  while (current_part_ < part_count_ && part_starts_[size_t(current_part_) + 1] == part_starts_[size_t(current_part_)])
    ++current_part_;
  starts_polyline = current_point_ == part_starts_[size_t(current_part_)];
  ends_polyline = current_point_ + 1 == part_starts_[size_t(current_part_) + 1];
  if (ends_polyline) ++current_part_;
  const double* p = &points_[size_t(current_point_) * size_t(coordinates_)];
  point[0] = p[0], point[1] = p[1], point[2] = coordinates_ == 3 ? p[2] : 0;
  ++current_point_;
  return true;
}

void OverlayReader_shp::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  stdin_bytes_.clear();
  attributes.reset();
  part_starts_.clear();
  points_.clear();
}

// ----- Text files.

bool OverlayReader_txt::open(const char* name) {
  close();
  if (!name) {
    std::fprintf(stderr, "ERROR: text overlays are read from files only\n");
    return false;
  }
  file_ = open_overlay_file(name, "r");
  if (!file_) {
    std::fprintf(stderr, "ERROR: cannot open overlay '%s'\n", name);
    return false;
  }
  if (!rewind()) return false;
  double xyz[3] = {0, 0, 0};
  read_numbers(line_, xyz);
  for (int i = 0; i < 3; ++i) bb_min[i] = bb_max[i] = xyz[i];
  return true;
}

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
      ends_polyline = true;
      return true;
    }
  at_end_ = true;
  return false;
}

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
    if (!read_line()) {
      at_end_ = true;
      return false;
    }
  }
}

void OverlayReader_txt::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}
