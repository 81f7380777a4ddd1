// The output pane: terminal-like lines across chunk splits, the judgement of
// the result and its colours, the texts of a run without output, output in
// slices with the task's reading paused, dropped lines, saving, closing,
// typed input, in-place and external comparison, and screenshots of finished
// and of compared panes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "ConsoleTestSupport.h"
#include "KqConsoleWrap.h"
#include "KqExceptions.h"
#include "KqIOUtils.h"
#include "LasConsoleHost.h"
#include "KqRes.h"
#include "KqVclEditSearch.h"
#include "KqVclTextEditor.h"
#include "LasConsoleRes.h"
#include "ListLri.h"

namespace {

struct TPaneRig {
  TSampleCatalogue xCat;
  TLriStringLines xLines;
  TListLri xList{&xLines, xCat.xCache.get()};
  TConsoleTask xTask;
  TLasRunItem* xItemF(const QString& sLine) {
    xLines.xSl = {sLine};
    xList.MatchFullP();
    TLasRunItem* x = nullptr;
    EXPECT_TRUE(xList.fLasRunItemOfLineF(0, x));
    x->eLrirRes = lrirOk;
    return x;
  }
  TfrLasConsoleRes* xPaneF(QWidget* xOwner, TLasRunItem* xLri) {
    auto* x = new TfrLasConsoleRes(xOwner, xLri);
    x->AfterConstruction();
    x->InitP();
    return x;
  }
};

QColor xBgF(const TfrLasConsoleRes* x) { return x->textRes->palette().color(QPalette::Base); }

TEST(ConsoleRes, LinesLikeATerminalAcrossChunks) {
  xUiAppF();
  const struct {
    QStringList xChunks;
    const char* sText;
    int iLines;
  } axCases[] = {
      {{"50%\r60%\r", "done\r\n"}, "done\n", 2},
      {{"a\r", "\nb"}, "a\nb", 2},
      {{"ab", "cd\r\n", "e\n", "f"}, "abcd\ne\nf", 3},
      {{"abc\rX", "Y"}, "XY", 1},
      {{"1\r\n\r\n2\r", "3\r"}, "1\n\n3", 3},
      {{}, "", 0},
  };
  QWidget xOwner;
  for (const auto& c : axCases) {
    auto* x = new TfrLasConsoleRes(&xOwner, nullptr);
    x->AfterConstruction();
    x->InitP();
    for (const QString& s : c.xChunks) x->TxtAddOutP(nullptr, s);
    EXPECT_EQ(x->textRes->toPlainText(), c.sText) << c.xChunks.join('|').toStdString();
    EXPECT_EQ(x->xlbLines->text(), QStringLiteral("%1 Zeilen").arg(c.iLines)) << c.sText;
    // The caret waits at the end of the output for typed input.
    EXPECT_EQ(x->textRes->textCursor().position(), x->iTextPositionCurrentOut);
    delete x;
  }
}

TEST(ConsoleRes, LongLinesAreCutWithAMark) {
  xUiAppF();
  const QString sMark = QStringLiteral(" … [Zeile gekürzt nach 5 Zeichen]");
  const struct {
    QStringList xChunks;
    QString sText;
  } axCases[] = {
      {{"abcdefgh\r\n"}, "abcde" + sMark + "\n"},
      {{"abc", "defg", "hij\r\nxy"}, "abcde" + sMark + "\nxy"},  // the mark once, the next line whole
      {{"abcde", "\r\nfg"}, "abcde\nfg"},                          // exactly the limit: no mark
      {{"abcdefg\rxy\r\n"}, "xy\n"},                               // a CR starts the line anew
      {{"abcdefg\r", "12345678"}, "12345" + sMark},
      {{"abcdefg\r", "\n12"}, "abcde" + sMark + "\n12"},
      {{QString::fromUtf8("abcd\xF0\x9F\x98\x80xy")}, "abcd" + sMark},  // never half a character
  };
  QWidget xOwner;
  for (const auto& c : axCases) {
    auto* x = new TfrLasConsoleRes(&xOwner, nullptr);
    x->AfterConstruction();
    x->InitP();
    x->iLineLenMax = 5;
    for (const QString& s : c.xChunks) x->TxtAddOutP(nullptr, s);
    EXPECT_EQ(x->textRes->toPlainText(), c.sText) << c.xChunks.join('|').toStdString();
    delete x;
  }
}

TEST(ConsoleRes, FiftyMegabytesOnOneLineTakeWorkInStepWithTheirSize) {
  TPaneRig xRig;
  QWidget xOwner;
  xOwner.resize(900, 400);
  TLasRunItem* xLri = xRig.xItemF("quistal -i a.laz");
  TfrLasConsoleRes* x = xRig.xPaneF(&xOwner, xLri);
  x->setGeometry(0, 0, 900, 400);
  xOwner.show();
  TConsoleTask xTask;
  xTask.xTimeoutIdle = xTask.xTimeoutTotal = 0;
  xTask.PrepareP({}, [x](TConsoleTask*) { x->ConsoleDoneP(); }, {},
                 [x](TConsoleTask* t, const QString& s) { x->TxtAddOutP(t, s); },
                 [x](TConsoleTask* t, const QString& s) { x->TxtAddErrP(t, s); });
  xTask.SetIndirect(true);
  const qint64 iOutput = 52428800 + 24;
  xTask.SetCommand("head -c 52428800 /dev/zero | tr '\\0' x; printf ' error at the end\\r\\nnext\\r\\n'");
  xTask.RunP();
  xLri->eLrisState = lrisRunning;
  // Until the run ended and the pane took all of it.
  const bool fEnded =
      QTest::qWaitFor([&] { return xTask.eConsoleTaskState == ctsDone && !x->fAppendPendingF(); }, 600000);
  xLri->eLrisState = lrisDone;
  EXPECT_TRUE(fEnded && xTask.eConsoleTaskState == ctsDone && !x->fAppendPendingF());
  // The work grows in step with the output, never with the line's length
  // times its pieces: each character is passed over at most once by each
  // search for a line end, and only what the pane shows goes into the
  // document. (How long it takes is the benchmark's: console_output.)
  EXPECT_LE(x->iCharsScannedF(), 3 * iOutput);
  EXPECT_LE(x->iCharsToDocumentF(), 10000 + 100);
  ASSERT_EQ(x->iLineCountF(), 3);
  EXPECT_EQ(x->textRes->LineText(0), QString(10000, u'x') + QStringLiteral(" … [Zeile gekürzt nach 10000 Zeichen]"));
  EXPECT_EQ(x->textRes->LineText(1), "next");
  // the words at the end of the long line were judged all the same
  EXPECT_EQ(xLri->eLrirRes, lrirErr);
  delete x;
}

TEST(ConsoleRes, JudgementAndColours) {
  TPaneRig xRig;
  QWidget xOwner;
  const struct {
    QStringList xChunks;
    TLasRunItmRes eRes;
  } axCases[] = {
      {{"all fine\r\n"}, lrirOk},
      {{"0 errors found\r\n"}, lrirErr},
      {{"Warning: x\r\n"}, lrirWarn},
      {{"Warning: x\r\n", "error\r\n"}, lrirErr},
      {{"ERROR\r\n", "warning\r\n", "fine\r\n"}, lrirErr},
      {{"read fa", "iled\r\n"}, lrirErr},  // a word split between chunks counts
      {{"warn", "ings: 2\r\n"}, lrirWarn},
  };
  for (const auto& c : axCases) {
    TLasRunItem* xLri = xRig.xItemF("quistal -i a.laz");
    TfrLasConsoleRes* x = xRig.xPaneF(&xOwner, xLri);
    xRig.xTask.xTimeStart = Now();
    for (const QString& s : c.xChunks) x->TxtAddOutP(&xRig.xTask, s);
    EXPECT_EQ(xLri->eLrirRes, c.eRes) << c.xChunks.join('|').toStdString();
    // Running: the result colour darkened; finished: the result colour.
    EXPECT_EQ(xBgF(x), TfrLasConsoleRes::xResColorF(c.eRes).darker(120));
    EXPECT_EQ(x->xlbDuration->toolTip(), "running");
    x->ConsoleDoneP();
    EXPECT_EQ(xBgF(x), TfrLasConsoleRes::xResColorF(c.eRes));
    // Finished: the output highlighter, its backgrounds in the result's colour.
    EXPECT_EQ(x->textRes->Highlighter()->Name(), "hr");
    EXPECT_EQ(x->textRes->Highlighter()->xElementFormatF("Error").background().color(),
              TfrLasConsoleRes::xResColorF(c.eRes));
    delete x;
  }
  EXPECT_EQ(TfrLasConsoleRes::xResColorF(lrirOk), QColor("#A6F1A6"));
  EXPECT_EQ(TfrLasConsoleRes::xResColorF(lrirWarn), QColor("#F9F9C5"));
  EXPECT_EQ(TfrLasConsoleRes::xResColorF(lrirErr), QColor("#FB998E"));
}

TEST(ConsoleRes, RunWithoutOutputDurationAndClear) {
  TPaneRig xRig;
  QWidget xOwner;
  bool fVerboseBox = false;
  const struct {
    const char* sLine;
    bool fBox;
    const char* sText;
  } axCases[] = {{"quistal -i a.laz", false, "Keine Ausgabe. Eventuell -v verwenden."},
                 {"quistal -i a.laz -v", false, "Keine Ausgabe."},
                 {"quistal -i a.laz", true, "Keine Ausgabe."}};
  for (const auto& c : axCases) {
    TLasRunItem* xLri = xRig.xItemF(c.sLine);
    TfrLasConsoleRes* x = xRig.xPaneF(&xOwner, xLri);
    x->xVerboseF = [&] { return fVerboseBox; };
    fVerboseBox = c.fBox;
    x->TxtAddOutP(&xRig.xTask, "  \r\n");
    xLri->xDtStart = 1.0;
    xLri->xDtEnd = 1.0 + 2.5 / 86400;
    x->ConsoleDoneP();
    EXPECT_EQ(x->textRes->toPlainText(), c.sText) << c.sLine;
    EXPECT_EQ(x->xlbDuration->text(), "2.500 sec.");
    EXPECT_TRUE(x->xlbDuration->toolTip().startsWith("Dauer [done at ")) << x->xlbDuration->toolTip().toStdString();
    x->ClearP();
    EXPECT_EQ(x->textRes->toPlainText(), "");
    EXPECT_EQ(x->xlbDuration->text(), "...");
    EXPECT_EQ(x->xlbLines->text(), "0 Zeilen");
    delete x;
  }
}

TEST(ConsoleRes, NarrowPaneHidesCopyAndSave) {
  TPaneRig xRig;
  QWidget xOwner;
  TfrLasConsoleRes* x = xRig.xPaneF(&xOwner, xRig.xItemF("quistal -i a.laz"));
  xOwner.show();
  const struct {
    int iWidth;
    bool fCompare;
    bool fCopySave, fCompareButton, fHint;
  } axCases[] = {{600, false, true, false, false}, {600, true, true, true, false}, {500, true, false, false, true},
                 {300, false, false, false, true}};
  for (const auto& c : axCases) {
    x->resize(c.iWidth, 200);
    x->SetCompareEnabled(c.fCompare);
    const QString sCase = QStringLiteral("%1 %2").arg(c.iWidth).arg(c.fCompare);
    EXPECT_EQ(x->xButtonF(x->acCopyOutToClipboard)->isVisible(), c.fCopySave) << sCase.toStdString();
    EXPECT_EQ(x->xButtonF(x->acSaveToFile)->isVisible(), c.fCopySave) << sCase.toStdString();
    EXPECT_EQ(x->xButtonF(x->acResCompare)->isVisible(), c.fCompareButton) << sCase.toStdString();
    EXPECT_EQ(x->edCmd->toolTip(), c.fHint ? QString("quistal -i a.laz") : QString()) << sCase.toStdString();
    EXPECT_EQ(x->acResCompareExtern->isEnabled(), c.fCompare);
  }
}

TEST(ConsoleRes, FinishedPanesScreenshot) {
  TPaneRig xRig;
  TfmRes xRes(nullptr);
  QWidget xOwner;
  auto* xLay = new QHBoxLayout(&xOwner);
  xLay->setContentsMargins(0, 0, 0, 0);
  const struct {
    const char* sLine;
    QStringList xChunks;
  } axCases[] = {
      {"quistal -i a.laz -o b.laz -v", {"quistal: processing 'a.laz' (1200 bytes)\r\n", "10%\r50%\r100%\r", "\ndone\r\n"}},
      {"dunmere64 -i b.laz -odir out", {"WARNING: no points in tile 3\r\n", "written: out/b.laz\r\n"}},
      {"quistal -i missing.laz", {"ERROR: cannot open 'missing.laz'\r\n"}},
  };
  std::vector<TfrLasConsoleRes*> axPanes;
  for (const auto& c : axCases) {
    xRig.xLines.xSl.append(c.sLine);
  }
  xRig.xList.MatchFullP();
  for (int i = 0; i < 3; ++i) {
    TLasRunItem* xLri = nullptr;
    ASSERT_TRUE(xRig.xList.fLasRunItemOfLineF(i, xLri));
    xLri->eLrirRes = lrirOk;
    TfrLasConsoleRes* x = xRig.xPaneF(&xOwner, xLri);
    xLay->addWidget(x);
    axPanes.push_back(x);
    xRig.xTask.xTimeStart = Now();
    for (const QString& s : axCases[i].xChunks) x->TxtAddOutP(&xRig.xTask, s);
    xLri->xDtStart = 1.0;
    xLri->xDtEnd = 1.0 + (0.8 + i * 31.0) / 86400;
    x->ConsoleDoneP();
  }
  xOwner.resize(1200, 200);
  xOwner.show();
  // each pane on the ground of what its output says, with its lines (a
  // progress line shows its last state)
  const QImage xShot = xShotSavedF(&xOwner, "console_res.png");
  ASSERT_FALSE(xShot.isNull()) << "console_res.png not written";
  const TLasRunItmRes aeGround[] = {lrirOk, lrirWarn, lrirErr};
  const int aiLines[] = {3, 2, 1};
  for (int i = 0; i < 3; ++i) {
    const QRect r = xRectInF(axPanes[size_t(i)]->textRes->viewport(), &xOwner);
    EXPECT_TRUE(fColourNearF(xGroundF(xShot, r), TfrLasConsoleRes::xResColorF(aeGround[i]).rgb(), 4))
        << "pane " << i << ": ground " << std::hex << xGroundF(xShot, r);
    EXPECT_EQ(iTextLinesF(xShot, r), aiLines[i]) << "pane " << i;
  }
  // A pane's search bar comes with its first search: Ctrl+F shows it in the
  // pane's corner, searching the pane's output.
  TKqTextEditor* xTe = axPanes[0]->textRes;
  EXPECT_FALSE(xTe->frSearch);
  xTe->setFocus();
  QTest::keyClick(xTe, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(xTe->frSearch);
  EXPECT_TRUE(xTe->frSearch->isVisible());
  EXPECT_TRUE(axPanes[0]->geometry().contains(xTe->frSearch->geometry()));
  xTe->CbxSearch()->setEditText("done");
  EXPECT_EQ(xTe->Search().xHits.size(), 1);
  EXPECT_FALSE(xShotSavedF(&xOwner, "console_res_search.png").isNull());
}

// What the panes ask of the shell.
struct THostStandIn : ILasConsoleHost {
  QString sDiffTool, sDir;
  int iRefreshes = 0;
  THostStandIn() { LasConsoleHostSetP(this); }
  ~THostStandIn() override { LasConsoleHostSetP(nullptr); }
  QString sDiffToolExtF() const override { return sDiffTool; }
  QString DirectoryF() const override { return sDir; }
  void FileRefreshP() override { ++iRefreshes; }
};

QString sFileTextF(const QString& sFn) {
  QFile f(sFn);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

TEST(ConsoleRes, LargeOutputInSlicesPausesTheTaskAndDropsOldLines) {
  TPaneRig xRig;
  QWidget xOwner;
  TLasRunItem* xLri = xRig.xItemF("quistal -i a.laz");
  TfrLasConsoleRes* x = xRig.xPaneF(&xOwner, xLri);
  xRig.xTask.xTimeStart = Now();
  // More than the pane may fall behind: the task stops reading until it caught up.
  QString sChunk;
  for (int i = 0; i < 20000; ++i) sChunk += QStringLiteral("line %1 of the output\r\n").arg(i, 6, 10, QChar(u'0'));
  const int iChunks = int(TfrLasConsoleRes::iBehindMax / sChunk.size()) + 2;
  for (int i = 0; i < iChunks; ++i) x->TxtAddOutP(&xRig.xTask, sChunk);
  x->TxtAddOutP(&xRig.xTask, "last error\r\n");  // judged at once, appended in turn
  EXPECT_EQ(xLri->eLrirRes, lrirErr);
  EXPECT_TRUE(xRig.xTask.ReadPaused());
  EXPECT_TRUE(x->fAppendPendingF());
  x->ConsoleDoneP();  // waits for the output
  EXPECT_TRUE(QTest::qWaitFor([x] { return !x->fAppendPendingF(); }, 120000));
  EXPECT_FALSE(xRig.xTask.ReadPaused());
  EXPECT_EQ(x->iLineCountF(), iChunks * 20000 + 2);
  EXPECT_EQ(x->textRes->LineText(iChunks * 20000), "last error");
  EXPECT_EQ(x->xlbDuration->toolTip().left(6), "Dauer ");
  testkit::TempDir xDir;
  const QString sFn = QString::fromStdString((xDir / "out.txt").string());
  ASSERT_TRUE(x->fSaveToFileF(sFn));
  // Each line without its CR, "last error" and the empty last line.
  EXPECT_EQ(QFileInfo(sFn).size(), qint64(iChunks) * (sChunk.size() - 20000) + 11 + 1);
  EXPECT_EQ(x->iLinesDroppedF(), 0);

  // Beyond the line limit the oldest lines go, and the line count says so.
  x->iLinesMax = 100;
  x->ClearP();
  for (int i = 0; i < 250; ++i) x->TxtAddOutP(&xRig.xTask, QStringLiteral("%1\r\n").arg(i));
  EXPECT_EQ(x->iLineCountF(), 100);
  EXPECT_EQ(x->iLinesDroppedF(), 151);
  EXPECT_EQ(x->textRes->LineText(0), "151");
  EXPECT_TRUE(x->xlbLines->toolTip().contains("151")) << x->xlbLines->toolTip().toStdString();
  delete x;
}

TEST(ConsoleRes, SaveCloseCheckAndPin) {
  TPaneRig xRig;
  THostStandIn xHost;
  QWidget xOwner;
  TfrLasConsoleRes* x = xRig.xPaneF(&xOwner, xRig.xItemF("quistal -i a.laz"));
  x->TxtAddOutP(nullptr, "ä 1\r\n2\r\n");
  testkit::TempDir xDir;
  const QString sFn = QString::fromStdString((xDir / "res.txt").string());
  ASSERT_TRUE(x->fSaveToFileF(sFn));
  EXPECT_EQ(sFileTextF(sFn), QStringLiteral("ä 1\n2\n\n"));
  EXPECT_FALSE(x->fSaveToFileF(QString::fromStdString((xDir / "no/such/dir/x.txt").string())));
  EXPECT_EQ(QDir(QString::fromStdString(xDir.path().string())).entryList(QDir::Files), QStringList{"res.txt"});

  int iClosed = 0;
  x->xCloseF = [&](TfrLasConsoleRes*) { ++iClosed; };
  x->acPin->trigger();  // pinned: stays
  EXPECT_TRUE(x->acPin->isChecked());
  x->CloseCheckP();
  QCoreApplication::processEvents();
  EXPECT_EQ(iClosed, 0);
  x->acPin->trigger();  // un-pinned: asks to close, after the action
  EXPECT_EQ(iClosed, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(iClosed, 1);
  // Without a console the pane frees itself.
  QPointer<TfrLasConsoleRes> xGone = xRig.xPaneF(&xOwner, nullptr);
  xGone->CloseCheckP();
  EXPECT_TRUE(QTest::qWaitFor([&] { return xGone.isNull(); }, 5000));
  delete x;
}

TEST(ConsoleRes, TypedInputGoesToTheRunningProcess) {
  TPaneRig xRig;
  QWidget xOwner;
  xOwner.resize(600, 300);
  const struct {
    const char* sLine;  // a tool sends lines, an external command every key
    const char* sCmd;
    const char* sType;
    const char* sWant;
  } axCases[] = {
      {"quistal -i a.laz", "read a; echo \"got:$a\"", "hello", "got:hello"},
      {"cat", "head -c 3 | od -An -c", "ab", "a   b  \\n"},
  };
  for (const auto& c : axCases) {
    SCOPED_TRACE(c.sLine);
    TLasRunItem* xLri = xRig.xItemF(c.sLine);
    TfrLasConsoleRes* x = xRig.xPaneF(&xOwner, xLri);
    xOwner.show();
    TConsoleTask xTask;
    xTask.PrepareP({}, [x](TConsoleTask*) { x->ConsoleDoneP(); }, {},
                   [x](TConsoleTask* t, const QString& s) { x->TxtAddOutP(t, s); },
                   [x](TConsoleTask* t, const QString& s) { x->TxtAddErrP(t, s); });
    xTask.SetIndirect(true);
    xTask.SetCommand(c.sCmd);
    xTask.RunP();
    xLri->eLrisState = lrisRunning;
    x->TaskSetP(&xTask);
    EXPECT_EQ(x->fInputSingleChar, QString(c.sLine) == "cat");
    x->textRes->setFocus();
    // Waiting for input: no processor load.
    ASSERT_TRUE(QTest::qWaitFor([&] { return xTask.xWatch && xTask.xWatch->iTickRef != 0; }, 10000));
    QTest::keyClicks(x->textRes, c.sType);
    QTest::keyClick(x->textRes, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return xTask.eConsoleTaskState == ctsDone; }, 20000));
    EXPECT_TRUE(x->textRes->toPlainText().contains(c.sWant)) << x->textRes->toPlainText().toStdString();
    xLri->eLrisState = lrisDone;
    delete x;
  }
  // Shift+Escape aborts the running item.
  TLasRunItem* xLri = xRig.xItemF("quistal -i a.laz");
  TfrLasConsoleRes* x = xRig.xPaneF(&xOwner, xLri);
  TLasRunItem* xAborted = nullptr;
  x->xAbortF = [&](TLasRunItem* xItem) { xAborted = xItem; };
  xLri->eLrisState = lrisRunning;
  QTest::keyClick(x->textRes, Qt::Key_Escape, Qt::ShiftModifier);
  EXPECT_EQ(xAborted, xLri);
  xLri->eLrisState = lrisDone;
  delete x;
}

// Panes of one console over the given outputs.
struct TComparedPanes {
  TPaneRig xRig;
  QWidget xOwner;
  QList<TfrLasConsoleRes*> xPanes;
  explicit TComparedPanes(const QList<QStringList>& xOutputs) {
    auto* xLay = new QHBoxLayout(&xOwner);
    xLay->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < xOutputs.size(); ++i) xRig.xLines.xSl.append(QStringLiteral("quistal -i f%1.laz").arg(i));
    xRig.xList.MatchFullP();
    for (int i = 0; i < xOutputs.size(); ++i) {
      TLasRunItem* xLri = nullptr;
      EXPECT_TRUE(xRig.xList.fLasRunItemOfLineF(i, xLri));
      TfrLasConsoleRes* x = xRig.xPaneF(&xOwner, xLri);
      x->xPanesF = [this] { return xPanes; };
      xLay->addWidget(x);
      xPanes.append(x);
      x->TxtAddOutP(nullptr, xOutputs.at(i).join("\r\n"));
      xLri->xDtStart = 1.0;
      xLri->xDtEnd = 1.0 + (1.25 + i) / 86400;
      x->ConsoleDoneP();
      x->SetCompareEnabled(true);
    }
  }
  // The background behind a column of a line.
  static QColor xBgAtF(TfrLasConsoleRes* x, int iLine, int iCol) {
    const QTextBlock b = x->textRes->document()->findBlockByNumber(iLine);
    for (const QTextLayout::FormatRange& r : b.layout()->formats())
      if (iCol >= r.start && iCol < r.start + r.length) return r.format.background().color();
    return QColor();
  }
};

TEST(ConsoleRes, InPlaceComparisonStatesTokensAndScrolling) {
  const QColor xOk = TfrLasConsoleRes::xResColorF(lrirOk), xWarn = TfrLasConsoleRes::xResColorF(lrirWarn),
               xErr = TfrLasConsoleRes::xResColorF(lrirErr);
  TComparedPanes p({{"points 100", "only here", "same x"}, {"points 200", "same x", "other"}, {"points 100", "same x"}});
  TfrLasConsoleRes* a = p.xPanes.at(0);
  QString sMost;
  EXPECT_TRUE(a->fCompareMostMatchLineFindF("only here", sMost));
  EXPECT_FALSE(a->fCompareMostMatchLineFindF("ONLY there", sMost));
  EXPECT_EQ(sMost, "only here");  // "only" shared, letter case ignored
  EXPECT_FALSE(a->fCompareMostMatchLineFindF("nothing shared", sMost));
  EXPECT_EQ(sMost, "");
  EXPECT_FALSE(a->fCompareMostMatchLineFindF("points same", sMost));
  EXPECT_EQ(sMost, "points 100");  // a tie: the first best line

  a->acResCompare->trigger();  // on for every pane
  for (TfrLasConsoleRes* x : p.xPanes) EXPECT_TRUE(x->fComparingF());
  ASSERT_EQ(a->listLineCompState.size(), 3u);
  EXPECT_EQ(a->listLineCompState[0].eCs, csEqualSome);  // in the third pane, not in the second
  EXPECT_EQ(a->listLineCompState[0].asOthers, QStringList{"points 200"});
  EXPECT_EQ(a->listLineCompState[1].eCs, csDiff);
  EXPECT_EQ(a->listLineCompState[2].eCs, csEqualAll);
  // Token colours: "points" is in the other line, "100" is not.
  EXPECT_EQ(p.xBgAtF(a, 0, 0), xOk);
  EXPECT_EQ(p.xBgAtF(a, 0, 7), xErr);
  EXPECT_EQ(p.xBgAtF(a, 1, 0), xErr);
  EXPECT_EQ(p.xBgAtF(a, 2, 0), xOk);
  // A line of the second pane in neither other pane; then a token found in
  // one of two most similar lines.
  TfrLasConsoleRes* b = p.xPanes.at(1);
  EXPECT_EQ(b->listLineCompState[2].eCs, csDiff);
  EXPECT_EQ(p.xBgAtF(b, 2, 0), xErr);
  TCompLine xCl;
  xCl.eCs = csEqualSome;
  xCl.AddLineP("other x");
  xCl.AddLineP("y");
  b->listLineCompState[2] = xCl;
  b->textRes->Highlighter()->rehighlight();
  EXPECT_EQ(p.xBgAtF(b, 2, 0), xWarn);

  // Identical outputs compare as all equal.
  TComparedPanes q({{"a b", "c"}, {"a b", "c"}});
  q.xPanes.at(1)->acResCompare->trigger();
  for (TfrLasConsoleRes* x : q.xPanes)
    for (const TCompLine& c : x->listLineCompState) EXPECT_EQ(c.eCs, csEqualAll);
  q.xPanes.at(0)->acResCompare->trigger();  // off everywhere
  for (TfrLasConsoleRes* x : q.xPanes) {
    EXPECT_FALSE(x->fComparingF());
    EXPECT_FALSE(x->acResCompare->isChecked());
  }

  // Comparing panes scroll together.
  QStringList xLong;
  for (int i = 0; i < 300; ++i) xLong << QStringLiteral("line %1").arg(i);
  TComparedPanes r({xLong, xLong});
  r.xOwner.resize(1000, 200);
  r.xOwner.show();
  r.xPanes.at(0)->ResCompareP(true);
  r.xPanes.at(0)->textRes->TopLineSetP(120);
  EXPECT_EQ(r.xPanes.at(1)->textRes->TopLine(), 120);
  r.xPanes.at(0)->ResCompareP(false);
  r.xPanes.at(1)->textRes->TopLineSetP(10);
  EXPECT_EQ(r.xPanes.at(0)->textRes->TopLine(), 120);
}

TEST(ConsoleRes, ExternalComparisonWithAStandInTool) {
  THostStandIn xHost;
  testkit::TempDir xDir;
  const QString sHome = QString::fromStdString(xDir.path().string());
  const QByteArray xHomeOld = qgetenv("HOME");
  qputenv("HOME", sHome.toUtf8());
  const QString sData = sUserDataDirF();
  ASSERT_TRUE(sData.startsWith(sHome)) << sData.toStdString();
  // The stand-in writes its arguments, one per line, then "end".
  const QString sTool = sHome + "/diff tool.sh", sLog = sHome + "/args.txt";
  {
    QFile f(sTool);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + sLog + ".tmp'\necho end >> '" + sLog +
             ".tmp'\nmv '" + sLog + ".tmp' '" + sLog + "'\n")
                .toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner);
  }
  TComparedPanes p({{"one"}, {"two"}, {"three"}});
  auto xArgsF = [&] {
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(sLog); }, 20000));
    const QString s = sFileTextF(sLog);
    QFile::remove(sLog);
    return s;
  };
  const QString sC1 = sData + "Compare1.txt", sC2 = sData + "Compare2.txt", sC3 = sData + "Compare3.txt";
  // A setting that names the program: "%1 %2".
  xHost.sDiffTool = sTool;
  p.xPanes.at(1)->acResCompareExtern->trigger();
  EXPECT_EQ(xArgsF(), sC1 + "\n" + sC2 + "\nend\n");
  EXPECT_EQ(sFileTextF(sC1), "one\n");
  EXPECT_EQ(sFileTextF(sC2), "two\n");
  // Program and parameters; the third pane's action saves three files.
  xHost.sDiffTool = "\"" + sTool + "\" -x %3 %1 %20";
  p.xPanes.at(2)->acResCompareExtern->trigger();
  EXPECT_EQ(xArgsF(), "-x\n" + sC3 + "\n" + sC1 + "\n%20\nend\n");
  EXPECT_EQ(sFileTextF(sC3), "three\n");
  // No tool: a non-fatal error, nothing written.
  xHost.sDiffTool.clear();
  QFile::remove(sC1);
  EXPECT_THROW(p.xPanes.at(0)->ResCompareExternP(), EOwnNonFatal);
  EXPECT_FALSE(QFile::exists(sC1));
  qputenv("HOME", xHomeOld);
}

TEST(ConsoleRes, ComparedPanesScreenshot) {
  xUiAppF();
  TfmRes xRes(nullptr);
  TComparedPanes p({{"quistal: a.laz", "points: 1200", "classes: 2 5 6", "bounds: 0 0 100 100", "done"},
                    {"quistal: b.laz", "points: 1200", "classes: 2 6", "bounds: 0 0 100 100", "done"},
                    {"quistal: c.laz", "points: 980", "classes: 5 6 9", "bounds: 0 0 90 100", "warning: gaps"}});
  p.xOwner.resize(1200, 160);
  p.xOwner.show();
  p.xPanes.at(0)->ResCompareP(true);
  // five lines in each pane; what differs from the others is marked: the
  // file name everywhere, the bounds only in the third pane
  const QImage xShot = xShotSavedF(&p.xOwner, "console_res_compare.png");
  ASSERT_FALSE(xShot.isNull()) << "console_res_compare.png not written";
  const QRgb xMark = TfrLasConsoleRes::xResColorF(lrirErr).rgb();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(testing::Message() << "pane " << i);
    const QList<QRect> axLines =
        axTextLinesF(xShot, xRectInF(p.xPanes.at(i)->textRes->viewport(), &p.xOwner));
    ASSERT_EQ(axLines.size(), 5);
    EXPECT_GT(iPixelsOfF(xShot, axLines[0], xMark, 8), 20) << "the file name is not marked";
    EXPECT_EQ(iPixelsOfF(xShot, axLines[3], xMark, 8) > 20, i == 2) << "bounds";
  }
}

}  // namespace
