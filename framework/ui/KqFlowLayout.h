// A layout that places its items side by side from the left and continues
// in a further line where the line's width ends, as words in a text: a row
// of a caption, a field and its unit that fits any column. Its height
// follows from its width. A label that wraps its words is as wide as its
// text in one line, and wraps only where a whole line is narrower. An item
// glued to the next (a field and its unit) begins a new line with it rather
// than leave it alone, where both fit a line.
#pragma once

#include <QLayout>
#include <QList>

class TKqFlowLayout : public QLayout {
 public:
  explicit TKqFlowLayout(QWidget* xParent = nullptr);
  ~TKqFlowLayout() override;

  void addItem(QLayoutItem* x) override;
  // the last item added stays in a line with the next one where both fit one
  void GlueToNextP();
  int count() const override;
  QLayoutItem* itemAt(int i) const override;
  QLayoutItem* takeAt(int i) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int w) const override;
  // as wide as the widest item; sizeHint has every item in one line
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& r) override;

 private:
  // Places the items in r (only measures when fApply is false); the height used.
  int iPlaceF(const QRect& r, bool fApply) const;
  QList<QLayoutItem*> axItem;
  QList<bool> afGlued;
};
