// A plain control that its owner paints and that reports mouse use through
// callbacks.
#pragma once

#include <QWidget>
#include <functional>

class TKqPaintBox : public QWidget {
  Q_OBJECT
 public:
  explicit TKqPaintBox(QWidget* xParent, const QString& sName = QString());
  std::function<void(QPainter&)> OnPaint;
  std::function<void(QMouseEvent*)> OnMouseDown, OnMouseUp;
  std::function<void()> OnClick, OnDblClick;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
};
