// The about dialog: the instance's about text and the program version.
#pragma once

#include "KqVclDlg.h"

class QPlainTextEdit;

class TfmKqVclDlgAbout : public TfmKqVclDlg {
  Q_OBJECT
 public:
  explicit TfmKqVclDlgAbout(QObject* AOwner);
  void InitP() override;
  QPlainTextEdit* xmmo;

 protected:
  // Escape or Enter closes the dialog with OK.
  void keyPressEvent(QKeyEvent* e) override;
};
