/*
 * Checks the text log frame by writing entries with DoLogP() and reading back the editor's lines.
 * Entries made before InitOkP() are held in a separate memo and move to the editor when it is
 * called. The second test replaces the buffered times to get known bar widths.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>

#include "KqRes.h"
#include "KqUiTestSupport.h"
#include "KqVclFrLogTxt.h"
#include "KqVclTextEditor.h"

namespace {

// Cuts off the 21 characters before the message: the number, right-aligned in five places and
// followed by a blank, comes first, and the type letter is at index 19.
QString sTextOfLineF(const QString& sLine) {
  return sLine.mid(21);
}

TEST(KqVclFrLogTxt, LinesNumbersAndTheStartPhase) {
  xUiAppF();
  TfmRes xRes(nullptr);
  QWidget xOwner;
  auto* fr = xKqCreateF<TfrKqLogTxt>(&xOwner);
  fr->DoLogP("vor dem Start", ltWarning, {}, nullptr);
  fr->DoLogP("zwei\r\nZeilen", ltInfo, {}, nullptr);
  EXPECT_EQ(fr->text->toPlainText(), "");
  fr->InitOkP();
  EXPECT_EQ(fr->text->LineCount(), 2);
  const QString sFirst = fr->text->LineText(0);
  EXPECT_TRUE(sFirst.startsWith("    1 ")) << sFirst.toStdString();
  EXPECT_EQ(sFirst.at(19), u'W');
  EXPECT_EQ(sTextOfLineF(sFirst), "vor dem Start");
  EXPECT_EQ(sTextOfLineF(fr->text->LineText(1)), "zwei Zeilen");
  EXPECT_TRUE(fr->xmmoPre->toPlainText().isEmpty());

  // The second loOnce entry is dropped as a repeat, the third call without the option is written:
  // 2 + 1 + 1 = 4 lines.
  fr->DoLogP("einmal", ltInfo, {loOnce}, nullptr);
  fr->DoLogP("einmal", ltInfo, {loOnce}, nullptr);
  fr->DoLogP("einmal", ltInfo, {}, nullptr);
  EXPECT_EQ(fr->text->LineCount(), 4);

  // The number after 99999 is 1 again, which keeps it within its five places.
  fr->iCnt = 99999;
  fr->DoLogP("wieder eins", ltError, {}, nullptr);
  EXPECT_TRUE(fr->text->LineText(4).startsWith("    1 "));

  // the line's colours follow the type letter
  const QTextBlock b = fr->text->document()->findBlockByNumber(4);
  ASSERT_FALSE(b.layout()->formats().isEmpty());
  EXPECT_EQ(b.layout()->formats().first().format.background().color(), xQColorF(xClLogBack[ltError]));
}

TEST(KqVclFrLogTxt, DurationBarShowsTheTimeSinceThePreviousEntry) {
  xUiAppF();
  QWidget xOwner;
  auto* fr = xKqCreateF<TfrKqLogTxt>(&xOwner);
  fr->InitOkP();
  for (int i = 0; i < 3; ++i) fr->DoLogP("x", ltInfo, {}, nullptr);
  // Fixed times at 0, 2 and 6 seconds replace the real ones, so the gaps are 2 s for entry 1 and 4
  // s for entry 2.
  fr->xDtBuffer.Clear();
  fr->xDtBuffer.Add(100.0);
  fr->xDtBuffer.Add(100.0 + dSecondsToDtF(2));
  fr->xDtBuffer.Add(100.0 + dSecondsToDtF(6));
  EXPECT_EQ(fr->iDurationBarWidthF(2), 0);  // off
  fr->acDrawDurationBar->setChecked(true);
  EXPECT_EQ(fr->iDurationBarWidthF(2), 100);  // 4 s
  EXPECT_EQ(fr->iDurationBarWidthF(1), 60);   // 2 s
  EXPECT_EQ(fr->iDurationBarWidthF(0), 0);    // no entry before
}

}  // namespace
