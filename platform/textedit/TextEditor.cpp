#include "TextEditor.h"

#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

int TTextSearch::iNextIndexF(int iPos) const {
  const auto it = std::lower_bound(xHits.begin(), xHits.end(), iPos);
  if (it != xHits.end()) return static_cast<int>(it - xHits.begin());
  return fWrapAround && !xHits.isEmpty() ? 0 : -1;
}

int TTextSearch::iPrevIndexF(int iPos) const {
  const auto it = std::lower_bound(xHits.begin(), xHits.end(), iPos);
  if (it != xHits.begin()) return static_cast<int>(it - xHits.begin()) - 1;
  return fWrapAround && !xHits.isEmpty() ? static_cast<int>(xHits.size()) - 1 : -1;
}

QList<int> TTextSearch::xHitsF(const QString& sText, const QString& s, Qt::CaseSensitivity eCs) {
  QList<int> x;
  if (s.isEmpty()) return x;
  for (qsizetype i = sText.indexOf(s, 0, eCs); i >= 0; i = sText.indexOf(s, i + s.size(), eCs))
    x.append(static_cast<int>(i));
  return x;
}

TTextEditor::TTextEditor(QWidget* xParent)
    : QPlainTextEdit(xParent), xHighlighter(new TTextHighlighter(document())) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int i) { emit TopLineChanged(i); });
}

void TTextEditor::SearchTextSetP(const QString& s) {
  xSearch.sSearchText = s;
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
  for (qsizetype i = 0; i < n; ++i) {
    QTextCursor c(document());
    c.setPosition(xSearch.xHits.at(i));
    c.setPosition(xSearch.xHits.at(i) + static_cast<int>(xSearch.sSearchText.size()),
                  QTextCursor::KeepAnchor);
    xSel.append({c, f});
  }
  setExtraSelections(xSel);
}

QString TTextEditor::LineText(int iLine) const {
  if (iLine < 0 || iLine >= blockCount()) return QString();
  return document()->findBlockByNumber(iLine).text();
}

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

int TTextEditor::VisibleLineCount() const {
  const int h = fontMetrics().lineSpacing();
  return h > 0 ? std::max(1, viewport()->height() / h) : 1;
}

void TTextEditor::SelectP(int iPos, int iLen) {
  QTextCursor c(document());
  c.setPosition(iPos);
  c.setPosition(iPos + iLen, QTextCursor::KeepAnchor);
  setTextCursor(c);
}

void TTextEditor::FontSizeSetP(int iPt) {
  QFont x = font();
  x.setPointSize(std::max(1, iPt));
  setFont(x);
}

void TTextEditor::ThemeColorsApplyP() {
  const TEditorColors& c = xHighlighter->EditorColors();
  QPalette p = palette();
  if (c.xBackground.isValid()) p.setColor(QPalette::Base, c.xBackground);
  if (c.xForeground.isValid()) p.setColor(QPalette::Text, c.xForeground);
  if (c.xSelection.isValid()) p.setColor(QPalette::Highlight, c.xSelection);
  if (c.xSelectionText.isValid()) p.setColor(QPalette::HighlightedText, c.xSelectionText);
  setPalette(p);
}

void TTextEditor::paintEvent(QPaintEvent* e) {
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
  QPlainTextEdit::mouseReleaseEvent(e);
  if (OnClick) OnClick();
}
