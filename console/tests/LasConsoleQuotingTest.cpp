// Hostile file names put into console lines of every shape by every way a
// name gets there (file list, "Quistal ausführen", the assistant, the
// argument list), then run: the stand-in tool's log shows exactly the words
// the line shows, and nothing else ran.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTextBlock>
#include <QTimer>
#include <QTextCursor>

#include "ConsoleRig.h"
#include "KqIOUtils.h"
#include "LasBase.h"
#include "LasConsolePopupModel.h"
#include "ListLri.h"
#include "dprocess.h"

namespace {

// Each line shape; "Sk" tags the run; "%N%" stands for the name as
// received, "%N2%" for the one the assistant put in.
struct TShape {
  const char* sLines;     // the lines before anything is inserted (the last one gets the insertions)
  QStringList xArgs;      // what the stand-in must receive
};

QStringList xArgsOfF(const QStringList& xPattern, const QString& sN, const QString& sN2) {
  QStringList x;
  for (QString s : xPattern) x << (s == "%N%" ? sN : s == "%N2%" ? sN2 : s);
  return x;
}

// What the input assistant puts in when the user takes the file sFile at a
// file parameter: the model's own result for the offered entry.
QString sAssistantFileF(const TConsoleRig& x, const QString& sDir, const QString& sFile) {
  TLriStringLines xLines;
  xLines.xSl = {"quistal64 -i "};
  TListLri xList(&xLines, x.xCat.xCache.get());
  xList.MatchFullP();
  TLasRunItem* xItem = nullptr;
  if (!xList.fLasRunItemOfLineF(0, xItem)) return {};
  TLcpModel xModel;
  xModel.xCtx.xCache = x.xCat.xCache.get();
  xModel.xCtx.sDirectory = sDir;
  xModel.xCtx.xIterateFiles = [&](const std::function<void(const TFileData&)>& xEach) {
    TFileData xFd;
    xFd.sFn = sFile;
    xFd.sFnFull = sDir + sFile;
    xEach(xFd);
  };
  xModel.fPrepareF(xItem->xLriTokenF(int(xLines.xSl[0].size()), 0), 0);
  for (int i = 0; i < xModel.iUsedCountF(); ++i)
    if (xModel.xUsedF(i)->sText == sFile) return xModel.sResultF(i, false);
  return {};
}

void LineEndBlankP(TKqTextEditor* te, int iLine) {
  QTextCursor c(te->document()->findBlockByNumber(iLine));
  c.movePosition(QTextCursor::EndOfBlock);
  c.insertText(" ");
  te->CaretSetP(iLine, int(c.block().text().size()));
}

}  // namespace

TEST(ConsoleQuoting, HostileNamesArriveAsOneWordOnEveryLineShapeAndPath) {
  TConsoleRig x;
  x.xHost.fAssistantOff = true;  // no assistant popping up at caret moves
  ASSERT_TRUE(x.fWaitF([&] { return x.fr->fHistUpdateDoneF(); }));
  // A program path with a blank in it.
  const QString sToolDir = x.sFolder + "my tools";
  ASSERT_TRUE(QDir().mkpath(sToolDir));
  ASSERT_TRUE(QFile::link(sBrekkansDirF() + "/quistal64", sToolDir + "/quistal64"));
  const QString sQuotedTool = sShellQuoteF(sToolDir + "/quistal64");

  const std::vector<TShape> axShapes = {
      // plain tool
      {"quistal64 -print S1", {"-i", "%N%", "-print", "S1", "-exit", "0", "%N2%", "-v"}},
      // shell line with a quoted name holding " -i "
      {"!C quistal64 -o 'out -i a.laz' -print S2",
       {"-i", "%N%", "-o", "out -i a.laz", "-print", "S2", "-exit", "0", "%N2%"}},
      // quoted arguments with blanks
      {"quistal64 -o 'my out.txt' -print \"x -i y\" -print S3",
       {"-i", "%N%", "-o", "my out.txt", "-print", "x -i y", "-print", "S3", "-exit", "0", "%N2%", "-v"}},
      // quoted program path
      {nullptr, {"-i", "%N%", "-print", "S4", "-exit", "0", "%N2%"}},
      // %VAR% outside and inside quotes
      {"set X=a.laz\nquistal64 -print %X% -print '%X%' -print S5",
       {"-i", "%N%", "-print", "a.laz", "-print", "%X%", "-print", "S5", "-exit", "0", "%N2%", "-v"}},
      // redirects
      {"quistal64 -print S6 > 'out put.txt' 2>&1", {"-i", "%N%", "-print", "S6", "-exit", "0", "%N2%", "-v"}},
      {"!C quistal64 -print S7 >> app.txt", {"-i", "%N%", "-print", "S7", "-exit", "0", "%N2%"}},
  };
  const QStringList xNames = {"$(touch PWNED1).laz", "`touch PWNED2`.laz", "a;touch PWNED3;.laz",
                              "a|touch PWNED4.laz",  "a&touch PWNED5&.laz", "a>PWNED6.laz",
                              "it's \"q\".laz",      "two  blanks .laz",    "%X%.laz",
                              "-lead.laz",           "a -o victim.las .laz", "a -i b.laz"};
  TArgument xExit;
  xExit.sName = "exit";
  xExit.sParamSample = "0";

  // No line is refused: a message box is closed and counted as a failure.
  QStringList xBoxes;
  QTimer xBoxWatch;
  QObject::connect(&xBoxWatch, &QTimer::timeout, [&] {
    auto* xDlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!xDlg) return;
    for (QLabel* xLbl : xDlg->findChildren<QLabel*>()) xBoxes << xLbl->text();
    xDlg->reject();
  });
  xBoxWatch.start(20);
  int iCase = 0;
  for (const QString& sName : xNames) {
    SCOPED_TRACE(sName.toStdString());
    // A folder of its own for each name: whatever a run leaves is seen.
    const QString sDir = x.sFolder + QString("case%1/").arg(++iCase);
    ASSERT_TRUE(QDir().mkpath(sDir));
    x.xHost.sDir = sDir;
    QFile::remove(x.sLog);
    for (const QString& s : {sName, QString("app.txt")}) {
      QFile f(sDir + s);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(s == "app.txt" ? "old\n" : "data");
    }
    const QString sName2 = sName.chopped(4) + "_2.laz";
    const QString sFromAssistant = sAssistantFileF(x, sDir, sName2);
    ASSERT_FALSE(sFromAssistant.isEmpty());
    x.TextSetP("");
    QStringList xDoc;
    for (const TShape& c : axShapes) xDoc << (c.sLines ? QString(c.sLines) : sQuotedTool + " -print S4") << "";
    x.TextSetP(xDoc.join('\n'));
    // Every shape's last line gets a file from the file list, an argument
    // from the argument list and a file from the assistant.
    int iLine = 0;
    for (const TShape& c : axShapes) {
      iLine += c.sLines ? int(QString(c.sLines).count('\n')) : 0;
      x.fr->textConsole->CaretSetP(iLine, 0);
      x.fr->AddFileP(sName);
      x.fr->textConsole->CaretSetP(iLine, 0);
      x.fr->AddArgumentP(xExit);
      LineEndBlankP(x.fr->textConsole, iLine);
      QCoreApplication::processEvents();
      x.fr->sEditRes = sFromAssistant;
      x.fr->tmEdit->start();
      ASSERT_TRUE(x.fWaitF([&] { return !x.fr->tmEdit->isActive(); }, 5000));
      iLine += 2;
    }
    x.fr->RunRangeP(0, x.fr->textConsole->LineCount() - 1);
    ASSERT_TRUE(x.fWaitDoneF());
    // "Quistal ausführen" adds its line and runs it.
    x.fr->AddFullLineRunP("quistal64 -i " + TfrLasConsole::sFileArgF(sName));
    ASSERT_TRUE(x.fWaitDoneF());

    const QString sGot = sName.startsWith('-') ? "./" + sName : sName;
    const QString sGot2 = sName2.startsWith('-') ? "./" + sName2 : sName2;
    QList<QStringList> xRuns = x.ArgsF("quistal64");
    // One run per line and nothing else: no other start in the log.
    EXPECT_EQ(xRuns.size(), qsizetype(axShapes.size()) + 1) << x.fr->textConsole->toPlainText().toStdString();
    int iStarts = 0, iEnds = 0;
    for (const TStamp& xS : x.StampsF()) {
      iStarts += xS.sWhat == "start";
      iEnds += xS.sWhat == "end";
    }
    EXPECT_EQ(iStarts, xRuns.size());
    EXPECT_EQ(iEnds, xRuns.size());
    for (size_t i = 0; i < axShapes.size(); ++i) {
      const QStringList xWant = xArgsOfF(axShapes[i].xArgs, sGot, sGot2);
      EXPECT_TRUE(xRuns.contains(xWant)) << "shape " << i + 1 << ": " << xWant.join(" | ").toStdString() << "\n"
                                         << x.fr->textConsole->toPlainText().toStdString();
    }
    EXPECT_TRUE(xRuns.contains(QStringList({"-i", sGot, "-v"})));
    // The redirects went where the lines say.
    QFile fOut(sDir + "out put.txt"), fApp(sDir + "app.txt");
    ASSERT_TRUE(fOut.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fOut.readAll().startsWith("S6\n"));
    ASSERT_TRUE(fApp.open(QIODevice::ReadOnly));
    EXPECT_EQ(fApp.readAll(), "old\nS7\n");
    // Nothing but the files the lines name.
    QStringList xFiles = QDir(sDir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    xFiles.sort();
    QStringList xWant = {sName, "app.txt", "my out.txt", "out -i a.laz", "out put.txt"};
    xWant.sort();
    EXPECT_EQ(xFiles, xWant);
    EXPECT_EQ(xBoxes, QStringList());
    xBoxes.clear();
  }
}
