// to_lon_lat throughput per projection kind, on a grid of points spread over
// the zone (items per second = conversions per second).
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "CoordinateProjector.h"

namespace {

// Measures conversions from projected coordinates to longitude and latitude. Each benchmark passes
// run a callback that chooses the projection and a grid of points covering its area. run applies
// the callback once, before the timed loop, so the setup cost is left out and only to_lon_lat over
// the whole grid is repeated.
struct XY {
  double x, y;
};

// Both edges are included, hence the division by 31 for 32 steps: with x0 = 300000 and width =
// 400000, x runs from 300000 to 700000. The result has 1024 points, with y changing fastest.
std::vector<XY> grid(double x0, double y0, double width, double height) {
  std::vector<XY> points;
  for (int i = 0; i < 32; ++i)
    for (int j = 0; j < 32; ++j) points.push_back({x0 + width * i / 31, y0 + height * j / 31});
  return points;
}

void run(benchmark::State& state, const std::function<void(CoordinateProjector&)>& set,
         const std::vector<XY>& points) {
  CoordinateProjector projector;
  set(projector);
  double lon = 0, lat = 0, z = 0;
  for (auto _ : state) {
    for (const XY& p : points) {
      projector.to_lon_lat(p.x, p.y, 100.0, lon, lat, z);
      // Marks the results as used, so that the compiler cannot drop the conversion as dead work.
      benchmark::DoNotOptimize(lon);
      benchmark::DoNotOptimize(lat);
    }
  }
  // One iteration converts the whole grid, so it counts as 1024 items.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(points.size()));
}

void Utm(benchmark::State& state) {
  run(
      state, [](CoordinateProjector& p) { p.set_utm(32, true, {}, true); },
      grid(300000, 4000000, 400000, 2000000));
}

void TransverseMercator(benchmark::State& state) {
  run(
      state,
      [](CoordinateProjector& p) {
        p.set_transverse_mercator(400000, -100000, 49, -2, 0.9996012717, {}, true);
      },
      grid(100000, 0, 500000, 1200000));
}

// The British national grid by its code, over Great Britain.
void BritishNationalGrid(benchmark::State& state) {
  run(
      state, [](CoordinateProjector& p) { p.set_projected_by_code(27700, {}, true); },
      grid(0, 0, 700000, 1250000));
}

void LambertConformalConic(benchmark::State& state) {
  run(
      state,
      [](CoordinateProjector& p) {
        p.set_lambert_conformal_conic(700000, 6600000, 46.5, 3, 44, 49, {}, true);
      },
      grid(100000, 6000000, 1200000, 1200000));
}

void ObliqueStereographic(benchmark::State& state) {
  run(
      state,
      [](CoordinateProjector& p) {
        p.set_oblique_stereographic(155000, 463000, 52.156, 5.388, 0.9999079, {}, true);
      },
      grid(0, 300000, 300000, 330000));
}

}  // namespace

BENCHMARK(Utm);
BENCHMARK(TransverseMercator);
BENCHMARK(BritishNationalGrid);
BENCHMARK(LambertConformalConic);
BENCHMARK(ObliqueStereographic);
