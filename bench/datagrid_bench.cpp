// The data grid (offscreen) on 1,000,000 rows: opening with the first screen
// painted, Ctrl+End, PageDown, a title-click sort, select all, copying 10,000
// selected rows, optimal column widths and one incremental-search key.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include "KqVclGridDb.h"
#include "KqVclSearchInc.h"
#include "dataset_bench_db.h"

namespace {

// Paints the whole grid (headers, cells) into an image of its size.
void PaintP(QWidget& x) {
  // The image is static so that repeated paints reuse its memory; it is made anew only when the
  // widget's size differs from the last one painted.
  static QImage xImg;
  if (xImg.size() != x.size()) xImg = QImage(x.size(), QImage::Format_ARGB32_Premultiplied);
  x.render(&xImg);
}

// The member order matters: members are destroyed in reverse, so the grid goes before the data
// source, table and connection it was built on.
struct TBenchGrid {
  TSqlConnection xConn;
  TSqlTable xTb;
  TDataSource xDs;
  TKqVclGridDb xGrid;
  TBenchGrid() {
    benchdb::TableSetP(xConn, xTb);
    xDs.SetDataSet(&xTb);
    xGrid.SetOptions({dgIndicator, dgTitles, dgMultiSelect, dgColumnResize});
    xGrid.resize(1000, 700);
    xGrid.SetDataSource(&xDs);
    xTb.Open();
    xGrid.show();
    PaintP(xGrid);
  }
  // sendEvent delivers the key directly and returns once the grid has handled it, so no event loop
  // has to run before the paint that follows.
  void KeyP(int iKey, Qt::KeyboardModifiers eMod = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, iKey, eMod);
    QCoreApplication::sendEvent(&xGrid, &e);
  }
};

// Built on the first call, which the benchmarks make ahead of their timed loops. All later ones
// get the same grid, so what one leaves behind (order, selection, current row) meets the next.
TBenchGrid& xGridF() {
  static TBenchGrid x;
  return x;
}

// Everything is local to the loop body, so each iteration times the teardown as well as the
// opening.
void BM_OpenAndPaintFirstScreen(benchmark::State& state) {
  for (auto _ : state) {
    TSqlConnection xConn;
    TSqlTable xTb;
    benchdb::TableSetP(xConn, xTb);
    TDataSource xDs;
    xDs.SetDataSet(&xTb);
    TKqVclGridDb xGrid;
    xGrid.resize(1000, 700);
    xGrid.SetDataSource(&xDs);
    xTb.Open();
    xGrid.show();
    PaintP(xGrid);
  }
}
BENCHMARK(BM_OpenAndPaintFirstScreen)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_CtrlEndAndPaint(benchmark::State& state) {
  TBenchGrid& g = xGridF();
  for (auto _ : state) {
    // Untimed return to the first row, so that each iteration times the whole jump and not a key
    // pressed at the end already.
    state.PauseTiming();
    g.xTb.First();
    PaintP(g.xGrid);
    state.ResumeTiming();
    g.KeyP(Qt::Key_End, Qt::ControlModifier);
    PaintP(g.xGrid);
  }
}
BENCHMARK(BM_CtrlEndAndPaint)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_PageDownRepaint(benchmark::State& state) {
  TBenchGrid& g = xGridF();
  // Set once before the loop: each PageDown goes on from where the last one stopped, far from both
  // ends at the start.
  g.xTb.SetRecNo(300000);
  for (auto _ : state) {
    g.KeyP(Qt::Key_PageDown);
    PaintP(g.xGrid);
  }
}
BENCHMARK(BM_PageDownRepaint)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_TitleClickSortAndPaint(benchmark::State& state) {
  TBenchGrid& g = xGridF();
  for (auto _ : state) {
    g.xGrid.fTitleClickFlag = true;
    g.xGrid.TitleClickP(1);
    PaintP(g.xGrid);
  }
  // After the loop, so untimed; the table is shared and would otherwise keep the order of the last
  // click.
  g.xTb.SortByP("", true);
}
BENCHMARK(BM_TitleClickSortAndPaint)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SelectAll(benchmark::State& state) {
  TBenchGrid& g = xGridF();
  for (auto _ : state) {
    g.xGrid.SelectAllP();
    // Clearing is left out of the time, and each SelectAllP starts with nothing selected.
    state.PauseTiming();
    g.xGrid.clearSelection();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_Copy10000SelectedRows(benchmark::State& state) {
  TBenchGrid& g = xGridF();
  g.xGrid.clearSelection();
  // Both ends count: rows 1000 to 10999 are 10,000 rows, columns 0 to 6. The selection is made
  // once and copied in each iteration.
  g.xGrid.selectionModel()->select(
      QItemSelection(g.xGrid.xModelF()->index(1000, 0), g.xGrid.xModelF()->index(10999, 6)),
      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  for (auto _ : state) g.xGrid.ClipboardCopySelectedP();
  g.xGrid.clearSelection();
}
BENCHMARK(BM_Copy10000SelectedRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ColWidthOptimal(benchmark::State& state) {
  TBenchGrid& g = xGridF();
  for (auto _ : state) g.xGrid.ColWidthOptimalP(true);
}
BENCHMARK(BM_ColWidthOptimal)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_IncrementalSearchKey(benchmark::State& state) {
  TBenchGrid& g = xGridF();
  for (auto _ : state) {
    state.PauseTiming();
    g.xTb.First();
    // Character 8 is a backspace. One is sent untimed for each timed w, after the cursor has gone
    // back to the first row.
    TfmSearchIncView::fExecuteF(&g.xGrid, &g.xTb, "Name", QChar(8), {});
    state.ResumeTiming();
    TfmSearchIncView::fExecuteF(&g.xGrid, &g.xTb, "Name", u'w', {});
  }
}
BENCHMARK(BM_IncrementalSearchKey)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return benchdb::iBenchMainF(argc, argv); }
