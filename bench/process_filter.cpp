// The point filter on 10 million points: a chain of five typical criteria, and a
// few single criteria. Reported: nanoseconds per point and criterion.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PointFilter.h"
#include "PointRecord.h"

namespace {

constexpr int kPoints = 10'000'000;
// Points of varied content, read over and over; few enough to stay in the cache,
// as a reader fills the same point record again and again.
constexpr int kDistinct = 1 << 12;

struct Cloud {
  LasScaleOffset scale_offset;
  std::unique_ptr<PointRecord[]> points{new PointRecord[kDistinct]};
  Cloud() {
    std::uint32_t state = 12345;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (int i = 0; i < kDistinct; ++i) {
      PointRecord& p = points[i];
      p.scale_offset = &scale_offset;
      p.X = static_cast<std::int32_t>(next() % 100000);
      p.Y = static_cast<std::int32_t>(next() % 100000);
      p.Z = static_cast<std::int32_t>(next() % 5000);
      p.number_of_returns = 1 + next() % 4;
      p.return_number = 1 + next() % p.number_of_returns;
      p.extended_classification = static_cast<std::uint8_t>(next() % 8);
      p.classification = p.extended_classification;
      p.intensity = static_cast<std::uint16_t>(next());
      p.gps_time = 1000.0 + i * 0.0001;
      p.has_gps_time = 1;
    }
  }
};

void run_chain(benchmark::State& state, const std::string& line) {
  static Cloud cloud;
  std::vector<std::string> words = {"bench"};
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  PointFilter filter;
  if (!filter.parse(static_cast<int>(argv.size()), argv.data())) {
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
  run_chain(state, "-only_xy_rect 10 10 990 990 -only_z_range 0 49 -omit_class 7 -only_return_number 1 2 3 "
                   "-omit_intensity_range 0 100");
}
BENCHMARK(FilterChainOfFive)->Unit(benchmark::kMillisecond);

void FilterCircle(benchmark::State& state) { run_chain(state, "-only_circle 500 500 400"); }
BENCHMARK(FilterCircle)->Unit(benchmark::kMillisecond);

void FilterGridThinning(benchmark::State& state) { run_chain(state, "-sift_points_by_grid 1"); }
BENCHMARK(FilterGridThinning)->Unit(benchmark::kMillisecond);

void FilterTimeThinning(benchmark::State& state) { run_chain(state, "-sift_points_by_time 0.01"); }
BENCHMARK(FilterTimeThinning)->Unit(benchmark::kMillisecond);

}  // namespace
