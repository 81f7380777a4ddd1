/*
 * Builds a spawn request from the settings, starts the child through posixplat and keeps a copy of
 * its end state. Execute picks program and arguments, drops the streams of an earlier run, starts
 * the child and wraps the new pipe ends. The end of the child is noticed by polling: Running()
 * asks the child and stores its exit code and signal, and the status getters go through it. The
 * free functions near the top quote text for the shell.
 */
#include "dprocess.h"

#include <cerrno>
#include <cstring>

#include "KqCmdLine.h"
#include "KqComponent.h"
#include "KqConsole.h"
#include "KqStrings.h"
#include "PosixProcess.h"

static_assert(TProcess::tsOutPipe == posixplat::SpawnRequest::toOutPipe &&
              TProcess::tsErrPipe == posixplat::SpawnRequest::toErrPipe);

namespace {

int niceOf(TProcessPriority e) {
  switch (e) {
    case ppHigh:
      return -10;
    case ppIdle:
      return 19;
    case ppRealTime:
      return -20;
    case ppNormal:
      break;
  }
  return 0;
}

std::vector<std::string> toLocal8Bit(const QStringList& x) {
  std::vector<std::string> out;
  for (const QString& s : x) out.push_back(s.toLocal8Bit().toStdString());
  return out;
}

}  // namespace

// The two separators are tested by name because Unicode does not class them as control characters.
// An empty text passes, which is why sShellFileArgF tests for it itself.
bool fShellNameOkF(const QString& s) {
  for (const QChar c : s)
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      return false;
  return true;
}

// it's becomes 'it'\''s', and an empty text becomes '' so that it stays a word. Letters beyond
// ASCII are quoted too.
QString sShellQuoteF(const QString& s) {
  static const QString sPlain = QStringLiteral("_./+,:@=-");
  bool fPlain = !s.isEmpty();
  for (const QChar c : s)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && !sPlain.contains(c)) fPlain = false;
  if (fPlain) return s;
  QString x = s;
  x.replace(u'\'', QStringLiteral("'\\''"));
  return u'\'' + x + u'\'';
}

QString sShellFileArgF(const QString& sFn) {
  if (sFn.isEmpty() || !fShellNameOkF(sFn)) return QString();
  // A name that starts like an option is taken as a path.
  return sShellQuoteF(sFn.startsWith(u'-') ? QStringLiteral("./") + sFn : sFn);
}

TProcess::TProcess(QObject* AOwner) : QObject(AOwner), FChild(std::make_unique<posixplat::ChildProcess>()) {}

TProcess::~TProcess() = default;

void TProcess::SetOptions(TProcessOptions seValue) {
  if (seValue.Contains(poNewConsole)) seValue.Exclude(poNoConsole);
  // A child started stopped does not end until it is resumed, so waiting in Execute would block.
  if (seValue.Contains(poRunSuspended)) seValue.Exclude(poWaitOnExit);
  FOptions = seValue;
}

void TProcess::SetCommandLine(const QString& s) {
  if (s == FCommandLine) return;
  FCommandLine = s;
  FParameters = xCommandLineSplitF(s);
  if (!FParameters.isEmpty()) FExecutable = FParameters.takeFirst();
}

void TProcess::SetActive(bool fValue) {
  if (fValue == Running()) return;
  if (fValue)
    Execute();
  else
    Terminate(0);
}

// The first call after the end moves the result into the fields and clears FRunning; later calls
// leave them alone.
bool TProcess::Running() {
  if (FRunning && !FChild->running()) {
    FRunning = false;
    FExitStatus = static_cast<quint32>(FChild->exitCode());
    FExitSignal = FChild->termSignal();
  }
  return FRunning;
}

quint32 TProcess::ExitStatus() {
  Running();
  return FExitStatus;
}

quint32 TProcess::ExitCode() {
  // 0 also stands for a child still running, so test Running() before reading it as success.
  return Running() ? 0 : FExitStatus;
}

int TProcess::ExitSignal() {
  return Running() ? 0 : FExitSignal;
}

QString TProcess::sCommandLineF() const {
  if (!FCommandLine.isEmpty()) return FCommandLine;
  QStringList x;
  for (const QString& s : QStringList{FExecutable} + FParameters)
    x << (s.contains(u' ') && !s.contains(u'"') ? u'"' + s + u'"' : s);
  return x.join(u' ');
}

void TProcess::Execute() {
  if (FApplicationName.isEmpty() && FCommandLine.isEmpty() && FExecutable.isEmpty())
    throw EProcess(QStringLiteral("Cannot execute empty command-line"));

  QStringList xArgv;
  QString sProgram;
  // While CommandLine is set it decides the arguments, and changes made to Parameters after the
  // split do not reach the child.
  if (!FApplicationName.isEmpty()) {
    sProgram = FApplicationName;
    xArgv = xCommandLineSplitF(FCommandLine);
    if (xArgv.isEmpty()) xArgv << FApplicationName;
  } else if (!FCommandLine.isEmpty()) {
    xArgv = xCommandLineSplitF(FCommandLine);
    sProgram = xArgv.value(0);
  } else {
    sProgram = FExecutable;
    xArgv = QStringList{FExecutable} + FParameters;
  }

  posixplat::SpawnRequest r;
  r.program = sProgram.toLocal8Bit().toStdString();
  r.argv = toLocal8Bit(xArgv);
  r.workDir = FCurrentDirectory.toLocal8Bit().toStdString();
  r.env = toLocal8Bit(FEnvironment);
  r.pipes = FOptions.Contains(poUsePipes);
  r.stderrToStdout = FOptions.Contains(poStderrToOutPut);
  r.outTo = FOutTo;
  r.errTo = FErrTo;
  r.inheritFds = FInheritHandles;
  r.startStopped = FOptions.Contains(poRunSuspended);
  r.nice = niceOf(FPriority);

  // Streams of an earlier run go first; its child, should it still run, is
  // ended by the new start.
  FInput.reset();
  FOutput.reset();
  FStderr.reset();
  posixplat::ChildPipes xPipes;
  const int iErr = sProgram.isEmpty() ? ENOENT : FChild->start(r, xPipes);
  if (iErr != 0) {
    FRunning = false;
    // A line too long for the system is named by its start: the reason stays in sight.
    throw EProcess(QStringLiteral("Failed to execute %s : %s"),
                   {sShortenF(sCommandLineF(), 400), QString::fromLocal8Bit(std::strerror(iErr))});
  }
  if (r.pipes) {
    FInput = std::make_unique<TOutputPipeStream>(xPipes.in);
    FOutput = std::make_unique<TInputPipeStream>(xPipes.out);
    // Stderr() stays null when the start returns no descriptor for it, so callers test it first.
    if (xPipes.err >= 0) FStderr = std::make_unique<TInputPipeStream>(xPipes.err);
  }
  FProcessID = static_cast<quint32>(FChild->pid());
  FExitStatus = STILL_ACTIVE;
  FExitSignal = 0;
  FRunning = true;
  if (FOptions.Contains(poWaitOnExit)) WaitOnExit();  // SetOptions drops it with poRunSuspended
}

bool TProcess::WaitOnExit() {
  // The id stays 0 until a first start succeeds; false therefore means there was nothing to wait
  // for.
  if (FProcessID == 0) return false;
  if (FRunning) {
    FChild->wait();
    FRunning = false;
    FExitStatus = static_cast<quint32>(FChild->exitCode());
    FExitSignal = FChild->termSignal();
  }
  return true;
}

bool TProcess::Terminate(int AExitCode) {
  // Running() comes first so that a child that has already ended keeps its own status and the call
  // returns false.
  if (!Running() || !FChild->terminate()) return false;
  // Clearing this keeps a later Running() from replacing AExitCode with the child's own code.
  FRunning = false;
  FExitStatus = static_cast<quint32>(AExitCode);
  FExitSignal = 0;
  return true;
}

int TProcess::Suspend() {
  return FChild->suspend();
}
int TProcess::Resume() {
  return FChild->resume();
}

QString TProcess::sInfoF() {
  return QStringLiteral("proc[%1][%2]")
      .arg(Running() ? QStringLiteral("running") : QStringLiteral("idle"), sShortenF(sCommandLineF(), 20));
}

// The :: is needed here and below: inside the class the plain name finds the member, which takes
// other arguments.
QString TProcess::sClassInfoF() const {
  return ::sClassInfoF(this);
}
QString TProcess::sCompInfoF() const {
  return ::sCompInfoF(this);
}
QString TProcess::sNameFullF() const {
  return ::sNameFullF(this);
}
void TProcess::LogECP(const QString& sPre2) const {
  ::LogECP(this, sPre2);
}
bool TProcess::fIterateComponentOkF(const std::function<bool(QObject*)>& xFuncStopOnTrue) {
  return ::fIterateComponentOkF(this, xFuncStopOnTrue);
}
