/*
 * Builds one radio button per text, with the item's position as its button group id, so that an
 * index and a button translate directly into each other.
 */
#include "KqRadioGroup.h"

#include <QRadioButton>
#include <QVBoxLayout>

TKqRadioGroup::TKqRadioGroup(QWidget* xParent) : QGroupBox(xParent), xGroup(new QButtonGroup(this)) {
  new QVBoxLayout(this);
  connect(xGroup, &QButtonGroup::idClicked, this, [this] { emit Click(); });
}

void TKqRadioGroup::SetItems(const QStringList& xItems) {
  for (QAbstractButton* b : xGroup->buttons()) {
    xGroup->removeButton(b);
    delete b;
  }
  for (int i = 0; i < xItems.size(); ++i) {
    auto* b = new QRadioButton(xItems.at(i), this);
    layout()->addWidget(b);
    xGroup->addButton(b, i);
  }
}

int TKqRadioGroup::Count() const {
  return static_cast<int>(xGroup->buttons().size());
}

int TKqRadioGroup::ItemIndex() const {
  return xGroup->checkedId();
}

void TKqRadioGroup::SetItemIndex(int i) {
  if (QAbstractButton* b = xGroup->button(i)) {
    b->setChecked(true);
    return;
  }
  if (QAbstractButton* b = xGroup->checkedButton()) {
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for a
    // moment. No Click follows, as idClicked reports user clicks.
    xGroup->setExclusive(false);
    b->setChecked(false);
    xGroup->setExclusive(true);
  }
}
