/*
 * Converts the integer coordinates of LAS points to another scale, another offset or both while
 * they are read. Each open lets PointReader_las read the header, keeps the file's own scale or
 * offset aside, writes the new value into the header and flags the axes that changed. Reading then
 * converts the raw X, Y and Z of those axes, so header and points describe the same positions. An
 * open must therefore succeed before points are read. A bounding box that no longer fits 32 bits
 * gives a warning, not a failed open.
 */
#include "PointReader_las_requantise.h"

#include <cstdint>

#include "FormatReader.h"
#include "Messages.h"
#include "Rounding.h"

namespace {

bool fits_int32(int64_t value) {
  return value >= INT32_MIN && value <= INT32_MAX;
}

const char axis_names[3] = {'x', 'y', 'z'};

// Returns a pointer into the header, so the same lookup serves to read and to replace the value;
// an axis other than 0 or 1 means z.
double* scale_of(LasFileHeader& h, int axis) {
  return axis == 0 ? &h.x_scale_factor : axis == 1 ? &h.y_scale_factor : &h.z_scale_factor;
}
double* offset_of(LasFileHeader& h, int axis) {
  return axis == 0 ? &h.x_offset : axis == 1 ? &h.y_offset : &h.z_offset;
}
void bounds_of(const LasFileHeader& h, int axis, double bounds[2]) {
  bounds[0] = axis == 0 ? h.min_x : axis == 1 ? h.min_y : h.min_z;
  bounds[1] = axis == 0 ? h.max_x : axis == 1 ? h.max_y : h.max_z;
}
int32_t* raw_of(PointRecord& p, int axis) {
  return axis == 0 ? &p.X : axis == 1 ? &p.Y : &p.Z;
}

}  // namespace

// A scale of 0 keeps the file's scale on that axis. With check false, open skips the overflow
// test, which the combined reader makes itself once the offsets are final too.
PointReader_las_rescale::PointReader_las_rescale(double x_scale, double y_scale, double z_scale, bool check)
    : check_bounds(check), new_scale{x_scale, y_scale, z_scale} {}

bool PointReader_las_rescale::open(ByteInput* input, uint32_t header_only, uint32_t decompress_mask) {
  if (!PointReader_las::open(input, header_only, decompress_mask)) return false;
  for (int a = 0; a < 3; a++) {
    rescaled[a] = 0;
    // Must be saved before the header is overwritten, since the stored integers count in units of
    // this scale.
    file_scale[a] = *scale_of(header, a);
    if (new_scale[a] != 0 && new_scale[a] != file_scale[a]) {
      *scale_of(header, a) = new_scale[a];
      rescaled[a] = 1;
    }
  }
  if (!check_bounds) return true;
  for (int a = 0; a < 3; a++) {
    if (!rescaled[a]) continue;
    double bounds[2];
    bounds_of(header, a, bounds);
    for (double bound : bounds) {
      // Repeats what a stored point goes through: first to file units, then to the new scale. With
      // offset 0, a bound of 3000000 at scale 0.01 is raw 300000000, but at 0.001 it becomes
      // 3000000000, above the limit of 2147483647.
      int64_t raw = round_half_away((bound - *offset_of(header, a)) / file_scale[a]);
      if (!fits_int32(round_half_away(double(raw) * file_scale[a] / new_scale[a]))) {
        report_warning(sink_, "rescaling %c from %g to %g makes the bounding box overflow 32 bits",
                       axis_names[a], file_scale[a], new_scale[a]);
        // One warning per axis is enough, even if both bounds overflow.
        break;
      }
    }
  }
  return true;
}

bool PointReader_las_rescale::read_next_point() {
  if (!PointReader_las::read_next_point()) return false;
  for (int a = 0; a < 3; a++) {
    if (!rescaled[a]) continue;
    int32_t* raw = raw_of(point, a);
    *raw = int32_t(round_half_away(double(*raw) * file_scale[a] / *scale_of(header, a)));
  }
  return true;
}

PointReader_las_reoffset::PointReader_las_reoffset(double x_offset, double y_offset, double z_offset)
    : auto_offset(0), new_offset{x_offset, y_offset, z_offset} {}

PointReader_las_reoffset::PointReader_las_reoffset() : auto_offset(1) {}

// Uses the header's scale as it is now, so any rescaling must come first. Automatic offsets are
// computed anew from the bounds at each open; given ones are taken as they are, 0 included.
void PointReader_las_reoffset::apply_offsets() {
  for (int a = 0; a < 3; a++) {
    if (auto_offset) {
      double bounds[2];
      bounds_of(header, a, bounds);
      new_offset[a] = format_rules::auto_offset(bounds[0], bounds[1], *scale_of(header, a));
    }
    reoffset[a] = 0;
    file_offset[a] = *offset_of(header, a);
    if (new_offset[a] != file_offset[a]) {
      *offset_of(header, a) = new_offset[a];
      reoffset[a] = 1;
    }
  }
}

bool PointReader_las_reoffset::open(ByteInput* input, uint32_t header_only, uint32_t decompress_mask) {
  if (!PointReader_las::open(input, header_only, decompress_mask)) return false;
  apply_offsets();
  for (int a = 0; a < 3; a++) {
    if (!reoffset[a]) continue;
    double scale = *scale_of(header, a), bounds[2];
    bounds_of(header, a, bounds);
    for (double bound : bounds) {
      int64_t raw = round_half_away((bound - file_offset[a]) / scale);
      if (!fits_int32(round_half_away((double(raw) * scale + file_offset[a] - new_offset[a]) / scale))) {
        report_warning(sink_, "changing the %c offset from %g to %g makes the bounding box overflow 32 bits",
                       axis_names[a], file_offset[a], new_offset[a]);
        break;
      }
    }
  }
  return true;
}

bool PointReader_las_reoffset::read_next_point() {
  if (!PointReader_las::read_next_point()) return false;
  for (int a = 0; a < 3; a++) {
    if (!reoffset[a]) continue;
    double scale = *scale_of(header, a);
    int32_t* raw = raw_of(point, a);
    *raw = int32_t(round_half_away((double(*raw) * scale + file_offset[a] - new_offset[a]) / scale));
  }
  return true;
}

PointReader_las_rescale_reoffset::PointReader_las_rescale_reoffset(double x_scale, double y_scale,
                                                                   double z_scale, double x_offset,
                                                                   double y_offset, double z_offset)
    : PointReader_las_rescale(x_scale, y_scale, z_scale, false),
      PointReader_las_reoffset(x_offset, y_offset, z_offset) {}

// Leaves the offset parent to its default constructor, which selects automatic offsets.
PointReader_las_rescale_reoffset::PointReader_las_rescale_reoffset(double x_scale, double y_scale,
                                                                   double z_scale)
    : PointReader_las_rescale(x_scale, y_scale, z_scale, false) {}

bool PointReader_las_rescale_reoffset::open(ByteInput* input, uint32_t header_only,
                                            uint32_t decompress_mask) {
  if (!PointReader_las_rescale::open(input, header_only, decompress_mask)) return false;
  apply_offsets();
  for (int a = 0; a < 3; a++) {
    if (!rescaled[a] && !reoffset[a]) continue;
    double scale = *scale_of(header, a), bounds[2];
    bounds_of(header, a, bounds);
    for (double bound : bounds) {
      // The header already holds the new scale and offset, so the bound is turned into file units
      // with the saved ones.
      int64_t raw = round_half_away((bound - file_offset[a]) / file_scale[a]);
      double value = reoffset[a] ? (double(raw) * file_scale[a] + file_offset[a] - new_offset[a]) / scale
                                 : double(raw) * file_scale[a] / scale;
      if (!fits_int32(round_half_away(value))) {
        report_warning(sink_,
                       "changing %c from scale %g and offset %g to scale %g and offset %g overflows 32 bits",
                       axis_names[a], file_scale[a], file_offset[a], scale, new_offset[a]);
        break;
      }
    }
  }
  return true;
}

bool PointReader_las_rescale_reoffset::read_next_point() {
  // Both parents share one PointReader_las, so calling each parent's read_next_point would consume
  // two points; the point is read once here and converted in one rounding.
  if (!PointReader_las::read_next_point()) return false;
  for (int a = 0; a < 3; a++) {
    double scale = *scale_of(header, a);
    int32_t* raw = raw_of(point, a);
    // Also covers an axis whose scale changed: raw 12345 at scale 0.01 and offset 100 is 223.45,
    // which at scale 0.001 and offset 200 becomes 23450. When only the scale changed, the offset
    // cancels out and is left out below.
    if (reoffset[a])
      *raw =
          int32_t(round_half_away((double(*raw) * file_scale[a] + file_offset[a] - new_offset[a]) / scale));
    else if (rescaled[a])
      *raw = int32_t(round_half_away(double(*raw) * file_scale[a] / scale));
  }
  return true;
}
