// The log file: every entry as one line "hh:mm:ss zzz L text" (L the type
// letter), written at once, so that a crash loses no entry. The file is
// named after the project with ".log"; each run adds the entry "### startup".
// The data folder's owner starts the file anew when it takes the folder's
// lock (TKqDataLock); another instance on the folder appends to the owner's
// log. Every line is written at the file's end, so the lines of two
// instances never overwrite each other.
#pragma once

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
  // The data-file path of "<project>.log".
  static QString sDefaultFileF();
  // The program's switches ask for a log file ("log2file", "log2disk").
  static bool fWantedF();
  // Never raises; a line that cannot be written is lost, and the first
  // failure is reported once on standard error and in the status line.
  void DoLogP(const QString& sIn, TLogType eLt, TLogOptionSet seLos, QObject* xParam) override;
  // Raises EOwnNonFatal naming the file.
  void LogShowP() override;

 private:
  void FailedP(const QString& sWhy);
  void StatusReportP();

  QString sFilename;
  int iFd = -1;
  QString sFailure;  // the first failure, as the user reads it
  bool fStatusReported = false;
};
