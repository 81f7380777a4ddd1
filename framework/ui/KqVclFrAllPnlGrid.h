// The feature frame around a data grid: a title panel, the grid on its data
// source, a free-text filter box, the record commands (edit mode, insert,
// duplicate, delete, post, cancel, refresh, delete all, info columns) and a
// notification 300 ms after the current record stopped changing.
#pragma once

#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "KqVclFrAllPnl.h"
#include "KqVclGridDb.h"

class QToolBar;
class QToolButton;

class TfrKqAllPnlGrid : public TfrKqAllPnl {
  Q_OBJECT
 public:
  explicit TfrKqAllPnlGrid(QObject* AOwner);
  void InitP() override;
  void ShowP() override;
  void HideP() override;

  TKqVclGridDb* dgd;
  TDataSource* ds;
  QWidget* pnlGridTop;
  QToolBar* tbrMain;
  QToolBar* tbrDs;
  QWidget* pnlSearch;
  QLineEdit* edFilter;
  QToolButton* btnFilterClear;
  QTimer* tmChangeDelayed;
  QAction *acDsEdit, *acDsRefresh, *acDsInsert, *acDsDelete, *acDsDuplicate, *acDsPost, *acDsCancel,
      *acDsDeleteAllDbg, *acToggleCrChColumns;
  std::function<void(QObject* Sender)> OnChangedDelayed;

  void DsRefreshP();
  void DeleteMultiP();

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override;

 private:
  TDataSet* xDataSetF() const;
  void FilterChangedP();
  void ActionsDsP();
};
