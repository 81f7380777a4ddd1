// The point filter on 10 million points: a chain of five typical criteria, and a
// few single criteria. Reported: nanoseconds per point and criterion.
#include <benchmark/benchmark.h>

#include <string>

#include "PointFilter.h"
#include "process_cloud.h"

namespace {

void run_chain(benchmark::State& state, const std::string& line) {
  static BenchCloud cloud;
  BenchArgs args(line);
  PointFilter filter;
  if (!filter.parse(args.argc(), args.argv())) {
    state.SkipWithError("bad option line");
    return;
  }
  std::int64_t kept = 0;
  for (auto _ : state) {
    filter.reset();
    for (int i = 0; i < kPoints; ++i) kept += !filter.filter(cloud.points[i & (kDistinct - 1)]);
  }
  benchmark::DoNotOptimize(kept);
  double evaluations = static_cast<double>(state.iterations()) * kPoints * filter.criteria_count();
  state.counters["ns_per_point_and_criterion"] =
      benchmark::Counter(evaluations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Five criteria that keep most points, so that nearly every point meets all five.
void FilterChainOfFive(benchmark::State& state) {
  run_chain(state,
            "-only_xy_rect 10 10 990 990 -only_z_range 0 49 -omit_class 7 -only_return_number 1 2 3 "
            "-omit_intensity_range 0 100");
}
BENCHMARK(FilterChainOfFive)->Unit(benchmark::kMillisecond);

void FilterCircle(benchmark::State& state) {
  run_chain(state, "-only_circle 500 500 400");
}
BENCHMARK(FilterCircle)->Unit(benchmark::kMillisecond);

void FilterGridThinning(benchmark::State& state) {
  run_chain(state, "-sift_points_by_grid 1");
}
BENCHMARK(FilterGridThinning)->Unit(benchmark::kMillisecond);

void FilterTimeThinning(benchmark::State& state) {
  run_chain(state, "-sift_points_by_time 0.01");
}
BENCHMARK(FilterTimeThinning)->Unit(benchmark::kMillisecond);

}  // namespace
