// The file list frame: the listed folder, its entries with filter, order and
// hidden entries, the selected entry published through xNotiFile, the actions
// on files and the operations the console and the other frames call.
#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <functional>

#include "KqNotify.h"
#include "KqRes.h"
#include "KqVclFrAll.h"
#include "KqVclProjJson.h"
#include "LasFileList.h"

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QListView;
class QTimer;
class QToolBar;
class QToolButton;
class TfrKqHist;

// The visible rows of the list for the view: one line per entry.
class TLasFileModel : public QAbstractListModel {
  Q_OBJECT
 public:
  TLasFileModel(TLasFileList& xList, const QString& sDir, QObject* xParent)
      : QAbstractListModel(xParent), xList(xList), sDir(sDir) {}
  int rowCount(const QModelIndex& xParent = QModelIndex()) const override;
  QVariant data(const QModelIndex& xIdx, int iRole) const override;
  void ResetP() {
    beginResetModel();
    endResetModel();
  }
  // The text of the sort label: date and time, or the size.
  static constexpr int ciRoleSortText = Qt::UserRole + 1;
  // The item buttons of the row (TItemButton bits) and whether it is a folder.
  static constexpr int ciRoleButtons = Qt::UserRole + 2;
  static constexpr int ciRoleIsDir = Qt::UserRole + 3;
  enum TItemButton : int { ibViewFile3d = 1, ibItemHide = 2, ibDirConsole = 4 };
  // The hide and folder/console buttons show in expert mode; the 3D button
  // on visualizable files while the view shows several files.
  bool fExpert = true;
  bool fView3dShow = false;

 private:
  TLasFileList& xList;
  const QString& sDir;
};

class TfrLasFiles : public TfrKqAll, public IZidIvij, public ILasUserMode {
  Q_OBJECT
 public:
  explicit TfrLasFiles(QObject* AOwner);
  ~TfrLasFiles() override;
  void InitP() override;
  // The status line follows a change of language.
  void LangTransFinalFrP() override;

  // The listed folder, with a trailing "/".
  QString Directory() const;
  void SetDirectory(const QString& sDir);
  int FileCount() const { return xListFile.Count(); }
  void FileRefreshP(TFileRefreshOptions seO = {});

  // Operations of the console, the input assistant and the catalogue.
  void IterateFilesP(const std::function<void(TLasFile*)>& xProc, bool fSubdir, bool fVisualizableOnly);
  bool fFileSelectByNameF(const QString& sFn);
  bool fFileVisualizableF(const QString& sFn) const;
  void FileByNameToViewP(const QString& sFn);
  void ViewNotifyReceiverP(const T3dViewChange& x);
  bool ViewFile3dShow() const { return fViewFile3dShow; }
  void SetViewFile3dShow(bool f);

  // The selection; nullptr for none.
  TLasFile* LasFileSel() const { return xLasFileSel; }
  void SetLasFileSel(TLasFile* x);
  TLasFileList& ListFile() { return xListFile; }
  QListView* ListView() const { return listFile; }
  QString StatusText() const;

  // IZidIvij
  void ProjResetP() override;
  bool fProjLoadF(const TKqJson& xJson) override;
  void ProjSaveP(TKqJson& xJson) override;
  QString sProjInfoF(const TKqJson& xJson) override;
  int iProjOrderF() override { return 1; }
  // ILasUserMode
  void UserModeChangeP(TLasUserMode eLum, bool fExpert) override;
  // An item button of a row was clicked (TLasFileModel::TItemButton).
  void ItemButtonClickP(int iRow, int iButton);

  TKqNotifier<TFileData>* xNotiFile;
  // The project changed (the folder was set); wired by the main window.
  std::function<void()> OnProjChanged;
  // The console inserts a name relative to Directory / loads a batch file.
  std::function<void(const QString& sFnRel)> OnToConsole;
  std::function<void(const QString& sFn)> OnOpenInConsole;
  // The folder the project file lies in ("" without project).
  std::function<QString()> OnProjDir;
  // The project file (named where a field of it is refused).
  std::function<QString()> OnProjFile;
  // Opens a project file; whether a project is being loaded.
  std::function<void(const QString& sFnFull)> OnProjOpen;
  std::function<bool()> OnProjLoading;

  QLineEdit *xedDir, *edFilter;
  QToolButton* btnFilterDel;
  QLabel* xlbStatInfo;
  QAction *acFileRefresh, *acSortName, *acSortDate, *acSortSize, *acFilterLasLaz, *acFilterRaster, *acFilterShp,
      *acSubdir, *acShowHidden, *acVisualizeableOnly, *acShowDirectories, *acDirUp, *acDirSel, *acDirSubEnter,
      *acCopyFullFilename, *acOpenExplorer, *acFileDelete, *acOpenExtern, *acFileReload, *acOpenInConsole,
      *acShowAllIn3dView, *acFileAdd, *acFileRemove, *acItemHide, *acToConsole, *acViewFile3d, *acHistDir,
      *acDirSwitchToProjDir, *acProjOpen, *mniDirSel;
  // The filter tool bar's button with the type filters.
  QToolButton* btnFilterType;
  // The folder dialog; the chosen folder is made when missing.
  void DirSelP();
  // Adds a file by hand (the open dialog's choice); a listed one is unhidden
  // and read again.
  void FileAddNameP(const QString& sFn);
  // The folder history popup's frame; made by the first folder change.
  QPointer<TfrKqHist> xFrDirHist;
  // Shows the folder history under the folder edit (fPrepare: makes it ready, hidden).
  void DirHistPopupP(bool fPrepare);
  QToolBar *tbrDir, *tbrFilter;
  QTimer* tmUpdateAuto;

 protected:
  bool eventFilter(QObject* xObj, QEvent* xEv) override;
  void tmInitTimer() override;

 private:
  TLasFileList xListFile;
  TLasFileModel* xModel;
  QListView* listFile;
  QString sDirectory;
  TLasFile* xLasFileSel = nullptr;
  TLasFile* xLasFileNext = nullptr;
  bool fNextPending = false;
  bool fInSetLasFile = false;
  bool fListInProgress = false;
  bool fDirSetActive = false;
  // sDirectory was listed: until then (the working folder the frame starts
  // with) setting that same folder lists it
  bool fDirListed = false;
  bool fDirectoryExists = true;
  bool fShowDirectories = true;
  bool fViewFile3dShow = false;
  bool fAskPrioRemove = true;
  bool fSelecting = false;  // the view's current row is being set by the frame

  void ActionsCreateP();
  void PublishP(TLasFile* x, bool TFileData::* pFlag);
  void FilterApplyP(bool fNoReselect);
  void SortAndShowP();
  void CurrentItemSelectP();
  void ActionStatesP();
  void SortOrderChooseP(TFileSortOrder e);
  void DirTextChangedP();
  void DirEnterP(TLasFile* x);
  void DirUpP();
  void FileDeleteP();
  void FileAddP();
  void ShowAllIn3dViewP();
  void RowMoveP(int iDelta, bool fCyclic);
  QString sAbsF(const QString& sFn) const;
  QString sRelF(const QString& sFnFull) const;
};
