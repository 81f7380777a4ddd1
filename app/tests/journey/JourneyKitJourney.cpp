// The journeys' own kit, where a fault of it would let a journey pass that
// should fail. A second start whose leak check could not run leaves the test
// that started it not checked, shown as skipped, never passed; only the
// checker's own crash after passed tests counts as that. A second start is
// waited for while it gets on, and ended once it makes no progress for the
// deadline. A widget brought
// into sight shows whole, an item view too.
#include <gtest/gtest-spi.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QListWidget>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstdio>

#include "TavenorJourney.h"

namespace {

using namespace journey;

// The second start: its test passed, its leak checker crashed.
TEST(JourneyKitRestarted, SecondStartEndsWithTheLeakCheckerFailed) {
  JOURNEY_RESTART_ONLY();
  std::fflush(nullptr);
  _exit(TAV_LEAK_CHECKER_FAILED);
}

TEST(JourneyKit, SecondStartNotCheckedForLeaksIsSkippedNotPassed) {
  ::testing::TestPartResultArray axResults;
  int iRc = -1;
  {
    const ::testing::ScopedFakeTestPartResultReporter xCatch(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &axResults);
    iRc = iRestartF("JourneyKitRestarted.SecondStartEndsWithTheLeakCheckerFailed");
  }
  EXPECT_EQ(iRc, 0);
  ASSERT_EQ(axResults.size(), 1);
  EXPECT_TRUE(axResults.GetTestPartResult(0).skipped()) << axResults.GetTestPartResult(0).message();
  EXPECT_TRUE(std::string(axResults.GetTestPartResult(0).message()).find("not checked for leaks") !=
              std::string::npos)
      << axResults.GetTestPartResult(0).message();
}

// Second starts that go on past their first start's deadline: one says it
// is getting on every second until 25 s have passed, one says it once and
// then waits for ever.
TEST(JourneyKitRestarted, SecondStartGettingOn) {
  JOURNEY_RESTART_ONLY();
  QElapsedTimer x;
  x.start();
  while (x.elapsed() < 25000) {
    ProgressP();
    ::sleep(1);
  }
}
TEST(JourneyKitRestarted, SecondStartStuck) {
  JOURNEY_RESTART_ONLY();
  ProgressP();
  for (;;) ::pause();
}

// The first start's deadline is a time without progress: a second start
// that gets on is waited for past it, one that is stuck is ended by it.
TEST(JourneyKit, ASecondStartIsWaitedForWhileItGetsOn) {
  EXPECT_EQ(iRestartF("JourneyKitRestarted.SecondStartGettingOn", 10000), 0);
  ::testing::TestPartResultArray axResults;
  int iRc = 0;
  {
    const ::testing::ScopedFakeTestPartResultReporter xCatch(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &axResults);
    iRc = iRestartF("JourneyKitRestarted.SecondStartStuck", 10000);
  }
  EXPECT_EQ(iRc, -1);
  ASSERT_EQ(axResults.size(), 1);
  EXPECT_TRUE(std::string(axResults.GetTestPartResult(0).message()).find("made no progress within 10 s") !=
              std::string::npos)
      << axResults.GetTestPartResult(0).message();
}

TEST(JourneyKit, OnlyTheLeakCheckersOwnCrashIsNotChecked) {
  const struct {
    const char* sText;
    bool fPassed;
    int iCode;
  } ax[] = {
      {"Tracer caught signal 11: addr=0x0 pc=0x4b1c sp=0x7f\nLeakSanitizer has encountered a fatal error.\n",
       true, TAV_LEAK_CHECKER_FAILED},
      {"Tracer caught signal 11: addr=0x0 pc=0x4b1c sp=0x7f\n", false, 1},
      {"==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020\n", true, 1},
      {"LeakSanitizer has encountered a fatal error.\nHINT: LeakSanitizer does not work under ptrace\n", true,
       1},
      {"", true, 1},
  };
  for (const auto& c : ax) EXPECT_EQ(iLeakCheckDeathCodeF(c.sText, c.fPassed), c.iCode) << c.sText;
}

// A list below the fold of a scroll area, its current row at its top: in
// sight means the whole list, not only that row.
TEST(JourneyKit, AnItemViewIsBroughtWhollyIntoSight) {
  xStartF();
  QScrollArea xScroll;
  xScroll.resize(320, 300);
  auto* xInner = new QWidget;
  auto* xLay = new QVBoxLayout(xInner);
  xLay->addSpacing(700);
  auto* xList = new QListWidget;
  xList->setFixedHeight(200);
  for (int i = 0; i < 30; ++i) xList->addItem(QStringLiteral("layer %1").arg(i));
  xList->setCurrentRow(0);
  xLay->addWidget(xList);
  xLay->addSpacing(300);
  xScroll.setWidget(xInner);
  xScroll.show();
  ASSERT_TRUE(fWaitF([&] { return xScroll.isVisible() && xList->visibleRegion().isEmpty(); }));
  SightP(xList);
  const QRect r = xList->visibleRegion().boundingRect();
  EXPECT_EQ(r, xList->rect()) << "shown: " << r.width() << " x " << r.height() << " at " << r.x() << ","
                              << r.y() << " of " << xList->width() << " x " << xList->height();
}

}  // namespace
