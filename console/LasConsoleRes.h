// The output pane of one run item: the process output split into lines like
// a terminal (CR returns to the start of the line, CR LF and LF end it), the
// run's result judged from the words it sees, the pane coloured by that
// result, the command, the duration and the line count above the text.
#pragma once

#include <QColor>
#include <QString>
#include <functional>

#include "KqRes.h"
#include "KqVclFr.h"

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;
class TConsoleTask;
class TKqTextEditor;
class TLasRunItem;

class TfrLasConsoleRes : public TfrKq {
  Q_OBJECT
 public:
  // xLri: the item whose output this is; may be none.
  TfrLasConsoleRes(QObject* AOwner, TLasRunItem* xLri);
  ~TfrLasConsoleRes() override;
  void InitP() override;

  // The result colours: ok, warning, error.
  static QColor xResColorF(TLasRunItmRes e);

  // Both add a chunk of the process's output; the task may be none.
  void TxtAddOutP(TConsoleTask* xTask, const QString& sText) { TxtAddP(xTask, sText); }
  void TxtAddErrP(TConsoleTask* xTask, const QString& sText) { TxtAddP(xTask, sText); }
  // The run has ended: the pane becomes final, an empty one says so.
  void ConsoleDoneP();
  // Empties the pane for a new run.
  void ClearP();
  // The tool button of an action.
  QToolButton* xButtonF(const QAction* x) const;
  // Both compare actions; the compare button shows only on a wide pane.
  bool CompareEnabled() const { return fCompareEnabled; }
  void SetCompareEnabled(bool f);
  // The item is gone: the pane keeps its text.
  void LriReleaseP() { xLriObj = nullptr; }

  // The console's verbose box.
  std::function<bool()> xVerboseF;

  TLasRunItem* xLriObj;
  TKqTextEditor* textRes;
  QWidget* pnlTop;
  QWidget* tbrCRes;  // a row of tool buttons
  QLineEdit* edCmd;
  QLabel *xlbDuration, *xlbLines;
  QAction *acPin, *acCopyOutToClipboard, *acSaveToFile, *acResCompare, *acResCompareExtern, *acSelectCommand;
  QString sConsoleLineRest;  // the unfinished last line so far
  int iTextPositionCurrentOut = 0;  // end of the output: typed input starts here

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  // A narrow pane hides copy and save and shows the command as its hint.
  void WidthRuleP();
  void TxtAddP(TConsoleTask* xTask, const QString& sText);
  // Judges the text; true when the result changed.
  bool fJudgeF(TConsoleTask* xTask, const QString& sText);
  void LastLineSetP(const QString& s);
  void LineAddP();
  void ColorsP();
  void LinesShowP();
  bool fDone = false;
  bool fCompareEnabled = false;
};
