// Synthetic airborne laser scans of a small landscape: rolling ground,
// flat-roofed buildings, trees and low vegetation, scanned in zig-zag
// pulses along parallel flight lines. A pulse through a tree gives several
// returns; every point has intensity, colour, GPS time and scan angle. The
// scanner writes its records in runs of half a second, a new one with every
// flight line: each run is a point source of its own.
// The same options always give the same points.
#pragma once

#include <cstdint>
#include <string>

#include "LasFileHeader.h"
#include "PointRecord.h"

class MessageSink;

struct DemoCloudOptions {
  uint64_t points = 100000;
  uint8_t point_format = 1;  // 0 to 10
  uint16_t extra_bytes = 0;  // the first two carry the height above ground in cm
  uint32_t seed = 1;
  double origin_x = 480000;  // lower-left corner of the area
  double origin_y = 5420000;
  double density = 8;  // points per square metre, which sets the area's size
  bool compressed = false;  // LAZ instead of LAS
  int32_t chunk_size = -1;  // points per compressed chunk; below 0 the writer's
};

class DemoCloud {
 public:
  explicit DemoCloud(const DemoCloudOptions& options);

  // Sets version, point format, record length, scale, offset, the announced
  // point count and (with extra bytes) the Extra Bytes record.
  void fill_header(LasFileHeader& header) const;
  // The next point into a record made by PointRecord::init for the header.
  void next(PointRecord& point);

 private:
  struct Hit {
    double z;
    uint8_t classification;
  };
  double ground(double x, double y) const;
  uint64_t hash(int64_t a, int64_t b, uint64_t salt) const;
  bool building_at(double x, double y, double& roof) const;
  bool tree_at(double x, double y, double& top, double& depth) const;
  int trace_pulse(double x, double y, Hit hits[4]);
  void start_pulse();
  double random();

  DemoCloudOptions options_;
  double side_;         // the area is a square of this side, in metres
  double swath_ = 120;  // width of one flight line
  uint64_t state_;
  // Pulse state: the returns of the current pulse are handed out in turn.
  uint64_t pulse_ = 0;
  Hit hits_[4];
  int hit_count_ = 0;
  int hit_next_ = 0;
  double pulse_x_ = 0, pulse_y_ = 0, pulse_ground_ = 0;
  int line_ = 0;
  int run_ = 0;  // the scanner's record, counted over all flight lines
  double gps_time_ = 0;
  double across_ = 0;  // offset from the flight line's centre, in metres
};

// The options' limits: beyond them the landscape's coordinates would not
// fit a LAS file.
constexpr uint64_t demo_max_points = 4294967295u;
constexpr double demo_min_density = 0.0001, demo_max_density = 10000;

// What is wrong with the options, or an empty text when they can be used.
std::string demo_cloud_problem(const DemoCloudOptions& options);

// Writes a demo cloud as a LAS file (through a temporary file that is
// renamed when complete). False after a message on the sink.
bool write_demo_cloud(const std::string& path, const DemoCloudOptions& options, MessageSink* sink = nullptr);
