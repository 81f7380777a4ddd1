// The log routine for an entry that is filtered out (debug entries while the
// debug switch is off): it must cost well under a microsecond.
#include <benchmark/benchmark.h>

#include "KqConsole.h"

namespace {

void BM_LogDebugFilteredOut(benchmark::State& state) {
  fDebugMode = false;
  for (auto _ : state) LogP(QStringLiteral("pool[block] cache load"), ltDebug);
}
BENCHMARK(BM_LogDebugFilteredOut);

// The same with a text built from a number, as most debug lines are.
void BM_LogDebugFilteredOutBuilt(benchmark::State& state) {
  fDebugMode = false;
  int i = 0;
  for (auto _ : state) LogP(QStringLiteral("block[") + QString::number(++i) + u']', ltDebug);
}
BENCHMARK(BM_LogDebugFilteredOutBuilt);

}  // namespace
