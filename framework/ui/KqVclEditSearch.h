// The search box of the text editor: a combo box with its history and the
// clear, next and previous buttons.
#pragma once

#include "KqVclEdit.h"

class QComboBox;
class QToolBar;
class QToolButton;
class TKqPaintBox;
class TKqTextEditor;

class TfrKqEditSearch : public TfrKqEdit {
  Q_OBJECT
 public:
  explicit TfrKqEditSearch(QObject* AOwner);
  void InitP() override;
  QString GetValueText() const override { return sValueTxtInt; }
  void DoChangeP() override;
  // Takes the combo box text as the value.
  virtual void EditCommitP();
  // Commits when the box text changed since the box got the focus.
  virtual void ChangeByEditP();

  TKqPaintBox* pbxSearch;
  QComboBox* xcbxSearch = nullptr;
  QToolBar* tbrSearch;
  QAction *acSearchClear, *acSearchNext, *acSearchPrev;
  QString sEditValueTxt;
  TKqTextEditor* xTe = nullptr;
  // The combo box's own change handler, called after every change.
  std::function<void(QObject* Sender)> OnCbxChange;

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override;
};
