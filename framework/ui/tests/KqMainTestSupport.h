// The application object for the tests of the main window, the docking and
// the project store: a TKqApplication (so exceptions in event handlers take
// the framework's way) whose data folder lies in a temporary home folder.
// It is made before main(), so it is the one application of the program.
#pragma once

#include <QDir>
#include <QElapsedTimer>

#include "KqConfIni.h"
#include "KqConfList.h"
#include "KqIOUtils.h"
#include "KqUiTestSupport.h"
#include "KqVclMain.h"
#include "TestKit.h"

// The command line the application object reports.
struct TMainArgs {
  int argc = 1;
  char sName[32] = "frameworkui_tests";
  char* argv[8] = {sName};
  QList<QByteArray> axArgs;
};
inline TMainArgs& xMainArgsF() {
  static TMainArgs x;
  return x;
}
// Replaces the arguments after the program name (at most 6).
inline void MainArgsSetP(const QStringList& asArgs) {
  TMainArgs& x = xMainArgsF();
  x.axArgs.clear();
  for (const QString& s : asArgs) x.axArgs << s.toLocal8Bit();
  x.argc = 1 + int(x.axArgs.size());
  for (int i = 0; i < x.axArgs.size(); ++i) x.argv[i + 1] = x.axArgs[i].data();
  x.argv[x.argc] = nullptr;
}

inline TKqApplication& xMainAppF() {
  static TKqApplication* xApp = [] {
    static testkit::TempDir xHome;
    qputenv("HOME", QByteArray::fromStdString(xHome.path().string()));
    qunsetenv("XDG_CONFIG_HOME");
    TMainArgs& xArgs = xMainArgsF();
    auto* x = new TKqApplication(xArgs.argc, xArgs.argv);
    UserFilesLocSetP(uflUser);
    QDir().mkpath(sDataDirF());
    return x;
  }();
  return *xApp;
}
inline TKqApplication& xKqMainTestApp = xMainAppF();

// The settings go to an INI file of their own while it lives.
struct TTestConfWriter {
  testkit::TempDir xDir;
  TTestConfWriter() {
    TKqConfManager::ConfWriterSetP(ctIni, std::make_shared<TKqConfReadWriteIni>(
                                              QString::fromStdString((xDir / "settings.ini").string())));
  }
  ~TTestConfWriter() { TKqConfManager::ConfWriterSetP(ctIni, nullptr); }
};

// Runs the event loop for the time given.
inline void WaitMsP(int iMs) {
  QElapsedTimer xT;
  xT.start();
  while (xT.elapsed() < iMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
