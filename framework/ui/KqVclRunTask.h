// A one-row frame that runs one external command through a console task:
// the command in an edit, a start/abort button, a thin progress bar under it
// and a CPU-load bar at its right. It forwards the task's events and, after
// the end of a run, asks its owner by a queued call to free it.
#pragma once

#include <QPointer>
#include <functional>

#include "KqConsoleWrap.h"
#include "KqVclFr.h"

class QAction;
class QLineEdit;
class QProgressBar;
class QToolButton;

class TfrKqVclRunTask : public TfrKq {
  Q_OBJECT
 public:
  explicit TfrKqVclRunTask(QObject* AOwner);
  ~TfrKqVclRunTask() override;
  void InitP() override;

  QLineEdit* edCommand;
  QProgressBar* pbrProgress;
  QProgressBar* pbrCpu;
  QToolButton* btnDo;
  QAction *acRun, *acKill;
  QAction *mniRun, *mniKill;

  QString sInfo;
  bool Indirect() const { return fIndirect; }
  void SetIndirect(bool f) { fIndirect = f; }
  TProcConsoleOutput OnPipeOut, OnPipeErr;
  TProcConsole OnStart, OnEnd, OnProgress;
  // After the end event, queued: the frame and xLink. Not called when the
  // frame is gone by then.
  std::function<void(TfrKqVclRunTask*, void*)> OnEndMessage;
  TConsoleTask* xCp = nullptr;  // the task; a new one after a kill
  void* xLink = nullptr;        // the caller's object for this run, not owned

  // The command to run, whole however long; the edit shows it.
  void SetCommandText(const QString& s);
  const QString& CommandText() const { return sCommand; }
  // Starts the command (the last one set or typed into the edit); a command
  // that cannot start raises and the frame stays idle.
  void RunP();
  // Stops the run (the end event still follows) and frees the task.
  void KillP();

 private:
  void TaskCreateP();
  void ButtonShowP(QAction* x);
  void EditColorP(bool fRunning);
  bool fIndirect = false;
  QString sCommand;
  bool fCommandSetting = false;
};
