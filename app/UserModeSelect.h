// The choice of the user mode at start: simple or expert, the language, and
// whether to ask again. The choices go into the settings page, which applies
// and stores them. The dialog closes only through its two mode buttons.
#pragma once

#include "KqVclForm.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TfrKqEditBtnRow;

class TfmUserModeSelect : public TfmKq {
  Q_OBJECT
 public:
  explicit TfmUserModeSelect(QObject* AOwner);
  void InitP() override;

  // Both mode buttons: the settings page takes the mode of the button's tag.
  void btnUserModeClick(QPushButton* xBtn);
  void cbxRememberChoiceClick();

  QLabel* lbUserModeT;
  QLabel* lbTavenor;
  QPushButton* btnUserModeSimple;
  QPushButton* btnUserModeExpert;
  QCheckBox* cbxRememberChoice;
  TfrKqEditBtnRow* frLang;

 protected:
  // Only a mode button ends the dialog.
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  // Enter presses the focused mode button.
  bool eventFilter(QObject* xObj, QEvent* e) override;
};

// Made once by the main window's initialisation (owned by the application).
extern TfmUserModeSelect* fmUserModeSelect;
