// Shared pieces of the process, watchdog and console task tests: the test
// child program, open descriptors, and an event loop that runs until a
// condition holds.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <filesystem>
#include <string>

#include "KqTestSupport.h"

// The child program of the process tests; it lands beside the test program.
inline QString sTestChildF() {
  return QString::fromStdString((std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tavchild").string());
}

inline size_t iOpenFdCountF() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Processes events until the condition holds or iMaxMs have passed.
template <class F>
bool fSpinUntilF(F fCond, int iMaxMs = 10000) {
  xTestAppF();
  QTimer xWake;  // keeps the wait short while nothing else happens
  xWake.start(10);
  QElapsedTimer xT;
  xT.start();
  while (!fCond() && xT.elapsed() < iMaxMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return fCond();
}
