// The catalogue: an overview image of every LAS/LAZ file of the file list.
// Each file is loaded through the pool into the 3D view, one after the
// other; when the pool reports the file completely loaded, a snapshot of the
// view is written as PNG or JPEG into the output folder.
#pragma once

#include <QList>
#include <QPointer>

#include "KqRes.h"
#include "KqVclFrAll.h"
#include "KqVclProjJson.h"
#include "LasBase.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class TKqRadioGroup;
class TLasFileLoad;
class TfrLasFiles;
class TfrLasGL3dView;

class TfrLasCatalog : public TfrKqAll, public IZidIvij, public ILasUserMode {
  Q_OBJECT
 public:
  explicit TfrLasCatalog(QObject* AOwner);
  ~TfrLasCatalog() override;
  void InitP() override;
  void HideP() override;
  // The one catalogue, made on first use (owned by the application).
  static TfrLasCatalog* xInstF();
  static TfrLasCatalog* xFrBaseF() { return xBase; }
  static void FrBaseSetP(TfrLasCatalog* x) { xBase = x; }

  // IZidIvij: nothing of the catalogue goes into the project.
  void ProjResetP() override {}
  bool fProjLoadF(const TKqJson&) override { return true; }
  void ProjSaveP(TKqJson&) override {}
  QString sProjInfoF(const TKqJson&) override { return QString(); }
  int iProjOrderF() override { return 6; }
  void UserModeChangeP(TLasUserMode, bool) override {}

  void acStartExecute();
  void acAbortExecute();
  bool fInProgressF() const { return fInProgress; }
  int iWrittenF() const { return iWritten; }
  int iSkippedF() const { return iSkipped; }

  // The file list and the 3D view; found under the main window when unset.
  QPointer<TfrLasFiles> frFiles;
  QPointer<TfrLasGL3dView> fr3dView;
  // How long a file may take to load completely.
  int iWaitMs = 60000;

  QAction *acStart, *acAbort;
  QLabel* lbHint;
  QCheckBox *xcbxLAZ, *xcbxLAS, *cbxSubdirInclude, *cbxLockView, *cbxLoadAllPoints, *cbxSubdirCreate;
  QLineEdit* edDirOut;
  QPushButton* btnDirOut;
  TKqRadioGroup* rgpFormatOut;
  QProgressBar* pbr;
  QPushButton *btnStart, *btnAbort;

 private:
  static inline QPointer<TfrLasCatalog> xBase;
  void NextP();
  void EndP();
  void PoolTotalP(TLasFileLoad* const& xLfl);
  void SnapshotP(const TFileData& xFd);

  bool fInProgress = false;
  bool fAbort = false;
  QList<TFileData> xQueue;
  qsizetype iNext = 0;
  QString sWaitFn;
  QTimer* tmWait;
  int iWritten = 0;
  int iSkipped = 0;
};
