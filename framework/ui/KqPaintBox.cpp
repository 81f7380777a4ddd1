/*
 * Hands a widget's paint and mouse events to handlers that its user may set. An unset handler is
 * skipped, and an exception from one is reported here, since it must not travel through Qt's event
 * loop.
 */
#include "KqPaintBox.h"

#include <QMouseEvent>
#include <QPainter>

#include "KqConsole.h"

namespace {

void GuardedP(QObject* xSender, const std::function<void()>& f) {
  try {
    f();
  } catch (...) {
    ApplicationHandleExceptionP(xSender);
  }
}

}  // namespace

TKqPaintBox::TKqPaintBox(QWidget* xParent, const QString& sName) : QWidget(xParent) {
  setObjectName(sName);
}

void TKqPaintBox::paintEvent(QPaintEvent*) {
  if (!OnPaint) return;
  QPainter p(this);
  GuardedP(this, [&] { OnPaint(p); });
}

void TKqPaintBox::mousePressEvent(QMouseEvent* e) {
  if (OnMouseDown) GuardedP(this, [&] { OnMouseDown(e); });
}

void TKqPaintBox::mouseReleaseEvent(QMouseEvent* e) {
  if (OnMouseUp) GuardedP(this, [&] { OnMouseUp(e); });
  // Runs after OnMouseUp, even if that raised; releasing outside the widget gives no click.
  if (OnClick && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
    GuardedP(this, [&] { OnClick(); });
}

void TKqPaintBox::mouseDoubleClickEvent(QMouseEvent*) {
  if (OnDblClick) GuardedP(this, [&] { OnDblClick(); });
}
