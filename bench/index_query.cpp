// Reads the points of a small rectangle (60 m x 60 m) of a generated
// 10-million-point LAS file, once through the spatial index beside the file
// and once by a full scan, and reports the points read, the points found
// and the share of the file read. File and index are kept in
// $LASIO_BENCH_DIR (or the temporary folder) between runs.
//
//   build/release/bin/index_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "DemoCloud.h"
#include "IndexBuilder.h"
#include "PointReader_las.h"
#include "SpatialIndex.h"

namespace {

constexpr uint64_t bench_points = 10000000;

struct CountingReader : PointReader_las {
  int64_t reads = 0;
  bool read_next_point() override {
    reads++;
    return PointReader_las::read_next_point();
  }
};

// The file, with an index of 7 levels (cells of about 9 m) beside it.
std::string bench_file() {
  const char* dir = std::getenv("LASIO_BENCH_DIR");
  std::filesystem::path folder = dir ? dir : std::filesystem::temp_directory_path();
  std::string path = (folder / "index_bench.las").string();
  if (!std::filesystem::exists(path)) {
    DemoCloudOptions options;
    options.points = bench_points;
    if (!write_demo_cloud(path, options)) std::abort();
  }
  std::string index_path = SpatialIndex::index_file_name(path.c_str());
  if (!std::filesystem::exists(index_path)) {
    PointReader_las reader;
    if (!reader.open_file(path.c_str())) std::abort();
    lastest::IndexBuilder index;
    index.levels = 7;
    double side = std::max(reader.header.max_x - reader.header.min_x, reader.header.max_y - reader.header.min_y);
    index.min_x = float(reader.header.min_x);
    index.min_y = float(reader.header.min_y);
    index.max_x = float(reader.header.min_x + side);
    index.max_y = float(reader.header.min_y + side);
    std::vector<std::pair<double, double>> xy;
    xy.reserve(bench_points);
    while (reader.read_point()) xy.push_back({reader.point.get_x(), reader.point.get_y()});
    index.index_points(xy);
    std::string bytes = index.build();
    std::ofstream(index_path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  return path;
}

void read_rectangle(benchmark::State& state, bool indexed) {
  std::string path = bench_file();
  int64_t read = 0, found = 0, total = 0, runs = 0;
  for (auto _ : state) {
    CountingReader reader;
    if (!reader.open_file(path.c_str())) std::abort();
    if (indexed) {
      auto index = std::make_unique<SpatialIndex>();
      if (!index->read_beside(path.c_str())) std::abort();
      reader.set_index(index.release());
    }
    total = reader.npoints;
    double x = reader.header.min_x + 400, y = reader.header.min_y + 500;
    reader.inside_rectangle(x, y, x + 60, y + 60);
    while (reader.read_point()) found++;
    read += reader.reads;
    runs++;
  }
  state.counters["points_read"] = double(read) / double(runs);
  state.counters["points_found"] = double(found) / double(runs);
  state.counters["share_read_%"] = 100.0 * double(read) / double(runs) / double(total);
}

void BM_RectangleThroughIndex(benchmark::State& state) { read_rectangle(state, true); }
void BM_RectangleByFullScan(benchmark::State& state) { read_rectangle(state, false); }

}  // namespace

BENCHMARK(BM_RectangleThroughIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RectangleByFullScan)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
