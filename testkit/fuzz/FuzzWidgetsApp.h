// The application of a fuzz target with widgets, on the offscreen platform:
// made once, before the first input (from LLVMFuzzerInitialize).
#pragma once

#include <stdlib.h>

#include <QApplication>

namespace fuzzkit {

inline void WidgetsAppP() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int iArgc = 1;
  static char sArg0[] = "fuzz";
  static char* asArgv[] = {sArg0, nullptr};
  static QApplication* xApp = new QApplication(iArgc, asArgv);
  (void)xApp;
}

}  // namespace fuzzkit
