/*
 * Measures and paints a check box with wrapped text. Layouts ask for the height at a given width,
 * and painting repeats the same indent and text flags, so both must change together or the text no
 * longer fits its room.
 */
#include "KqCheckBoxWrap.h"

#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace {
constexpr int iTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
}

TKqCheckBoxWrap::TKqCheckBoxWrap(QWidget* xParent) : QCheckBox(xParent) {
  QSizePolicy x(QSizePolicy::Preferred, QSizePolicy::Minimum);
  x.setHeightForWidth(true);
  setSizePolicy(x);
}

int TKqCheckBoxWrap::iIndentF() const {
  QStyleOptionButton o;
  initStyleOption(&o);
  return style()->pixelMetric(QStyle::PM_IndicatorWidth, &o, this) +
         style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &o, this);
}

int TKqCheckBoxWrap::iLineHF() const {
  return QCheckBox::sizeHint().height();
}

QRect TKqCheckBoxWrap::rTextF(int w) const {
  // The huge height leaves the wrapped text unbounded, and the width stays at least 1 even if the
  // box takes all the room.
  return fontMetrics().boundingRect(QRect(0, 0, std::max(1, w - iIndentF()), 1 << 20), iTextFlags, text());
}

QSize TKqCheckBoxWrap::sizeHint() const {
  return QCheckBox::sizeHint();
}

QSize TKqCheckBoxWrap::minimumSizeHint() const {
  int iWord = 0;
  static const QRegularExpression xSpace(QStringLiteral("\\s+"));
  // The mnemonic marker takes no room when drawn, so it is removed before measuring.
  for (const QString& s : QString(text()).remove(u'&').split(xSpace, Qt::SkipEmptyParts))
    iWord = std::max(iWord, fontMetrics().horizontalAdvance(s));
  return QSize(std::min(iIndentF() + iWord + 2, sizeHint().width()), iLineHF());
}

bool TKqCheckBoxWrap::hasHeightForWidth() const {
  return true;
}

int TKqCheckBoxWrap::heightForWidth(int w) const {
  // The style's spare height around one line is kept: with a line of 24, a font of 16 and text of
  // 48, the result is 48 + 24 - 16 = 56.
  return std::max(iLineHF(), rTextF(w).height() + iLineHF() - fontMetrics().height());
}

void TKqCheckBoxWrap::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton o;
  initStyleOption(&o);
  const QString s = o.text;
  // the box (and the focus frame around it) beside the first line
  o.text.clear();
  o.rect.setHeight(iLineHF());
  p.drawControl(QStyle::CE_CheckBox, o);
  const QRect r = rect().adjusted(iIndentF(), (iLineHF() - fontMetrics().height()) / 2, 0, 0);
  p.drawItemText(r, iTextFlags, palette(), isEnabled(), s, QPalette::WindowText);
}

bool TKqCheckBoxWrap::hitButton(const QPoint& xPos) const {
  return rect().contains(xPos);
}
