// The search over all tool READMEs must deliver its hit list for 500 READMEs
// of 50 KB within 1 s, and a search started while another runs must drop the
// other's result.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include "BrekkanSearchAll.h"
#include "QtBenchMain.h"

namespace {

struct TReadmes {
  QTemporaryDir xDir;
  QStringList asBrekkan;
  QString sDir;

  TReadmes() {
    sDir = xDir.path() + u'/';
    // every tenth README names the classification once per paragraph
    const QByteArray sPara = "Reads point files and writes the result with \"-odir\"; the points keep their "
                             "order, their attributes and the header of the first input file unless -set_version "
                             "asks for another version.\n\n";
    for (int i = 0; i < 500; ++i) {
      const QString sName = QStringLiteral("tool%1").arg(i, 3, 10, QLatin1Char('0'));
      asBrekkan.append(sName);
      QByteArray s = "# " + sName.toUtf8() + "\n\n";
      while (s.size() < 50 * 1024) {
        s += sPara;
        if (i % 10 == 0) s += "## Classification\n\n";
      }
      QFile f(sDir + sName + QStringLiteral("_README.md"));
      if (!f.open(QIODevice::WriteOnly) || f.write(s) != s.size()) std::abort();
    }
  }
};

TReadmes& xReadmesF() {
  static TReadmes x;
  return x;
}

// Runs the event loop until the search delivered or the deadline passed.
bool fWaitF(const bool& fDone) {
  QDeadlineTimer xDeadline(30000);
  while (!fDone && !xDeadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return fDone;
}

void BM_SearchAllReadmes(benchmark::State& state) {
  TReadmes& r = xReadmesF();
  TBrekkanSearchAll x;
  TListBrekkanSearch xHits;
  bool fDone = false;
  x.OnDone = [&](const TListBrekkanSearch& xH, const QStringList&) {
    xHits = xH;
    fDone = true;
  };
  for (auto _ : state) {
    fDone = false;
    x.StartP(r.asBrekkan, r.sDir, QStringLiteral("CLASSIFICATION"));
    if (!fWaitF(fDone)) state.SkipWithError("no result");
  }
  if (xHits.size() != 50) state.SkipWithError("wrong hit list");
  state.counters["tools"] = double(xHits.size());
  state.counters["MB"] = 500 * 50 / 1024.0;
}
BENCHMARK(BM_SearchAllReadmes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

// Two searches back to back: only the second one's result arrives.
void BM_SecondSearchDropsTheFirst(benchmark::State& state) {
  TReadmes& r = xReadmesF();
  TBrekkanSearchAll x;
  QList<TListBrekkanSearch> axDone;
  bool fDone = false;
  x.OnDone = [&](const TListBrekkanSearch& xH, const QStringList&) {
    axDone.append(xH);
    fDone = true;
  };
  for (auto _ : state) {
    fDone = false;
    axDone.clear();
    x.StartP(r.asBrekkan, r.sDir, QStringLiteral("classification"));
    x.StartP(r.asBrekkan, r.sDir, QStringLiteral("tool007"));
    if (!fWaitF(fDone)) state.SkipWithError("no result");
    while (x.fRunningF()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    if (axDone.size() != 1 || axDone.first().size() != 1 || axDone.first().first().sBrekkan != "tool007")
      state.SkipWithError("the first search's result was not dropped");
  }
}
BENCHMARK(BM_SecondSearchDropsTheFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

}  // namespace

int main(int argc, char** argv) {
  return iQtBenchMainF<QCoreApplication>(argc, argv, false);
}
