// A push button drawn in its own colour, with a draw event for extra painting.
#pragma once

#include <QPushButton>
#include <functional>

// Single bits, combined by paintEvent: pressed with focus gives 1 | 2 = 3.
enum TOwnerDrawFlag : quint8 { odSelected = 1, odFocus = 2, odDisabled = 4 };
using TOwnerDrawState = int;
using TDrawButtonEvent = std::function<void(QWidget* Control, QPainter& xC, const QRect& Rect, TOwnerDrawState State)>;

class TColorButton : public QPushButton {
  Q_OBJECT
 public:
  explicit TColorButton(QWidget* xParent);

  QColor Color() const { return FColor; }
  void SetColor(const QColor& c);
  // The flag is QPushButton's default state, not keyboard focus, which paintEvent asks for
  // separately.
  bool IsFocused() const { return isDefault(); }
  void SetIsFocused(bool f);
  bool IsHot() const { return fIsHot; }
  // Called at each paint after fill and text, with the area left inside the frames; may stay
  // empty.
  TDrawButtonEvent OnDrawButton;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  QColor FColor = QColor(Qt::white);
  bool fIsHot = false;
};
