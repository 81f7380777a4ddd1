// One command of the tool console: the editor lines it spans, its words as
// classified tokens, the questions the assistant and the scheduler ask of it,
// and the command text completed for a run. Widget-free: the editor text
// comes through ILriLines.
#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "DataArgumentCache.h"
#include "KqDates.h"
#include "KqRes.h"

class TLasRunItem;
class TListLri;
class TfrKqVclRunTask;
class TfrLasConsoleRes;

enum TLriTokenType : quint8 {
  lttCommentIntro,
  lttBrekkan,
  lttCommand,
  lttInternal,
  lttArgument,
  lttParameter,
  lttLinebreak,
  lttCommentContent
};
enum TParamOfArgState : quint8 { poasUnknown, poasValid, poasInvalid };

// Read access to the editor's lines.
class ILriLines {
 public:
  virtual ~ILriLines() = default;
  virtual int iLineCountF() const = 0;
  virtual QString sLineF(int i) const = 0;
};

// Lines held in a string list (tests, batch files).
class TLriStringLines : public ILriLines {
 public:
  QStringList xSl;
  int iLineCountF() const override { return int(xSl.size()); }
  QString sLineF(int i) const override { return xSl.value(i); }
};

// A line starting with "#", "rem ", "::" or "//" (letter case counts).
bool fIsCommentLineF(const QString& sText);

// The editor lines of the command that holds line iLine: a line ending in
// "^" continues on the next one; comment lines and blank lines end commands.
struct TItemLines {
  QString sText;  // the lines, each followed by "\r"
  int iFirst = 0, iLast = 0;
};
TItemLines xItemLinesF(const ILriLines& xLines, int iLine);

// A command's lines (each followed by "\r") as the one line that runs: a
// "^" that ends a line (blanks after it may follow) becomes a blank and joins
// the next line, each "\r" a blank, line feeds are dropped. A "^" after the
// command's last text joins nothing and stays.
struct TJoinedLines {
  QString sText;
  QList<QPair<int, int>> xAt;  // for each character of sText: its line (from 0) and column (a "\r": -1 on the next line)
  QList<qsizetype> aiBreak;    // where in sText a joining "^" stood
};
TJoinedLines xJoinedLinesF(const QString& sLines);

struct TLriToken {
  TLriTokenType eLtt = lttCommentIntro;
  int iParIdx = 0;
  TLasRunItem* xLri = nullptr;
  int iIdx = 0;
  int iCx = -1;
  int iCy = -1;
  int iLen = 0;
  QString sContent;
  TDataBrekkanPtr xDataBrekkan;  // shared with the catalogue: valid across a refresh
  TArgumentPtr xArgument;
  TArgumentParamInfo xApi;

  void InitP(TLasRunItem* xItem);
  QString sContentRawF() const;
  // The word as the program receives it (quotes and escapes read).
  QString sContentUnquotedF() const;
  bool fLtEqualToF(const TLriToken& x) const;
  bool fNextF(TLriToken& xOut, bool fAcrossItems) const;
  bool fPrevF(TLriToken& xOut, bool fAcrossItems) const;
  int iArgParamGivenF() const;
  TParamOfArgState eParamOfArgStateF() const;
  bool fArgOfParamF(TLriToken& xOut) const;
  QString sDescF() const;
};

// What the caller of a run supplies.
struct TLriRunContext {
  QString sFolder;   // the file list's folder
  bool fVerbose = false;
  std::function<void(const QString&)> xHistAdd;  // tool history
};

// A command completed for a run.
struct TLriRunPlan {
  QString sLineRun;
  bool fIndirect = false;  // through /bin/sh -c
  bool fInternal = false;  // no process: "cd" or "set"
  QString sDirectory;      // "cd": the new folder
  QString sError;          // not empty: the item ends in error with this text
  int iExpectedS = 100, iIdleTimeoutS = 100, iTotalTimeoutS = 60000;
};

class TLasRunItem {
 public:
  explicit TLasRunItem(TListLri* xList);
  ~TLasRunItem();
  TLasRunItem(const TLasRunItem&) = delete;
  TLasRunItem& operator=(const TLasRunItem&) = delete;

  TLasRunItmState eLrisState = lrisNew;
  TLasRunItmRes eLrirRes = lrirOk;
  int iEditLineStart = 0, iEditLineEnd = 0;
  bool fMarked = false;
  TListLri* xList;
  TLriType eLriType = lriComment;
  QString sLine;
  QString sLineRun;
  TDateTime xDtStart = 0, xDtEnd = 0;
  QList<TLriToken> xListLt;
  // The run-task frame of the current run (owned: the console frees it after
  // the run's end) and the output pane of the last run (not owned).
  QPointer<TfrKqVclRunTask> xVrt;
  QPointer<TfrLasConsoleRes> xFrOut;

  TLasRunItmState LrisState() const { return eLrisState; }
  void SetLrisState(TLasRunItmState e);

  // Rebuilds lines, tokens, kind and run text from the editor; below 0:
  // from its own first line. fKeepState keeps a finished item finished.
  void ReparseP(int iStartLine, bool fKeepState = false);
  TLriToken xLriTokenF(int iX, int iY) const;
  bool fArgParamGetF(const QString& sName, QString& sValue) const;
  bool fArgParamIsF(const QString& sName, const QString& sValue) const;
  bool fArgHasF(const QString& sName) const;
  // Every value of every "-<name>" of the line, unquoted, in order.
  QStringList xArgValuesF(const QString& sName) const;
  bool fVerboseF() const;
  bool fIndirectF() const;
  bool fWaitsForF(const TLasRunItem& xEarlier) const;
  bool fBlockedF() const;
  void MoveToP(int iNewStart);
  void ResetP() { xDtStart = xDtEnd = 0; }
  bool fCanRunF() const { return eLriType != lriComment && eLrisState != lrisRunNow && eLrisState != lrisRunning; }
  // Completes the command for a run: "cd", shell or direct, " -v", history,
  // %NAME% of earlier "set" items, time limits.
  TLriRunPlan xRunPlanF(const TLriRunContext& xCtx) const;

 private:
  void WordEndP(QString& sWord, int iCx, int iCy, TArgumentPtr& xArgCur, int& iParCnt);
};
