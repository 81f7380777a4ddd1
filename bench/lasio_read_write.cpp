// Reads and writes every point of a generated 10-million-point LAS file
// (point formats 1 and 6) and reports points per second beside the time
// `cat` takes for the same bytes. The files are kept in $LASIO_BENCH_DIR (or
// the temporary folder) between runs; the first run generates them.
//
//   build/release/bin/lasio_bench [--benchmark_filter=Read]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ByteOutput.h"
#include "DemoCloud.h"
#include "PointReader_las.h"
#include "PointWriter_las.h"

namespace {

constexpr uint64_t bench_points = 10000000;

std::string bench_file(uint8_t format) {
  const char* dir = std::getenv("LASIO_BENCH_DIR");
  std::filesystem::path folder = dir ? dir : std::filesystem::temp_directory_path();
  std::string path = (folder / ("lasio_bench_f" + std::to_string(format) + ".las")).string();
  if (!std::filesystem::exists(path)) {
    DemoCloudOptions options;
    options.points = bench_points;
    options.point_format = format;
    if (!write_demo_cloud(path, options)) std::abort();
  }
  return path;
}

double seconds_of(const std::string& command) {
  auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) std::abort();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, int64_t points, double cat_seconds) {
  state.counters["points_per_s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
  state.counters["cat_s"] = cat_seconds;
}

void BM_ReadLas(benchmark::State& state) {
  std::string path = bench_file(uint8_t(state.range(0)));
  seconds_of("cat " + path + " > /dev/null");  // into the page cache
  double cat = seconds_of("cat " + path + " > /dev/null");
  int64_t points = 0;
  for (auto _ : state) {
    PointReader_las reader;
    if (!reader.open_file(path.c_str())) std::abort();
    while (reader.read_point()) points++;
  }
  report(state, points, cat);
}

void BM_WriteLas(benchmark::State& state) {
  std::string path = bench_file(uint8_t(state.range(0)));
  std::string copy = path + ".copy";
  // Both sides write a new file: replacing an old one would time its removal.
  std::filesystem::remove(copy);
  double cat = seconds_of("cat " + path + " > " + copy);
  // The header and point layout of the file; the points written are its
  // first point with changing coordinates.
  PointReader_las reader;
  if (!reader.open_file(path.c_str()) || !reader.read_point()) std::abort();
  int64_t points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(copy);
    state.ResumeTiming();
    FILE* out = std::fopen(copy.c_str(), "wb");
    PointWriter_las writer;
    if (!writer.open(new ByteOutput_file(out), &reader.header)) std::abort();
    for (int64_t i = 0; i < reader.npoints; i++) {
      reader.point.X = int32_t(i);
      reader.point.Y = int32_t(i >> 3);
      writer.write_point(&reader.point);
    }
    writer.close(true);
    std::fclose(out);
    points += reader.npoints;
  }
  std::filesystem::remove(copy);
  report(state, points, cat);
}

}  // namespace

// A read or write of 10 million points takes a few tenths of a second: five
// seconds of each give enough iterations for a stable figure on a busy machine.
BENCHMARK(BM_ReadLas)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_WriteLas)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->MinTime(5.0);

BENCHMARK_MAIN();
