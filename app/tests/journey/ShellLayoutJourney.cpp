// The shell's arrangement and notes as a user meets them: a clean start shows
// no warning, switching the user mode there and back keeps the 3D view's
// width, a width the user drags is the one the next start shows, and a note
// typed before the program is closed is there at the next start (its project
// opened as a user opens it, taking the newer automatic save it is offered).
#include <algorithm>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <memory>

#include "KqDockPanel.h"
#include "KqProjStore.h"
#include "KqRadioGroup.h"
#include "KqVclProjJson.h"
#include "KqVclTextEditor.h"
#include "LasFiles.h"
#include "LasGL3dViewPool.h"
#include "LasNote.h"
#include "MainTavenor.h"
#include "Settings.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

const QString csNote = QStringLiteral("journey note 47");

int iViewWidthF(TfmMainTavenor& xMain) {
  return xMain.frLasGL3dView ? xMain.frLasGL3dView->width() : 0;
}

// The 3D view's width the first start left, for the second start.
QString sWidthFileF() { return xDemoF().sDir + QStringLiteral("/journey_view_width"); }

// The radio button of the settings page's user-mode group at that index.
QRadioButton* xModeButtonF(int i) {
  const QList<QRadioButton*> ax = frSettings->rgpUserMode->findChildren<QRadioButton*>();
  return i < ax.size() ? ax[i] : nullptr;
}

TEST(ShellLayout, ModeSwitchKeepsTheViewAndANoteSurvivesTheExit) {
  TfmMainTavenor& xMain = xStartF();
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; }));
  ASSERT_TRUE(fWaitF([] { return sLogF().contains(QStringLiteral("file information [")); }));
  PumpP(1500);
  ShotP("start");
  EXPECT_TRUE(fStatusCleanF()) << sStatusF().toStdString();
  // opening the project changed nothing
  EXPECT_FALSE(xMain.windowTitle().endsWith(u'*')) << xMain.windowTitle().toStdString();
  const int iW0 = iViewWidthF(xMain);
  ASSERT_GT(iW0, 400);

  // Expert -> Simple on the settings page's "Bedienung" page
  SettingsPageP(frSettings->tshOperation);
  QRadioButton* xSimple = xModeButtonF(lumSimple);
  ASSERT_TRUE(xSimple);
  ASSERT_TRUE(fWaitF([&] { return xSimple->isVisible(); }));
  PumpP(500);
  ShotP("settings");
  ClickP(xSimple, QPoint(8, xSimple->height() / 2));
  ASSERT_TRUE(fWaitF([] { return frSettings->LasUserMode() == lumSimple; }));
  PumpP(1000);
  ShotP("simple");

  // Simple -> Expert with the tool bar's mode button
  ASSERT_TRUE(fWaitF([&] { return xMain.acExpertMode->isVisible(); }));
  ActionClickP(xMain.acExpertMode);
  ASSERT_TRUE(fWaitF([] { return frSettings->LasUserMode() == lumExpert; }));
  PumpP(1500);
  ShotP("expert_again");
  EXPECT_GE(iViewWidthF(xMain), iW0 * 8 / 10) << "before " << iW0;

  // the 3D view made narrower with the mouse, on the separator at its left edge
  QDockWidget* xViewDock = nullptr;
  for (QWidget* x = xMain.frLasGL3dView; x && !xViewDock; x = x->parentWidget())
    if (x->parentWidget() == &xMain) xViewDock = qobject_cast<QDockWidget*>(x);
  ASSERT_TRUE(xViewDock);
  const int iWide = iViewWidthF(xMain);
  const QPoint xSep(xViewDock->geometry().left() - 2, xViewDock->geometry().center().y());
  DragP(&xMain, xSep, xSep + QPoint(120, 0));
  ASSERT_TRUE(fWaitF([&] { return iViewWidthF(xMain) < iWide - 60; })) << iViewWidthF(xMain) << " of " << iWide;
  PumpP(500);
  ShotP("narrowed");

  // a note, typed
  TfrLasNote* frNote = xMain.frLasNote;
  ASSERT_TRUE(frNote);
  xMain.acLasNote->trigger();
  ASSERT_TRUE(fWaitF([&] { return frNote->textNote->isVisible(); }));
  ClickP(frNote->textNote->viewport());
  TypeP(csNote);
  ASSERT_TRUE(fWaitF([&] { return frNote->textNote->toPlainText().contains(csNote); }));
  EXPECT_TRUE(xMain.windowTitle().endsWith(QStringLiteral(" *")));
  ShotP("note_typed");
  const int iWidthLeft = iViewWidthF(xMain);
  {
    QFile f(sWidthFileF());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(iWidthLeft));
  }
  CloseP();
  // the exit saved the changed project into its automatic-save twin
  QFile xTwin(xDemoF().sDir + QStringLiteral("/demo.auto.quelt"));
  ASSERT_TRUE(xTwin.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(xTwin.readAll()).contains(csNote));
  EXPECT_EQ(iRestartF("ShellLayoutRestarted.NextStartShowsTheNoteAndTheWidth"), 0);
}

// The second start, on the demo project as before: opening it asks whether to
// take the newer automatic save the exit wrote, and the user says yes. The note
// is there, and the 3D view has its share of the window again: a viewer left
// narrower by a separator stays so for the run it was dragged in.
TEST(ShellLayoutRestarted, NextStartShowsTheNoteAndTheWidth) {
  JOURNEY_RESTART_ONLY();
  auto fAsked = std::make_shared<bool>(false);
  OnModalP([fAsked](QWidget* xDlg) {
    *fAsked = true;
    ShotP("newer_save_question");
    ClickP(xDlg->findChild<QWidget*>(QStringLiteral("Yes")));
  });
  TfmMainTavenor& xMain = xStartF();
  EXPECT_TRUE(*fAsked) << "no question about the newer save";
  // the automatic save taken is a backup: the project is still demo
  EXPECT_TRUE(fWaitF([&] {
    return xMain.frKqProj->xStore->ProjFile().endsWith(QStringLiteral("/demo.quelt")) &&
           xMain.frKqProj->xStore->TwinNewer();
  })) << xMain.frKqProj->xStore->ProjFile().toStdString();
  EXPECT_TRUE(xMain.windowTitle().contains(QStringLiteral("[demo]"))) << xMain.windowTitle().toStdString();
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; }));
  EXPECT_TRUE(fWaitF([&] { return xMain.frLasNote->textNote->toPlainText().contains(csNote); }))
      << xMain.frLasNote->textNote->toPlainText().toStdString();
  PumpP(1500);
  ShotP("second_start");
  QFile f(sWidthFileF());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const int iLeft = f.readAll().toInt(), iShare = (xMain.width() * 40 + 99) / 100 + 16;
  EXPECT_GE(iViewWidthF(xMain), std::max(iLeft, iShare)) << "left " << iLeft << ", share " << iShare;
  EXPECT_TRUE(fStatusCleanF()) << sStatusF().toStdString();
}

}  // namespace
