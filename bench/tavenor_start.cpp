// Starts the tavenor program beside this bench with a data folder of its own
// (the user-mode question answered, the layouts of an earlier start in place)
// and measures the time until its log reports the running main window, then
// reads its resident memory (counter rss_mb) and ends it with SIGTERM, untimed.
// One untimed start first writes the default layouts.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include "QtBenchMain.h"
#include "TavenorProcess.h"

namespace {

// One start; false when the window did not come up within a minute.
bool fStartF(const QString& sHome, double& dMs, double& dRssMb) {
  QProcess xProc;
  QElapsedTimer xT;
  xT.start();
  const QString sLog = sTavenorStartedF(xProc, sHome, QStringLiteral("/noproject"));
  bool fUp = false;
  while (xT.elapsed() < 60000 && xProc.state() != QProcess::NotRunning) {
    if (sFileTextF(sLog).contains(QLatin1String("main window running"))) {
      fUp = true;
      break;
    }
    QThread::msleep(5);
  }
  dMs = double(xT.nsecsElapsed()) / 1e6;
  dRssMb = fUp ? dRssMbF(xProc.processId()) : 0;
  kill(pid_t(xProc.processId()), SIGTERM);
  xProc.waitForFinished(60000);
  return fUp;
}

void BM_TavenorStart(benchmark::State& state) {
  QTemporaryDir xHome;
  sDataFolderWrittenF(xHome.path());
  double dMs = 0, dRss = 0, dRssMax = 0;
  if (!fStartF(xHome.path(), dMs, dRss)) {
    state.SkipWithError("tavenor did not start (is there an X server?)");
    return;
  }
  for (auto _ : state) {
    if (!fStartF(xHome.path(), dMs, dRss)) {
      state.SkipWithError("tavenor did not start");
      return;
    }
    state.SetIterationTime(dMs / 1000);
    dRssMax = std::max(dRssMax, dRss);
  }
  state.counters["rss_mb"] = dRssMax;
}
BENCHMARK(BM_TavenorStart)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return iQtBenchMainF<QCoreApplication>(argc, argv, false);
}
