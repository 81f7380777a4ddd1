// A block of the console moved with the mouse, as a user drags it: the
// pointer and its button go through the X server (XTest), the editor's own
// drag and drop moves the text. The line count stays; what runs afterwards
// is the text the editor shows, also after undo and redo.
#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "ConsoleRig.h"

// The X headers last: their macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#undef Bool
#undef Status
#undef None
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut

namespace {

struct TDragRig : TConsoleRig {
  Display* xDpy = XOpenDisplay(nullptr);
  TDragRig() {
    xOwner.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&xOwner));
  }
  ~TDragRig() {
    if (xDpy) XCloseDisplay(xDpy);
  }
  TKqTextEditor* te() { return fr->textConsole; }
  void PointerP(QPoint xGlobal) {
    XTestFakeMotionEvent(xDpy, -1, xGlobal.x(), xGlobal.y(), CurrentTime);
    XSync(xDpy, 0);
    QTest::qWait(30);
  }
  // Selects the line iFrom with its line end and drags it to the start of line iTo.
  // On a loaded machine, with other tests' windows on the same X server, a
  // gesture may reach another window: one that moved nothing is made again.
  // Whether a gesture moved the text.
  bool fLineDragF(int iFrom, int iTo) {
    const QString sBefore = te()->toPlainText();
    for (int iTry = 0; iTry < 3 && te()->toPlainText() == sBefore; ++iTry) LineDragOnceP(iFrom, iTo, sBefore);
    QTest::qWait(50);
    return te()->toPlainText() != sBefore;
  }
  void LineDragOnceP(int iFrom, int iTo, const QString& sBefore) {
    // other tests' windows on the same X server may lie over this one
    xOwner.raise();
    xOwner.activateWindow();
    QTest::qWait(100);
    QTextCursor c(te()->document()->findBlockByNumber(iFrom));
    c.setPosition(te()->document()->findBlockByNumber(iFrom + 1).position(), QTextCursor::KeepAnchor);
    te()->setTextCursor(c);
    QWidget* v = te()->viewport();
    QTextCursor xIn(te()->document()->findBlockByNumber(iFrom));
    xIn.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
    const QPoint xFrom = v->mapToGlobal(te()->cursorRect(xIn).center());
    const QPoint xTo =
        v->mapToGlobal(te()->cursorRect(QTextCursor(te()->document()->findBlockByNumber(iTo))).center() + QPoint(1, 0));
    PointerP(xFrom);
    // Press, moves and release go to the X server at once: the drag starts
    // inside the handling of the first move and takes the others in its own loop.
    XTestFakeButtonEvent(xDpy, 1, 1, CurrentTime);
    for (int i = 1; i <= 10; ++i) {
      const QPoint x = xFrom + (xTo - xFrom) * i / 10;
      XTestFakeMotionEvent(xDpy, -1, x.x(), x.y(), CurrentTime);
    }
    XTestFakeButtonEvent(xDpy, 1, 0, CurrentTime);
    XSync(xDpy, 0);
    fWaitF([&] { return te()->toPlainText() != sBefore; }, 10000);
  }
};

TEST(ConsoleEditsFocus, ALineDraggedAboveAnotherRunsWhereItNowStands) {
  TDragRig x;
  ASSERT_TRUE(x.xDpy);
  const struct {
    const char* sWhat;
    std::function<void(TKqTextEditor*)> xAfterDrag;
    const char* sAfter;
  } axCases[] = {
      {"dragged", [](TKqTextEditor*) {}, "echo b\necho a\necho z"},
      {"dragged and undone", [](TKqTextEditor* te) { te->undo(); }, "echo a\necho b\necho z"},
      {"dragged, undone and redone",
       [](TKqTextEditor* te) {
         te->undo();
         te->redo();
       },
       "echo b\necho a\necho z"},
  };
  for (const auto& c : axCases) {
    SCOPED_TRACE(c.sWhat);
    x.TextSetP("echo a\necho b\necho z");
    ASSERT_EQ(x.sRunLineF(0), "a");
    ASSERT_EQ(x.sRunLineF(1), "b");
    // the drag itself moved the line, before any undo
    ASSERT_TRUE(x.fLineDragF(1, 0)) << "no drag moved the text";
    ASSERT_EQ(x.te()->toPlainText(), "echo b\necho a\necho z");
    c.xAfterDrag(x.te());
    ASSERT_EQ(x.te()->toPlainText(), c.sAfter);
    const QStringList xLines = QString(c.sAfter).split('\n');
    for (int i = 0; i < xLines.size(); ++i) {
      ASSERT_TRUE(x.xItemF(i)) << i;
      EXPECT_EQ(x.xItemF(i)->sLineRun, xLines[i]) << i;
      EXPECT_EQ(x.sRunLineF(i), xLines[i].mid(5)) << i;
    }
  }
}

}  // namespace
