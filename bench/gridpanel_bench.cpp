// The grid panel frame (offscreen) on 1,000,000 rows: one filter keystroke to
// the repainted grid, deleting 10,000 selected rows, and deleting all of
// 100,000 rows; the deletes are rolled back after each run.
#include <benchmark/benchmark.h>

#include <QImage>

#include "KqVclFrAllPnlGrid.h"
#include "KqVclMsg.h"
#include "dataset_bench_db.h"

namespace {

// Joins the benchmark table, a grid panel and an image to paint into, so that a timed step can run
// through to drawn pixels without a screen. One instance serves all benchmarks, so each must hand
// it back with its filter and rows as before. The deletes therefore run inside a transaction that
// is rolled back, which also keeps the row count that the database file is checked against at the
// next start.
struct TBenchPanel {
  TSqlConnection xConn;
  TSqlTable xTb;
  TfrKqAllPnlGrid* fr;
  QImage xImg;
  TBenchPanel() {
    benchdb::TableSetP(xConn, xTb);
    fr = xKqCreateF<TfrKqAllPnlGrid>(nullptr);
    fr->resize(1000, 700);
    fr->ds->SetDataSet(&xTb);
    fr->ShowP();
    xImg = QImage(fr->size(), QImage::Format_ARGB32_Premultiplied);
  }
  void PaintP() { fr->render(&xImg); }
};

TBenchPanel& xPanelF() {
  static TBenchPanel x;
  return x;
}

void BM_FilterKeystrokeToPaintedGrid(benchmark::State& state) {
  TBenchPanel& p = xPanelF();
  for (auto _ : state) {
    p.fr->edFilter->setText(QStringLiteral("lübeck"));
    p.PaintP();
    state.PauseTiming();
    p.fr->edFilter->clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FilterKeystrokeToPaintedGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeleteMulti10000(benchmark::State& state) {
  TBenchPanel& p = xPanelF();
  for (auto _ : state) {
    state.PauseTiming();
    p.xConn.StartTransaction();
    p.fr->dgd->clearSelection();
    // Rows 2000 to 11999 inclusive are 10,000. Only column 0 is named; the Rows flag widens the
    // selection to whole rows.
    p.fr->dgd->selectionModel()->select(
        QItemSelection(p.fr->dgd->xModelF()->index(2000, 0), p.fr->dgd->xModelF()->index(11999, 0)),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    state.ResumeTiming();
    p.fr->DeleteMultiP();
    state.PauseTiming();
    p.xConn.Rollback();
    // The rollback works on the connection, so the table is refreshed to show the restored rows
    // before the next round.
    p.xTb.Refresh();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteMulti10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeleteAll100000(benchmark::State& state) {
  TBenchPanel& p = xPanelF();
  p.xTb.SetFiltered(false);
  for (auto _ : state) {
    state.PauseTiming();
    p.xConn.StartTransaction();
    // The first field is the Id, which runs from 1 without gaps, so the filter leaves exactly
    // 100,000 rows and the loop below ends once they are gone.
    p.xTb.OnFilterRecord = [](TDataSet* d, bool& f) { f = d->Fields(0)->AsLargeInt() <= 100000; };
    p.xTb.SetFiltered(true);
    state.ResumeTiming();
    // Keeps the controls from following each single delete; the grid catches up once, in
    // EnableControls and the painting after it.
    p.xTb.DisableControls();
    while (!p.xTb.IsEmpty()) p.xTb.Delete();
    p.xTb.EnableControls();
    p.PaintP();
    state.PauseTiming();
    p.xConn.Rollback();
    p.xTb.SetFiltered(false);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteAll100000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return benchdb::iBenchMainF(argc, argv); }
