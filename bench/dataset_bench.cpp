// The dataset layer on 1,000,000 rows of seven columns: opening with the
// first screen, jumping to the last and to random screens, a partial Locate
// and a re-sort on an unindexed text column, the free-text filter, 10,000
// deletes in one transaction, the memory beyond SQLite's cache, and a table
// view painting and scrolling to the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <random>

#include "KqDb.h"
#include "dataset_bench_db.h"

namespace {

// Rows read per screen; with the table's seven columns that makes 280 texts.
constexpr int iScreen = 40;

// Gives the benchmarks a public call to RowForgetP. They make it while the timing is paused, so
// that a timed screen does not profit from rows an earlier iteration read.
class TBenchTable : public TSqlTable {
 public:
  void CacheDropP() { RowForgetP(iBookmarkNone); }
};

// The rows a grid shows, read as texts.
void ScreenReadP(TDataSet& x, int iFirst) {
  // Stops at the table's end: from row 999,990 of 1,000,000 only ten rows are read. DoNotOptimize
  // keeps the compiler from dropping texts nobody uses.
  for (int r = iFirst; r < iFirst + iScreen && r < x.iRowCountF(); ++r)
    for (int c = 0; c < x.FieldCount(); ++c) benchmark::DoNotOptimize(x.sRowTextF(r, c, true));
}

struct TBenchDb {
  TSqlConnection xConn;
  TBenchTable xTb;
  TBenchDb() {
    benchdb::TableSetP(xConn, xTb);
    xTb.Open();
  }
};

// One open table for most benchmarks here, made on the first call. Whoever sorts, filters or
// deletes has to undo it, or the next benchmark measures a different table.
TBenchDb& xDbF() {
  static TBenchDb x;
  return x;
}

void BM_OpenFirstScreen(benchmark::State& state) {
  for (auto _ : state) {
    TSqlConnection xConn;
    TSqlTable xTb;
    benchdb::TableSetP(xConn, xTb);
    xTb.Open();
    ScreenReadP(xTb, 0);
  }
}
BENCHMARK(BM_OpenFirstScreen)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_LastScreen(benchmark::State& state) {
  TBenchDb& x = xDbF();
  for (auto _ : state) {
    state.PauseTiming();
    // Moving to the first row and dropping the rows are both untimed, so Last has the full way to
    // go each time.
    x.xTb.First();
    x.xTb.CacheDropP();
    state.ResumeTiming();
    x.xTb.Last();
    ScreenReadP(x.xTb, x.xTb.RecordCount() - iScreen);
  }
}
BENCHMARK(BM_LastScreen)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_RandomScreen(benchmark::State& state) {
  TBenchDb& x = xDbF();
  // A fixed seed gives the same sequence of rows in each run, which keeps results comparable.
  std::mt19937 xRnd(5);
  for (auto _ : state) {
    state.PauseTiming();
    x.xTb.CacheDropP();
    // The modulus leaves room for a full screen: with 1,000,000 rows the highest start is 999,959,
    // whose screen ends at row 999,998.
    const int iRow = static_cast<int>(xRnd() % (benchdb::iRows - iScreen));
    state.ResumeTiming();
    // Record numbers count from 1 and ScreenReadP's rows from 0, so row 0 is record 1.
    x.xTb.SetRecNo(iRow + 1);
    ScreenReadP(x.xTb, iRow);
  }
}
BENCHMARK(BM_RandomScreen)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_LocatePartialUnindexed(benchmark::State& state) {
  TBenchDb& x = xDbF();
  for (auto _ : state) {
    state.PauseTiming();
    x.xTb.First();
    state.ResumeTiming();
    // The second spelling is tried only if the first finds nothing; the time then covers both
    // searches.
    if (!x.xTb.Locate("Name", QStringLiteral("ZÄNDER 99999"), {loCaseInsensitive, loPartialKey}))
      x.xTb.Locate("Name", QStringLiteral("zander 99999"), {loCaseInsensitive, loPartialKey});
    benchmark::DoNotOptimize(x.xTb.RecNo());
  }
}
BENCHMARK(BM_LocatePartialUnindexed)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ResortUnindexedText(benchmark::State& state) {
  TBenchDb& x = xDbF();
  // The direction flips after each sort, so the four iterations go up, down, up, down and none
  // asks for the order already there.
  bool fAsc = true;
  for (auto _ : state) {
    x.xTb.SortByP("Name", fAsc);
    fAsc = !fAsc;
  }
  x.xTb.SortByP("", true);
}
BENCHMARK(BM_ResortUnindexedText)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_FreeTextFilter(benchmark::State& state) {
  TBenchDb& x = xDbF();
  for (auto _ : state) {
    DataSetTextFilterP(&x.xTb, QStringLiteral("lübeck"));
    // Counting the hits and taking the filter off are untimed; the next iteration filters the
    // whole table again.
    state.PauseTiming();
    state.counters["rows"] = x.xTb.RecordCount();
    DataSetTextFilterP(&x.xTb, QString());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FreeTextFilter)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Delete10000InOneTransaction(benchmark::State& state) {
  TBenchDb& x = xDbF();
  for (auto _ : state) {
    state.PauseTiming();
    x.xTb.SetRecNo(400000);
    x.xConn.StartTransaction();
    state.ResumeTiming();
    for (int i = 0; i < 10000; ++i) x.xTb.Delete();
    state.PauseTiming();
    // The rollback brings the 10,000 rows back, and Refresh makes the dataset read them again.
    // Without it three iterations would take 30,000 rows from the shared table.
    x.xConn.Rollback();
    x.xTb.Refresh();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Delete10000InOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);

// Memory the layer holds for an open, walked, sorted table beyond SQLite's own.
void BM_MemoryBeyondSqliteCache(benchmark::State& state) {
  // Both baselines are taken before the loop opens a table of its own; the shared one would bring
  // in memory from earlier benchmarks.
  const long iBefore = benchdb::iRssKbF();
  const sqlite3_int64 iSqliteBefore = sqlite3_memory_used();
  for (auto _ : state) {
    TBenchDb x;
    x.xTb.Last();
    // The 200 screens are spread over the table: they start at rows 0, 4999, 9998 and so on up to
    // 994,801.
    for (int i = 0; i < 200; ++i) ScreenReadP(x.xTb, i * 4999);
    x.xTb.SortByP("Name", true);
    // Growth of the process less growth of SQLite, both in MB: 51,200 KB more resident memory with
    // 30 MB more in SQLite gives 50 - 30 = 20.
    const double dMb =
        (benchdb::iRssKbF() - iBefore) / 1024.0 - (sqlite3_memory_used() - iSqliteBefore) / 1048576.0;
    state.counters["MB_beyond_sqlite"] = dMb;
    state.counters["MB_sqlite"] = (sqlite3_memory_used() - iSqliteBefore) / 1048576.0;
  }
}
BENCHMARK(BM_MemoryBeyondSqliteCache)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TableViewPaintAndScrollToEnd(benchmark::State& state) {
  TBenchDb& x = xDbF();
  TDataSetModel xModel(&x.xTb);
  QTableView xView;
  xView.setModel(&xModel);
  xView.resize(1000, 700);
  xView.show();
  for (auto _ : state) {
    state.PauseTiming();
    xView.scrollToTop();
    x.xTb.CacheDropP();
    state.ResumeTiming();
    // grab paints the view into a pixmap at once, without waiting for the event loop.
    benchmark::DoNotOptimize(xView.grab());
    xView.scrollToBottom();
    benchmark::DoNotOptimize(xView.grab());
  }
  // 1 if the last scroll really reached the end, otherwise 0.
  state.counters["at_end"] = xView.verticalScrollBar()->value() == xView.verticalScrollBar()->maximum();
}
BENCHMARK(BM_TableViewPaintAndScrollToEnd)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) { return benchdb::iBenchMainF(argc, argv); }
