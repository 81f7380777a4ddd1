// The log file: every entry as one line "hh:mm:ss zzz L text" (L the type
// letter), written and flushed at once, so that a crash loses no entry. The
// file is named after the project with ".log" and starts anew at each run
// with the entry "### startup" (another instance on a data folder whose owner
// runs appends to the owner's log instead; every line is written at the
// file's end, so the lines of two instances never overwrite each other).
#pragma once

#include <QFile>
#include <QObject>

#include "KqComponentOps.h"
#include "KqConsole.h"

class TKqLog2File : public QObject, public IKqLog, public TKqComponentOps<TKqLog2File> {
  Q_OBJECT
 public:
  // An empty name means the data-file path of "<project>.log".
  explicit TKqLog2File(QObject* AOwner, const QString& sFn = QString());
  ~TKqLog2File() override;
  const QString& Filename() const { return sFilename; }
  // Never raises; a line that cannot be written is lost, and the first
  // failure is reported once on standard error and in the status line.
  void DoLogP(const QString& sIn, TLogType eLt, TLogOptionSet seLos, QObject* xParam) override;
  // Raises EOwnNonFatal naming the file.
  void LogShowP() override;

 private:
  void FailedP(const QString& sWhy);
  void StatusReportP();

  QString sFilename;
  QFile xFile;
  QString sFailure;  // the first failure, as the user reads it
  bool fStatusReported = false;
};
