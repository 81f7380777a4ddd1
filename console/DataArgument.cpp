/*
 * Turns the rows of the argument query into shared TArgument objects and works out, on first
 * request, what kind of value each parameter takes. RefreshP fills the list, FilterP then sets the
 * fSel marks from the group selection and a search text, and IterateSelP hands out the marked
 * arguments. A parameter's type comes from its bracketed description, which can declare a switch,
 * and from the word at the same position of the sample text. The types are kept in the argument
 * once built, so a later change of its description or sample does not reach them.
 */
#include "DataArgument.h"

#include <cmath>

#include "KqConsole.h"
#include "KqDataSet.h"
#include "KqField.h"

// Has to run before InitP: a pdtBool set here makes InitP keep the type for a sample such as "0",
// which would otherwise be classified as a small integer.
void TArgumentParamInfo::InitByDescP(const QString& sDesc) {
  if (sDesc.startsWith(QLatin1String("0/1"))) ePdt = pdtBool;
}

namespace {

// Single values are looked up before the ranges, because they lie inside them: 6 is pdtClass
// although it is below 7. After that the first range that fits wins, so 5 gives pdtInt7, 12 gives
// pdtInt15 and 200 gives pdtInt255. Negative numbers end in pdtInt7.
TParamDataType eIntTypeF(qint64 v) {
  switch (v) {
    case 6: return pdtClass;
    case 24: return pdtEllipsoid;
    case 32: return pdtCores;
    case 36: return pdtPointSize;
    case 30:
    case 31: return pdtScanangle30;
    case 50: return pdtBitMask255;
    case 60: return pdtSeconds;
    case 80: return pdtColor100;
    case 12756: return pdtGpsTime;
    default: break;
  }
  if (v <= 7) return pdtInt7;
  if (v <= 15) return pdtInt15;
  // Must stay ahead of the test for 255, which would swallow 233 to 239 too.
  if (v >= 233 && v <= 239) return pdtColorU8;
  if (v <= 255) return pdtInt255;
  if (v >= 4326 && v <= 4358) return pdtEpsg;
  // 65535 is left out on purpose of the range and ends in pdtIntOther, as do numbers above 987167.
  if (v <= 987167 && v != 65535) return pdtColorU16;
  return pdtIntOther;
}

// The order decides again: 0.5 gives pdtFloat0to1, 1.4 gives pdtLasVersion before the range up to
// 3 can take it, 2.5 gives pdtFloatSmall and 50 gives pdtFloatMed. Negative numbers fall into
// pdtFloatSmall.
TParamDataType eFloatTypeF(double d) {
  if (d >= 0 && d <= 1) return pdtFloat0to1;
  if (d == 1.4) return pdtLasVersion;
  if (d <= 3) return pdtFloatSmall;
  if (d <= 100) return pdtFloatMed;
  return pdtFloatAll;
}

}  // namespace

// Tries the narrowest reading first: integer, number, one of the fixed words, file, and at last
// plain string. A word that passes an earlier test never reaches a later one, so "0.5" is a number
// and not a file name with a dot.
void TArgumentParamInfo::InitP(const QString& sVal) {
  sSample = sVal;
  if (sVal.isEmpty()) {
    ePdt = pdtUnknown;
    dSample = 0;
    return;
  }
  if (ePdt == pdtBool) return;
  bool fOk = false;
  const int v = sVal.toInt(&fOk);
  if (fOk) {
    dSample = v;
    ePdt = eIntTypeF(v);
    return;
  }
  // Commas are dropped only for the number test; sSample keeps the word as written. "1,000" fails
  // as an integer and then counts as the number 1000.
  QString sNum = sVal;
  sNum.remove(u',');
  const double d = sNum.toDouble(&fOk);
  if (fOk && std::isfinite(d)) {
    dSample = d;
    ePdt = eFloatTypeF(d);
    return;
  }
  static const std::pair<const char*, TParamDataType> axWords[] = {{"230 2025", pdtFileCreationDate},
                                                                   {"xyzc", pdtParse},
                                                                   {"space", pdtSeparator},
                                                                   {"CO_S", pdtCrsStatePlan},
                                                                   {"32U", pdtCrsUtm}};
  for (const auto& [s, e] : axWords) {
    if (sVal == QLatin1String(s)) {
      ePdt = e;
      return;
    }
  }
  const qsizetype p = sVal.indexOf(u'.');
  // Needs something before the first dot and at least two characters after it. "lidar.las" has its
  // dot at 5 and a size of 9, so 5 < 7 holds and the sample becomes "las"; "a.b" fails with 1 < 1.
  if (p > 0 && p < sVal.size() - 2) {
    ePdt = pdtFile;
    sSample = sVal.mid(p + 1);
    return;
  }
  // A drive path, or an absolute path of this system.
  if (sVal.mid(1, 2) == QLatin1String(":\\") || sVal.startsWith(u'/')) {
    ePdt = pdtFile;
    return;
  }
  ePdt = pdtString;
}

// The quotes stay part of the word, and an unclosed quote takes the rest of the text into one
// word. Two blanks in a row give an empty word between them, which keeps later words at their
// positions.
QStringList xSplitWordsF(const QString& s) {
  QStringList xSl;
  QString sWord;
  bool fQuoted = false;
  for (const QChar c : s) {
    if (c == u'"') fQuoted = !fQuoted;
    if (c == u' ' && !fQuoted) {
      xSl.append(sWord);
      sWord.clear();
    } else {
      sWord.append(c);
    }
  }
  if (!sWord.isEmpty() || !xSl.isEmpty()) xSl.append(sWord);
  return xSl;
}

// The catalogue's own sample wins. Without one, the bracketed parts of the description serve as
// placeholders, each text once whatever its case; without brackets, placeholders are numbered from
// "n", so three parameters give "[n] [o] [p]".
QString TArgument::sSampleF() const {
  if (!sParamSample.isEmpty()) return sParamSample;
  QString sOut;
  QStringList xSeen;
  qsizetype iPos = 0;
  for (;;) {
    const qsizetype iOpen = sDesc.indexOf(u'[', iPos);
    if (iOpen < 0) break;
    const qsizetype iClose = sDesc.indexOf(u']', iOpen + 1);
    const QString sPart = iClose < 0 ? sDesc.mid(iOpen + 1) : sDesc.mid(iOpen + 1, iClose - iOpen - 1);
    if (sPart.isEmpty()) break;
    if (!xSeen.contains(sPart, Qt::CaseInsensitive)) {
      xSeen.append(sPart);
      sOut += u'[' + sPart + QLatin1String("] ");
    }
    if (iClose < 0) break;
    iPos = iClose + 1;
  }
  const qsizetype k = xSeen.size();
  // A count that differs is only logged; the placeholders found are still returned.
  if (k > 0 && iParamCount > 0 && k != iParamCount)
    LogP(QStringLiteral("param desc invalid: [%1]: %2").arg(sName, sDesc), ltDebug);
  if (k == 0)
    for (int i = 0; i < iParamCount; ++i) sOut += QLatin1String(" [") + QChar(u'n' + i) + u']';
  return sOut.trimmed();
}

// Fills the mutable cache from const callers. Nothing is done while the cache already covers
// iParamCount entries.
void TArgument::ParamInfoBuildP() const {
  if (iParamCount <= 0) {
    aeArgumentParamInfo.clear();
    return;
  }
  if (aeArgumentParamInfo.size() >= size_t(iParamCount)) return;
  aeArgumentParamInfo.assign(size_t(iParamCount), TArgumentParamInfo{});
  for (auto& x : aeArgumentParamInfo) x.InitP(QString());
  QStringList xDescs;
  QString s = sDesc;
  for (;;) {
    const qsizetype i = s.indexOf(u'[');
    if (i < 0) break;
    const QString sPre = s.left(i);
    s = s.mid(i + 1);
    if (sPre.isEmpty()) continue;
    const qsizetype j = s.indexOf(u']');
    const QString sPart = j < 0 ? s : s.left(j);
    s = j < 0 ? QString() : s.mid(j + 1);
    if (!sPart.isEmpty()) xDescs.append(sPart);
  }
  // Description i and word i of the sample belong to the same parameter. Where either list is
  // shorter, an empty string stands in, and an empty sample word gives pdtUnknown.
  const QStringList xWords = xSplitWordsF(sSampleF());
  for (int i = 0; i < iParamCount; ++i) {
    auto& x = aeArgumentParamInfo[size_t(i)];
    x.InitByDescP(i < xDescs.size() ? xDescs.at(i) : QString());
    x.InitP(i < xWords.size() ? xWords.at(i) : QString());
  }
}

// The index is checked before the cache is built, so every accepted index has an entry. On false,
// xApi is left untouched.
bool TArgument::fArgumentParamInfoF(int iIdx, TArgumentParamInfo& xApi) const {
  if (iIdx < 0 || iIdx >= iParamCount) return false;
  ParamInfoBuildP();
  xApi = aeArgumentParamInfo[size_t(iIdx)];
  return true;
}

TArgumentParamInfo TArgument::xArgumentParamInfoF(int iIdx) const {
  TArgumentParamInfo x;
  if (!fArgumentParamInfoF(iIdx, x)) x.InitP(QString());
  return x;
}

// Relies on the query's order: an argument in several groups comes as several adjacent rows, and
// only the last object is compared. Groups A and B of one argument thus give two rows but one
// object with both codes. New objects start unselected, so FilterP has to run afterwards to set
// the marks and iCntSel.
void TListArgument::RefreshP(TDataSet& qryAg) {
  LogP(QStringLiteral("data argument refresh"), ltDebug);
  qryAg.Close();
  qryAg.Open();
  qryAg.First();
  clear();
  TField* xId = qryAg.FieldByName(QStringLiteral("ArgumentId"));
  TField* xGroup = qryAg.FieldByName(QStringLiteral("AGroup"));
  TField* xName = qryAg.FieldByName(QStringLiteral("Name"));
  TField* xDesc = qryAg.FieldByName(QStringLiteral("Desc"));
  TField* xCount = qryAg.FieldByName(QStringLiteral("ParamCount"));
  TField* xSample = qryAg.FieldByName(QStringLiteral("ParamSample"));
  for (; !qryAg.Eof(); qryAg.Next()) {
    const int iId = xId->AsInteger();
    if (!isEmpty() && last()->iId == iId) {
      if (!xGroup->IsNull()) {
        if (!last()->xSlAGroup) last()->xSlAGroup.emplace();
        last()->xSlAGroup->append(xGroup->AsString());
      }
      continue;
    }
    auto x = std::make_shared<TArgument>();
    x->sName = xName->AsString();
    x->sDesc = xDesc->AsString();
    x->iParamCount = xCount->AsInteger();
    x->sParamSample = xSample->AsString();
    // Upper-cased once here so that FilterP can search name and description together without
    // regard to case.
    x->sNameDescUpper = (x->sName + u' ' + x->sDesc).toUpper();
    x->iId = iId;
    // Taken before the append, so it equals the object's position in the list.
    x->iIdx = int(size());
    if (!xGroup->IsNull()) x->xSlAGroup = QStringList{xGroup->AsString()};
    append(std::move(x));
  }
}

bool TListArgument::fInSelF(const QString& sGroup) const { return xSlAGroupSel.contains(sGroup, Qt::CaseInsensitive); }

void TListArgument::AGroupAddP(const QString& sAGroup) {
  if (!fInSelF(sAGroup)) xSlAGroupSel.append(sAGroup);
}

void TListArgument::AGroupDelP(const QString& sAGroup) {
  // Runs backwards so that a removal does not shift entries still to be looked at.
  for (qsizetype i = xSlAGroupSel.size() - 1; i >= 0; --i)
    if (xSlAGroupSel.at(i).compare(sAGroup, Qt::CaseInsensitive) == 0) xSlAGroupSel.removeAt(i);
}

void TListArgument::AGroupAllP(const TListAGroup& xAg) {
  xSlAGroupSel.clear();
  for (const auto& x : xAg) xSlAGroupSel.append(x.sAGroup);
}

// An empty selection means no restriction and lets every argument through. As soon as one group is
// selected, arguments without groups drop out.
bool TListArgument::fIdxInAGroupSelF(int iIdx) const {
  if (xSlAGroupSel.isEmpty()) return true;
  const QStringList* xSl = xSlAGroupOfIdxF(iIdx);
  if (!xSl) return false;
  for (const auto& s : *xSl)
    if (fInSelF(s)) return true;
  return false;
}

// The pointer leads into the argument itself and is valid only as long as that argument lives and
// keeps its groups.
const QStringList* TListArgument::xSlAGroupOfIdxF(int iIdx) const {
  if (iIdx < 0 || iIdx >= size()) return nullptr;
  const auto& x = at(iIdx)->xSlAGroup;
  return x ? &*x : nullptr;
}

bool TListArgument::fIsAGroupInItemF(int iIdx, const QString& sGroup) const {
  const QStringList* xSl = xSlAGroupOfIdxF(iIdx);
  return xSl && xSl->contains(sGroup, Qt::CaseInsensitive);
}

int TListArgument::iIdxOfIdF(int iId) const {
  for (qsizetype i = 0; i < size(); ++i)
    if (at(i)->iId == iId) return int(i);
  return -1;
}

// Both conditions must hold, the group selection and the text; an empty text matches all. The
// marks do not follow later changes of the group selection, so call this again after each.
void TListArgument::FilterP(const QString& sFilter) {
  iCntSel = 0;
  const QString sUp = sFilter.toUpper();
  for (qsizetype i = 0; i < size(); ++i) {
    TArgument& x = *at(i);
    x.fSel = fIdxInAGroupSelF(int(i)) && (sUp.isEmpty() || x.sNameDescUpper.contains(sUp));
    if (x.fSel) ++iCntSel;
  }
}

void TListArgument::IterateSelP(const std::function<void(const TArgument&)>& xProc) const {
  for (const auto& x : *this)
    if (x->fSel) xProc(*x);
}
