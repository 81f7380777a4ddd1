// The tool console ("Konsole"): the command editor with its run actions, the
// run stack of running commands and the panel of output panes. Commands run
// as child processes, several at a time: a 200 ms pass starts every command
// marked to run that no earlier pending command blocks (shared files, or a
// shell command below anything still running); a pass that has used its
// share of time leaves the rest, panes and starts, to the next turn of the
// event loop. Other frames put commands,
// arguments and files into the editor through ILasConsole; the editor text
// belongs to the project. The input assistant is reached through
// ILasConsolePopup only.
#pragma once

#include <QColor>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "KqNotify.h"
#include "KqRes.h"
#include "KqVclFrAll.h"
#include "KqVclProjJson.h"
#include "LasConsoleHost.h"
#include "LasConsolePopupIntf.h"
#include "ListLri.h"
#include "TextHighlighter.h"

class QAction;
class QCheckBox;
class QDockWidget;
class QElapsedTimer;
class QScrollArea;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TConsoleExecStat;
class TConsoleTask;
class TKqTextEditor;
class TdmUser;
class TfrKqVclRunTask;
class TfrLasConsoleRes;

enum TLasRunTotalState : quint8 { lrtDone, lrtRunning };

// The colours a command token is painted with; an invalid background
// leaves the line's own. A foreground that says something of the token's
// meaning (an argument or value the tool knows) goes over the highlighter's
// colours; the plain colour of the command's kind goes under them.
struct TTokenPaint {
  QColor xFg, xBg;
  bool fFgOverRules = false;
};

class TfrLasConsole : public TfrKqAll,
                      public ILasConsole,
                      public ILasUserMode,
                      public IZidIvij,
                      public ILasConsolePopupHost,
                      private ILriLines {
  Q_OBJECT
 public:
  // The catalogue and the user database may be null (no tools, no statistics).
  TfrLasConsole(QObject* AOwner, TdmArgumentCache* xCache, TdmUser* xDmUser);
  ~TfrLasConsole() override;
  void AfterConstruction() override;
  void InitP() override;
  void ClearP() override;
  QString sHelpContextGetF() const override;

  // ILasConsole
  void AddCommandP(const QString& sCmd) override;
  void AddArgumentP(const TArgument& xArg) override;
  void AddFileP(const QString& sFn) override;
  void AddFullLineP(const QString& sLine) override;
  void AddFullLineRunP(const QString& sLine) override;
  void LoadFromFileP(const QString& sFn) override;
  void PopupSettingChangedP() override;
  void PopupHideP(bool fCancel) override;
  TKqNotifier<TConsoleTask*>* xNotiConsoleF() override { return xNotiConsole; }

  // ILasUserMode
  void UserModeChangeP(TLasUserMode eLum, bool fExpert) override;

  // IZidIvij: the editor text ("Console") and the editor height ("ConHeight").
  void ProjResetP() override;
  bool fProjLoadF(const TKqJson& xJson) override;
  void ProjSaveP(TKqJson& xJson) override;
  QString sProjInfoF(const TKqJson&) override { return QString(); }
  int iProjOrderF() override { return 1; }

  // ILasConsolePopupHost
  bool fHistUpdateDoneF() const override;
  const QStringList& xSlArgHistF() const override;
  TdmArgumentCache* xCacheF() const override { return xCache; }
  TKqTextEditor* xTextConsoleF() const override { return textConsole; }
  void TextConsoleCaretMoveP(int iStep) override;
  void HighlighterLoadP(TKqTextEditor* xTarget) override;
  void PopupClosedP() override;

  // The colours of one command token.
  static TTokenPaint xTokenPaintF(const TLriToken& xLt);
  // The token colours of an editor line, and the pieces of the active line
  // that keep their own background.
  QList<TTokenColor> xTokenColorsF(int iLine) const;
  QList<TTokenColor> xActiveLineGapsF(int iLine) const;

  // A file name as one word of a console line, quoted so that the shell and
  // the console's splitter take it literally; raises EOwnNonFatal for a name
  // that no line can hold (a line break or another control character).
  static QString sFileArgF(const QString& sFn);

  // Scheduling.
  // Marks the commands of the line range to run (running ones excepted).
  void RunRangeP(int iFirst, int iLast);
  // Number of commands (comments excepted) that overlap the range.
  int iRunCntF(int iFirst, int iLast) const;
  void SetLrtRunState(TLasRunTotalState e);
  TLasRunTotalState LrtRunState() const { return eLrtRunState; }
  // One scheduler pass: true when nothing waits or runs any more.
  bool fRunNowAllStartedF();
  // Starts one command.
  void ItemRunP(TLasRunItem* x);
  // Makes the missing panes of the commands marked to run, in their order,
  // while the share of time lasts (one at least); answers how many it made,
  // fAll whether every one has its pane now.
  int iPanesMakeF(const QElapsedTimer& xShare, bool& fAll);
  // Asks once (while the settings say so) and ends those of the commands
  // that still wait or run; the others keep how they ended.
  void AbortRunsP(const QList<TLasRunItem*>& xItems);
  // Ends one command that waits or runs, with an error; no question.
  void AbortItemP(TLasRunItem* x);
  // The run-task frames of the run stack.
  QList<TfrKqVclRunTask*> RunStackF() const;
  // The output panes from the left.
  QList<TfrLasConsoleRes*> PanesF() const;
  // Closes and frees an output pane (the pane's close request).
  void LasConsoleCloseMsgP(TfrLasConsoleRes* xPane);
  // Puts the caret at the start of the item's first line.
  void SelectLriP(TLasRunItem* x);

  // Editor interaction.
  // The token at a position (column below 0: the caret), moved by iStep tokens.
  TLriToken xTokenAtF(int iCol, int iLine, int iStep) const;
  void PopupShowP(bool fForce);
  bool PopupShowing() const { return fPopupShowing; }
  bool PopupHidden() const { return fPopupHidden; }
  // The first line of the current command and its text, lines joined.
  QString sCommandTextF(int& iFirst, int& iLast) const;
  // The editor panel's height.
  int EditHeight() const;

  TKqTextEditor* textConsole;
  QWidget *pnlTop, *pnlEdit, *pnlBtm;
  QToolBar *tbrConsole, *tbrTopRight;
  QToolButton* btnShowPopup;
  QAction* xacShowPopup;  // the button's place in the tool bar: its visibility
  QCheckBox* cbxVerbose;
  QScrollArea* sbxRunStack;
  QScrollArea* sbxPanes;  // the panes side by side; scrolls sideways when they do not fit
  QSplitter *spHor, *spPanes;
  QTimer *tmRunList, *tmEdit;
  QAction *acExecAll, *acExecSel, *acExecLine, *acExecAbort, *acSaveAsCmd, *acSequential, *acFileCurrentVisualize;
  QAction* mnuShowPopup;
  std::unique_ptr<TListLri> xListLri;
  TKqNotifier<TConsoleTask*>* xNotiConsole;
  TConsoleExecStat* xExecStat;
  bool fAskPriorExecAll = true;
  TLriToken xEditLt;
  QString sEditRes;
  std::unique_ptr<ILasConsolePopup> xFrPop;
  double dSpRatio = 0;
  // The editor's height the console keeps where it has the room (a project's,
  // or the first one); a frame squeezed for a while gives it back when it grows.
  int iEditWanted = 107;
  // The file name for "save as script" when no first comment names one;
  // empty: nothing is saved. Tests replace the dialog.
  std::function<QString()> xSaveNameAskF;
  // Adjusts the time limits of a run before it starts (tests).
  std::function<void(TLriRunPlan&)> xRunPlanAdjust;
  // The time in ms one turn of the event loop may spend on making panes and
  // starting runs before the rest waits for the next turn; at least one
  // pane or start is done per turn (0 in tests: one each).
  int iRunPassShareMs = 10;

 protected:
  void tmInitTimer() override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* xObj, QEvent* e) override;

 private:
  // ILriLines over the editor.
  int iLineCountF() const override;
  QString sLineF(int i) const override;

  void RunPrepareP();
  void acExecAllExecute();
  void acExecSelExecute();
  void acExecAbortExecute();
  void acSaveAsCmdExecute();
  void tmRunListTimer();
  void tmEditTimer();
  // The assistant's entry into the editor's text.
  void EditResultInsertP(const QString& sRes);
  void ExecStatDoneP(TConsoleTask* xTask);
  void LasConsoleVtFreeP(TfrKqVclRunTask* xFr);
  void ItemStateChangedP(TLasRunItem* x, TLasRunItmState eOld);
  void ItemFreeP(TLasRunItem* x);
  void MarkUpdateP(TLasRunItem* x);
  void MarkLineP(int iLine, int iImage);
  void MarksSyncP();
  void PanesLayoutP();
  TfrLasConsoleRes* xPaneNewF(TLasRunItem* x);
  void ItemRepaintP(const TLasRunItem* x);
  void TextChangeNoteP(int iPos, int iAdded);
  void textEditChange();
  void CaretChangedP();
  void FileCurrentUpdateP();
  // The run actions follow the caret's item and the selection.
  void ExecActionsUpdateP();
  // The run keys on a line that cannot run: the status line says why.
  void NothingToRunInfoP();
  bool fEditorKeyDownF(QKeyEvent* e);
  void EditorEnterP();
  void EditorExitP();
  void ArgumentInsertP(const QString& sName, const QString& sValue, bool fAfterTool, bool fAddValue);
  void ArgumentInsertDoP(const QString& sName, const QString& sValue, bool fAfterTool, bool fAddValue);
  void LineSetP(int iLine, const QString& s);
  void EditDoneP();
  void EditHeightSetP(int iHeight);
  void ToolDiscoveryP();
  void pnlTopResize();
  void spHorMoved();

  TdmArgumentCache* xCache;
  TLasRunTotalState eLrtRunState = lrtDone;
  // The scheduler's pass: its interval; a pass that left runs to start or
  // panes to make (cut) goes on at the next turn.
  static constexpr int iRunListMs = 200;
  bool fRunPassCut = false;
  // The abort question is open: no pass starts anything.
  bool fAbortAsking = false;
  static bool fRunPendingF(const TLasRunItem* x);
  bool fPopupShowing = false;
  // the dock panel whose tab change takes the assistant away (see PopupShowP)
  QPointer<QDockWidget> xPopupPanel;
  bool fPopupHidden = false;
  bool fColoring = false;    // the editor recolours: no text change
  // The lines of the loaded project when they are too large to edit: saved as they came.
  std::optional<std::string> xConsoleKept;
  void ConsoleKeptSetP(std::optional<std::string> x);
  // Every change the program makes to the editor's text (what other frames
  // insert, a script loaded, the assistant's entry) goes through here. While
  // the project's lines are kept unchanged the change is refused, and the
  // status line says why: the lines the project holds are what it saves.
  // Answers whether the change was made.
  // fClear: the change empties the editor ("Clear all" of its menu).
  bool fTextWriteF(const std::function<void()>& xWrite, bool fClear = false);
  int iFullPassSeen = 0;
  QVBoxLayout* xLayRunStack = nullptr;
};
