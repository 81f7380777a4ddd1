#include "KqLangTextfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

#include "KqComponent.h"
#include "KqConsole.h"
#include "KqIOUtils.h"
#include "KqNumbers.h"
#include "KqStrings.h"

// The translator belongs to this unit's start and end: defined here, every
// program that translates links the start below.
TKqLang* xKqLang = nullptr;

namespace {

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

bool fLessNoCaseF(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) < 0;
}

}  // namespace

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

void TKqLangTextfile::SetLangIsoFrom(TLangIso639 e) {
  TKqLang::SetLangIsoFrom(e);
  iLangIdxFrom = iLangIdxFromF(e);
}

void TKqLangTextfile::SetLangIsoTo(TLangIso639 e) {
  TKqLang::SetLangIsoTo(e);
  iLangIdxTo = iLangIdxFromF(e);
}

// A file that cannot be read well (one line only, broken UTF-8) loads what it
// can with a warning; the program then shows the German texts it lacks.
void TKqLangTextfile::TextReloadP() {
  QFile xF(FFilename);
  if (!QFileInfo(FFilename).isFile() || !xF.open(QIODevice::ReadOnly)) {
    LogP(QStringLiteral("LangText not found: ") + FFilename, ltWarning);
    return;
  }
  xLangRaw.clear();
  xLangSorted.clear();
  xLanguages.clear();
  xTxtNotFound.clear();
  iLangIdxDe = iLangIdxEn = -1;
  LogP(sFormatSafeF(QStringLiteral("Language file [%s]"), {FFilename}), ltDebug);

  const QByteArray xBytes = xF.readAll();
  QStringDecoder xDec(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString sText = xDec.decode(xBytes);
  if (xDec.hasError())
    LogP(sFormatSafeF(QStringLiteral("Language file [%s]: invalid UTF-8"), {FFilename}), ltWarning);
  if (sText.startsWith(QChar(0xFEFF))) sText.remove(0, 1);
  sText.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  QStringList xLines = sText.split(u'\n');
  while (!xLines.isEmpty() && xLines.back().trimmed().isEmpty()) xLines.removeLast();
  if (xLines.size() < 2) LogP(QStringLiteral("Language file empty"), ltWarning);
  if (xLines.isEmpty()) return;

  for (const QString& sCode : xLines.first().split(u';')) {
    xLanguages.append({sCode.trimmed(), LangFromCodeF(sCode.trimmed())});
    xLangRaw.append(QStringList());
    xLangSorted.append(QList<std::pair<QString, int>>());
  }
  int iRow = 0;
  for (qsizetype iLine = 1; iLine < xLines.size(); ++iLine) {
    const QString& sLine = xLines.at(iLine);
    if (sLine.trimmed().isEmpty()) continue;
    const QStringList xFields = sLine.split(u';');
    if (xFields.size() == 1 && xFields.first().startsWith(u'#')) continue;
    for (qsizetype i = 0; i < xLangRaw.size(); ++i) {
      // a missing or empty cell takes the row's first text
      const QString s = i < xFields.size() && !xFields.at(i).isEmpty() ? xFields.at(i) : xFields.first();
      xLangRaw[i].append(s);
      xLangSorted[i].append({s, iRow});
    }
    ++iRow;
  }
  for (auto& xCol : xLangSorted)
    std::stable_sort(xCol.begin(), xCol.end(),
                     [](const auto& a, const auto& b) { return fLessNoCaseF(a.first, b.first); });
}

void TKqLangTextfile::IterateLanguagesP(const std::function<void(TLangIso639)>& xProc) {
  for (const auto& x : xLanguages) xProc(x.second);
}

int TKqLangTextfile::iLangIdxFromF(TLangIso639 e) {
  if (xLanguages.isEmpty()) return -1;
  if (e == eLi_current) {
    LogP(QStringLiteral("Unexpected: Try to get default language index"), ltWarning);
    return iLangIdxFrom;
  }
  if (e == eLi_de && iLangIdxDe >= 0) return iLangIdxDe;
  if (e == eLi_en && iLangIdxEn >= 0) return iLangIdxEn;
  int iIdx = -1;
  for (qsizetype i = 0; i < xLanguages.size(); ++i)
    if (xLanguages.at(i).first.compare(QLatin1String(asLangIsoCode[e]), Qt::CaseInsensitive) == 0) {
      iIdx = static_cast<int>(i);
      break;
    }
  if (e == eLi_de) iLangIdxDe = iIdx;
  if (e == eLi_en) iLangIdxEn = iIdx;
  if (iIdx < 0) LogP(sFormatSafeF(QStringLiteral("Language [%s] not found"), {asLangIsoCode[e]}), ltWarning);
  return iIdx;
}

QString TKqLangTextfile::sTxtCompF(const QString& sIn, const QObject* xComp) {
  if (sIn.trimmed().isEmpty() || fIsNumberF(sIn) || iLangIdxFrom == iLangIdxTo) return sIn;
  if (iLangIdxFrom < 0 || iLangIdxTo < 0 || iLangIdxFrom >= xLangSorted.size() ||
      iLangIdxTo >= xLangRaw.size()) {
    if (!xLanguages.isEmpty() || QFileInfo(FFilename).isFile())
      LogP(QStringLiteral("Lang: no column for the language"), ltError);
    else
      LogP(QStringLiteral("LangText not found: ") + FFilename, ltWarning, {loOnce});
    return sIn;
  }
  const auto& xCol = xLangSorted.at(iLangIdxFrom);
  const auto it = std::lower_bound(xCol.begin(), xCol.end(), sIn,
                                   [](const auto& a, const QString& s) { return fLessNoCaseF(a.first, s); });
  if (it != xCol.end() && it->first.compare(sIn, Qt::CaseInsensitive) == 0)
    return xLangRaw.at(iLangIdxTo).at(it->second);
  if (fDebugMode) {
    const QString sPlace = xComp ? sNameFullF(xComp) : QStringLiteral("?");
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
