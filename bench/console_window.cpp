// The console frame's event loop.
// F5 on 30 tool lines: 30 stand-in runs start side by side, each with its
// pane, its run-task frame and its statistics row, and end about a second
// later. A 10 ms probe timer measures the longest turn of the event loop
// while the runs start (from F5 until every run is started) and while they
// end (until the console is idle again), the processor time the GUI thread
// spent in the longest turn and in all. Target: no turn over 100 ms. Clicks
// on a button of the window, sent every 20 ms from another thread: the time
// until the button has taken each click, the longest and the 90th
// percentile while the runs start and while they end. With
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
#include <QEvent>
#include <QFile>
#include <QMouseEvent>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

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

qint64 iNowNsF() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A click sent at iSentNs: the GUI thread presses and releases the button
// when the event comes through, as it does with a click of the window system.
class TClickEvent : public QEvent {
 public:
  static QEvent::Type eTypeF() {
    static const auto e = static_cast<QEvent::Type>(QEvent::registerEventType());
    return e;
  }
  explicit TClickEvent(qint64 i) : QEvent(eTypeF()), iSentNs(i) {}
  qint64 iSentNs;
};

// Clicks on a button of the window from another thread every iEveryMs; the
// delays from each click to the button's "clicked", in the phase they
// were sent in.
class TClickProbe : public QObject {
 public:
  static constexpr int iEveryMs = 20;
  explicit TClickProbe(QWidget* xWindow) : xBtn(new QPushButton(QStringLiteral("probe"), xWindow)) {
    xBtn->setGeometry(xWindow->width() - 80, 0, 80, 24);
    xBtn->raise();
    xBtn->show();
    QObject::connect(xBtn, &QPushButton::clicked, this, [this] { iClickedNs = iNowNsF(); });
    xThread = std::thread([this] {
      while (!fStop) {
        QCoreApplication::postEvent(this, new TClickEvent(iNowNsF()));
        std::this_thread::sleep_for(std::chrono::milliseconds(iEveryMs));
      }
    });
  }
  ~TClickProbe() override {
    fStop = true;
    xThread.join();
    QCoreApplication::removePostedEvents(this, TClickEvent::eTypeF());
    delete xBtn;
  }
  // the phase new clicks count for: 0 start, 1 end, -1 none
  int iPhase = -1;
  std::vector<double> axDelayMs[2];

 protected:
  bool event(QEvent* e) override {
    if (e->type() != TClickEvent::eTypeF()) return QObject::event(e);
    const qint64 iSent = static_cast<TClickEvent*>(e)->iSentNs;
    const QPointF xAt(10, 10);
    QMouseEvent xPress(QEvent::MouseButtonPress, xAt, xBtn->mapToGlobal(xAt), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QMouseEvent xRelease(QEvent::MouseButtonRelease, xAt, xBtn->mapToGlobal(xAt), Qt::LeftButton,
                         Qt::NoButton, Qt::NoModifier);
    iClickedNs = 0;
    QCoreApplication::sendEvent(xBtn, &xPress);
    QCoreApplication::sendEvent(xBtn, &xRelease);
    if (iPhase >= 0 && iClickedNs > 0) axDelayMs[iPhase].push_back(double(iClickedNs - iSent) / 1e6);
    return true;
  }

 private:
  QPushButton* xBtn;
  std::atomic<bool> fStop{false};
  qint64 iClickedNs = 0;
  std::thread xThread;
};

double dQuantileF(std::vector<double> x, double dQ) {
  if (x.empty()) return 0;
  std::sort(x.begin(), x.end());
  return x[std::min(x.size() - 1, size_t(dQ * double(x.size())))];
}

struct TBatchFigures {
  double dClickMax[2] = {0, 0}, dClickP90[2] = {0, 0};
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
  TClickProbe xClicks(&x.xWindow);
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
    if (fStarting && x.fAllStartedF()) {
      fStarting = false;
      xClicks.iPhase = 1;
    }
  });
  const double dCpu = dThreadCpuMsF();
  xProbe.start();
  xTm.start(10);
  xClicks.iPhase = 0;
  QElapsedTimer xF5;
  xF5.start();
  x.fr->acExecAll->trigger();
  r.iF5Ms = xF5.elapsed();
  QElapsedTimer xDeadline;
  xDeadline.start();
  while (!x.fIdleF() && xDeadline.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  r.dCpuMs = dThreadCpuMsF() - dCpu;
  xClicks.iPhase = -1;
  for (int i = 0; i < 2; ++i) {
    r.dClickMax[i] = dQuantileF(xClicks.axDelayMs[i], 1);
    r.dClickP90[i] = dQuantileF(xClicks.axDelayMs[i], 0.9);
  }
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
  double dCpuMax = 0, dStallCpuMax = 0, dClickMax[2] = {0, 0}, dClickP90[2] = {0, 0};
  bool fOk = true;
  for (auto _ : state) {
    const TBatchFigures r = BatchF(x);
    for (int i = 0; i < 2; ++i) {
      dClickMax[i] = std::max(dClickMax[i], r.dClickMax[i]);
      dClickP90[i] = std::max(dClickP90[i], r.dClickP90[i]);
    }
    dStallCpuMax = std::max(dStallCpuMax, r.dStallCpuMs);
    iStartMax = std::max(iStartMax, r.iStartStall);
    iEndMax = std::max(iEndMax, r.iEndStall);
    iF5Max = std::max(iF5Max, r.iF5Ms);
    dCpuMax = std::max(dCpuMax, r.dCpuMs);
    fOk = fOk && r.fOk;
  }
  state.counters["start_stall_max_ms"] = double(iStartMax);
  state.counters["end_stall_max_ms"] = double(iEndMax);
  // a click's wait for the window, the worst of the repetitions
  state.counters["click_start_max_ms"] = dClickMax[0];
  state.counters["click_start_p90_ms"] = dClickP90[0];
  state.counters["click_end_max_ms"] = dClickMax[1];
  state.counters["click_end_p90_ms"] = dClickP90[1];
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
