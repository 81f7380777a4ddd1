/*
 * Checks the editor and its highlighter through real widgets: text and JSON go in, and the tests
 * read back block formats, hit lists, line marks or grabbed pixels. Each test first calls xAppF,
 * since a widget needs a QApplication, and then builds its own TTextEditor, so no editor state
 * passes from one test to the next. Colours of text are read by xColorAtF from the layouts,
 * without painting. The large-document test runs the event loop before it looks, because the
 * visible lines are highlighted from there.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextBlock>

#include "TextEditor.h"

namespace {

// The application is made once and kept for all tests. argc and argv are static because
// QApplication holds on to them for its whole life.
QApplication& xAppF() {
  static int argc = 1;
  static char sName[] = "textedit_tests";
  static char* argv[] = {sName, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

// In the raw string the doubled backslashes are JSON's own escapes, so the Number pattern arrives
// as \b\d+\b.
const char* const sDefinition = R"({"Name": "Log", "Rules": [
  {"Element": "Number", "Regex": "\\b\\d+\\b"},
  {"Element": "ReservedWord", "Words": ["error", "warn"], "CaseSensitive": false},
  {"Element": "Comment", "Regex": "#.*$"}]})";
const char* const sTheme = R"({"Editor": {"Background": "#2D2D2D", "Foreground": "#F0F1F2"},
  "Elements": {"Number": {"Foreground": "#F9AE57"}, "ReservedWord": {"Foreground": "#82AAFF", "Style": "Bold"},
               "Comment": {"Foreground": "#9B9B9B", "Style": "Italic"}}})";

// Gives the foreground of the first format range that covers the column, the end being exclusive;
// an invalid colour comes back when no range covers it.
QColor xColorAtF(TTextEditor& x, int iLine, int iCol) {
  const QTextBlock b = x.document()->findBlockByNumber(iLine);
  for (const QTextLayout::FormatRange& r : b.layout()->formats())
    if (iCol >= r.start && iCol < r.start + r.length) return r.format.foreground().color();
  return QColor();
}

TEST(TextHighlighter, RulesThemesAndLineColours) {
  xAppF();
  TTextEditor x;
  x.Highlighter()->DefinitionLoadP(sDefinition);
  x.Highlighter()->ThemeLoadP(sTheme);
  EXPECT_EQ(x.Highlighter()->Name(), "Log");
  EXPECT_EQ(x.Highlighter()->RuleCount(), 3);
  x.setPlainText("ERROR 42 found\n# 7 in a comment");
  EXPECT_EQ(xColorAtF(x, 0, 0), QColor("#82AAFF"));
  EXPECT_EQ(xColorAtF(x, 0, 6), QColor("#F9AE57"));
  EXPECT_EQ(xColorAtF(x, 0, 10), QColor());
  EXPECT_EQ(xColorAtF(x, 1, 2), QColor("#9B9B9B"));  // the later rule wins
  x.ThemeColorsApplyP();
  EXPECT_EQ(x.palette().color(QPalette::Base), QColor("#2D2D2D"));

  // broken input raises and keeps the old definition
  EXPECT_THROW(x.Highlighter()->DefinitionLoadP("{\"Rules\": [{\"Element\": \"X\", \"Regex\": \"(\"}]}"),
               std::runtime_error);
  EXPECT_THROW(x.Highlighter()->DefinitionLoadP("no json"), std::runtime_error);
  EXPECT_THROW(x.Highlighter()->ThemeLoadP("{\"Elements\": {\"X\": {\"Foreground\": \"nope\"}}}"),
               std::runtime_error);
  EXPECT_EQ(x.Highlighter()->RuleCount(), 3);

  x.Highlighter()->OnLineColors = [](int iLine, const QString&, QColor& xFg, QColor& xBg) {
    if (iLine != 1) return false;
    xFg = Qt::red;
    xBg = Qt::black;
    return true;
  };
  x.Highlighter()->OnTokenColors = [](int iLine, const QString&, QList<TTokenColor>& xTokens) {
    // Covers [9, 14), the word found, which no rule touches; the invalid background leaves that
    // colour alone.
    if (iLine == 0) xTokens.append({9, 5, Qt::green, QColor()});
  };
  // Assigning the callbacks repaints nothing, so the highlighting is started by hand.
  x.Highlighter()->rehighlight();
  EXPECT_EQ(xColorAtF(x, 0, 10), QColor(Qt::green));
  EXPECT_EQ(xColorAtF(x, 0, 6), QColor("#F9AE57"));  // rules colour over tokens
}

// A rule's own colours serve until a theme names its element.
TEST(TextHighlighter, RuleColoursServeWhereTheThemeIsSilent) {
  xAppF();
  TTextEditor x;
  x.Highlighter()->DefinitionLoadP(R"({"Rules": [
    {"Element": "Heading", "Regex": "^#+ .*", "Foreground": "#1B4F9C", "Style": "Bold"},
    {"Element": "Code", "Regex": "`[^`]*`"}]})");
  x.setPlainText("## Title\nplain `code` text");
  EXPECT_EQ(xColorAtF(x, 0, 3), QColor("#1B4F9C"));
  EXPECT_EQ(xColorAtF(x, 1, 7), QColor());  // no colour anywhere: left plain
  // Loading the theme highlights the text again by itself. Its Heading entry takes the place of
  // the rule's whole format, so Bold goes too.
  x.Highlighter()->ThemeLoadP(R"({"Elements": {"Heading": {"Foreground": "#B00000"}, "Code": {"Foreground": "#6A2C91"}}})");
  EXPECT_EQ(xColorAtF(x, 0, 3), QColor("#B00000"));
  EXPECT_EQ(xColorAtF(x, 1, 7), QColor("#6A2C91"));
}

TEST(TextEditor, SearchHitsCaretAndLines) {
  xAppF();
  TTextEditor x;
  x.setPlainText("alpha beta\nBeta gamma\nbeta");
  x.SearchTextSetP("beta");
  // beta starts at 6; the line break at 10 counts as a character, so Beta starts at 11 and the
  // last hit at 22.
  EXPECT_EQ(x.Search().xHits, QList<int>({6, 11, 22}));
  // The result is an index into xHits, not a position: 11 is the first hit from 7 on.
  EXPECT_EQ(x.Search().iNextIndexF(7), 1);
  EXPECT_EQ(x.Search().iNextIndexF(23), 0);  // wraps
  EXPECT_EQ(x.Search().iPrevIndexF(6), 2);
  x.Search().fWrapAround = false;
  EXPECT_EQ(x.Search().iNextIndexF(23), -1);
  EXPECT_EQ(x.extraSelections().size(), 3);
  x.Search().fCaseSensitive = true;
  x.SearchTextSetP("Beta");
  EXPECT_EQ(x.Search().xHits, QList<int>({11}));
  x.SearchTextSetP("");
  EXPECT_TRUE(x.Search().xHits.isEmpty());

  EXPECT_EQ(x.LineCount(), 3);
  EXPECT_EQ(x.LineText(1), "Beta gamma");
  EXPECT_EQ(x.LineText(5), "");
  x.CaretSetP(1, 3);
  EXPECT_EQ(x.CaretLine(), 1);
  EXPECT_EQ(x.CaretColumn(), 3);
  x.FontSizeSetP(14);
  EXPECT_EQ(x.FontSize(), 14);
}

TEST(TextEditor, AfterLinePaintSeesEveryVisibleLine) {
  xAppF();
  TTextEditor x;
  x.resize(300, 200);
  x.setPlainText("a\nb\nc");
  QList<int> xLines;
  x.OnAfterLinePaint = [&](QPainter& p, int iLine, const QRect& r) {
    xLines << iLine;
    p.fillRect(QRect(r.left() + 45, r.top(), 30, 3), Qt::yellow);
  };
  x.show();
  const QImage xImg = x.viewport()->grab().toImage();
  // Showing and grabbing may each paint, so the list can repeat; only its first three entries are
  // compared.
  EXPECT_EQ(xLines.mid(0, 3), QList<int>({0, 1, 2}));
  EXPECT_EQ(QColor(xImg.pixel(50, 5)), QColor(Qt::yellow));
}

TEST(TextEditor, MarksStayWithTheirLinesAndShowInTheMargin) {
  xAppF();
  TTextEditor x;
  x.resize(300, 200);
  x.setPlainText("a\nb\nc");
  x.MarginWidthSetP(18);
  QPixmap xRed(16, 16);
  xRed.fill(Qt::red);
  x.xMarkIconF = [&](int i) { return i == 41 ? QIcon(xRed) : QIcon(); };
  x.MarkSetP(1, 41);
  x.MarkSetP(7, 41);  // no such line: nothing
  EXPECT_EQ(x.MarkLinesF(), QList<int>({1}));
  // A line inserted above moves the mark with its text; one deleted removes it.
  QTextCursor c(x.document());
  c.insertText("new\n");
  EXPECT_EQ(x.iMarkF(2), 41);
  EXPECT_EQ(x.iMarkF(1), -1);
  x.show();
  const QImage xImg = x.grab().toImage();
  const QRect r = x.cursorRect(QTextCursor(x.document()->findBlockByNumber(2)));
  // 9 is the middle of the 18-pixel margin. cursorRect counts from the viewport, so the contents'
  // top is added to reach the grabbed widget's coordinates.
  EXPECT_EQ(QColor(xImg.pixel(9, x.contentsRect().top() + r.center().y())), QColor(Qt::red));
  EXPECT_GE(x.viewport()->geometry().left(), 18);
  x.MarkSetP(2, -1);
  EXPECT_TRUE(x.MarkLinesF().isEmpty());
  x.MarkSetP(0, 24);
  x.MarksClearP();
  EXPECT_EQ(x.iMarkF(0), -1);
}

TEST(TextHighlighter, LargeDocumentIsHighlightedWhereItIsSeen) {
  xAppF();
  TTextEditor x;
  x.resize(300, 200);
  QStringList xSl;
  // 15000 lines, three times the limit, so highlighting is lazy.
  for (int i = 0; i < 3 * TTextHighlighter::iLazyLinesMin; ++i) xSl << QStringLiteral("line %1 error").arg(i);
  x.setPlainText(xSl.join(u'\n'));
  x.show();
  x.Highlighter()->ThemeLoadP(sTheme);
  x.Highlighter()->DefinitionLoadP(sDefinition);
  EXPECT_TRUE(x.Highlighter()->fLazyF());
  const int iLast = x.LineCount() - 1;
  auto fColouredF = [&](int iLine) { return xColorAtF(x, iLine, 0 + QStringLiteral("line ").size()).isValid(); };
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(fColouredF(0));
  EXPECT_FALSE(fColouredF(iLast));  // not seen yet
  x.TopLineSetP(iLast);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(fColouredF(iLast));
  EXPECT_FALSE(fColouredF(iLast / 2));

  // Suspended: new lines stay plain, the others keep their formats.
  x.Highlighter()->SuspendP(true);
  x.appendPlainText("7 error");
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_FALSE(xColorAtF(x, iLast + 1, 0).isValid());
  x.Highlighter()->SuspendP(false);
  // Resuming only reconnects the highlighter; the lines missed meanwhile need this call.
  x.Highlighter()->RehighlightP();
  x.TopLineSetP(iLast + 1);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(xColorAtF(x, iLast + 1, 0), QColor("#F9AE57"));
}

}  // namespace
