/*
 * Paints a push button as a flat area of FColor, with frames around it for the default, focused,
 * pressed and hovered states. The setters and hover handlers store state and ask for a repaint;
 * paintEvent then works out frames, insets and text afresh and calls OnDrawButton before the focus
 * rectangle.
 */
#include "ColorButton.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

TColorButton::TColorButton(QWidget* xParent) : QPushButton(xParent) {
  setAttribute(Qt::WA_Hover);
  setText(QString());
}

void TColorButton::SetColor(const QColor& c) {
  if (c == FColor) return;
  FColor = c;
  update();
}

void TColorButton::SetIsFocused(bool f) {
  if (f == isDefault()) return;
  setDefault(f);
  update();
}

void TColorButton::enterEvent(QEnterEvent* e) {
  fIsHot = true;
  update();
  QPushButton::enterEvent(e);
}

void TColorButton::leaveEvent(QEvent* e) {
  fIsHot = false;
  update();
  QPushButton::leaveEvent(e);
}

// A double click counts as a second click.
void TColorButton::mouseDoubleClickEvent(QMouseEvent*) {
  // The base handler would treat this as a press; without it the button is not down when the
  // second release comes, and that release adds no further click.
  click();
}

void TColorButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange) update();
  QPushButton::changeEvent(e);
}

void TColorButton::paintEvent(QPaintEvent*) {
  QPainter xC(this);
  xC.setFont(font());
  const QRect rGiven = rect();
  QRect r = rGiven;
  TOwnerDrawState eState = 0;
  if (isDown()) eState |= odSelected;
  if (hasFocus()) eState |= odFocus;
  if (!isEnabled()) eState |= odDisabled;
  const QPalette& xPal = palette();
  // The outline reaches one pixel past the size given to drawRect, hence the -1 there. r then
  // shrinks by one on each side, so frames nest: a 20x10 default button held down has 16x6 left to
  // fill.
  auto frameP = [&](const QColor& cFrame, const QColor* cFill) {
    xC.setPen(cFrame);
    if (cFill)
      xC.setBrush(*cFill);
    else
      xC.setBrush(Qt::NoBrush);
    xC.drawRect(r.adjusted(0, 0, -1, -1));
    r.adjust(1, 1, -1, -1);
  };
  if (isDefault() || (eState & odFocus)) frameP(xPal.color(QPalette::WindowText), nullptr);
  if (eState & odSelected) {
    const QColor c = xPal.color(QPalette::Button);
    frameP(xPal.color(QPalette::Dark), &c);
  } else if (fIsHot) {
    const QColor c(Qt::green);
    frameP(xPal.color(QPalette::Dark), &c);
  }
  // Shifts only the content; a strip of the Button colour stays visible at the left and top.
  if (eState & odSelected) r.translate(1, 1);
  xC.fillRect(r, FColor);
  if (!text().isEmpty()) {
    xC.setPen((eState & odDisabled) ? xPal.color(QPalette::Disabled, QPalette::ButtonText)
                                    : xPal.color(QPalette::ButtonText));
    xC.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
  }
  if (OnDrawButton) OnDrawButton(this, xC, r, eState);
  if ((eState & odFocus) && isDefault()) {
    QStyleOptionFocusRect xOpt;
    xOpt.initFrom(this);
    xOpt.rect = rGiven.adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &xOpt, &xC, this);
  }
}
