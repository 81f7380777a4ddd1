// The main routine of a benchmark program that needs a Qt application
// (offscreen unless a display is wanted).
#pragma once

#include <QByteArray>
#include <benchmark/benchmark.h>

template <class TApp>
int iQtBenchMainF(int argc, char** argv, bool fOffscreen) {
  if (fOffscreen) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApp xApp(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
