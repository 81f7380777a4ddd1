// Many result panes on a 1600 x 1000 screen: thirty console lines pasted and
// run at once. The panes share the console's room and scroll sideways; the
// main window stays on the screen, and the arrangement it saves opens whole
// after a restart.
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QScrollArea>
#include <QScrollBar>

#include "KqVclTextEditor.h"
#include "LasConsole.h"
#include "LasConsoleRes.h"
#include "LasRunItem.h"
#include "JourneySteps.h"
#include "ListLri.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

constexpr int iPanes = 30;

// The window on the screen, and every panel inside it and not squeezed below
// its content's least size.
void WindowWholeP(TfmMainTavenor& xMain, const char* sWhen) {
  const QRect rScreen(QPoint(0, 0), ScreenSizeF());
  EXPECT_TRUE(rScreen.contains(xMain.frameGeometry()))
      << sWhen << ": " << xMain.frameGeometry().width() << " x " << xMain.frameGeometry().height();
  for (QDockWidget* x : xMain.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!x->isVisible() || x->isFloating() || !xMain.rect().intersects(x->geometry())) continue;
    EXPECT_TRUE(xMain.rect().contains(x->geometry())) << sWhen << ": " << x->objectName().toStdString();
    EXPECT_GE(x->width(), x->minimumSizeHint().width()) << sWhen << ": " << x->objectName().toStdString();
  }
}

TEST(ConsolePanes, ThirtyPanesStayInTheWindowAndTheLayoutSurvivesARestart) {
  TfmMainTavenor& xMain = xStartF();
  ConsoleToFrontP(xMain);
  if (HasFatalFailure()) return;
  TfrLasConsole* fr = xMain.frLasConsole;
  ASSERT_TRUE(fSteadyF(fr, 60000));
  const int iWidthBefore = xMain.frameGeometry().width();

  // Thirty lines pasted into the editor, then all run (the button, the question answered).
  QStringList asLines;
  for (int i = 1; i <= iPanes; ++i) asLines << QStringLiteral("quistal -i terrain_f1.las -print pane%1").arg(i);
  QApplication::clipboard()->setText(asLines.join(u'\n'));
  ClickP(fr->textConsole->viewport());
  KeyP("Ctrl+A");
  KeyP("Ctrl+V");
  ASSERT_TRUE(fWaitF([&] { return fr->textConsole->LineCount() >= iPanes; }));
  AnswerQuestionsP(QStringLiteral("Yes"));
  ActionClickP(fr->acExecAll);
  auto fAllDoneF = [&] {
    if (fr->PanesF().size() != iPanes) return false;
    for (int i = 0; i < iPanes; ++i) {
      TLasRunItem* x = nullptr;
      if (!fr->xListLri->fLasRunItemOfLineF(i, x) || x->eLrisState != lrisDone || !x->xFrOut) return false;
    }
    return true;
  };
  ASSERT_TRUE(fWaitF(fAllDoneF, 180000)) << fr->PanesF().size() << " panes";
  ASSERT_TRUE(fSteadyF(fr, 60000));
  PumpP(500);
  ShotP("30_panes");

  EXPECT_LE(xMain.frameGeometry().width(), std::max(iWidthBefore, ScreenSizeF().width()));
  WindowWholeP(xMain, "30 panes");
  // The panes share the console's room: the row scrolls sideways, every pane
  // at least its least width, the last run's pane in view.
  auto* sbx = fr->findChild<QScrollArea*>(QStringLiteral("sbxPanes"));
  ASSERT_TRUE(sbx);
  EXPECT_TRUE(sbx->horizontalScrollBar()->isVisible());
  EXPECT_LE(fr->width(), xMain.width());
  for (TfrLasConsoleRes* x : fr->PanesF())
    EXPECT_GE(x->width(), x->minimumSizeHint().width()) << x->objectName().toStdString();
  TfrLasConsoleRes* xLast = fr->PanesF().last();
  EXPECT_FALSE(xLast->visibleRegion().isEmpty());
  EXPECT_TRUE(xLast->textRes->toPlainText().contains(QStringLiteral("pane%1").arg(iPanes)))
      << xLast->textRes->toPlainText().toStdString();
  // A user scrolls to the first pane.
  sbx->horizontalScrollBar()->setValue(0);
  PumpP(300);
  EXPECT_FALSE(fr->PanesF().first()->visibleRegion().isEmpty());
  ShotP("30_panes_first");

  CloseP();
  EXPECT_EQ(iRestartF("ConsolePanesRestarted.SecondStart"), 0);
}

TEST(ConsolePanesRestarted, SecondStart) {
  JOURNEY_RESTART_ONLY();
  // the exit wrote the changed console text into the automatic save: taken
  OnModalP([](QWidget* xDlg) { ClickP(xDlg->findChild<QWidget*>(QStringLiteral("Yes"))); });
  TfmMainTavenor& xMain = xStartF();
  ASSERT_TRUE(fSteadyF(xMain.frLasConsole, 60000));
  PumpP(1000);
  ShotP("restarted");
  WindowWholeP(xMain, "restarted");
  EXPECT_EQ(xMain.frLasConsole->textConsole->LineCount(), iPanes);
}

}  // namespace
