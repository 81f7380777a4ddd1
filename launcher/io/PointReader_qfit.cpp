/*
 * Turns QFIT records into points of format 1 with extra attributes. Opening by name adds the
 * coordinate system to the header and then hands a stream to the second open(), which finds the
 * byte order, the record length and the start of the data, lays out the point and samples records
 * for the bounds. read_next_point() fetches a record through the block buffer, brings its words
 * into native order and maps them to the point's fields. The reader owns its stream and deletes it
 * in close(). Any jump has to go through seek(), which keeps block, stream and p_count in step.
 */
#include "PointReader_qfit.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "ByteInput.h"
#include "InputFile.h"
#include "LasRecordIds.h"
#include "Messages.h"

namespace {

// The first word doubles as the mark of the byte order: 40 read the wrong way round is 671088640,
// so no length is valid in both orders.
bool known_length(int32_t length) {
  return length == 40 || length == 48 || length == 56;
}

int32_t reversed(int32_t word) {
  return int32_t(__builtin_bswap32(uint32_t(word)));
}

// WGS 84 longitude and latitude, ellipsoid heights in metres.
constexpr uint16_t geo_keys[5][4] = {
    {1, 1, 0, 4}, {1024, 0, 1, 2}, {2048, 0, 1, 4326}, {4099, 0, 1, 9001}, {4096, 0, 1, 5030}};

// The order is shared with descriptor() and attribute_starts: the first three are words 6 to 8 of
// a record, the fourth is taken from word 10.
const char* const attribute_names[4] = {"scan azimuth", "pitch", "roll", "passive signal"};

template <size_t N>
void set_text(char (&field)[N], const char* text) {
  // Longer text is cut, and text that fills the field gets no closing zero. Shorter text relies on
  // the field having been zeroed before, as descriptor() does.
  std::memcpy(field, text, std::min(std::strlen(text), N));
}

LasAttributeDescriptor descriptor(int k) {
  LasAttributeDescriptor d{};
  set_text(d.name, attribute_names[k]);
  if (k == 3) {
    d.data_type = 1;  // uint8
    set_text(d.description, "low byte of word 10");
    return d;
  }
  d.data_type = 6;  // int32
  // Marks minimum, maximum and scale as given. The limits are raw values: 360000 at a scale of
  // 0.001 is 360 degrees.
  d.options = 2 | 4 | 8;
  int64_t min = k == 0 ? 0 : -90000, max = k == 0 ? 360000 : 90000;
  std::memcpy(d.min, &min, 8);
  std::memcpy(d.max, &max, 8);
  d.scale[0] = 0.001;
  d.scale[1] = d.scale[2] = 1.0;
  set_text(d.description, k == 0 ? "azimuth in degrees" : k == 1 ? "pitch in degrees" : "roll in degrees");
  return d;
}

}  // namespace

PointReader_qfit::~PointReader_qfit() {
  if (stream) close(true);
}

bool PointReader_qfit::open(const char* file_name) {
  if (!file_name) {
    report_error(sink_, "no QFIT file name given");
    return false;
  }
  close(true);
  // A refusal names the file and the reason itself.
  file = fopen_input_file(file_name, sink_);
  if (!file) return false;
  header.clean();
  auto* keys = static_cast<uint8_t*>(std::malloc(sizeof geo_keys));
  if (keys) {
    std::memcpy(keys, geo_keys, sizeof geo_keys);
    if (header.add_vlr(las_ids::projection_user_id, las_ids::geotiff_directory_id, uint16_t(sizeof geo_keys),
                       keys)) {
      // The record just added is the last one. Its first 8 bytes are the head of the key directory
      // and the entries follow.
      LasVlr& r = header.vlrs[header.number_of_variable_length_records - 1];
      header.geotiff_directory = reinterpret_cast<GeoKeyDirectory*>(r.data);
      header.geotiff_keys = reinterpret_cast<GeoKeyEntry*>(r.data + 8);
    }
  }
  date_header(file_name);
  name_ = std::string("'") + file_name + "'";
  return open(new ByteInput_file(file));
}

// Takes ownership of the stream and deletes the one held before, unless it is the same.
bool PointReader_qfit::open(ByteInput* input) {
  if (!input) {
    report_error(sink_, "no stream to read QFIT records from");
    return false;
  }
  if (stream != input) delete stream;
  stream = input;
  // Names what is being read, so that the single handler below can say where the data ended.
  const char* field = "record length";
  try {
    int32_t first;
    stream->get_32bits_le(&first);
    little_endian = known_length(first);
    big_endian = !little_endian && known_length(reversed(first));
    if (!little_endian && !big_endian) {
      report_error(sink_, "QFIT record length %d of %s is neither 40, 48 nor 56 in either byte order", first,
                   name_.c_str());
      return false;
    }
    record_length = big_endian ? reversed(first) : first;
    field = "start of the second record";
    // Four bytes are already read, so the skip lands on the second word of the second record: byte
    // 44 for a length of 40. That word is the data offset.
    if (!stream->skip_bytes(uint32_t(record_length))) throw EndOfData();
    field = "data offset";
    stream->get_32bits_le(&data_offset);
    if (big_endian) data_offset = reversed(data_offset);
  } catch (const EndOfData&) {
    report_error(sink_, "QFIT file %s ends before its %s", name_.c_str(), field);
    return false;
  }
  block_.clear();
  if (data_offset < 0 || !stream->seek_end(0)) {
    report_error(sink_, "QFIT data offset %d of %s cannot be reached", data_offset, name_.c_str());
    return false;
  }
  int64_t size = stream->tell();
  // A broken record at the end is not counted: 1010 bytes with an offset of 80 and a length of 40
  // give 23 records.
  npoints = size > data_offset ? (size - data_offset) / record_length : 0;
  if (!stream->seek(data_offset)) {
    report_error(sink_, "QFIT data offset %d of %s cannot be reached", data_offset, name_.c_str());
    return false;
  }

  label_header("QFIT records");
  header.number_of_point_records = uint32_t(npoints > UINT32_MAX ? 0 : npoints);
  header.number_of_points_by_return[0] = header.number_of_point_records;
  header.extended_number_of_point_records = uint64_t(npoints);
  header.extended_number_of_points_by_return[0] = uint64_t(npoints);
  // One raw step equals one unit of the file's words, so latitude, longitude and elevation need no
  // rounding.
  header.x_scale_factor = header.y_scale_factor = 0.000001;
  header.z_scale_factor = 0.001;
  header.x_offset = header.y_offset = header.z_offset = 0;
  stored_ = *header.scale_offset_part();

  header.clear_attributes();
  header.attribute_count = 0;
  int count = record_length == 48 ? 4 : 3;
  for (int k = 0; k < count; k++) header.add_attribute(descriptor(k));
  header.attach_attribute_record();
  header.point_data_format = 1;
  int32_t last = header.attribute_count - 1;
  // 28 bytes for format 1 and the attributes behind them: 40 with three of 4 bytes, 41 with the
  // single byte of the fourth.
  header.point_data_record_length =
      uint16_t(28 + (last >= 0 ? header.attribute_starts[last] + header.attribute_sizes[last] : 0));
  if (!point.init(header.scale_offset_part(), 1, header.point_data_record_length, header.attribute_part(),
                  sink_))
    return false;
  for (int k = 0; k < 4; k++) attribute_starts[k] = k < count ? header.attribute_start(attribute_names[k]) : -1;

  p_count = 0;
  bounds_frozen = false;
  // Bounds come from a sample: the first record and, from 50 records on, every step-th one. With
  // 1000 records the step is 20 and 49 more are read. An input without a whole record fails here.
  // Later reading widens the bounds further until the end is first reached.
  if (!read_point()) return false;
  start_bounds(point.coordinates[0], point.coordinates[1], point.coordinates[2]);
  if (npoints >= 50) {
    int64_t step = npoints / 50;
    for (int64_t t = step; t < npoints; t += step)
      if (!seek(t) || !read_point()) return false;
  }
  return seek(0);
}

bool PointReader_qfit::seek(int64_t index) {
  if (index < 0 || index >= npoints) return false;
  p_count = index;
  // The block holds bytes of the old position and would otherwise be served from there.
  block_.clear();
  return stream->seek(index * record_length + data_offset);
}

bool PointReader_qfit::read_next_point() {
  if (p_count >= npoints) {
    bounds_frozen = true;
    return false;
  }
  size_t available = 0;
  const uint8_t* bytes = block_.next(*stream, size_t(record_length), npoints - p_count, available);
  if (!bytes) {
    report_error(sink_, "QFIT file %s ends at record %" PRId64 " of %" PRId64, name_.c_str(), p_count, npoints);
    return false;
  }
  std::memcpy(record, bytes, size_t(record_length));
  if (big_endian)
    for (int w = 0; w < record_length / 4; w++)
      if (w != 4) record[w] = reversed(record[w]);
  point.gps_time = record[0] * 0.001;
  // Longitudes run from 0 to 360 degrees east and are brought to -180 to 180: 283500000 becomes
  // -76500000, or -76.5 degrees.
  point.X = record[2] > 180000000 ? record[2] - 360000000 : record[2];
  point.Y = record[1];
  point.Z = record[3];
  point.intensity = uint16_t(record[5]);
  double angle = record[6] * 0.001 - 180.0;
  int64_t rank = round_half_away(angle);
  // The rank has only 8 bits, so it is clamped: an azimuth of 350 degrees gives 170 and is stored
  // as 127. The full value stays in the attribute.
  point.scan_angle_rank = int8_t(rank < -128 ? -128 : rank > 127 ? 127 : rank);
  for (int k = 0; k < 3; k++)
    if (attribute_starts[k] >= 0) std::memcpy(point.extra_bytes + attribute_starts[k], &record[6 + k], 4);
  if (attribute_starts[3] >= 0) point.extra_bytes[attribute_starts[3]] = uint8_t(record[10]);
  point.fill_extended_from_legacy();
  if (!bounds_frozen) {
    // Uses the file's own scale, so it must come before requantise(), which may change the raw
    // coordinates.
    point.coordinates[0] = point.X * stored_.x_scale_factor + stored_.x_offset;
    point.coordinates[1] = point.Y * stored_.y_scale_factor + stored_.y_offset;
    point.coordinates[2] = point.Z * stored_.z_scale_factor + stored_.z_offset;
    widen_bounds(point.coordinates[0], point.coordinates[1], point.coordinates[2]);
  }
  requantise();
  p_count++;
  return true;
}

void PointReader_qfit::close(bool close_stream) {
  if (!close_stream) return;
  // The stream reads from the file, so it goes first. With false nothing is released.
  delete stream;
  stream = nullptr;
  if (file) std::fclose(file);
  file = nullptr;
}
