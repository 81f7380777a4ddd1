// Windows the application owns end while the application is whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>

#include "KqComponent.h"

namespace {

// An application with two windows it owns, shown, and its end; exits with 0
// when both ended while the application was whole, else with 10 + those that did.
[[noreturn]] void OwnedWindowsEndP() {
  int argc = 1;
  char sName[] = "framework_widget_tests";
  char* argv[] = {sName, nullptr};
  int iEnded = 0;
  {
    QApplication xApp(argc, argv);
    for (int i = 0; i < 2; ++i) {
      auto* xWin = new QWidget;
      ComponentOwnerSetP(xWin, &xApp);
      QObject::connect(xWin, &QObject::destroyed, [&iEnded] {
        if (QCoreApplication::instance() && !QCoreApplication::closingDown()) ++iEnded;
      });
      xWin->show();
    }
    QCoreApplication::processEvents();
  }
  std::_Exit(iEnded == 2 ? 0 : 10 + iEnded);
}

// A window owned by the application and never given another parent (a search
// window, a form made before the main window takes it) ends at the start of
// the application's end: after its widgets are torn down, deleting one crashes.
TEST(KqComponentWidgets, WindowsTheApplicationOwnsEndBeforeItTearsDownItsWidgets) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(OwnedWindowsEndP(), testing::ExitedWithCode(0), "");
}

}  // namespace
