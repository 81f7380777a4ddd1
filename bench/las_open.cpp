// The cost of the one opening (InputFileOpen.h) when a reader goes through a
// large file: every point of a 56 MB LAS of point format 1 (two million
// points, made by the demo's cloud writer) read through
// PointReader_las::open_file, beside the same reading through a plain stdio
// stream with the reader's 256 KB buffer (fopen and setvbuf, as the readers
// opened files before the one opening) and beside `cat` of the file.
//
// The machine may be shared: every figure is CPU time (user + system, the
// child's for `cat`), the three run one after the other in each iteration,
// and the counters give the best of the iterations (seconds) and the one
// opening's best over the plain stream's (x_plain) and over cat's (x_cat).
// The file is kept in $LASIO_BENCH_DIR (or the temporary folder).
//
//   build/release/bin/las_open_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ByteInput.h"
#include "DemoCloud.h"
#include "PointReader_las.h"

extern char** environ;

namespace {

constexpr uint64_t bench_points = 2000000;
constexpr uint32_t reader_buffer = 262144;

double cpu_seconds(const rusage& u) {
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double own_cpu() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return cpu_seconds(u);
}

// Runs a program with its output to /dev/null; its CPU time.
double child_cpu(std::vector<std::string> args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  int status;
  rusage u;
  if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return cpu_seconds(u);
}

std::string bench_file() {
  const char* dir = std::getenv("LASIO_BENCH_DIR");
  const std::filesystem::path folder = dir ? dir : std::filesystem::temp_directory_path();
  const std::string las = (folder / "las_open_f1.las").string();
  DemoCloudOptions options;
  options.points = bench_points;
  options.point_format = 1;
  if (!std::filesystem::exists(las) && !write_demo_cloud(las, options)) std::abort();
  child_cpu({"cat", las});  // into the page cache
  return las;
}

int64_t read_points(PointReader_las& reader) {
  int64_t n = 0;
  while (reader.read_point()) n++;
  if (n != reader.npoints) std::abort();
  return n;
}

// Through the one opening; our CPU time.
double one_opening(const std::string& las) {
  const double start = own_cpu();
  PointReader_las reader;
  if (!reader.open_file(las.c_str(), reader_buffer)) std::abort();
  read_points(reader);
  reader.close();
  return own_cpu() - start;
}

// Through a plain stdio stream with the reader's buffer; our CPU time.
double plain_stream(const std::string& las) {
  const double start = own_cpu();
  FILE* file = std::fopen(las.c_str(), "rb");
  if (!file || std::setvbuf(file, nullptr, _IOFBF, reader_buffer) != 0) std::abort();
  {
    PointReader_las reader;
    if (!reader.open(new ByteInput_file(file))) std::abort();
    read_points(reader);
    reader.close();
  }
  std::fclose(file);
  return own_cpu() - start;
}

void BM_LasReading(benchmark::State& state) {
  const std::string las = bench_file();
  double best_ours = 1e9, best_plain = 1e9, best_cat = 1e9;
  for (auto _ : state) {
    const double ours = one_opening(las);
    best_plain = std::min(best_plain, plain_stream(las));
    best_cat = std::min(best_cat, child_cpu({"cat", las}));
    best_ours = std::min(best_ours, ours);
    state.SetIterationTime(ours);
  }
  state.counters["one_opening_s"] = best_ours;
  state.counters["plain_stream_s"] = best_plain;
  state.counters["cat_s"] = best_cat;
  state.counters["x_plain"] = best_ours / best_plain;
  state.counters["x_cat"] = best_ours / best_cat;
  state.counters["MB"] = double(std::filesystem::file_size(las)) / 1e6;
}

}  // namespace

BENCHMARK(BM_LasReading)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
