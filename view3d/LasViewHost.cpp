/*
 * Keeps the current host pointer, with a static default behind it.
 */
#include "LasViewHost.h"

namespace {
ILasViewHost* xHost = nullptr;
}

ILasViewHost& xLasViewHostF() {
  static ILasViewHost xDefault;
  return xHost ? *xHost : xDefault;
}

void LasViewHostSetP(ILasViewHost* x) {
  xHost = x;
}
