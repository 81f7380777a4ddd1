#include "KqCmdLine.h"

TCmdLine::TCmdLine(const QString& sLineIn) : sLine(sLineIn), xQ(sLineIn) {
  const qsizetype n = sLine.size();
  for (qsizetype i = 0; i < n;) {
    while (i < n && fBlankF(sLine[i]) && !xQ.fQuotedF(i)) ++i;
    if (i >= n) break;
    const qsizetype iStart = i;
    while (i < n && !(fBlankF(sLine[i]) && !xQ.fQuotedF(i))) ++i;
    TCmdWord x;
    x.iPos = iStart;
    x.iLen = i - iStart;
    x.sRaw = sLine.mid(iStart, x.iLen);
    QString sCut = x.sRaw;
    x.sText = sCommandLineWordCutF(sCut);
    qsizetype j = iStart;
    while (j < i && sLine[j].isDigit() && !xQ.fQuotedF(j)) ++j;
    x.fRedirect = j < i && (sLine[j] == u'>' || sLine[j] == u'<') && !xQ.fQuotedF(j);
    xWords.append(x);
  }
}

int TCmdLine::iWordF(const QString& sRaw, int iFrom) const {
  for (int i = std::max(0, iFrom); i < xWords.size(); ++i)
    if (xWords.at(i).sRaw == sRaw) return i;
  return -1;
}

int TCmdLine::iProgramWordF() const {
  if (xWords.isEmpty()) return -1;
  if (xWords.first().sRaw == QLatin1String("!C")) return xWords.size() > 1 ? 1 : -1;
  return 0;
}

QString TCmdLine::sInsertF(qsizetype iPos, const QString& sInsert) const {
  iPos = std::clamp<qsizetype>(iPos, 0, sLine.size());
  QString s = sInsert;
  if (iPos > 0 && !fBlankF(sLine[iPos - 1])) s.prepend(u' ');
  if (iPos < sLine.size() && !fBlankF(sLine[iPos])) s.append(u' ');
  return sLine.left(iPos) + s + sLine.mid(iPos);
}

QString TCmdLine::sReplaceF(qsizetype iPos, qsizetype iLen, const QString& sNew) const {
  return sLine.left(iPos) + sNew + sLine.mid(iPos + iLen);
}

QString TCmdLine::sSubstituteF(const QString& sLine, const QString& sFrom, const QString& sTo) {
  if (sFrom.isEmpty()) return sLine;
  const TShellQuoting xQ(sLine);
  QList<qsizetype> xAt;
  for (qsizetype i = sLine.indexOf(sFrom, 0, Qt::CaseInsensitive); i >= 0;) {
    bool fFree = true;
    for (qsizetype j = i; j < i + sFrom.size() && fFree; ++j) fFree = !xQ.fQuotedF(j);
    if (fFree) {
      xAt.append(i);
      i = sLine.indexOf(sFrom, i + sFrom.size(), Qt::CaseInsensitive);
    } else {
      i = sLine.indexOf(sFrom, i + 1, Qt::CaseInsensitive);
    }
  }
  QString s = sLine;
  for (auto it = xAt.crbegin(); it != xAt.crend(); ++it) s.replace(*it, sFrom.size(), sTo);
  return s;
}
