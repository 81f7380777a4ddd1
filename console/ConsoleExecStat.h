// The console's record of tool runs: a row of the user database's ExecStat
// table per run of a catalogue tool (inserted at the start, completed with
// the duration at the end), and the argument value history the input
// assistant offers ("i0" = the first values of "-i", each followed by ";"),
// loaded once from the rows of the last days on a pool thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class TConsoleTask;
class TLasRunItem;
class TSqlQuery;
class TdmUser;

class TConsoleExecStat : public QObject {
  Q_OBJECT
 public:
  TConsoleExecStat(TdmUser* xDmUser, QObject* xOwner = nullptr);
  ~TConsoleExecStat() override;

  // The file list's folder (relative input names) and the open project's name.
  std::function<QString()> xFolderF, xProjectF;

  // Start of a run's task: for a catalogue tool, inserts its row (the row id
  // goes into the task's iTag, 0 when the insert failed) and feeds the
  // history. Database errors are logged and shown in the status line, never
  // passed on.
  void ExecStatInsertP(TConsoleTask* xTask, const TLasRunItem* xLri);
  // End of the run: completes the row with the running time; the note of a
  // failed run says how it ended (sEndNoteF).
  void ExecStatDoneP(TConsoleTask* xTask, const TLasRunItem* xLri);
  // How a run that failed ended, for its pane and its row: the end of a kill
  // or a time-out, the exit status or signal, or error words in the output of
  // a run that exited with 0. Empty for a good run. The item's result is
  // judged already.
  static QString sEndNoteF(const TConsoleTask* xTask, const TLasRunItem* xLri);
  // The total size of the files the blank-separated patterns match, relative
  // to sFolder, in MiB rounded to the nearest integer; folders count nothing.
  static qint64 iFileSizeMbF(const QString& sFiles, const QString& sFolder);
  // The same for a list of patterns, one name or wildcard each (blanks kept).
  static qint64 iFileSizeMbF(const QStringList& asPatterns, const QString& sFolder);
  // Adds the values of one argument string to a history list.
  static void ArgValueHistAddP(QStringList& xSl, const QString& sArguments);

  // Marks the rows an earlier start left without an end (the program was
  // killed or crashed during the run) as not ended, once; the owner of the
  // data folder only, never the rows of this start's runs.
  void UnendedMarkP();
  // Marks the rows left without an end (UnendedMarkP) and starts loading the
  // history from the rows of the last iDays days; the list is usable once
  // fHistUpdateDone is true (histLoaded is emitted then).
  void HistLoadP(int iDays);
  const QStringList& xSlArgHist() const { return xSlHist; }
  bool fHistUpdateDone() const { return fHistDone; }

 signals:
  void histLoaded();

 private:
  void HistAddP(const QString& sArguments);
  bool fWrittenF(const QString& sSql, int iRowsExpected = 1);
  void HistLoadedP(const QStringList& xArgs);

  QPointer<TdmUser> xDm;
  TSqlQuery* xqry;
  QStringList xSlHist;
  QStringList xArgsDuringLoad;  // arguments of runs started before the load ended
  bool fHistDone = false;
  bool fHistLoading = false;
  bool fUnendedDone = false;
  int iFirstOwnId = 0;  // the row of this start's first run; 0 before it
};
