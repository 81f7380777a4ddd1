/*
 * Reads the points of point and multipoint shapefiles strictly from front to back, so that a pipe
 * serves as well as a file. open() checks the 100-byte header, takes the bounds and an estimated
 * count from it and chooses the scale and offset. read_next_point() hands out points from a buffer
 * of quantised coordinates and calls read_record() when it is used up. That method loads one whole
 * record at a time and passes over those it cannot use. The true number of points is known only at
 * the end, when npoints is corrected.
 */
#include "PointReader_shp.h"

#include <cinttypes>
#include <cstring>
#include <string>

#include "FormatConstants.h"
#include "Messages.h"
#include "OpenInput.h"

using namespace format_constants;

namespace {

// The format mixes byte orders: the file code and the lengths are big-endian, while version, shape
// types, counts and coordinates are little-endian.
int32_t big_endian(const uint8_t* b) {
  return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
}
int32_t little_endian(const uint8_t* b) {
  int32_t v;
  std::memcpy(&v, b, 4);
  return v;
}

bool is_point_type(int32_t t) {
  return t == 1 || t == 8 || t == 11 || t == 18 || t == 21 || t == 28;
}
bool is_multi(int32_t t) {
  return t == 8 || t == 18 || t == 28;
}
bool has_z(int32_t t) {
  return t == 11 || t == 18;
}
// The Z types are included because they can carry M values behind the Z values.
bool has_m(int32_t t) {
  return t == 11 || t == 18 || t == 21 || t == 28;
}

// Content bytes (after the 8-byte record header) of a record of n points.
int64_t content_length(int32_t type, int64_t n) {
  // Type, then box and count for multipoints, then 16 bytes a point; Z and M each add 8 a point
  // and a 16-byte range for multipoints. Ten points of type 18 take 200 + 96 + 96 = 392 bytes.
  int64_t bytes = 4 + (is_multi(type) ? 36 : 0) + n * 16;
  if (has_z(type)) bytes += (is_multi(type) ? 16 : 0) + n * 8;
  if (has_m(type)) bytes += (is_multi(type) ? 16 : 0) + n * 8;
  return bytes;
}

}  // namespace

PointReader_shp::~PointReader_shp() {
  close(true);
}

void PointReader_shp::close(bool) {
  if (!file) return;
  if (piped) {
    // Reading the pipe to its end lets the decompressor finish normally.
    char drain[65536];
    while (std::fread(drain, 1, sizeof drain, file) == sizeof drain) {
    }
  }
  std::fclose(file);
  file = nullptr;
}

bool PointReader_shp::open(const char* file_name) {
  if (!file_name) {
    report_error(sink_, "no shapefile name given");
    return false;
  }
  close(true);
  // Equal counters mean an empty buffer, so the first read_next_point() loads a record.
  record_points_ = record_index_ = 0;
  file = open_input(file_name, "rb", &piped, sink_);
  if (!file) {
    report_error(sink_, "cannot open the shapefile '%s'", file_name);
    return false;
  }
  name_ = file_name;
  header.clean();
  label_header("shapefile points");
  date_header(file_name);
  header.point_data_format = 0;
  header.point_data_record_length = 20;
  if (!point.init(header.scale_offset_part(), 0, 20, nullptr, sink_)) return false;

  input_.reset(file);
  const uint8_t* h = input_.take(100);
  if (!h) {
    report_error(sink_, "the shapefile '%s' ends inside its 100-byte header", file_name);
    return false;
  }
  int32_t code = big_endian(h);
  if (code != shp_file_code) {
    report_error(sink_, "shapefile code is %d instead of %d", code, shp_file_code);
    return false;
  }
  int32_t length = big_endian(h + 24);
  int32_t version = little_endian(h + 28);
  if (version != shp_version) {
    report_error(sink_, "shapefile version is %d instead of %d", version, shp_version);
    return false;
  }
  shape_type = little_endian(h + 32);
  if (!is_point_type(shape_type)) {
    report_error(sink_, "shape type %d holds no points (only 1, 8, 11, 18, 21 and 28 do)", shape_type);
    return false;
  }
  double box[8];
  std::memcpy(box, h + 36, sizeof box);
  header.min_x = box[0];
  header.min_y = box[1];
  header.max_x = box[2];
  header.max_y = box[3];
  header.min_z = box[4];
  header.max_z = box[5];
  // The length counts 16-bit words, 50 of them for the header. A record of type 1 takes 14, so
  // 1450 words give 100 points. The multipoint cases divide by the words of a point alone, so many
  // small records make the estimate too high.
  int64_t words = length, estimate = 0;
  switch (shape_type) {
    case 1: estimate = (words - 50) / 14; break;
    case 8: estimate = (words - 70) / 8; break;
    case 11: estimate = (words - 50) / 22; break;
    case 18: estimate = (words - 86) / 16; break;
    case 21: estimate = (words - 50) / 18; break;
    case 28: estimate = (words - 78) / 12; break;
  }
  if (estimate < 0) estimate = 0;
  npoints = estimate;
  header.number_of_point_records = uint32_t(estimate);
  header.number_of_points_by_return[0] = uint32_t(estimate);
  choose_scale_offset();
  // Entries of the buffer for each point: x, y and, where the type has it, z.
  stride_ = has_z(shape_type) ? 3 : 2;
  p_count = 0;
  return true;
}

// Reads n doubles and quantises them into every stride-th buffer entry from
// first on; in pieces, so that a damaged count cannot make the buffer grow
// beyond the data that is really there.
bool PointReader_shp::read_quantised(int64_t n, int axis) {
  // Axis 0 reads x and y pairs, axis 2 the z values, which fill the gaps the pairs left and so
  // come second. 5000 points are read as 2048, 2048 and 904.
  constexpr int64_t piece = 2048;
  int64_t per_point = axis == 2 ? 1 : 2;
  for (int64_t done = 0; done < n;) {
    int64_t count = n - done < piece ? n - done : piece;
    const uint8_t* bytes = input_.take(size_t(count * per_point) * sizeof(double));
    if (!bytes) return false;
    // Resizing can move the buffer, so the output pointer is taken afterwards. The buffer never
    // shrinks and is used again for the next record.
    if (buffer_.size() < size_t((done + count) * stride_)) buffer_.resize(size_t((done + count) * stride_));
    int32_t* out = &buffer_[size_t(done * stride_)];
    double v[2];
    for (int64_t i = 0; i < count; i++, out += stride_, bytes += per_point * 8) {
      std::memcpy(v, bytes, size_t(per_point) * 8);
      if (axis == 2) {
        out[2] = quantise_z(v[0]);
      } else {
        out[0] = quantise_x(v[0]);
        out[1] = quantise_y(v[1]);
      }
    }
    done += count;
  }
  return true;
}

// The next record with points into the buffer; false where the data ends.
bool PointReader_shp::read_record() {
  for (;;) {
    // 8 bytes of record header and the 4 of the shape type. The type already belongs to the
    // content, hence the 4 taken off when a record is skipped.
    const uint8_t* rh = file ? input_.take(12) : nullptr;
    if (!rh) return false;
    int64_t content = int64_t(big_endian(rh + 4)) * 2;  // given in 16-bit words
    int32_t type = little_endian(rh + 8);
    if (type != shape_type) {
      // A Null record or one of another type: skipped by its length.
      report_warning(sink_, "record of shape type %d in a shapefile of type %d skipped", type, shape_type);
      if (content < 4 || !input_.skip(content - 4)) return false;
      continue;
    }
    int64_t n = 1;
    if (is_multi(type)) {
      const uint8_t* box_and_count = input_.take(36);
      if (!box_and_count) return false;
      // The count follows the 32 bytes of the box. The check below leaves the M values out of the
      // needed length, as they may be missing: ten points of type 18 need 296 bytes, not 392.
      n = little_endian(box_and_count + 32);
      // The point count must fit the record's length.
      if (n < 0 || content_length(type, n) - (has_m(type) ? 16 + 8 * n : 0) > content) {
        report_warning(sink_, "multipoint record of %" PRId64 " points does not fit its length of %" PRId64
                       " bytes; skipped", n, content);
        // 40 bytes of the content are already read: the type, the box and the count.
        if (content < 40 || !input_.skip(content - 40)) return false;
        continue;
      }
    }
    if (!read_quantised(n, 0)) return false;
    int64_t consumed = 4 + (is_multi(type) ? 36 : 0) + 16 * n;
    if (has_z(type)) {
      if (is_multi(type) && !input_.skip(16)) return false;
      if (!read_quantised(n, 2)) return false;
      consumed += (is_multi(type) ? 16 : 0) + 8 * n;
    }
    // The M values (optional in the Z types) by what the length leaves.
    if (content > consumed && !input_.skip(content - consumed)) return false;
    record_points_ = int32_t(n);
    record_index_ = 0;
    // A multipoint record may be empty; the loop then goes on, so that true always means there is
    // a point to deliver.
    if (n > 0) return true;
  }
}

bool PointReader_shp::read_next_point() {
  if (record_index_ == record_points_ && !read_record()) {
    // Tells a failed read from the normal end, as both arrive here as false.
    if (file && std::ferror(file)) report_error(sink_, "cannot read all points of '%s'", name_.c_str());
    npoints = p_count;
    record_points_ = record_index_ = 0;
    return false;
  }
  const int32_t* p = &buffer_[size_t(record_index_) * size_t(stride_)];
  point.X = p[0];
  point.Y = p[1];
  // Types without z have two entries a point, so p[2] would belong to the next point.
  point.Z = stride_ == 3 ? p[2] : 0;
  record_index_++;
  p_count++;
  return true;
}
