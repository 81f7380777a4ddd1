/*
 * Extends a Qt plain text editor with search hits, line marks in a left margin, an emphasised
 * active line and drawing callbacks. Search hits and the active line share one list of extra
 * selections: each change to either rebuilds the whole list and hands it to Qt. Marks are stored
 * on the text blocks themselves, and the margin widget reads them back when it paints. When the
 * highlighter works lazily, paint and stale-line signals queue a pass over the lines in view
 * instead of formatting at once.
 */
#include "TextEditor.h"

#include <QIcon>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

// Binary search, so xHits must be in ascending order. A hit exactly at iPos counts as the next
// one: with hits 3, 10, 20, position 10 gives index 1, and position 21 gives 0 when wrapping or -1
// when not.
int TTextSearch::iNextIndexF(int iPos) const {
  const auto it = std::lower_bound(xHits.begin(), xHits.end(), iPos);
  if (it != xHits.end()) return static_cast<int>(it - xHits.begin());
  return fWrapAround && !xHits.isEmpty() ? 0 : -1;
}

// Takes the hit strictly before iPos: with hits 3, 10, 20, position 10 gives index 0, and position
// 3 wraps to index 2 or gives -1.
int TTextSearch::iPrevIndexF(int iPos) const {
  const auto it = std::lower_bound(xHits.begin(), xHits.end(), iPos);
  if (it != xHits.begin()) return static_cast<int>(it - xHits.begin()) - 1;
  return fWrapAround && !xHits.isEmpty() ? static_cast<int>(xHits.size()) - 1 : -1;
}

QList<int> TTextSearch::xHitsF(const QString& sText, const QString& s, Qt::CaseSensitivity eCs) {
  QList<int> x;
  // An empty text would match everywhere and the search below would never move forward.
  if (s.isEmpty()) return x;
  // The search resumes behind the whole match, so hits never overlap: "aa" in "aaaa" is found at 0
  // and 2. This also yields the ascending order the index lookups need.
  for (qsizetype i = sText.indexOf(s, 0, eCs); i >= 0; i = sText.indexOf(s, i + s.size(), eCs))
    x.append(static_cast<int>(i));
  return x;
}

// The mark margin left of the text.
class TTextEditorMargin : public QWidget {
 public:
  explicit TTextEditorMargin(TTextEditor* x) : QWidget(x), xTe(x) {}

 protected:
  // The editor does the drawing because the block geometry it needs is protected in
  // QPlainTextEdit.
  void paintEvent(QPaintEvent* e) override { xTe->MarginPaintP(e); }

 private:
  TTextEditor* xTe;
};

namespace {

// A line's mark travels with its text block.
class TMarkData : public QTextBlockUserData {
 public:
  explicit TMarkData(int i) : iImage(i) {}
  int iImage;
};

}  // namespace

TTextEditor::TTextEditor(QWidget* xParent)
    : QPlainTextEdit(xParent), xHighlighter(new TTextHighlighter(document())), xMargin(new TTextEditorMargin(this)) {
  // Without wrapping a block takes one row, which lets scroll bar values serve as line numbers.
  setLineWrapMode(QPlainTextEdit::NoWrap);
  xMargin->hide();
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int i) { emit TopLineChanged(i); });
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& r, int dy) {
    if (!iMarginWidth) return;
    // A non-zero dy means the text was scrolled, so the margin's pixels move along; otherwise just
    // the strip beside the changed area is repainted.
    if (dy) xMargin->scroll(0, dy);
    else xMargin->update(0, r.y(), xMargin->width(), r.height());
  });
  // A large document is highlighted where it is seen, after the paint that
  // showed it (formats change the layout, which must not happen while painting).
  connect(this, &QPlainTextEdit::updateRequest, this, &TTextEditor::HighlightVisibleQueueP);
  connect(xHighlighter, &TTextHighlighter::linesStale, this, &TTextEditor::HighlightVisibleQueueP);
  // The active line's selection is tied to the block the caret was in when it was built, so a
  // caret move has to rebuild it.
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    if (fActiveLine) ExtraSelectionsApplyP();
  });
}

void TTextEditor::MarginWidthSetP(int iPixels) {
  iMarginWidth = std::max(0, iPixels);
  setViewportMargins(iMarginWidth, 0, 0, 0);
  xMargin->setVisible(iMarginWidth > 0);
  const QRect r = contentsRect();
  xMargin->setGeometry(r.left(), r.top(), iMarginWidth, r.height());
}

void TTextEditor::resizeEvent(QResizeEvent* e) {
  QPlainTextEdit::resizeEvent(e);
  const QRect r = contentsRect();
  xMargin->setGeometry(r.left(), r.top(), iMarginWidth, r.height());
}

// A negative iImage removes the mark, and a line that does not exist is ignored. The block owns
// its mark: replacing or clearing the user data deletes the old object.
void TTextEditor::MarkSetP(int iLine, int iImage) {
  QTextBlock b = document()->findBlockByNumber(iLine);
  if (!b.isValid()) return;
  // The cast is unchecked, so nothing but TMarkData may be stored as user data on this document's
  // blocks.
  auto* x = static_cast<TMarkData*>(b.userData());
  if (iImage < 0) {
    if (!x) return;
    b.setUserData(nullptr);
  } else if (x) {
    if (x->iImage == iImage) return;
    x->iImage = iImage;
  } else {
    b.setUserData(new TMarkData(iImage));
  }
  xMargin->update();
}

int TTextEditor::iMarkF(int iLine) const {
  const QTextBlock b = document()->findBlockByNumber(iLine);
  const auto* x = b.isValid() ? static_cast<const TMarkData*>(b.userData()) : nullptr;
  return x ? x->iImage : -1;
}

QList<int> TTextEditor::MarkLinesF() const {
  QList<int> x;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
    if (b.userData()) x.append(b.blockNumber());
  return x;
}

void TTextEditor::MarksClearP() {
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
    if (b.userData()) b.setUserData(nullptr);
  xMargin->update();
}

void TTextEditor::MarginPaintP(QPaintEvent* e) {
  QPainter p(xMargin);
  p.fillRect(e->rect(), palette().color(QPalette::Base).darker(115));
  if (!xMarkIconF) return;
  const QPointF xOffset = contentOffset();
  for (QTextBlock b = firstVisibleBlock(); b.isValid(); b = b.next()) {
    const QRectF r = blockBoundingGeometry(b).translated(xOffset);
    // Blocks come from top to bottom, so the first one below the margin ends the work.
    if (r.top() > xMargin->height()) break;
    const auto* x = static_cast<const TMarkData*>(b.userData());
    if (!x || !b.isVisible()) continue;
    // The icon shrinks with a narrow margin and is centred both ways: a margin of 20 gives size 16
    // at x 2, and a row 20 high with its top at 40 puts it at y 42.
    const int iSize = std::min(16, iMarginWidth);
    const int iTop = int(r.top() + (r.height() - iSize) / 2);
    xMarkIconF(x->iImage).paint(&p, QRect((iMarginWidth - iSize) / 2, iTop, iSize, iSize));
  }
}

void TTextEditor::HighlightVisibleQueueP() {
  // One pending pass serves all requests that arrive before it runs.
  if (!xHighlighter->fLazyF() || fHighlightQueued) return;
  fHighlightQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before highlighting, so that a request raised by the pass itself can queue
        // another.
        fHighlightQueued = false;
        const QTextBlock b = firstVisibleBlock();
        // The line count is rounded down, so two more lines cover rows cut off at the top and
        // bottom.
        if (b.isValid()) xHighlighter->HighlightLinesP(b.blockNumber(), VisibleLineCount() + 2);
      },
      Qt::QueuedConnection);
}

void TTextEditor::SearchTextSetP(const QString& s) {
  xSearch.sSearchText = s;
  // Hits are offsets into the text as it is at this moment; this call is what recomputes them.
  xSearch.xHits = s.isEmpty() ? QList<int>()
                              : TTextSearch::xHitsF(toPlainText(), s,
                                                    xSearch.fCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
  HitsHighlightP();
}

void TTextEditor::HitsHighlightP() {
  QList<QTextEdit::ExtraSelection> xSel;
  QTextCharFormat f;
  f.setBackground(QColor(0x42, 0x5B, 0x67));
  f.setForeground(QColor(0xF0, 0xF1, 0xF2));
  // the hits shown at once are bounded, so that a frequent text stays fast
  const qsizetype n = std::min<qsizetype>(xSearch.xHits.size(), 2000);
  // Just the colouring is limited; xHits keeps every hit, so stepping through them still reaches
  // those beyond the limit.
  for (qsizetype i = 0; i < n; ++i) {
    QTextCursor c(document());
    c.setPosition(xSearch.xHits.at(i));
    c.setPosition(xSearch.xHits.at(i) + static_cast<int>(xSearch.sSearchText.size()),
                  QTextCursor::KeepAnchor);
    xSel.append({c, f});
  }
  xHitSelections = xSel;
  ExtraSelectionsApplyP();
}

void TTextEditor::ActiveLineShowP(bool f) {
  fActiveLine = f;
  ExtraSelectionsApplyP();
}

void TTextEditor::ActiveLineUpdateP() {
  if (fActiveLine) ExtraSelectionsApplyP();
}

// setExtraSelections replaces the previous list, so everything is gathered here. Order matters
// where selections overlap: the active line comes first, then the pieces with their own
// background, then the hits on top.
void TTextEditor::ExtraSelectionsApplyP() {
  QList<QTextEdit::ExtraSelection> xSel;
  const QColor xActive = xHighlighter->EditorColors().xActiveLine;
  if (fActiveLine && xActive.isValid()) {
    const QTextBlock b = textCursor().block();
    QTextCharFormat f;
    f.setBackground(xActive);
    f.setProperty(QTextFormat::FullWidthSelection, true);
    QTextCursor c(b);
    xSel.append({c, f});
    // Pieces with a background of their own stay as they are.
    const QList<TTokenColor> xGaps = OnActiveLineGaps ? OnActiveLineGaps(b.blockNumber()) : QList<TTokenColor>();
    for (const TTokenColor& t : xGaps) {
      if (!t.xBackground.isValid() || t.iLength <= 0) continue;
      QTextCursor g(b);
      // A block's length includes its separator, so length minus one is the end of the text. In a
      // line of 5 characters, a piece at 3 with length 10 is cut to 3 to 5 and does not spill into
      // the next line.
      g.setPosition(b.position() + std::clamp(t.iStart, 0, b.length() - 1));
      g.setPosition(b.position() + std::clamp(t.iStart + t.iLength, 0, b.length() - 1), QTextCursor::KeepAnchor);
      QTextCharFormat fg;
      fg.setBackground(t.xBackground);
      xSel.append({g, fg});
    }
  }
  xSel += xHitSelections;
  setExtraSelections(xSel);
}

QString TTextEditor::LineText(int iLine) const {
  if (iLine < 0 || iLine >= blockCount()) return QString();
  return document()->findBlockByNumber(iLine).text();
}

// Line and column are clamped into the document: a column past the end puts the caret at the end
// of the line.
void TTextEditor::CaretSetP(int iLine, int iColumn) {
  const QTextBlock b = document()->findBlockByNumber(std::clamp(iLine, 0, std::max(0, blockCount() - 1)));
  QTextCursor c(b);
  c.setPosition(b.position() + std::clamp(iColumn, 0, static_cast<int>(b.length()) - 1));
  setTextCursor(c);
}

int TTextEditor::TopLine() const {
  return verticalScrollBar()->value();
}

void TTextEditor::TopLineSetP(int iLine) {
  verticalScrollBar()->setValue(std::max(0, iLine));
}

// Counts whole rows and returns at least 1: a viewport 105 high with a spacing of 20 gives 5.
int TTextEditor::VisibleLineCount() const {
  const int h = fontMetrics().lineSpacing();
  return h > 0 ? std::max(1, viewport()->height() / h) : 1;
}

// The anchor stays at iPos and the caret ends up behind the selected text.
void TTextEditor::SelectP(int iPos, int iLen) {
  QTextCursor c(document());
  c.setPosition(iPos);
  c.setPosition(iPos + iLen, QTextCursor::KeepAnchor);
  setTextCursor(c);
}

void TTextEditor::FontSizeSetP(int iPt) {
  QFont x = font();
  // Qt requires a point size greater than zero.
  x.setPointSize(std::max(1, iPt));
  setFont(x);
}

void TTextEditor::ThemeColorsApplyP() {
  const TEditorColors& c = xHighlighter->EditorColors();
  QPalette p = palette();
  // A colour the theme leaves unset is invalid, and the palette then keeps its present one.
  if (c.xBackground.isValid()) p.setColor(QPalette::Base, c.xBackground);
  if (c.xForeground.isValid()) p.setColor(QPalette::Text, c.xForeground);
  if (c.xSelection.isValid()) p.setColor(QPalette::Highlight, c.xSelection);
  if (c.xSelectionText.isValid()) p.setColor(QPalette::HighlightedText, c.xSelectionText);
  setPalette(p);
  // The active line's colour is copied into its selection, so it has to be rebuilt to pick up the
  // new theme.
  ActiveLineUpdateP();
}

void TTextEditor::paintEvent(QPaintEvent* e) {
  // The text is painted first, so that the callback draws over it.
  QPlainTextEdit::paintEvent(e);
  if (!OnAfterLinePaint) return;
  QPainter p(viewport());
  QTextBlock b = firstVisibleBlock();
  const QPointF xOffset = contentOffset();
  while (b.isValid()) {
    const QRectF r = blockBoundingGeometry(b).translated(xOffset);
    if (r.top() > viewport()->height()) break;
    OnAfterLinePaint(p, b.blockNumber(), r.toAlignedRect());
    b = b.next();
  }
}

void TTextEditor::mouseReleaseEvent(QMouseEvent* e) {
  // The base class handles the release first, so the callback runs after the editor's own reaction
  // to it.
  QPlainTextEdit::mouseReleaseEvent(e);
  if (OnClick) OnClick();
}
