// The tool runner reading a tool's standard error: a progress counter that
// ends its lines with carriage returns only, tens of megabytes of it, is
// read, copied and looked through once.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "LauncherState.h"
#include "ToolRunner.h"

namespace {

// A shell command that writes `mb` megabytes of "progress NN%\r" to
// standard error.
std::string progress_command(long mb) {
  return "yes 'progress 42%' | head -c " + std::to_string(mb << 20) + " | tr '\\n' '\\r' >&2";
}

void BM_RunWithCarriageReturnProgress(benchmark::State& state) {
  start_directory = program_directory = std::filesystem::current_path().string();
  const std::string command = progress_command(state.range(0));
  // The copy of the tool's standard error goes nowhere here.
  const int saved = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDERR_FILENO);
  for (auto _ : state) benchmark::DoNotOptimize(run_command({}, command));
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(null);
  state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}
BENCHMARK(BM_RunWithCarriageReturnProgress)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

// The line splitter alone, on text that arrives in pipe-sized pieces.
void BM_ErrorLinesOfCarriageReturns(benchmark::State& state) {
  std::string text;
  while (text.size() < (size_t(state.range(0)) << 20)) text += "progress 42%\r";
  for (auto _ : state) {
    size_t lines = 0;
    ToolErrorLines split([&](std::string_view) { ++lines; });
    for (size_t at = 0; at < text.size(); at += 65536) split.take(text.data() + at, std::min<size_t>(65536, text.size() - at));
    split.finish();
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_ErrorLinesOfCarriageReturns)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
