/*
 * Holds the one process-wide factory, created on first use, so installing it during static
 * initialisation works too.
 */
#include "LasConsolePopupIntf.h"

namespace {
TLasConsolePopupFactory& xFactoryF() {
  static TLasConsolePopupFactory x;
  return x;
}
}  // namespace

void LasConsolePopupFactorySetP(TLasConsolePopupFactory x) { xFactoryF() = std::move(x); }

const TLasConsolePopupFactory& xLasConsolePopupFactoryF() { return xFactoryF(); }
