#include "KqCmdLine.h"

#include <algorithm>

namespace {

// What a backslash outside quotes takes literally: what the shell reads
// specially there (quotes, blanks, operators, expansions, comments, patterns)
// and the console's own "%" of %NAME%. The shell drops a backslash before any
// other character too; the console keeps it and refuses such a direct line.
const QString sEscapedOutside = QStringLiteral("'\" \t<>|;&()\\$`#~*?[]{}!%");
// What a backslash inside double quotes takes literally.
const QString sEscapedInDouble = QStringLiteral("\"\\$`");

}  // namespace

TCmdLine::TCmdLine(const QString& sLineIn)
    : sLine(sLineIn),
      xQuoted(sLineIn.size(), false),
      xSingle(sLineIn.size(), false),
      xDouble(sLineIn.size(), false),
      xDropped(sLineIn.size(), false),
      xEscaped(sLineIn.size(), false) {
  const qsizetype n = sLine.size();
  enum { qsNone, qsSingle, qsDouble } e = qsNone;
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = sLine[i];
    if (e == qsSingle) {
      xQuoted.setBit(i);
      xSingle.setBit(i);
      if (c == u'\'') {
        e = qsNone;
        xDropped.setBit(i);
      }
    } else if (e == qsDouble) {
      xQuoted.setBit(i);
      xDouble.setBit(i);
      if (c == u'"') {
        e = qsNone;
        xDropped.setBit(i);
      } else if (c == u'\\' && i + 1 < n && sEscapedInDouble.contains(sLine[i + 1])) {
        xDropped.setBit(i);
        xQuoted.setBit(++i);
        xDouble.setBit(i);
        xEscaped.setBit(i);
      }
    } else if (c == u'\'' || c == u'"') {
      xQuoted.setBit(i);
      xDropped.setBit(i);
      (c == u'\'' ? xSingle : xDouble).setBit(i);
      e = c == u'\'' ? qsSingle : qsDouble;
    } else if (c == u'\\' && i + 1 < n && sEscapedOutside.contains(sLine[i + 1])) {
      xQuoted.setBit(i);
      xDropped.setBit(i);
      xQuoted.setBit(++i);
      xEscaped.setBit(i);
    }
  }
  fOpenQuote = e != qsNone;

  for (qsizetype i = 0; i < n;) {
    while (i < n && fBlankF(sLine[i]) && !fQuotedF(i)) ++i;
    if (i >= n) break;
    TCmdWord x;
    x.iPos = i;
    for (; i < n && !(fBlankF(sLine[i]) && !fQuotedF(i)); ++i)
      if (!xDropped.testBit(i)) x.sText += sLine[i];
    x.iLen = i - x.iPos;
    x.sRaw = sLine.mid(x.iPos, x.iLen);
    qsizetype j = x.iPos;
    while (j < i && sLine[j].isDigit() && !fQuotedF(j)) ++j;
    x.fRedirect = j < i && (sLine[j] == u'>' || sLine[j] == u'<') && !fQuotedF(j);
    xWords.append(x);
  }
}

QStringList TCmdLine::xTextsF() const {
  QStringList x;
  for (const TCmdWord& w : xWords) x << w.sText;
  return x;
}

bool TCmdLine::fWordStartF(qsizetype i) const {
  if (i <= 0) return true;
  return !fQuotedF(i - 1) && (fBlankF(sLine[i - 1]) || fOperatorF(sLine[i - 1]));
}

TCmdLine::TShellOnly TCmdLine::eShellOnlyAtF(qsizetype i) const {
  const qsizetype n = sLine.size();
  if (i < 0 || i >= n || xSingle.testBit(i) || xEscaped.testBit(i) || xDropped.testBit(i)) return soNone;
  const QChar c = sLine[i];
  if (c == u'`') return soCommands;
  if (c == u'$' && i + 1 < n) {
    // Before a name, a digit, a special parameter or "{": the shell
    // replaces it; before "(": it runs a command. Elsewhere "$" is text.
    const QChar d = sLine[i + 1];
    if (d == u'(') return soCommands;
    if ((d.isLetterOrNumber() && d.unicode() < 128) || QStringView(u"_{@*#?$!-").contains(d)) return soExpansion;
    return soNone;
  }
  if (xDouble.testBit(i)) return soNone;
  if (c == u'\\') return i + 1 < n ? soExpansion : soNone;  // a backslash at the end stays, for sh too
  // ">|", ">&" and "<&" are redirects.
  if ((c == u'|' || c == u'&') && i > 0 && (sLine[i - 1] == u'>' || sLine[i - 1] == u'<') && !fQuotedF(i - 1))
    return soNone;
  if (QStringView(u";|&()").contains(c)) return soCommands;
  if (c == u'#' && fWordStartF(i)) return soCommands;
  if (c == u'~' && fWordStartF(i)) return soExpansion;
  if ((c == u'{' || c == u'}') && fWordStartF(i) && (i + 1 == n || (fBlankF(sLine[i + 1]) && !fQuotedF(i + 1))))
    return soCommands;
  if (c == u'*' || c == u'?' || c == u'[') return soPattern;
  return soNone;
}

int TCmdLine::iShellOnlyWordF(bool fPatterns) const {
  for (int iW = 0; iW < xWords.size(); ++iW) {
    const TCmdWord& w = xWords.at(iW);
    for (qsizetype i = w.iPos; i < w.iEndF(); ++i) {
      const TShellOnly e = eShellOnlyAtF(i);
      if (e == soCommands || e == soExpansion || (fPatterns && e == soPattern)) return iW;
    }
  }
  return -1;
}

qsizetype TCmdLine::iShellOnlyPosF(TShellOnly e) const {
  for (qsizetype i = 0; i < sLine.size(); ++i)
    if (eShellOnlyAtF(i) == e) return i;
  return -1;
}

QString TCmdLine::sShellOnlyTextF(qsizetype i) const {
  const qsizetype n = sLine.size();
  if (i < 0 || i >= n) return QString();
  const QChar c = sLine[i];
  auto fFreeF = [&](qsizetype j) { return j < n && !fQuotedF(j); };
  qsizetype j = i + 1;
  if (QStringView(u";|&").contains(c)) {
    while (fFreeF(j) && QStringView(u";|&").contains(sLine[j])) ++j;
  } else if (c == u'`') {
    while (j < n && !(sLine[j] == u'`' && !xEscaped.testBit(j))) ++j;
    j = std::min(j + 1, n);
  } else if (c == u'$') {
    ++j;
    if (sLine[i + 1] == u'(') {
      while (j < n && sLine[j - 1] != u')') ++j;
    } else if (sLine[i + 1] == u'{') {
      while (j < n && sLine[j - 1] != u'}') ++j;
    } else if (sLine[i + 1].isLetter() || sLine[i + 1] == u'_') {
      while (j < n && ((sLine[j].isLetterOrNumber() && sLine[j].unicode() < 128) || sLine[j] == u'_')) ++j;
    }
  } else if (c == u'~') {
    while (j < n && sLine[j] != u'/' && !(fBlankF(sLine[j]) && !fQuotedF(j))) ++j;
  } else if (c == u'\\') {
    j = std::min(j + 1, n);
  }
  return sLine.mid(i, j - i);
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

namespace {

bool fShNameCharF(QChar c) {
  return (c.isLetterOrNumber() && c.unicode() < 128) || c == u'_';
}

// Whether s ends in a "$" and a name the shell reads on (one not starting with a digit).
bool fEndsInShNameF(const QString& s) {
  qsizetype k = s.size();
  while (k > 0 && fShNameCharF(s.at(k - 1))) --k;
  return k > 0 && k < s.size() && s.at(k - 1) == u'$' && !s.at(k).isDigit();
}

}  // namespace

QString TCmdLine::sSubstituteF(const QString& sLine, const QString& sName, const QString& sValue) {
  return sSubstituteF(sLine, {{sName, sValue}});
}

QString TCmdLine::sSubstituteF(const QString& sLine, const QList<QPair<QString, QString>>& xVars, QList<int>* xUsed) {
  const TCmdLine xL(sLine);
  // Outside quotes a value of more than letters, digits and _./+,:@=- goes in
  // single quotes ('\'' for a quote in it);
  // inside double quotes the characters the shell reads there are escaped.
  static const QString sPlainMarks = QStringLiteral("_./+,:@=-");
  // A value of digits right before more text of its word is quoted too:
  // "%X%>" with X=2 must stay the word 2 before an output redirect, never
  // become the descriptor of "2>", and "%X%1>" not that of "21>".
  auto sInSingleF = [](const QString& sValue, bool fTouches) {
    bool fPlain = !sValue.isEmpty() && !(fTouches && std::all_of(sValue.cbegin(), sValue.cend(), [](QChar c) {
                                          return c >= u'0' && c <= u'9';
                                        }));
    for (const QChar c : sValue)
      if (!(c.isLetterOrNumber() && c.unicode() < 128) && !sPlainMarks.contains(c)) fPlain = false;
    if (fPlain) return sValue;
    QString s = sValue;
    s.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + s + u'\'';
  };
  auto sInDoubleF = [](const QString& sValue) {
    QString s;
    for (const QChar c : sValue) {
      if (sEscapedInDouble.contains(c)) s += u'\\';
      s += c;
    }
    return s;
  };
  // One pass from left to right: a value put in is never read again, so a
  // value that holds "%NAME%" keeps it as text, as the shell keeps "$NAME"
  // inside a variable's value.
  QString s;
  qsizetype iDone = 0;
  for (qsizetype i = sLine.indexOf(u'%'); i >= 0 && i < sLine.size(); i = sLine.indexOf(u'%', i + 1)) {
    int iVar = -1;
    for (int k = 0; k < xVars.size() && iVar < 0; ++k) {
      const QString& sName = xVars.at(k).first;
      if (sName.isEmpty() || i + sName.size() + 2 > sLine.size()) continue;
      if (sLine.at(i + sName.size() + 1) == u'%' &&
          QStringView(sLine).mid(i + 1, sName.size()).compare(sName, Qt::CaseInsensitive) == 0)
        iVar = k;
    }
    if (iVar < 0) continue;
    const qsizetype iEnd = i + xVars.at(iVar).first.size() + 2;
    bool fSingle = false, fEscaped = false, fDouble = true, fPlain = true;
    for (qsizetype j = i; j < iEnd; ++j) {
      fSingle = fSingle || xL.fInSingleF(j);
      fEscaped = fEscaped || xL.xDropped.testBit(j) || xL.xEscaped.testBit(j);
      fDouble = fDouble && xL.fInDoubleF(j);
      fPlain = fPlain && !xL.fQuotedF(j);
    }
    // The whole name inside double quotes or wholly outside them.
    if (fSingle || fEscaped || !(fDouble || fPlain)) continue;
    const QString& sValue = xVars.at(iVar).second;
    const bool fTouches = iEnd < sLine.size() && !(fBlankF(sLine.at(iEnd)) && !xL.fQuotedF(iEnd));
    const QString sPut = fDouble ? sInDoubleF(sValue) : sInSingleF(sValue, fTouches);
    s += sLine.mid(iDone, i - iDone);
    // Right after "$NAME" a value that goes on with a name's character would
    // join the name ("$HOME" and 1 read as "$HOME1"): an empty pair of quotes
    // ends the name first, as "${HOME}1" would.
    if (!sPut.isEmpty() && fShNameCharF(sPut.front()) && fEndsInShNameF(s)) s += fDouble ? QStringLiteral("\"\"") : QStringLiteral("''");
    s += sPut;
    if (xUsed && !xUsed->contains(iVar)) xUsed->append(iVar);
    iDone = iEnd;
    i = iEnd - 1;
  }
  return s + sLine.mid(iDone);
}

QString sCommandLineTrimmedF(const QString& sLine) {
  const TCmdLine xL(sLine);
  if (xL.Words().isEmpty()) return QString();
  const qsizetype iFirst = xL.Words().first().iPos;
  return sLine.mid(iFirst, xL.Words().last().iEndF() - iFirst);
}

QString sCommandLineWordCutF(QString& sLine) {
  const TCmdLine xL(sLine);
  if (xL.Words().isEmpty()) {
    sLine.clear();
    return QString();
  }
  const QString sWord = xL.Words().first().sText;
  sLine.remove(0, xL.Words().size() > 1 ? xL.Words().at(1).iPos : sLine.size());
  return sWord;
}

QStringList xCommandLineSplitF(const QString& sLine) { return TCmdLine(sLine).xTextsF(); }

QString sShellPathF(const QString& sBase, const QString& sName) {
  if (sName.startsWith(u'/') || sBase.isEmpty()) return sName;
  return sBase.endsWith(u'/') ? sBase + sName : sBase + u'/' + sName;
}
