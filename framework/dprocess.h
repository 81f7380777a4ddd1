// TProcess: starts one child program, optionally with pipes for its standard
// streams, and afterwards tells whether it still runs and its exit code, and
// waits for, terminates, suspends or resumes it. The child runs as the leader
// of its own process group; terminate, suspend and resume act on the group,
// so the children of a shell follow it. Nothing blocks unless asked to wait.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "KqExceptions.h"
#include "KqSet.h"
#include "dpipes.h"

namespace posixplat {
class ChildProcess;
}

// A start failure.
class EProcess : public Exception {
 public:
  using Exception::Exception;
};

// Options kept for their callers' sake that have no meaning here: the console
// ones (a child never gets a console window of its own), the debug ones and
// the error mode. poNewProcessGroup is always in effect.
enum TProcessOption : quint8 {
  poRunSuspended,
  poWaitOnExit,
  poUsePipes,
  poStderrToOutPut,
  poNoConsole,
  poNewConsole,
  poDefaultErrorMode,
  poNewProcessGroup,
  poDebugProcess,
  poDebugOnlyThisProcess
};
using TProcessOptions = TSet<TProcessOption>;

// The niceness of the child; raising it above normal needs the right to do so
// and is otherwise left at normal.
enum TProcessPriority { ppHigh, ppIdle, ppNormal, ppRealTime };

// The exit status read while the child still runs.
constexpr quint32 STILL_ACTIVE = 259;

class TProcess : public QObject {
  Q_OBJECT

 public:
  explicit TProcess(QObject* AOwner = nullptr);
  ~TProcess() override;

  TProcessOptions Options() const { return FOptions; }
  // Drops poNoConsole when poNewConsole is set and poWaitOnExit when
  // poRunSuspended is set.
  void SetOptions(TProcessOptions seValue);
  QString ApplicationName() const { return FApplicationName; }
  void SetApplicationName(const QString& s) { FApplicationName = s; }
  QString CommandLine() const { return FCommandLine; }
  // A new value is split into Executable and Parameters.
  void SetCommandLine(const QString& s);
  QString Executable() const { return FExecutable; }
  void SetExecutable(const QString& s) { FExecutable = s; }
  QStringList& Parameters() { return FParameters; }
  const QStringList& Parameters() const { return FParameters; }
  void SetParameters(const QStringList& x) { FParameters = x; }
  QString CurrentDirectory() const { return FCurrentDirectory; }
  void SetCurrentDirectory(const QString& s) { FCurrentDirectory = s; }
  // NAME=value entries; empty: the child inherits the environment.
  QStringList& Environment() { return FEnvironment; }
  void SetEnvironment(const QStringList& x) { FEnvironment = x; }
  TProcessPriority Priority() const { return FPriority; }
  void SetPriority(TProcessPriority e) { FPriority = e; }
  bool InheritHandles() const { return FInheritHandles; }
  void SetInheritHandles(bool f) { FInheritHandles = f; }
  // A size hint only: pipes here are never smaller than a memory page.
  quint32 PipeBufferSize() const { return FPipeBufferSize; }
  void SetPipeBufferSize(quint32 i) { FPipeBufferSize = i; }
  // With pipes: where the child's standard output (iOut) and error (iErr)
  // go: tsOutPipe, tsErrPipe or an open descriptor that the child gets as
  // that stream (the caller keeps and closes it). Two streams sent to one
  // place share one descriptor in the child, so their text keeps its order.
  static constexpr int tsOutPipe = -1, tsErrPipe = -2;
  void SetStreamTargets(int iOut, int iErr) {
    FOutTo = iOut;
    FErrTo = iErr;
  }

  bool Active() { return Running(); }
  void SetActive(bool fValue);
  bool Running();

  quint32 ProcessID() const { return FProcessID; }
  // The first thread of a process has the process's id.
  quint32 ThreadID() const { return FProcessID; }
  quint32 ExitStatus();
  quint32 ExitCode();
  // The signal that ended the child by itself (not by Terminate); 0 when it
  // exited, still runs or was terminated.
  int ExitSignal();
  TOutputPipeStream* Input() const { return FInput.get(); }
  TInputPipeStream* Output() const { return FOutput.get(); }
  TInputPipeStream* Stderr() const { return FStderr.get(); }

  // Raises EProcess when nothing is to run or the child cannot start (the
  // system's reason in words).
  void Execute();
  bool WaitOnExit();
  // Ends a running child (and its group) and takes AExitCode as its status.
  bool Terminate(int AExitCode);
  // The suspend count before the call; -1 without a running child.
  int Suspend();
  int Resume();
  void CloseInput() { FInput.reset(); }
  void CloseOutput() { FOutput.reset(); }
  void CloseStderr() { FStderr.reset(); }

  // The line as it is run: CommandLine, or Executable and Parameters joined
  // with blanks, pieces with a blank and no double quote in double quotes.
  QString sCommandLineF() const;
  // "proc[running|idle][<command line, 20 characters>]"
  QString sInfoF();

  QString sClassInfoF() const;
  QString sCompInfoF() const;
  QString sNameFullF() const;
  void LogECP(const QString& sPre2) const;
  bool fIterateComponentOkF(const std::function<bool(QObject*)>& xFuncStopOnTrue);

 private:
  TProcessOptions FOptions;
  QString FApplicationName, FCommandLine, FExecutable, FCurrentDirectory;
  QStringList FParameters, FEnvironment;
  TProcessPriority FPriority = ppNormal;
  bool FInheritHandles = true;
  quint32 FPipeBufferSize = 1024;
  int FOutTo = tsOutPipe, FErrTo = tsErrPipe;
  bool FRunning = false;
  quint32 FProcessID = 0;
  quint32 FExitStatus = 0;
  int FExitSignal = 0;
  // The streams come after the child: freed first, they close their pipes
  // before the child object ends and reaps a child that still runs.
  std::unique_ptr<posixplat::ChildProcess> FChild;
  std::unique_ptr<TOutputPipeStream> FInput;
  std::unique_ptr<TInputPipeStream> FOutput, FStderr;
};

// False for a text that no command line can hold: a line break or another
// control character.
bool fShellNameOkF(const QString& s);
// The text as one word that the shell and the console's splitter take
// literally: as it is when it holds only letters, digits and _./+,:@=-, else
// in single quotes with every ' written as '\''.
QString sShellQuoteF(const QString& s);
// A file name as a command-line argument: quoted as above, "./" in front of a
// name that starts with "-"; empty when fShellNameOkF refuses the name.
QString sShellFileArgF(const QString& sFn);
