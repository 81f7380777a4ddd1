// The console's scheduling: marking commands to run, the 200 ms pass that
// starts what no earlier command blocks, the start and end of one run, the
// abort, the overall state, the output panes and the editor's line marks.
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSplitter>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ConsoleExecStat.h"
#include "KqComponent.h"
#include "KqConsole.h"
#include "KqConsoleWrap.h"
#include "KqExceptions.h"
#include "KqFormat.h"
#include "KqInstance.h"
#include "KqStrings.h"
#include "KqVclMsg.h"
#include "KqVclRunTask.h"
#include "KqVclTextEditor.h"
#include "LasConsole.h"
#include "LasConsoleRes.h"

namespace {

const char* const asLrtName[] = {"Done", "Running"};

// The shell's exit code for a command that cannot be run.
constexpr int iStartFailExitCode = 127;

// Marks of the shared pictures on a command's first line.
enum : int { imgMarkFocusOk = 32, imgMarkFocus = 24, imgMarkOk = 41, imgMarkErr = 42, imgMarkWarn = 43 };

}  // namespace

void TfrLasConsole::RunPrepareP() {
  // Runs get the file list's folder as their working folder; the program's
  // own folder stays as it is (pool threads resolve paths meanwhile).
  PopupHideP(true);
}

int TfrLasConsole::iRunCntF(int iFirst, int iLast) const {
  int n = 0;
  for (const TLasRunItem* x : *xListLri)
    if (x->eLriType != lriComment && x->iEditLineStart <= iLast && x->iEditLineEnd >= iFirst) ++n;
  return n;
}

void TfrLasConsole::acExecAllExecute() {
  RunPrepareP();
  const int iLast = textConsole->LineCount() - 1;
  const int n = iRunCntF(0, iLast);
  if (n > 5 &&
      !fConfirmAskAgainF(fAskPriorExecAll, sFormatSafeF(sTranslateF(QStringLiteral("Alle [%d] Kommandos ausführen?")), {n}),
                         sTranslateF(QStringLiteral("Zukünftig nicht mehr nachfragen")), true))
    return;
  RunRangeP(0, iLast);
}

void TfrLasConsole::acExecSelExecute() {
  RunPrepareP();
  const QTextCursor c = textConsole->textCursor();
  if (!c.hasSelection()) {
    RunRangeP(textConsole->CaretLine(), textConsole->CaretLine());
    return;
  }
  const QTextDocument* xDoc = textConsole->document();
  const int iFirst = xDoc->findBlock(c.selectionStart()).blockNumber();
  const QTextBlock bEnd = xDoc->findBlock(c.selectionEnd());
  int iLast = bEnd.blockNumber();
  // A selection that ends before the second character of a line leaves it out.
  if (iLast > iFirst && c.selectionEnd() - bEnd.position() < 1) --iLast;
  RunRangeP(iFirst, iLast);
}

void TfrLasConsole::RunRangeP(int iFirst, int iLast) {
  // Deferred frees of ended runs go first.
  QCoreApplication::sendPostedEvents();
  int n = 0;
  const QList<TLasRunItem*> xItems = *xListLri;
  for (TLasRunItem* x : xItems) {
    if (!xListLri->contains(x) || x->eLriType == lriComment) continue;
    if (x->iEditLineStart > iLast || x->iEditLineEnd < iFirst) continue;
    // A running command keeps its run: it has one run-task frame at a time.
    if (x->eLrisState == lrisRunning) continue;
    x->SetLrisState(lrisRunNow);
    ++n;
  }
  // The panes of the first commands come at once, the others with the
  // scheduler's passes (before their runs start).
  QElapsedTimer xShare;
  xShare.start();
  bool fPanesAll = true;
  iPanesMakeF(xShare, fPanesAll);
  PanesLayoutP();
  if (n == 0) return;
  LogP(sFormatSafeF(sTranslateF(QStringLiteral("Konsole: [%d] Aktionen werden ausgeführt")), {n}), ltInfo);
  SetLrtRunState(lrtRunning);
}

void TfrLasConsole::SetLrtRunState(TLasRunTotalState e) {
  if (e == eLrtRunState) return;
  LogP(sFormatSafeF(QStringLiteral("Run state [%s]>[%s]"),
                    {QString::fromLatin1(asLrtName[eLrtRunState]), QString::fromLatin1(asLrtName[e])}),
       ltInfo);
  eLrtRunState = e;
  const bool fRunning = e == lrtRunning;
  acExecAbort->setEnabled(fRunning);
  if (xKqMainForm)
    xKqMainForm->InfoP(sTranslateF(fRunning ? QStringLiteral("Shift-Escape: Ausführung abbrechen")
                                            : QStringLiteral("Strg-Return: Zeile ausführen | F5: Alles ausführen")),
                       ltInfo, 60, false);
  if (!fRunning) return;
  // Old panes go unless pinned.
  for (TfrLasConsoleRes* x : PanesF())
    if (!x->xLriObj || x->xLriObj->eLrisState != lrisRunNow) x->CloseCheckP();
  tmRunList->setInterval(iRunListMs);
  tmRunList->start();
}

void TfrLasConsole::tmRunListTimer() {
  tmRunList->stop();
  if (fRunNowAllStartedF()) return;
  // A pass that left runs to start goes on at the next turn of the event
  // loop, after what the user did meanwhile; else the next pass waits.
  tmRunList->setInterval(fRunPassCut ? 0 : iRunListMs);
  tmRunList->start();
}

bool TfrLasConsole::fRunNowAllStartedF() {
  // Starting a run takes the window's thread a few milliseconds: a pass
  // starts runs for a share of time at most and leaves the rest to the next
  // turn, so that the window answers while thirty runs start.
  // While the abort question is open nothing starts: its Yes ends what waits.
  if (fAbortAsking) {
    fRunPassCut = false;
    return false;
  }
  QElapsedTimer xPass;
  xPass.start();
  bool fPanesAll = true;
  // panes made and runs started in this pass
  int iWork = iPanesMakeF(xPass, fPanesAll);
  fRunPassCut = !fPanesAll;
  const QList<TLasRunItem*> xItems = fRunPassCut ? QList<TLasRunItem*>() : *xListLri;
  for (TLasRunItem* x : xItems) {
    // A start may show a message (its event loop may change the list).
    if (!xListLri->contains(x) || x->eLrisState != lrisRunNow) continue;
    if (acSequential->isChecked()) {
      if (RunStackF().isEmpty()) ItemRunP(x);
      break;
    }
    if (x->fBlockedF()) continue;
    if (iWork > 0 && xPass.elapsed() >= iRunPassShareMs) {
      fRunPassCut = true;
      break;
    }
    ItemRunP(x);
    ++iWork;
  }
  const bool fRunning = xListLri->fLrisStatRunningF();
  if (!fRunning) SetLrtRunState(lrtDone);
  return !fRunning;
}

int TfrLasConsole::iPanesMakeF(const QElapsedTimer& xShare, bool& fAll) {
  // In the commands' order, so that the panes stand as their lines do.
  int iMade = 0;
  fAll = true;
  const QList<TLasRunItem*> xItems = *xListLri;
  for (TLasRunItem* x : xItems) {
    if (!xListLri->contains(x) || x->eLrisState != lrisRunNow || x->xFrOut) continue;
    if (iMade > 0 && xShare.elapsed() >= iRunPassShareMs) {
      fAll = false;
      break;
    }
    x->xFrOut = xPaneNewF(x);
    MarkUpdateP(x);
    ++iMade;
  }
  if (iMade > 0) PanesLayoutP();
  return iMade;
}

QList<TfrKqVclRunTask*> TfrLasConsole::RunStackF() const {
  return sbxRunStack->widget()->findChildren<TfrKqVclRunTask*>(Qt::FindDirectChildrenOnly);
}

QList<TfrLasConsoleRes*> TfrLasConsole::PanesF() const {
  QList<TfrLasConsoleRes*> x;
  for (int i = 0; i < spPanes->count(); ++i)
    if (auto* xPane = qobject_cast<TfrLasConsoleRes*>(spPanes->widget(i))) x.append(xPane);
  return x;
}

void TfrLasConsole::ItemRunP(TLasRunItem* x) {
  const QString sFolder = xLasConsoleHostF().DirectoryF();
  TLriRunPlan xPlan = x->xRunPlanF(
      {sFolder, cbxVerbose->isChecked(), [](const QString& s) { xLasConsoleHostF().BrekkanHistAddP(s); }});
  if (xRunPlanAdjust) xRunPlanAdjust(xPlan);
  // An internal item starts no process; nor does a line refused before its start.
  if (x->eLriType == lriInternal || !xPlan.sError.isEmpty()) {
    // "cd" to the folder shown lists it anew: files made outside appear.
    if (!xPlan.sDirectory.isEmpty() && QDir::cleanPath(xLasConsoleHostF().DirectoryF()) == xPlan.sDirectory)
      xLasConsoleHostF().FileRefreshP();
    else if (!xPlan.sDirectory.isEmpty())
      xLasConsoleHostF().DirectorySetP(xPlan.sDirectory);
    // the pane names this command, not one it showed before
    if (x->xFrOut) x->xFrOut->edCmd->setText(xPlan.sLineRun);
    if (!xPlan.sError.isEmpty()) {
      x->eLrirRes = lrirErr;
      if (x->xFrOut) x->xFrOut->TxtAddOutP(nullptr, xPlan.sError);
    }
    x->SetLrisState(lrisDone);
    return;
  }
  auto* xFr = new TfrKqVclRunTask(this);
  xFr->setObjectName(sComponentNameUniqueF(QStringLiteral("frTsk"), this));
  xFr->AfterConstruction();
  xLayRunStack->insertWidget(xLayRunStack->count() - 1, xFr);
  xFr->setFixedHeight(27);
  x->xVrt = xFr;
  xFr->xLink = x;
  xFr->SetIndirect(xPlan.fIndirect);
  xFr->SetCommandText(xPlan.sLineRun);
  QPointer<TfrLasConsoleRes> xPane = x->xFrOut;
  if (xPane) {
    // Keys typed into the pane of an external command go out one by one.
    xPane->fInputSingleChar = x->eLriType == lriCommand;
    xPane->TaskSetP(xFr->xCp);
    xPane->edCmd->setText(xPlan.sLineRun);
    xPane->edCmd->setCursorPosition(0);
    xPane->edCmd->setToolTip(xPlan.sLineRun);
  }
  TConsoleTask* xTask = xFr->xCp;
  xTask->xPo->SetCurrentDirectory(sFolder);
  xTask->sContext = QStringLiteral("run");
  xTask->xTimeGuess = dSecondsToDtF(xPlan.iExpectedS);
  xTask->xTimeoutIdle = dSecondsToDtF(xPlan.iIdleTimeoutS);
  xTask->xTimeoutTotal = dSecondsToDtF(xPlan.iTotalTimeoutS);
  xFr->OnPipeOut = [xPane](TConsoleTask* t, const QString& s) {
    if (xPane) xPane->TxtAddOutP(t, s);
  };
  xFr->OnPipeErr = [xPane](TConsoleTask* t, const QString& s) {
    if (xPane) xPane->TxtAddErrP(t, s);
  };
  xFr->OnStart = [this, xFr](TConsoleTask* t) {
    if (auto* xLri = static_cast<TLasRunItem*>(xFr->xLink)) xExecStat->ExecStatInsertP(t, xLri);
  };
  xFr->OnEnd = [this](TConsoleTask* t) { ExecStatDoneP(t); };
  xFr->OnEndMessage = [this](TfrKqVclRunTask* xF, void*) { LasConsoleVtFreeP(xF); };
  x->ResetP();
  x->SetLrisState(lrisRunning);
  x->eLrirRes = lrirOk;
  try {
    xFr->RunP();
  } catch (const std::exception& e) {
    // A run that cannot start ends at once: done, red, the reason and the
    // shell's exit code for it in the pane, the time the attempt took; the
    // console is idle before the message box asks to mend the line.
    const QString sMsg = QString::fromUtf8(e.what());
    x->eLrirRes = lrirErr;
    xFr->xLink = nullptr;
    x->xVrt = nullptr;
    delete xFr;
    if (xPane) {
      xPane->TxtAddErrP(nullptr, sMsg + u'\n' +
                                     sFormatSafeF(sTranslateF(QStringLiteral("Start fehlgeschlagen, Exitcode %d")),
                                                  {iStartFailExitCode}));
    }
    x->xDtEnd = Now();
    x->SetLrisState(lrisDone);
    if (!xListLri->fLrisStatRunningF()) SetLrtRunState(lrtDone);
    LogP(QStringLiteral("console command failed line: ") + sMsg, ltInfo);
    iMessageDlgF(sTranslateF(QStringLiteral("Befehlszeile kann nicht ausgeführt werden:")) + QStringLiteral("\n\n") +
                     sShortenF(x->sLineRun, 400) + QStringLiteral("\n\n") +
                     sTranslateF(QStringLiteral("Bitte die auszuführende Zeile überprüfen und korrigieren.")),
                 mtError, {mbOK}, 0);
  }
}

void TfrLasConsole::ExecStatDoneP(TConsoleTask* xTask) {
  auto* xFr = qobject_cast<TfrKqVclRunTask*>(xTask->parent());
  auto* x = xFr ? static_cast<TLasRunItem*>(xFr->xLink) : nullptr;
  if (x) {
    x->xDtEnd = Now();
    // A failed exit, a kill or a time-out, or error output of a shell line.
    const QString sEnd = xTask->EndState();
    const bool fKilled = sEnd == QLatin1String("kill") || sEnd == QLatin1String("Timeout") ||
                         sEnd == QLatin1String("IdleTimeout");
    if ((xTask->Indirect() && xTask->IndirectError()) || xTask->ExitCode() != 0 || fKilled) x->eLrirRes = lrirErr;
    // the pane ends with how a failed run ended; its hint holds every run's status
    if (x->xFrOut) x->xFrOut->EndStatusSetP(TConsoleExecStat::sEndNoteF(xTask, x), xTask->sExitTextF());
    x->SetLrisState(lrisDone);
    if (x->eLriType == lriBrekkan) xExecStat->ExecStatDoneP(xTask, x);
    FileCurrentUpdateP();
  }
  if (!xListLri->fLrisStatRunningF()) {
    SetLrtRunState(lrtDone);
    xNotiConsole->NotifyP(xTask);
  }
}

void TfrLasConsole::LasConsoleVtFreeP(TfrKqVclRunTask* xFr) {
  if (auto* x = static_cast<TLasRunItem*>(xFr->xLink)) {
    x->xVrt = nullptr;
    xFr->xLink = nullptr;
  }
  delete xFr;
}

void TfrLasConsole::acExecAbortExecute() {
  AbortRunsP(*xListLri);
  // Everything of the batch has ended or was ended now.
  if (!xListLri->fLrisStatRunningF()) SetLrtRunState(lrtDone);
}

bool TfrLasConsole::fRunPendingF(const TLasRunItem* x) {
  return x->eLrisState == lrisRunNow || x->eLrisState == lrisRunning;
}

void TfrLasConsole::AbortRunsP(const QList<TLasRunItem*>& xItems) {
  // One question for all of them, and only while one waits or runs; a
  // second Shift+Escape while it is open adds none.
  if (fAbortAsking) return;
  if (std::none_of(xItems.begin(), xItems.end(),
                   [this](TLasRunItem* x) { return xListLri->contains(x) && fRunPendingF(x); }))
    return;
  if (xLasConsoleHostF().fAskAbortExecuteF()) {
    // Nothing starts while the question is open (see fRunNowAllStartedF);
    // runs that end meanwhile keep their result.
    bool fAsk = true, fYes = false;
    {
      const QScopedValueRollback<bool> xAsking(fAbortAsking, true);
      fYes = fConfirmAskAgainF(fAsk, sTranslateF(QStringLiteral("Ausführung abbrechen (Shift-Escape)")),
                               sTranslateF(QStringLiteral("Zukünftig nicht mehr nachfragen")), true);
    }
    if (!fAsk) xLasConsoleHostF().AskAbortExecuteSetP(false);
    if (!fYes) return;
  }
  // The waiting ones first: the end of the last run killed then is the
  // batch's end, with its one notice.
  for (const bool fRunning : {false, true})
    for (TLasRunItem* x : xItems)
      if (xListLri->contains(x) && (x->eLrisState == lrisRunning) == fRunning) AbortItemP(x);
}

void TfrLasConsole::AbortItemP(TLasRunItem* x) {
  // A run that has ended keeps its result, its mark and its pane's colour.
  if (!fRunPendingF(x)) return;
  if (x->eLrisState == lrisRunning && x->xVrt) x->xVrt->KillP();
  x->eLrirRes = lrirErr;
  x->SetLrisState(lrisDone);
  MarkUpdateP(x);
}

// ---- item states, panes, marks ----------------------------------------------

void TfrLasConsole::ItemStateChangedP(TLasRunItem* x, TLasRunItmState eOld) {
  if (x->eLrisState == lrisRunNow) {
    // A new pane follows with the scheduler (iPanesMakeF).
    if (x->xFrOut && x->xFrOut->acPin->isChecked()) {
      x->xFrOut->LriReleaseP();
      x->xFrOut = nullptr;
    } else if (x->xFrOut) {
      x->xFrOut->ClearP();
    }
  } else if (x->eLrisState == lrisDone) {
    // A command stopped before its start still gets its pane.
    if (eOld == lrisRunNow && !x->xFrOut) {
      x->xFrOut = xPaneNewF(x);
      PanesLayoutP();
    }
    if (x->xFrOut) x->xFrOut->ConsoleDoneP();
  }
  acExecLine->setEnabled(xEditLt.xLri && xEditLt.xLri->fCanRunF());
  MarkUpdateP(x);
  ItemRepaintP(x);
}

TfrLasConsoleRes* TfrLasConsole::xPaneNewF(TLasRunItem* x) {
  auto* xPane = new TfrLasConsoleRes(this, x);
  xPane->setObjectName(sComponentNameUniqueF(QStringLiteral("frOut"), this));
  xPane->AfterConstruction();
  spPanes->addWidget(xPane);
  xPane->xVerboseF = [this] { return cbxVerbose->isChecked(); };
  xPane->xPanesF = [this] { return PanesF(); };
  xPane->xCloseF = [this](TfrLasConsoleRes* x) { LasConsoleCloseMsgP(x); };
  xPane->xAbortF = [this](TLasRunItem* x) { AbortRunsP({x}); };
  xPane->xSelectLriF = [this](TLasRunItem* x) { SelectLriP(x); };
  xPane->xClickF = [this](TLasRunItem* x) { MarkUpdateP(x); };
  xPane->textRes->installEventFilter(this);
  xPane->show();
  // a new pane beyond the panel's right edge is scrolled into view once laid out
  QTimer::singleShot(0, xPane, [this, xPane] { sbxPanes->ensureWidgetVisible(xPane, 0, 0); });
  return xPane;
}

void TfrLasConsole::PanesLayoutP() {
  const QList<TfrLasConsoleRes*> xPanes = PanesF();
  const int n = int(xPanes.size());
  for (TfrLasConsoleRes* x : xPanes) x->SetCompareEnabled(n >= 2);
  if (n == 0) return;
  // the panel's room shared; a pane never narrower than it can be (then the row scrolls)
  const int w = std::max(1, sbxPanes->viewport()->width() / n);
  spPanes->setSizes(QList<int>(n, w));
}

void TfrLasConsole::LasConsoleCloseMsgP(TfrLasConsoleRes* xPane) {
  if (!xPane) return;
  if (TLasRunItem* x = xPane->xLriObj) {
    if (x->xFrOut == xPane) x->xFrOut = nullptr;
    MarkUpdateP(x);
  }
  delete xPane;
  PanesLayoutP();
}

void TfrLasConsole::SelectLriP(TLasRunItem* x) {
  textConsole->CaretPosP(1, x->iEditLineStart, true);
}

void TfrLasConsole::ItemFreeP(TLasRunItem* x) {
  if (x->xVrt) {
    // The run ends with the frame; its end finds no item.
    x->xVrt->xLink = nullptr;
    delete x->xVrt.data();
  }
  if (x->xFrOut) x->xFrOut->LriReleaseP();
}

void TfrLasConsole::MarkUpdateP(TLasRunItem* x) {
  int iImage = -1;
  if (x->xFrOut) {
    if (x->xFrOut->textRes->hasFocus()) iImage = x->eLrirRes == lrirOk ? imgMarkFocusOk : imgMarkFocus;
    else iImage = x->eLrirRes == lrirOk ? imgMarkOk : x->eLrirRes == lrirWarn ? imgMarkWarn : imgMarkErr;
  }
  MarkLineP(x->iEditLineStart, iImage);
}

void TfrLasConsole::MarkLineP(int iLine, int iImage) { textConsole->MarkSetP(iLine, iImage); }

void TfrLasConsole::MarksSyncP() {
  // Marks left on lines where no command with a pane starts any more go.
  for (int iLine : textConsole->MarkLinesF()) {
    TLasRunItem* x = nullptr;
    if (!xListLri->fLasRunItemOfLineF(iLine, x) || x->iEditLineStart != iLine || !x->xFrOut) MarkLineP(iLine, -1);
  }
  for (TLasRunItem* x : *xListLri) MarkUpdateP(x);
}
