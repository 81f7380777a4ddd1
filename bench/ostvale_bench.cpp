// Simplifies a generated compact-order .slb stream of 10 million vertices
// with the ostvale program and reports vertices per second and the peak
// memory of the run. ostvale is taken from the folder of this program.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "SLwriter_slb.h"

namespace {

constexpr int kVertices = 10'000'000;
constexpr int kPerLine = 1000;

std::filesystem::path work_dir() {
  static std::filesystem::path dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "ostvale-bench-XXXXXX").string();
    return std::filesystem::path(mkdtemp(t.data()));
  }();
  return dir;
}

// Polylines of kPerLine vertices along a noisy wave; each vertex is final
// with the line after it, so only a handful are open at any time.
std::filesystem::path make_input() {
  std::filesystem::path file = work_dir() / "input.slb";
  if (std::filesystem::exists(file)) return file;
  FILE* f = std::fopen(file.c_str(), "wb");
  ostvale::SLwriter_slb w;
  w.open(f);
  const double offset[3] = {350000, 5800000, 0};
  w.set_offset(offset);
  uint32_t noise = 1;
  for (int v = 0; v < kVertices; v++) {
    int i = v % kPerLine, line = v / kPerLine;
    noise = noise * 1664525u + 1013904223u;
    float jitter = static_cast<float>(noise >> 8) / (1 << 24) * 0.6f;
    const float p[3] = {i * 1.0f, line * 50.0f + 10 * std::sin(i * 0.05f) + jitter, jitter};
    w.write_vertex(p);
    if (i > 0) w.write_line(v - 1, v, true, i + 1 == kPerLine);
  }
  w.close(true);
  return file;
}

void BM_SimplifySlb(benchmark::State& state) {
  std::filesystem::path input = make_input();
  std::filesystem::path output = work_dir() / "output.slb";
  std::string exe = (std::filesystem::canonical("/proc/self/exe").parent_path() / "ostvale").string();
  long peak_kib = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      execl(exe.c_str(), "ostvale", "-i", input.c_str(), "-o", output.c_str(), nullptr);
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("ostvale failed");
    peak_kib = std::max(peak_kib, usage.ru_maxrss);
  }
  state.counters["vertices_per_second"] =
      benchmark::Counter(static_cast<double>(kVertices), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_memory_MiB"] = static_cast<double>(peak_kib) / 1024;
  state.counters["input_MiB"] = static_cast<double>(std::filesystem::file_size(input)) / (1 << 20);
  state.counters["output_MiB"] = static_cast<double>(std::filesystem::file_size(output)) / (1 << 20);
}
BENCHMARK(BM_SimplifySlb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(work_dir());
  return 0;
}
