// Picking in the 3D view: the near search around the pointer on a layer of
// 10 million points, from the request to the result shown by the layer on
// the GUI thread, over an empty spot (the whole layer is searched) and over
// a dense one (the search ends at its 101st point). The points found are
// checked once against a plain scan of the same box.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QVBoxLayout>

#include "KqVclFr.h"
#include "LasFileLoad.h"
#include "LasGL3dView.h"
#include "LasNearIndex.h"
#include "LasViewFileLas.h"
#include "QtBenchMain.h"

namespace {

class TfrBenchView : public TfrLasGL3dView {
 public:
  using TfrLasGL3dView::TfrLasGL3dView;
  void LoadLazThisP(const TFileData&) override {}
  void LoadLazFullNowP() override {}
  void LoadLazFullThisP(TLasViewFile*) override {}
};

// Rows of points 10 cm apart over 316 × 316 m, scale 1 cm, with a 20 m hole
// at (50, 50) and the rows stored one after the other as a scanner writes them.
std::unique_ptr<TLasFileLoad> xCloudF(int64_t n) {
  auto x = std::make_unique<TLasFileLoad>();
  x->xFd.sFn = QStringLiteral("pick.las");
  x->xFd.sFnFull = QStringLiteral("/bench/pick.las");
  x->xFd.fSelected = true;
  TVennikData& v = x->Vkd();
  Tvennik_header& h = v.xHeader;
  h.x_scale_factor = h.y_scale_factor = h.z_scale_factor = 0.01;
  const int64_t iRow = 3162;
  v.xPoints = TLasPntArray(n);
  int64_t k = 0;
  for (int64_t i = 0; k < n; ++i) {
    const int32_t X = int32_t((i % iRow) * 10), Y = int32_t((i / iRow) * 10);
    if (X >= 4000 && X < 6000 && Y >= 4000 && Y < 6000) continue;  // the hole
    TLasPnt& p = v.xPoints[k++];
    p.X = X;
    p.Y = Y;
    p.Z = int32_t((i * 7919) % 1000);
  }
  h.max_x = (iRow - 1) * 0.1;
  h.max_y = double(n / iRow) * 0.1;
  h.max_z = 9.99;
  h.number_of_point_records = uint32_t(n);
  return x;
}

struct TBench {
  QWidget xTop;
  TfrBenchView* v;
  std::unique_ptr<TLasFileLoad> xLfl;
  TLasViewFileLas* l;
  TBench() {
    xTop.resize(1200, 800);
    v = xKqCreateF<TfrBenchView>(&xTop);
    (new QVBoxLayout(&xTop))->addWidget(v);
    xTop.show();
    xLfl = xCloudF(10000000);
    v->FileLazHeaderDataGotP(xLfl.get());
    l = v->xListLasViewFile->xLvfF(xLfl.get());
    if (!l) throw std::runtime_error("no layer");
    QElapsedTimer xTm;
    xTm.start();
    const TLasNearIndex xIdx(l->xVkdF());
    dGridMs = double(xTm.nsecsElapsed()) / 1e6;
  }
  double dGridMs = 0;  // making the grid of the layer once, on the first pick's worker
  // One pick: the request, then the GUI thread until the layer shows the result.
  void PickP(const TKqVec3d& xAt, const TKqVec3d& xDist) {
    l->PointsNearGetP(xAt, xDist);
    while (l->fNearSearchRunningF()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      QThread::usleep(20);
    }
  }
};

TBench& xBenchF() {
  static TBench* x = new TBench;
  return *x;
}

void BM_PickNear(benchmark::State& state, TKqVec3d xAt) {
  TBench& b = xBenchF();
  const TKqVec3d xDist{0.6, 0.6, 2147483648.0};  // the pick box; z unbounded as the panel starts
  // The same points as a plain scan of the box; the first pick of a layer also makes its grid.
  QElapsedTimer xTm;
  xTm.start();
  b.PickP(xAt, xDist);
  const double dFirstMs = double(xTm.nsecsElapsed()) / 1e6;
  const TLasPntArray xPlain = b.l->xVkdF().xPointsNearToF({xAt.x, xAt.y, xAt.z}, {xDist.x, xDist.y, xDist.z});
  bool fSame = xPlain.iCountF() == b.l->LpaNear().iCountF();
  for (int64_t i = 0; fSame && i < xPlain.iCountF(); ++i) fSame = xPlain[i].fEqualF(b.l->LpaNear()[i]);
  if (!fSame) state.SkipWithError("the pick found other points than a plain scan");
  for (auto _ : state) b.PickP(xAt, xDist);
  state.counters["found"] = double(b.l->LpaNear().iCountF());
  state.counters["first_pick_ms"] = dFirstMs;
  state.counters["grid_ms"] = b.dGridMs;
}

}  // namespace

BENCHMARK_CAPTURE(BM_PickNear, empty_spot, TKqVec3d{50, 50, 5})->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_PickNear, dense_spot, TKqVec3d{150.05, 150.05, 5})->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

int main(int argc, char** argv) {
  return iQtBenchMainF<QApplication>(argc, argv, true);
}
