// libFuzzer target: reads a spatial index from memory, queries it and walks
// the selected intervals with a reader of 1000 points.
#include <cstddef>
#include <cstdint>

#include "ByteInput.h"
#include "Messages.h"
#include "PointReader.h"
#include "SpatialIndex.h"

namespace {

struct QuietSink : MessageSink {
  void message(MessageKind, const char*) override {}
};

// Points on a 100 x 10 grid over (0, 0) to (100, 100).
struct GridReader : PointReader {
  // The point count must agree with the index seeds, which list point numbers 0 to 999.
  GridReader() {
    npoints = 1000;
    header.max_x = header.max_y = 100;
    point.init(header.scale_offset_part(), 0, 20, nullptr);
  }
  int format_code() const override { return 0; }
  bool seek(int64_t index) override {
    // Seeking to npoints itself is refused, so after a successful seek there is a point to read.
    if (index < 0 || index >= npoints) return false;
    p_count = index;
    return true;
  }
  void close(bool) override {}
  bool read_next_point() override {
    if (p_count >= npoints) return false;
    // Point 250 gets X 5000 and Y 2000: the remainder by 100 picks the column, the quotient the
    // row.
    point.X = int32_t(p_count % 100) * 100;
    point.Y = int32_t(p_count / 100) * 1000;
    p_count++;
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietSink sink;
  auto* index = new SpatialIndex();
  index->set_message_sink(&sink);
  ByteInput_array stream(data, int64_t(size));
  if (!index->read(stream)) {
    // Deleted here just when the read fails; after set_index below, the reader has the index and
    // nothing here deletes it.
    delete index;
    return 0;
  }
  // A quadtree has up to four times as many cells with each level, 1048576 at level 10, so the
  // limit bounds the bitmap's cost.
  if (index->get_quadtree()->levels <= 10) {
    CellIntervals& intervals = *index->get_intervals();
    index->get_quadtree()->occupied_cell_bitmap([&](uint32_t cell) { return intervals.find_cell(cell); });
  }
  GridReader reader;
  reader.set_index(index);
  for (int area = 0; area < 3; area++) {
    if (area == 0) reader.inside_rectangle(10, 10, 60, 40);
    if (area == 1) reader.inside_circle(50, 50, 30);
    if (area == 2) reader.inside_tile(0, 0, 100);
    while (reader.read_point()) {
    }
    // Each area must be cleared before the next is set, so that every query starts afresh on the
    // same reader.
    reader.clear_area();
  }
  return 0;
}
