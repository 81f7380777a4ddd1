// A check box whose text continues in further lines where its room is
// narrower than the text, the box beside the first line; its height
// follows from its width. A click anywhere on it toggles it.
#pragma once

#include <QCheckBox>

class TKqCheckBoxWrap : public QCheckBox {
  Q_OBJECT
 public:
  explicit TKqCheckBoxWrap(QWidget* xParent = nullptr);
  // the text in one line
  QSize sizeHint() const override;
  // as wide as the box and the longest word
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int w) const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  bool hitButton(const QPoint& xPos) const override;

 private:
  int iIndentF() const;  // the room before the text: the box and its gap
  int iLineHF() const;   // the height of one line with the box
  QRect rTextF(int w) const;
};
