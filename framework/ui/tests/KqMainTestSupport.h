// The application object for the tests of the main window, the docking and
// the project store: a TKqApplication (so exceptions in event handlers take
// the framework's way) whose data folder lies in a temporary home folder.
// It is made before main(), so it is the one application of the program.
#pragma once

#include <QDir>
#include <QElapsedTimer>

#include "KqIOUtils.h"
#include "KqUiTestSupport.h"
#include "KqVclMain.h"
#include "TestKit.h"

inline TKqApplication& xMainAppF() {
  static TKqApplication* xApp = [] {
    static testkit::TempDir xHome;
    qputenv("HOME", QByteArray::fromStdString(xHome.path().string()));
    qunsetenv("XDG_CONFIG_HOME");
    static int argc = 1;
    static char sName[] = "frameworkui_tests";
    static char* argv[] = {sName, nullptr};
    auto* x = new TKqApplication(argc, argv);
    UserFilesLocSetP(uflUser);
    QDir().mkpath(sDataDirF());
    return x;
  }();
  return *xApp;
}
inline TKqApplication& xKqMainTestApp = xMainAppF();

// Runs the event loop for the time given.
inline void WaitMsP(int iMs) {
  QElapsedTimer xT;
  xT.start();
  while (xT.elapsed() < iMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
