/*
 * Reads points from a stream made of one fixed header and records of equal length. open checks the
 * header, derives the record length, point format, scales and offsets from it, samples some points
 * for first bounds and goes back to the start. read_next_point then takes one record at a time
 * from the block buffer, has take_record unpack it, widens the bounds and adds time and colour.
 * Since records are buffered, seek empties the buffer whenever it moves the stream.
 */
#include "PointReader_bin.h"

#include <cinttypes>
#include <cstring>

#include "ByteInput.h"
#include "FormatConstants.h"
#include "InputFile.h"
#include "Messages.h"

using namespace format_constants;

namespace {

#pragma pack(push, 1)
// The file's bytes are read straight into this struct, so the order, width and packing of its
// fields are the file layout: 16 + 8 + 24 + 8 = 56.
struct BinHeader {
  int32_t header_size, version, recognition_value;
  char recognition_string[4];
  int32_t point_count, units;
  double origin_x, origin_y, origin_z;
  int32_t time_flag, colour_flag;
};
#pragma pack(pop)
static_assert(sizeof(BinHeader) == 56);

// Echo code to return number, number of returns and the by-return entry.
constexpr uint8_t echo_returns[4][3] = {{1, 1, 0}, {1, 2, 0}, {2, 3, 1}, {2, 2, 1}};

}  // namespace

PointReader_bin::~PointReader_bin() {
  if (stream) close(true);
}

bool PointReader_bin::open(const char* file_name) {
  if (!file_name) {
    report_error(sink_, "no binary point file name given");
    return false;
  }
  close(true);
  // A refusal names the file and the reason itself.
  file = fopen_input_file(file_name, sink_);
  if (!file) return false;
  if (std::setvbuf(file, nullptr, _IOFBF, 524288) != 0)
    report_warning(sink_, "cannot set the read buffer of '%s' to %d bytes", file_name, 524288);
  header.clean();
  date_header(file_name);
  name_ = std::string("'") + file_name + "'";
  return open(new ByteInput_file(file));
}

bool PointReader_bin::open(ByteInput* input) {
  if (!input) {
    report_error(sink_, "no stream to read binary points from");
    return false;
  }
  // The reader owns the input from here on, even when a check below fails; close deletes it.
  if (stream != input) delete stream;
  stream = input;
  block_.clear();
  BinHeader h;
  try {
    stream->get_bytes(&h, sizeof h);
  } catch (const EndOfData&) {
    report_error(sink_, "%s ends inside its binary point header", name_.c_str());
    return false;
  }
  const char* name = name_.c_str();
  if (h.header_size != bin_header_size) {
    report_error(sink_, "binary point header size of %s is %d instead of %d", name, h.header_size, bin_header_size);
    return false;
  }
  if (h.recognition_value != bin_recognition_value) {
    report_error(sink_, "binary point recognition value of %s is %d instead of %d", name, h.recognition_value,
                 bin_recognition_value);
    return false;
  }
  if (std::memcmp(h.recognition_string, bin_recognition_string, 4) != 0) {
    report_error(sink_, "binary point recognition string of %s is %s instead of '%.4s'", name,
                 escaped_bytes(h.recognition_string, 4).c_str(), bin_recognition_string);
    return false;
  }
  if (h.units <= 0) {
    report_error(sink_, "binary point units of %s are %d; they must be above 0", name, h.units);
    return false;
  }
  if (h.point_count < 0) {
    report_error(sink_, "binary point count of %s is %d", name, h.point_count);
    return false;
  }
  version = h.version;
  record_size_ = version == bin_long_record_version ? 20 : 16;
  has_time_ = h.time_flag != 0;
  has_colour_ = h.colour_flag != 0;
  // A 20-byte record with time and colour takes 28 bytes in the file, a 16-byte one with time
  // alone takes 20.
  stride_ = record_size_ + (has_time_ ? 4 : 0) + (has_colour_ ? 4 : 0);
  label_header("binary points");
  header.point_data_format = uint8_t((has_time_ ? 1 : 0) + (has_colour_ ? 2 : 0));
  // Indexed by point format: 20 bytes for the plain point, 8 more for a time, 6 more for a colour.
  static const uint16_t lengths[4] = {20, 28, 26, 34};
  header.point_data_record_length = lengths[header.point_data_format];
  header.number_of_point_records = uint32_t(h.point_count);
  npoints = h.point_count;
  const double origins[3] = {h.origin_x, h.origin_y, h.origin_z};
  double* scales[3] = {&header.x_scale_factor, &header.y_scale_factor, &header.z_scale_factor};
  double* offsets[3] = {&header.x_offset, &header.y_offset, &header.z_offset};
  // With units 100 and an origin of 5000 the scale is 0.01 and the offset -50, so a stored 12345
  // stands for 73.45.
  for (int a = 0; a < 3; a++) {
    *scales[a] = 1.0 / h.units;
    *offsets[a] = -(*scales[a] * origins[a]);
  }
  stored_ = *header.scale_offset_part();
  if (!point.init(header.scale_offset_part(), header.point_data_format, header.point_data_record_length,
                  nullptr, sink_))
    return false;

  p_count = 0;
  counted_ = 0;
  // Without points seek refuses even index 0, so going on would make open fail.
  if (npoints == 0) return true;  // an empty file: nothing to sample
  if (read_point()) {
    start_bounds(point.get_x(), point.get_y(), point.get_z());
    if (npoints > 10) {
      // These bounds are only a first estimate that reading widens: 105 points give step 10 and
      // samples at 10, 20 and so on to 100, besides point 0.
      int64_t step = npoints / 10;
      for (int64_t t = step; t < npoints; t += step)
        if (!seek(t) || !read_point()) return false;
    }
  }
  // Sampling may have counted points already; zeroing the counts and counted_ lets the real
  // reading count from the first point.
  header.number_of_points_by_return[0] = header.number_of_points_by_return[1] = 0;
  counted_ = 0;
  return seek(0);
}

bool PointReader_bin::seek(int64_t index) {
  if (index < 0 || index >= npoints) return false;
  p_count = index;
  block_.clear();
  return stream->seek(bin_header_size + index * stride_);
}

void PointReader_bin::take_record(const uint8_t* r) {
  uint8_t class_code, echo;
  uint16_t line, intensity;
  int32_t xyz[3];
  if (record_size_ == 20) {
    std::memcpy(xyz, r, 12);
    class_code = r[12];
    echo = r[13] & 3;
    std::memcpy(&line, r + 16, 2);
    std::memcpy(&intensity, r + 18, 2);
  } else {
    class_code = r[0];
    line = r[1];
    uint16_t word;
    std::memcpy(&word, r + 2, 2);
    intensity = word & 0x3FFF;
    // The word holds the intensity in its low 14 bits and the echo in the top 2: 0x8064 gives
    // intensity 100 and echo 2, which becomes return 2 of 3.
    echo = uint8_t(word >> 14);
    std::memcpy(xyz, r + 4, 12);
  }
  point.X = xyz[0];
  point.Y = xyz[1];
  point.Z = xyz[2];
  point.point_source_ID = line;
  point.intensity = intensity;
  point.classification = class_code & 31;
  point.return_number = echo_returns[echo][0] & 7;
  point.number_of_returns = echo_returns[echo][1] & 7;
  // A point read again after a seek back is not counted again.
  if (p_count == counted_) {
    // counted_ has no gaps: after a seek forward nothing is counted until reading reaches the
    // first point not yet counted.
    header.number_of_points_by_return[echo_returns[echo][2]]++;
    counted_++;
  }
}

bool PointReader_bin::read_next_point() {
  if (p_count >= npoints) return false;
  size_t available = 0;
  const uint8_t* r = block_.next(*stream, size_t(stride_), npoints - p_count, available);
  if (!r) {
    if (available < size_t(record_size_))
      report_error(sink_, "binary point file %s ends at point %" PRId64 " of %" PRId64, name_.c_str(), p_count,
                   npoints);
    else
      report_error(sink_, "binary point file %s ends inside the time or colour of point %" PRId64, name_.c_str(),
                   p_count);
    return false;
  }
  take_record(r);
  r += record_size_;
  // Uses the file's own scale kept in stored_, and comes before requantise, while the integers are
  // still those of the record.
  widen_bounds(point.X * stored_.x_scale_factor + stored_.x_offset,
               point.Y * stored_.y_scale_factor + stored_.y_offset,
               point.Z * stored_.z_scale_factor + stored_.z_offset);
  if (has_time_) {
    uint32_t time;
    std::memcpy(&time, r, 4);
    point.gps_time = time * bin_time_unit;
    r += 4;
  }
  if (has_colour_) {
    point.rgb[0] = uint16_t(r[0] * 256);
    point.rgb[1] = uint16_t(r[1] * 256);
    point.rgb[2] = uint16_t(r[2] * 256);
  }
  point.fill_extended_from_legacy();
  requantise();
  p_count++;
  return true;
}

// Without close_stream nothing is released and reading can go on. Otherwise the stream goes first,
// as it may be reading from the file closed after it.
void PointReader_bin::close(bool close_stream) {
  if (!close_stream) return;
  delete stream;
  stream = nullptr;
  if (file) std::fclose(file);
  file = nullptr;
}
