// A keystroke must re-tokenize in under 1 ms and a full matching pass over
// 5,000 lines must stay under 50 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include "ListLri.h"
#include "console_catalogue.h"
#include "QtBenchMain.h"

namespace {

// Times the re-matching that an edit sets off in a console of 5,000 lines. One shared console,
// built and fully matched on first use, serves both benchmarks: each changes the line list
// directly, then calls EditChangedP with the line touched. Both put the text back at the end, so
// later repetitions start from the same lines.
struct TBenchConsole {
  TBenchCatalogue xCat;
  TLriStringLines xLines;
  std::unique_ptr<TListLri> xList;

  TBenchConsole() {
    static const char* const asLines[] = {"quistal -i in%1.laz -o out%1.laz -compressed 1 -v",
                                          "dunmere -i out%1.laz -keep_class 6 -drop_class 2 7 ^",
                                          "  -odir tiles%1 -cores 4", "# step %1", "ls -l tiles%1", "",
                                          "quistor -i \"a %1.laz\" -utm 32U -sp83 CO_S", "set N%1=x%1"};
    for (int i = 0; i < 5000; ++i) xLines.xSl.append(QString::fromLatin1(asLines[i % 8]).arg(i));
    xList = std::make_unique<TListLri>(&xLines, xCat.xCache.get());
    xList->MatchFullP();
  }
  ~TBenchConsole() { xList.reset(); }
};

TBenchConsole& xConsoleF() {
  static TBenchConsole x;
  return x;
}

void BM_Keystroke(benchmark::State& state) {
  TBenchConsole& c = xConsoleF();
  // 2496 is a multiple of 8, so this line comes from the first template, the quistal one.
  const int iLine = 2496;  // a tool line in the middle
  const QString sBase = c.xLines.xSl[iLine];
  int n = 0;
  for (auto _ : state) {
    // The line ends in -v and -vx by turns, so from the second pass on each call meets changed
    // text.
    c.xLines.xSl[iLine] = sBase + QString(n++ % 2 ? "x" : "");
    c.xList->EditChangedP(iLine);
  }
  c.xLines.xSl[iLine] = sBase;
  c.xList->EditChangedP(iLine);
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FullPass(benchmark::State& state) {
  TBenchConsole& c = xConsoleF();
  bool fInserted = false;
  for (auto _ : state) {
    // Enter in the middle, then the line removed again: each a full pass.
    if (fInserted) c.xLines.xSl.removeAt(2500);
    else c.xLines.xSl.insert(2500, QStringLiteral("ls"));
    fInserted = !fInserted;
    c.xList->EditChangedP(2500);
  }
  // After an odd number of passes the extra ls is still there; removing it brings the list back to
  // 5,000 lines before the items are counted.
  if (fInserted) {
    c.xLines.xSl.removeAt(2500);
    c.xList->EditChangedP(2500);
  }
  state.counters["items"] = double(c.xList->size());
}
BENCHMARK(BM_FullPass)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return iQtBenchMainF<QApplication>(argc, argv, true);
}
