/*
 * Turns each polyline or polygon record of a shapefile into vertices and the segments that join
 * neighbouring points of a part. open checks the 100-byte header and fixes offset_d, which
 * read_record subtracts from every point it decodes. read_record loads one whole record into
 * points and part_ends and resets the cursor made of part, point and line_due; read_element moves
 * that cursor and asks for another record when the current one is used up. read_ runs along with
 * the input so that an early end can be told from a regular one.
 */
#include "SLreader_shp.h"

#include <cerrno>
#include <cstring>

#include "ByteOrder.h"

namespace ostvale {
namespace {

// The other accepted types have no heights: 3 and 5 are flat, 23 and 25 carry measures instead.
// Their points get z 0.
bool has_z(int32_t type) {
  return type == 13 || type == 15;
}

}  // namespace

bool SLreader_shp::open(FILE* stream, const std::string& name) {
  if (!stream) return false;
  file = stream;
  unsigned char h[100];
  const size_t got = std::fread(h, 1, 100, file);
  if (got != 100) {
    if (std::ferror(file))
      std::fprintf(stderr, "ERROR: cannot read the header of %s: %s\n", name.c_str(), std::strerror(errno));
    else
      std::fprintf(stderr, "ERROR: %s is cut or damaged: it ends after %zu of the 100 bytes of its header\n",
                   name.c_str(), got);
    return false;
  }
  name_ = name;
  read_ = 100;
  // The header gives the length in 16-bit words, so 50 means 100 bytes, the header alone. It is
  // widened before doubling so that a large value cannot overflow. This field and the file code
  // are big-endian, the rest of the header little-endian.
  length_ = 2 * int64_t{load<int32_t>(h + 24, true)};
  int32_t code = load<int32_t>(h, true);
  if (code != 9994) {
    std::fprintf(stderr, "ERROR: wrong file code %d != 9994 in %s\n", code, name.c_str());
    return false;
  }
  int32_t version = load<int32_t>(h + 28);
  if (version != 1000) {
    std::fprintf(stderr, "ERROR: wrong version %d != 1000 in %s\n", version, name.c_str());
    return false;
  }
  shape_type = load<int32_t>(h + 32);
  if (shape_type != 3 && shape_type != 5 && shape_type != 13 && shape_type != 15 && shape_type != 23 &&
      shape_type != 25) {
    std::fprintf(stderr,
                 "ERROR: %s holds shapes of type %d; only polylines and polygons (types 3, 5, 13, 15, 23 and 25) "
                 "are read\n",
                 name.c_str(), shape_type);
    return false;
  }
  record_number_ = 0;
  // box order in the header: xmin, ymin, xmax, ymax, zmin, zmax
  double min[3] = {load<double>(h + 36), load<double>(h + 44), load<double>(h + 68)};
  double max[3] = {load<double>(h + 52), load<double>(h + 60), load<double>(h + 76)};
  // The centre of the header's box becomes the offset, which keeps the float coordinates small. An
  // x range of 500000 to 501000 gives offset 500500 and a box from -500 to 500.
  offset_d.emplace();
  bb_min_f.emplace();
  bb_max_f.emplace();
  for (int i = 0; i < 3; i++) {
    (*offset_d)[i] = (min[i] + max[i]) * 0.5;
    (*bb_min_f)[i] = static_cast<float>(min[i] - (*offset_d)[i]);
    (*bb_max_f)[i] = static_cast<float>(max[i] - (*offset_d)[i]);
  }
  start_stream();
  post_order = false;
  return true;
}

int SLreader_shp::read_record() {
  for (;;) {
    // A record cut off anywhere is an error, not the end of the input, and
    // so is an end before the length the header gives.
    auto truncated = [this] {
      std::fprintf(stderr, "ERROR: %s is cut or damaged: it ends after %lld of the %lld bytes its header gives\n",
                   name_.c_str(), static_cast<long long>(read_), static_cast<long long>(length_));
      return -1;
    };
    unsigned char rh[8];
    size_t got = std::fread(rh, 1, 8, file);
    read_ += int64_t(got);
    // The input may end only between records, with no read error. length_ is compared only at this
    // point, so records beyond the stated length are still read.
    if (got == 0 && !std::ferror(file)) return read_ < length_ ? truncated() : 0;
    if (got != 8) return truncated();
    // Also counted in 16-bit words, without the 8 bytes of the record header.
    int64_t length = 2 * static_cast<int64_t>(load<int32_t>(rh + 4, true));
    // The shape type loaded below needs 4 bytes.
    if (length < 4) {
      std::fprintf(stderr, "ERROR: corrupt record length %lld in %s\n", static_cast<long long>(length),
                   name_.c_str());
      return -1;
    }
    // Read the record content piecewise so that a false length in a short
    // file fails at its end instead of allocating the claimed size at once.
    std::vector<unsigned char>& c = record;
    c.clear();
    while (static_cast<int64_t>(c.size()) < length) {
      size_t part_size = static_cast<size_t>(std::min<int64_t>(length - c.size(), 1 << 20));
      size_t old = c.size();
      c.resize(old + part_size);
      const size_t part_got = std::fread(c.data() + old, 1, part_size, file);
      read_ += int64_t(part_got);
      if (part_got != part_size) return truncated();
    }
    // Null shapes are counted too, so the number in a message is the record's place in the file.
    ++record_number_;
    // A null shape has no points (its record is its type alone) and may
    // stand in a file of any type; one that holds more, or any other type
    // than the header's, is a damaged file.
    int32_t type = load<int32_t>(c.data());
    if (type == 0 && length == 4) continue;
    if (type == 0) {
      std::fprintf(stderr, "ERROR: record %lld of %s is a null shape of %lld bytes: a null shape holds 4\n",
                   static_cast<long long>(record_number_), name_.c_str(), static_cast<long long>(length));
      return -1;
    }
    if (type != shape_type) {
      std::fprintf(stderr, "ERROR: record %lld of %s has shape type %d, but the file's header gives type %d\n",
                   static_cast<long long>(record_number_), name_.c_str(), type, shape_type);
      return -1;
    }
    auto corrupt = [this] {
      std::fprintf(stderr, "ERROR: corrupt record in %s\n", name_.c_str());
      return -1;
    };
    // The fixed part takes 44 bytes: type 4, box 32, and the part and point counts 4 each.
    if (length < 44) return corrupt();
    int32_t nparts = load<int32_t>(c.data() + 36), npoints = load<int32_t>(c.data() + 40);
    if (nparts < 0 || npoints < 0) return corrupt();
    int64_t at = 44 + 4 * int64_t{nparts};
    // The part table is followed by 16 bytes per point for x and y, then 16 for the z range and 8
    // per z. One part and two points give xy 48 and z 96, so 112 bytes are needed with heights and
    // 80 without. The sums are 64-bit so that huge counts cannot wrap and pass the check; surplus
    // content, such as measures, is ignored.
    int64_t xy = at, z = xy + 16 * int64_t{npoints} + 16;
    int64_t needed = has_z(shape_type) ? z + 8 * int64_t{npoints} : xy + 16 * int64_t{npoints};
    if (needed > length) return corrupt();
    part_ends.clear();
    int32_t previous = 0;
    for (int32_t p = 0; p < nparts; p++) {
      int32_t start = load<int32_t>(c.data() + 44 + 4 * p);
      // Starts must begin at 0, never fall and stay within the points, because read_element uses
      // them as positions in points.
      if (start < previous || start > npoints || (p == 0 && start != 0)) return corrupt();
      if (p > 0) part_ends.push_back(start);
      previous = start;
    }
    // Starts 0, 4, 4 with 9 points are stored as ends 4, 4, 9; the middle part is empty.
    part_ends.push_back(npoints);
    // By now npoints is known to fit in the bytes actually read, which bounds this allocation.
    points.resize(npoints);
    for (int32_t i = 0; i < npoints; i++) {
      points[i][0] = static_cast<float>(load<double>(c.data() + xy + 16 * i) - (*offset_d)[0]);
      points[i][1] = static_cast<float>(load<double>(c.data() + xy + 16 * i + 8) - (*offset_d)[1]);
      points[i][2] =
          has_z(shape_type) ? static_cast<float>(load<double>(c.data() + z + 8 * i) - (*offset_d)[2]) : 0;
    }
    if (npoints == 0 || nparts == 0) continue;
    part = 0;
    point = 0;
    line_due = false;
    return 1;
  }
}

int SLreader_shp::read_element() {
  if (ended) return SL_END;
  for (;;) {
    // A part of three points comes out as vertex 0, vertex 1, segment 0-1, vertex 2, segment 1-2.
    // Both ends are thus delivered before their segment and are the two newest indices.
    if (line_due) {
      line_due = false;
      l_idx[0] = v_count - 2;
      l_idx[1] = v_count - 1;
      // The earlier end is in no later segment, since each point gets an index of its own even
      // where parts touch. The later end is finished only when it closes the part.
      l_fin[0] = true;
      l_fin[1] = point == static_cast<size_t>(part_ends[part]);
      if (l_fin[1]) part++;
      l_count++;
      return SL_LINE;
    }
    while (part < part_ends.size() && point >= static_cast<size_t>(part_ends[part])) part++;
    // The loop above has stepped over empty parts and over parts of a single point, which end
    // without a segment.
    if (part >= part_ends.size()) {
      int r = read_record();
      if (r <= 0) {
        ended = true;
        return r < 0 ? SL_ERROR : SL_END;
      }
      continue;
    }
    // The first point of a part has no predecessor to join, so no segment may fall due after it.
    bool part_start = point == 0 || point == static_cast<size_t>(part == 0 ? 0 : part_ends[part - 1]);
    v_pos = points[point++];
    v_idx = v_count++;
    line_due = !part_start;
    return SL_VERTEX;
  }
}

void SLreader_shp::close(bool close_file) {
  finish_close(close_file);
  points = {};
  part_ends = {};
  record = {};
}

}  // namespace ostvale
