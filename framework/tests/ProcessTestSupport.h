// Shared pieces of the process, watchdog and console task tests: the test
// child program, open descriptors, and an event loop that runs until a
// condition holds.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <filesystem>
#include <string>

#include "KqTestSupport.h"

// The child program of the process tests; it lands beside the test program.
inline QString sTestChildF() {
  return QString::fromStdString(
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tavchild").string());
}

inline size_t iOpenFdCountF() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Runs an event loop (deferred deletes included) until the condition holds
// or iMaxMs have passed.
template <class F>
bool fSpinUntilF(F fCond, int iMaxMs = 10000) {
  xTestAppF();
  if (fCond()) return true;
  QEventLoop xLoop;
  QElapsedTimer xT;
  xT.start();
  QTimer xCheck;
  QObject::connect(&xCheck, &QTimer::timeout, [&] {
    if (fCond() || xT.elapsed() >= iMaxMs) xLoop.quit();
  });
  xCheck.start(5);
  xLoop.exec();
  return fCond();
}
