// The run-task frame with the stand-in tools: a run aborted with "Abbruch"
// ends once and sends one end message, a blank command raises and leaves the
// frame idle, "Start" after an abort runs a new task, and an end message is
// dropped when the frame is gone. Its bars paint a new value with the
// window's next update, never at once.
#include <gtest/gtest.h>

#include <QAction>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include "KqExceptions.h"
#include "KqRes.h"
#include "KqUiTestSupport.h"
#include "KqVclRunTask.h"
#include "dprocess.h"

namespace {

const QString sTool = QStringLiteral(TAV_BREKKANS_DIR "/quistal");

bool fWaitF(const std::function<bool()>& f, int iMs = 30000) {
  QDeadlineTimer xDl(iMs);
  while (!f() && !xDl.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return f();
}

struct TCounts {
  int iStart = 0, iEnd = 0, iMsg = 0;
  int iEndAtMsg = -1;  // end events seen when the last message came
  void* xLastLink = nullptr;
  QString sOut;
};

void WireP(TfrKqVclRunTask* fr, TCounts& c) {
  fr->OnStart = [&c](TConsoleTask*) { ++c.iStart; };
  fr->OnEnd = [&c](TConsoleTask*) { ++c.iEnd; };
  fr->OnPipeOut = [&c](TConsoleTask*, const QString& s) { c.sOut += s; };
  fr->OnEndMessage = [&c](TfrKqVclRunTask*, void* x) {
    ++c.iMsg;
    c.iEndAtMsg = c.iEnd;
    c.xLastLink = x;
  };
}

// A frame of the owner with counting events.
TfrKqVclRunTask* xFrameF(QWidget& xOwner, TCounts& c) {
  auto* fr = xKqCreateF<TfrKqVclRunTask>(&xOwner);
  WireP(fr, c);
  return fr;
}

bool fGreenF(const TfrKqVclRunTask* fr) { return fr->edCommand->palette().color(QPalette::Base) == QColor(0x90, 0xEE, 0x90); }

TEST(KqVclRunTask, AbortEndsOnceAndStartMakesANewTask) {
  xUiAppF();
  TfmRes xRes(nullptr);
  QWidget xOwner;
  TCounts c;
  auto* fr = xFrameF(xOwner, c);
  EXPECT_EQ(fr->width(), 142);
  EXPECT_EQ(fr->height(), 27);
  EXPECT_EQ(fr->btnDo->defaultAction(), fr->acRun);
  int iItem = 7;
  fr->xLink = &iItem;
  fr->edCommand->setText("  " + sTool + " -sleep 10000  ");
  fr->acRun->trigger();
  EXPECT_EQ(c.iStart, 1);
  EXPECT_EQ(fr->btnDo->defaultAction(), fr->acKill);
  EXPECT_TRUE(fGreenF(fr));
  EXPECT_TRUE(fr->sInfo.startsWith(fr->objectName() + "(")) << fr->sInfo.toStdString();
  xOwner.resize(540, 27);
  fr->resize(540, 27);
  fr->edCommand->setCursorPosition(0);
  xOwner.show();
  const QImage xImg = xOwner.grab().toImage();
  EXPECT_TRUE(xImg.save(QCoreApplication::applicationDirPath() + "/frameworkui_runtask.png"));

  fr->btnDo->defaultAction()->trigger();  // "Abbruch"
  EXPECT_EQ(c.iEnd, 1);
  EXPECT_FALSE(fGreenF(fr));
  EXPECT_EQ(fr->pbrCpu->value(), 0);
  EXPECT_EQ(fr->btnDo->defaultAction(), fr->acRun);
  EXPECT_EQ(fr->xCp, nullptr);
  ASSERT_TRUE(fWaitF([&] { return c.iMsg == 1; }));
  EXPECT_EQ(c.xLastLink, &iItem);
  EXPECT_EQ(c.iEndAtMsg, 1);  // after the end event
  fWaitF([] { return false; }, 200);
  EXPECT_EQ(c.iEnd, 1);
  EXPECT_EQ(c.iMsg, 1);

  // "Start" again: a new task runs to its end.
  fr->edCommand->setText(sTool + " -print again");
  fr->acRun->trigger();
  ASSERT_NE(fr->xCp, nullptr);
  ASSERT_TRUE(fWaitF([&] { return c.iMsg == 2; }));
  EXPECT_EQ(c.iStart, 2);
  EXPECT_EQ(c.iEnd, 2);
  EXPECT_EQ(fr->xCp->ExitCode(), 0u);
  EXPECT_TRUE(c.sOut.contains("again"));
  delete fr;
}

TEST(KqVclRunTask, BlankCommandRaisesAndStaysIdle) {
  xUiAppF();
  QWidget xOwner;
  TCounts c;
  auto* fr = xFrameF(xOwner, c);
  fr->edCommand->setText("   ");
  try {
    fr->RunP();
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot execute empty command-line");
  }
  EXPECT_EQ(c.iStart, 0);
  EXPECT_EQ(fr->btnDo->defaultAction(), fr->acRun);
  EXPECT_FALSE(fGreenF(fr));
  fWaitF([] { return false; }, 100);
  EXPECT_EQ(c.iMsg, 0);
  delete fr;
}

TEST(KqVclRunTask, EndMessageDroppedWhenFrameIsGone) {
  xUiAppF();
  QWidget xOwner;
  TCounts c;
  auto* fr = xFrameF(xOwner, c);
  fr->edCommand->setText(sTool + " -sleep 10000");
  fr->RunP();
  delete fr;  // kills the run: the end event runs, the message is dropped
  EXPECT_EQ(c.iEnd, 1);
  fWaitF([] { return false; }, 200);
  EXPECT_EQ(c.iMsg, 0);
}

// Counts the paint events of the widgets it watches.
class TPaintCount : public QObject {
 public:
  int n = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++n;
    return false;
  }
};

// Thirty runs that start, report and end side by side would hold the window
// with a paint (and a flush of the window) for every new value.
TEST(KqVclRunTask, BarsPaintWithTheNextUpdateNotAtOnce) {
  xUiAppF();
  TfmRes xRes(nullptr);
  QWidget xOwner;
  TCounts c;
  auto* fr = xFrameF(xOwner, c);
  fr->resize(540, 27);
  xOwner.resize(540, 27);
  xOwner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&xOwner));
  QCoreApplication::processEvents();
  TPaintCount xPaints;
  fr->pbrCpu->installEventFilter(&xPaints);
  fr->pbrProgress->installEventFilter(&xPaints);
  int iPaintsAtStart = -1, iCpuAtStart = -1;
  fr->OnStart = [&](TConsoleTask*) {
    iPaintsAtStart = xPaints.n;
    iCpuAtStart = fr->pbrCpu->value();
  };
  fr->edCommand->setText(sTool + " -sleep 10000");
  fr->acRun->trigger();
  // The start set the load bar to full, the first report to the load
  // measured: neither painted yet.
  EXPECT_EQ(iCpuAtStart, 100);
  EXPECT_EQ(iPaintsAtStart, 0);
  EXPECT_EQ(xPaints.n, 0);
  ASSERT_TRUE(fWaitF([&] { return xPaints.n > 0; }));
  // The end sets the progress bar back.
  fr->pbrProgress->setValue(50);
  QCoreApplication::processEvents();
  const int iPainted = xPaints.n;
  fr->acKill->trigger();
  EXPECT_EQ(fr->pbrProgress->value(), 0);
  EXPECT_EQ(xPaints.n, iPainted);
  ASSERT_TRUE(fWaitF([&] { return xPaints.n > iPainted; }));
  fr->pbrCpu->removeEventFilter(&xPaints);
  fr->pbrProgress->removeEventFilter(&xPaints);
  delete fr;
}

}  // namespace
