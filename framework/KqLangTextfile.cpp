/*
 * Loads the language file into one table set and answers lookups from it. TextReloadP builds a new
 * set with a raw and a sorted list per column, then swaps it in under a mutex. A lookup takes a
 * snapshot, finds the row by binary search in the from column and reads the same row of the to
 * column. The column numbers are cached whenever a language is set; sTxtDeXxSafeF works them out
 * itself instead.
 */
#include "KqLangTextfile.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

#include "KqComponent.h"
#include "KqConsole.h"
#include "KqIOUtils.h"
#include "KqNumbers.h"
#include "KqOwnFileRead.h"
#include "KqStrings.h"

// The translator belongs to this unit's start and end: defined here, every
// program that translates links the start below.
TKqLang* xKqLang = nullptr;

namespace {

// Creates the translator during static initialisation and frees it at program end. An exception
// must not leave the constructor, as that would end the program before main; xKqLang then stays
// nil.
struct TLangTextfileUnit {
  TLangTextfileUnit() {
    try {
      xKqLang = new TKqLangTextfile;
    } catch (...) {
      LogExceptionP(QStringLiteral("lang"), ltError);
    }
  }
  ~TLangTextfileUnit() {
    delete xKqLang;
    xKqLang = nullptr;
  }
} xLangTextfileUnit;

// Sorting and searching must use this same order, or the binary search would miss texts.
bool fLessNoCaseF(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) < 0;
}

}  // namespace

// Both column numbers start at 0, so sTxtCompF returns its input until a language has been set.
TKqLangTextfile::TKqLangTextfile(const QString& sFilename) {
  if (sFilename == QStringLiteral("<program>"))
    SetFilename(sProgramBaseNameF() + QStringLiteral(".lng"));
  else if (!sFilename.isEmpty())
    SetFilename(sFilename);
}

void TKqLangTextfile::SetFilename(const QString& s) {
  FFilename = s;
  TextReloadP();
}

// The column is cached for sTxtCompF; -1 stands for a language without a column.
void TKqLangTextfile::SetLangIsoFrom(TLangIso639 e) {
  TKqLang::SetLangIsoFrom(e);
  iLangIdxFrom = iLangIdxFromF(e);
}

void TKqLangTextfile::SetLangIsoTo(TLangIso639 e) {
  TKqLang::SetLangIsoTo(e);
  iLangIdxTo = iLangIdxFromF(e);
}

// The lock covers only the copy of the pointer. The caller's copy keeps its set alive even if a
// reload replaces it meanwhile.
std::shared_ptr<const TKqLangTextfile::TTables> TKqLangTextfile::xTablesF() const {
  QMutexLocker xLock(&xTablesMutex);
  return xTables;
}

int TKqLangTextfile::TTables::iColumnOfF(TLangIso639 e) const {
  for (qsizetype i = 0; i < xLanguages.size(); ++i)
    if (xLanguages.at(i).first.compare(QLatin1String(asLangIsoCode[e]), Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  return -1;
}

// Finds the first equal entry, ignoring case. As the sort is stable, a text that occurs in rows 2
// and 7 gives row 2.
int TKqLangTextfile::TTables::iRowOfF(int iCol, const QString& s) const {
  if (iCol < 0 || iCol >= xLangSorted.size()) return -1;
  const auto& xCol = xLangSorted.at(iCol);
  const auto it = std::lower_bound(xCol.begin(), xCol.end(), s,
                                   [](const auto& a, const QString& b) { return fLessNoCaseF(a.first, b); });
  return it != xCol.end() && it->first.compare(s, Qt::CaseInsensitive) == 0 ? it->second : -1;
}

// A file that cannot be read well (one line only, broken UTF-8) loads what it
// can with a warning; the program then shows the German texts it lacks.
void TKqLangTextfile::TextReloadP() {
  // When the file cannot be read, the function returns early and the tables loaded before stay in
  // use.
  const TKqOwnFileRead xF = xOwnFileReadF(FFilename);
  if (!xF.fReadF()) {
    LogP(xF.fAbsent ? QStringLiteral("LangText not found: ") + FFilename : QStringLiteral("LangText: ") + xF.sWhy,
         ltWarning);
    return;
  }
  LogP(sFormatSafeF(QStringLiteral("Language file [%s]"), {FFilename}), ltDebug);
  const QByteArray& xBytes = xF.xData;
  QStringDecoder xDec(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString sText = xDec.decode(xBytes);
  if (xDec.hasError())
    LogP(sFormatSafeF(QStringLiteral("Language file [%s]: invalid UTF-8"), {FFilename}), ltWarning);
  // A byte order mark left here would become part of the first language code, and that column
  // would not be found.
  if (sText.startsWith(QChar(0xFEFF))) sText.remove(0, 1);
  // The pairs go first; otherwise each "\r\n" would turn into two line ends.
  sText.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  QStringList xLines = sText.split(u'\n');
  while (!xLines.isEmpty() && xLines.back().trimmed().isEmpty()) xLines.removeLast();
  if (xLines.size() < 2) LogP(QStringLiteral("Language file empty"), ltWarning);

  auto xNew = std::make_shared<TTables>();
  if (!xLines.isEmpty())
    for (const QString& sCode : xLines.first().split(u';')) {
      xNew->xLanguages.append({sCode.trimmed(), LangFromCodeF(sCode.trimmed())});
      xNew->afHasTexts.append(xNew->afHasTexts.isEmpty());  // the first column is the source
      xNew->xLangRaw.append(QStringList());
      xNew->xLangSorted.append(QList<std::pair<QString, int>>());
    }
  int iRow = 0;
  for (qsizetype iLine = 1; iLine < xLines.size(); ++iLine) {
    const QString& sLine = xLines.at(iLine);
    if (sLine.trimmed().isEmpty()) continue;
    const QStringList xFields = sLine.split(u';');
    // Only a line without ";" can be a remark: "#a;b" is read as a row of texts.
    if (xFields.size() == 1 && xFields.first().startsWith(u'#')) continue;
    // Each column gets exactly one entry per row, so a row number holds for all columns. With the
    // header "de;en;fr", the row "Ja;Yes" stores "Ja" for fr. Fields beyond the header are
    // ignored.
    for (qsizetype i = 0; i < xNew->xLangRaw.size(); ++i) {
      // a missing or empty cell takes the row's first text
      const bool fOwn = i < xFields.size() && !xFields.at(i).isEmpty();
      if (fOwn) xNew->afHasTexts[i] = true;
      const QString s = fOwn ? xFields.at(i) : xFields.first();
      xNew->xLangRaw[i].append(s);
      xNew->xLangSorted[i].append({s, iRow});
    }
    ++iRow;
  }
  for (auto& xCol : xNew->xLangSorted)
    std::stable_sort(xCol.begin(), xCol.end(),
                     [](const auto& a, const auto& b) { return fLessNoCaseF(a.first, b.first); });
  {
    // The set is complete and sorted before it is published, and it is not changed afterwards.
    QMutexLocker xLock(&xTablesMutex);
    xTables = std::move(xNew);
  }
  xTxtNotFound.clear();
}

// The languages a user can choose: a column without a text of its own would
// show every text in German.
void TKqLangTextfile::IterateLanguagesP(const std::function<void(TLangIso639)>& xProc) {
  // The snapshot stays valid even if the callback reloads the file.
  const auto xT = xTablesF();
  for (qsizetype i = 0; i < xT->xLanguages.size(); ++i)
    if (xT->afHasTexts.at(i)) xProc(xT->xLanguages.at(i).second);
}

int TKqLangTextfile::iLangIdxFromF(TLangIso639 e) {
  const auto xT = xTablesF();
  if (xT->xLanguages.isEmpty()) return -1;
  if (e == eLi_current) {
    LogP(QStringLiteral("Unexpected: Try to get default language index"), ltWarning);
    return iLangIdxFrom;
  }
  const int iIdx = xT->iColumnOfF(e);
  if (iIdx < 0) LogP(sFormatSafeF(QStringLiteral("Language [%s] not found"), {asLangIsoCode[e]}), ltWarning);
  return iIdx;
}

QString TKqLangTextfile::sTxtCompF(const QString& sIn, const QObject* xComp) {
  // Equal column numbers need no lookup; this also covers both being -1, as when no table is
  // loaded.
  if (sIn.trimmed().isEmpty() || fIsNumberF(sIn) || iLangIdxFrom == iLangIdxTo) return sIn;
  const auto xT = xTablesF();
  // The cached numbers may stem from an earlier table set, so they are checked against this one.
  if (iLangIdxFrom < 0 || iLangIdxTo < 0 || iLangIdxFrom >= xT->xLangSorted.size() ||
      iLangIdxTo >= xT->xLangRaw.size()) {
    if (!xT->xLanguages.isEmpty() || QFileInfo(FFilename).isFile())
      LogP(QStringLiteral("Lang: no column for the language"), ltError);
    else
      LogP(QStringLiteral("LangText not found: ") + FFilename, ltWarning, {loOnce});
    return sIn;
  }
  const int iRow = xT->iRowOfF(iLangIdxFrom, sIn);
  if (iRow >= 0) return xT->xLangRaw.at(iLangIdxTo).at(iRow);
  if (fDebugMode) {
    const QString sPlace = xComp ? sNameFullF(xComp) : QStringLiteral("?");
    // The "=" ends the key, so that "Ja" does not match the entry of "Jahr". A second miss of "Ja"
    // extends its entry to "Ja=place;place".
    const QString sKey = sIn + u'=';
    auto itLine = std::find_if(xTxtNotFound.begin(), xTxtNotFound.end(),
                               [&](const QString& s) { return s.startsWith(sKey); });
    if (itLine == xTxtNotFound.end())
      xTxtNotFound.append(sKey + sPlace);
    else
      *itLine += u';' + sPlace;
  }
  return sIn;
}

// The same lookup from German into the new language, for other threads: it
// changes nothing and logs nothing.
QString TKqLangTextfile::sTxtDeXxSafeF(const QString& sTxtDe) const {
  if (sTxtDe.trimmed().isEmpty() || fIsNumberF(sTxtDe)) return sTxtDe;
  // Both columns and the row come from this one snapshot, so they fit together even if a reload
  // happens in between. The cached column numbers are not used, since they change with the mode.
  const auto xT = xTablesF();
  const int iFrom = xT->iColumnOfF(eLi_de), iTo = xT->iColumnOfF(eLangIsoNew);
  if (iFrom < 0 || iTo < 0 || iFrom == iTo) return sTxtDe;
  const int iRow = xT->iRowOfF(iFrom, sTxtDe);
  return iRow >= 0 ? xT->xLangRaw.at(iTo).at(iRow) : sTxtDe;
}
