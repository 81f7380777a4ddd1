// The dialog that asks for a new project file name.
#pragma once

#include "KqVclDlg.h"

class QLabel;
class QLineEdit;

class TfmProjNew : public TfmKqVclDlg {
  Q_OBJECT
 public:
  explicit TfmProjNew(QObject* AOwner);
  void InitP() override;
  // The trimmed name; a name without a folder lies in the initial folder.
  QString FileName() const;

  QLabel* lbPathT;
  QLineEdit* edFilename;
  QPushButton* btnPathSelect;
  // Where the browse dialog starts.
  QString sInitialDir;

 private:
  void edFilenameChange();
  void btnPathSelectClick();
  void acModalOkExecute();
};
