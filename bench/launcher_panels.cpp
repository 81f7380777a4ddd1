// The launcher's window: building the three panels with the first full
// redraw, and the file browser listing a folder of 10,000 files. Runs under
// an X server (xvfb-run -a).
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "FileBrowser.h"
#include "GLUI.h"
#include "LauncherState.h"
#include "LauncherWindow.h"
#include "MapView.h"

namespace {

void draw_everything() {
  for (GLUI* g : GLUI_Master.windows()) {
    glutSetWindow(g->get_glut_window_id());
    g->draw();
    glFinish();
  }
  glutSetWindow(main_window);
  display_map();
  glFinish();
}

void BM_BuildPanelsAndFirstRedraw(benchmark::State& state) {
  for (auto _ : state) {
    build_window();
    for (GLUI* g : GLUI_Master.windows()) g->layout();
    draw_everything();
    state.PauseTiming();
    GLUI_Master.close_all();
    GLUI_Master.destroy_closed();
    glutSetWindow(main_window);
    glutCloseFunc(nullptr);   // closing the main window ends the program otherwise
    glutDestroyWindow(main_window);
    controls = LauncherControls{};
    for (int i = 0; i < 5; ++i) glutMainLoopEvent();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildPanelsAndFirstRedraw)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ListFolderOf10000Files(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("launcher_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (int i = 0; i < 10000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "tile_%05d.%s", i, i % 4 ? "laz" : "txt");
    std::FILE* f = std::fopen((dir / name).c_str(), "w");
    if (f) std::fclose(f);
  }
  const auto was = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  GLUI glui;
  auto* browser = new FileBrowser(&glui, "");
  for (const char* e : launcher_tables::browser_endings) browser->add_extension(e);
  for (auto _ : state) {
    browser->refresh();
    benchmark::DoNotOptimize(browser->list->items().size());
  }
  state.counters["items"] = static_cast<double>(browser->list->items().size());
  std::filesystem::current_path(was);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ListFolderOf10000Files)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// The map benchmarks are in launcher_map.cpp, the runner's in
// launcher_runner.cpp; one main for all.
int main(int argc, char** argv) {
  glutInit(&argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
