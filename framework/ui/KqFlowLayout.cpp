/*
 * Lays widgets out from left to right and wraps them onto new lines, like words in a text. One
 * routine, iPlaceF, does both the measuring and the placing, so the height reported for a width
 * matches the later geometry. Items and their glue flags are two lists with the same indexes and
 * must change together.
 */
#include "KqFlowLayout.h"

#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace {

// The width an item asks for: its hint, for a wrapping label its text in one line.
int iNaturalWidthF(QLayoutItem* x) {
  if (auto* l = qobject_cast<QLabel*>(x->widget()); l && l->wordWrap() && l->textFormat() != Qt::RichText) {
    // the least width at which the label keeps its text in one line
    const QMargins m = l->contentsMargins();
    // At the greatest possible width the text does not wrap, which gives the height of one line.
    const int iOneLineH = l->heightForWidth(QWIDGETSIZE_MAX);
    int w = l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->margin() + std::max(0, l->indent()) +
            m.left() + m.right();
    // The computed width can fall a little short, so it grows pixel by pixel until the label stops
    // wrapping, by 16 at most. An estimate of 100 for a label needing 103 takes three steps.
    for (int i = 0; i < 16 && l->heightForWidth(w) > iOneLineH; ++i) ++w;
    return w;
  }
  return x->sizeHint().width();
}

}  // namespace

TKqFlowLayout::TKqFlowLayout(QWidget* xParent) : QLayout(xParent) {
  setContentsMargins(0, 0, 0, 0);
  setSpacing(6);
}

TKqFlowLayout::~TKqFlowLayout() {
  while (QLayoutItem* x = takeAt(0)) delete x;
}

void TKqFlowLayout::addItem(QLayoutItem* x) {
  axItem.append(x);
  afGlued.append(false);
}

// Marks the item added last, so call it between adding the two items that belong together.
void TKqFlowLayout::GlueToNextP() {
  if (!afGlued.isEmpty()) afGlued.last() = true;
}

int TKqFlowLayout::count() const {
  return static_cast<int>(axItem.size());
}

QLayoutItem* TKqFlowLayout::itemAt(int i) const {
  return i >= 0 && i < axItem.size() ? axItem[i] : nullptr;
}

// Removes the glue flag along with the item, which the caller then owns.
QLayoutItem* TKqFlowLayout::takeAt(int i) {
  if (i < 0 || i >= axItem.size()) return nullptr;
  afGlued.removeAt(i);
  return axItem.takeAt(i);
}

Qt::Orientations TKqFlowLayout::expandingDirections() const {
  return {};
}

bool TKqFlowLayout::hasHeightForWidth() const {
  return true;
}

int TKqFlowLayout::heightForWidth(int w) const {
  return iPlaceF(QRect(0, 0, w, 0), false);
}

// Wide enough for the widest single item, since the others can wrap below it.
QSize TKqFlowLayout::minimumSize() const {
  int w = 0;
  for (QLayoutItem* x : axItem)
    if (!x->isEmpty()) w = std::max(w, x->minimumSize().width());
  const QMargins m = contentsMargins();
  w += m.left() + m.right();
  return QSize(w, sizeHint().height());
}

QSize TKqFlowLayout::sizeHint() const {
  int w = 0, h = 0, n = 0;
  for (QLayoutItem* x : axItem) {
    if (x->isEmpty()) continue;
    // The gap is counted between visible items only: widths 50, 30 and 20 with spacing 6 give 112.
    w += iNaturalWidthF(x) + (n++ > 0 ? spacing() : 0);
    h = std::max(h, x->sizeHint().height());
  }
  const QMargins m = contentsMargins();
  return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

void TKqFlowLayout::setGeometry(const QRect& r) {
  QLayout::setGeometry(r);
  iPlaceF(r, true);
}

// Returns the height used, margins included; items are moved only with fApply.
int TKqFlowLayout::iPlaceF(const QRect& rArea, bool fApply) const {
  const QRect r = rArea.marginsRemoved(contentsMargins());
  const int iGap = std::max(0, spacing());
  QList<std::pair<QLayoutItem*, QRect>> axLine;
  int x = r.x(), y = r.y(), iLineH = 0;
  bool fAny = false;
  // ends the line: its items centred in its height
  const auto LineEndP = [&] {
    if (axLine.isEmpty()) return;
    if (fApply)
      for (auto& [xItem, rItem] : axLine)
        xItem->setGeometry(
            QRect(rItem.x(), y + (iLineH - rItem.height()) / 2, rItem.width(), rItem.height()));
    y += iLineH + iGap;
    axLine.clear();
    iLineH = 0;
    x = r.x();
  };
  const auto iWidthF = [&](QLayoutItem* xItem) {
    // The natural width is cut to the area but not below the minimum: 300 in an area of 200 gives
    // 200, or 250 if that is the item's minimum.
    return std::max(std::min(iNaturalWidthF(xItem), r.width()), xItem->minimumSize().width());
  };
  for (int i = 0; i < axItem.size(); ++i) {
    QLayoutItem* xItem = axItem[i];
    if (xItem->isEmpty()) continue;
    fAny = true;
    const int w = iWidthF(xItem);
    // with the item glued to it where both fit a line
    int wGlued = w;
    // Looks one item ahead. In an area of 100 with gap 6, an item of 30 starting at 60 would fit,
    // but with a glued neighbour of 20 it needs 56, so both move to the next line.
    if (afGlued[i] && i + 1 < axItem.size() && !axItem[i + 1]->isEmpty()) {
      const int wBoth = w + iGap + iWidthF(axItem[i + 1]);
      if (wBoth <= r.width()) wGlued = wBoth;
    }
    if (!axLine.isEmpty() && x + wGlued > r.x() + r.width()) LineEndP();
    const int h = xItem->hasHeightForWidth()
                      ? std::max(xItem->heightForWidth(w), xItem->minimumSize().height())
                      : xItem->sizeHint().height();
    // The top stays 0 until the line is complete, as centring needs the height of its tallest
    // item.
    axLine.append({xItem, QRect(x, 0, w, h)});
    iLineH = std::max(iLineH, h);
    x += w + iGap;
  }
  LineEndP();
  const QMargins m = contentsMargins();
  // Takes off the gap added after the last line: two lines of 20 with gap 6 advance y by 52 and
  // yield 46. Without visible items only the margins remain.
  return (fAny ? y - iGap - r.y() : 0) + m.top() + m.bottom();
}
