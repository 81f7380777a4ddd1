#include "KqCmdRedirects.h"

#include "KqCmdLine.h"

TCmdRedirects::TCmdRedirects(const QString& sLine) {
  const TCmdLine xQ(sLine);
  const qsizetype n = sLine.size();
  auto fFreeF = [&](qsizetype i) { return i >= 0 && i < n && !xQ.fQuotedF(i); };
  auto fSpaceF = [&](qsizetype i) { return fFreeF(i) && TCmdLine::fBlankF(sLine[i]); };
  auto fWordStartF = [&](qsizetype i) { return i == 0 || fSpaceF(i - 1); };
  static const QString sOperators = QStringLiteral("<>|;&()");
  for (qsizetype i = 0; i < n; ++i) {
    if (!fFreeF(i)) continue;
    const QChar c = sLine[i];
    if (c == u'#' && fWordStartF(i)) {
      // The rest is a comment to the shell.
      fCompound = true;
      break;
    }
    if (QStringLiteral("`;|&()").contains(c) || (c == u'$' && i + 1 < n && QStringLiteral("({").contains(sLine[i + 1])) ||
        ((c == u'{' || c == u'}') && fWordStartF(i) && (i + 1 == n || fSpaceF(i + 1)))) {
      fCompound = true;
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
    while (j < n && !(fFreeF(j) && (TCmdLine::fBlankF(sLine[j]) || sOperators.contains(sLine[j])))) ++j;
    const QString sTarget = sLine.mid(iTarget, j - iTarget);
    i = j - 1;

    TCmdRedirect x;
    x.iPos = iStart;
    x.iEnd = j;
    x.iFd = sFd.isEmpty() ? (c == u'>' ? 1 : 0) : sFd.size() > 2 ? 99 : sFd.toInt();
    bool fOk = c == u'>' && (x.iFd == 1 || x.iFd == 2) && !sTarget.isEmpty();
    if (fOk && sOp == QLatin1String(">&")) {
      fOk = sTarget == QLatin1String("1") || sTarget == QLatin1String("2");
      x.iDupFd = sTarget.toInt();
    } else if (fOk) {
      // A name the shell would expand (variables, patterns, "~") or read
      // otherwise (a backslash the console keeps) is the shell's.
      for (qsizetype k = iTarget; k < j && fOk; ++k)
        fOk = !fFreeF(k) || !(QStringLiteral("$*?[\\").contains(sLine[k]) || (k == iTarget && sLine[k] == u'~'));
      // Inside double quotes the shell still expands "$" and "`".
      fOk = fOk && !TCmdLine(sTarget).fExpandInDoubleF();
      x.fAppend = sOp == QLatin1String(">>");
      QString s = sTarget;
      x.sFile = sCommandLineWordCutF(s);
      fOk = fOk && !x.sFile.isEmpty();
    }
    if (fOk) xList.append(x);
    else if (sUnsupported.isEmpty()) sUnsupported = sLine.mid(iStart, j - iStart);
  }
  sCommand = sLine;
  for (auto it = xList.crbegin(); it != xList.crend(); ++it) sCommand.replace(it->iPos, it->iEnd - it->iPos, u' ');
  sCommand = sCommand.trimmed();
}
