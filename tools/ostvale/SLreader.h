// The reading side of a polyline stream: vertices, lines between vertex
// indices, and notices that a vertex or a cell is finished.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace ostvale {

using Float3 = std::array<float, 3>;
using Double3 = std::array<double, 3>;

enum SLelement : int {
  SL_ERROR = -1,
  SL_END = 0,
  SL_VERTEX = 1,
  SL_LINE = 2,
  SL_FINALIZED_VERTEX = 3,
  SL_FINALIZED_CELL = 4,
};

class SLreader {
 public:
  SLreader() = default;
  virtual ~SLreader();
  SLreader(const SLreader&) = delete;
  SLreader& operator=(const SLreader&) = delete;

  // Reads the whole stream and sets the box from its vertices.
  virtual bool compute_bounding_box();
  virtual int read_element() = 0;
  // As read_element, but the finalisations the previous element carried
  // come out first, one by one, as SL_FINALIZED_VERTEX.
  virtual int read_element_split() = 0;
  bool get_vertex(double out[3], const float in[3]) const;
  virtual void close(bool close_file = true);
  // Closes the input of a run that failed, without further messages.
  virtual void abandon();

  int32_t v_idx = -1;
  Float3 v_pos{};
  int32_t l_idx[2] = {-1, -1};
  bool l_fin[2] = {false, false};
  int32_t f_idx = -1;
  int32_t c_idx = -1;
  std::vector<std::string> comments;
  int32_t nverts = -1, nlines = -1;
  int32_t v_count = -1, l_count = -1;
  std::optional<Double3> offset_d;
  std::optional<Float3> bb_min_f, bb_max_f;
  bool post_order = false;
  // Set by close when the input turned out damaged only at its end (a
  // decompressor that failed after its last byte).
  bool input_failed = false;

 protected:
  // The common end of every format's open: no element read yet, counts 0.
  void start_stream();
  // The common end of every format's close.
  void finish_close(bool close_file);
  void print_count_warnings() const;
  // Sets both box corners from the first vertex, then lowers or raises them.
  void extend_box(const Float3& pos, bool first);

  FILE* file = nullptr;
};

}  // namespace ostvale
