// Start-to-first-output latency of a trivial child: from the start call to
// the first byte of its output in the parent, on the POSIX layer and through
// the process component. Reaping the child is not part of the measured time.
#include <benchmark/benchmark.h>

#include <chrono>

#include "PosixPipe.h"
#include "PosixProcess.h"
#include "dprocess.h"

namespace {

using Clock = std::chrono::steady_clock;

void spawnToFirstByte(benchmark::State& state, const std::string& program, std::vector<std::string> argv) {
  posixplat::SpawnRequest r;
  r.program = program;
  r.argv = std::move(argv);
  r.pipes = true;
  for (auto _ : state) {
    posixplat::ChildProcess child;
    posixplat::ChildPipes pipes;
    const auto t0 = Clock::now();
    if (child.start(r, pipes) != 0) {
      state.SkipWithError("start failed");
      break;
    }
    char c;
    posixplat::waitReadable(pipes.out, -1);
    posixplat::readSome(pipes.out, &c, 1);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    posixplat::closeFd(pipes.in);
    posixplat::closeFd(pipes.out);
    posixplat::closeFd(pipes.err);
    child.wait();
  }
}

void BM_SpawnEcho(benchmark::State& state) {
  spawnToFirstByte(state, "/bin/echo", {"echo", "x"});
}

void BM_SpawnShellEcho(benchmark::State& state) {
  spawnToFirstByte(state, "/bin/sh", {"sh", "-c", "echo x"});
}

void BM_ProcessComponentEcho(benchmark::State& state) {
  for (auto _ : state) {
    TProcess x;
    x.SetOptions({poUsePipes});
    x.SetCommandLine(QStringLiteral("/bin/echo x"));
    const auto t0 = Clock::now();
    x.Execute();
    posixplat::waitReadable(x.Output()->Handle(), -1);
    char c;
    x.Output()->Read(&c, 1);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    x.WaitOnExit();
  }
}

}  // namespace

BENCHMARK(BM_SpawnEcho)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpawnShellEcho)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessComponentEcho)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
