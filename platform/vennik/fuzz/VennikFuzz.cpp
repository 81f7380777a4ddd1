// libFuzzer target: drives the library's entry points on a mutated LAS or
// LAZ file: open, read, seek, read inside a rectangle, and copy the first
// points through the writing entry points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzScratch.h"
#include "vennik_api.h"

namespace {

void read_some(void* h, int limit) {
  for (int i = 0; i < limit && vennik_read_point(h) == 0; i++) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One input file and one output file per process, written anew for every input.
  const std::string input = fuzzkit::scratch().put("in.las", data, size);
  static const std::string output = fuzzkit::scratch().path("out.laz");

  void* reader = nullptr;
  if (vennik_create(&reader) != 0) std::abort();
  int32_t compressed = 0;
  vennik_exploit_spatial_index(reader, 1);
  if (vennik_open_reader(reader, input.c_str(), &compressed) == 0) {
    Tvennik_header* header = nullptr;
    Tvennik_point* point = nullptr;
    int64_t count = 0;
    vennik_get_header_pointer(reader, &header);
    vennik_get_point_pointer(reader, &point);
    vennik_get_point_count(reader, &count);
    // A damaged count may announce billions of points: a bounded number is enough.
    read_some(reader, 20000);
    if (count > 1) {
      vennik_seek_point(reader, count / 2);
      read_some(reader, 10);
      vennik_seek_point(reader, count - 1);
      read_some(reader, 2);
    }
    int32_t empty = 0, done = 0;
    vennik_inside_rectangle(reader, header->min_x, header->min_y, (header->min_x + header->max_x) / 2,
                            (header->min_y + header->max_y) / 2, &empty);
    for (int i = 0; i < 2000 && vennik_read_inside_point(reader, &done) == 0 && !done; i++) {
    }
    double xyz[3];
    vennik_get_coordinates(reader, xyz);

    // The first points again, copied through the writer.
    vennik_seek_point(reader, 0);
    void* writer = nullptr;
    if (vennik_create(&writer) != 0) std::abort();
    if (vennik_set_header(writer, header) == 0 &&
        vennik_open_writer(writer, output.c_str(), compressed) == 0) {
      for (int i = 0; i < 200 && vennik_read_point(reader) == 0; i++) {
        vennik_set_point(writer, point);
        vennik_update_inventory(writer);
        vennik_write_point(writer);
      }
      vennik_close_writer(writer);
    }
    vennik_destroy(writer);
    vennik_close_reader(reader);
  }
  char* text = nullptr;
  vennik_get_error(reader, &text);
  vennik_destroy(reader);
  return 0;
}
