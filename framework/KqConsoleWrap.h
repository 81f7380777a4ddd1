// TConsoleTask runs one external command as a child process: its standard
// output and error are polled on a timer (every 500 ms while the child is
// silent, every 20 ms while output flows, each pass reading all that is there
// up to 1 MiB per stream), decoded and handed to callbacks as they arrive (a stream redirected to a file goes there from the child directly); a process watchdog
// ends the run at the process's end or at a total or idle time-out. All of it
// happens on the GUI thread. TMsDosInfo is the table of the command
// interpreter's own commands that the tool console classifies words by.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "KqDates.h"
#include "KqTask.h"
#include "dprocess.h"

enum TConsoleTaskState { ctsNew, ctsRunning, ctsDone };
// ceAnsi is the locale's 8-bit encoding, which is UTF-8 here.
enum TConsoleEnc { ceAnsi, ceUtf8, ceWide };

class TConsoleTask;
using TProcConsole = std::function<void(TConsoleTask*)>;
using TProcConsoleOutput = std::function<void(TConsoleTask*, const QString&)>;

class TConsoleTask : public QObject {
  Q_OBJECT

 public:
  explicit TConsoleTask(QObject* AOwner = nullptr);
  // Disables the timer and kills a running run with exit code 1.
  ~TConsoleTask() override;

  // The command line the process runs.
  QString Command() const { return xPo->sCommandLineF(); }
  // In indirect mode the line runs whole through "/bin/sh -c": its quoting,
  // variables and redirects are the shell's. Otherwise the redirects are
  // taken off the line as the shell reads them (TCmdRedirects: ">", ">>",
  // "2>", "2>&1", ...), their files are opened at the start of the run and
  // the child writes them itself, and the rest is split into program and
  // parameters; a line the console cannot read as the shell would (an open
  // quote, a form only the shell can place, text the shell would expand) is
  // refused at RunP with the reason. Set Indirect first.
  void SetCommand(const QString& sValue);
  quint32 ExitCode() const { return iExitCode; }
  // The signal that ended the child by itself (a crash, a broken pipe, a
  // kill from outside); 0 when it exited or the task ended it.
  int ExitSignal() const { return iExitSignal; }
  // How the run ended, for the user: "Exitcode 3", or the signal with its
  // name (translated).
  QString sExitTextF() const;
  bool Indirect() const { return fIndirect; }
  void SetIndirect(bool f) { fIndirect = f; }
  bool IndirectError() const { return fIndirectError; }
  // The watchdog's load value, 0 without a watchdog.
  quint8 CpuLoad() const;

  // Stores the five callbacks for the next runs; any may be empty.
  void PrepareP(TProcConsole xStart, TProcConsole xEnd, TProcConsole xProgress, TProcConsoleOutput xOnOutput,
                TProcConsoleOutput xOnError);
  // Opens the redirect files (a ">" file is emptied even when the run prints
  // nothing) and starts the run; the EProcess of a refused line, a redirect
  // file that cannot be opened or a failed start passes out, and the task
  // stays as it was.
  void RunP();
  // Ends the run: a child that still runs is ended with iExitCode.
  void KillP(int iExitCode);
  // Processes events until a started run is done.
  void WaitP();
  // Writes the text and a line feed, encoded by eEncIn, to the child's input.
  void PipeSendP(const QString& sData);
  // Writes the text as it is, encoded by eEncIn, to the child's input.
  void PipeWriteP(const QString& sData);
  // While paused the output stays in the pipe (the child waits when it is
  // full, as in a terminal that is not read); the run's end still reads all.
  void SetReadPaused(bool f);
  bool ReadPaused() const { return fReadPaused; }
  // Elapsed time against xTimeGuess (or xTimeoutTotal), 0..100.
  quint8 bProgressF() const;
  // The parameters after sName up to the next one that begins with "-".
  QString sParamByNameF(const QString& sName) const;
  // "[context] command", at most 88 characters.
  QString sInfoF() const;
  // How the last run ended: "kill", or the watchdog's final state
  // ("Timeout", "IdleTimeout", "Succeed", "Error").
  const QString& EndState() const { return sEndState; }

  QString sClassInfoF() const;
  QString sCompInfoF() const;
  QString sNameFullF() const;
  void LogECP(const QString& sPre2) const;
  bool fIterateComponentOkF(const std::function<bool(QObject*)>& xFuncStopOnTrue);

  QTimer* tmPipe;
  quint32 iExitCode = 0;
  int iExitSignal = 0;
  bool fIndirect = false;
  bool fIndirectError = false;  // indirect mode: the error stream delivered text
  bool fStdOutToFile = false;   // the output stream goes into a file
  bool fErrOutToFile = false;   // the error stream goes into a file
  QString sCommandIndirect;
  QString sFileErr, sFileOut;  // redirect files; with "2>&1" both name the one file
  QString sCommandError;       // not empty: the line is refused with this text
  int iTag = 0;
  QString sContext;
  TDateTime xTimeStart = 0;
  TDateTime xTimeDuration = 0;
  TDateTime xTimeGuess;
  TDateTime xTimeoutTotal;
  TDateTime xTimeoutIdle;
  quint8 bIdleLevelPc = 5;
  int iStatusIntervalMs = 0;
  TConsoleEnc eEncOut = ceAnsi;
  TConsoleEnc eEncIn = ceAnsi;
  TKqPidWatch* xWatch = nullptr;  // not owned: it frees itself
  TProcess* xPo;                  // owned
  TConsoleTaskState eConsoleTaskState = ctsNew;
  TProcConsole xStart, xEnd, xProgress;
  TProcConsoleOutput xOnOutput, xOnError;
  bool fFreeOnDone = false;  // the task frees itself after its end callback

 private:
  // One output stream of the child on its way to a callback and a file.
  struct TPipeRead {
    bool fErr;
    QByteArray xCarry;  // the start of a character the last read split
    QByteArray xBuf;    // read buffer, kept between passes
  };
  void WatchStateP(TKqPidWatch* x);
  void PipePollP();
  qint64 iPassF(bool fDrain);
  qint64 iStreamReadF(TPipeRead& xRd, bool fDrain);
  void TextP(TPipeRead& xRd, const QString& sText);
  // One file a redirect names; every one of them is created (emptied) at
  // the start, as the shell does, also when a later redirect takes its stream.
  struct TRedirFile {
    QString sName;
    bool fAppend = false;
    int iFd = -1;  // open from the start of the run until the child has it
  };
  void WritersOpenP();
  void WritersFreeP();
  void DoneP(int iCode);

  TPipeRead xRdErr{true, {}, {}}, xRdOut{false, {}, {}};
  QString sEndState;
  bool fReadPaused = false;
  std::vector<TRedirFile> xRedir;
  // Where the output and the error stream go: an index into xRedir, or
  // below 0 the task's own stream (-1 output, -2 error).
  int aiTarget[2] = {-1, -2};
};

// Why the console cannot run a direct line (one without "!C ") as sh would:
// an open quote, a syntax error to sh, operators or a comment, a redirect
// only the shell places, text the shell replaces; each names what it found.
// Empty when the console reads the line as sh does. iHomeAt is where a "~"
// stands that the caller reads as the home folder itself; without
// fRedirects the caller places no redirect at all (a command of the console's
// own), and the first one is refused as well. Where the reason is text that
// only the shell reads (the advice: start the line with "!C "), sShellText
// gets that text.
QString sDirectLineRefusalF(const QString& sLine, qsizetype iHomeAt = -1, bool fRedirects = true,
                            QString* sShellText = nullptr);

enum TMsDosCmd {
  mdcAssoc,
  mdcAttrib,
  mdcBreak,
  mdcBootcfg,
  mdcCacls,
  mdcCall,
  mdcCd,
  mdcChcp,
  mdcChdir,
  mdcChkdsk,
  mdcChkntfs,
  mdcCls,
  mdcCmd,
  mdcColor,
  mdcComp,
  mdcCompact,
  mdcConvert,
  mdcCopy,
  mdcDate,
  mdcDel,
  mdcDir,
  mdcDiskpart,
  mdcDoskey,
  mdcDriverquery,
  mdcEcho,
  mdcEndlocal,
  mdcErase,
  mdcExit,
  mdcFc,
  mdcFind,
  mdcFindstr,
  mdcFor,
  mdcFormat,
  mdcFsutil,
  mdcFtype,
  mdcGoto,
  mdcGpresult,
  mdcGraftabl,
  mdcHelp,
  mdcIcacls,
  mdcIf,
  mdcLabel,
  mdcMd,
  mdcMkdir,
  mdcMklink,
  mdcMode,
  mdcMore,
  mdcMove,
  mdcOpenfiles,
  mdcPath,
  mdcPause,
  mdcPopd,
  mdcPrint,
  mdcPrompt,
  mdcPushd,
  mdcRd,
  mdcRecover,
  mdcRem,
  mdcRen,
  mdcRename,
  mdcReplace,
  mdcRmdir,
  mdcRobocopy,
  mdcSet,
  mdcSetlocal,
  mdcSc,
  mdcSchtasks,
  mdcShift,
  mdcShutdown,
  mdcSort,
  mdcStart,
  mdcSubst,
  mdcSysteminfo,
  mdcTasklist,
  mdcTaskkill,
  mdcTime,
  mdcTitle,
  mdcTree,
  mdcType,
  mdcVer,
  mdcVerify,
  mdcVol,
  mdcXcopy,
  mdcWmic
};

class TMsDosInfo {
 public:
  // The first word of sCmd, lower case, in the table.
  static bool fDosCmdF(const QString& sCmd, TMsDosCmd& eMdc);
  static bool fIsDosCmdF(const QString& sCmd);
  // The translated description of the command word; empty when it has none.
  static QString sDosCmdDescF(const QString& sCmd);
  static QString sMsDosCmdDescF(TMsDosCmd eMdc);
};
