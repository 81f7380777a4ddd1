// The file pool on demo LAZ files made once beside the program (in
// pool_bench_data/): 16 files of 2 million points requested together, read
// on all cores and on one thread; one file of 20 million points with the time
// from the request to its first block; and 100 names (links to the 16 files)
// browsed one by one with a 1 GiB budget, reporting the peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <filesystem>

#include "DemoCloud.h"
#include "KqDates.h"
#include "KqSystemTools.h"
#include "LasFilePool.h"
#include "QtBenchMain.h"

namespace {

namespace fs = std::filesystem;

// Times the file pool from the request for a file to the notification of its total. The benchmarks
// get paths from sDemoF, turn each into a request record with xFdF, subscribe a counter or flag to
// the pool's notifiers, then make the requests. LoopUntilP runs the event loop until that counter
// or flag shows the work is done. Each pass ends with FreeP while the clock is paused. The data
// folder is found from the running executable, so the working directory does not matter.
fs::path xDataDirF() {
  return fs::read_symlink("/proc/self/exe").parent_path() / "pool_bench_data";
}

// An existing file is reused on its name alone, so a changed point count or seed takes effect only
// once the old file is deleted.
QString sDemoF(const std::string& sName, uint64_t iPoints, uint32_t iSeed) {
  const fs::path x = xDataDirF() / sName;
  if (!fs::exists(x)) {
    fs::create_directories(x.parent_path());
    DemoCloudOptions o;
    o.points = iPoints;
    o.point_format = 3;
    o.compressed = true;
    o.seed = iSeed;
    // Written under a second name in the same folder and then renamed, so an interrupted run
    // leaves no partial file that the next run would take as complete.
    const fs::path xTmp = x.string() + ".tmp.laz";
    if (!write_demo_cloud(xTmp.string(), o)) throw std::runtime_error("demo cloud failed");
    fs::rename(xTmp, x);
  }
  return QString::fromStdString(x.string());
}

// For a symbolic link QFileInfo gives the size and time of the target but the link's own name, so
// the linked names stay distinct.
TFileData xFdF(const QString& sFile) {
  TFileData x;
  const QFileInfo xFi(sFile);
  x.sFnFull = sFile;
  x.sFn = xFi.fileName();
  x.iSize = xFi.size();
  x.xDt = xDateTimeFromQtF(xFi.lastModified());
  return x;
}

// There is no time limit: fDone must become true through the work awaited. The short sleep keeps
// the wait from taking a whole core from the readers.
void LoopUntilP(const std::function<bool()>& fDone) {
  while (!fDone()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(200);
  }
}

QStringList asSixteenF() {
  QStringList as;
  for (int i = 0; i < 16; ++i) as << sDemoF(QStringLiteral("f%1.laz").arg(i).toStdString(), 2000000, 100 + i);
  return as;
}

// All 16 requested at once; iThreads 0 uses every core.
void BM_Read16(benchmark::State& state) {
  const QStringList as = asSixteenF();
  const int iThreads = static_cast<int>(state.range(0));
  QThreadPool& xW = TLasFileLoad::xWorkersF();
  // The worker pool outlives this function. Without restoring the count, the Arg(1) run would
  // leave one thread for the Arg(0) run after it.
  const int iOld = xW.maxThreadCount();
  if (iThreads > 0) xW.setMaxThreadCount(iThreads);
  for (auto _ : state) {
    TLasPool& p = TLasPool::xInstF();
    int iTotals = 0;
    const auto xProc = TKqNotifier<TLasFileLoad*>::xProcF([&](TLasFileLoad* const&) { ++iTotals; });
    xNotiPoolTotal->AddP(xProc);
    for (const QString& s : as) p.PoolAsyncDataGetP(xFdF(s), false, false);
    LoopUntilP([&] { return iTotals == as.size(); });
    state.PauseTiming();
    TLasPool::FreeP();
    state.ResumeTiming();
  }
  xW.setMaxThreadCount(iOld);
  // 16 files of 2 million points make 32 million per pass.
  state.counters["Mpoints/s"] = benchmark::Counter(32.0 * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["threads"] = iThreads > 0 ? iThreads : xW.maxThreadCount();
}
BENCHMARK(BM_Read16)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Read20M(benchmark::State& state) {
  const QString s = sDemoF("big.laz", 20000000, 7);
  double dFirst = 0;
  for (auto _ : state) {
    TLasPool& p = TLasPool::xInstF();
    bool fTotal = false;
    QElapsedTimer t;
    qint64 iFirstNs = -1;
    const auto xTotal = TKqNotifier<TLasFileLoad*>::xProcF([&](TLasFileLoad* const&) { fTotal = true; });
    const auto xBlock = TKqNotifier<TLasFileNotiBlock>::xProcF([&](const TLasFileNotiBlock& x) {
      if (x.iBlock == 0) iFirstNs = t.nsecsElapsed();
    });
    xNotiPoolTotal->AddP(xTotal);
    xNotiPoolBlock->AddP(xBlock);
    t.start();
    p.PoolAsyncDataGetP(xFdF(s), false, false);
    LoopUntilP([&] { return fTotal; });
    // If block 0 was not reported, iFirstNs is still -1 and cannot raise the maximum, which starts
    // at 0.
    dFirst = std::max(dFirst, iFirstNs / 1e9);
    state.PauseTiming();
    TLasPool::FreeP();
    state.ResumeTiming();
  }
  state.counters["Mpoints/s"] = benchmark::Counter(20.0 * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["first_block_s_max"] = dFirst;
}
BENCHMARK(BM_Read20M)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// 100 names browsed one by one under a 1 GiB budget. Run alone for a clean
// peak: --benchmark_filter=BM_Browse100
void BM_Browse100(benchmark::State& state) {
  const QStringList as = asSixteenF();
  const fs::path xLinks = xDataDirF() / "links";
  fs::create_directories(xLinks);
  QStringList asNames;
  for (int i = 0; i < 100; ++i) {
    const fs::path x = xLinks / QStringLiteral("b%1.laz").arg(i).toStdString();
    // The names share files in turn: b0, b16 and b32 all lead to f0.
    if (!fs::exists(x)) fs::create_symlink(as[i % 16].toStdString(), x);
    asNames << QString::fromStdString(x.string());
  }
  for (auto _ : state) {
    TLasPool& p = TLasPool::xInstF();
    p.iMemBudget = int64_t{1} << 30;
    int iTotals = 0;
    const auto xProc = TKqNotifier<TLasFileLoad*>::xProcF([&](TLasFileLoad* const&) { ++iTotals; });
    xNotiPoolTotal->AddP(xProc);
    for (int i = 0; i < asNames.size(); ++i) {
      p.PoolAsyncDataGetP(xFdF(asNames[i]), false, false);
      // Waits for this name's total before the next request, so no two requests overlap.
      LoopUntilP([&] { return iTotals == i + 1; });
    }
    state.PauseTiming();
    TLasPool::FreeP();
    state.ResumeTiming();
  }
  rusage xU{};
  getrusage(RUSAGE_SELF, &xU);
  // Linux gives ru_maxrss in KiB. It is the peak of the whole process and never falls.
  state.counters["peak_rss_MiB"] = xU.ru_maxrss / 1024.0;
  state.counters["budget_MiB"] = 1024;
}
BENCHMARK(BM_Browse100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return iQtBenchMainF<QCoreApplication>(argc, argv, false);
}
