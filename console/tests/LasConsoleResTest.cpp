// The output pane: terminal-like lines across chunk splits, the judgement of
// the result and its colours, the texts of a run without output, and a
// screenshot of finished panes.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "ConsoleTestSupport.h"
#include "KqConsoleWrap.h"
#include "KqRes.h"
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
  std::vector<TLasRunItem*> axItems;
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
    xRig.xTask.xTimeStart = Now();
    for (const QString& s : axCases[i].xChunks) x->TxtAddOutP(&xRig.xTask, s);
    xLri->xDtStart = 1.0;
    xLri->xDtEnd = 1.0 + (0.8 + i * 31.0) / 86400;
    x->ConsoleDoneP();
  }
  xOwner.resize(1200, 200);
  xOwner.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(xOwner.grab().toImage().save(QCoreApplication::applicationDirPath() + "/console_res.png"));
}

}  // namespace
