// A lookup popup: a text box over a data grid that filters the given dataset
// as the user types (upper-cased, over the grid's columns); Return or a double
// click on a row accepts; the grid is read-only.
// The dataset's own record filter is given back however the popup ends.
#pragma once

#include <QLineEdit>
#include <QToolButton>

#include "KqVclGridDb.h"
#include "KqVclPopup.h"

class TfrKqPopupEditTxtDb : public TfrKqPopup {
  Q_OBJECT
 public:
  explicit TfrKqPopupEditTxtDb(QObject* AOwner);
  QLineEdit* edValue;
  QToolButton* btnRefresh;
  TKqVclGridDb* dgd;
  TDataSource* ds;
  QAction* mniRefresh;
  TDataSet* xDs = nullptr;  // set by the caller before the popup is prepared
  QString sFilterStr;
  TDataSet::TFilterRecordEvent xFilterBackup;
  void PopupPrepareP() override;
  bool fFilterAcceptF();

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  bool fFilterTaken = false;
  void FilterGiveBackP();
};
