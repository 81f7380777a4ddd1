// The hidden project frame: the project menu (new, open, history, save,
// save as, close), the history of project files and the last project kept in
// the settings, the changed mark and the automatic save. The file handling
// itself is the project store's (xStore).
#pragma once

#include <functional>

#include "KqProjStore.h"
#include "KqVclFrAll.h"

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class TfmProjNew;

class TfrKqProj : public TfrKqAll {
  Q_OBJECT
 public:
  explicit TfrKqProj(QObject* AOwner);
  void InitP() override;

  // Puts the project entries at the top of the menu.
  void MenuAssignP(QMenu* xMi);
  void OpenP(const QString& sFn, bool fCloseCurrent) { xStore->OpenP(sFn, fCloseCurrent); }
  void HistOpenIdxP(int iIdx) { xStore->HistOpenIdxP(iIdx); }
  void ProjChangedP(bool fAutoSaveNow) { xStore->ProjChangedP(fAutoSaveNow); }
  QString sProjInfoGetF(const QString& sFn) { return xStore->sProjInfoGetF(sFn); }
  void SetAutoSave(bool f) { xStore->SetAutoSave(f); }
  void SetHistCntMax(int iCnt) { xStore->SetHistCntMax(iCnt); }
  bool& fSecondary() { return xStore->fSecondary; }
  // Asks for a project file name with the new-project dialog; a cancel or an
  // empty name ends in the silent abort. A name without a folder lies in the
  // project's folder, or, when that is sDirNot (a save there failed), in the
  // data folder (else the home folder), which the name offered shows.
  QString sNewFileAskF(const QString& sDirNot = {});

  TKqProjStore* xStore;
  QPlainTextEdit* xHist;
  QLineEdit* edProjLast;
  QAction *acProjNew, *acProjOpen, *acProjSave, *acProjSaveAs, *acProjClose;
  QMenu* xMnuAncor = nullptr;
  std::function<void()> OnNew, OnLoad, OnSave, OnClose, OnHistChanged;
  std::function<void(bool fChanged)> OnProjChanged;

 protected:
  void tmInitTimer() override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  void HistMenuBuildP();
  void HistMenuMarkP();
  void HistFromStoreP();
  void ClearFramesP();
  TfmProjNew* xFmProjNew = nullptr;
};
