// Pairing the points of a file with its predecessor's for the position-fixed
// comparison ("Vergleichen" with "Pos. Sync."). Two demo clouds of 1 and 10
// million points: the same file twice, the predecessor with one point in 1000
// removed and another in 1000 inserted, and two files without a common point
// (the worst case: every own point searches). "points_per_s" is the rate of
// own points paired. The plain walk of the rule is timed on small clouds for
// comparison; it grows with the product of the two point counts.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "DemoCloud.h"
#include "LasRecords.h"
#include "LasRefPosFix.h"

namespace {

enum ECase { kSame = 0, kShifted = 1, kDisjoint = 2 };

std::vector<TLasPnt> axDemoF(int64_t n, uint32_t iSeed) {
  DemoCloudOptions xOpt;
  xOpt.points = uint64_t(n);
  xOpt.point_format = 1;
  xOpt.seed = iSeed;
  DemoCloud xCloud(xOpt);
  LasFileHeader xHeader;
  xCloud.fill_header(xHeader);
  PointRecord xRec;
  if (!xRec.init(&xHeader, xHeader.point_data_format, xHeader.point_data_record_length, nullptr)) std::abort();
  std::vector<TLasPnt> a(static_cast<size_t>(n));
  for (TLasPnt& p : a) {
    xCloud.next(xRec);
    p.X = xRec.X;
    p.Y = xRec.Y;
    p.Z = xRec.Z;
  }
  return a;
}

// The own file and its predecessor for a case, made once per size.
const std::pair<std::vector<TLasPnt>, std::vector<TLasPnt>>& xFilesF(int64_t n, ECase e) {
  static std::map<std::pair<int64_t, int>, std::pair<std::vector<TLasPnt>, std::vector<TLasPnt>>> xCache;
  auto& x = xCache[{n, int(e)}];
  if (!x.first.empty()) return x;
  x.first = axDemoF(n, 1);
  if (e == kSame) {
    x.second = x.first;
  } else if (e == kShifted) {
    // The predecessor misses every 1000th point and has one of its own after every 1000th + 500.
    for (int64_t i = 0; i < n; ++i) {
      if (i % 1000 == 0) continue;
      x.second.push_back(x.first[size_t(i)]);
      if (i % 1000 == 500) {
        TLasPnt q = x.first[size_t(i)];
        q.Z += 100000;
        x.second.push_back(q);
      }
    }
  } else {
    x.second = x.first;
    for (TLasPnt& p : x.second) p.Z += 1;
  }
  return x;
}

void PosFixSortedB(benchmark::State& st) {
  const int64_t n = st.range(0);
  const auto& [a, b] = xFilesF(n, ECase(st.range(1)));
  int64_t iPaired = 0;
  for (auto _ : st) {
    TLasRefPosFix x(a.data(), int64_t(a.size()), b.data(), int64_t(b.size()));
    iPaired = 0;
    for (int64_t i = 0; i < int64_t(a.size()); ++i) iPaired += x.iPartnerF(i) >= 0;
    benchmark::DoNotOptimize(iPaired);
  }
  st.counters["paired"] = double(iPaired);
  st.counters["points_per_s"] = benchmark::Counter(double(n) * double(st.iterations()), benchmark::Counter::kIsRate);
}

// The walk compared pair by pair, as the rule reads.
void PosFixPlainB(benchmark::State& st) {
  const int64_t n = st.range(0);
  const auto& [a, b] = xFilesF(n, ECase(st.range(1)));
  auto fSame = [](const TLasPnt& p, const TLasPnt& q) { return p.X == q.X && p.Y == q.Y && p.Z == q.Z; };
  for (auto _ : st) {
    const int64_t na = int64_t(a.size()), nb = int64_t(b.size());
    int64_t j = 0, r = 0, iPaired = 0;
    for (int64_t i = 0; i < na; ++i) {
      if (i < r) continue;
      if (j < nb && fSame(a[size_t(i)], b[size_t(j)])) {
        ++j, ++iPaired;
        continue;
      }
      bool fFound = false;
      for (int64_t jj = j; jj < nb && !fFound; ++jj)
        for (int64_t ii = i + 1; ii < na; ++ii)
          if (fSame(a[size_t(ii)], b[size_t(jj)])) {
            r = ii, j = jj, fFound = true;
            break;
          }
      if (!fFound) r = na, j = nb;
    }
    benchmark::DoNotOptimize(iPaired);
  }
  st.counters["points_per_s"] = benchmark::Counter(double(n) * double(st.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(PosFixSortedB)
    ->ArgNames({"points", "case"})
    ->ArgsProduct({{1'000'000, 10'000'000}, {kSame, kShifted, kDisjoint}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PosFixPlainB)
    ->ArgNames({"points", "case"})
    ->ArgsProduct({{10'000, 20'000, 40'000}, {kDisjoint}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
