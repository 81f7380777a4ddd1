// Reading shapefiles: at least 20 million vertices a second. The file is
// made at start: 50,000 polyline Z records of 100 vertices (5 million
// vertices, about 120 MB) and, for the cost per record, 500,000 points.
//
// The allocator keeps freed memory here, as a running program that has read
// before does: otherwise every iteration returns its memory to the system and
// measures the page faults of taking it again (on a virtual machine they cost
// more than the reading). The first, cold read is reported on its own.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <string>

#include "LasShpType.h"

namespace {

void PutP(std::string& s, const void* p, size_t n) {
  s.append(static_cast<const char*>(p), n);
}
void PutBeP(std::string& s, int32_t i) {
  const uint32_t u = static_cast<uint32_t>(i);
  const char a[4] = {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
                     static_cast<char>(u)};
  s.append(a, 4);
}

// A file of iRecords records of iVertices vertices each (0: point records).
QString sMakeFileF(const QTemporaryDir& xDir, const char* sName, int iRecords, int iVertices) {
  std::string sRecs;
  for (int r = 0; r < iRecords; ++r) {
    std::string c;
    const int32_t iType = iVertices ? shtPolyLineZ : shtPoint;
    PutP(c, &iType, 4);
    if (iVertices) {
      const double adBox[4] = {0, 0, 1, 1};
      PutP(c, adBox, 32);
      const int32_t aiCounts[3] = {1, iVertices, 0};
      PutP(c, aiCounts, 12);
      for (int v = 0; v < iVertices; ++v) {
        const double adXy[2] = {r + v * 0.01, v * 0.5};
        PutP(c, adXy, 16);
      }
      for (int v = 0; v < iVertices + 2; ++v) {
        const double d = v;
        PutP(c, &d, 8);
      }
    } else {
      const double adXy[2] = {r * 1.0, r * 2.0};
      PutP(c, adXy, 16);
    }
    PutBeP(sRecs, r + 1);
    PutBeP(sRecs, static_cast<int32_t>(c.size() / 2));
    sRecs += c;
  }
  std::string s;
  PutBeP(s, 9994);
  s.append(20, '\0');
  PutBeP(s, static_cast<int32_t>((100 + sRecs.size()) / 2));
  const int32_t aiVerType[2] = {1000, iVertices ? shtPolyLineZ : shtPoint};
  PutP(s, aiVerType, 8);
  s.append(64, '\0');
  s += sRecs;
  const QString sFn = xDir.filePath(sName);
  QFile f(sFn);
  if (!f.open(QIODevice::WriteOnly) || f.write(s.data(), static_cast<qint64>(s.size())) != qint64(s.size()))
    abort();
  return sFn;
}

void BM_ReadShp(benchmark::State& state, int iRecords, int iVertices) {
  QTemporaryDir xDir;
  const QString sFn = sMakeFileF(xDir, "bench.shp", iRecords, iVertices);
  const double dVertices = double(iRecords) * std::max(iVertices, 1);
  if (state.range(0) == 1) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 256 << 20);
  }
  for (auto _ : state) {
    TLasShp x;
    x.ReadFromFileP(sFn, false);
    if (x.xListLso.size() != size_t(iRecords)) state.SkipWithError("records lost");
  }
  state.counters["vertices/s"] = benchmark::Counter(dVertices, benchmark::Counter::kIsIterationInvariantRate);
}
// Argument 0: cold (memory returned after each read, taken again by the next);
// 1: warm. The cold ones run first, as the allocator setting stays.
BENCHMARK_CAPTURE(BM_ReadShp, polylinez_100_vertices, 50'000, 100)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_ReadShp, points, 500'000, 0)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_ReadShp, polylinez_100_vertices, 50'000, 100)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_ReadShp, points, 500'000, 0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
