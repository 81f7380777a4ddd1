// Two colour choosers painted by the program: a hue/saturation wheel (hue
// round the circle, saturation outward) at an adjustable lightness, and a
// rectangular hue/saturation field (hue across, saturation upward).
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "KqVclGr32.h"

class TKqColorField : public QWidget {
  Q_OBJECT
 public:
  enum TKind : quint8 { cfWheel, cfField };
  TKqColorField(QWidget* xParent, TKind eKindIn);

  // The selected colour, opaque: the one shown exactly until the user picks.
  TColor32 SelectedColor() const { return fExact ? xExact : xColor32OfHslF(xHsl); }
  // Shows a colour without reporting a change.
  void SetSelectedColor(TColor32 c);
  std::function<void()> OnChange;
  // A mouse button pressed with Shift or Ctrl held, or a double click.
  std::function<void()> OnCloseGesture;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void PickP(const QPoint& p);
  QRectF xAreaF() const;
  QPointF xMarkF() const;
  void ImageP();

  TKind eKind;
  THsl32 xHsl{0, 255, 127};
  TColor32 xExact = 0xFFFF0000;
  bool fExact = false;
  QImage xImage;  // the field at the current lightness
  uint8_t bImageL = 0;
};
