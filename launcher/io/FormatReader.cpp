/*
 * Supplies the steps by which readers of other formats make up a LAS header and integer
 * coordinates. A raster reader collects bounds and a point count in a first pass, and
 * finish_raster_header() then picks scale factors and offsets from them, which the quantise
 * functions use from then on. Readers of stored integers call impose() after opening instead, and
 * requantise() then moves each point from the stored_ grid to the header's grid.
 */
#include "FormatReader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "Messages.h"
#include "RasterDescription.h"

namespace format_rules {
namespace {

// Bounds outside this range give no automatic offset (the unset markers
// lie outside it), and the factor that turns the sum of minimum and maximum
// in scale steps into steps of 10000000.
constexpr double offset_lower = -1e10;
constexpr double offset_upper = 1e10;
constexpr double offset_factor = 0.5 / 10000000.0;

}  // namespace

// All four limits are exclusive, so a bound of exactly 360 is not geographic, and neither is a
// NaN.
bool is_geographic(double min_x, double min_y, double max_x, double max_y) {
  return min_x > geographic_lower && min_y > geographic_lower && max_x < geographic_upper &&
         max_y < geographic_upper;
}

// For bounds 420000 and 640000 at scale 0.01 the step count is 5.3, cut to 5, and the offset
// becomes 5 * 10000000 * 0.01 = 500000.
double auto_offset(double min, double max, double scale) {
  if (!(min > offset_lower && min < offset_upper && max > offset_lower && max < offset_upper)) return 0;
  // A tiny or zero scale factor gives a step count that no 64-bit integer
  // holds, and then no offset.
  double steps = std::trunc((min + max) / scale * offset_factor);
  // Below 9e11 the product with 10000000 stays under 9e18 and fits 64 bits. The negated form also
  // catches NaN, as from 0 / 0.
  if (!(std::fabs(steps) < 9e11)) return 0;
  return double(int64_t(steps) * 10000000) * scale;
}

// 1 March 2024 gives 59 + 1 + 1 = 61. A month outside 1 to 12 adds nothing, and the day is
// returned as it came.
int32_t day_of_year(int32_t year, int32_t month, int32_t day) {
  static const int32_t before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  if (month < 1 || month > 12) return day;
  return before[month - 1] + day + (year % 4 == 0 && month >= 3 ? 1 : 0);
}

}  // namespace format_rules

using namespace format_rules;

namespace {

// These three helpers return addresses, so that loops over axes 0 to 2 can both read and write the
// separate x, y and z fields.
double* scale_of(LasScaleOffset& s, int axis) {
  return axis == 0 ? &s.x_scale_factor : axis == 1 ? &s.y_scale_factor : &s.z_scale_factor;
}
double* offset_of(LasScaleOffset& s, int axis) {
  return axis == 0 ? &s.x_offset : axis == 1 ? &s.y_offset : &s.z_offset;
}
int32_t* raw_of(PointRecord& p, int axis) {
  return axis == 0 ? &p.X : axis == 1 ? &p.Y : &p.Z;
}
const char axis_names[3] = {'x', 'y', 'z'};

}  // namespace

void FormatReader::label_header(const char* software) {
  std::snprintf(header.system_identifier, sizeof header.system_identifier, "launcher import");
  std::snprintf(header.generating_software, sizeof header.generating_software, "%s %d", software,
                library_date);
}

// When the file cannot be queried or its time cannot be converted, the header keeps the date it
// had.
void FormatReader::date_header(const char* file_name) {
  struct statx info {};
  if (statx(AT_FDCWD, file_name, 0, STATX_BTIME | STATX_MTIME, &info) != 0) return;
  // The mask tells whether the file system really delivered a birth time; asking for it does not
  // guarantee one.
  time_t when = (info.stx_mask & STATX_BTIME) ? time_t(info.stx_btime.tv_sec) : time_t(info.stx_mtime.tv_sec);
  struct tm date {};
  if (!gmtime_r(&when, &date)) return;
  header.file_creation_year = uint16_t(date.tm_year + 1900);
  header.file_creation_day = uint16_t(day_of_year(date.tm_year + 1900, date.tm_mon + 1, date.tm_mday));
}

// The three values are copied, so the caller's array need not outlive the call.
void FormatReader::set_scale_factors(const double* scale) {
  if (scale)
    requested_scale_ = Values{scale[0], scale[1], scale[2]};
  else
    requested_scale_.reset();
}

void FormatReader::set_offsets(const double* offset) {
  if (offset)
    requested_offset_ = Values{offset[0], offset[1], offset[2]};
  else
    requested_offset_.reset();
}

// A nonzero requested scale wins over the axis's own; for x and y, geographic bounds win over
// xy_scale. The header bounds must be final before this runs, since both the geographic test and
// the automatic offset depend on them.
void FormatReader::choose_scale_offset(const double* xy_scale, bool snap) {
  Values own{default_scale, default_scale, default_scale};
  if (is_geographic(header.min_x, header.min_y, header.max_x, header.max_y)) {
    own[0] = own[1] = geographic_scale;
  } else if (xy_scale) {
    own[0] = xy_scale[0];
    own[1] = xy_scale[1];
  }
  const double mins[3] = {header.min_x, header.min_y, header.min_z};
  const double maxs[3] = {header.max_x, header.max_y, header.max_z};
  for (int a = 0; a < 3; a++) {
    // The scale has to be settled before the offset, because auto_offset() counts in steps of it.
    // Unlike a scale, a requested offset of 0 is taken as given.
    double scale = own[a];
    if (requested_scale_ && (*requested_scale_)[a] != 0) scale = (*requested_scale_)[a];
    *scale_of(header, a) = scale;
    *offset_of(header, a) = requested_offset_ ? (*requested_offset_)[a] : auto_offset(mins[a], maxs[a], scale);
  }
  if (snap) snap_bounds();
}

void FormatReader::snap_bounds() {
  double* bounds[3][2] = {{&header.min_x, &header.max_x}, {&header.min_y, &header.max_y},
                          {&header.min_z, &header.max_z}};
  for (int a = 0; a < 3; a++) {
    double scale = *scale_of(header, a), offset = *offset_of(header, a);
    for (double* bound : bounds[a]) {
      // Passes the bound through the same 32-bit integer that a point coordinate goes through, so
      // the header shows values the grid can express.
      double snapped = offset + scale * int32_t(quantise(*bound, offset, scale));
      // A bound of 0.004 with scale 0.01 and offset 0 would snap to 0 and stop being positive, so
      // it is kept and a warning given.
      if ((snapped > 0) != (*bound > 0)) {
        report_warning(sink_, "snapping the %c bound %.10g to the grid would give %.10g; kept", axis_names[a],
                       *bound, snapped);
        report_warning(sink_, "the %c scale factor %g may be too coarse", axis_names[a], scale);
        continue;
      }
      *bound = snapped;
    }
  }
}

void FormatReader::report_overflows() {
  for (int a = 0; a < 3; a++) {
    if (!overflows_[a]) continue;
    report_warning(sink_, "%lld %c coordinates did not fit 32 bits", static_cast<long long>(overflows_[a]),
                   axis_names[a]);
    // Cleared so that a later call reports only new overflows.
    overflows_[a] = 0;
  }
}

// Needs bounds that already hold a point, as start_bounds() leaves them. With minimum <= maximum a
// value can pass only one of the two, which is why one comparison per axis can be skipped.
void FormatReader::widen_bounds(double x, double y, double z) {
  if (x < header.min_x)
    header.min_x = x;
  else if (x > header.max_x)
    header.max_x = x;
  if (y < header.min_y)
    header.min_y = y;
  else if (y > header.max_y)
    header.max_y = y;
  if (z < header.min_z)
    header.min_z = z;
  else if (z > header.max_z)
    header.max_z = z;
}

void FormatReader::start_bounds(double x, double y, double z) {
  header.min_x = header.max_x = x;
  header.min_y = header.max_y = y;
  header.min_z = header.max_z = z;
}

// Expects stored_ to hold the file's own values. If the header ends up equal to them on every
// axis, requantising_ stays false and points pass through unchanged.
void FormatReader::impose(const std::optional<Values>& scale, const std::optional<Values>& offset) {
  requantising_ = false;
  for (int a = 0; a < 3; a++) {
    if (scale && (*scale)[a] != 0 && (*scale)[a] != *scale_of(header, a)) *scale_of(header, a) = (*scale)[a];
    if (offset && (*offset)[a] != *offset_of(header, a)) *offset_of(header, a) = (*offset)[a];
    if (*scale_of(header, a) != *scale_of(stored_, a) || *offset_of(header, a) != *offset_of(stored_, a))
      requantising_ = true;
  }
}

// Raw 1234 at scale 0.01 and offset 0 is 12.34; on a grid of scale 0.001 and offset 10 it becomes
// 2340.
void FormatReader::requantise_point() {
  for (int a = 0; a < 3; a++) {
    int32_t* raw = raw_of(point, a);
    double real = *raw * *scale_of(stored_, a) + *offset_of(stored_, a);
    *raw = int32_t(quantise(real, *offset_of(header, a), *scale_of(header, a)));
  }
}

void FormatReader::finish_raster_header(const RasterDescription& description, const double* xy_scale) {
  // A count beyond 32 bits is written as 0 here, and the extended 64-bit field below carries the
  // real number.
  header.number_of_point_records = npoints > UINT32_MAX ? 0 : uint32_t(npoints);
  // Every raster point counts as a first return, so the first by-return entry equals the total.
  header.number_of_points_by_return[0] = header.number_of_point_records;
  header.extended_number_of_point_records = uint64_t(npoints);
  header.extended_number_of_points_by_return[0] = uint64_t(npoints);
  // Without a point there are no bounds to choose from, so the scale factors and offsets are left
  // as they are.
  if (npoints) {
    choose_scale_offset(xy_scale);
  } else {
    report_warning(sink_, "the raster has no cell with a value");
    header.min_z = header.max_z = 0;
  }
  // A failure here only warns, and the header values set above remain in use.
  if (!description.attach_to(header)) report_warning(sink_, "cannot attach the raster description");
}
