// The text editor control: a plain-text editor with a search (text, hits,
// next and previous hit, hits highlighted), a highlighter from JSON
// definitions and colour themes, per-line colouring and painting callbacks,
// the font size, and a left margin of line marks (pictures that stay with
// their line while lines are inserted or deleted above it).
#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <functional>

#include "TextHighlighter.h"

class TTextSearch {
 public:
  QString sSearchText;
  bool fCaseSensitive = false;
  bool fWrapAround = true;
  // The start positions of the hits in the text, in order.
  QList<int> xHits;
  // The start positions of s in sText, hits not overlapping; none for an empty s.
  static QList<int> xHitsF(const QString& sText, const QString& s, Qt::CaseSensitivity eCs);
  // The first hit at or after iPos (wrapping when allowed), -1 for none.
  int iNextIndexF(int iPos) const;
  // The last hit before iPos (wrapping when allowed), -1 for none.
  int iPrevIndexF(int iPos) const;
};

class TTextEditor : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TTextEditor(QWidget* xParent = nullptr);

  TTextHighlighter* Highlighter() const { return xHighlighter; }
  TTextSearch& Search() { return xSearch; }
  // Sets the search text, finds every hit and highlights them.
  void SearchTextSetP(const QString& s);
  qsizetype SearchHitLengthF() const { return xSearch.sSearchText.size(); }

  // Lines count from 0, columns from 0.
  int LineCount() const { return blockCount(); }
  QString LineText(int iLine) const;
  int CaretLine() const { return textCursor().blockNumber(); }
  int CaretColumn() const { return textCursor().positionInBlock(); }
  void CaretSetP(int iLine, int iColumn);
  int TopLine() const;
  void TopLineSetP(int iLine);
  int VisibleLineCount() const;
  // Selects [iPos, iPos + iLen) of the text.
  void SelectP(int iPos, int iLen);

  int FontSize() const { return font().pointSize(); }
  void FontSizeSetP(int iPt);
  // The colours of the theme on the editor.
  void ThemeColorsApplyP();

  // The mark margin: hidden at 0 pixels. Marks are picture indices, drawn
  // through xMarkIconF; iImage below 0 deletes a line's mark.
  int MarginWidth() const { return iMarginWidth; }
  void MarginWidthSetP(int iPixels);
  void MarkSetP(int iLine, int iImage);
  // The picture index of the line's mark; -1 without one.
  int iMarkF(int iLine) const;
  // The lines that hold a mark, in order.
  QList<int> MarkLinesF() const;
  void MarksClearP();
  std::function<QIcon(int iImage)> xMarkIconF;
  QWidget* Margin() const { return xMargin; }

  // The caret's line in the theme's active-line colour, across the whole
  // width; OnActiveLineGaps names the pieces of that line that keep a
  // background of their own (xBackground of each piece).
  void ActiveLineShowP(bool f);
  bool ActiveLineShown() const { return fActiveLine; }
  std::function<QList<TTokenColor>(int iLine)> OnActiveLineGaps;
  // Paints the active line anew (its gaps changed).
  void ActiveLineUpdateP();

  // Painting after a line: the line's rectangle in viewport coordinates.
  std::function<void(QPainter& xCanvas, int iLine, const QRect& xLine)> OnAfterLinePaint;
  std::function<void()> OnClick;

 signals:
  void TopLineChanged(int iTopLine);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class TTextEditorMargin;
  void HitsHighlightP();
  void ExtraSelectionsApplyP();
  void MarginPaintP(QPaintEvent* e);
  void HighlightVisibleQueueP();
  TTextHighlighter* xHighlighter;
  TTextSearch xSearch;
  bool fHighlightQueued = false;
  bool fActiveLine = false;
  QList<QTextEdit::ExtraSelection> xHitSelections;
  QWidget* xMargin;
  int iMarginWidth = 0;
};
