// Reads every point of a generated 10-million-point file through the
// compression library (vennik_read_point, fields taken from the point
// pointer) and through the launcher's reader, LAS format 1 and LAZ format 6,
// and opening alone.
// The files are kept in $VENNIK_BENCH_DIR (or the temporary folder) between
// runs; the first run generates them.
//
//   build/release/bin/vennik_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DemoCloud.h"
#include "PointReader_las.h"
#include "VennikLibrary.h"

namespace {

constexpr uint64_t bench_points = 10000000;

std::string bench_file(uint8_t format, bool compressed) {
  const char* dir = std::getenv("VENNIK_BENCH_DIR");
  std::filesystem::path folder = dir ? dir : std::filesystem::temp_directory_path();
  std::string path =
      (folder / ("vennik_bench_f" + std::to_string(format) + (compressed ? ".laz" : ".las"))).string();
  if (!std::filesystem::exists(path)) {
    DemoCloudOptions options;
    options.points = bench_points;
    options.point_format = format;
    options.compressed = compressed;
    if (!write_demo_cloud(path, options)) std::abort();
  }
  return path;
}

void set_rate(benchmark::State& state, int64_t points) {
  state.counters["points_per_s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
}

void BM_Library(benchmark::State& state) {
  const std::string path = bench_file(uint8_t(state.range(0)), state.range(1) != 0);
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
  const std::string path = bench_file(uint8_t(state.range(0)), state.range(1) != 0);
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
// chunk; the layered ones (format 6) keep that chunk's count.
void BM_Open(benchmark::State& state) {
  const std::string path = bench_file(uint8_t(state.range(0)), state.range(1) != 0);
  VennikLibrary& lib = VennikLibrary::get();
  for (auto _ : state) {
    VennikHandleRef r;
    int32_t compressed = 0;
    if (lib.vennik_open_reader(r.h, path.c_str(), &compressed) != 0) std::abort();
    lib.vennik_close_reader(r.h);
  }
}

// {point format, compressed}
BENCHMARK(BM_Open)->Args({1, 0})->Args({3, 1})->Args({6, 1})->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Library)->Args({1, 0})->Args({3, 1})->Args({6, 1})->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Launcher)->Args({1, 0})->Args({6, 1})->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
