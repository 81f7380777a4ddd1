// The string grid: hidden rows, Boolean texts, equal widths, ranges, texts,
// sorting and the inserting of a cell.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QKeyEvent>

#include "KqUiTestSupport.h"
#include "KqVclGridString.h"

namespace {

// Exercises the string grid by itself, with no data source behind it. The fixture sizes the grid,
// sends key presses directly to it and joins a column's cells with commas, so that one comparison
// covers order and content of the whole column. Cells, sizes and the current position are set by
// calls, with column before row in Cells, SetCells and SetColRow. The fixed scroll bar width is a
// global that the width test has to set back.
struct TStringGrid {
  TKqVclGridString g;
  TStringGrid(int iCols, int iRows) {
    xUiAppF();
    g.SetColCount(iCols);
    g.SetRowCount(iRows);
  }
  void KeyP(int iKey, Qt::KeyboardModifiers eMod = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, iKey, eMod);
    QCoreApplication::sendEvent(&g, &e);
  }
  QString sColumnF(int iCol) {
    QStringList as;
    for (int r = 0; r < g.RowCount(); ++r) as << g.Cells(iCol, r);
    return as.join(',');
  }
};

TEST(KqVclGridString, TextIsTrue) {
  // Only the empty text, "0" and "false" in any case count as false; any other text is true, even
  // "no".
  const std::pair<const char*, bool> aCases[] = {{"", false}, {"0", false}, {"false", false}, {"FALSE", false},
                                                 {"no", true}, {"1", true},   {"x", true}};
  for (const auto& [s, f] : aCases) EXPECT_EQ(fTextIsTrueF(s), f) << s;
}

TEST(KqVclGridString, DownSkipsHiddenRows) {
  TStringGrid t(2, 7);
  t.g.show();
  // A height of -1 hides the row and is also what RowHeight returns for it.
  t.g.SetRowHeight(2, -1);
  t.g.SetRowHeight(3, -1);
  EXPECT_EQ(t.g.RowHeight(2), -1);
  t.g.SetColRow(0, 1);
  t.KeyP(Qt::Key_Down);
  EXPECT_EQ(t.g.Row(), 4);
  // Now the last row is hidden: from row 5 there is no visible row below, so the position stays.
  t.g.SetRowHeight(6, -1);
  t.g.SetColRow(0, 5);
  t.KeyP(Qt::Key_Down);
  EXPECT_EQ(t.g.Row(), 5);
}

TEST(KqVclGridString, SortsNumbersAsNumbersElseTexts) {
  struct TCase {
    QStringList asIn;
    bool fDesc;
    const char* sOut;
  };
  // A column sorts by number only if each of its cells is one: a single "x" turns 9,10,100 into
  // the text order 10,100,9,x.
  const TCase aCases[] = {
      {{"10", "9", "100"}, false, "9,10,100"},
      {{"-5", "12.5", "-100", "3"}, false, "-100,-5,3,12.5"},
      {{"b", "A", "c"}, false, "A,b,c"},
      {{"10", "100", "9", "x"}, false, "10,100,9,x"},
      {{"10", "9", "100"}, true, "100,10,9"},
  };
  for (const TCase& c : aCases) {
    TStringGrid t(2, static_cast<int>(c.asIn.size()));
    for (int r = 0; r < c.asIn.size(); ++r) {
      t.g.SetCells(0, r, c.asIn[r]);
      t.g.SetCells(1, r, "row" + c.asIn[r]);
    }
    t.g.SortP(0, c.fDesc);
    EXPECT_EQ(t.sColumnF(0), QString::fromUtf8(c.sOut));
    EXPECT_EQ(t.g.Cells(1, 0), "row" + t.g.Cells(0, 0));  // rows move whole
  }
}

TEST(KqVclGridString, EqualWidthsRangesAndTexts) {
  TStringGrid t(5, 3);
  iGridScrollBarWidth = 17;
  t.g.resize(500, 200);
  t.g.setColumnWidth(0, 60);
  // Column 0 keeps its 60 and the four from column 1 on get 103 each: 60 + 412 = 472. Starting at
  // column 5 there is nothing to size, and the result is 0.
  EXPECT_EQ(t.g.iWidthSetF(1, 0), 472);
  for (int c = 1; c < 5; ++c) EXPECT_EQ(t.g.ColWidth(c), 103);
  EXPECT_EQ(t.g.iWidthSetF(5, 0), 0);
  iGridScrollBarWidth = -1;
  t.g.SetCells(0, 0, "a");
  t.g.SetCells(1, 0, "b");
  t.g.SetCells(0, 1, "c");
  t.g.SetCells(1, 1, "d");
  t.g.SetColRow(0, 0);
  t.g.setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
  // Here the row delimiter also follows the last row, whereas Ctrl+C puts line breaks only between
  // rows.
  EXPECT_EQ(t.g.sRangeAsStringF(u'\t', u'\r'), QStringLiteral("a\tb\rc\td\r"));
  t.KeyP(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a\tb\r\nc\td"));
  // Texts round trip through the delimiter.
  t.g.SetCells(2, 2, "x;\"y\"");
  const QString s = t.g.sAsStringF(u';');
  // Starts at one cell, so reading the text has to enlarge the grid to 5 by 3.
  TStringGrid u(1, 1);
  u.g.FromStringP(s, u';');
  EXPECT_EQ(u.g.ColCount(), 5);
  EXPECT_EQ(u.g.RowCount(), 3);
  EXPECT_EQ(u.g.Cells(2, 2), QStringLiteral("x;\"y\""));
  EXPECT_EQ(u.g.Cells(1, 1), QStringLiteral("d"));
}

TEST(KqVclGridString, InsertCellRefusesAFullColumn) {
  TStringGrid t(1, 3);
  t.g.SetCells(0, 0, "a");
  t.g.SetCells(0, 1, "b");
  EXPECT_TRUE(t.g.fInsertCellOkF(0, 0, TCellMoveOption::cmoMoveColDown));
  EXPECT_EQ(t.sColumnF(0), QStringLiteral(",a,b"));
  EXPECT_FALSE(t.g.fInsertCellOkF(0, 0, TCellMoveOption::cmoMoveColDown));  // "b" would be lost
  EXPECT_EQ(t.sColumnF(0), QStringLiteral(",a,b"));
  // This direction raises an exception where a full column merely returns false.
  EXPECT_THROW(t.g.fInsertCellOkF(0, 0, TCellMoveOption::cmoMoveRowRight), EOwnNonFatal);
  t.g.SetColCount(3);
  t.g.ColData(2)->name = "Wert";
  t.g.SetCells(2, 0, "42");
  // The value comes from the current row, 0, and the named column, 2; the current column, 1, plays
  // no part.
  t.g.SetColRow(1, 0);
  EXPECT_EQ(t.g.ColValueByName("Wert"), QStringLiteral("42"));
  EXPECT_THROW(t.g.ColValueByName("None"), Exception);
}

}  // namespace
