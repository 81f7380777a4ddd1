// The writing side of a polyline stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "SLreader.h"

namespace ostvale {

class SLwriter {
 public:
  SLwriter() = default;
  virtual ~SLwriter();
  SLwriter(const SLwriter&) = delete;
  SLwriter& operator=(const SLwriter&) = delete;

  virtual void add_comment(const std::string& text);
  virtual void set_nverts(int32_t n);
  virtual void set_nlines(int32_t n);
  virtual void set_offset(const double offset[3]);
  virtual void set_boundingbox(const double min[3], const double max[3]);
  virtual void set_boundingbox(const float min[3], const float max[3]);
  virtual void write_vertex(const double v[3]);
  virtual void write_vertex(const float v[3]) = 0;
  virtual void write_line(int32_t first, int32_t second, bool fin_first, bool fin_second);
  virtual void write_line(int32_t first, int32_t second);
  virtual void write_line(const int32_t idx[2]);
  virtual void write_line(const int32_t idx[2], const bool fin[2]) = 0;
  virtual void finalize_vertex(int32_t index) = 0;
  virtual void finalize_cell(int32_t index) = 0;
  // Finishes the output; false when it could not be written completely.
  virtual bool close(bool close_file = true);
  // Drops the output of a run that failed: a file is removed, not completed.
  virtual void abandon();

  std::vector<std::string> comments;
  int32_t nverts = -1, nlines = -1;
  int32_t v_count = -1, l_count = -1;
  std::optional<Double3> offset_d;
  std::optional<Float3> bb_min_f, bb_max_f;

 protected:
  // The count warnings and hand-over that every format's close begins with.
  void close_counts();
  // Closes the stream when asked (never standard output).
  bool close_file_if(bool close_file);
  void write_bytes(const void* data, size_t size);
  void put_text(const char* format, ...) __attribute__((format(printf, 2, 3)));

  FILE* file = nullptr;
};

}  // namespace ostvale
