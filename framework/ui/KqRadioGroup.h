// A titled group of exclusive choices with an item index, as the settings
// pages use it; -1 means no choice.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class TKqRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  explicit TKqRadioGroup(QWidget* xParent = nullptr);
  void SetItems(const QStringList& xItems);
  int Count() const;
  int ItemIndex() const;
  // An index outside the items clears the choice.
  void SetItemIndex(int i);

 signals:
  void Click();

 private:
  QButtonGroup* xGroup;
};
