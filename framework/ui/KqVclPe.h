// The popup cell editors of the grids: a text box over the cell, and a text
// box over a small grid of a lookup dataset that filters as the user types.
// One popup per editor class serves every grid of the program.
#pragma once

#include <QLineEdit>

#include "KqVclGrid.h"
#include "KqVclPopup.h"

class TKqVclGridDb;
class TDataSource;

class TfrKqPeBase : public TfrKqPopup {
  Q_OBJECT
 public:
  explicit TfrKqPeBase(QObject* AOwner);
  TEditParam* xEditParam = nullptr;
  // Opens the editor of class T for the parameters; an accepted end writes
  // the value through EditEndP.
  template <typename T>
  static void EditP(TEditParam* xParam) {
    TfrKqPopup::fPopupF<T, T>(
        xParam->xWcParent, [xParam](TfrKqPopup* x) { static_cast<TfrKqPeBase*>(x)->xEditParam = xParam; },
        [](TfrKqPopup* x) {
          if (TEditParam* p = static_cast<TfrKqPeBase*>(x)->xEditParam) p->EditEndP();
        },
        false, QString());
  }
  void PopupPrepareP() override;

 protected:
  // The edit's text and caret as the editors start.
  void EditStartTextP(QLineEdit* xEd);
};

class TfrKqPeTxt : public TfrKqPeBase, public IPopupEdit {
  Q_OBJECT
 public:
  explicit TfrKqPeTxt(QObject* AOwner);
  QLineEdit* ed;
  bool AutoSelect = false;
  void PopupBeforeShowP() override;
  void PopupExitP() override;
};

class TfrKqPeDbList : public TfrKqPeBase, public IPopupEdit {
  Q_OBJECT
 public:
  explicit TfrKqPeDbList(QObject* AOwner);
  QLineEdit* ed;
  TKqVclGridDb* dgd;
  TDataSource* ds;
  QString sFilterBkup;
  int iWidthOffs = 0;
  void PopupPrepareP() override;
  void PopupBeforeShowP() override;
  void PopupExitP() override;
  // The selected record's key text into the edit.
  void SelectionTakeP();

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override;
};
