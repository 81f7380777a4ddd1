// The pool-bound 3D view on a demo LAZ file of 10 million points (made once
// beside the program, in view3d_bench_data/): the time from the file's
// selection to a drawn frame holding its first block of points. Each round
// starts with an empty pool and waits, untimed, for the read to end; the
// counter first_block_ms is the pool's share: selection to its first block notice.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QVBoxLayout>
#include <filesystem>

#include "DemoCloud.h"
#include "KqDates.h"
#include "KqVclFr.h"
#include "LasFilePool.h"
#include "LasGL3dViewPool.h"
#include "LasViewFileLas.h"

namespace {

namespace fs = std::filesystem;

QString sDemoF(uint64_t iPoints) {
  const fs::path x = fs::read_symlink("/proc/self/exe").parent_path() / "view3d_bench_data" / "demo10m.laz";
  if (!fs::exists(x)) {
    fs::create_directories(x.parent_path());
    DemoCloudOptions o;
    o.points = iPoints;
    o.point_format = 3;
    o.compressed = true;
    const fs::path xTmp = x.string() + ".tmp.laz";
    if (!write_demo_cloud(xTmp.string(), o)) throw std::runtime_error("demo cloud failed");
    fs::rename(xTmp, x);
  }
  return QString::fromStdString(x.string());
}

void LoopUntilP(const std::function<bool()>& fDone) {
  while (!fDone()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(200);
  }
}

void BM_FirstPointsShown(benchmark::State& state) {
  TFileData xFd;
  xFd.sFnFull = sDemoF(10000000);
  const QFileInfo xFi(xFd.sFnFull);
  xFd.sFn = xFi.fileName();
  xFd.iSize = xFi.size();
  xFd.xDt = xDateTimeFromQtF(xFi.lastModified());
  xFd.fSelected = true;
  QWidget xTop;
  xTop.resize(1200, 800);
  auto* v = xKqCreateF<TfrLasGL3dViewPool>(&xTop);
  (new QVBoxLayout(&xTop))->addWidget(v);
  v->show();
  xTop.show();
  fUsePreview = false;
  int iData = 0;
  auto xDataProc = TKqNotifier<TLasFileLoad*>::xProcF([&](TLasFileLoad* const&) { ++iData; });
  xNotiPoolData->AddP(xDataProc);
  // The share of the pool: from the selection to its first block notice.
  QElapsedTimer xTm;
  double dBlockMs = 0, dBlockMsSum = 0;
  auto xBlockProc = TKqNotifier<TLasFileNotiBlock>::xProcF([&](const TLasFileNotiBlock&) {
    if (dBlockMs == 0) dBlockMs = double(xTm.nsecsElapsed()) / 1e6;
  });
  xNotiPoolBlock->AddP(xBlockProc);
  auto xFirstGroupF = [&] {
    TLasViewFileLas* l = nullptr;
    return v->xListLasViewFile->fLvfSelectedLasF(l) && !l->xListPgF().axItems.empty();
  };
  for (auto _ : state) {
    state.PauseTiming();
    TLasPool::xInstF().ClearAllP();
    const int iDataBefore = iData;
    dBlockMs = 0;
    state.ResumeTiming();
    xTm.start();
    v->fFileSelectLoadF(xFd);
    LoopUntilP(xFirstGroupF);
    const QImage x = v->view->xSnapshotF();
    benchmark::DoNotOptimize(x.constBits());
    state.PauseTiming();
    dBlockMsSum += dBlockMs;
    LoopUntilP([&] { return iData > iDataBefore; });
    state.ResumeTiming();
  }
  xNotiPoolData->RemoveP(xDataProc);
  xNotiPoolBlock->RemoveP(xBlockProc);
  state.counters["first_block_ms"] = dBlockMsSum / double(state.iterations());
  state.counters["drawn"] = v->view->fDrawsF() ? 1 : 0;
}
BENCHMARK(BM_FirstPointsShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  QApplication xApp(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TLasPool::FreeP();
  return 0;
}
