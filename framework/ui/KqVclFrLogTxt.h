// The log view: one line per entry ("    7 hh:mm:ss zzz L text", the type
// letter L in column 20), coloured by log type, with an optional bar of the
// time since the previous entry. Until the main window's start is over the
// entries go into a plain memo; InitOkP moves them into the editor. The view
// keeps at most 99,999 lines.
#pragma once

#include <QStringList>

#include "KqConsole.h"
#include "KqDates.h"
#include "KqLists.h"
#include "KqVclFr.h"

class QAction;
class QCheckBox;
class QPlainTextEdit;
class QToolBar;
class TKqTextEditor;

class TfrKqLogTxt : public TfrKq, public IKqLog {
  Q_OBJECT
 public:
  explicit TfrKqLogTxt(QObject* AOwner);
  ~TfrKqLogTxt() override;
  void InitP() override;
  void InitOkP();
  void DoLogP(const QString& sIn, TLogType eLt, TLogOptionSet seLos, QObject* xParam) override;
  void LogShowP() override;
  // The width of the duration bar of a line, 0 for none.
  int iDurationBarWidthF(int iLine) const;
  // The line of an entry as the view shows it.
  static QString sLogLineF(qint64 iCnt, TDateTime xDt, TLogType eLt, const QString& sIn);

  QWidget* pnlCli;
  QPlainTextEdit* xmmoPre;
  QWidget* pnlCtrl;
  QToolBar* tbrBtm;
  QPlainTextEdit* xmmoDetail;
  QCheckBox* xcbxDebug;
  QAction *acLogClear, *acLogExport, *acScrollToLast, *acDrawDurationBar, *xacLogEntryDel;
  TKqTextEditor* text = nullptr;
  qint64 iCnt = 0;
  QStringList xSlOnce;
  TArrayRing<TDateTime> xDtBuffer{1000, 0};

 private:
  void ScrollToLastP();
  void FollowModeP(int iTop);
  bool fInitOk = false;
};
