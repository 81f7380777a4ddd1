/*
 * Holds one replaceable host pointer and answers with a static default host while it is null.
 */
#include "LasConsoleHost.h"

namespace {
ILasConsoleHost* xHost = nullptr;
}

ILasConsoleHost& xLasConsoleHostF() {
  static ILasConsoleHost xDefault;
  return xHost ? *xHost : xDefault;
}

void LasConsoleHostSetP(ILasConsoleHost* x) {
  xHost = x;
}
