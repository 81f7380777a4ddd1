// Panels a user closes stay closed: in the expert mode the user types a note,
// closes the notes and the tool arguments by the buttons in their titles and
// quits; the next start (taking the automatic save the exit wrote) shows the
// arrangement as it was left, the closed panels closed and the others open.
// A closed panel stays closed through a switch to the simple mode and back,
// and the settings page, which the user never closed, is there after File >
// Beenden; clicking through its pages changes no project.
#include <QAbstractButton>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QTabBar>
#include <nlohmann/json.hpp>

#include "BrekkanList.h"
#include "KqDockPanel.h"
#include "KqProjStore.h"
#include "KqVclProjJson.h"
#include "JourneySteps.h"
#include "KqVclTextEditor.h"
#include "LasFiles.h"
#include "LasNote.h"
#include "MainTavenor.h"
#include "Settings.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

const QString csPanelNote = QStringLiteral("journey note 57");
const QStringList casClosed = {QStringLiteral("pnlLasNote0"), QStringLiteral("pnlBrekkanArgumentList")};
// Open panels, one of them in the same tab group as the closed tool arguments.
const QStringList casOpen = {QStringLiteral("pnlLasFiles"), QStringLiteral("pnl3dView"),
                             QStringLiteral("pnlQuistalView"), QStringLiteral("pnlBrekkanList")};

QDockWidget* xPanelF(TfmMainTavenor& xMain, const QString& sName) {
  return xMain.findChild<QDockWidget*>(sName, Qt::FindDirectChildrenOnly);
}

QString sTwinF() {
  return xDemoF().sDir + QStringLiteral("/demo.auto.quelt");
}

// The panels of the list that are closed (or open, with fOpen).
QStringList asPanelsF(TfmMainTavenor& xMain, const QStringList& asNames, bool fOpen) {
  QStringList as;
  for (const QString& s : asNames)
    if (QDockWidget* x = xPanelF(xMain, s); x && x->isHidden() != fOpen) as << s;
  return as;
}

// Waits until the widget stands still (the panels glide into a new arrangement).
bool fSettledF(QWidget* x) {
  QRect r;
  return fWaitF([&] {
    const QRect rNow(x->mapToGlobal(QPoint(0, 0)), x->size());
    const bool f = rNow == r && x->isVisible();
    r = rNow;
    PumpP(250);
    return f;
  });
}

// Brings a panel to the front by a click on its tab, as a user does (a panel
// without a tab is at the front).
void TabFrontP(TfmMainTavenor& xMain, QDockWidget* x) {
  for (QTabBar* xBar : xMain.findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
    for (int i = 0; i < xBar->count(); ++i)
      if (xBar->isVisible() && reinterpret_cast<QWidget*>(xBar->tabData(i).value<quintptr>()) == x) {
        ClickP(xBar, xBar->tabRect(i).center());
        return;
      }
}

// Closes the panel by the button in its title, as a user does, brought to the
// front first; returns once it is closed.
void PanelCloseP(TfmMainTavenor& xMain, const QString& sName) {
  QDockWidget* x = xPanelF(xMain, sName);
  ASSERT_TRUE(x && x->isVisible()) << sName.toStdString();
  TabFrontP(xMain, x);
  auto* xCross = x->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
  ASSERT_TRUE(xCross && fSettledF(xCross)) << sName.toStdString();
  ClickP(xCross);
  ASSERT_TRUE(fWaitF([&] { return x->isHidden(); })) << sName.toStdString();
}

// The panels of the window that show (open and holding a frame).
QStringList asShownF(TfmMainTavenor& xMain) {
  QStringList as;
  for (auto* x : xMain.findChildren<TKqDockPanel*>(Qt::FindDirectChildrenOnly))
    if (!x->isHidden() && !x->fEmptyF()) as << x->objectName();
  as.sort();
  return as;
}

// Each mode comes back as the user left it: in the expert mode the user opens
// the run statistics, in the simple mode closes the notes; a switch to the
// other mode and back shows what was left, not the mode's default.
TEST(ShellPanels, EachModeComesBackAsTheUserLeftIt) {
  TfmMainTavenor& xMain = xStartF();
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; }));
  PumpP(1000);
  MenuP({xMain.mniFunction->title().remove(u'&'), xMain.acLasExecStat->text().remove(u'&')});
  ASSERT_TRUE(fWaitF([&] { return asShownF(xMain).contains(QStringLiteral("pnlLasExecStat0")); }))
      << asShownF(xMain).join(u' ').toStdString();
  PumpP(1000);
  const QStringList asExpert = asShownF(xMain);
  ShotP("1_expert");

  SimpleModeBySettingsP();
  if (HasFatalFailure()) return;
  PumpP(1500);
  PanelCloseP(xMain, QStringLiteral("pnlLasNote0"));
  if (HasFatalFailure()) return;
  const QStringList asSimple = asShownF(xMain);
  ShotP("2_simple");

  ASSERT_TRUE(fWaitF([&] { return xMain.acExpertMode->isVisible(); }));
  ActionClickP(xMain.acExpertMode);
  ASSERT_TRUE(fWaitF([] { return frSettings->LasUserMode() == lumExpert; }));
  EXPECT_TRUE(fWaitF([&] { return asShownF(xMain) == asExpert; }))
      << asShownF(xMain).join(u' ').toStdString() << " instead of " << asExpert.join(u' ').toStdString();
  PumpP(1500);
  ShotP("3_expert_again");

  SimpleModeBySettingsP();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(fWaitF([&] { return asShownF(xMain) == asSimple; }, 10000))
      << asShownF(xMain).join(u' ').toStdString() << " instead of " << asSimple.join(u' ').toStdString();
  PumpP(1500);
  ShotP("4_simple_again");
}

TEST(ShellPanels, ClosedPanelsStayClosedAfterARestart) {
  TfmMainTavenor& xMain = xStartF();
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; }));
  ASSERT_TRUE(fWaitF([] { return sLogF().contains(QStringLiteral("file information [")); }));
  ASSERT_EQ(asPanelsF(xMain, casClosed + casOpen, true), casClosed + casOpen);

  // a note typed (the notes become the active frame), then its panel and the
  // tool arguments closed by the buttons in their titles
  ClickP(xMain.frLasNote->textNote->viewport());
  TypeP(csPanelNote);
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasNote->textNote->toPlainText().contains(csPanelNote); }));
  for (const QString& s : casClosed) {
    PanelCloseP(xMain, s);
    if (HasFatalFailure()) return;
  }
  PumpP(500);
  ShotP("closed");
  EXPECT_EQ(asPanelsF(xMain, casOpen, true), casOpen);
  CloseP();

  // The exit wrote the changed project into its automatic save: the closed
  // notes are no selected page there. A project written by an earlier run may
  // still name them: the next start takes such a one.
  QFile xTwin(sTwinF());
  ASSERT_TRUE(xTwin.open(QIODevice::ReadOnly));
  nlohmann::ordered_json xJson = nlohmann::ordered_json::parse(xTwin.readAll().toStdString());
  xTwin.close();
  ASSERT_TRUE(xJson.contains("Tavenor"));
  EXPECT_FALSE(xJson["Tavenor"].contains("SelectedPage")) << xJson["Tavenor"].dump();
  xJson["Tavenor"]["SelectedPage"] = "pnlLasNote0";
  ASSERT_TRUE(xTwin.open(QIODevice::WriteOnly | QIODevice::Truncate));
  xTwin.write(QByteArray::fromStdString(xJson.dump(2)));
  xTwin.close();
  EXPECT_EQ(iRestartF("ShellPanelsRestarted.NextStartKeepsThemClosed"), 0);
}

// The second start opens the automatic save (the note is there) and the frames
// finish their deferred start: the closed panels are still closed.
TEST(ShellPanelsRestarted, NextStartKeepsThemClosed) {
  JOURNEY_RESTART_ONLY();
  OnModalP([](QWidget* xDlg) { ClickP(xDlg->findChild<QWidget*>(QStringLiteral("Yes"))); });
  TfmMainTavenor& xMain = xStartF();
  ASSERT_TRUE(fWaitF([&] {
    return xMain.frKqProj->xStore->ProjFile().endsWith(QStringLiteral("/demo.quelt")) &&
           xMain.frKqProj->xStore->TwinNewer() && !xMain.frKqProj->xStore->Loading();
  })) << xMain.frKqProj->xStore->ProjFile().toStdString();
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasNote->textNote->toPlainText().contains(csPanelNote); }));
  ASSERT_TRUE(fWaitF([&] {
    return xMain.frBrekkanList && !xMain.frBrekkanList->tmInit->isActive() &&
           !xMain.frBrekkanList->fTmInitWaitingF();
  }));
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; }));
  PumpP(1500);
  ShotP("second_start");
  EXPECT_EQ(asPanelsF(xMain, casClosed, false), casClosed);
  EXPECT_EQ(asPanelsF(xMain, casOpen, true), casOpen);
}

TEST(ShellPanels, ClosedStaysClosedThroughTheModesAndSettingsStayThroughTheExit) {
  TfmMainTavenor& xMain = xStartF();
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; }));
  ASSERT_TRUE(fWaitF([] { return sLogF().contains(QStringLiteral("file information [")); }));
  PumpP(1500);
  ASSERT_FALSE(xMain.windowTitle().endsWith(QStringLiteral(" *"))) << xMain.windowTitle().toStdString();

  // every page of the settings looked at: the project is as it was
  QTabWidget* pc = frSettings->pc;
  for (int i = pc->count() - 1; i >= 0; --i) {
    if (!pc->tabBar()->isTabVisible(i)) continue;
    SettingsPageP(pc->widget(i));
    if (HasFatalFailure()) return;
    PumpP(300);
  }
  PumpP(1000);
  EXPECT_FALSE(xMain.frKqProj->xStore->ProjChanged());
  EXPECT_FALSE(xMain.windowTitle().endsWith(QStringLiteral(" *"))) << xMain.windowTitle().toStdString();

  // the tool arguments closed by the button in their title
  QDockWidget* xArgs = xPanelF(xMain, QStringLiteral("pnlBrekkanArgumentList"));
  PanelCloseP(xMain, QStringLiteral("pnlBrekkanArgumentList"));
  if (HasFatalFailure()) return;

  // simple on the settings page, back to expert with the tool bar's button
  SimpleModeBySettingsP();
  if (HasFatalFailure()) return;
  PumpP(1000);
  ASSERT_TRUE(fWaitF([&] { return xMain.acExpertMode->isVisible(); }));
  ActionClickP(xMain.acExpertMode);
  ASSERT_TRUE(fWaitF([] { return frSettings->LasUserMode() == lumExpert; }));
  PumpP(1500);
  ShotP("expert_again");
  EXPECT_TRUE(xArgs->isHidden()) << "the tool arguments closed by the user came back";
  QDockWidget* xSettings = frSettings->xDockPanelF();
  ASSERT_TRUE(xSettings);
  EXPECT_FALSE(xSettings->isHidden());

  MenuP({xMain.mniFile->title().remove(u'&'), xMain.mniExit->text().remove(u'&')});
  CloseP();
  EXPECT_EQ(iRestartF("ShellPanelsRestarted.NextStartHasTheSettingsPage"), 0);
}

// The start after File > Beenden: the settings page is where it was.
TEST(ShellPanelsRestarted, NextStartHasTheSettingsPage) {
  JOURNEY_RESTART_ONLY();
  OnModalP([](QWidget* xDlg) { ClickP(xDlg->findChild<QWidget*>(QStringLiteral("Yes"))); });
  TfmMainTavenor& xMain = xStartF();
  ASSERT_TRUE(fWaitF([&] { return xMain.frLasFiles->FileCount() >= 5; }));
  PumpP(1500);
  ShotP("after_quit");
  ASSERT_TRUE(frSettings && frSettings->xDockPanelF());
  EXPECT_FALSE(frSettings->xDockPanelF()->isHidden()) << "the settings page went with the exit";
  QDockWidget* xArgs = xPanelF(xMain, QStringLiteral("pnlBrekkanArgumentList"));
  ASSERT_TRUE(xArgs);
  EXPECT_TRUE(xArgs->isHidden());
}

}  // namespace
