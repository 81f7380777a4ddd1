// Starts the tavenor program beside this bench on a large project and
// measures the time until its log reports the project open; then reads its
// resident memory (counter rss_mb) and ends it with SIGTERM, untimed, also
// counting the time from the signal to the program's end (counter term_ms).
// A start whose open does not end within 15 minutes is reported as an error.
// BM_TavenorViews: a project of many stored views (the demo project, its 3D
// view's list of views made that long, each view of one file), until the
// project's active view is shown.
// BM_TavenorField: the demo project with a folder field of that many MB,
// until the open ends (the project's, or the one opened in its place).
// TAV_BENCH_DEMO names the demo folder (TAV_DEMO_WRITE_ONLY=1 scripts/demo.sh).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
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

// The demo project whose files' folder ("LasFiles.Dir") holds iMb MB; empty when the demo is missing.
QString sFieldProjectWrittenF(const QString& sDemo, const QString& sDir, int iMb) {
  QFile fIn(sDemo + QStringLiteral("/demo.quelt"));
  if (!fIn.open(QIODevice::ReadOnly)) return {};
  nlohmann::ordered_json x = nlohmann::ordered_json::parse(fIn.readAll().toStdString(), nullptr, false);
  if (!x.is_object()) return {};
  std::string sField(size_t(iMb) * 1000000, 'd');
  sField.front() = '/';
  x["LasFiles"]["Dir"] = std::move(sField);
  const QString sFn = sDir + QStringLiteral("/field%1.quelt").arg(iMb);
  QFile fOut(sFn);
  if (!fOut.open(QIODevice::WriteOnly)) return {};
  fOut.write(QByteArray::fromStdString(x.dump(1)));
  return sFn;
}

struct TRun {
  double dMs = 0, dRssMb = 0, dTermMs = 0;
};

// One start on the project; false when its log did not say sUp in time.
bool fStartF(const QString& sHome, const QString& sProj, const QString& sUp, TRun& r) {
  QProcess xProc;
  QElapsedTimer xT;
  xT.start();
  const QString sLog = sTavenorStartedF(xProc, sHome, sProj);
  bool fUp = false;
  while (xT.elapsed() < 900000 && xProc.state() != QProcess::NotRunning) {
    if (sFileTextF(sLog).contains(sUp)) {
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

// Starts the program on the project of the benchmark's argument, as often as the state asks.
void StartsP(benchmark::State& state, const std::function<QString(const QString& sDemo, const QString& sHome)>& xProjF,
             const QString& sUp) {
  const QString sDemo = qEnvironmentVariable("TAV_BENCH_DEMO");
  QTemporaryDir xHome;
  sDataFolderWrittenF(xHome.path());
  const QString sProj = sDemo.isEmpty() ? QString() : xProjF(sDemo, xHome.path());
  if (sProj.isEmpty()) {
    state.SkipWithError("no demo project (TAV_BENCH_DEMO=<folder of scripts/demo.sh>)");
    return;
  }
  TRun r;
  double dRssMax = 0, dTermMax = 0;
  for (auto _ : state) {
    if (!fStartF(xHome.path(), sProj, sUp, r)) {
      state.SkipWithError("the project's open did not end within 15 minutes");
      return;
    }
    state.SetIterationTime(r.dMs / 1000);
    dRssMax = std::max(dRssMax, r.dRssMb);
    dTermMax = std::max(dTermMax, r.dTermMs);
  }
  state.counters["rss_mb"] = dRssMax;
  state.counters["term_ms"] = dTermMax;
}

void BM_TavenorViews(benchmark::State& state) {
  StartsP(
      state,
      [&](const QString& sDemo, const QString& sHome) { return sProjectWrittenF(sDemo, sHome, int(state.range(0))); },
      QStringLiteral("3d view load [view 7]"));
}
BENCHMARK(BM_TavenorViews)->Arg(20)->Arg(2000)->Arg(20000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_TavenorField(benchmark::State& state) {
  StartsP(
      state,
      [&](const QString& sDemo, const QString& sHome) { return sFieldProjectWrittenF(sDemo, sHome, int(state.range(0))); },
      QStringLiteral("] ready"));
}
BENCHMARK(BM_TavenorField)->Arg(1)->Arg(50)->Arg(100)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return iQtBenchMainF<QCoreApplication>(argc, argv, false);
}
