// The console frame's event loop.
// F5 on 30 tool lines: 30 stand-in runs start side by side, each with its
// pane, its run-task frame and its statistics row, and end about a second
// later. A 10 ms probe timer measures the longest turn of the event loop
// while the runs start (from F5 until every run is started) and while they
// end (until the console is idle again), the processor time the GUI thread
// spent in the longest turn and in all. Target: no turn over 100 ms. With
// QT_QPA_PLATFORM=xcb under an X server the window's flushes count too.
// A pasted line of 32 KB to 2 MB (a tool line of many arguments): the time
// until the editor has taken it and shown it, and until its run has ended
// (refused by the system as too long, or run); the GUI thread's processor
// time per MB stays the same as the line grows (linear, not quadratic).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <ctime>
#include <memory>

#include "DataUser.h"
#include "KqConfIni.h"
#include "KqConfList.h"
#include "KqRes.h"
#include "KqVclTextEditor.h"
#include "LasConsole.h"
#include "LasConsoleHost.h"
#include "QtBenchMain.h"
#include "console_catalogue.h"

namespace {

constexpr int iBatch = 30;

double dThreadCpuMsF() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The shell as the console sees it: the folder of the point files.
class TBenchHost : public ILasConsoleHost {
 public:
  QString sDir;
  QString DirectoryF() const override { return sDir; }
  QString BrekkanDirF() const override { return QStringLiteral(TAV_BREKKANS_DIR "/"); }
  bool fAskAbortExecuteF() const override { return false; }
};

QString sThirtyLinesF() {
  QString s;
  for (int i = 0; i < iBatch; ++i)
    s += QStringLiteral("quistal -i tile%1.laz -o out%1.laz -keep_class 2 6 -sleep 1000\n").arg(i);
  return s;
}

struct TBenchConsole {
  TBenchCatalogue xCat;
  QTemporaryDir xDir;
  std::unique_ptr<TfmRes> xRes;
  std::shared_ptr<TKqConfReadWriteIni> xIni;
  std::unique_ptr<TdmUser> xDm;
  TBenchHost xHost;
  QWidget xWindow;
  TfrLasConsole* fr = nullptr;

  explicit TBenchConsole(const QString& sText = sThirtyLinesF()) {
    qputenv("PATH", QByteArray(TAV_BREKKANS_DIR ":") + qgetenv("PATH"));
    qunsetenv("TAV_STANDIN_LOG");
    if (!fmRes) xRes = std::make_unique<TfmRes>(nullptr);
    xIni = std::make_shared<TKqConfReadWriteIni>(xDir.filePath(QStringLiteral("settings.ini")));
    TKqConfManager::ConfWriterSetP(ctIni, xIni);
    const QString sDb = xDir.filePath(QStringLiteral("tavenor.db3"));
    TdmUser::xDbFileF = [sDb] { return sDb; };
    xDm = std::make_unique<TdmUser>();
    xDm->tmDbInit->stop();
    xDm->InitP();
    xHost.sDir = xDir.path() + u'/';
    LasConsoleHostSetP(&xHost);
    for (int i = 0; i < iBatch; ++i) {
      QFile f(xDir.filePath(QStringLiteral("tile%1.laz").arg(i)));
      if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(4096, char('a' + i % 26)));
    }
    xWindow.resize(1500, 900);
    fr = xKqCreateF<TfrLasConsole>(&xWindow, xCat.xCache.get(), xDm.get());
    fr->setGeometry(0, 0, 1500, 900);
    fr->fAskPriorExecAll = false;
    fr->textConsole->setPlainText(sText);
    xWindow.show();
    // The frame's deferred start (the highlighter's definition) goes first.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  ~TBenchConsole() {
    delete fr;
    LasConsoleHostSetP(nullptr);
    xDm.reset();
    TdmUser::xDbFileF = nullptr;
    TKqConfManager::ConfWriterSetP(ctIni, nullptr);
  }
  bool fAllStartedF() const {
    for (const TLasRunItem* x : *fr->xListLri)
      if (x->eLriType != lriComment && x->eLrisState == lrisRunNow) return false;
    return true;
  }
  bool fIdleF() const { return fr->LrtRunState() == lrtDone && fr->RunStackF().isEmpty(); }
};

struct TBatchFigures {
  qint64 iStartStall = 0, iEndStall = 0, iF5Ms = 0;
  double dCpuMs = 0;
  double dStallCpuMs = 0;  // the most processor time this thread spent between two ticks
  bool fOk = true;
};

// One F5: the probe's longest gaps in the two phases.
TBatchFigures BatchF(TBenchConsole& x) {
  TBatchFigures r;
  QElapsedTimer xProbe;
  bool fStarting = true;
  QTimer xTm;
  xTm.setTimerType(Qt::PreciseTimer);
  double dCpuRef = dThreadCpuMsF();
  QObject::connect(&xTm, &QTimer::timeout, [&] {
    const qint64 iGap = xProbe.restart() - 10;
    const double dCpuNow = dThreadCpuMsF();
    qint64& iMax = fStarting ? r.iStartStall : r.iEndStall;
    iMax = std::max(iMax, iGap);
    r.dStallCpuMs = std::max(r.dStallCpuMs, dCpuNow - dCpuRef);
    dCpuRef = dCpuNow;
    if (fStarting && x.fAllStartedF()) fStarting = false;
  });
  const double dCpu = dThreadCpuMsF();
  xProbe.start();
  xTm.start(10);
  QElapsedTimer xF5;
  xF5.start();
  x.fr->acExecAll->trigger();
  r.iF5Ms = xF5.elapsed();
  QElapsedTimer xDeadline;
  xDeadline.start();
  while (!x.fIdleF() && xDeadline.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  r.dCpuMs = dThreadCpuMsF() - dCpu;
  for (const TLasRunItem* xLri : *x.fr->xListLri)
    if (xLri->eLriType != lriComment) r.fOk = r.fOk && xLri->eLrisState == lrisDone && xLri->eLrirRes == lrirOk;
  r.fOk = r.fOk && x.fIdleF();
  // What the run ends left queued (frames freed, panes repainted) goes before the next batch.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return r;
}

void BM_ThirtyRuns(benchmark::State& state) {
  TBenchConsole x;
  qint64 iStartMax = 0, iEndMax = 0, iF5Max = 0;
  double dCpuMax = 0, dStallCpuMax = 0;
  bool fOk = true;
  for (auto _ : state) {
    const TBatchFigures r = BatchF(x);
    dStallCpuMax = std::max(dStallCpuMax, r.dStallCpuMs);
    iStartMax = std::max(iStartMax, r.iStartStall);
    iEndMax = std::max(iEndMax, r.iEndStall);
    iF5Max = std::max(iF5Max, r.iF5Ms);
    dCpuMax = std::max(dCpuMax, r.dCpuMs);
    fOk = fOk && r.fOk;
  }
  state.counters["start_stall_max_ms"] = double(iStartMax);
  state.counters["end_stall_max_ms"] = double(iEndMax);
  // the key's own turn: the runs marked, their panes made
  state.counters["f5_ms"] = double(iF5Max);
  state.counters["gui_cpu_ms_per_batch"] = dCpuMax;
  // the longest turn's own share: a longer gap is the machine's other work
  state.counters["stall_cpu_max_ms"] = dStallCpuMax;
  state.counters["all_ok"] = fOk ? 1 : 0;
}
BENCHMARK(BM_ThirtyRuns)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

// A tool line of about iKb KB: input files and class values.
QString sLongLineF(int iKb) {
  QString s = QStringLiteral("quistal -i tile0.laz -o long.laz -keep_class");
  for (int i = 0; s.size() < iKb * 1024; ++i) s += u' ' + QString::number(i % 32);
  return s;
}

void BM_PasteLongLine(benchmark::State& state) {
  const int iKb = int(state.range(0));
  double dPasteMs = 0, dRunMs = 0, dPasteCpuMs = 0, dRunCpuMs = 0;
  bool fOk = true;
  for (auto _ : state) {
    TBenchConsole x{QString()};
    const QString sLine = sLongLineF(iKb);
    x.fr->textConsole->setFocus();
    QElapsedTimer t;
    t.start();
    double dCpu = dThreadCpuMsF();
    // What a paste does: the text goes in at the caret, the editor shows it.
    x.fr->textConsole->insertPlainText(sLine);
    QCoreApplication::processEvents();
    dPasteMs = std::max(dPasteMs, double(t.nsecsElapsed()) / 1e6);
    dPasteCpuMs = std::max(dPasteCpuMs, dThreadCpuMsF() - dCpu);
    dCpu = dThreadCpuMsF();
    t.restart();
    x.fr->textConsole->CaretSetP(0, 0);
    // A line longer than the system takes fails to start: its message box is answered.
    QTimer xBox;
    QObject::connect(&xBox, &QTimer::timeout, [] {
      if (QWidget* xDlg = QApplication::activeModalWidget()) xDlg->close();
    });
    xBox.start(50);
    x.fr->acExecLine->trigger();
    QElapsedTimer xDeadline;
    xDeadline.start();
    while (!x.fIdleF() && xDeadline.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    dRunMs = std::max(dRunMs, double(t.nsecsElapsed()) / 1e6);
    dRunCpuMs = std::max(dRunCpuMs, dThreadCpuMsF() - dCpu);
    fOk = fOk && x.fIdleF() && x.fr->xListLri->size() == 1 && x.fr->xListLri->first()->eLrisState == lrisDone;
  }
  state.counters["paste_ms"] = dPasteMs;
  state.counters["run_ms"] = dRunMs;
  // the GUI thread's processor time per MB (the clock also holds the machine's other work)
  state.counters["paste_cpu_ms_per_MB"] = dPasteCpuMs * 1024 / iKb;
  state.counters["run_cpu_ms_per_MB"] = dRunCpuMs * 1024 / iKb;
  state.counters["all_ok"] = fOk ? 1 : 0;
}
BENCHMARK(BM_PasteLongLine)->Arg(32)->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // offscreen unless a platform is named (xcb on an X server: the window's flushes count too)
  return iQtBenchMainF<QApplication>(argc, argv, qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"));
}
