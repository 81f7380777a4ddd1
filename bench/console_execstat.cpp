// Run statistics: F5 on 30 tool lines writes a row at each run's start and
// completes it at the run's end, on the GUI thread. Measured: the time the
// thread spends on one start and its end, and on a batch of 30, on the user
// database as the program opens it (write-ahead log, arg 1) and with full
// synchronous commits in a rollback journal (arg 0, as before). Target: a
// batch's starts or ends hold the window well under 100 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "ConsoleExecStat.h"
#include "DataUser.h"
#include "KqConsoleWrap.h"
#include "ListLri.h"
#include "QtBenchMain.h"
#include "console_catalogue.h"

namespace {

constexpr int iBatch = 30;

struct TBenchExecStat {
  TBenchCatalogue xCat;
  QTemporaryDir xDir;
  std::unique_ptr<TdmUser> xDm;
  std::unique_ptr<TConsoleExecStat> xEs;
  TLriStringLines xLines;
  std::unique_ptr<TListLri> xList;
  std::vector<std::unique_ptr<TConsoleTask>> xTasks;

  explicit TBenchExecStat(bool fWriteAhead) {
    const QString sDb = xDir.filePath(QStringLiteral("tavenor.db3"));
    TdmUser::xDbFileF = [sDb] { return sDb; };
    xDm = std::make_unique<TdmUser>();
    xDm->tmDbInit->stop();
    xDm->ZConnection1->SetWriteAhead(fWriteAhead);
    xDm->InitP();
    xEs = std::make_unique<TConsoleExecStat>(xDm.get());
    xEs->xFolderF = [this] { return xDir.path(); };
    for (int i = 0; i < iBatch; ++i)
      xLines.xSl.append(QStringLiteral("quistal -i tile%1.laz -o out%1.laz -keep_class 2 6").arg(i));
    xList = std::make_unique<TListLri>(&xLines, xCat.xCache.get());
    xList->MatchFullP();
    for (int i = 0; i < iBatch; ++i) {
      auto x = std::make_unique<TConsoleTask>();
      x->SetCommand(xLines.xSl.at(i));
      xTasks.push_back(std::move(x));
    }
  }
  ~TBenchExecStat() {
    xEs.reset();
    xDm.reset();
    TdmUser::xDbFileF = nullptr;
  }
  TLasRunItem* xItemF(int i) {
    TLasRunItem* x = nullptr;
    xList->fLasRunItemOfLineF(i, x);
    return x;
  }
};

// One batch: 30 starts, then 30 ends, as F5 on 30 lines that run side by side.
void BM_Batch(benchmark::State& state) {
  TBenchExecStat x(state.range(0) != 0);
  for (auto _ : state) {
    for (int i = 0; i < iBatch; ++i) x.xEs->ExecStatInsertP(x.xTasks[size_t(i)].get(), x.xItemF(i));
    for (int i = 0; i < iBatch; ++i) x.xEs->ExecStatDoneP(x.xTasks[size_t(i)].get(), x.xItemF(i));
  }
  // Seconds per run (its start and its end).
  state.counters["s_per_run"] = benchmark::Counter(double(iBatch), benchmark::Counter::kIsIterationInvariantRate |
                                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_Batch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return iQtBenchMainF<QApplication>(argc, argv, true);
}
