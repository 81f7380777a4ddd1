// Keys of the console editor and the input assistant's show, hide and
// apply, with a stand-in assistant, in a real window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "ConsoleRig.h"
#include "KqInstance.h"
#include "LasConsolePopup.h"

namespace {

// Offers something everywhere; a chosen text comes back on an accepted end.
class TStandInPopup : public ILasConsolePopup {
 public:
  // The pointer is kept for the object's whole life and HideP calls through it, so the host must
  // outlive the assistant.
  explicit TStandInPopup(ILasConsolePopupHost* x) : xHost(x) {}
  // Keeps the token and the caret's offset in it for the tests to compare. The counter lets a test
  // show that the console did not even ask.
  bool fPrepareF(const TLriToken& xLt, int iPosInToken) override {
    xToken = xLt;
    iPos = iPosInToken;
    ++iPrepared;
    return true;
  }
  void ShowAtP(QWidget*, const QPoint& xAt) override {
    fVisible = true;
    xPos = xAt;
  }
  // The flag and the result are set before the host is told, so a host that asks for either inside
  // PopupClosedP sees the closed state and the final text. A cancelled end empties the result,
  // even if a choice is still set.
  void HideP(bool fCancel) override {
    fVisible = false;
    sResult = fCancel ? QString() : sChoice;
    xHost->PopupClosedP();
  }
  bool fVisibleF() const override { return fVisible; }
  // Stays false even after FocusP, which only counts its calls: the keyboard remains with the
  // editor and the tests can go on sending keys there.
  bool fHasFocusF() const override { return false; }
  void FocusP() override { ++iFocused; }
  QString sResultF() const override { return sResult; }
  bool fEnterTakesF() const override { return fEnterTakes; }
  // Takes the two list keys and leaves every other key to the caller by returning false. Modifiers
  // are not looked at.
  bool fKeyForwardF(QKeyEvent* e) override {
    if (e->key() != Qt::Key_Up && e->key() != Qt::Key_Down) return false;
    ++iKeys;
    return true;
  }
  ILasConsolePopupHost* xHost;
  TLriToken xToken;
  int iPos = 0, iPrepared = 0, iFocused = 0, iKeys = 0;
  bool fVisible = false, fEnterTakes = false;
  QPoint xPos;
  // sChoice is what a test wants picked; it becomes sResult only when HideP ends without a cancel.
  QString sChoice, sResult;
};

struct TFocusRig : TConsoleRig {
  TStandInPopup* xPop = nullptr;
  TFocusRig() {
    // The lambda holds this rig's address, which is why the destructor has to take the factory out
    // again.
    LasConsolePopupFactorySetP([this](ILasConsolePopupHost* x, QWidget*) { return xPop = new TStandInPopup(x); });
    xOwner.activateWindow();
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot stand
    // in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&xOwner));
    EXPECT_TRUE(fWaitF([&] { return fr->fHistUpdateDoneF(); }));
    fr->textConsole->setFocus();
    QCoreApplication::processEvents();
  }
  // Runs before the base class is torn down, so the factory is already gone while the console
  // closes.
  ~TFocusRig() { LasConsolePopupFactorySetP({}); }
  TKqTextEditor* te() { return fr->textConsole; }
  // The key goes to the editor itself, whichever widget has the focus.
  void KeyP(int k, Qt::KeyboardModifiers e = Qt::NoModifier) { QTest::keyClick(te(), Qt::Key(k), e); }
  // Waits for the assistant's result to be written back.
  void AppliedWaitP() { ASSERT_TRUE(fWaitF([&] { return !fr->tmEdit->isActive(); }, 5000)); }
};

TEST(ConsoleEditor, EscapeKeepsTheAssistantAwayUntilAskedFor) {
  TFocusRig x;
  x.TextSetP("quistal -i a.laz");
  // Column 9 lies between "-" (column 8) and "i", so the token is "-i" and the offset in it is 1.
  x.te()->CaretSetP(0, 9);
  ASSERT_TRUE(x.xPop);
  EXPECT_TRUE(x.xPop->fVisible);
  EXPECT_EQ(x.xPop->xToken.sContent, "-i");
  EXPECT_EQ(x.xPop->iPos, 1);
  // Below the caret's line.
  EXPECT_GT(x.xPop->xPos.y(), x.te()->cursorRect().bottom());
  x.KeyP(Qt::Key_Escape);
  EXPECT_FALSE(x.xPop->fVisible);
  EXPECT_TRUE(x.fr->PopupHidden());
  EXPECT_TRUE(x.fr->xacShowPopup->isVisible());
  // A caret move and a typed letter: neither may bring the assistant back after Escape, only
  // Ctrl+J does.
  x.KeyP(Qt::Key_Right);
  x.KeyP(Qt::Key_X);
  EXPECT_FALSE(x.xPop->fVisible);
  x.KeyP(Qt::Key_J, Qt::ControlModifier);
  EXPECT_TRUE(x.xPop->fVisible);
  EXPECT_FALSE(x.fr->xacShowPopup->isVisible());
  // List keys go to the assistant while it shows; Alt+Down gives it the focus.
  x.KeyP(Qt::Key_Down);
  EXPECT_EQ(x.xPop->iKeys, 1);
  x.KeyP(Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(x.xPop->iFocused, 1);
  // Scrolling hides it.
  x.TextSetP(QString("quistal\n").repeated(200));
  x.KeyP(Qt::Key_J, Qt::ControlModifier);
  EXPECT_TRUE(x.xPop->fVisible);
  // The 200 lines are needed here: a text that fits the window has nothing to scroll.
  x.te()->TopLineSetP(50);
  EXPECT_FALSE(x.xPop->fVisible);
}

TEST(ConsoleEditor, AChosenEntryReplacesTheWordAtTheCaret) {
  TFocusRig x;
  const struct {
    const char* sText;
    int iLine, iCol;
    int iKey;
    Qt::KeyboardModifiers eMod;
    const char *sChoice, *sAfter;
    // The caret ends behind the blank that follows the inserted word, or at the word's end if
    // there is none. In the third case "-o" goes in at column 8 and ends at 10, and the blank
    // makes it 11; in the second "-v" goes in at 17 and the caret stays at 19.
    int iCaretCol;
  } axCases[] = {
      {"quist -i a.laz", 0, 3, Qt::Key_Tab, Qt::NoModifier, "quistal", "quistal -i a.laz", 8},
      {"quistal -i a.laz ", 0, 17, Qt::Key_Space, Qt::ControlModifier, "-v", "quistal -i a.laz -v", 19},
      {"quistal  -i a.laz", 0, 8, Qt::Key_Return, Qt::AltModifier, "-o", "quistal -o -i a.laz", 11},
      {"", 0, 0, Qt::Key_Tab, Qt::NoModifier, "quistor", "quistor", 7},
  };
  for (const auto& c : axCases) {
    x.TextSetP(c.sText);
    x.te()->CaretSetP(c.iLine, c.iCol);
    x.KeyP(Qt::Key_J, Qt::ControlModifier);
    ASSERT_TRUE(x.xPop->fVisible) << c.sText;
    // Must be set before the key is sent, since HideP copies it while the key is handled.
    x.xPop->sChoice = c.sChoice;
    x.KeyP(c.iKey, c.eMod);
    // The text is written back by a timer after the key has returned; compared at once, it could
    // still be the old one.
    x.AppliedWaitP();
    EXPECT_EQ(x.te()->toPlainText(), c.sAfter) << c.sText;
    EXPECT_EQ(x.te()->CaretColumn(), c.iCaretCol) << c.sText;
  }
  // Without the assistant Tab moves the focus to the next control and types
  // nothing; Shift+Tab moves it back.
  x.TextSetP("quistal");
  x.te()->CaretSetP(0, 7);
  // Closes the assistant first, otherwise Tab would take an entry instead of moving the focus.
  x.KeyP(Qt::Key_Escape);
  x.KeyP(Qt::Key_Tab);
  EXPECT_EQ(x.te()->toPlainText(), "quistal");
  EXPECT_FALSE(x.te()->hasFocus());
  QWidget* xNext = QApplication::focusWidget();
  ASSERT_TRUE(xNext);
  // Sent to the widget that now has the focus, as KeyP would address the editor.
  QTest::keyClick(xNext, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(x.te()->hasFocus());
  x.KeyP(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_FALSE(x.te()->hasFocus());
}

// A line pasted into the emptied editor runs at once, by the button and by
// Ctrl+Return, without a key typed first.
TEST(ConsoleEditor, APastedLineRunsAtOnce) {
  TFocusRig x;
  const struct {
    const char* sHow;
    std::function<void()> xRunP;
  } axCases[] = {
      {"button", [&] { x.fr->acExecLine->trigger(); }},
      {"Ctrl+Return", [&] { x.KeyP(Qt::Key_Return, Qt::ControlModifier); }},
  };
  for (const auto& c : axCases) {
    x.te()->selectAll();
    x.KeyP(Qt::Key_Delete);
    ASSERT_TRUE(x.te()->toPlainText().isEmpty());
    QGuiApplication::clipboard()->setText(QStringLiteral("quistal -i a.laz -print pasted"));
    x.KeyP(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(x.te()->toPlainText(), "quistal -i a.laz -print pasted");
    EXPECT_TRUE(x.fr->acExecLine->isEnabled()) << c.sHow;
    c.xRunP();
    // Waits for the run to leave its new state first, so that the next wait is for a run that has
    // begun.
    ASSERT_TRUE(x.fWaitF([&] { return x.xItemF(0) && x.xItemF(0)->eLrisState != lrisNew; })) << c.sHow;
    ASSERT_TRUE(x.fWaitDoneF());
    ASSERT_TRUE(x.xItemF(0)->xFrOut);
    EXPECT_TRUE(x.xItemF(0)->xFrOut->textRes->toPlainText().contains("pasted")) << c.sHow;
  }
  // Pasted with its line break, the caret stands below the line: the key
  // runs nothing, and the status line says why.
  struct TMain : IKqMainForm {
    QStringList xInfo;
    void InfoP(const QString& s, TLogType, double, bool) override { xInfo << s; }
  } xMain;
  // The main form is a global pointer and xMain a local object. Between the swap and the restore
  // stand only EXPECTs: an ASSERT that failed there would return and leave the global pointing at
  // a dead object.
  IKqMainForm* const xMainWas = xKqMainForm;
  xKqMainForm = &xMain;
  x.te()->selectAll();
  x.KeyP(Qt::Key_Delete);
  QGuiApplication::clipboard()->setText(QStringLiteral("quistal -i a.laz -print again\n"));
  x.KeyP(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(x.te()->CaretLine(), 1);
  x.KeyP(Qt::Key_Return, Qt::ControlModifier);
  xKqMainForm = xMainWas;
  EXPECT_EQ(xMain.xInfo, QStringList{"Zeile 2 enthält keinen Befehl: die Schreibmarke in die Zeile des Befehls setzen"});
  EXPECT_EQ(x.xItemF(0)->eLrisState, lrisNew);
}

TEST(ConsoleEditor, KeysMoveByTokensAndRunTheLine) {
  TFocusRig x;
  x.TextSetP("quistal -i a.laz\n\nquistor -i a.laz -print done\n");
  x.te()->CaretSetP(0, 12);
  x.KeyP(Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(x.te()->CaretLine(), 2);
  EXPECT_EQ(x.te()->CaretColumn(), 0);
  x.KeyP(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(x.te()->CaretLine(), 0);
  EXPECT_EQ(x.te()->CaretColumn(), 11);
  x.te()->CaretSetP(2, 3);
  x.KeyP(Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(x.fWaitDoneF());
  EXPECT_EQ(x.xItemF(2)->eLrisState, lrisDone);
  EXPECT_EQ(x.xItemF(0)->eLrisState, lrisNew);
  EXPECT_TRUE(x.xItemF(2)->xFrOut->textRes->toPlainText().contains("done"));
  // Shift+Return runs the caret line too, Shift+Escape aborts it.
  x.TextSetP("quistal -i a.laz -sleep 30000\n");
  x.te()->CaretSetP(0, 1);
  x.KeyP(Qt::Key_Return, Qt::ShiftModifier);
  // The abort needs a run under way, so the key is held back until the item says it is running.
  ASSERT_TRUE(x.fWaitF([&] { return x.xItemF(0) && x.xItemF(0)->eLrisState == lrisRunning; }));
  x.KeyP(Qt::Key_Escape, Qt::ShiftModifier);
  ASSERT_TRUE(x.fWaitDoneF(20000));
  EXPECT_EQ(x.xItemF(0)->eLrirRes, lrirErr);
}

TEST(ConsoleEditor, TheAssistantOffersArgumentsAndWritesTheChoiceBack) {
  TConsoleRig x;
  LasConsolePopupInstallP();
  x.xOwner.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&x.xOwner));
  ASSERT_TRUE(x.fWaitF([&] { return x.fr->fHistUpdateDoneF(); }));
  x.fr->textConsole->setFocus();
  x.TextSetP("quistal -i a.laz ");
  x.fr->textConsole->CaretSetP(0, 17);
  QTest::keyClick(x.fr->textConsole, Qt::Key_J, Qt::ControlModifier);
  ASSERT_TRUE(x.fr->xFrPop);
  ASSERT_TRUE(x.fWaitF([&] { return x.fr->xFrPop->fVisibleF(); }, 5000));
  QTest::qWait(100);
  EXPECT_TRUE(x.xOwner.grab().save(QCoreApplication::applicationDirPath() + "/console_assistant.png"));
  QTest::keyClick(x.fr->textConsole, Qt::Key_Tab);
  // Only the leading "-" of the inserted argument is checked, not which argument the assistant
  // puts first.
  ASSERT_TRUE(x.fWaitF([&] { return x.fr->textConsole->toPlainText() != "quistal -i a.laz "; }, 5000));
  EXPECT_TRUE(x.fr->textConsole->toPlainText().startsWith("quistal -i a.laz -")) << x.fr->textConsole->toPlainText().toStdString();
  LasConsolePopupFactorySetP({});
}

}  // namespace

namespace {

TEST(ConsoleEditor, EnterTakesTheEntryARunClosesTheAssistantNoFocusShowsNothing) {
  TFocusRig x;
  // Enter takes the entry where the assistant says so...
  x.TextSetP("quis");
  x.te()->CaretSetP(0, 4);
  x.KeyP(Qt::Key_J, Qt::ControlModifier);
  ASSERT_TRUE(x.xPop->fVisible);
  x.xPop->sChoice = "quistal64";
  x.xPop->fEnterTakes = true;
  x.KeyP(Qt::Key_Return);
  x.AppliedWaitP();
  EXPECT_EQ(x.te()->toPlainText(), "quistal64");
  // ...else it starts a new line.
  x.xPop->fEnterTakes = false;
  // Column 9 is the end of "quistal64". The choice from before is still set, so a wrongly taken
  // entry would show as a missing line break.
  x.te()->CaretSetP(0, 9);
  x.KeyP(Qt::Key_J, Qt::ControlModifier);
  ASSERT_TRUE(x.xPop->fVisible);
  x.KeyP(Qt::Key_Return);
  EXPECT_EQ(x.te()->toPlainText(), "quistal64\n");
  // A run closes it, and nothing brings it back until the user moves on.
  x.TextSetP("echo hi");
  x.te()->CaretSetP(0, 7);
  x.KeyP(Qt::Key_J, Qt::ControlModifier);
  ASSERT_TRUE(x.xPop->fVisible);
  x.KeyP(Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(x.fWaitDoneF());
  // Leaves time for a delayed show to happen, which the check below would then catch.
  QTest::qWait(200);
  EXPECT_FALSE(x.xPop->fVisible);
  // A caret set while the editor has no keyboard (a project loaded at
  // start) shows nothing.
  x.te()->clearFocus();
  x.xOwner.setFocus();
  // Read before the text and caret change, so that any request to the assistant from here on shows
  // in the count.
  const int iPrepared = x.xPop->iPrepared;
  x.TextSetP("quistal -i a.laz\nquistor");
  x.te()->CaretSetP(1, 3);
  EXPECT_FALSE(x.xPop->fVisible);
  EXPECT_EQ(x.xPop->iPrepared, iPrepared);
}

}  // namespace
