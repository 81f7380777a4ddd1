// tavenor: the point-cloud workbench.
#include <csignal>
#include <cstdlib>

#include "ApplicationSetup.h"
#include "KqVclMain.h"
#include "MainTavenor.h"
#include "StandardStreams.h"
#include "TermSignal.h"

namespace {
// The version is set before the framework's units start (this file is linked
// first), so that the log's start-up line already carries it.
const bool fVersionSet = [] {
  QCoreApplication::setApplicationVersion(QStringLiteral(TAVENOR_VERSION));
  return true;
}();
}  // namespace

int main(int argc, char* argv[]) {
  posixplat::open_standard_descriptors();
  TKqApplication xApp(argc, argv);
  QCoreApplication::setApplicationVersion(QStringLiteral(TAVENOR_VERSION));
  // a session end: the window closes as by its close button (settings and layout saved)
  // before the window is up (the user-mode question) nothing is saved: the program ends
  // a close handled before the event loop runs (in a loop of the start-up) cannot end that
  // loop: the program then ends without entering it
  static bool fInLoop = false, fClosedBeforeLoop = false;
  TermSignalCloseP([] {
    if (fmMainTavenor && fmMainTavenor->isVisible()) {
      fmMainTavenor->close();
      if (!fInLoop) fClosedBeforeLoop = true;
    } else {
      std::_Exit(128 + SIGTERM);
    }
  });
  ApplicationSetupP();
  if (fmMainTavenor && !fClosedBeforeLoop) fmMainTavenor->show();
  int iRes = 0;
  if (!fClosedBeforeLoop) {
    fInLoop = true;
    iRes = xApp.exec();
  }
  ApplicationEndP();
  return iRes;
}
