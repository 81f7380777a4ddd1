#include "KqCmdRedirects.h"

#include <unistd.h>

#include <QDir>

#include "KqCmdLine.h"

int TCmdRedirects::iOwnStreamF(const QString& sPath) {
  if (!QDir::isAbsolutePath(sPath)) return 0;
  const QString s = QDir::cleanPath(sPath);
  const QString sOwnProc = QStringLiteral("/proc/%1/").arg(::getpid());
  for (const QString& sFd : {QStringLiteral("/dev/fd/"), QStringLiteral("/proc/self/fd/"), sOwnProc + QStringLiteral("fd/")}) {
    if (s == sFd + u'1') return 1;
    if (s == sFd + u'2') return 2;
  }
  if (s == QLatin1String("/dev/stdout")) return 1;
  if (s == QLatin1String("/dev/stderr")) return 2;
  // Any other descriptor or file of the process itself.
  for (const char* p : {"/dev/fd/", "/proc/self/", "/proc/thread-self/"})
    if ((s + u'/').startsWith(QLatin1String(p))) return -1;
  if ((s + u'/').startsWith(sOwnProc) || s == QLatin1String("/dev/stdin")) return -1;
  return 0;
}

TCmdRedirects::TCmdRedirects(const QString& sLine) {
  const TCmdLine xQ(sLine);
  const qsizetype n = sLine.size();
  auto fFreeF = [&](qsizetype i) { return i >= 0 && i < n && !xQ.fQuotedF(i); };
  auto fSpaceF = [&](qsizetype i) { return fFreeF(i) && TCmdLine::fBlankF(sLine[i]); };
  auto fWordStartF = [&](qsizetype i) { return i == 0 || fSpaceF(i - 1); };
  for (qsizetype i = 0; i < n; ++i) {
    if (!fFreeF(i)) continue;
    const QChar c = sLine[i];
    if (xQ.eShellOnlyAtF(i) == TCmdLine::soCommands) {
      // Several commands, or a command's output as text: only the shell
      // places their redirects. After "#" the rest is a comment to it.
      fCompound = true;
      if (c == u'#') break;
      continue;
    }
    if (c != u'>' && c != u'<') continue;
    // A descriptor is the digits of a word that end right at the operator.
    qsizetype iStart = i;
    while (iStart > 0 && fFreeF(iStart - 1) && sLine[iStart - 1].isDigit()) --iStart;
    if (!fWordStartF(iStart)) iStart = i;
    const QString sFd = sLine.mid(iStart, i - iStart);
    qsizetype j = i + 1;
    QString sOp(c);
    if (fFreeF(j) && (c == u'>' ? QStringLiteral(">|&") : QStringLiteral("<>&")).contains(sLine[j])) sOp += sLine[j++];
    if (sOp == QLatin1String("<<") && fFreeF(j) && sLine[j] == u'-') sOp += sLine[j++];
    while (fSpaceF(j)) ++j;
    const qsizetype iTarget = j;
    while (j < n && !(fFreeF(j) && (TCmdLine::fBlankF(sLine[j]) || TCmdLine::fOperatorF(sLine[j])))) ++j;
    const QString sTarget = sLine.mid(iTarget, j - iTarget);
    i = j - 1;
    // One digit right before another redirect is that redirect's descriptor
    // to sh, and a redirect has no target: "2>&1>f" is a syntax error.
    // So is a redirect whose target is another operator ("<<<", "> >f"),
    // and one at the line's end.
    const bool fOpNext = fFreeF(j) && (sLine[j] == u'>' || sLine[j] == u'<');
    if ((sTarget.size() == 1 && sTarget[0].isDigit() && fOpNext) || (sTarget.isEmpty() && fOpNext)) {
      if (sSyntax.isEmpty()) sSyntax = sLine.mid(iStart, j + 1 - iStart);
      continue;
    }
    if (sTarget.isEmpty() && j >= n) {
      if (sSyntax.isEmpty()) {
        sSyntax = sLine.mid(iStart, j - iStart).trimmed();
        fSyntaxAtEnd = true;
      }
      continue;
    }

    TCmdRedirect x;
    x.iPos = iStart;
    x.iEnd = j;
    x.iFd = sFd.isEmpty() ? (c == u'>' ? 1 : 0) : sFd.size() > 2 ? 99 : sFd.toInt();
    bool fOk = c == u'>' && (x.iFd == 1 || x.iFd == 2) && !sTarget.isEmpty();
    if (fOk && sOp == QLatin1String(">&")) {
      fOk = sTarget == QLatin1String("1") || sTarget == QLatin1String("2");
      x.iDupFd = sTarget.toInt();
    } else if (fOk) {
      // A name the shell would expand (variables, also inside double
      // quotes, patterns, "~") or read otherwise (a backslash the console
      // keeps) is the shell's.
      for (qsizetype k = iTarget; k < j && fOk; ++k) fOk = xQ.eShellOnlyAtF(k) == TCmdLine::soNone;
      x.fAppend = sOp == QLatin1String(">>");
      QString s = sTarget;
      x.sFile = sCommandLineWordCutF(s);
      if (fOk && x.sFile.isEmpty()) {
        if (sEmptyTarget.isEmpty()) sEmptyTarget = sLine.mid(iStart, j - iStart);
        continue;
      }
      // The run's own streams are the descriptors the shell hands on: the
      // pane, or where an earlier redirect sent them.
      const int iStream = iOwnStreamF(x.sFile);
      fOk = fOk && iStream >= 0;
      if (iStream > 0) {
        x.iDupFd = iStream;
        x.sFile.clear();
      }
    }
    if (fOk) xList.append(x);
    else if (sUnsupported.isEmpty()) sUnsupported = sLine.mid(iStart, j - iStart);
  }
  sCommand = sLine;
  for (auto it = xList.crbegin(); it != xList.crend(); ++it) sCommand.replace(it->iPos, it->iEnd - it->iPos, u' ');
  sCommand = sCommandLineTrimmedF(sCommand);
}
