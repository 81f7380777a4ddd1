/*
 * Generates a synthetic laser scan point by point and writes it as a LAS or LAZ file. The
 * landscape is computed on demand: ground height is a formula of x and y, while houses and trees
 * come from hashes of their grid cell, so nothing is stored and a place looks the same from every
 * flight line. next() hands out the returns of the current pulse and calls start_pulse() when they
 * are used up, which moves the scanner on and traces the new pulse into hits_. The scatter comes
 * from one random stream in state_, so results depend on the order of draws. write_demo_cloud()
 * checks the options, then runs header, points and final header update in that order.
 */
#include "DemoCloud.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "ByteOutput.h"
#include "LazDescription.h"
#include "LasRecordIds.h"
#include "Messages.h"
#include "OutputFile.h"
#include "PointWriter_las.h"
#include "Rounding.h"

namespace {

constexpr double flying_height = 600;  // metres above ground
constexpr double pulse_rate = 100000;  // pulses per second
constexpr uint64_t run_pulses = 50000;  // half a second of pulses in one record of the scanner
constexpr double cell = 40;            // building grid
constexpr double tree_cell = 6;        // tree grid

}  // namespace

// Needs a density above zero, which write_demo_cloud() ensures through demo_cloud_problem(). With
// the default options the side is sqrt(100000 / 8), about 111.8 m.
DemoCloud::DemoCloud(const DemoCloudOptions& options)
    : options_(options),
      side_(std::sqrt(double(options.points ? options.points : 1) / options.density)),
      state_(options.seed * 0x9E3779B97F4A7C15ull + 1) {
  // Tiny clouds would otherwise get an area smaller than a single tree or house: one point at
  // density 8 gives 0.35 m.
  if (side_ < 10) side_ = 10;
  gps_time_ = 300000 + options.seed;
}

// Returns a value from 0 up to but not including 1: the top 53 bits of the mixed state divided by
// 2^53. Each call advances the shared state, so an added or dropped draw changes the points after
// it.
double DemoCloud::random() {
  // splitmix64
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return double((z ^ (z >> 31)) >> 11) / 9007199254740992.0;
}

// Leaves state_ alone, so the same cell, salt and seed give the same bits in whatever order places
// are visited. The salt separates the uses: 1 for houses, 2 for trees, 7 for woods. Negative cells
// wrap to unsigned, which is well defined.
uint64_t DemoCloud::hash(int64_t a, int64_t b, uint64_t salt) const {
  uint64_t z = uint64_t(a) * 0x9E3779B97F4A7C15ull ^ uint64_t(b) * 0xC2B2AE3D27D4EB4Full ^
               (salt + options_.seed) * 0x165667B19E3779F9ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  return z ^ (z >> 31);
}

double DemoCloud::ground(double x, double y) const {
  // The three waves add up to at most 25.5, so the ground stays between 184.5 and 235.5 m.
  return 210 + 14 * std::sin(x / 170) + 9 * std::cos(y / 240) + 2.5 * std::sin((x + 2 * y) / 45);
}

// Sets roof only when it returns true. Different bits of one hash give the house its size,
// position and storeys.
bool DemoCloud::building_at(double x, double y, double& roof) const {
  int64_t cx = int64_t(std::floor(x / cell)), cy = int64_t(std::floor(y / cell));
  uint64_t h = hash(cx, cy, 1);
  if (h % 100 >= 22) return false;  // about a fifth of the cells hold a house
  double w = 10 + double(h >> 8 & 15), d = 8 + double(h >> 12 & 15);
  // A house must stay inside its cell, because only the cell of the point is looked up. The far
  // edge in x is at most 4 + 7 + 25 = 36 m and in y 4 + 7 + 23 = 34 m, below the 40 m of a cell.
  double x0 = cx * cell + 4 + double(h >> 16 & 7), y0 = cy * cell + 4 + double(h >> 20 & 7);
  if (x < x0 || x >= x0 + w || y < y0 || y >= y0 + d) return false;
  double storeys = 1 + double(h >> 24 & 3);
  // Taken at the house's corner and not at the point, which keeps the roof level on sloping
  // ground. Two storeys put it 7.5 m above that corner.
  roof = ground(x0, y0) + 3 * storeys + 1.5;
  return true;
}

// Sets top and depth only when it returns true. Where crowns overlap, the first tree in search
// order wins, not the tallest.
bool DemoCloud::tree_at(double x, double y, double& top, double& depth) const {
  int64_t cx = int64_t(std::floor(x / tree_cell)), cy = int64_t(std::floor(y / tree_cell));
  // Woods in patches: a coarse hash decides whether trees grow here at all.
  for (int64_t i = cx - 1; i <= cx + 1; i++) {
    for (int64_t j = cy - 1; j <= cy + 1; j++) {
      uint64_t patch =
          hash(int64_t(std::floor(i * tree_cell / 90)), int64_t(std::floor(j * tree_cell / 90)), 7);
      if (patch % 100 >= 45) continue;
      uint64_t h = hash(i, j, 2);
      if (h % 100 >= 70) continue;
      double tx = (i + double(h >> 8 & 255) / 256) * tree_cell,
             ty = (j + double(h >> 16 & 255) / 256) * tree_cell;
      double height = 6 + double(h >> 24 & 15);
      // Heights of 6 to 21 m give radii of 2.5 to 5 m. That is less than the 6 m cell, so
      // searching one neighbour on each side finds any crown that reaches the point.
      double radius = 1.5 + height / 6;
      double dx = x - tx, dy = y - ty, r2 = dx * dx + dy * dy;
      if (r2 < radius * radius) {
        double roof;
        // The trunk's position counts here, not the pulse's: no tree grows out of a house.
        if (building_at(tx, ty, roof)) continue;
        // A rounded crown: highest in the middle.
        top = ground(tx, ty) + height * (1 - 0.35 * r2 / (radius * radius));
        depth = height * 0.6;
        return true;
      }
    }
  }
  return false;
}

// Fills hits and returns their number, 1 to 4; next() relies on there being at least one. Houses
// are tested before trees, so a crown reaching over a roof gives no returns there. The class
// numbers are those of the LAS standard.
int DemoCloud::trace_pulse(double x, double y, Hit hits[4]) {
  double g = ground(x, y);
  double roof, top, depth;
  if (building_at(x, y, roof)) {
    hits[0] = {roof + 0.05 * (random() - 0.5), 6};
    return 1;
  }
  if (tree_at(x, y, top, depth)) {
    int n = 1;
    hits[0] = {top - random() * 0.5, 5};
    if (random() < 0.6) hits[n++] = {top - depth * (0.3 + 0.5 * random()), uint8_t(random() < 0.5 ? 5 : 4)};
    if (random() < 0.3) hits[n++] = {g + 0.3 + random() * 1.5, 3};
    if (random() < 0.75) hits[n++] = {g + 0.03 * (random() - 0.5), 2};
    return n;
  }
  if (random() < 0.002) {  // a bird or a low outlier
    hits[0] = {g + (random() < 0.5 ? 80 : -15) * random(), 7};
    return 1;
  }
  // Depends on position alone, so grass forms fixed patches that neighbouring pulses agree on.
  bool grass = std::sin(x / 23) * std::cos(y / 31) > 0.6;
  hits[0] = {g + (grass ? 0.2 + 0.3 * random() : 0.03 * (random() - 0.5)), uint8_t(grass ? 3 : 2)};
  return 1;
}

void DemoCloud::start_pulse() {
  // Zig-zag across the swath while the aircraft moves along y.
  double spacing = 1 / std::sqrt(options_.density);
  // At density 8 the spacing is 0.354 m and a sweep has 340 pulses; pulse 700 is then number 20 of
  // sweep 2.
  int per_sweep = int(swath_ / spacing) + 1;
  uint64_t sweep = pulse_ / uint64_t(per_sweep);
  int k = int(pulse_ % uint64_t(per_sweep));
  double along = double(sweep) * spacing;
  if (along > side_) {  // next flight line
    line_++;
    pulse_ = 0;
    gps_time_ += 120;  // the turn
    sweep = 0;
    k = 0;
    along = 0;
    // The else below keeps a new line from counting twice, and its test for pulse_ > 0 keeps the
    // very first pulse in run 0.
    run_++;
  } else if (pulse_ > 0 && pulse_ % run_pulses == 0) {
    run_++;
  }
  int lines = int(side_ / swath_) + 1;
  // After the last strip the modulo starts again at the first, so the scan can go on until enough
  // points are made.
  double centre = (line_ % lines + 0.5) * swath_;
  double t = double(k) / per_sweep;
  // Even sweeps run from -60 m towards +60 m and odd ones back.
  across_ = (sweep % 2 ? 0.5 - t : t - 0.5) * swath_;
  pulse_x_ = centre + across_ + (random() - 0.5) * spacing * 0.3;
  pulse_y_ = (line_ % 2 ? side_ - along : along) + (random() - 0.5) * spacing * 0.3;
  pulse_ground_ = ground(pulse_x_, pulse_y_);
  hit_count_ = trace_pulse(pulse_x_, pulse_y_, hits_);
  hit_next_ = 0;
  gps_time_ += 1 / pulse_rate;
  // Counted up only after use, so while the returns are handed out pulse_ is one ahead of the
  // pulse they belong to.
  pulse_++;
}

void DemoCloud::fill_header(LasFileHeader& h) const {
  uint8_t format = options_.point_format;
  h.version_major = 1;
  h.version_minor = format >= 6 ? 4 : 2;
  h.header_size = format >= 6 ? 375 : 227;
  h.offset_to_point_data = h.header_size;
  h.point_data_format = format;
  // The sum must fit 16 bits, which demo_cloud_problem() checks.
  h.point_data_record_length = uint16_t(laz_point_format_size(format) + options_.extra_bytes);
  h.x_scale_factor = h.y_scale_factor = h.z_scale_factor = 0.01;
  h.x_offset = options_.origin_x;
  h.y_offset = options_.origin_y;
  h.z_offset = 0;
  h.global_encoding = format >= 6 ? 0x11 : 0x1;  // adjusted standard GPS time (and WKT from 1.4)
  std::strncpy(h.system_identifier, "synthetic scan", sizeof h.system_identifier);
  std::strncpy(h.generating_software, "demo_clouds", sizeof h.generating_software);
  h.file_creation_day = 1;
  h.file_creation_year = 2024;
  if (format < 6 && options_.points <= UINT32_MAX) h.number_of_point_records = uint32_t(options_.points);
  h.extended_number_of_point_records = format >= 6 ? options_.points : 0;
  // Provisional bounds from the nominal square; write_demo_cloud() gathers an inventory of the
  // real points for the final header.
  h.min_x = h.x_offset;
  h.min_y = h.y_offset;
  h.max_x = h.x_offset + side_;
  h.max_y = h.y_offset + side_;
  if (options_.extra_bytes) {
    // One 192-byte descriptor per attribute, with the data type in byte 2 and the options in byte
    // 3. Type 0 means untyped bytes, whose number then stands in the options: 5 extra bytes give a
    // uint16 and a second descriptor for 3 bytes.
    std::string payload(192, '\0');
    payload[2] = options_.extra_bytes >= 2 ? 3 : 0;  // uint16 height above ground
    payload[3] = options_.extra_bytes >= 2 ? 0 : char(options_.extra_bytes);
    std::memcpy(payload.data() + 4, "height above ground", 19);
    if (options_.extra_bytes > 2) {
      std::string rest(192, '\0');
      rest[3] = char(options_.extra_bytes - 2);
      std::memcpy(rest.data() + 4, "scanner data", 12);
      payload += rest;
    }
    auto* data = static_cast<uint8_t*>(std::malloc(payload.size()));
    std::memcpy(data, payload.data(), payload.size());
    h.add_vlr(las_ids::spec_user_id, las_ids::extra_bytes_id, uint16_t(payload.size()), data, false,
              "extra point attributes");
  }
}

void DemoCloud::next(PointRecord& p) {
  if (hit_next_ >= hit_count_) start_pulse();
  const Hit& hit = hits_[hit_next_];
  int r = hit_next_ + 1, n = hit_count_;
  hit_next_++;
  // Stored without the origin, which readers add from the header's offset: 12.34 m becomes 1234
  // and reads as 480012.34. The 0.01 must match the scale set in fill_header().
  p.X = int32_t(round_half_away(pulse_x_ / 0.01));
  p.Y = int32_t(round_half_away(pulse_y_ / 0.01));
  p.Z = int32_t(round_half_away(hit.z / 0.01));
  double base = hit.classification == 6   ? 1100
                : hit.classification == 2 ? 450
                : hit.classification == 7 ? 60
                                          : 220;
  p.intensity = uint16_t(base * (1.0 - 0.2 * (r - 1)) * (0.8 + 0.4 * random()));
  p.return_number = uint8_t(r);
  p.number_of_returns = uint8_t(n);
  // Both the older and the extended fields are filled, so one record serves all point formats.
  p.extended_return_number = uint8_t(r);
  p.extended_number_of_returns = uint8_t(n);
  p.scan_direction_flag = across_ > 0 ? 0 : 1;
  p.edge_of_flight_line = std::fabs(across_) > swath_ / 2 - 0.5;
  p.classification = hit.classification;
  p.extended_classification = hit.classification;
  double angle = std::atan2(across_, flying_height) * 180 / std::numbers::pi;
  p.scan_angle_rank = int8_t(round_half_away(angle));
  // In steps of 0.006 degrees: at the swath's edge, 60 m across at 600 m height, 5.71 degrees
  // become 952, and 6 in the rank above.
  p.extended_scan_angle = int16_t(round_half_away(angle / 0.006));
  p.extended_scanner_channel = 0;
  p.user_data = uint8_t(std::lround(std::fabs(angle)));
  p.point_source_ID = uint16_t(run_ + 1);
  p.gps_time = gps_time_;
  // Drawn even for formats without colour, so the random stream, and with it the scene, does not
  // depend on the point format.
  double shade = 0.85 + 0.3 * random();
  double rgb[4];
  switch (hit.classification) {
    case 6:
      rgb[0] = 150, rgb[1] = 70, rgb[2] = 60, rgb[3] = 90;
      break;
    case 2:
      rgb[0] = 120, rgb[1] = 105, rgb[2] = 80, rgb[3] = 110;
      break;
    case 7:
      rgb[0] = rgb[1] = rgb[2] = 40, rgb[3] = 30;
      break;
    default:
      rgb[0] = 60, rgb[1] = 125, rgb[2] = 50, rgb[3] = 220;
  }
  // One shade for all four channels keeps the hue; 255 * 256 = 65280 still fits 16 bits.
  for (int c = 0; c < 4; c++) p.rgb[c] = uint16_t(std::fmin(255, rgb[c] * shade) * 256);
  if (p.has_wave_packet) {
    p.wave_packet[0] = 1;
    // All returns of a pulse share one packet: the first pulse of a line has offset 60, the second
    // 156.
    uint64_t offset = 60 + (pulse_ - 1) * 96;
    uint32_t size = 96;
    float location = float(1000 + 66.7 * (hit.z - pulse_ground_)), d[3] = {0, 0, -1.0f / 6670};
    std::memcpy(p.wave_packet + 1, &offset, 8);
    std::memcpy(p.wave_packet + 9, &size, 4);
    std::memcpy(p.wave_packet + 13, &location, 4);
    std::memcpy(p.wave_packet + 17, d, 12);
  }
  if (p.extra_bytes && p.num_extra_bytes >= 2) {
    // Clamped before the cast, since points below the ground have a negative height: 12.5 m gives
    // 1250, -3 m gives 0.
    uint16_t height = uint16_t(std::fmax(0, std::fmin(65535, (hit.z - pulse_ground_) * 100)));
    std::memcpy(p.extra_bytes, &height, 2);
    for (int i = 2; i < p.num_extra_bytes; i++) p.extra_bytes[i] = uint8_t(r * 16 + i);
  }
}

std::string demo_cloud_problem(const DemoCloudOptions& options) {
  char text[200] = "";
  const unsigned format = options.point_format;
  // Tested first, so that the size lookups below see only formats 0 to 10.
  if (format > 10) {
    std::snprintf(text, sizeof text, "point format %u does not exist", format);
  } else if (options.extra_bytes > 65535 - laz_point_format_size(options.point_format)) {
    std::snprintf(text, sizeof text, "point format %u takes at most %u extra bytes, not %u", format,
                  65535u - laz_point_format_size(options.point_format), unsigned(options.extra_bytes));
  } else if (options.points > demo_max_points) {
    // With the lowest density this many points span about 6,553,600 m, or 655,360,000 steps of
    // 0.01 m, well within the int32 coordinates.
    std::snprintf(text, sizeof text, "%llu points are more than the %llu a demo cloud may have",
                  static_cast<unsigned long long>(options.points),
                  static_cast<unsigned long long>(demo_max_points));
  } else if (!(options.density >= demo_min_density && options.density <= demo_max_density)) {
    // Also reached for a NaN density, which fails both comparisons of the negated range test.
    std::snprintf(text, sizeof text, "a density of %g is not between %g and %g points per square metre",
                  options.density, demo_min_density, demo_max_density);
  }
  return text;
}

bool write_demo_cloud(const std::string& path, const DemoCloudOptions& options, MessageSink* sink) {
  std::string problem = demo_cloud_problem(options);
  if (!problem.empty()) {
    report_error(sink, "%s", problem.c_str());
    return false;
  }
  // The header is filled in at the end: a target that cannot seek is refused.
  posixplat::OutputFile output;
  if (!output.open(path, "wb", posixplat::OutputFile::Wait::ForReader, posixplat::OutputFile::Seeks::Yes)) {
    report_error(sink, "%s", output.error().c_str());
    return false;
  }
  DemoCloud cloud(options);
  LasFileHeader header;
  cloud.fill_header(header);
  PointRecord point;
  bool ok = point.init(&header, header.point_data_format, header.point_data_record_length,
                       header.attribute_part(), sink);
  int error = 0;  // the first failed write's reason
  {
    // The writer ends before the file does; after a failed write it leaves the file alone.
    PointWriter_las writer;
    writer.set_message_sink(sink);
    const uint32_t compressor = !options.compressed ? 0 : options.point_format >= 6 ? 3 : 2;
    ok = ok && writer.open(new ByteOutput_file(output.stream()), &header, compressor, 0, options.chunk_size);
    // Counts points, not pulses, so the last pulse may be cut off before all its announced returns
    // are written.
    for (uint64_t i = 0; ok && i < options.points; i++) {
      cloud.next(point);
      writer.update_inventory(&point);
      ok = writer.write_point(&point);
    }
    ok = ok && writer.update_header(&header, true);
    // Saved before the writer closes, as later calls may overwrite errno.
    if (!ok && std::ferror(output.stream())) error = errno;
    writer.close(true);
    // Asked after closing, so that errors which show only then also count.
    ok = ok && !writer.failed();
  }
  if (!ok) {
    report_error(sink, "writing '%s' failed%s%s", path.c_str(), error ? ": " : "", error ? std::strerror(error) : "");
    return false;
  }
  // Reached only on full success; every earlier return leaves the output uncommitted.
  if (!output.commit()) {
    report_error(sink, "%s", output.error().c_str());
    return false;
  }
  return true;
}
