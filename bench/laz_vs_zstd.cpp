// Decoding speed of our LAZ against a general-purpose compressor, on
// 10-million-point demo scans of point formats 1, 3, 6 and 7:
//
// - Laz: every point of the LAZ read through PointReader_las, beside
//   `zstd -3 -d` of the same points as LAS, and beside encoding them (a LAS
//   read plus LAZ write, less the LAS read alone). Counters: x_zstd and
//   x_encode (our decoding time over theirs), points_per_s, of_las (LAZ size
//   over LAS size), zstd_of_las.
// - Las: every point of the LAS read through PointReader_las beside `cat` of
//   the file; counter x_cat.
// - LasOpening: every point of a 56 MB LAS of point format 1 (two million
//   points) read through PointReader_las::open_file, that is the one opening
//   (InputFileOpen.h), beside the same reading through a plain stdio stream
//   with the reader's 256 KB buffer (fopen and setvbuf, as the readers opened
//   files before the one opening) and beside `cat`; counters: the best of the
//   iterations in seconds, and the one opening's best over the plain
//   stream's (x_plain) and over cat's (x_cat).
//
// The machine may be shared, so every figure is CPU time (user + system, the
// children's for the outside programs), and each iteration runs both sides
// one after the other; a ratio is the sum of ours over the sum of theirs.
// The reported time is our CPU time per iteration. Files are kept in
// $LASIO_BENCH_DIR (or the temporary folder) between runs; the first run
// makes them (zstd must be installed).
//
//   build/release/bin/laz_vs_zstd [--benchmark_filter=Laz]
//   build/release/bin/laz_vs_zstd --benchmark_filter=LasOpening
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
#include "ByteOutput.h"
#include "DemoCloud.h"
#include "PointReader_las.h"
#include "PointWriter_las.h"

extern char** environ;

namespace {

constexpr uint64_t bench_points = 10000000;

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

struct BenchFiles {
  std::string las, laz, zst;
};

BenchFiles bench_files(uint8_t format) {
  const char* dir = std::getenv("LASIO_BENCH_DIR");
  std::filesystem::path folder = dir ? dir : std::filesystem::temp_directory_path();
  std::string stem = (folder / ("laz_vs_zstd_f" + std::to_string(format))).string();
  BenchFiles f{stem + ".las", stem + ".laz", stem + ".las.zst"};
  DemoCloudOptions options;
  options.points = bench_points;
  options.point_format = format;
  if (!std::filesystem::exists(f.las) && !write_demo_cloud(f.las, options)) std::abort();
  options.compressed = true;
  if (!std::filesystem::exists(f.laz) && !write_demo_cloud(f.laz, options)) std::abort();
  if (!std::filesystem::exists(f.zst)) child_cpu({"zstd", "-3", "-q", "-f", f.las, "-o", f.zst});
  child_cpu({"cat", f.las, f.laz, f.zst});  // into the page cache
  return f;
}

// Reads every point; our CPU time.
double read_all(const std::string& path) {
  const double start = own_cpu();
  PointReader_las reader;
  if (!reader.open_file(path.c_str())) std::abort();
  int64_t n = 0;
  while (reader.read_point()) n++;
  if (n != reader.npoints) std::abort();
  return own_cpu() - start;
}

// Reads the LAS and writes its points as LAZ; our CPU time.
double convert_to_laz(const std::string& las, const std::string& laz) {
  const double start = own_cpu();
  PointReader_las reader;
  if (!reader.open_file(las.c_str())) std::abort();
  FILE* out = std::fopen(laz.c_str(), "wb");
  if (!out) std::abort();
  PointWriter_las writer;
  const uint32_t compressor = reader.header.point_data_format >= 6 ? 3 : 2;
  if (!writer.open(new ByteOutput_file(out), &reader.header, compressor)) std::abort();
  while (reader.read_point()) writer.write_point(&reader.point);
  if (writer.close(true) <= 0) std::abort();
  std::fclose(out);
  return own_cpu() - start;
}

void BM_Laz(benchmark::State& state) {
  const uint8_t format = uint8_t(state.range(0));
  const BenchFiles f = bench_files(format);
  const std::string encoded = f.laz + ".encoded";
  double ours = 0, zstd = 0, encode = 0;
  for (auto _ : state) {
    const double decode = read_all(f.laz);
    zstd += child_cpu({"zstd", "-3", "-d", "-q", "-c", f.zst});
    const double las_read = read_all(f.las);
    encode += convert_to_laz(f.las, encoded) - las_read;
    ours += decode;
    state.SetIterationTime(decode);
  }
  std::filesystem::remove(encoded);
  const double points = double(bench_points) * double(state.iterations());
  const double las_size = double(std::filesystem::file_size(f.las));
  state.counters["points_per_s"] = points / ours;
  state.counters["x_zstd"] = ours / zstd;
  state.counters["x_encode"] = ours / encode;
  state.counters["of_las"] = double(std::filesystem::file_size(f.laz)) / las_size;
  state.counters["zstd_of_las"] = double(std::filesystem::file_size(f.zst)) / las_size;
}

void BM_Las(benchmark::State& state) {
  const BenchFiles f = bench_files(uint8_t(state.range(0)));
  double ours = 0, cat = 0;
  for (auto _ : state) {
    const double read = read_all(f.las);
    cat += child_cpu({"cat", f.las});
    ours += read;
    state.SetIterationTime(read);
  }
  state.counters["points_per_s"] = double(bench_points) * double(state.iterations()) / ours;
  state.counters["x_cat"] = ours / cat;
}

// Every point of a LAS through a plain stdio stream with the reader's
// buffer; our CPU time.
double read_all_plain(const std::string& path) {
  const double start = own_cpu();
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file || std::setvbuf(file, nullptr, _IOFBF, 262144) != 0) std::abort();
  {
    PointReader_las reader;
    if (!reader.open(new ByteInput_file(file))) std::abort();
    int64_t n = 0;
    while (reader.read_point()) n++;
    if (n != reader.npoints) std::abort();
    reader.close();
  }
  std::fclose(file);
  return own_cpu() - start;
}

void BM_LasOpening(benchmark::State& state) {
  const char* dir = std::getenv("LASIO_BENCH_DIR");
  const std::filesystem::path folder = dir ? dir : std::filesystem::temp_directory_path();
  const std::string las = (folder / "las_opening_f1.las").string();
  DemoCloudOptions options;
  options.points = 2000000;
  options.point_format = 1;
  if (!std::filesystem::exists(las) && !write_demo_cloud(las, options)) std::abort();
  child_cpu({"cat", las});  // into the page cache
  double best_ours = 1e9, best_plain = 1e9, best_cat = 1e9;
  for (auto _ : state) {
    const double ours = read_all(las);
    best_plain = std::min(best_plain, read_all_plain(las));
    best_cat = std::min(best_cat, child_cpu({"cat", las}));
    best_ours = std::min(best_ours, ours);
    state.SetIterationTime(ours);
  }
  state.counters["one_opening_s"] = best_ours;
  state.counters["plain_stream_s"] = best_plain;
  state.counters["cat_s"] = best_cat;
  state.counters["x_plain"] = best_ours / best_plain;
  state.counters["x_cat"] = best_ours / best_cat;
}

}  // namespace

BENCHMARK(BM_LasOpening)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Laz)->DenseRange(1, 3, 2)->DenseRange(6, 7)->Iterations(3)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Las)->DenseRange(1, 3, 2)->DenseRange(6, 7)->Iterations(10)->UseManualTime()->Unit(
    benchmark::kMillisecond);

BENCHMARK_MAIN();
