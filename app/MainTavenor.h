// The workbench's main window: it makes and docks the feature frames, wires
// the file list, the file pool and the 3D view to each other, applies the
// settings page to the rest of the program, switches between the simple and
// the expert user mode, shows status texts, opens help and times the version
// check. The 3D view and the console frames reach it through the host
// interfaces it installs.
#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "KqRes.h"
#include "KqVclMainDock.h"
#include "KqVclProjJson.h"
#include "LasConsoleHost.h"
#include "LasViewHost.h"

class QCheckBox;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class TfrLasFiles;
class TfrLasGL3dViewPool;
class TfrLasNote;
class TfrQuistalView;
class TfrLasDataView;
class TfrLasConsole;
class TfrArgumentSelect;
class TfrBrekkanList;
class TfrBrekkanArgumentList;
class TfrBrekkanInfo;
class TLasFileLoad;
class TViewRoom;
struct TFileData;

class TfmMainTavenor : public TfmKqMainDock, public IZidIvij, public ILasViewHost, public ILasConsoleHost {
  Q_OBJECT
 public:
  explicit TfmMainTavenor(QObject* AOwner);
  ~TfmMainTavenor() override;
  void InitP() override;
  void LangTransFinalP() override;
  bool DockLoadFrom(const QString& sFn) override;

  // The status line; warnings and errors turn it salmon.
  void InfoP(const QString& sTxt, TLogType eLt, double dDurationSec, bool fDoUpdateNow) override;
  void InfoP(const QString& sText, TLogType eLt, int iDuration) override;
  void InfoOffP() override;

  // Restarts the version-check countdown and marks the project changed.
  void ProjChangedP(bool fAutoSaveNow) override;
  void FileByNameToViewP(const QString& sFnFull) override;
  bool fFileSelectF(const QString& sFnFull) override;
  // Once per run, for data of at least 5,000,000 points.
  void BigFileWarnP(const TVennikData& xVkd) override;
  void BigFileWarnCntP(int64_t iPntCnt);
  void SettingsChangedP();
  void UserModeChangeP(TLasUserMode eLum, bool fExpert);
  // Shows the documentation of the tool with the argument text.
  virtual void HelpBrekkanP(const QString& sBrekkan, const QString& sArg);
  // The context help of the active frame (F1).
  void HelpContextP();
  // A relative name inside the file list's folder; an absolute one unchanged.
  QString sDirFnF(const QString& sFn) const;
  void CheckForUpdateP();
  void HistBarUpdateP();
  // The tools folder is put in front of PATH once.
  static void SearchPathPrependP(const QString& sDir);

  TfrLasFiles* LasFilesCurrent() const;
  int ActionCnt() const { return iActionCnt; }
  int VersionCheckCnt() const { return iVersionCheckCnt; }
  bool BigFileWarnDone() const { return fBigFileWarnDone; }

  // IZidIvij
  void ProjResetP() override {
    sProjCreatedAt.clear();
    sPageOfExpert.clear();
  }
  bool fProjLoadF(const TKqJson& xJson) override;
  void ProjSaveP(TKqJson& xJson) override;
  QString sProjInfoF(const TKqJson& xJson) override;
  int iProjOrderF() override { return 0; }

  // ILasViewHost
  uint64_t iPntShowMaxF() const override;
  bool fUserExpertF() const override;
  int iRasterMbMaxF() const override;
  int iShpLimitCntF() const override;
  bool fAsk3dViewRemoveF() const override;
  bool fAskMultiFileOffF() const override;
  void Ask3dViewRemoveSetP(bool f) override;
  void AskMultiFileOffSetP(bool f) override;

  // ILasConsoleHost
  QString DirectoryF() const override;
  void DirectorySetP(const QString& sDir) override;
  void FileRefreshP() override;
  bool fFileVisualizableF(const QString& sFn) const override;
  bool fFileSelectByNameF(const QString& sFnFull) override;
  void IterateFilesP(const std::function<void(TLasFile*)>& xProc, bool fSubdir, bool fVisualizableOnly) override;
  QString BrekkanDirF() const override;
  bool fAskAbortExecuteF() const override;
  void AskAbortExecuteSetP(bool f) override;
  QString sDiffToolExtF() const override;
  int iExecStatDaysF() const override;
  bool fConsoleAssistantOffF() const override;
  void ConsoleAssistantOffSetP(bool f) override;
  bool fTextSizeSaveIndividualF() const override;
  void UserModeInitThisP(ILasUserMode* xFr) override;
  QString sProjNameF() const override;
  void BrekkanInfoP() override;
  void BrekkanArgumentListP() override;
  void BrekkanHistAddP(const QString& sBrekkan) override;
  ILasConsole* xConsoleCurrentF() override;

  // The file list's selection asks the pool through this (tests watch it).
  std::function<void(const TFileData& xFd, bool fHeaderOnly, bool fPreview)> xPoolGetP;
  // Called with the component name before a frame is made; a test makes a frame fail with it.
  static inline std::function<void(const QString& sName)> xFrameCreateHook;

  // Frames (nil when their creation failed).
  QPointer<TfrKqProjJson> frKqProj;
  QPointer<TfrLasGL3dViewPool> frLasGL3dView;
  QPointer<TfrLasDataView> frLasDataView;
  QPointer<TfrQuistalView> frQuistalView;
  QPointer<TfrLasFiles> frLasFiles;
  QPointer<TfrLasNote> frLasNote;
  QPointer<TfrLasConsole> frLasConsole;
  QPointer<TfrArgumentSelect> frArgumentSelect;
  QPointer<TfrBrekkanList> frBrekkanList;
  QPointer<TfrBrekkanArgumentList> frBrekkanArgumentList;
  QPointer<TfrBrekkanInfo> frBrekkanInfo;

  // Design.
  QWidget* pnlSbr;
  QLabel *xlbInfo, *xlbZoom, *lbMemT, *xLbMem;
  QToolBar* pnlTop;
  QToolBar* tbrMain;
  QCheckBox* cbxToolbar;
  QWidget* pnlHist;
  QLabel *lbHistT, *lbBrekkanHist;
  QToolBar *tbrProjHist, *tbrBrekkanHist;
  QToolButton *btnProjLoad, *btnProjSave, *btnExpertMode, *btnConsole, *btnFileInfo, *btnLasGL3dView, *btnLasNote,
      *btnBrekkanInfo, *btnIntroVideo;
  QTimer* tmVersionCheck;
  QMenu *mniFunction, *mniView;
  QAction *acLasGL3dView, *ac3dDetails, *acBrekkanList, *acBrekkanArgumentList, *acBrekkanInfo, *acArgumentSelect,
      *acFileList, *acFileInfo, *acConsole, *acLasNote, *acLasColorMap, *acLasExecStat, *acLasCatalog,
      *acToolbarShow, *acToolbarHide, *acExpertMode, *acCheckForUpdate, *acIntroVideo, *acHelpLasLazCheatsheet,
      *acHelpBrekkansCheatsheet, *acHelpTavenorCheatsheet, *acHelp;

 protected:
  void InitOnTimerP() override;
  void acSettingsExecute() override;
  void LangSelectP(int iTag) override;
  bool fExitWritesDoneF() override;
  bool eventFilter(QObject* xWatched, QEvent* xEvent) override;

 private:
  // Makes a docked frame; a failure is logged with "C:" + its name without "fr".
  template <class T, class... A>
  T* xFrameCreateF(const QString& sName, A... xArgs);
  template <class T, class... A>
  void FrameCreateP(QPointer<T>& xField, const char* sName, A... xArgs) {
    xField = xFrameCreateF<T>(QString::fromLatin1(sName), xArgs...);
  }
  // Shows the frame of that component name when it exists.
  void FrameShowP(const QString& sName);
  QAction* xActionF(const char* sName, const char* sCaption, int iImage, const std::function<void()>& xExec);
  QToolButton* xToolButtonF(const char* sName, QAction* xAc);
  void ToolButtonShowP(QToolButton* xBtn, bool f);
  void DesignP();
  void ActionsCreateP();
  void MenusCreateP();
  void ActionExecutedP();
  void VersionCheckRestartP();
  void ToolbarShowP(bool f);
  void ProjectCreateP();
  void NotifiersWireP();
  void MemLabelUpdateP();
  void InfoCopyP();
  void OpenDataFileP(const QString& sFn);
  // The default arrangement of a mode, built in code.
  void LayoutArrangeP(TLasUserMode eLum);
  // The panels the simple mode shows: file list, 3D view, file information, notes.
  QList<TKqDockPanel*> axSimplePanelsF() const;
  // Writes the default layout files that are missing.
  void LayoutDefaultsWriteP();
  // Shows a panel opened for the first time below the 3D view, where it has
  // the view's width: in the group of panels there, or in a row of its own.
  void PanelBelowViewP(TKqDockPanel* xPanel);

  // The panels the user had closed in each mode when leaving it (object
  // names): the mode's default arrangement, loaded on the way back, keeps them closed.
  std::array<QStringList, 2> aasClosedInMode;
  // When the open project was first saved ("yyyymmddhhnnss"); empty for a new one.
  QString sProjCreatedAt;
  // The selected page the project names as the expert mode has it (loaded, or
  // saved there): a save in the simple mode, whose panels are fewer, keeps it
  // unless the user chose a page the simple mode shows.
  QString sPageOfExpert;
  // Keeps the 3D viewer's share of the window's width.
  TViewRoom* xViewRoom = nullptr;
  // The files the 3D view reads because the project's open selected them.
  QSet<QString> asProjOpenReads;
  // The files the history bar shows, and since when: a click on a bar that
  // changed under it within the double-click time does nothing.
  QStringList asHistBarShown;
  int iHistBarGen = 0;             // counts the changes of the bar's entries
  int iHistOpenGen = 0;            // that count when a click on the bar last opened a project
  quint64 iHistReleaseStamp = 0;   // the input's time of the last release on a bar button
  quint64 iHistOpenStamp = 0;      // that time for the click that last opened a project
  int iActionCnt = 0;
  int iVersionCheckCnt = 0;
  bool fBigFileWarnDone = false;
  bool fUserModeSwitchedOnStart = false;
  bool fLayoutDefaultOnStart = false;
  QString sFnDockDefaultSimple = QStringLiteral("layout_default_simple.lay");
  QString sFnDockDefaultExpert = QStringLiteral("layout_default.lay");
  // The arrangement each mode had when the user last left it.
  static QString sFnDockOfModeF(TLasUserMode e);
  struct TNotifierProcs;
  std::unique_ptr<TNotifierProcs> xNotiProcs;
};

// The main window; nil until it exists.
extern QPointer<TfmMainTavenor> fmMainTavenor;
