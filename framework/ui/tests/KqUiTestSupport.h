// The application object of the widget tests: a TKqApplication whose data
// folder lies in a temporary home folder of its own.
#pragma once

#include <QDir>

#include "KqIOUtils.h"
#include "KqTestSupport.h"
#include "KqVclMain.h"
#include "TestKit.h"

inline TKqApplication& xUiAppF() {
  static TKqApplication* xApp = [] {
    static testkit::TempDir xHome;
    qputenv("HOME", QByteArray::fromStdString(xHome.path().string()));
    qunsetenv("XDG_CONFIG_HOME");
    static int argc = 1;
    static char sName[] = "kqframeworkui_tests";
    static char* argv[] = {sName, nullptr};
    auto* x = new TKqApplication(argc, argv);
    UserFilesLocSetP(uflUser);
    QDir().mkpath(sDataDirF());
    return x;
  }();
  return *xApp;
}
