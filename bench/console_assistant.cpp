// Every keystroke rebuilds and ranks the assistant's list: for a tool of
// 2,000 arguments and for a parameter with 100 history values this must stay
// under 5 ms.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "LasConsolePopupModel.h"
#include "ListLri.h"
#include "console_catalogue.h"
#include "QtBenchMain.h"

namespace {

constexpr int iArgCount = 2000;
constexpr int iHistCount = 100;

// The sample catalogue with one more tool, "bigtool", of 2,000 arguments.
struct TBenchAssist {
  TBenchCatalogue xCat;
  TdmArgumentCache* xCache = xCat.xCache.get();
  TLriStringLines xLines;
  std::unique_ptr<TListLri> xList;
  TLcpModel xModel;

  TBenchAssist() {
    auto xTool = std::make_shared<TDataBrekkan>();
    xTool->sBrekkan = QStringLiteral("bigtool");
    xTool->sDesc = QStringLiteral("a tool of many arguments");
    for (int i = 0; i < iArgCount; ++i) {
      auto xArg = std::make_shared<TArgument>();
      xArg->iId = 100000 + i;
      xArg->sName = QStringLiteral("arg_%1_%2").arg(i % 7 ? "keep" : "drop").arg(i, 4, 10, QChar(u'0'));
      xArg->sDesc = QStringLiteral("argument number %1 of the big tool [value]").arg(i);
      xArg->iParamCount = 1;
      xArg->sParamSample = QStringLiteral("250");
      xArg->xSlAGroup = QStringList{QStringLiteral("tool")};
      TArgumentOfBrekkan xAob;
      xAob.iArgumentId = xArg->iId;
      xAob.iArgumentIdx = int(xCache->xAc.size());
      xCache->xAc.append(xArg);
      xTool->xAol.append(xAob);
    }
    xCache->xDataBrekkan.append(xTool);
    QStringList xHist;
    for (int i = 0; i < iHistCount; ++i) xHist.append(QString::number(i * 37));
    xModel.xCtx.xCache = xCache;
    xModel.xCtx.fHistUpdateDone = true;
    xModel.xCtx.xSlArgHist = {QStringLiteral("other0=1;2;3"), QStringLiteral("arg_keep_00100=") + xHist.join(u';')};
    // The commands typed, one keystroke apart, each its own item.
    xLines.xSl = {QStringLiteral("bigtool -arg_keep_01"), QString(), QStringLiteral("bigtool -arg_keep_012"),
                  QString(), QStringLiteral("bigtool -arg_keep_0010 3"), QString(),
                  QStringLiteral("bigtool -arg_keep_0010 37"), QString(), QStringLiteral("bigtool -")};
    xList = std::make_unique<TListLri>(&xLines, xCache);
    xList->MatchFullP();
  }
  ~TBenchAssist() { xList.reset(); }
  // The token at the end of line iLine.
  TLriToken xTokenF(int iLine) {
    TLasRunItem* x = nullptr;
    xList->fLasRunItemOfLineF(iLine, x);
    return x->xLriTokenF(int(xLines.xSl.at(iLine).size()), iLine);
  }
};

TBenchAssist& xAssistF() {
  static TBenchAssist x;
  return x;
}

// One keystroke: the token at the end of line iLine1, then of iLine2 (one
// letter more), the list built and ranked each time. Lines 0 and 2 type an
// argument of the 2,000; lines 4 and 6 a value with 100 history values.
void BM_Keystroke(benchmark::State& state, int iLine1, int iLine2) {
  TBenchAssist& b = xAssistF();
  const TLriToken t1 = b.xTokenF(iLine1);
  const TLriToken t2 = b.xTokenF(iLine2);
  int n = 0;
  for (auto _ : state) {
    const TLriToken& t = n++ % 2 ? t2 : t1;
    benchmark::DoNotOptimize(b.xModel.fPrepareF(t, t.iLen));
  }
  state.counters["entries"] = double(b.xModel.xCpList.size());
}
BENCHMARK_CAPTURE(BM_Keystroke, arguments, 0, 2)
    ->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Keystroke, history, 4, 6)
    ->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);

// A letter typed into the filter of the 2,000 arguments.
void BM_FilterKeystroke(benchmark::State& state) {
  TBenchAssist& b = xAssistF();
  b.xModel.fPrepareF(b.xTokenF(8), 1);
  int n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(b.xModel.fFilterSetF(n++ % 2 ? QStringLiteral("num") : QStringLiteral("numb")));
  state.counters["entries"] = double(b.xModel.xCpList.size());
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return iQtBenchMainF<QApplication>(argc, argv, true);
}
