// The log of a fuzz target: its entries are dropped, since held ones would
// pile up over millions of runs. QuietLogP() installs it.
#pragma once

#include "KqConsole.h"

namespace fuzzkit {

inline void QuietLogP() {
  struct TQuietLog : IKqLog {
    void DoLogP(const QString&, TLogType, TLogOptionSet, QObject*) override {}
    void LogShowP() override {}
  };
  static TQuietLog xLog;
  xKqLogSink = &xLog;
}

}  // namespace fuzzkit
