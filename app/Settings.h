// The settings page: every setting of the workbench the user can change, kept
// in the settings store. Other parts read a setting through frSettings: a
// control's state directly or one of the properties, which add the rules for
// the database files, the tools folder and the user mode. The page finds the
// tools folder on first start and holds the language buttons.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "KqRes.h"
#include "KqVclEditBtnRow.h"
#include "KqVclFrAllPnl.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QThread;
class TKqRadioGroup;

class TfrSettings : public TfrKqAllPnl {
  Q_OBJECT
 public:
  explicit TfrSettings(QObject* AOwner);
  ~TfrSettings() override;
  // The page keeps its design name "frSettings".
  void AfterConstruction() override;
  void InitP() override;
  void HideP() override;
  void LangTransFinalFrP() override;
  // Keeps the page's column as wide as its tabs need.
  void TabsRoomP();
  static TfrSettings* xFrBaseF();
  static void FrBaseSetP(TfrSettings* x);

  // Read-only properties.
  // The tools folder trimmed, with a trailing "/" unless empty.
  QString BrekkanDir() const;
  // The database files through the database file rule (logs as it goes).
  QString DbFileBrekkans();
  QString DbFileTavenor();
  // lumExpert while the program shuts down or without a choice.
  TLasUserMode LasUserMode() const;
  // Points of a preview load.
  int PreviewPntCnt() const;
  // Points of the whole view (udViewPntCntTotal thousands; beyond 32 bits).
  qint64 ViewPntCntTotal() const;

  // Calls xFr's UserModeChangeP with the current mode.
  void UserModeInitThisP(ILasUserMode* xFr);
  // The user-mode radio group was clicked: the main window applies the mode.
  void rgpUserModeClick();
  // Selects a mode as a click on the radio group would; nothing when it holds it.
  // Returns whether it changed.
  bool UserModeSetP(TLasUserMode e);
  // After a layout load: a floating page grows its floating panel to show every control.
  void DockLoadAdjustP();
  // The language button i (0: "Auto") applied to the translator, unless the page is being made.
  void FrLangChange(int i);
  // Switches the program to the language of button i (0: the system's), also
  // while the page is still being made: the main window's start calls it.
  void LangApplyP(int i);
  // Saves the settings list and tells the main window, unless the page is going.
  void FrameExit();
  // A setting the rest of the program takes at once changed.
  void ChangeImmediate();

  // What the page asks of the main window (set by it; none is fine).
  std::function<void()> OnSettingsChanged;
  std::function<void(TLasUserMode eLum, bool fExpert)> OnUserModeChange;

  // The program shuts down: LasUserMode answers lumExpert from now on.
  static void ShutdownP(bool f = true);
  static bool fShutdownF();

  // The tools-folder search. Each finder returns the full file name of the
  // tool executable or an empty text; the full one runs on a worker thread.
  // Tests install their own; empty functions take the built-in ones.
  static std::function<QString()> xExeFindQuickF;
  static std::function<QString()> xExeFindFullF;
  // The folder a first start takes when it exists.
  static QString sBrekkanDirDefault;
  // Started the full search in this run.
  bool fDoFullExeSearchF() const { return fDoFullExeSearch; }
  bool fExeSearchRunningF() const { return fExeSearchRunning; }

  // The language buttons and the language code of each button after the first.
  QList<TItemBtn> axLang;
  QList<TLangIso639> aiLangIso;

  // Design.
  QTabWidget* pc;
  QWidget* tshGeneral;
  QWidget* tsh3dView;
  QWidget* tshOperation;
  QWidget* xtshInternal;
  QWidget* pnlInvisible;
  QLabel* lbWarning;
  QLabel* lbError;
  QLabel* lbDb;

  QLineEdit* edDbFile;
  QLineEdit* edDbBrekkans;
  QLineEdit* edBrekkanDir;
  QCheckBox* cbxProjAutoSave;
  QSpinBox* udCpuCoreMax;
  QSpinBox* udPreviewPntCnt;
  QCheckBox* cbxViewPreloadOnSelect;
  QSpinBox* udHistCntMax;
  TfrKqEditBtnRow* frLang;
  QCheckBox* cbxAsk3dViewRemove;
  QCheckBox* cbxAskMultiFileOff;
  QCheckBox* cbxAskUserMode;
  QCheckBox* cbxNoMultiThread;
  QCheckBox* cbxViewUsePreview;
  QCheckBox* cbxFilePointsLoadAll;
  QCheckBox* cbxTextSizeSaveIndividual;
  QSpinBox* udRasterMbMax;
  QLineEdit* edDiffToolExt;
  TKqRadioGroup* rgpUserMode;
  QCheckBox* cbxConsoleAssistantOff;
  QCheckBox* cbxUserModeFastSwitch;
  QSpinBox* udExecStatDays;
  QSpinBox* udShpLimitCnt;
  QCheckBox* cbxProjLastIgnore;
  QCheckBox* cbxVlrLoadSkip;
  QSpinBox* udProjAutoSaveMin;
  QSpinBox* udProjHistTbrCnt;
  QCheckBox* cbxAskAbortExecute;
  QSpinBox* udViewPntCntTotal;
  QCheckBox* cbxShowLangInToolbar;
  QCheckBox* xcbxNoDebugExceptions;

 protected:
  void tmInitTimer() override;

 private:
  // The database file rule: the edit's file, else (stored file missing) the
  // default of the base name for this run; an empty edit takes the default.
  // With fMadeHere a missing default file is no warning: the program makes it.
  QString sDbFileRuleF(QLineEdit* ed, const QString& sBase, bool fSilent, bool fMadeHere = false);
  void BrekkanDirCheckP();
  void ExeSearchQuickP();
  void ExeSearchFullP();
  void ExeSearchFullEndP(const QString& sExe);

  static inline QPointer<TfrSettings> xBase;
  QPointer<QThread> xExeSearchThread;
  std::shared_ptr<std::atomic<bool>> xExeSearchCancel;
  static inline bool fShutdown = false;
  bool fDoFullExeSearch = false;
  bool fExeSearchRunning = false;
  bool fDestroyingPage = false;
};

// The one settings page; nil until the main window made it.
extern QPointer<TfrSettings> frSettings;

// The data modules take their database files from the settings page.
void SettingsDbFilesInstallP();
