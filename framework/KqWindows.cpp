/*
 * Opens files, links and folders through the desktop and turns failed system calls into exceptions
 * or log lines. ShellExecuteP picks a way to open its target, reduces the outcome to a numeric
 * code and passes it to ShellApiCheckP, where a code up to 32 becomes a translated EOwnNonFatal.
 * The errno helpers must be called straight after the failed call, before anything else can change
 * errno. The version functions split the application's version text into four 16-bit parts.
 */
#include "KqWindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <cerrno>
#include <cstring>

#include "KqConsole.h"
#include "KqStrings.h"

namespace {

// Codes of the shell's "open" as ShellApiCheckP reads them.
constexpr int iShellOk = 42, iShellFileNotFound = 2, iShellPathNotFound = 3, iShellAccessDenied = 5,
              iShellNoAssoc = 31, iShellUnknown = 1;

QString sQuoted(const QString& s) {
  return u'"' + s + u'"';
}

QString sLastErrorF(int iErr) {
  return QStringLiteral("%1: %2").arg(iErr).arg(QString::fromLocal8Bit(std::strerror(iErr)));
}

// Opens with the desktop's opener ("xdg-open"); its exit codes: 0 done,
// 2 file missing, 3 no opener tool, 4 no program for the file.
int iDesktopOpenF(const QString& sTarget) {
  auto* xP = new QProcess;
  xP->setProgram(QStringLiteral("xdg-open"));
  xP->setArguments({sTarget});
  xP->setStandardOutputFile(QProcess::nullDevice());
  xP->setStandardErrorFile(QProcess::nullDevice());
  xP->start();
  // A missing opener tool shows up here as a failed start and is reported like a file without a
  // program.
  if (!xP->waitForStarted(5000)) {
    delete xP;
    return iShellNoAssoc;
  }
  if (!xP->waitForFinished(10000)) {
    // still busy: the opener runs the program itself; let it go on
    QObject::connect(xP, &QProcess::finished, xP, &QObject::deleteLater);
    return iShellOk;
  }
  const int iExit = xP->exitStatus() == QProcess::NormalExit ? xP->exitCode() : -1;
  delete xP;
  switch (iExit) {
    case 0:
      return iShellOk;
    case 2:
      return iShellFileNotFound;
    case 3:
    case 4:
      return iShellNoAssoc;
    default:
      return iShellUnknown;
  }
}

bool fIsUrlF(const QString& s) {
  return s.contains(QStringLiteral("://")) || s.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive);
}

}  // namespace

void TKqWindows::ShellExecuteP(const QString& sExeOrLink, const QString& sParam, const QString& sDir) {
  int iRes;
  if (fIsUrlF(sExeOrLink)) {
    iRes = iDesktopOpenF(sExeOrLink);
  } else {
    // A relative name is taken from sDir: "a.txt" with "/data" gives "/data/a.txt". With an
    // absolute name or an empty sDir, the name stays as it is.
    const QString sPath =
        QDir::isRelativePath(sExeOrLink) && !sDir.isEmpty() ? QDir(sDir).filePath(sExeOrLink) : sExeOrLink;
    const QFileInfo xFi(sPath);
    // For a missing target, the parent directory tells a missing file (2) from a missing directory
    // (3). Only an executable file gets sParam and sDir; documents and directories go to the
    // desktop opener without them.
    if (!xFi.exists())
      iRes = QFileInfo(xFi.absolutePath()).isDir() ? iShellFileNotFound : iShellPathNotFound;
    else if (!xFi.isReadable())
      iRes = iShellAccessDenied;
    else if (xFi.isFile() && xFi.isExecutable())
      iRes = QProcess::startDetached(xFi.absoluteFilePath(), QProcess::splitCommand(sParam), sDir)
                 ? iShellOk
                 : iShellUnknown;
    else
      iRes = iDesktopOpenF(xFi.absoluteFilePath());
  }
  ShellApiCheckP(iRes, sExeOrLink);
}

void TKqWindows::ShellApiCheckP(int iErr, const QString& sFn) {
  // Codes above 32 mean success, which is why iShellOk is 42; the rest, 0 and negative ones
  // included, end in the exception.
  if (iErr > 32) return;
  const qsizetype iSlash = sFn.lastIndexOf(u'/');
  const QString sDir = iSlash < 0 ? QString() : sFn.left(iSlash + 1);
  const QString sName = sFn.mid(iSlash + 1);
  // The dot is sought in the name alone, so "/a.b/readme" has no extension, while "x.tar.gz" gives
  // ".gz".
  const qsizetype iDot = sName.lastIndexOf(u'.');
  const QString sExt = iDot < 0 ? QString() : sName.mid(iDot);
  const QString sHint =
      sTranslateF(QStringLiteral(".\n\nEine Zuordnung kann über den Windows Explorer hergestellt werden.\n"
                                 "Hinweise hierzu finden Sie in der Hilfe zum Windows Explorer"));
  // the German text of each code and what fills its "%s"
  enum class TArg { None, File, Dir, Name, ExtHint };
  struct TShellMsg {
    int iCode;
    const char* sDe;
    TArg eArg;
  };
  static constexpr TShellMsg axMsgs[] = {
      {0, "Speicher voll", TArg::None},
      {2, "Datei [%s] nicht gefunden.", TArg::File},
      {3, "Verzeichnis [%s] nicht gefunden", TArg::Dir},
      {5, "Keine Zugriffsberechtigung auf Datei [%s]", TArg::File},
      {8, "Zu wenig Speicher", TArg::None},
      {11, "Die Programmdatei ist fehlerhaft", TArg::None},
      {26, "Datei [%s] kann nicht mehrfach geöffnet werden.", TArg::Name},
      {27, "Die Zuordnung zum Dateityp %s ist unvollständig oder fehlerhaft", TArg::ExtHint},
      {28, "DDE zeitüberschreitung", TArg::None},
      {29, "DDE fehlgeschlagen", TArg::None},
      {30, "DDE belegt", TArg::None},
      {31, "Zu der Dateiendung [%s] ist kein Bearbeitungsprogramm zugeordnet", TArg::ExtHint},
      {32, "DLL nicht gefunden", TArg::None},
      {-1, "Unbekannter Fehler beim Ausführen von [%s]", TArg::File},
  };
  // The search stops before the last entry, so a code without a text of its own lands on it and x
  // always points to an entry: code 1 gives the "Unbekannter Fehler" text.
  const TShellMsg* x = std::find_if(std::begin(axMsgs), std::end(axMsgs) - 1,
                                    [&](const TShellMsg& m) { return m.iCode == iErr; });
  // Translated with its "%s" still in place, since the German source text is what gets looked up;
  // a text already filled in would not match.
  const QString sPattern = sTranslateF(QString::fromUtf8(x->sDe));
  QString sMsg;
  switch (x->eArg) {
    case TArg::None:
      sMsg = sPattern;
      break;
    case TArg::File:
      sMsg = sFormatSafeF(sPattern, {sQuoted(sFn)});
      break;
    case TArg::Dir:
      sMsg = sFormatSafeF(sPattern, {sQuoted(sDir)});
      break;
    case TArg::Name:
      sMsg = sFormatSafeF(sPattern, {sQuoted(sName)});
      break;
    case TArg::ExtHint:
      sMsg = sFormatSafeF(sPattern, {sQuoted(sExt)}) + sHint;
      break;
  }
  throw EOwnNonFatal(sTranslateF(QStringLiteral("Fehler beim Ausführen der externen Aktion:")) +
                     QStringLiteral("\n\n") + sMsg + sFormatSafeF(QStringLiteral(". (#%d)"), {iErr}));
}

void TKqWindows::FileManagerShowFileP(const QString& sFnOrPath) {
  const qsizetype iSlash = sFnOrPath.lastIndexOf(u'/');
  // "/a/b.txt" opens "/a/", a path ending in a slash opens itself, and a bare name opens the
  // current directory.
  const QString sDir = iSlash < 0 ? QStringLiteral(".") : sFnOrPath.left(iSlash + 1);
  QProcess::startDetached(QStringLiteral("xdg-open"), {sDir});
}

void TKqWindows::WinApiErrorCheckP(bool fErr) {
  const int iErr = errno;
  if (fErr) throw EOwnGeneral(QStringLiteral("API Error ") + sLastErrorF(iErr));
}

bool TKqWindows::fWinApiOkOrLogF(const QString& sContext, bool fOk) {
  const int iErr = errno;
  // Throws rather than returning false, so a caller that gets a result back gets true.
  if (!fOk)
    throw EOwnGeneral(
        sContext +
        QStringLiteral(":\nAPI Error [%1]: %2").arg(iErr).arg(QString::fromLocal8Bit(std::strerror(iErr))));
  return fOk;
}

int TKqWindows::iWinApiErrorLogF(int iNegIsError) {
  const int iErr = errno;
  if (iNegIsError < 0) LogP(QStringLiteral("API Error ") + sLastErrorF(iErr), ltError);
  return iNegIsError;
}

QString TKqWindows::sComputerNameF() {
  const QString s = QSysInfo::machineHostName();
  return s.isEmpty() ? QStringLiteral("?") : s.left(255);
}

bool TKqWindows::fVersionNumberGetF(uint16_t& whh, uint16_t& whl, uint16_t& wlh, uint16_t& wBuild) {
  const QStringList xParts = QCoreApplication::applicationVersion().split(u'.');
  uint16_t aw[4] = {0, 0, 0, 0};
  // Missing parts stay 0 and parts after the fourth are ignored: "2.5" gives 2, 5, 0, 0. An empty
  // or non-numeric part among the first four, or one above 65535, fails before the output
  // parameters are touched.
  for (qsizetype i = 0; i < xParts.size() && i < 4; ++i) {
    bool fOk = false;
    const uint iV = xParts.at(i).toUInt(&fOk);
    if (!fOk || iV > 0xFFFF) return false;
    aw[i] = static_cast<uint16_t>(iV);
  }
  whh = aw[0];
  whl = aw[1];
  wlh = aw[2];
  wBuild = aw[3];
  return true;
}

QString TKqWindows::sVersionNumberToStringF(uint16_t whh, uint16_t whl, uint16_t wlh) {
  return QStringLiteral("%1.%2.%3").arg(whh).arg(whl).arg(wlh);
}

QString TKqWindows::sVersionNumberAsStringF() {
  uint16_t a = 0, b = 0, c = 0, d = 0;
  if (!fVersionNumberGetF(a, b, c, d)) return QStringLiteral("NO VERSION");
  return sVersionNumberToStringF(a, b, c);
}
