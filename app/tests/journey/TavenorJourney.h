// Journey tests: tavenor as its user meets it. Each test writes the demo
// folder as scripts/demo.sh writes it, runs the program's real start-up (the
// set-up main() runs, with the program's arguments) on an X server of its own,
// and drives the window with real pointer and key events sent through the X
// server (XTest), as a user's mouse and keyboard would. Screenshots of the
// screen land in "journey/" beside the test program.
//
// Every file named *Journey.cpp in this folder joins the test program
// tavenor_journey_tests; CTest runs each test in a process of its own, so
// every test starts the program afresh.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>

class QAction;
class QDockWidget;
class QMainWindow;
class TfmMainTavenor;

namespace journey {

// The demo folder of this test.
struct TDemo {
  QString sDir;      // the folder with the point files and demo.quelt
  QString sHome;     // HOME of the program
  QString sData;     // the program's data folder (settings, databases, log)
  QString sTools;    // the stand-in tools, first on PATH
  QString sProject;  // demo.quelt
};

// Writes the demo folder (once per process; a restarted program, see
// iRestartF, takes over the folder of the test that started it).
const TDemo& xDemoF();

// Starts the program as main() does, with these arguments after the program
// name (default: "/user_private" and the demo project, as scripts/demo.sh
// opens it): the X server of this test, the application object, the
// program's set-up, the main window shown. Returns once the window runs (the
// deferred start-up done); a failure to come up within the deadline fails the
// test. Once per process.
TfmMainTavenor& xStartF(const QStringList& asArgs = {});
// Before xStartF (or before iRestartF, for the second start): the size of the
// X server the program starts on; 1600 x 1000 unless set. A second start
// inherits the size of the first unless it is set again.
void ScreenSizeSetP(QSize xSize);
QSize ScreenSizeF();

// --- waiting ---------------------------------------------------------------
// Runs the event loop until xCond holds or the deadline passed; whether it held.
bool fWaitF(const std::function<bool()>& xCond, int iMsDeadline = 60000);
// Runs the event loop for the time given (for settling only, never to wait for
// an outcome: use fWaitF).
void PumpP(int iMs = 100);
// Waits until the widget is shown and has kept its place and size on the
// screen for a few checks (a panel that the window still arranges moves).
bool fSteadyF(QWidget* xW, int iMsDeadline = 60000);

// --- finding ---------------------------------------------------------------
// The visible or hidden widget or object of that object name below any
// top-level window; null when there is none.
QWidget* xWidgetF(const QString& sName);
QObject* xObjectF(const QString& sName);
template <typename T>
T* xFindF(const QString& sName) {
  return qobject_cast<T*>(xObjectF(sName));
}

// --- real input through the X server ---------------------------------------
// Moves the pointer to a point of the widget (its centre by default) and
// clicks; the events are sent through the X server and handled before the
// call returns.
void ClickP(QWidget* xW, QPoint xAt = QPoint(-1, -1), Qt::MouseButton eButton = Qt::LeftButton);
// Scrolls the widget into sight in the scrolled panels it sits in, as a user does before a click,
// and waits until it stays there (whole, unless it is larger than what shows it); whether it does.
bool fSightF(QWidget* xW);
// The same, failing the test when it does not.
void SightP(QWidget* xW);
void DoubleClickP(QWidget* xW, QPoint xAt = QPoint(-1, -1));
// Drags with the left button from one point of the widget to another.
void DragP(QWidget* xW, QPoint xFrom, QPoint xTo);
// Moves the pointer to a point of the screen / of a widget.
void MoveToP(QPoint xGlobal);
// Gives the top-level window that size through the X server, as a window
// manager does while the user drags its corner (the program asks for
// nothing); returns once the window has it, or fails the test.
void WindowSizeP(QWidget* xTop, QSize x);
// Turns the mouse wheel over a point of the widget by that many notches
// (positive: away from the user) and lets the program handle them.
void WheelP(QWidget* xW, QPoint xAt, int iNotches);
// A key with modifiers, as Qt writes key sequences: "Ctrl+Return", "F6",
// "Shift+Tab", "Escape", "a", "Ctrl+Space".
void KeyP(const QString& sKey);
// Types the text key by key (a line feed is Return).
void TypeP(const QString& sText);
// Chooses a menu entry of the main window's menu bar as a user does: a click
// on the menu's title, then on the entry (texts as shown, without "&"; a
// nested entry gives the path).
void MenuP(const QStringList& asPath);
// File > settings, then a click on the tab of page tsh; returns when that page shows.
void SettingsPageP(QWidget* tsh);
// Clicks the visible tool button or menu entry of the action.
void ActionClickP(QAction* xAc);
// A dock panel of xWin that shares its place with others as a tab: brought
// forward by a click on its tab, as a user does (nothing when it shows).
void PanelToFrontP(QMainWindow* xWin, QDockWidget* x);

// --- modal dialogs ---------------------------------------------------------
// A modal dialog opened by an input runs its own event loop inside the input
// call: register what to do with it before the input. The first modal window
// that shows gets xDo called once (from its event loop; ClickP and KeyP work
// there). Returns at once. Before xStartF it waits for a dialog of the start-up.
void OnModalP(std::function<void(QWidget* xDlg)> xDo);
// The button of a dialog whose text (without "&") is sText; null when none.
QWidget* xButtonF(QWidget* xDlg, const QString& sText);

// --- what the screen shows -------------------------------------------------
// The whole screen, or the part a widget covers, as the X server shows it.
QImage ScreenF();
QImage ScreenOfF(QWidget* xW);
// Saves the screen as journey/<test>_<sName>.png beside the test program and
// returns its path.
QString ShotP(const QString& sName);
// The number of distinct colours in the picture that cover at least
// iMinPixels pixels each, the colours given to ignore (a background) left out.
int iColourCountF(const QImage& x, int iMinPixels = 20, const QList<QRgb>& axIgnore = {});
// The text of the status line, the log view, and the log view's lines of
// level warning or error.
QString sStatusF();
// The status line shows no warning and no error (in either language).
bool fStatusCleanF();
QString sLogF();

// --- a second start --------------------------------------------------------
// Closes the window as its close button does and ends the program's work as
// main() does after its event loop (settings, layout and project written).
void CloseP();
// Runs the test named (e.g. "ShellLayoutRestarted.NextStartShowsTheNoteAndTheWidth")
// in a new process, which starts the program again on this test's demo folder; its
// exit code (0: passed). iMsDeadline is the longest time it may go without
// ending or saying ProgressP(). Below 0 it could not start, did not end in time or
// ran no test to its end, each a failure of its own with its reason. One that
// passed but whose leak check could not run gives 0 and marks the calling test
// skipped: not checked. The named test begins with JOURNEY_RESTART_ONLY().
int iRestartF(const char* sTest, int iMsDeadline = 400000);
// Whether this process is such a second start.
bool fRestartedF();
// Whether the running test's suite is named for a second start ("...Restarted"):
// CTest does not list such a test (cmake/TavTesting.cmake), its parent runs it.
bool fRestartSuiteF();
// Said by a second start that is still getting on: the deadline its first
// start waits by (iRestartF's, a time without progress) begins again.
void ProgressP();
// The exit code of a process whose leak check ended in a fatal error, from
// what the sanitizer wrote meanwhile and whether its tests passed: "not
// checked" (TAV_LEAK_CHECKER_FAILED) only for the checker's own crash after
// passed tests, else 1.
int iLeakCheckDeathCodeF(const std::string& sText, bool fPassed);

}  // namespace journey

// First line of a test that runs only as a second start (iRestartF). Its suite
// is named "...Restarted"; a test of another suite would be listed by CTest and
// skipped there, so it fails.
#define JOURNEY_RESTART_ONLY()                                                                              \
  if (!journey::fRestartSuiteF())                                                                           \
    FAIL() << "a test that runs only as a second start belongs to a suite named ...Restarted, which CTest " \
              "does not list";                                                                              \
  if (!journey::fRestartedF()) GTEST_SKIP() << "runs only as a second start"
