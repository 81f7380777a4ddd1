// The modal dialog base: a client panel and a bottom panel with OK (the
// default button) and Cancel, centred on the main window.
#pragma once

#include "KqVclForm.h"

class QAction;
class QPushButton;

class TfmKqVclDlg : public TfmKq {
  Q_OBJECT
 public:
  explicit TfmKqVclDlg(QObject* AOwner);
  TfmKqVclDlg(QObject* AOwner, const QString& sName);
  void InitP() override;

  QWidget* pnlCli;
  QWidget* pnlBtm;
  QAction* acModalOk;
  QAction* acModalCancel;
  QPushButton* btnModalOk;
  QPushButton* btnModalCancel;

 protected:
  void showEvent(QShowEvent* e) override;
  // Return or Enter that no control took presses the default button.
  void keyPressEvent(QKeyEvent* e) override;
};
