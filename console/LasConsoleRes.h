// The output pane of one run item: the process output split into lines like
// a terminal (CR returns to the start of the line, CR LF and LF end it), the
// run's result judged from the words it sees, the pane coloured by that
// result, the command, the duration and the line count above the text.
// Typed input goes to the running process; the pane is saved, pinned and
// compared with the other panes of its console, in place (line by line, word
// by word, with synchronised scrolling) or with an external compare program.
//
// Output is appended in slices of about 30 ms per event-loop turn; while
// more than 8 MiB wait, the task stops reading (the tool waits, as in a
// terminal). Beyond 2,000,000 lines the oldest lines are dropped and the line
// count says so; a line longer than 10,000 characters is cut with a mark (the
// rest of it is passed over, so its cost does not grow with its length). The
// judgement sees every line whole all the same.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "KqRes.h"
#include "KqVclFr.h"

class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class TConsoleTask;
class TKqTextEditor;
class TLasRunItem;
struct TTokenColor;

// How a line compares with the other panes.
enum TCompState : quint8 { csEqualAll, csEqualSome, csDiff };

// The comparison of one output line: its state, and the most similar line of
// every other pane that has no identical line.
class TCompLine {
 public:
  TCompState eCs = csEqualAll;
  QStringList asOthers;
  void AddLineP(const QString& s) { asOthers.append(s); }
};

class TfrLasConsoleRes : public TfrKq {
  Q_OBJECT
 public:
  static constexpr qsizetype iBehindMax = 8 << 20;      // characters waiting: the task stops reading
  static constexpr int iSliceMs = 30;                   // appending per event-loop turn

  // xLri: the item whose output this is; may be none.
  TfrLasConsoleRes(QObject* AOwner, TLasRunItem* xLri);
  ~TfrLasConsoleRes() override;
  void InitP() override;

  // The result colours: ok, warning, error.
  static QColor xResColorF(TLasRunItmRes e);

  // Both add a chunk of the process's output; the task may be none.
  void TxtAddOutP(TConsoleTask* xTask, const QString& sText) { TxtAddP(xTask, sText); }
  void TxtAddErrP(TConsoleTask* xTask, const QString& sText) { TxtAddP(xTask, sText); }
  // The task of the run, for typed input before its first output.
  void TaskSetP(TConsoleTask* xTask);
  // The run has ended: the pane becomes final, an empty one says so. Output
  // still waiting is appended first.
  void ConsoleDoneP();
  // How the run ended, set before ConsoleDoneP: sStatus ("Exitcode 0", ...)
  // goes into the duration's hint; a failed run's note becomes the last line.
  void EndStatusSetP(const QString& sNote, const QString& sStatus);
  // Empties the pane for a new run.
  void ClearP();
  // Unless pinned, asks the console to close the pane (after the current event).
  void CloseCheckP();
  // The tool button of an action.
  QToolButton* xButtonF(const QAction* x) const;
  // Both compare actions; the compare button shows only on a wide pane.
  bool CompareEnabled() const { return fCompareEnabled; }
  void SetCompareEnabled(bool f);
  // The item is gone: the pane keeps its text.
  void LriReleaseP() { xLriObj = nullptr; }

  // Beyond this many lines the oldest are dropped (from the next ClearP on).
  int iLinesMax = 2000000;
  // A line is shown up to this many characters, then a mark; the rest of it is not shown.
  qsizetype iLineLenMax = 10000;
  // Output lines waiting to be appended, or a finish waiting for them.
  bool fAppendPendingF() const { return !xBehind.isEmpty() || fDoneQueued; }
  int iLineCountF() const;
  qint64 iLinesDroppedF() const { return iLinesDropped; }
  // The work the output took since the pane was cleared, in characters: how
  // many the search for line ends passed over, and how many went into the
  // document. Both grow in step with the output, whatever its lines.
  qint64 iCharsScannedF() const { return iCharsScanned; }
  qint64 iCharsToDocumentF() const { return iCharsToDocument; }
  // Writes the lines to the file (atomically); false with a log on failure.
  bool fSaveToFileF(const QString& sFn) const;
  // The save dialog in the file list's folder, then the file list re-listed.
  void SaveToFileP();

  // In-place comparison. ResCompareP switches it on every pane of the console.
  void ResCompareP(bool fOn);
  void ResCompareDoP(bool fOn);
  bool fComparingF() const { return fCompare; }
  // Follows another pane's scrolling in comparison mode.
  void DoScrollAllP(QObject* xSender, int iTopLine);
  // True when the pane holds the line; otherwise sMost is its most similar
  // line (the most letters in shared words, letter case ignored; the first
  // best wins; empty when no word is shared).
  bool fCompareMostMatchLineFindF(const QString& sLine, QString& sMost) const;
  // The line compared with every other pane that has an item.
  TCompLine xCompareLineF(const QString& sLine) const;
  // Saves the first, the second and this pane as "Compare<n>.txt" in the user
  // data folder and starts the external compare program of the settings.
  void ResCompareExternP();

  // What the pane asks of its console; each may be empty.
  std::function<bool()> xVerboseF;                       // the verbose box
  std::function<QList<TfrLasConsoleRes*>()> xPanesF;     // all panes in their order
  std::function<void(TfrLasConsoleRes*)> xCloseF;        // frees the pane (else it frees itself)
  std::function<void(TLasRunItem*)> xAbortF;             // Shift+Escape
  std::function<void(TLasRunItem*)> xSelectLriF;         // caret to the item's first line
  std::function<void(TLasRunItem*)> xClickF;             // refreshes the item's line mark

  TLasRunItem* xLriObj;
  TKqTextEditor* textRes;
  QWidget* pnlTop;
  QWidget* tbrCRes;  // a row of tool buttons
  QLineEdit* edCmd;
  QLabel *xlbDuration, *xlbLines;
  QAction *acPin, *acCopyOutToClipboard, *acSaveToFile, *acResCompare, *acResCompareExtern, *acSelectCommand;
  QString sConsoleLineRest;  // "\r" while a CR waits for its LF
  int iTextPositionCurrentOut = 0;  // end of the output: typed input starts here
  bool fInputSingleChar = false;    // keys go to the process one by one (external commands)
  int iResCompareSyncScroll = 0;    // top line when comparison started
  std::array<QColor, 3> aCompareColorBg;
  std::vector<TCompLine> listLineCompState;
  QPointer<QWidget> xSp;  // the splitter the console placed beside the pane: freed with it

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* xObj, QEvent* e) override;

 private:
  struct TCompIndex;
  // A narrow pane hides copy and save and shows the command as its hint.
  void WidthRuleP();
  void TxtAddP(TConsoleTask* xTask, const QString& sText);
  // Judges the text; true when the result changed.
  bool fJudgeF(TConsoleTask* xTask, const QString& sText);
  void AppendSliceP();
  void AppendP(const QString& s);
  void AppendShowP();
  void DoneP();
  void ColorsP();
  void HighlighterSetP(const QString& sName, const QByteArray& xDefinition, const QByteArray& xTheme);
  void CompareTokensP(int iLine, const QString& sText, QList<TTokenColor>& xTokens) const;
  void LinesShowP();
  bool fKeyF(QKeyEvent* e);
  QList<TfrLasConsoleRes*> xPanesAllF();
  const TCompIndex& xCompIndexF() const;

  bool fDone = false;
  bool fDoneQueued = false;
  bool fCompareEnabled = false;
  bool fCompare = false;
  bool fInScroll = false;
  bool fNonBlank = false;     // the output holds more than white space
  bool fRunColoured = false;  // coloured since the first output
  QString sJudgeTail;         // the end of the output judged so far: words split between chunks
  QString sEndNote, sEndStatus;  // how the run ended (EndStatusSetP)
  QList<QString> xBehind;     // output waiting to be appended
  qsizetype iBehind = 0;      // its characters
  qsizetype iBehindFrontDone = 0;  // of the first waiting text: appended already
  qsizetype iAppendedAtOnce = 0;   // characters appended outside the slices since the last one
  qint64 iLinesDropped = 0;
  qint64 iCharsScanned = 0, iCharsToDocument = 0;
  qsizetype iLastLineLen = 0;  // the document's last line: its length as shown
  bool fLastLineCut = false;   // it ends in the cut mark
  QTimer* tmAppend;
  QPointer<TConsoleTask> xTask;
  QString sHlName, sHlTheme;  // the highlighter and theme on the editor
  mutable std::unique_ptr<TCompIndex> xCompIndex;
};
