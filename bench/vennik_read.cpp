// Reads every point of a generated 10-million-point file through the
// compression library (vennik_read_point, fields taken from the point
// pointer) and through the launcher's reader, LAS format 1 and LAZ format 6,
// and opening alone; LAZ also cut short inside its last chunk, its chunk
// table lost, opened and read.
// The files are kept in $VENNIK_BENCH_DIR (or the temporary folder) between
// runs; the first run generates them.
//
//   build/release/bin/vennik_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DemoCloud.h"
#include "PointReader_las.h"
#include "VennikLibrary.h"

namespace {

constexpr uint64_t bench_points = 10000000;

std::filesystem::path bench_folder() {
  const char* dir = std::getenv("VENNIK_BENCH_DIR");
  return dir ? dir : std::filesystem::temp_directory_path();
}

std::string bench_file(uint8_t format, bool compressed) {
  std::string path =
      (bench_folder() / ("vennik_bench_f" + std::to_string(format) + (compressed ? ".laz" : ".las")))
          .string();
  if (!std::filesystem::exists(path)) {
    DemoCloudOptions options;
    options.points = bench_points;
    options.point_format = format;
    options.compressed = compressed;
    if (!write_demo_cloud(path, options)) std::abort();
  }
  return path;
}

// The compressed file of the format cut 1,000 bytes before its chunk table
// (whose offset the 8 bytes at the start of its point data give): a copy
// that stopped inside its last chunk.
std::string cut_file(uint8_t format) {
  const std::string path =
      (bench_folder() / ("vennik_bench_f" + std::to_string(format) + "_cut.laz")).string();
  if (!std::filesystem::exists(path)) {
    std::ifstream in(bench_file(format, true), std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    uint32_t points_at = 0;
    int64_t table_at = 0;
    std::memcpy(&points_at, bytes.data() + 96, 4);
    std::memcpy(&table_at, bytes.data() + points_at, 8);
    bytes.resize(size_t(table_at) - 1000);
    std::ofstream(path, std::ios::binary) << bytes;
  }
  return path;
}

// {point format, compressed, cut short}
std::string file_of(const benchmark::State& state) {
  const auto format = uint8_t(state.range(0));
  return state.range(2) ? cut_file(format) : bench_file(format, state.range(1) != 0);
}

void set_rate(benchmark::State& state, int64_t points) {
  state.counters["points_per_s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
}

void BM_Library(benchmark::State& state) {
  const std::string path = file_of(state);
  VennikLibrary& lib = VennikLibrary::get();
  int64_t points = 0;
  for (auto _ : state) {
    VennikHandleRef r;
    int32_t compressed = 0;
    Tvennik_point* point = nullptr;
    if (lib.vennik_open_reader(r.h, path.c_str(), &compressed) != 0) std::abort();
    lib.vennik_get_point_pointer(r.h, &point);
    int64_t sum = 0;
    while (lib.vennik_read_point(r.h) == 0) {
      sum += point->X + point->intensity;
      points++;
    }
    benchmark::DoNotOptimize(sum);
    lib.vennik_close_reader(r.h);
  }
  set_rate(state, points);
}

void BM_Launcher(benchmark::State& state) {
  const std::string path = file_of(state);
  int64_t points = 0;
  for (auto _ : state) {
    PointReader_las reader;
    if (!reader.open_file(path.c_str())) std::abort();
    int64_t sum = 0;
    while (reader.read_point()) {
      sum += reader.point.X + reader.point.intensity;
      points++;
    }
    benchmark::DoNotOptimize(sum);
  }
  set_rate(state, points);
}

// Opening alone: the header held against its point data. Compressed points
// of a fixed chunk size (format 3) are decoded up to the count in their last
// chunk; the layered ones (format 6) keep that chunk's count. Cut short, the
// chunks are found while reading.
void BM_Open(benchmark::State& state) {
  const std::string path = file_of(state);
  VennikLibrary& lib = VennikLibrary::get();
  for (auto _ : state) {
    VennikHandleRef r;
    int32_t compressed = 0;
    if (lib.vennik_open_reader(r.h, path.c_str(), &compressed) != 0) std::abort();
    lib.vennik_close_reader(r.h);
  }
}

// LAS format 1; LAZ format 3 (chunks of one arithmetic stream each) and 6
// (layered chunks), sound and cut short.
void files(benchmark::internal::Benchmark* b) {
  for (const auto& args :
       std::vector<std::vector<int64_t>>{{1, 0, 0}, {3, 1, 0}, {6, 1, 0}, {3, 1, 1}, {6, 1, 1}})
    b->Args(args);
}

BENCHMARK(BM_Open)->Apply(files)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Library)->Apply(files)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Launcher)->Args({1, 0, 0})->Args({6, 1, 0})->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
