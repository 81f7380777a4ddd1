// What runs is the text the editor shows: edits made through the editor
// itself (pastes over several lines, undo, redo, a replacement across lines;
// a block moved by drag and drop in LasConsoleEditsFocus.cpp), each followed
// by runs whose output names the text that ran. And file names that go into
// a console line: each hostile name, inserted and run by a stand-in tool
// directly, through the shell and after a shell word, arrives as it is, and
// nothing else runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTextBlock>
#include <QTextCursor>

#include "ConsoleRig.h"
#include "KqExceptions.h"

namespace {

struct TEditRig : TConsoleRig {
  TKqTextEditor* te() { return fr->textConsole; }
  // Selects the lines [iFirst, iLast] as a user does, the line end of the last one left out.
  void LinesSelectP(int iFirst, int iLast) {
    QTextCursor c(te()->document()->findBlockByNumber(iFirst));
    const QTextBlock b = te()->document()->findBlockByNumber(iLast);
    c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    te()->setTextCursor(c);
  }
  void PasteP(const QString& s) {
    QApplication::clipboard()->setText(s);
    te()->paste();
  }
};

TEST(ConsoleEdits, WhatRunsIsTheTextOnTheScreen) {
  const struct {
    const char* sWhat;
    std::function<void(TEditRig&)> xEdit;
    const char* sAfter;  // the editor's text after the edit
  } axCases[] = {
      {"paste over two lines", [](TEditRig& x) {
         x.LinesSelectP(0, 1);
         x.PasteP("echo c\necho d");
       },
       "echo c\necho d\necho z"},
      {"paste over three lines", [](TEditRig& x) {
         x.LinesSelectP(0, 2);
         x.PasteP("echo q\necho r\necho s");
       },
       "echo q\necho r\necho s"},
      {"paste over two lines, undone",
       [](TEditRig& x) {
         x.LinesSelectP(0, 1);
         x.PasteP("echo c\necho d");
         x.te()->undo();
       },
       "echo a\necho b\necho z"},
      {"paste over two lines, undone and redone",
       [](TEditRig& x) {
         x.LinesSelectP(0, 1);
         x.PasteP("echo c\necho d");
         x.te()->undo();
         x.te()->redo();
       },
       "echo c\necho d\necho z"},
      {"a replacement in every line at once, the caret on the first",
       [](TEditRig& x) {
         QTextCursor c(x.te()->document());
         c.beginEditBlock();
         for (QTextCursor h = x.te()->document()->find("echo "); !h.isNull();
              h = x.te()->document()->find("echo ", h))
           h.insertText("echo 1");
         c.endEditBlock();
         x.te()->CaretSetP(0, 0);
       },
       "echo 1a\necho 1b\necho 1z"},
  };
  TEditRig x;
  for (const auto& c : axCases) {
    SCOPED_TRACE(c.sWhat);
    x.TextSetP("echo a\necho b\necho z");
    // Run once, so that every command has a pane and a state to keep or lose.
    ASSERT_EQ(x.sRunLineF(0), "a");
    ASSERT_EQ(x.sRunLineF(1), "b");
    c.xEdit(x);
    ASSERT_EQ(x.te()->toPlainText(), c.sAfter);
    const QStringList xLines = QString(c.sAfter).split('\n');
    for (int i = 0; i < xLines.size(); ++i) {
      TLasRunItem* xItem = x.xItemF(i);
      ASSERT_TRUE(xItem) << i;
      EXPECT_EQ(xItem->sLineRun, xLines[i]) << i;
      EXPECT_EQ(x.sRunLineF(i), xLines[i].mid(5)) << i;
    }
  }
}

TEST(ConsoleNames, HostileNamesArriveAsTheyAreAndRunNothingElse) {
  TConsoleRig x;
  const QStringList xNames = {"a b.laz",     "a$(touch X).laz", "a`touch X`.laz", "t>victim.laz", "a;touch X.laz",
                              "it's.laz",    "q\" -o \"inj.laz", "-rf.laz",       "a|touch X&.laz", "%PATH%.laz",
                              "*.laz"};
  for (const QString& s : xNames) x.WriteP(s, "point data");
  // A tool run directly, the same through the shell, and after a shell word.
  const QStringList xLines = {"quistal64 -nc -i", "!C quistal64 -nc -i", "command quistal64 -nc -i"};
  const QStringList xBefore = QDir(x.sFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  int iRuns = 0;
  for (const QString& sLine : xLines) {
    for (const QString& sName : xNames) {
      SCOPED_TRACE((sLine + " | " + sName).toStdString());
      x.TextSetP(sLine);
      x.fr->textConsole->CaretSetP(0, 0);
      x.fr->AddFileP(sName);
      const QString sShown = x.fr->textConsole->LineText(0);
      x.fr->acExecLine->trigger();
      ASSERT_TRUE(x.fWaitDoneF());
      const QList<QStringList> xArgs = x.ArgsF("quistal64");
      ASSERT_EQ(xArgs.size(), ++iRuns) << sShown.toStdString();
      QStringList xExpect = {"-nc", "-i", sName.startsWith('-') ? "./" + sName : sName};
      if (sLine.startsWith("quistal64")) xExpect << "-v";  // a tool line runs verbose
      EXPECT_EQ(xArgs.last(), xExpect) << sShown.toStdString();
    }
  }
  // Nothing else ran: no file made, none overwritten, no other start.
  QStringList xAfter = QDir(x.sFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  xAfter.removeAll("stamps.log");
  EXPECT_EQ(xAfter, xBefore);
  QFile f(x.sFolder + "t>victim.laz");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "point data");
  for (const TStamp& s : x.StampsF()) EXPECT_EQ(s.sTool, "quistal64");
  // A name with a line break cannot stand in a command line: refused, the line stays.
  x.TextSetP("quistal64 -i");
  EXPECT_THROW(x.fr->AddFileP("a\nrm -rf x.laz"), EOwnNonFatal);
  EXPECT_EQ(x.fr->textConsole->toPlainText(), "quistal64 -i");
}

TEST(ConsoleNames, AnAddedLineRunsItself) {
  TConsoleRig x;
  const QString sName = "q\" -o \"inj.laz";
  x.WriteP(sName, "point data");
  x.TextSetP("echo first");
  x.fr->AddFullLineRunP("quistal64 -nc -i " + TfrLasConsole::sFileArgF(sName));
  ASSERT_TRUE(x.fWaitDoneF());
  // The added line ran, not the empty line the caret went to, nor the first.
  EXPECT_EQ(x.fr->textConsole->CaretLine(), 2);
  EXPECT_EQ(x.ArgsF("quistal64"), QList<QStringList>({{"-nc", "-i", sName, "-v"}}));
  EXPECT_EQ(x.xItemF(1)->eLrisState, lrisDone);
  EXPECT_EQ(x.xItemF(0)->eLrisState, lrisNew);
  EXPECT_FALSE(QFile::exists(x.sFolder + "inj.laz"));
}

}  // namespace
