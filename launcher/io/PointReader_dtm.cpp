/*
 * Turns a grid of elevations into points in two passes over the file. Opening checks the header,
 * derives the GeoTIFF keys and the horizontal bounds, then reads the whole grid once to count the
 * usable elevations and find their range. The file is then closed, opened again and moved past its
 * header, so that reading starts at the first cell. From there a column and a row index follow the
 * file position, and each delivered point takes its x and y from them. Both passes must skip the
 * same cells, because reading stops at the number counted.
 */
#include "PointReader_dtm.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FormatConstants.h"
#include "InputFile.h"
#include "LasRecordIds.h"
#include "Messages.h"
#include "RasterDescription.h"

using namespace format_rules;
using namespace format_constants;

namespace {

constexpr int read_buffer_size = 524288;

#pragma pack(push, 1)
// Copied straight from the file's bytes, so the fields must stay packed: 21 + 61 + 4 + 56 + 8 + 14
// + 36 = 200. With normal alignment the version would start at byte 84 instead of 82.
struct DtmHeader {
  char signature[21];
  char name[61];
  float version;
  double origin_x, origin_y, max_x, max_y, rotation, column_spacing, point_spacing;
  int32_t columns, points;
  int16_t horizontal_units, vertical_units, elevation_type, coordinate_system, zone, horizontal_datum,
      vertical_datum;
  uint8_t unused[36];
};
#pragma pack(pop)
static_assert(sizeof(DtmHeader) == 200);

// State plane zones (NAD83) and their EPSG codes.
constexpr int16_t state_plane[][2] = {
    {101, 26929},  {102, 26930},  {201, 26948},  {202, 26949},  {203, 26950},  {301, 26951},  {302, 26952},
    {401, 26941},  {402, 26942},  {403, 26943},  {404, 26944},  {405, 26945},  {406, 26946},  {501, 26953},
    {502, 26954},  {503, 26955},  {600, 26956},  {700, 26957},  {901, 26958},  {902, 26959},  {903, 26960},
    {1001, 26966}, {1002, 26967}, {1101, 26968}, {1102, 26969}, {1103, 26970}, {1201, 26971}, {1202, 26972},
    {1301, 26973}, {1302, 26974}, {1401, 26975}, {1402, 26976}, {1501, 26977}, {1502, 26978}, {1601, 2205},
    {1602, 26980}, {1701, 26981}, {1702, 26982}, {1801, 26983}, {1802, 26984}, {1900, 26985}, {2001, 26986},
    {2002, 26987}, {2111, 26988}, {2112, 26989}, {2113, 26990}, {2201, 26991}, {2202, 26992}, {2203, 26993},
    {2301, 26994}, {2302, 26995}, {2401, 26996}, {2402, 26997}, {2403, 26998}, {2500, 32100}, {2600, 32104},
    {2701, 32107}, {2702, 32108}, {2703, 32109}, {2800, 32110}, {2900, 32111}, {3001, 32112}, {3002, 32113},
    {3003, 32114}, {3101, 32115}, {3102, 32116}, {3103, 32117}, {3104, 32118}, {3200, 32119}, {3301, 32120},
    {3302, 32121}, {3401, 32122}, {3402, 32123}, {3501, 32124}, {3502, 32125}, {3601, 32126}, {3602, 32127},
    {3701, 32128}, {3702, 32129}, {3800, 32130}, {3900, 32133}, {4001, 32134}, {4002, 32135}, {4100, 32136},
    {4201, 32137}, {4202, 32138}, {4203, 32139}, {4204, 32140}, {4205, 32141}, {4301, 32142}, {4302, 32143},
    {4303, 32144}, {4400, 32145}, {4501, 32146}, {4502, 32147}, {4601, 32148}, {4602, 32149}, {4701, 32150},
    {4702, 32151}, {4801, 32152}, {4802, 32153}, {4803, 32154}, {4901, 32155}, {4902, 32156}, {4903, 32157},
    {4904, 32158}, {5001, 26931}, {5002, 26932}, {5003, 26933}, {5004, 26934}, {5005, 26935}, {5006, 26936},
    {5007, 26937}, {5008, 26938}, {5009, 26939}, {5010, 26940}, {5101, 26961}, {5102, 26962}, {5103, 26963},
    {5104, 26964}, {5105, 26965}, {5200, 32161}};

// Bytes per elevation, indexed by elevation type; must agree with the cases of next_elevation.
const int elevation_sizes[4] = {2, 4, 4, 8};

}  // namespace

// Adds the zone to a base that depends on the datum, or looks it up for state plane systems. UTM
// zone 10 gives 26710 with datum 1 and 26910 with datum 2; zone 32 with datum 2 gives 25832, and
// zone 33 with datum 3 gives 32633. Combinations it does not handle return 0, some of them without
// a warning.
int32_t dtm_epsg_code(int16_t system, int16_t zone, int16_t datum, MessageSink* sink) {
  if (system == 2) {
    // Zones above 60 are let through because 32600 plus 101 to 160 gives the southern WGS 84
    // codes: zone 133 becomes 32733.
    if (zone < 1 || zone > 160) return 0;
    if (datum == 1) {
      if (zone >= 3 && zone <= 22) return 26700 + zone;
      report_warning(sink, "UTM zone %d has no NAD27 code", zone);
      return 0;
    }
    if (datum == 2) {
      if (zone >= 3 && zone <= 22) return 26900 + zone;
      if (zone >= 28 && zone <= 38) return 25800 + zone;
      report_warning(sink, "UTM zone %d has no NAD83 or ETRS89 code", zone);
      return 0;
    }
    if (datum == 3) return 32600 + zone;
    return 0;
  }
  if (system == 3 && datum == 2) {
    for (const auto& entry : state_plane)
      if (entry[0] == zone) return entry[1];
    report_warning(sink, "state plane zone %d is not known", zone);
  }
  return 0;
}

PointReader_dtm::~PointReader_dtm() {
  clean();
}

// Puts the grid state back to its defaults, so that one reader can open several files in turn.
void PointReader_dtm::clean() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  column = point_index = columns = points = 0;
  origin_x = origin_y = 0;
  column_spacing = point_spacing = 0;
  overflows_[0] = overflows_[1] = overflows_[2] = 0;
  no_data = dtm_no_data;
  elevation_type = -1;
}

// Leaves the grid size, spacing and counts in place, because open closes the file between its two
// passes and still needs them.
void PointReader_dtm::close(bool) {
  report_overflows();
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool PointReader_dtm::open_file() {
  file_ = fopen_input_file(name_.c_str(), sink_, &size_);
  if (!file_) {
    report_error(sink_, "cannot open the DTM file '%s'", name_.c_str());
    return false;
  }
  // The buffer has to be set before the first read from the file. A failure costs only speed, so
  // it is no reason to stop.
  if (std::setvbuf(file_, nullptr, _IOFBF, read_buffer_size) != 0)
    report_warning(sink_, "cannot set the read buffer of '%s' to %d bytes", name_.c_str(), read_buffer_size);
  input_.reset(file_);
  return true;
}

void PointReader_dtm::attach_geo_keys(int16_t units_h, int16_t units_v, int16_t system, int16_t zone,
                                      int16_t datum_h, int16_t datum_v) {
  std::vector<uint16_t> keys;
  // A key is four 16-bit numbers: its id, 0 for a value held in the entry itself, a count of 1,
  // and the value.
  auto key = [&](uint16_t id, uint16_t value) { keys.insert(keys.end(), {id, 0, 1, value}); };
  if (int32_t code = dtm_epsg_code(system, zone, datum_h, sink_)) {
    key(1024, 1);
    key(3072, uint16_t(code));
  }
  if (units_h < 2) key(3076, units_h == 1 ? 9001 : 9002);
  if (units_v < 2) key(4099, units_v == 1 ? 9001 : 9002);
  if (datum_v >= 1 && datum_v <= 3) key(4096, datum_v == 1 ? 5102 : datum_v == 2 ? 5103 : 5030);
  if (keys.empty()) return;
  uint16_t n = uint16_t(keys.size() / 4);
  // The directory has an 8-byte head and 8 bytes per key, so three keys take 32 bytes.
  size_t length = 8 + 8 * size_t(n);
  auto* directory = static_cast<uint16_t*>(std::malloc(length));
  if (!directory) return;
  const uint16_t head[4] = {1, 1, 0, n};
  std::memcpy(directory, head, 8);
  std::memcpy(directory + 4, keys.data(), keys.size() * 2);
  if (!header.add_vlr(las_ids::projection_user_id, las_ids::geotiff_directory_id, uint16_t(length),
                      reinterpret_cast<uint8_t*>(directory)))
    return;
  // Both pointers lead into the same block: the head at its start, the key entries four numbers
  // further on.
  header.geotiff_directory = reinterpret_cast<GeoKeyDirectory*>(directory);
  header.geotiff_keys = reinterpret_cast<GeoKeyEntry*>(directory + 4);
}

// Widens the stored number to double, whatever its type. The type must already be known to lie in
// 0 to 3, since it indexes the size table. The bytes are copied out because they need not be
// aligned. Returns false when the file has no full value left.
bool PointReader_dtm::next_elevation(double& value) {
  const uint8_t* b = input_.take(size_t(elevation_sizes[elevation_type]));
  if (!b) return false;
  switch (elevation_type) {
    case 0: { int16_t v; std::memcpy(&v, b, 2); value = v; break; }
    case 1: { int32_t v; std::memcpy(&v, b, 4); value = v; break; }
    case 2: { float v; std::memcpy(&v, b, 4); value = v; break; }
    default: std::memcpy(&value, b, 8);
  }
  return true;
}

bool PointReader_dtm::open(const char* file_name) {
  if (!file_name) {
    report_error(sink_, "no DTM file name given");
    return false;
  }
  clean();
  name_ = file_name;
  if (!open_file()) return false;
  DtmHeader h;
  const uint8_t* bytes = input_.take(sizeof h);
  size_t got = sizeof h;
  if (bytes) {
    std::memcpy(&h, bytes, sizeof h);
  } else {
    // A short header: what there is of it, for the messages.
    std::rewind(file_);
    got = std::fread(&h, 1, sizeof h, file_);
  }
  // The signature is judged before the header length, so a short file of another format is
  // reported for its signature and not as a truncated DTM file.
  if (got < sizeof h.signature) {
    report_error(sink_, "the DTM file '%s' ends inside its signature", file_name);
    return false;
  }
  if (std::memcmp(h.signature, dtm_signature, sizeof h.signature) != 0) {
    // The precision limits the output to 21 characters, as the field need not end in a zero.
    report_error(sink_, "the DTM file '%s' has the signature '%.21s'", file_name, h.signature);
    return false;
  }
  if (got < sizeof h) {
    report_error(sink_, "the DTM file '%s' ends inside its 200-byte header", file_name);
    return false;
  }
  if (h.version != dtm_version) report_warning(sink_, "DTM version %g (expected %g)", double(h.version), double(dtm_version));
  if (h.rotation != 0) report_warning(sink_, "the DTM grid is rotated by %g; the rotation is not applied", h.rotation);
  column_spacing = float(h.column_spacing);
  point_spacing = float(h.point_spacing);
  columns = h.columns > 0 ? h.columns : 0;
  points = h.points > 0 ? h.points : 0;
  elevation_type = h.elevation_type;
  // Points lie half a cell in from the stored origin: 1000 with a spacing of 5 gives 1002.5.
  origin_x = h.origin_x + column_spacing / 2.0;
  origin_y = h.origin_y + point_spacing / 2.0;

  header.clean();
  attach_geo_keys(h.horizontal_units, h.vertical_units, h.coordinate_system, h.zone, h.horizontal_datum,
                  h.vertical_datum);
  // Written as a negation so that a NaN spacing is replaced too.
  if (!(column_spacing > 0)) {
    report_warning(sink_, "DTM column spacing %g taken as 1", double(column_spacing));
    column_spacing = 1;
  }
  if (!(point_spacing > 0)) {
    report_warning(sink_, "DTM point spacing %g taken as 1", double(point_spacing));
    point_spacing = 1;
  }
  label_header("PLANS DTM");
  date_header(file_name);
  header.point_data_format = 0;
  header.point_data_record_length = 20;
  if (!point.init(header.scale_offset_part(), 0, 20, header.attribute_part(), sink_)) return false;
  header.min_x = origin_x;
  header.min_y = origin_y;
  // The last column is columns - 1 steps from the first: three columns 5 apart from 1002.5 end at
  // 1012.5.
  header.max_x = origin_x + (columns - 1) * double(column_spacing);
  header.max_y = origin_y + (points - 1) * double(point_spacing);
  header.min_z = not_set;
  header.max_z = -not_set;
  npoints = 0;
  // Must come before the size table is indexed below.
  if (elevation_type < 0 || elevation_type > 3) {
    report_error(sink_, "unknown DTM elevation type %d", elevation_type);
    return false;
  }
  // Multiplied in 64 bits, as 50000 x 50000 cells already exceed a 32-bit integer.
  const int64_t cells = int64_t(columns) * points;
  // A header that claims more elevations than the file holds is damaged.
  {
    // With 4-byte elevations, 1000 bytes after the header hold 250 cells, so a claim of 25 x 11 =
    // 275 is refused before the counting pass.
    const int64_t room = (size_ - dtm_header_size) / elevation_sizes[elevation_type];
    if (cells > room) {
      report_error(sink_, "the DTM file '%s' claims %d x %d elevations but holds room for %" PRId64, file_name,
                   columns, points, std::max<int64_t>(room, 0));
      close(true);
      return false;
    }
  }
  for (int64_t i = 0; i < cells; i++) {
    double value;
    if (!next_elevation(value)) break;
    // Compared as float, the type of no_data, exactly as in read_next_point. If the two tests
    // differed, the count would no longer match the points delivered.
    if (float(value) == no_data) continue;
    npoints++;
    if (value < header.min_z) header.min_z = value;
    if (value > header.max_z) header.max_z = value;
  }
  close(true);

  RasterDescription description;
  description.ncols = uint32_t(columns);
  description.nrows = uint32_t(points);
  description.cell_size_x = column_spacing;
  description.cell_size_y = point_spacing;
  description.origin_x = origin_x;
  description.origin_y = origin_y;
  finish_raster_header(description);

  // The second pass needs a fresh handle, and the header is skipped because its values are already
  // taken.
  if (!open_file()) return false;
  if (!input_.skip(dtm_header_size)) {
    report_error(sink_, "cannot read the DTM file '%s' again", file_name);
    return false;
  }
  p_count = 0;
  column = point_index = 0;
  return true;
}

// Walks up each column and steps to the next when the row index reaches its end. Void cells move
// the index but are not counted, so the loop continues to the next usable elevation. It ends with
// the last counted one, leaving any voids after it unread.
bool PointReader_dtm::read_next_point() {
  while (p_count < npoints) {
    if (point_index == points) {
      point_index = 0;
      column++;
    }
    double value;
    if (!file_ || !next_elevation(value)) {
      report_error(sink_, "the DTM file ends at point %d of %d in column %d of %d after %" PRId64 " points",
                   point_index, points, column, columns, p_count);
      // Lowering the total to what was delivered makes further calls return false without
      // repeating the error.
      npoints = p_count;
      return false;
    }
    if (float(value) == no_data) {
      point_index++;
      continue;
    }
    // Computed from the indices and not by adding the spacing up, so rounding errors do not
    // accumulate along the grid.
    point.X = quantise_x(column * double(column_spacing) + origin_x);
    point.Y = quantise_y(point_index * double(point_spacing) + origin_y);
    point.Z = quantise_z(value);
    point_index++;
    p_count++;
    return true;
  }
  return false;
}
