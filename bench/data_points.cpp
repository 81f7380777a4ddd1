// The data layer's hot paths over 10 million points: converting library
// points into in-memory points (at most 2 ns a point), statistics over all
// points (at most 5 ns a point) and the near-point search (at most 3 ns a
// point walked). The counter "s/point" is the time per point.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "VennikData.h"

namespace {

constexpr int64_t iPoints = 10'000'000;

// A ring of distinct library points, as a reader's one record sees them in turn.
const std::vector<Tvennik_point>& axSourceF() {
  static const std::vector<Tvennik_point> ax = [] {
    std::vector<Tvennik_point> x(4096);
    std::mt19937 xRnd(7);
    for (Tvennik_point& p : x) {
      p = {};
      p.X = static_cast<int32_t>(xRnd() % 100000);
      p.Y = static_cast<int32_t>(xRnd() % 100000);
      p.Z = static_cast<int32_t>(xRnd() % 5000);
      p.intensity = static_cast<uint16_t>(xRnd());
      p.bitblock1 = static_cast<uint8_t>(xRnd());
      p.bitblock2 = static_cast<uint8_t>(xRnd());
      p.bitblock4 = static_cast<uint8_t>(xRnd());
      p.scan_angle_rank = static_cast<int8_t>(xRnd() % 90);
      p.extended_scan_angle = static_cast<int16_t>(xRnd() % 30000);
      p.extended_classification = static_cast<uint8_t>(xRnd() % 20);
      p.user_data = static_cast<uint8_t>(xRnd());
      p.point_source_ID = static_cast<uint16_t>(xRnd());
      p.rgb[0] = static_cast<uint16_t>(xRnd());
      p.rgb[1] = static_cast<uint16_t>(xRnd());
      p.rgb[2] = static_cast<uint16_t>(xRnd());
    }
    return x;
  }();
  return ax;
}

// 10 million converted points in a header of 1 cm resolution.
TVennikData& xDataF() {
  static TVennikData* x = [] {
    auto* d = new TVennikData;
    d->sFn = "bench.las";
    d->xHeader.x_scale_factor = d->xHeader.y_scale_factor = d->xHeader.z_scale_factor = 0.01;
    d->xHeader.number_of_point_records = static_cast<uint32_t>(iPoints);
    d->xPoints = TLasPntArray(iPoints);
    const auto& ax = axSourceF();
    for (int64_t i = 0; i < iPoints; ++i) d->xPoints[i] = xLasPnt6F(ax[i & 4095]);
    return d;
  }();
  return *x;
}

void SetPerPointP(benchmark::State& state, double dPoints) {
  state.counters["s/point"] =
      benchmark::Counter(dPoints, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <TLasPnt (*xConvertF)(const Tvennik_point&)>
void BM_Convert(benchmark::State& state) {
  const auto& ax = axSourceF();
  TLasPntArray xOut(iPoints);
  TLasPnt* p = xOut.data();
  for (auto _ : state) {
    for (int64_t i = 0; i < iPoints; ++i) p[i] = xConvertF(ax[i & 4095]);
    benchmark::ClobberMemory();
  }
  SetPerPointP(state, iPoints);
}
BENCHMARK(BM_Convert<xLasPnt5F>)->Name("Convert/formats0to5")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Convert<xLasPnt6F>)->Name("Convert/formats6to10")->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_PointStat(benchmark::State& state) {
  const TVennikData& x = xDataF();
  for (auto _ : state) {
    TPointStat s = x.xCalcPointStatF(0, iPoints - 1);
    benchmark::DoNotOptimize(s);
  }
  SetPerPointP(state, iPoints);
}
BENCHMARK(BM_PointStat)->Unit(benchmark::kMillisecond)->MinTime(2);

// A search that finds nothing walks every point.
void BM_NearSearch(benchmark::State& state) {
  const TVennikData& x = xDataF();
  for (auto _ : state) {
    TLasPntArray a = x.xPointsNearToF({-500, -500, -500}, {1, 1, 1});
    benchmark::DoNotOptimize(a);
  }
  SetPerPointP(state, iPoints);
}
BENCHMARK(BM_NearSearch)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
