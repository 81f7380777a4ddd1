// Starts the tavenor program beside this bench on a project of many stored
// views (the demo project, its 3D view's list of views made that long, each
// view of one file) and measures the time until its log
// reports the project's active view shown; then reads its resident memory
// (counter rss_mb) and ends it with SIGTERM, untimed, also counting the time
// from the signal to the program's end (counter term_ms). A start that does
// not show the view within 15 minutes is reported as an error.
// TAV_BENCH_DEMO names the demo folder (TAV_DEMO_WRITE_ONLY=1 scripts/demo.sh).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <nlohmann/json.hpp>
#include <string>

#include "ManyViewsProject.h"
#include "QtBenchMain.h"
#include "TavenorProcess.h"

namespace {

// The demo project with n views in its 3D view's part; empty when the demo is missing.
QString sProjectWrittenF(const QString& sDemo, const QString& sDir, int n) {
  // the camera over the demo's first file
  const nlohmann::ordered_json xControl = {
      {"BoundingBox", false},   {"ViewCentered", false},
      {"ShowAxis", false},      {"RangeSel", false},
      {"CamPos", "[-602.9|-1205.8|1205.8]"},
      {"VPos", "[-480060.000|-5420075.300|-252.300]"},
      {"SelDim", "[10.000|10.000|10.000]"},
      {"CutPitchAngle", 0},     {"CutTurnAngle", 0},
      {"CutWidth", 1},          {"CutTestPlane", false},
      {"CamSceneScale", 0.0174}, {"CamFocalLength", 5},
      {"CamDephtOfView", 5275.2}, {"CamScaleZ", 1},
      {"CutDirection", "Off"}};
  const QString sFn = sDir + QStringLiteral("/views%1.quelt").arg(n);
  return testkit::fManyViewsProjectWrittenF((sDemo + QStringLiteral("/demo.quelt")).toStdString(), sFn.toStdString(),
                                            size_t(n), (sDemo + QStringLiteral("/terrain_f1.las")).toStdString(),
                                            xControl)
             ? sFn
             : QString();
}

struct TRun {
  double dMs = 0, dRssMb = 0, dTermMs = 0;
};

// One start on the project; false when the view did not show in time.
bool fStartF(const QString& sHome, const QString& sProj, TRun& r) {
  QProcess xProc;
  QElapsedTimer xT;
  xT.start();
  const QString sLog = sTavenorStartedF(xProc, sHome, sProj);
  bool fUp = false;
  while (xT.elapsed() < 900000 && xProc.state() != QProcess::NotRunning) {
    if (sFileTextF(sLog).contains(QLatin1String("3d view load [view 7]"))) {
      fUp = true;
      break;
    }
    QThread::msleep(20);
  }
  r.dMs = double(xT.nsecsElapsed()) / 1e6;
  r.dRssMb = fUp ? dRssMbF(xProc.processId()) : 0;
  QElapsedTimer xTerm;
  xTerm.start();
  kill(pid_t(xProc.processId()), SIGTERM);
  xProc.waitForFinished(900000);
  r.dTermMs = double(xTerm.nsecsElapsed()) / 1e6;
  return fUp;
}

void BM_TavenorViews(benchmark::State& state) {
  const QString sDemo = qEnvironmentVariable("TAV_BENCH_DEMO");
  QTemporaryDir xHome;
  sDataFolderWrittenF(xHome.path());
  const QString sProj = sDemo.isEmpty() ? QString() : sProjectWrittenF(sDemo, xHome.path(), int(state.range(0)));
  if (sProj.isEmpty()) {
    state.SkipWithError("no demo project (TAV_BENCH_DEMO=<folder of scripts/demo.sh>)");
    return;
  }
  TRun r;
  double dRssMax = 0, dTermMax = 0;
  for (auto _ : state) {
    if (!fStartF(xHome.path(), sProj, r)) {
      state.SkipWithError("the project's view was not shown within 15 minutes");
      return;
    }
    state.SetIterationTime(r.dMs / 1000);
    dRssMax = std::max(dRssMax, r.dRssMb);
    dTermMax = std::max(dTermMax, r.dTermMs);
  }
  state.counters["rss_mb"] = dRssMax;
  state.counters["term_ms"] = dTermMax;
}
BENCHMARK(BM_TavenorViews)->Arg(20)->Arg(2000)->Arg(20000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return iQtBenchMainF<QCoreApplication>(argc, argv, false);
}
