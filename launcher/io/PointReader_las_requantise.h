// Variants of the LAS reader that give the points new scale factors, new
// offsets or both: the header gets the new values and every point's raw
// coordinates are requantised so that they still describe the same place.
#pragma once

#include "PointReader_las.h"

class PointReader_las_rescale : public virtual PointReader_las {
 public:
  // A scale of 0 keeps that axis. check_bounds warns when the requantised
  // bounding box leaves the 32-bit range.
  PointReader_las_rescale(double x_scale, double y_scale, double z_scale, bool check_bounds = true);
  bool open(ByteInput* stream, uint32_t header_only = 0, uint32_t decompress_mask = 0xFFFFFFFF) override;
  bool read_next_point() override;

  int32_t rescaled[3] = {};
  int32_t check_bounds;
  double new_scale[3];
  double file_scale[3] = {};
};

class PointReader_las_reoffset : public virtual PointReader_las {
 public:
  PointReader_las_reoffset(double x_offset, double y_offset, double z_offset);
  // Offsets computed from the bounding box at open.
  PointReader_las_reoffset();
  bool open(ByteInput* stream, uint32_t header_only = 0, uint32_t decompress_mask = 0xFFFFFFFF) override;
  bool read_next_point() override;

  int32_t auto_offset;
  int32_t reoffset[3] = {};
  double new_offset[3] = {};
  double file_offset[3] = {};

 protected:
  // Computes automatic offsets when asked, puts the new offsets into the
  // header and notes the changed axes.
  void apply_offsets();
};

class PointReader_las_rescale_reoffset : public PointReader_las_rescale, public PointReader_las_reoffset {
 public:
  PointReader_las_rescale_reoffset(double x_scale, double y_scale, double z_scale, double x_offset,
                                   double y_offset, double z_offset);
  // Offsets computed from the bounding box at open.
  PointReader_las_rescale_reoffset(double x_scale, double y_scale, double z_scale);
  bool open(ByteInput* stream, uint32_t header_only = 0, uint32_t decompress_mask = 0xFFFFFFFF) override;
  bool read_next_point() override;
};
