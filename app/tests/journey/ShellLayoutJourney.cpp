// The shell's arrangement and notes as a user meets them: a clean start shows
// no warning, switching the user mode there and back keeps the 3D view's
// width (also after a restart), and a note typed before the program is closed
// is there at the next start.
#include <QFile>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>

#include "KqDockPanel.h"
#include "KqRadioGroup.h"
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
  CloseP();
  // the exit saved the changed project into its automatic-save twin
  QFile xTwin(xDemoF().sDir + QStringLiteral("/demo.auto.quelt"));
  ASSERT_TRUE(xTwin.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(xTwin.readAll()).contains(csNote));
  EXPECT_EQ(iRestartF("ShellLayout.NextStartShowsTheNoteAndTheWidth"), 0);
}

// The second start, on the project the exit saved (opening the regular file
// asks whether to take this newer save): the note is there, and the
// arrangement is the one the user left.
TEST(ShellLayout, NextStartShowsTheNoteAndTheWidth) {
  JOURNEY_RESTART_ONLY();
  TfmMainTavenor& xMain = xStartF({QStringLiteral("/user_private"), xDemoF().sDir + QStringLiteral("/demo.auto.quelt")});
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; }));
  EXPECT_TRUE(fWaitF([&] { return xMain.frLasNote->textNote->toPlainText().contains(csNote); }))
      << xMain.frLasNote->textNote->toPlainText().toStdString();
  PumpP(1500);
  ShotP("second_start");
  EXPECT_GT(iViewWidthF(xMain), 400);
  EXPECT_TRUE(fStatusCleanF()) << sStatusF().toStdString();
}

}  // namespace
