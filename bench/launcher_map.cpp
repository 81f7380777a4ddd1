// The launcher's summaries and map: reading the headers of indexed LAS files
// (from the page cache), tracing a 512 x 512 footprint raster, and drawing a
// frame of 4096 files that all have footprints. Runs under an X server.
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "ByteOutput.h"
#include "FileSummary.h"
#include "GLUI.h"
#include "IndexBuilder.h"
#include "LasFileHeader.h"
#include "LauncherState.h"
#include "LauncherWindow.h"
#include "MapView.h"
#include "PointRecord.h"
#include "PointWriter_las.h"
#include "LauncherCallbacks.h"
#include "ToolRunner.h"
#include <fcntl.h>

namespace fs = std::filesystem;

namespace {

// A small LAS file with an index beside it, written by the library.
void write_tile(const fs::path& file, double x0, double y0) {
  LasFileHeader h;
  h.point_data_format = 0;
  h.point_data_record_length = 20;
  h.x_offset = x0, h.y_offset = y0;
  PointRecord p;
  p.init(&h, 0, 20, &h);
  std::FILE* f = std::fopen(file.c_str(), "wb");
  PointWriter_las w;
  w.open_stdio(f, &h);
  lastest::IndexBuilder index;
  index.levels = 3;
  index.min_x = float(x0), index.max_x = float(x0 + 80), index.min_y = float(y0), index.max_y = float(y0 + 80);
  std::vector<std::pair<double, double>> xy;
  for (int i = 0; i < 64; ++i) {
    p.X = (i % 8) * 1000;
    p.Y = (i / 8) * 1000;
    w.write_point(&p);
    xy.emplace_back(x0 + (i % 8) * 10, y0 + (i / 8) * 10);
  }
  w.update_header(&h, true);
  w.close();
  std::fclose(f);
  index.index_points(xy);
  fs::path lax = file;
  lax.replace_extension(".lax");
  std::FILE* out = std::fopen(lax.c_str(), "wb");
  const std::string bytes = index.build();
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

void forget() {
  while (reader_factory.file_count() > 0) reader_factory.remove_name(0);
  summaries.clear();
  summary_count = 0;
  picked_file = -1;
}

std::string tile_name(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "t%d.las", i);
  return name;
}

struct Folder {
  fs::path dir = fs::temp_directory_path() / ("launcher_map_bench_" + std::to_string(getpid()));
  explicit Folder(int files) {
    fs::create_directories(dir);
    for (int i = 0; i < files; ++i)
      write_tile(dir / tile_name(i), 100.0 * (i % 64), 100.0 * (i / 64));
  }
  ~Folder() { fs::remove_all(dir); }
  void add_all(int files) {
    for (int i = 0; i < files; ++i) reader_factory.add_name((dir / tile_name(i)).c_str(), false);
  }
};

void BM_LoadSummariesOfIndexedFiles(benchmark::State& state) {
  const int files = 1000;
  Folder folder(files);
  for (auto _ : state) {
    state.PauseTiming();
    forget();
    folder.add_all(files);
    state.ResumeTiming();
    load_summaries();
  }
  state.counters["files/s"] = benchmark::Counter(double(files) * state.iterations(), benchmark::Counter::kIsRate);
  forget();
}
BENCHMARK(BM_LoadSummariesOfIndexedFiles)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_Trace512Raster(benchmark::State& state) {
  std::mt19937 random(3);
  std::vector<uint32_t> bits(512 * 512 / 32);
  // A disc with ragged edges and a few holes.
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      const int dx = x - 256, dy = y - 256;
      if (dx * dx + dy * dy < 240 * 240 - int(random() % 4000) && random() % 50) bits[(x + 512 * y) / 32] |= 1u << (x % 32);
    }
  FootprintTracer t;
  t.setup_raster(0, 0, 1, 512, 512, bits);
  for (auto _ : state) benchmark::DoNotOptimize(t.trace_all().size());
}
BENCHMARK(BM_Trace512Raster)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MapFrameOf4096Files(benchmark::State& state) {
  const int files = 4096;
  Folder folder(files);
  forget();
  folder.add_all(files);
  load_summaries();
  build_window();
  for (int i = 0; i < 20; ++i) glutMainLoopEvent();
  glutSetWindow(main_window);
  for (auto _ : state) {
    display_map();
    glFinish();
  }
  state.counters["files"] = summary_count;

}
BENCHMARK(BM_MapFrameOf4096Files)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Needs the 4096 files and the window of the map benchmark, which runs first.
void BM_RunButtonWith4096FilesListed(benchmark::State& state) {
  input_mode = 1;
  start_directory = fs::temp_directory_path().string();   // where the list file goes
  for (auto _ : state) {
    run_tool(114);
    state.PauseTiming();
    if (!confirm_dialog) state.SkipWithError("no dialog");
    run_tool(2);   // cancel
    GLUI_Master.destroy_closed();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RunButtonWith4096FilesListed)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A tool started without a shell until it has written its output and ended.
void BM_ToolStartToOutput(benchmark::State& state) {
  const int saved = dup(1);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  for (auto _ : state) run_command({"/bin/echo", "first output"}, "");
  dup2(saved, 1);
  close(null);
  close(saved);
}
BENCHMARK(BM_ToolStartToOutput)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
