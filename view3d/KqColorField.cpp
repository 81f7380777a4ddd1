/*
 * Lets the user pick hue and saturation with the mouse and lightness with the wheel, all held as
 * bytes in xHsl. PickP turns a position into hue and saturation and xMarkF turns them back into a
 * position, both over the area from xAreaF, so their geometry must agree with each other and with
 * the picture ImageP paints. User input clears fExact before OnChange runs; SetSelectedColor sets
 * it and stays silent.
 */
#include "KqColorField.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <numbers>

TKqColorField::TKqColorField(QWidget* xParent, TKind eKindIn) : QWidget(xParent), eKind(eKindIn) {
  setMinimumSize(40, 40);
  setCursor(Qt::CrossCursor);
}

void TKqColorField::SetSelectedColor(TColor32 c) {
  const THsl32 x = xHsl32OfF(c);
  // Grey keeps the hue and saturation shown, so that the mark does not jump.
  xHsl = x.s == 0 ? THsl32{xHsl.h, xHsl.s, x.l} : x;
  // The bytes of xHsl cannot hold every RGB colour, so the given one is kept beside them and
  // returned unrounded.
  xExact = c | 0xFF000000;
  fExact = true;
  update();
}

QRectF TKqColorField::xAreaF() const {
  if (eKind == cfField) return QRectF(rect()).adjusted(2, 2, -2, -2);
  const double d = std::min(width(), height()) - 4;
  return QRectF((width() - d) / 2, (height() - d) / 2, d, d);
}

QPointF TKqColorField::xMarkF() const {
  const QRectF r = xAreaF();
  if (eKind == cfField) return {r.left() + xHsl.h / 255.0 * r.width(), r.bottom() - xHsl.s / 255.0 * r.height()};
  // A full turn is 255 steps, so hue 0 and 255 meet at the right; y grows downward, hence the
  // minus before the sine.
  const double a = xHsl.h / 255.0 * 2 * std::numbers::pi, rad = xHsl.s / 255.0 * r.width() / 2;
  return {r.center().x() + rad * std::cos(a), r.center().y() - rad * std::sin(a)};
}

void TKqColorField::ImageP() {
  const QRectF r = xAreaF();
  const QSize xSize(std::max(1, static_cast<int>(r.width())), std::max(1, static_cast<int>(r.height())));
  // The picture depends on size and lightness alone, so moving the mark repaints without
  // rebuilding it.
  if (xImage.size() == xSize && bImageL == xHsl.l) return;
  bImageL = xHsl.l;
  xImage = QImage(xSize, QImage::Format_ARGB32);
  xImage.fill(Qt::transparent);
  const double cx = xSize.width() / 2.0, cy = xSize.height() / 2.0, rMax = std::min(cx, cy);
  for (int y = 0; y < xSize.height(); ++y) {
    auto* pLine = reinterpret_cast<QRgb*>(xImage.scanLine(y));
    for (int x = 0; x < xSize.width(); ++x) {
      double h, s;
      if (eKind == cfField) {
        // Dividing by the size minus one lets the last column reach 1; the max avoids a zero
        // divisor for a single pixel.
        h = x / std::max(1.0, xSize.width() - 1.0);
        s = 1 - y / std::max(1.0, xSize.height() - 1.0);
      } else {
        const double dx = x + 0.5 - cx, dy = cy - y - 0.5, rad = std::hypot(dx, dy);
        if (rad > rMax) continue;
        h = std::atan2(dy, dx) / (2 * std::numbers::pi);
        // atan2 gives negative angles below the centre: straight down is -0.25, becomes 0.75 and
        // ends as hue 191.
        if (h < 0) h += 1;
        s = rad / rMax;
      }
      pLine[x] = xColor32OfHslF({static_cast<uint8_t>(std::lround(h * 255)), static_cast<uint8_t>(std::lround(s * 255)), bImageL});
    }
  }
}

void TKqColorField::paintEvent(QPaintEvent*) {
  ImageP();
  QPainter xC(this);
  xC.setRenderHint(QPainter::Antialiasing);
  xC.drawImage(xAreaF().topLeft(), xImage);
  const QPointF p = xMarkF();
  xC.setBrush(Qt::NoBrush);
  xC.setPen(QPen(Qt::black, 1.5));
  xC.drawEllipse(p, 4, 4);
  xC.setPen(QPen(Qt::white, 1));
  xC.drawEllipse(p, 5.5, 5.5);
}

void TKqColorField::resizeEvent(QResizeEvent* e) {
  xImage = QImage();
  QWidget::resizeEvent(e);
}

void TKqColorField::PickP(const QPoint& xPos) {
  const QRectF r = xAreaF();
  if (eKind == cfField) {
    // Clamping keeps a drag beyond the edge on the edge. In a field 104 wide, x = 52 gives 50 /
    // 100, so hue 128.
    xHsl.h = static_cast<uint8_t>(std::lround(std::clamp((xPos.x() - r.left()) / r.width(), 0.0, 1.0) * 255));
    xHsl.s = static_cast<uint8_t>(std::lround(std::clamp((r.bottom() - xPos.y()) / r.height(), 0.0, 1.0) * 255));
  } else {
    const double dx = xPos.x() - r.center().x(), dy = r.center().y() - xPos.y();
    double h = std::atan2(dy, dx) / (2 * std::numbers::pi);
    if (h < 0) h += 1;
    xHsl.h = static_cast<uint8_t>(std::lround(h * 255) % 256);
    xHsl.s = static_cast<uint8_t>(std::lround(std::clamp(std::hypot(dx, dy) / (r.width() / 2), 0.0, 1.0) * 255));
  }
  fExact = false;
  update();
  if (OnChange) OnChange();
}

void TKqColorField::mousePressEvent(QMouseEvent* e) {
  if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
    if (OnCloseGesture) OnCloseGesture();
    return;
  }
  if (e->button() == Qt::LeftButton) PickP(e->position().toPoint());
}

void TKqColorField::mouseMoveEvent(QMouseEvent* e) {
  if (e->buttons() & Qt::LeftButton) PickP(e->position().toPoint());
}

void TKqColorField::mouseDoubleClickEvent(QMouseEvent*) {
  if (OnCloseGesture) OnCloseGesture();
}

// The wheel changes the lightness.
void TKqColorField::wheelEvent(QWheelEvent* e) {
  const int d = e->angleDelta().y() > 0 ? 8 : -8;
  // The sum is an int and is clamped before the cast: 250 + 8 gives 255, where a byte would wrap
  // to 2.
  xHsl.l = static_cast<uint8_t>(std::clamp(xHsl.l + d, 0, 255));
  fExact = false;
  update();
  if (OnChange) OnChange();
}
