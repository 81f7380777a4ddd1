#include "LasRunItem.h"

#include <QDir>
#include <algorithm>
#include <QRegularExpression>

#include "KqCmdLine.h"
#include "KqCmdRedirects.h"
#include "KqConsole.h"
#include "KqConsoleWrap.h"
#include "KqFormat.h"
#include "KqStrings.h"
#include "LasBase.h"
#include "ListLri.h"

bool fIsCommentLineF(const QString& sText) {
  static const char* const asPrefix[] = {"#", "rem", "::", "//"};
  const QString s = sText + u' ';
  for (const char* p : asPrefix) {
    QString sPre = QLatin1String(p);
    if (sPre.at(0).isLetter()) sPre += u' ';
    if (s.startsWith(sPre)) return true;
  }
  return false;
}

TItemLines xItemLinesF(const ILriLines& xLines, int iLine) {
  const int n = xLines.iLineCountF();
  auto fContinuesF = [&](int i) { return xLines.sLineF(i).trimmed().endsWith(u'^'); };
  auto fBlankF = [&](int i) { return xLines.sLineF(i).trimmed().isEmpty(); };
  TItemLines x;
  x.iFirst = iLine;
  // A comment line never joins the line above: it stays its own command, as
  // the walk down leaves it.
  while (x.iFirst > 0 && x.iFirst < n && !fBlankF(x.iFirst) && fContinuesF(x.iFirst - 1) &&
         !fIsCommentLineF(xLines.sLineF(x.iFirst - 1)) && !fIsCommentLineF(xLines.sLineF(x.iFirst)))
    --x.iFirst;
  x.iLast = iLine;
  while (x.iLast < n - 1 && !fBlankF(x.iLast) && fContinuesF(x.iLast) && !fIsCommentLineF(xLines.sLineF(x.iLast + 1)))
    ++x.iLast;
  for (int i = x.iFirst; i <= x.iLast; ++i) x.sText += xLines.sLineF(i) + u'\r';
  return x;
}

TJoinedLines xJoinedLinesF(const QString& sLines) {
  TJoinedLines x;
  x.sText.reserve(sLines.size());
  // Where the text ends: a "^" after it joins nothing.
  qsizetype iLast = sLines.size() - 1;
  while (iLast >= 0 && TCmdLine::fBlankF(sLines.at(iLast))) --iLast;
  int iLine = 0, iCol = 0;
  for (qsizetype i = 0; i < sLines.size(); ++i, ++iCol) {
    const QChar c = sLines.at(i);
    if (c == u'\n') continue;
    if (c == u'^' && i < iLast) {
      qsizetype j = i + 1;
      while (j < sLines.size() && TCmdLine::fBlankF(sLines.at(j)) && sLines.at(j) != u'\r') ++j;
      if (j < sLines.size() && sLines.at(j) == u'\r') x.aiBreak.append(x.sText.size());
    }
    const bool fBreak = !x.aiBreak.isEmpty() && x.aiBreak.last() == x.sText.size();
    x.sText += c == u'\r' || fBreak ? QChar(u' ') : c;
    // A line's end counts to the next line, before its first column.
    if (c == u'\r') {
      ++iLine;
      iCol = -1;
    }
    x.xAt.append({iLine, iCol});
  }
  return x;
}

namespace {

// The shell's own words and the usual utilities of this system: a command
// starting with one runs through the shell.
bool fIsShellWordF(const QString& sWord) {
  static const QStringList xSl = {
      ".",     "alias", "bg",    "break", "cat",   "cd",     "chmod", "command", "continue", "cp",
      "cut",   "date",  "echo",  "eval",  "exec",  "exit",   "export", "false",  "fg",       "find",
      "getopts", "grep", "hash", "head",  "jobs",  "kill",   "ln",    "ls",      "mkdir",    "mv",
      "printf", "pwd",  "read",  "readonly", "return", "rm", "rmdir", "sed",     "set",      "shift",
      "sleep", "sort",  "tail",  "test",  "times", "touch",  "trap",  "true",    "type",     "ulimit",
      "umask", "unalias", "unset", "wait", "wc"};
  return xSl.contains(sWord.toLower());
}

// Shell syntax: operators, comments, expansions, patterns, redirects.
bool fHasShellSyntaxF(const QString& s) { return TCmdLine(s).iShellOnlyWordF(true) >= 0 || TCmdRedirects(s).fAnyF(); }

// A word as the program receives it: quotes and escapes read as the
// command-line splitter reads them.
QString sUnquotedF(const QString& s) {
  QString x = s;
  return sCommandLineWordCutF(x);
}

// A path for comparison: "\" as "/", no "./" parts, no doubled or trailing "/".
QString sPathCleanF(const QString& sIn) {
  QString s = sUnquotedF(sIn);
  s.replace(u'\\', u'/');
  while (s.contains(QLatin1String("//"))) s.replace(QLatin1String("//"), QLatin1String("/"));
  while (s.startsWith(QLatin1String("./"))) s.remove(0, 2);
  s.replace(QLatin1String("/./"), QLatin1String("/"));
  while (s.size() > 1 && s.endsWith(u'/')) s.chop(1);
  return s;
}

bool fHasWildcardF(const QString& s) { return s.contains(u'*') || s.contains(u'?'); }

}  // namespace

void TLriToken::InitP(TLasRunItem* xItem) {
  *this = TLriToken();
  xLri = xItem;
  xApi.InitP(QString());
}

QString TLriToken::sContentRawF() const {
  if (eLtt == lttBrekkan || eLtt == lttCommand) {
    QString s = sContent.toLower();
    for (const char* p : {".exe", ".com", ".bat", ".cmd"})
      if (s.endsWith(QLatin1String(p))) s.chop(4);
    if (eLtt == lttBrekkan && s.endsWith(QLatin1String("64"))) s.chop(2);
    return s;
  }
  if (eLtt == lttArgument) return sContent.mid(1);
  return sContent;
}

QString TLriToken::sContentUnquotedF() const { return sUnquotedF(sContent); }

bool TLriToken::fLtEqualToF(const TLriToken& x) const {
  return iIdx == x.iIdx && sContent == x.sContent && eLtt == x.eLtt;
}

bool TLriToken::fNextF(TLriToken& xOut, bool fAcrossItems) const {
  if (!xLri) return false;
  if (iIdx + 1 < xLri->xListLt.size()) {
    xOut = xLri->xListLt.at(iIdx + 1);
    return true;
  }
  if (!fAcrossItems || !xLri->xList) return false;
  const TListLri& l = *xLri->xList;
  for (qsizetype i = l.indexOf(xLri) + 1; i > 0 && i < l.size(); ++i) {
    if (!l.at(i)->xListLt.isEmpty()) {
      xOut = l.at(i)->xListLt.first();
      return true;
    }
  }
  return false;
}

bool TLriToken::fPrevF(TLriToken& xOut, bool fAcrossItems) const {
  if (!xLri) return false;
  if (iIdx > 0 && iIdx - 1 < xLri->xListLt.size()) {
    xOut = xLri->xListLt.at(iIdx - 1);
    return true;
  }
  if (!fAcrossItems || !xLri->xList) return false;
  const TListLri& l = *xLri->xList;
  for (qsizetype i = l.indexOf(xLri) - 1; i >= 0; --i) {
    if (!l.at(i)->xListLt.isEmpty()) {
      xOut = l.at(i)->xListLt.last();
      return true;
    }
  }
  return false;
}

int TLriToken::iArgParamGivenF() const {
  if (eLtt != lttArgument || !xLri) return 0;
  int n = 0;
  for (qsizetype i = iIdx + 1; i < xLri->xListLt.size() && xLri->xListLt.at(i).eLtt == lttParameter; ++i) ++n;
  return n;
}

TParamOfArgState TLriToken::eParamOfArgStateF() const {
  if (eLtt != lttArgument || !xArgument) return poasUnknown;
  return xArgument->iParamCount == iArgParamGivenF() ? poasValid : poasInvalid;
}

bool TLriToken::fArgOfParamF(TLriToken& xOut) const {
  if (eLtt != lttParameter || !xLri) return false;
  for (int i = qMin(iIdx, int(xLri->xListLt.size())) - 1; i >= 0; --i) {
    if (xLri->xListLt.at(i).eLtt == lttArgument) {
      xOut = xLri->xListLt.at(i);
      return true;
    }
  }
  return false;
}

QString TLriToken::sDescF() const {
  switch (eLtt) {
    case lttCommentIntro:
    case lttCommentContent: return sTranslateF(QStringLiteral("Kommentarzeile"));
    case lttBrekkan: return xDataBrekkan ? xDataBrekkan->sDesc : QString();
    case lttCommand:
      if (TMsDosInfo::fIsDosCmdF(sContent))
        return sTranslateF(QStringLiteral("Kommandozeilen Funktion [%1]")).arg(sContent) + u'\r' +
               TMsDosInfo::sDosCmdDescF(sContent);
      return sTranslateF(QStringLiteral("Externes Kommando"));
    case lttInternal: return QString();
    default: break;
  }
  if (!xLri || xLri->xListLt.isEmpty() || xLri->xListLt.first().eLtt != lttBrekkan) return QString();
  QString s;
  for (int i = qMin(iIdx, int(xLri->xListLt.size()) - 1); i >= 0; --i) {
    const TLriToken& t = xLri->xListLt.at(i);
    if (t.eLtt == lttArgument && t.xArgument) {
      s = u'-' + t.xArgument->sName + QLatin1String(" :  ") + t.xArgument->sDesc + u'\r';
      const QString sSample = t.xArgument->sSampleF();
      if (!sSample.isEmpty()) s += sTranslateF(QStringLiteral("Beispiel")) + QLatin1String(": ") + sSample + u'\r';
      break;
    }
  }
  const TLriToken& xTool = xLri->xListLt.first();
  QString sToolDesc = xTool.xDataBrekkan ? xTool.xDataBrekkan->sDesc : QString();
  if (!sToolDesc.endsWith(u'.')) sToolDesc += u'.';
  return s + xTool.sContent + QLatin1String(": ") + sToolDesc;
}

TLasRunItem::TLasRunItem(TListLri* xList) : xList(xList) {}

TLasRunItem::~TLasRunItem() {
  if (!xList) return;
  xList->removeOne(this);
  if (xList->OnItemFree) xList->OnItemFree(this);
}

void TLasRunItem::SetLrisState(TLasRunItmState e) {
  if (e == eLrisState) return;
  const TLasRunItmState eOld = eLrisState;
  eLrisState = e;
  if (e == lrisRunning) xDtStart = Now();
  if (xList && xList->OnStateChanged) xList->OnStateChanged(this, eOld);
}

void TLasRunItem::WordEndP(QString& sWord, int iCx, int iCy, TArgumentPtr& xArgCur, int& iParCnt) {
  if (sWord.isEmpty()) return;
  TLriToken t;
  t.InitP(this);
  TdmArgumentCache* xCache = xList ? xList->xCache.data() : nullptr;
  if (xListLt.isEmpty()) {
    TDataBrekkanPtr xDb;
    if (fIsCommentLineF(sWord + u' ')) {
      eLriType = lriComment;
      t.eLtt = lttCommentIntro;
    } else if (xCache && xCache->xDataBrekkan.fDataF(sWord, xDb)) {
      eLriType = lriBrekkan;
      t.eLtt = lttBrekkan;
      xDb->IdxInitP(xCache->xAc);
      t.xDataBrekkan = std::move(xDb);
    } else if (sWord.compare(QLatin1String("set"), Qt::CaseInsensitive) == 0 ||
               sWord.compare(QLatin1String("cd"), Qt::CaseInsensitive) == 0) {
      eLriType = lriInternal;
      t.eLtt = lttInternal;
    } else {
      eLriType = lriCommand;
      t.eLtt = lttCommand;
    }
  } else if (eLriType == lriBrekkan) {
    if (fIsArgumentF(sWord)) {
      t.eLtt = lttArgument;
      xArgCur.reset();
      const TDataBrekkanPtr& xDb = xListLt.first().xDataBrekkan;
      if (xDb && xCache && xDb->xAol.fArgByNameF(sWord.mid(1), xCache->xAc, xArgCur)) t.xArgument = xArgCur;
      iParCnt = 0;
    } else {
      t.eLtt = lttParameter;
      t.iParIdx = iParCnt;
      if (xArgCur) {
        t.xArgument = xArgCur;
        t.xApi = xArgCur->xArgumentParamInfoF(iParCnt);
      }
      ++iParCnt;
    }
  } else if (eLriType == lriComment) {
    t.eLtt = lttCommentContent;
  } else {
    t.eLtt = lttArgument;
  }
  t.iIdx = int(xListLt.size());
  t.iLen = int(sWord.size());
  t.iCx = iCx;
  t.iCy = iCy;
  t.sContent = sWord;
  xListLt.append(std::move(t));
  sWord.clear();
}

void TLasRunItem::ReparseP(int iStartLine, bool fKeepState) {
  xListLt.clear();
  if (iStartLine < 0) iStartLine = iEditLineStart;
  const ILriLines* xLines = xList ? xList->xLines : nullptr;
  if (!xLines || iStartLine >= xLines->iLineCountF()) {
    iEditLineStart = iEditLineEnd = 0;
    sLine.clear();
    return;
  }
  const TItemLines x = xItemLinesF(*xLines, iStartLine);
  sLine = x.sText;
  iEditLineStart = x.iFirst;
  iEditLineEnd = x.iLast;
  eLriType = lriComment;

  // The tokens are the words of the run text, each placed at its editor
  // line and column; a lone "^" that joins two lines is a line-break token.
  const TJoinedLines xJ = xJoinedLinesF(sLine);
  // The item's last line end is no blank: a backslash before it stays text.
  const QString sJoined = sLine.endsWith(u'\r') ? xJ.sText.chopped(1) : xJ.sText;
  const TCmdLine xL(sJoined);
  TArgumentPtr xArgCur;
  int iParCnt = 0;
  qsizetype iBreak = 0;
  auto fLoneBreakF = [&](qsizetype i) {
    return !xL.fQuotedF(i) && (i == 0 || TCmdLine::fBlankF(xJ.sText.at(i - 1)));
  };
  auto placeF = [&](qsizetype iPos, const QString& sWord) {
    QString s = sWord;
    const auto [iLine, iCol] = xJ.xAt.at(iPos);
    WordEndP(s, iCol, iEditLineStart + iLine, xArgCur, iParCnt);
  };
  auto breaksBeforeF = [&](qsizetype iPos) {
    for (; iBreak < xJ.aiBreak.size() && xJ.aiBreak.at(iBreak) < iPos; ++iBreak)
      if (fLoneBreakF(xJ.aiBreak.at(iBreak))) {
        placeF(xJ.aiBreak.at(iBreak), QStringLiteral("^"));
        xListLt.last().eLtt = lttLinebreak;
      }
  };
  for (const TCmdWord& w : xL.Words()) {
    breaksBeforeF(w.iPos);
    placeF(w.iPos, w.sRaw);
    // A word quoted across a joined line is painted on its first line.
    const int iLine = xJ.xAt.at(w.iPos).first;
    qsizetype iEnd = w.iPos;
    while (iEnd < w.iEndF() && xJ.xAt.at(iEnd).first == iLine) ++iEnd;
    xListLt.last().iLen = int(iEnd - w.iPos);
  }
  breaksBeforeF(xJ.sText.size());
  if (!fKeepState) {
    if (eLrisState == lrisDone) eLrisState = lrisNew;
    eLrirRes = lrirOk;
  }
  sLineRun = sCommandLineTrimmedF(sJoined);
  if (xList && xList->OnMarkUpdate) xList->OnMarkUpdate(this);
}

TLriToken TLasRunItem::xLriTokenF(int iX, int iY) const {
  for (const auto& t : xListLt)
    if (t.iCy == iY && t.iCx <= iX && iX <= t.iCx + t.iLen) return t;
  const QString sCaretLine = xList && xList->xLines ? xList->xLines->sLineF(iY) : QString();
  if (!xListLt.isEmpty() && iX > 0 && iX - 1 < sCaretLine.size() && sCaretLine.at(iX - 1) != u' ')
    return xListLt.last();
  TLriToken t;
  t.InitP(const_cast<TLasRunItem*>(this));
  t.iIdx = int(xListLt.size());
  t.iCx = iX;
  t.iCy = iY;
  t.iLen = 2;
  t.sContent = QStringLiteral(" ");
  static const TLriTokenType aeByKind[] = {lttCommentContent, lttCommand, lttArgument, lttInternal};
  t.eLtt = aeByKind[eLriType];
  if (xListLt.isEmpty()) return t;
  const TLriToken& xLast = xListLt.last();
  TLriToken xArg;
  int iPos = -1;
  if (xLast.eLtt == lttArgument) {
    xArg = xLast;
    iPos = 0;
  } else if (xLast.eLtt == lttParameter) {
    if (xLast.fArgOfParamF(xArg)) iPos = xLast.iIdx - xArg.iIdx;
    else LogP(QStringLiteral("Arg not found. Content=") + xLast.sContent, ltDebug);
  }
  if (iPos < 0) return t;
  if (xArg.xArgument && iPos < xArg.xArgument->iParamCount) {
    t.eLtt = lttParameter;
    t.iParIdx = iPos;
    t.xArgument = xArg.xArgument;
    t.xApi = xArg.xArgument->xArgumentParamInfoF(iPos);
  } else {
    t.eLtt = lttArgument;
  }
  return t;
}

bool TLasRunItem::fArgParamGetF(const QString& sName, QString& sValue) const {
  if (eLriType != lriBrekkan) return false;
  for (qsizetype i = 0; i + 1 < xListLt.size(); ++i) {
    const TLriToken& t = xListLt.at(i);
    if (t.eLtt == lttArgument && t.sContentRawF() == sName && xListLt.at(i + 1).eLtt == lttParameter) {
      sValue = sUnquotedF(xListLt.at(i + 1).sContent);
      return true;
    }
  }
  return false;
}

bool TLasRunItem::fArgParamIsF(const QString& sName, const QString& sValue) const {
  QString s;
  return fArgParamGetF(sName, s) && s.compare(sValue, Qt::CaseInsensitive) == 0;
}

bool TLasRunItem::fArgHasF(const QString& sName) const {
  if (eLriType != lriBrekkan) return false;
  for (const auto& t : xListLt)
    if (t.eLtt == lttArgument && t.sContentRawF().compare(sName, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool TLasRunItem::fVerboseF() const { return fArgHasF(QStringLiteral("v")) || fArgHasF(QStringLiteral("vv")); }

namespace {

// Where the shell's text of a line that starts with the word "!C" begins
// (after the blanks that follow it); -1 for any other line.
qsizetype iShellTextF(const QString& sLineRun) {
  const TCmdLine xL(sLineRun);
  if (xL.Words().isEmpty() || xL.Words().first().sRaw != QLatin1String("!C") || xL.Words().first().iPos != 0) return -1;
  return xL.Words().size() > 1 ? xL.Words().at(1).iPos : sLineRun.size();
}

}  // namespace

bool TLasRunItem::fIndirectF() const {
  if (!sLine.isEmpty() && !TCmdLine::fBlankF(sLine.front()) && iShellTextF(sLineRun) >= 0) return true;
  // Only a program word written without quotes is a shell word.
  const TCmdLine xL(sLineRun);
  const QString sFirst = xL.Words().isEmpty() ? QString() : xL.Words().first().sRaw;
  if (TMsDosInfo::fIsDosCmdF(sFirst) || fIsShellWordF(sFirst)) return true;
  return eLriType == lriCommand && fHasShellSyntaxF(sLineRun);
}

QStringList TLasRunItem::xArgValuesF(const QString& sName) const {
  QStringList xSl;
  for (qsizetype i = 0; i < xListLt.size(); ++i) {
    if (xListLt.at(i).eLtt != lttArgument || xListLt.at(i).sContentRawF().compare(sName, Qt::CaseInsensitive) != 0)
      continue;
    for (qsizetype j = i + 1; j < xListLt.size() && xListLt.at(j).eLtt == lttParameter; ++j)
      xSl.append(sUnquotedF(xListLt.at(j).sContent));
  }
  return xSl;
}

bool TLasRunItem::fWaitsForF(const TLasRunItem& xEarlier) const {
  if (eLriType != lriBrekkan || xEarlier.eLriType != lriBrekkan) return false;
  const QStringList xIn = xArgValuesF(QStringLiteral("i"));
  if (xIn.isEmpty()) return false;
  if (xEarlier.xArgValuesF(QStringLiteral("i")).contains(QStringLiteral("*."))) return true;
  QString sOut, sOdir;
  const bool fOut = xEarlier.fArgParamGetF(QStringLiteral("o"), sOut) && !sOut.isEmpty();
  const bool fOdir = xEarlier.fArgParamGetF(QStringLiteral("odir"), sOdir) && !sOdir.isEmpty();
  sOut = sPathCleanF(sOut);
  sOdir = sPathCleanF(sOdir);
  for (const auto& sInRaw : xIn) {
    const QString sIn = sPathCleanF(sInRaw);
    if (sIn.isEmpty()) continue;
    if (fOut) {
      if (sIn.compare(sOut, Qt::CaseInsensitive) == 0) return true;
      if (fHasWildcardF(sIn) && sIn != QLatin1String("*.")) {
        const QRegularExpression xRe(QRegularExpression::wildcardToRegularExpression(sIn),
                                     QRegularExpression::CaseInsensitiveOption);
        if (xRe.match(sOut).hasMatch()) return true;
      }
    }
    if (fOdir) {
      const QString sDir = sOdir.endsWith(u'/') ? sOdir : sOdir + u'/';
      if (sIn.startsWith(sDir, Qt::CaseInsensitive)) return true;
    }
  }
  return false;
}

bool TLasRunItem::fBlockedF() const {
  if (!xList) return false;
  for (const TLasRunItem* x : *xList) {
    if (x == this) break;
    if ((x->eLrisState == lrisRunNow || x->eLrisState == lrisRunning) && (eLriType == lriCommand || fWaitsForF(*x)))
      return true;
  }
  return false;
}

void TLasRunItem::MoveToP(int iNewStart) {
  const int d = iNewStart - iEditLineStart;
  if (d == 0) return;
  iEditLineStart += d;
  iEditLineEnd += d;
  for (auto& t : xListLt)
    if (t.iCy >= 0) t.iCy += d;
  if (xList && xList->OnMarkUpdate) xList->OnMarkUpdate(this);
}

namespace {

// "set NAME=value": the value is the second word's text, as sh takes the
// assignment NAME=value ("set X=" and "set X=\"\"" make X empty). A "set"
// line that sh would not read as one assignment defines nothing it could be
// taken for: it keeps the reason, the line itself fails with it, and so does
// every later line that uses the name, however the name was set before.
struct TSetDef {
  QString sName, sValue, sError;
};

QString sSetManyWordsF(const QString& sName, const QString& sValue, const QString& sRest) {
  return sFormatSafeF(sTranslateF(QStringLiteral(
                          "set %s: der Wert [%s %s] ist mehr als ein Wort: in Anführungszeichen setzen (set %s=\"...\").")),
                      {sName, sValue, sRest, sName});
}

// Every %NAME% of sLine replaced by the value set for it; answers the
// reason of the first name used whose "set" line could not be read.
QString sSetUsesSubstituteF(QString& sLine, const QList<TSetDef>& xDefs) {
  QList<QPair<QString, QString>> xVars;
  for (const TSetDef& x : xDefs) xVars.append({x.sName, x.sValue});
  QList<int> xUsed;
  sLine = TCmdLine::sSubstituteF(sLine, xVars, &xUsed);
  std::sort(xUsed.begin(), xUsed.end());
  for (const int i : xUsed)
    if (!xDefs.at(i).sError.isEmpty()) return xDefs.at(i).sError;
  return QString();
}

// What sh takes for a variable's name in an assignment: letters, digits and
// "_" of ASCII, not starting with a digit, written without quotes.
bool fShNameF(QStringView s) {
  if (s.isEmpty() || s.front().isDigit()) return false;
  for (const QChar c : s)
    if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_'))) return false;
  return true;
}

// How the second word of a "set" line reads as written, before quotes are
// removed and %NAME% is put in: sh takes NAME=value as an assignment only
// when a plain name stands before an "=" outside quotes. Empty when it does
// (or when the word holds no "=" of its own for the other reasons to name).
QString sSetNameRefusalF(const QString& sLineRun, const QString& sDefText) {
  const TCmdLine xRaw(sLineRun);
  if (xRaw.Words().size() < 2 || xRaw.fOpenQuoteF()) return QString();
  const TCmdWord& w = xRaw.Words().at(1);
  // (a backslash before "=" keeps it from being read, as any quote does)
  auto fEscapedF = [&](qsizetype k) { return sLineRun.at(k - 1) == u'\\' && !xRaw.fQuotedF(k - 1); };
  qsizetype iEq = -1;
  for (qsizetype k = w.iPos; k < w.iEndF() && iEq < 0; ++k)
    if (sLineRun.at(k) == u'=' && !xRaw.fQuotedF(k) && !(k > w.iPos && fEscapedF(k))) iEq = k;
  if (iEq < 0) {
    // An "=" that is quoted, escaped or put in by %NAME% is text to sh: the
    // word is a command's name, not an assignment.
    if (!sDefText.contains(u'=')) return QString();
    return sFormatSafeF(sTranslateF(QStringLiteral(
                            "set %s: das \"=\" steht in Anführungszeichen, nach \"\\\" oder in einem eingesetzten Wert: "
                            "so wird nichts gesetzt (set NAME=Wert).")),
                        {w.sRaw});
  }
  const QStringView sName = QStringView(sLineRun).mid(w.iPos, iEq - w.iPos);
  if (sName.isEmpty() || fShNameF(sName)) return QString();
  return sFormatSafeF(sTranslateF(QStringLiteral("set: [%s] ist kein Name: vor \"=\" stehen nur Buchstaben, Ziffern "
                                                 "und _ ohne Anführungszeichen, vorn keine Ziffer (set NAME=Wert).")),
                      {sName.toString()});
}

TSetDef xSetDefF(const TLasRunItem& xSet, const QList<TSetDef>& xBefore) {
  if (xSet.xListLt.isEmpty() || xSet.xListLt.first().sContent.compare(QLatin1String("set"), Qt::CaseInsensitive) != 0)
    return {};
  QString sLine = xSet.sLineRun;
  const QString sUseError = sSetUsesSubstituteF(sLine, xBefore);
  const TCmdLine xL(sLine);
  const QString sDef = xL.Words().value(1).sText;
  const QString sRest = xL.Words().size() > 2 ? sLine.mid(xL.Words().at(2).iPos).trimmed() : QString();
  const qsizetype iEq = sDef.indexOf(u'=');
  TSetDef x{iEq < 0 ? sDef : sDef.left(iEq), iEq < 0 ? QString() : sDef.mid(iEq + 1), QString()};
  // "X\=v" seems to set X: sh drops the backslash.
  if (iEq > 0 && x.sName.endsWith(u'\\')) x.sName.chop(1);
  // What the shell would read in the line (an expansion, an operator, a
  // redirect) the console does not read for it; in an assignment that
  // includes a "~" right after "=" or after a ":" outside quotes.
  QString sShellText;
  x.sError = sDirectLineRefusalF(sLine, -1, false, &sShellText);
  if (x.sError.isEmpty() && iEq > 0) {
    const TCmdWord& w = xL.Words().at(1);
    const qsizetype iEqAt = sLine.indexOf(u'=', w.iPos);
    for (qsizetype k = iEqAt + 1; k > 0 && k < w.iEndF() && sShellText.isEmpty(); ++k)
      if (sLine.at(k) == u'~' && !xL.fQuotedF(k) &&
          (k == iEqAt + 1 || (sLine.at(k - 1) == u':' && !xL.fQuotedF(k - 1))))
        sShellText = QStringLiteral("~");
  }
  if (!sUseError.isEmpty()) {
    x.sError = sUseError;
  } else if (const QString sNameError = sSetNameRefusalF(xSet.sLineRun, sDef); !sNameError.isEmpty()) {
    x.sError = sNameError;
  } else if (!sShellText.isEmpty()) {
    // "!C " would not help: "set" is the console's own, and reads its value
    // itself.
    x.sError = sFormatSafeF(sTranslateF(QStringLiteral("set %s: [%s] liest nur die Shell, nicht set: den Wert ausschreiben "
                                                       "oder in einfache Anführungszeichen setzen (set %s='...').")),
                            {x.sName, sShellText, x.sName});
  } else if (!x.sError.isEmpty()) {
    x.sError = QLatin1String("set ") + x.sName + QLatin1String(": ") + x.sError;
  } else if (xL.Words().size() < 2) {
    x.sError = sTranslateF(QStringLiteral("set: Name und Wert fehlen (set NAME=Wert)."));
  } else if (iEq == 0) {
    x.sError = sFormatSafeF(sTranslateF(QStringLiteral("set %s: vor \"=\" fehlt der Name (set NAME=Wert).")), {sDef});
  } else if ((iEq < 0 && sRest.startsWith(u'=')) || (iEq == sDef.size() - 1 && !sRest.isEmpty())) {
    x.sError = sFormatSafeF(
        sTranslateF(QStringLiteral("set %s: vor und nach \"=\" steht kein Leerzeichen (set %s=Wert).")), {x.sName, x.sName});
  } else if (iEq < 0) {
    x.sError = sFormatSafeF(
        sTranslateF(QStringLiteral("set %s: ohne \"=\" wird nichts gesetzt (set %s=Wert, leer: set %s=).")),
        {x.sName, x.sName, x.sName});
  } else if (!sRest.isEmpty()) {
    x.sError = sSetManyWordsF(x.sName, x.sValue, sRest);
  }
  return x;
}

// The names set by the "set" items before xSelf, from the first: each
// value is read after the variables set above it were replaced, so
// "set B=%A%2" holds A's value; a later definition of a name replaces an
// earlier one, also one that could not be read.
QList<TSetDef> xSetDefsBeforeF(const TLasRunItem& xSelf) {
  QList<TSetDef> xDefs;
  if (!xSelf.xList) return xDefs;
  for (qsizetype i = 0, iSelf = xSelf.xList->indexOf(const_cast<TLasRunItem*>(&xSelf)); i < iSelf; ++i) {
    const TSetDef xDef = xSetDefF(*xSelf.xList->at(i), xDefs);
    if (xDef.sName.isEmpty()) continue;
    xDefs.removeIf([&](const TSetDef& d) { return d.sName.compare(xDef.sName, Qt::CaseInsensitive) == 0; });
    xDefs.append(xDef);
  }
  return xDefs;
}

// Where a switch for the tool goes: after the last of its own words, not
// after a redirect, which would take it for its file, nor after an operator.
qsizetype iToolWordsEndF(const TCmdLine& xL) {
  const int iProgram = xL.iProgramWordF();
  if (iProgram < 0) return xL.sLineF().size();
  const TCmdRedirects xRedirects(xL.sLineF());
  auto fRedirectTextF = [&](const TCmdWord& w) {
    if (w.fRedirect) return true;
    for (const TCmdRedirect& r : xRedirects.xList)
      if (w.iPos >= r.iPos && w.iPos < r.iEnd) return true;
    return false;
  };
  qsizetype iEnd = xL.Words().at(iProgram).iEndF();
  for (int i = iProgram + 1; i < xL.Words().size(); ++i) {
    const TCmdWord& w = xL.Words().at(i);
    for (qsizetype j = w.iPos; j < w.iEndF(); ++j)
      if (xL.eShellOnlyAtF(j) == TCmdLine::soCommands) return iEnd;
    if (fRedirectTextF(w)) continue;
    // A redirect may touch the word's end ("a> o.txt"): the word ends before it.
    iEnd = w.iEndF();
    for (const TCmdRedirect& r : xRedirects.xList)
      if (r.iPos > w.iPos && r.iPos < iEnd) iEnd = r.iPos;
  }
  return iEnd;
}

}  // namespace

TLriRunPlan TLasRunItem::xRunPlanF(const TLriRunContext& xCtx) const {
  TLriRunPlan x;
  x.sLineRun = sLineRun;
  if (eLriType == lriInternal) {
    x.fInternal = true;
    const TCmdLine xL(sLineRun);
    if (!xL.Words().isEmpty() && xL.Words().first().sRaw.compare(QLatin1String("cd"), Qt::CaseInsensitive) == 0) {
      QString sPath = xL.Words().size() > 1 ? xL.Words().at(1).sText : QString();
      const bool fHome = sPath == u'~' || sPath.startsWith(QLatin1String("~/"));
      if (fHome) sPath = QDir::homePath() + sPath.mid(1);
      // The console changes its own folder: what else the line asks for
      // (operators, redirects, variables) only the shell can do.
      const QString sDir = QDir::cleanPath(sShellPathF(xCtx.sFolder, sPath));
      x.sError = sDirectLineRefusalF(sLineRun, fHome ? xL.Words().at(1).iPos : -1, false);
      if (!x.sError.isEmpty()) return x;
      if (QDir(sDir).exists()) x.sDirectory = sDir;
      else x.sError = sTranslateF(QStringLiteral("Verzeichnis [%1] nicht gefunden")).arg(sDir);
    }
    if (x.sError.isEmpty() && xL.Words().value(0).sText.compare(QLatin1String("set"), Qt::CaseInsensitive) == 0)
      x.sError = xSetDefF(*this, xSetDefsBeforeF(*this)).sError;
    return x;
  }
  x.fIndirect = fIndirectF();
  if (const qsizetype iShell = iShellTextF(x.sLineRun); iShell >= 0 && x.fIndirect) x.sLineRun = x.sLineRun.mid(iShell);
  // A name whose last "set" line could not be read is not guessed at. The
  // switch below is placed in the line as it runs, values put in.
  x.sError = sSetUsesSubstituteF(x.sLineRun, xSetDefsBeforeF(*this));
  if (eLriType == lriBrekkan && !xListLt.isEmpty()) {
    if (xCtx.fVerbose && !fVerboseF()) {
      const TCmdLine xL(x.sLineRun);
      x.sLineRun = xL.sInsertF(iToolWordsEndF(xL), QStringLiteral("-v"));
    }
    if (xCtx.xHistAdd) xCtx.xHistAdd(xListLt.first().sContent);
  }
  if (x.sLineRun.contains(QLatin1String("-cores "))) x.iIdleTimeoutS = 86400;
  return x;
}
