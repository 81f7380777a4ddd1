// The run statistics frame: a grid over the user database's ExecStat table
// (a row per tool run, with its duration once the run ended), the note of
// the current row below it (the one thing written there; the grid is
// read-only), refreshed whenever the console's runs end; the
// command of a row can be put back into the console.
#pragma once

#include <QPointer>
#include <functional>

#include "KqNotify.h"
#include "KqVclFrAllPnlGrid.h"

class QPlainTextEdit;
class TConsoleTask;
class TdmUser;

class TfrLasExecStat : public TfrKqAllPnlGrid {
  Q_OBJECT
 public:
  explicit TfrLasExecStat(QObject* AOwner);
  ~TfrLasExecStat() override;
  void InitP() override;

  // The one frame, made on first use (owned by the application) over the
  // user database of xDmF.
  static TfrLasExecStat* xInstF();
  static TfrLasExecStat* xFrBaseF() { return xBase; }
  static void FrBaseSetP(TfrLasExecStat* x) { xBase = x; }
  static std::function<TdmUser*()> xDmF;

  // Follows the console's end-of-runs notifier (xNotiConsole); InitP follows
  // the current console's.
  void ConsoleNotiSetP(TKqNotifier<TConsoleTask*>* x);
  // Refreshes the table keeping the current row, but only while the frame
  // and all its parents are visible.
  void RefreshVisibleP();

  QPlainTextEdit* mmoNote;
  QAction* acCopyToConsole;

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override;

 private:
  void NoteShowP();
  // Every column at least as wide as its title (the titles are words now).
  void TitlesFitP();
  void LangTransFinalFrP() override;
  void NotePostP();
  static inline TfrLasExecStat* xBase = nullptr;
  TdmUser* xDm = nullptr;
  QPointer<TKqNotifier<TConsoleTask*>> xNoti;
  TKqNotifier<TConsoleTask*>::TProcRef xNotiProc;
  bool fNoteShowing = false;
};
