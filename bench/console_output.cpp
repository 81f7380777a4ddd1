// Console output throughput: a stand-in tool prints 50 MB (1,000,000 CR LF
// lines) flat out into a result pane on screen (offscreen platform). Targets:
// the pane holds every line and saves them exactly, within 30 s, while no
// turn of the event loop takes over 100 ms (a 10 ms probe timer) and the
// resident memory stays under 600 MB. Second: two 10,000-line panes with 5 %
// differing lines compare in place in under 1 s. Third: one line of 5, 10,
// 20 and 50 MB without a line break: the time per MB stays the same, no turn
// of the event loop takes over 100 ms.
//
// The stand-in is this program: "console_output --print N" writes N lines,
// "--print-line N" one line of N MB.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "KqConsoleWrap.h"
#include "KqVclTextEditor.h"
#include "LasConsoleRes.h"
#include "ListLri.h"
#include "console_catalogue.h"

namespace {

constexpr int iLines = 1000000;

// 48 characters and CR LF: 50 bytes a line.
QByteArray xLineF(int i) {
  char s[64];
  std::snprintf(s, sizeof s, "point block %07d read: x=%06d y=%06d ok....\r\n", i, (i * 7) % 1000000,
                (i * 13) % 1000000);
  return QByteArray(s);
}

// N MB of "x" without a line break, then CR LF.
int StandInPrintLineP(int iMb) {
  const QByteArray x(1 << 20, 'x');
  for (int i = 0; i < iMb; ++i) std::fwrite(x.constData(), 1, static_cast<size_t>(x.size()), stdout);
  std::fputs("\r\n", stdout);
  std::fflush(stdout);
  return 0;
}

int StandInPrintP(int n) {
  QByteArray x;
  for (int i = 0; i < n; ++i) {
    x += xLineF(i);
    if (x.size() >= (1 << 16)) {
      std::fwrite(x.constData(), 1, static_cast<size_t>(x.size()), stdout);
      x.clear();
    }
  }
  std::fwrite(x.constData(), 1, static_cast<size_t>(x.size()), stdout);
  std::fflush(stdout);
  return 0;
}

// The processor time of this thread in ms.
double dThreadCpuMsF() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The peak resident memory of this process in MiB.
double dPeakRssMbF() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& s : f.readAll().split('\n'))
    if (s.startsWith("VmHWM:")) return s.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return -1;
}

// Console items so that the panes judge what they see.
struct TBenchItems {
  TBenchCatalogue xCat;
  TLriStringLines xLines;
  std::unique_ptr<TListLri> xList;
  TBenchItems() {
    xLines.xSl = {"quistal -i a.laz", "quistal -i b.laz"};
    xList = std::make_unique<TListLri>(&xLines, xCat.xCache.get());
    xList->MatchFullP();
  }
  ~TBenchItems() { xList.reset(); }
  TLasRunItem* xItemF(int i) {
    TLasRunItem* x = nullptr;
    xList->fLasRunItemOfLineF(i, x);
    return x;
  }
};

TBenchItems& xItemsF() {
  static TBenchItems x;
  return x;
}

TfrLasConsoleRes* xPaneF(QWidget* xOwner, TLasRunItem* xLri) {
  auto* x = new TfrLasConsoleRes(xOwner, xLri);
  x->AfterConstruction();
  return x;
}

// What a run into a pane took: its time, the longest gap between two 10 ms
// ticks of a probe timer, the gaps over 100 ms, and the most processor time
// this thread spent within one gap (the rest of a long gap is the machine's
// other work).
struct TRunFigures {
  double dSec = 0;
  double dCpuMs = 0;  // this thread's processor time until the pane took all
  qint64 iGapMax = 0;
  int iGapsOver = 0;
  double dCpuGapMax = 0;
};

// Runs this program with the arguments, its output into the pane, until the
// pane took all of it; then the finished pane is scrolled to its top and its
// end while the probe goes on.
TRunFigures RunIntoPaneF(TfrLasConsoleRes* xPane, const QString& sArgs) {
  TConsoleTask xTask;
  xTask.xTimeoutIdle = xTask.xTimeoutTotal = 0;
  xTask.PrepareP({}, [xPane](TConsoleTask*) { xPane->ConsoleDoneP(); }, {},
                 [xPane](TConsoleTask* t, const QString& s) { xPane->TxtAddOutP(t, s); },
                 [xPane](TConsoleTask* t, const QString& s) { xPane->TxtAddErrP(t, s); });
  xTask.SetCommand(QCoreApplication::applicationFilePath() + u' ' + sArgs);
  TRunFigures r;
  QElapsedTimer xProbe;
  double dCpuRef = dThreadCpuMsF();
  QTimer xTm;
  xTm.setTimerType(Qt::PreciseTimer);
  QObject::connect(&xTm, &QTimer::timeout, [&] {
    const qint64 iGap = xProbe.restart();
    const double dCpu = dThreadCpuMsF();
    r.iGapMax = std::max(r.iGapMax, iGap);
    r.iGapsOver += iGap > 110 ? 1 : 0;
    r.dCpuGapMax = std::max(r.dCpuGapMax, dCpu - dCpuRef);
    dCpuRef = dCpu;
  });
  QElapsedTimer xRun;
  const double dCpuStart = dThreadCpuMsF();
  xRun.start();
  xProbe.start();
  xTm.start(10);
  xTask.RunP();
  while (xTask.eConsoleTaskState != ctsDone || xPane->fAppendPendingF())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  r.dSec = xRun.nsecsElapsed() / 1e9;
  r.dCpuMs = dThreadCpuMsF() - dCpuStart;
  // The finished pane is highlighted where it is seen: at the top and at the end.
  QElapsedTimer xAfter;
  xAfter.start();
  bool fEnd = false;
  while (xAfter.elapsed() < 400) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    if (!fEnd && xAfter.elapsed() > 200) {
      fEnd = true;
      xPane->textRes->TopLineSetP(xPane->iLineCountF());
    }
  }
  return r;
}

// A pane on screen for the item, in a window of its own.
struct TPaneOnScreen {
  QWidget xWindow;
  TfrLasConsoleRes* xPane;
  explicit TPaneOnScreen(TLasRunItem* xLri) {
    xWindow.resize(900, 500);
    xLri->eLrirRes = lrirOk;
    xPane = xPaneF(&xWindow, xLri);
    xPane->resize(900, 500);
    xWindow.show();
    QCoreApplication::processEvents();
  }
};

void BM_OutputFlatOut(benchmark::State& state) {
  const QByteArray xExpectedHash = [] {
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (int i = 0; i < iLines; ++i) h.addData(xLineF(i).chopped(2) + '\n');
    h.addData("\n");  // the empty line after the last CR LF
    return h.result();
  }();
  double dSecMax = 0, dStallMax = 0, dStallCpuMax = 0;
  int iStallsOver = 0;
  bool fWhole = true;
  for (auto _ : state) {
    TLasRunItem* xLri = xItemsF().xItemF(0);
    TPaneOnScreen x(xLri);
    TfrLasConsoleRes* xPane = x.xPane;
    const TRunFigures r = RunIntoPaneF(xPane, QStringLiteral("--print ") + QString::number(iLines));
    state.PauseTiming();
    dSecMax = std::max(dSecMax, r.dSec);
    dStallMax = std::max(dStallMax, static_cast<double>(r.iGapMax));
    dStallCpuMax = std::max(dStallCpuMax, r.dCpuGapMax);
    iStallsOver = std::max(iStallsOver, r.iGapsOver);
    // Whole: every line, and the saved file equal to what the tool printed.
    QTemporaryDir xDir;
    const QString sFn = xDir.filePath("out.txt");
    QFile f(sFn);
    fWhole = fWhole && xPane->iLineCountF() == iLines + 1 && xPane->iLinesDroppedF() == 0 &&
             xPane->fSaveToFileF(sFn) && f.open(QIODevice::ReadOnly) &&
             QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1) == xExpectedHash &&
             xLri->eLrirRes == lrirOk;
    delete xPane;
    state.ResumeTiming();
  }
  state.counters["seconds_max"] = dSecMax;
  state.counters["stall_max_ms"] = dStallMax - 10;
  state.counters["stall_cpu_max_ms"] = dStallCpuMax;
  state.counters["stalls_over_100ms"] = iStallsOver;
  state.counters["peak_rss_mb"] = dPeakRssMbF();
  state.counters["whole"] = fWhole ? 1 : 0;
  state.counters["MB_per_s"] = 50.0 / dSecMax;
}
BENCHMARK(BM_OutputFlatOut)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

// One line of N MB without a line break, then CR LF: the pane shows the
// line cut with a mark, and its time grows with N, not with N squared.
void BM_OutputOneLongLine(benchmark::State& state) {
  const int iMb = static_cast<int>(state.range(0));
  double dSecMax = 0, dCpuMax = 0, dStallMax = 0, dStallCpuMax = 0;
  int iStallsOver = 0;
  bool fWhole = true;
  for (auto _ : state) {
    TPaneOnScreen x(xItemsF().xItemF(0));
    const TRunFigures r = RunIntoPaneF(x.xPane, QStringLiteral("--print-line ") + QString::number(iMb));
    state.PauseTiming();
    dSecMax = std::max(dSecMax, r.dSec);
    dCpuMax = std::max(dCpuMax, r.dCpuMs);
    dStallMax = std::max(dStallMax, static_cast<double>(r.iGapMax));
    dStallCpuMax = std::max(dStallCpuMax, r.dCpuGapMax);
    iStallsOver = std::max(iStallsOver, r.iGapsOver);
    fWhole = fWhole && x.xPane->iLineCountF() == 2 &&
             x.xPane->textRes->LineText(0).startsWith(QString(x.xPane->iLineLenMax, u'x') + u' ');
    delete x.xPane;
    state.ResumeTiming();
  }
  state.counters["seconds_max"] = dSecMax;
  // the window's share: processor time of the GUI thread (the clock time
  // also holds the tool's own pace and the wait for its end)
  state.counters["gui_cpu_ms"] = dCpuMax;
  state.counters["gui_cpu_ms_per_MB"] = dCpuMax / iMb;
  state.counters["stall_max_ms"] = dStallMax - 10;
  state.counters["stall_cpu_max_ms"] = dStallCpuMax;
  state.counters["stalls_over_100ms"] = iStallsOver;
  state.counters["cut_line_shown"] = fWhole ? 1 : 0;
}
BENCHMARK(BM_OutputOneLongLine)->Arg(5)->Arg(10)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

// Two panes of 10,000 lines, every twentieth line differing.
void BM_CompareTwoPanes(benchmark::State& state) {
  QWidget xWindow;
  xWindow.resize(1200, 500);
  QList<TfrLasConsoleRes*> xPanes;
  for (int p = 0; p < 2; ++p) {
    TfrLasConsoleRes* x = xPaneF(&xWindow, xItemsF().xItemF(p));
    x->setGeometry(p * 600, 0, 600, 500);
    x->xPanesF = [&xPanes] { return xPanes; };
    QString s;
    for (int i = 0; i < 10000; ++i)
      s += (p == 1 && i % 20 == 7 ? QStringLiteral("tile %1 points %2 other value %3\r\n")
                                  : QStringLiteral("tile %1 points %2 class 2 done %3\r\n"))
               .arg(i)
               .arg(i * 37 % 100000)
               .arg(i % 17);
    x->TxtAddOutP(nullptr, s);
    while (x->fAppendPendingF()) QCoreApplication::processEvents();
    x->ConsoleDoneP();
    x->SetCompareEnabled(true);
    xPanes.append(x);
  }
  xWindow.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    xPanes[0]->ResCompareP(true);  // both panes: states, colours, repaint
    QCoreApplication::processEvents();
    state.PauseTiming();
    xPanes[0]->ResCompareP(false);
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  int iDiff = 0;
  xPanes[0]->ResCompareP(true);
  for (const TCompLine& c : xPanes[1]->listLineCompState) iDiff += c.eCs == csDiff ? 1 : 0;
  state.counters["lines_differing"] = iDiff;
}
BENCHMARK(BM_CompareTwoPanes)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--print") == 0) return StandInPrintP(std::atoi(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "--print-line") == 0) return StandInPrintLineP(std::atoi(argv[2]));
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication xApp(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
