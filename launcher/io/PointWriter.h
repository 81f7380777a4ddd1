// The base of point writers.
#pragma once

#include <cstdint>

class PointRecord;
class LasFileHeader;

class PointWriter {
 public:
  virtual ~PointWriter() = default;
  virtual bool write_point(const PointRecord* point) = 0;
  // Ends the current chunk early (compressed output with chunks of varying size).
  virtual bool chunk() = 0;
  // Counts the point into the running counts and bounds.
  virtual void update_inventory(const PointRecord* point) = 0;
  // Rewrites counts and bounds in the header already written.
  virtual bool update_header(const LasFileHeader* header, bool use_inventory = false,
                             bool rewrite_extra_bytes = false) = 0;
  // Finishes the output; returns the number of bytes written.
  virtual int64_t close(bool update_npoints = true) = 0;
};
