#include "KqConsoleWrap.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "KqCmdLine.h"
#include "KqCmdRedirects.h"
#include "KqComponent.h"
#include "KqConsole.h"
#include "KqFormat.h"
#include "KqStrings.h"
#include "RedirectTarget.h"

namespace {

constexpr qint64 iReadMax = 1 << 20;  // bytes per stream and pass: all that is there, up to 1 MiB
constexpr int iPollIdleMs = 500;      // poll interval while the child is silent
constexpr int iPollFlowMs = 20;       // poll again this soon while output flows or reading waits
constexpr int iDrainPassMax = 10000;

constexpr qsizetype iDecodePiece = 32 * 1024;  // bytes decoded and handed on at a time

// The length of the bytes that hold whole characters; the rest begins a
// character the next read completes.
qsizetype iWholeCharsF(QByteArrayView x, TConsoleEnc e) {
  const qsizetype n = x.size();
  if (e == ceWide) return n & ~qsizetype(1);
  for (qsizetype i = n - 1; i >= 0 && i >= n - 4; --i) {
    const auto c = static_cast<uchar>(x[i]);
    if ((c & 0xC0) == 0x80) continue;
    const qsizetype iLen = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return n - i < iLen ? i : n;
  }
  return n;
}

// Invalid bytes become replacement characters; zero characters are left out.
QString sDecodeF(QByteArrayView x, TConsoleEnc e) {
  QString s;
  if (e == ceWide) {
    QByteArray xEven = x.toByteArray();
    if (xEven.size() % 2 != 0) xEven.append('\0');  // an odd last byte: a code unit with a zero high byte
    s = QString::fromUtf16(reinterpret_cast<const char16_t*>(xEven.constData()), xEven.size() / 2);
  } else {
    // The locale's 8-bit encoding is UTF-8 here.
    s = QString::fromUtf8(x);
  }
  s.remove(QChar(0));
  return s;
}

QByteArray xEncodeF(const QString& s, TConsoleEnc e) {
  if (e == ceWide)
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);  // host order is little-endian
  return s.toUtf8();
}

}  // namespace

TConsoleTask::TConsoleTask(QObject* AOwner)
    : QObject(AOwner),
      tmPipe(new QTimer(this)),
      xTimeGuess(dSecondsToDtF(60)),
      xTimeoutTotal(dSecondsToDtF(60)),
      xTimeoutIdle(dSecondsToDtF(60)),
      xPo(new TProcess(this)) {
  tmPipe->setInterval(iPollIdleMs);
  connect(tmPipe, &QTimer::timeout, this, &TConsoleTask::PipePollP);
  xPo->SetOptions({poUsePipes});
}

TConsoleTask::~TConsoleTask() {
  tmPipe->stop();
  if (eConsoleTaskState == ctsRunning) {
    try {
      KillP(1);
    } catch (...) {
      LogECP(QStringLiteral("free"));
    }
  }
}

void TConsoleTask::SetCommand(const QString& sValue) {
  sFileErr.clear();
  sFileOut.clear();
  sCommandError.clear();
  xRedir.clear();
  aiTarget[0] = -1;
  aiTarget[1] = -2;
  QString sCmd = sCommandLineTrimmedF(sValue);
  if (fIndirect) {
    // The shell's line: passed whole, its quoting, variables and redirects
    // are the shell's own.
    sCommandIndirect = sCmd;
    xPo->SetCommandLine(QString());
    xPo->SetExecutable(QStringLiteral("/bin/sh"));
    xPo->SetParameters({QStringLiteral("-c"), sCmd});
    eEncOut = ceUtf8;
    eEncIn = ceAnsi;
    fStdOutToFile = fErrOutToFile = false;
    return;
  }
  // A direct line is read by the console alone; what it would read other
  // than the shell is refused with the reason.
  const TCmdRedirects xR(sCmd);
  sCommandError = sDirectLineRefusalF(sCmd);
  if (sCommandError.isEmpty() && xR.fAnyF()) {
    // Applied from left to right as the shell does: "> f 2>&1" sends both
    // streams into f, "2>&1 > f" only the output. Every file named is
    // opened by itself, as the shell opens it.
    for (const TCmdRedirect& x : xR.xList) {
      int& iTarget = aiTarget[x.iFd - 1];
      if (x.iDupFd) {
        iTarget = aiTarget[x.iDupFd - 1];
      } else {
        xRedir.push_back({x.sFile, x.fAppend, -1});
        iTarget = int(xRedir.size()) - 1;
      }
    }
    sCmd = xR.sCommand;
  }
  if (aiTarget[0] >= 0) sFileOut = xRedir[size_t(aiTarget[0])].sName;
  if (aiTarget[1] >= 0) sFileErr = xRedir[size_t(aiTarget[1])].sName;
  fStdOutToFile = !sFileOut.isEmpty();
  fErrOutToFile = !sFileErr.isEmpty();
  xPo->SetCommandLine(sCmd);
}

QString sDirectLineRefusalF(const QString& sLine, qsizetype iHomeAt, bool fRedirects, QString* sShellText) {
  const TCmdLine xQ(sLine);
  const TCmdRedirects xR(sLine);
  auto sShellReadsF = [&](qsizetype i) {
    if (sShellText) *sShellText = xQ.sShellOnlyTextF(i);
    return sFormatSafeF(sTranslateF(QStringLiteral("Nur die Shell kann [%s] lesen: die Zeile mit \"!C \" beginnen.")),
                        {xQ.sShellOnlyTextF(i)});
  };
  if (xQ.fOpenQuoteF())
    return sFormatSafeF(sTranslateF(QStringLiteral("Anführungszeichen nicht geschlossen: %s")), {sShortenF(sLine, 400)});
  if (!xR.sSyntax.isEmpty() && xR.fSyntaxAtEnd)
    return sFormatSafeF(sTranslateF(QStringLiteral("Syntaxfehler der Shell: nach [%s] fehlt die Datei.")), {xR.sSyntax});
  if (!xR.sSyntax.isEmpty())
    return sFormatSafeF(
        sTranslateF(QStringLiteral("Syntaxfehler der Shell: nach [%s] steht keine Datei, sondern eine weitere Umleitung.")),
        {xR.sSyntax});
  // Operators, a comment, a command substitution: the tool would get them
  // as words, and only the shell places redirects around them.
  if (const qsizetype i = xQ.iShellOnlyPosF(TCmdLine::soCommands); i >= 0) return sShellReadsF(i);
  if (!xR.sEmptyTarget.isEmpty())
    return sFormatSafeF(
        sTranslateF(QStringLiteral("Die Umleitung [%s] nennt keine Datei, der Name ist leer: auch die Shell scheitert daran.")),
        {xR.sEmptyTarget});
  QString sRedirect = xR.sUnsupported;
  if (sRedirect.isEmpty() && !fRedirects && !xR.xList.isEmpty())
    sRedirect = sLine.mid(xR.xList.first().iPos, xR.xList.first().iEnd - xR.xList.first().iPos).trimmed();
  if (!sRedirect.isEmpty() && sShellText) *sShellText = sRedirect;
  if (!sRedirect.isEmpty())
    return sFormatSafeF(
        sTranslateF(QStringLiteral("Die Umleitung [%s] kann nur die Shell ausführen: die Zeile mit \"!C \" beginnen.")),
        {sRedirect});
  for (qsizetype i = 0; i < sLine.size(); ++i)
    if (i != iHomeAt && xQ.eShellOnlyAtF(i) == TCmdLine::soExpansion) return sShellReadsF(i);
  return QString();
}

quint8 TConsoleTask::CpuLoad() const {
  return xWatch ? static_cast<quint8>(xWatch->iCpuLoadPc) : 0;
}

void TConsoleTask::PrepareP(TProcConsole xStartNew, TProcConsole xEndNew, TProcConsole xProgressNew,
                            TProcConsoleOutput xOnOutputNew, TProcConsoleOutput xOnErrorNew) {
  LogP(sFormatSafeF(QStringLiteral("cmd prepare [%s]"), {sInfoF()}), ltDebug);
  xStart = std::move(xStartNew);
  xEnd = std::move(xEndNew);
  xProgress = std::move(xProgressNew);
  xOnOutput = std::move(xOnOutputNew);
  xOnError = std::move(xOnErrorNew);
}

void TConsoleTask::RunP() {
  if (xPo->Running()) {
    LogP(sFormatSafeF(QStringLiteral("process [%s] is active already"), {sInfoF()}), ltInfo);
    return;
  }
  if (!sCommandError.isEmpty()) throw EProcess(sCommandError);
  WritersFreeP();
  xRdErr.xCarry.clear();
  xRdOut.xCarry.clear();
  xTimeStart = Now();
  xTimeDuration = 0;
  fIndirectError = false;
  WritersOpenP();
  // The child writes its redirect files itself, as it would under a shell:
  // the file grows while the run goes, and a slow reader of a FIFO holds up
  // the child, never the window.
  auto iToF = [this](int iTarget) {
    return iTarget >= 0 ? xRedir[size_t(iTarget)].iFd : iTarget == -1 ? TProcess::tsOutPipe : TProcess::tsErrPipe;
  };
  xPo->SetStreamTargets(iToF(aiTarget[0]), iToF(aiTarget[1]));
  try {
    xPo->Execute();
  } catch (...) {
    WritersFreeP();
    throw;
  }
  WritersFreeP();
  // Pipes that hold a whole read share: a fast child is not held up between two polls.
  for (TInputPipeStream* xS : {xPo->Output(), xPo->Stderr()})
    if (xS) fcntl(xS->Handle(), F_SETPIPE_SZ, static_cast<int>(iReadMax));

  eConsoleTaskState = ctsRunning;
  sEndState = QStringLiteral("kill");
  LogP(sFormatSafeF(QStringLiteral("cmd start [%s]"), {sInfoF()}), ltInfo);
  if (xStart) xStart(this);
  if (eConsoleTaskState != ctsRunning) return;  // the start callback ended the run
  fReadPaused = false;
  tmPipe->setInterval(iPollIdleMs);
  tmPipe->start();
  TKqPidWatch* x = TKqPidWatch::xWatchF(
      TPidWatchData::Create(sContext, xPo->ProcessID(), static_cast<quint32>(std::max(iStatusIntervalMs, 0)),
                            xTimeoutTotal, xTimeoutIdle, bIdleLevelPc),
      [this](TKqPidWatch* w) { WatchStateP(w); });
  xWatch = x->fInFree ? nullptr : x;
}

void TConsoleTask::WatchStateP(TKqPidWatch* x) {
  if (eConsoleTaskState != ctsRunning) return;
  xWatch = x;
  xTimeDuration = Now() - xTimeStart;
  if (fPidWatchFinalF(x->ePidWatchState)) {
    sEndState = QString::fromLatin1(asPidWatchState[x->ePidWatchState]);
    xWatch = nullptr;  // it frees itself
    DoneP(1);
  } else if (xProgress) {
    xProgress(this);
  }
}

void TConsoleTask::KillP(int iExitCodeKill) {
  if (xWatch && !xWatch->fInFree) {
    try {
      xWatch->WatchKillP();
    } catch (...) {
      LogExceptionP(QStringLiteral("watch free"), ltError);
    }
  }
  xWatch = nullptr;
  DoneP(iExitCodeKill);
}

void TConsoleTask::WaitP() {
  while (eConsoleTaskState == ctsRunning) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TConsoleTask::PipeSendP(const QString& sData) {
  PipeWriteP(sData + u'\n');
}

void TConsoleTask::PipeWriteP(const QString& sData) {
  const QByteArray x = xEncodeF(sData, eEncIn);
  if (!xPo->Input() || xPo->Input()->Write(x.constData(), x.size()) != x.size())
    LogP(sFormatSafeF(QStringLiteral("pipe send failed [%s]"), {sInfoF()}), ltWarning);
  // Typed input is a sign of life: a run waiting for it is not idle.
  if (xWatch) xWatch->ActivityP();
}

quint8 TConsoleTask::bProgressF() const {
  const TDateTime xRef = xTimeGuess != 0 ? xTimeGuess : xTimeoutTotal;
  if (xRef == 0) return 0;
  return static_cast<quint8>(std::lround(std::clamp((Now() - xTimeStart) * 100 / xRef, 0.0, 100.0)));
}

QString TConsoleTask::sParamByNameF(const QString& sName) const {
  QStringList x;
  bool fFound = false;
  for (const QString& s : xPo->Parameters()) {
    if (fFound) {
      if (s.startsWith(u'-')) break;
      x << s;
    } else {
      fFound = s.compare(sName, Qt::CaseInsensitive) == 0;
    }
  }
  return x.join(u' ').trimmed();
}

QString TConsoleTask::sInfoF() const {
  const QString sCmd = fIndirect ? QStringLiteral("[I]") + sCommandIndirect : xPo->sCommandLineF();
  return sShortenF(u'[' + sContext + QStringLiteral("] ") + sCmd, 88);
}

void TConsoleTask::PipePollP() {
  tmPipe->stop();
  bool fFlow = fReadPaused, fFull = false;
  if (fReadPaused) {
    // The child waits on a full pipe, as in a terminal that is not read: it
    // is busy, not idle.
    if (xWatch) xWatch->ActivityP();
  } else {
    try {
      const qint64 iRead = iPassF(false);
      fFlow = iRead > 0;
      fFull = iRead >= iReadMax;
    } catch (...) {
      LogExceptionP(QStringLiteral("pipe"), ltError);
    }
  }
  // A pass that took a whole share leaves more behind: the next one follows at once.
  tmPipe->setInterval(fFull ? 0 : fFlow ? iPollFlowMs : iPollIdleMs);
  if (eConsoleTaskState == ctsRunning) tmPipe->start();
}

void TConsoleTask::SetReadPaused(bool f) {
  if (fReadPaused == f) return;
  fReadPaused = f;
  // Reading again at once: the child may be waiting.
  if (!f && eConsoleTaskState == ctsRunning && tmPipe->isActive()) tmPipe->start(0);
}

qint64 TConsoleTask::iPassF(bool fDrain) {
  return iStreamReadF(xRdErr, fDrain) + iStreamReadF(xRdOut, fDrain);
}

qint64 TConsoleTask::iStreamReadF(TPipeRead& xRd, bool fDrain) {
  TInputPipeStream* xS = xRd.fErr ? xPo->Stderr() : xPo->Output();
  if (!xS) return 0;
  // The buffer is kept from pass to pass: no fresh memory for every megabyte.
  QByteArray x;
  x.swap(xRd.xBuf);
  x.truncate(0);
  if (x.capacity() < iReadMax + 4) x.reserve(iReadMax + 4);
  x.append(xRd.xCarry);
  qint64 iRead = 0;
  // Reads until the pipe is empty or the pass has its share.
  for (qint64 iAvail = xS->NumBytesAvailable(); iAvail > 0 && iRead < iReadMax; iAvail = xS->NumBytesAvailable()) {
    const qsizetype iOld = x.size();
    x.resize(iOld + static_cast<qsizetype>(std::min<qint64>(iAvail, iReadMax - iRead)));
    const qint64 i = std::max<qint64>(xS->Read(x.data() + iOld, x.size() - iOld), 0);
    x.resize(iOld + static_cast<qsizetype>(i));
    if (i == 0) break;
    iRead += i;
  }
  // The last read of a run also passes on a split character at the end, as
  // replacement characters.
  const bool fFlush = fDrain && iRead == 0;
  if (iRead > 0 || fFlush) {
    const qsizetype iWhole = fFlush ? x.size() : iWholeCharsF(x, eEncOut);
    xRd.xCarry = x.mid(iWhole);
    if (iRead > 0) {
      if (xRd.fErr && fIndirect) fIndirectError = true;
      if (xWatch) xWatch->ActivityP();
    }
    // Handed on in pieces of whole characters, each small enough to reuse memory.
    for (qsizetype iPos = 0; iPos < iWhole;) {
      qsizetype iEnd = std::min(iWhole, iPos + iDecodePiece);
      if (iEnd < iWhole) iEnd = iPos + iWholeCharsF(QByteArrayView(x).sliced(iPos, iEnd - iPos), eEncOut);
      const QString s = sDecodeF(QByteArrayView(x).sliced(iPos, iEnd - iPos), eEncOut);
      if (!s.isEmpty()) TextP(xRd, s);
      iPos = iEnd;
    }
  }
  if (xRd.xBuf.isEmpty()) xRd.xBuf.swap(x);  // a callback that ended the run read on its own
  return iRead;
}

void TConsoleTask::TextP(TPipeRead& xRd, const QString& sText) {
  const TProcConsoleOutput& xOn = xRd.fErr ? xOnError : xOnOutput;
  if (xOn) xOn(this, sText);
}

void TConsoleTask::WritersOpenP() {
  // Relative names count from the child's working folder, as in a shell.
  const QString sBase = xPo->CurrentDirectory().isEmpty() ? QDir::currentPath() : xPo->CurrentDirectory();
  for (TRedirFile& x : xRedir) {
    const QString sPath = sShellPathF(sBase, x.sName);
    // A relative name that reaches the program's own descriptors: only a
    // shell has streams of its own to give there.
    if (TCmdRedirects::iOwnStreamF(sPath) != 0) {
      WritersFreeP();
      throw EProcess(sFormatSafeF(
          sTranslateF(QStringLiteral("Die Umleitung [%s] kann nur die Shell ausführen: die Zeile mit \"!C \" beginnen.")),
          {x.sName}));
    }
    std::string sReason;
    x.iFd = posixplat::openRedirectTarget(QFile::encodeName(sPath).toStdString(), x.fAppend, sReason);
    if (x.iFd >= 0) continue;
    const QString sWhy = QString::fromLocal8Bit(sReason.c_str());
    LogP(sFormatSafeF(QStringLiteral("console redirect [%s] failed: %s"), {sPath, sWhy}), ltError);
    WritersFreeP();
    throw EProcess(sFormatSafeF(sTranslateF(QStringLiteral("Datei [%s] kann nicht geschrieben werden: %s")),
                                {x.sName, sWhy}));
  }
}

void TConsoleTask::WritersFreeP() {
  // The child holds its own descriptors of the files.
  for (TRedirFile& x : xRedir) {
    if (x.iFd >= 0) ::close(x.iFd);
    x.iFd = -1;
  }
}

void TConsoleTask::DoneP(int iCode) {
  if (eConsoleTaskState != ctsRunning) return;
  eConsoleTaskState = ctsDone;
  iExitSignal = 0;
  if (xPo->Running()) {
    xPo->Terminate(iCode);
    iExitCode = static_cast<quint32>(iCode);
  } else {
    iExitCode = xPo->ExitCode();
    iExitSignal = xPo->ExitSignal();
  }
  xTimeDuration = Now() - xTimeStart;
  // "Succeed" is the watchdog's word for "the process ended": the status tells.
  QString sSignal;
  if (iExitSignal != 0)
    sSignal = sFormatSafeF(QStringLiteral(" signal=%d (%s)"),
                           {iExitSignal, QString::fromLocal8Bit(strsignal(iExitSignal))});
  LogP(sFormatSafeF(QStringLiteral("cmd %s [%s] with [%s],state=%d%s (%s)"),
                    {iExitCode == 0 ? QStringLiteral("done") : QStringLiteral("failed"), sInfoF(), sEndState,
                     iExitCode, sSignal, sDurationF(xTimeDuration)}),
       ltInfo);
  // Everything the child wrote reaches the callbacks before the end.
  try {
    for (int i = 0; i < iDrainPassMax && iPassF(true) > 0; ++i) {
    }
  } catch (...) {
    LogExceptionP(QStringLiteral("pipe"), ltError);
  }
  tmPipe->stop();
  if (xEnd) xEnd(this);
  if (fFreeOnDone) deleteLater();
}

QString TConsoleTask::sExitTextF() const {
  if (iExitSignal != 0)
    return sFormatSafeF(sTranslateF(QStringLiteral("Beendet durch Signal %d (%s)")),
                        {iExitSignal, QString::fromLocal8Bit(strsignal(iExitSignal))});
  QString s = sFormatSafeF(sTranslateF(QStringLiteral("Exitcode %d")), {iExitCode});
  // A shell reports a command that a signal ended as 128 + the signal.
  if (fIndirect && iExitCode > 128 && iExitCode < 128 + 65)
    s += sFormatSafeF(QStringLiteral(" (%s)"), {QString::fromLocal8Bit(strsignal(int(iExitCode) - 128))});
  return s;
}

QString TConsoleTask::sClassInfoF() const {
  return ::sClassInfoF(this);
}
QString TConsoleTask::sCompInfoF() const {
  return ::sCompInfoF(this);
}
QString TConsoleTask::sNameFullF() const {
  return ::sNameFullF(this);
}
void TConsoleTask::LogECP(const QString& sPre2) const {
  ::LogECP(this, sPre2);
}
bool TConsoleTask::fIterateComponentOkF(const std::function<bool(QObject*)>& xFuncStopOnTrue) {
  return ::fIterateComponentOkF(this, xFuncStopOnTrue);
}

namespace {

const std::array<const char*, 84> asMsDosCmd = {
    "assoc",      "attrib",   "break",    "bootcfg", "cacls",    "call",     "cd",       "chcp",
    "chdir",      "chkdsk",   "chkntfs",  "cls",     "cmd",      "color",    "comp",     "compact",
    "convert",    "copy",     "date",     "del",     "dir",      "diskpart", "doskey",   "driverquery",
    "echo",       "endlocal", "erase",    "exit",    "fc",       "find",     "findstr",  "for",
    "format",     "fsutil",   "ftype",    "goto",    "gpresult", "graftabl", "help",     "icacls",
    "if",         "label",    "md",       "mkdir",   "mklink",   "mode",     "more",     "move",
    "openfiles",  "path",     "pause",    "popd",    "print",    "prompt",   "pushd",    "rd",
    "recover",    "rem",      "ren",      "rename",  "replace",  "rmdir",    "robocopy", "set",
    "setlocal",   "sc",       "schtasks", "shift",   "shutdown", "sort",     "start",    "subst",
    "systeminfo", "tasklist", "taskkill", "time",    "title",    "tree",     "type",     "ver",
    "verify",     "vol",      "xcopy",    "wmic"};

const std::array<std::pair<TMsDosCmd, const char*>, 22> axMsDosDesc = {{
    {mdcCd, "Wechselt das aktuelle Verzeichnis"},
    {mdcCopy, "Kopiert eine oder mehrere Dateien"},
    {mdcDate, "Gibt das aktuelle Datum zurück"},
    {mdcDel, "Löscht eine oder mehrere Dateien"},
    {mdcEcho, "Gibt einen Text aus"},
    {mdcFc, "Vergleicht Dateien"},
    {mdcFind, "Sucht nach Text in einer Datei"},
    {mdcFindstr, "Sucht per RegEx in einer Datei"},
    {mdcMd, "Erstellt ein Verzeichnis"},
    {mdcMkdir, "Erstellt ein Verzeichnis"},
    {mdcMove, "Verschiebt Dateien"},
    {mdcPause, "Wartet auf eine Eingabe"},
    {mdcRd, "Entfernt ein Verzeichnis"},
    {mdcRem, "Kommentarzeile"},
    {mdcRename, "Benennt Dateien um"},
    {mdcReplace, "Ersetzt Dateien"},
    {mdcRmdir, "Entfernt Verzeichnisse"},
    {mdcRobocopy, "Kopiert mehrfach Dateien"},
    {mdcSet, "Setzt eine Variable"},
    {mdcTime, "Gibt die aktuelle Zeit aus"},
    {mdcType, "Gibt eine Textdatei aus"},
    {mdcXcopy, "Kopiert mehrfach Dateien"},
}};

}  // namespace

bool TMsDosInfo::fDosCmdF(const QString& sCmd, TMsDosCmd& eMdc) {
  const qsizetype iBlank = sCmd.indexOf(u' ');
  const QString sWord = (iBlank < 0 ? sCmd : sCmd.left(iBlank)).toLower();
  for (size_t i = 0; i < asMsDosCmd.size(); ++i) {
    if (sWord == QLatin1String(asMsDosCmd[i])) {
      eMdc = static_cast<TMsDosCmd>(i);
      return true;
    }
  }
  return false;
}

bool TMsDosInfo::fIsDosCmdF(const QString& sCmd) {
  TMsDosCmd e;
  return fDosCmdF(sCmd, e);
}

QString TMsDosInfo::sDosCmdDescF(const QString& sCmd) {
  TMsDosCmd e;
  return fDosCmdF(sCmd, e) ? sMsDosCmdDescF(e) : QString();
}

// Translated on every call, so that the text follows a switch of language.
QString TMsDosInfo::sMsDosCmdDescF(TMsDosCmd eMdc) {
  for (const auto& [e, s] : axMsDosDesc)
    if (e == eMdc) return sTranslateF(QString::fromUtf8(s));
  return QString();
}
