/*
 * Builds the tools with their argument entries by walking two sorted queries in step, and answers
 * look-ups by name or argument id. The entries carry only ids until TDataBrekkan::IdxInitP binds
 * them to positions in an argument list, which fArgByNameF depends on. A refresh makes new tool
 * objects: they are unbound, and their fHas32 and fHas64 are false until set from outside, which
 * Brekkan3264FixP needs. Name comparisons in the look-ups ignore case.
 */
#include "DataBrekkan.h"

#include "KqConsole.h"
#include "KqDataSet.h"
#include "KqExceptions.h"
#include "KqField.h"

int TListArgumentOfBrekkan::iIdxOfArgumentF(const TArgument& xArg) const {
  for (qsizetype i = 0; i < size(); ++i)
    if (at(i).iArgumentId == xArg.iId) return int(i);
  return -1;
}

// Entries whose id was not found when binding have index -1 and are skipped. Unbound entries all
// have index 0 and would all stand for the list's first argument. On false, xArgument is left
// untouched.
bool TListArgumentOfBrekkan::fArgByNameF(const QString& sName, const TListArgument& xAc,
                                         TArgumentPtr& xArgument) const {
  for (const auto& x : *this) {
    if (x.iArgumentIdx < 0 || x.iArgumentIdx >= xAc.size()) continue;
    const TArgumentPtr& xArg = xAc.at(x.iArgumentIdx);
    if (xArg->sName.compare(sName, Qt::CaseInsensitive) == 0) {
      xArgument = xArg;
      return true;
    }
  }
  return false;
}

bool TDataBrekkan::fHasArgumentIdF(int iId) const {
  for (const auto& x : xAol)
    if (x.iArgumentId == iId) return true;
  return false;
}

bool TDataBrekkan::fIsModuleArgF(int iAid) const {
  for (const auto& x : xAol)
    if (x.iArgumentId == iAid && x.fModule) return true;
  return false;
}

bool TDataBrekkan::fIsToolArgF(int iAid) const {
  for (const auto& x : xAol)
    if (x.iArgumentId == iAid && !x.fModule) return true;
  return false;
}

// Index 0 at both ends is taken as "not bound yet". Entries already bound are not bound again, so
// positions are right only for the argument list they were made with. An id missing from the list
// gets -1.
void TDataBrekkan::IdxInitP(const TListArgument& xAc) {
  if (xAol.isEmpty() || xAol.first().iArgumentIdx != 0 || xAol.last().iArgumentIdx != 0) return;
  for (auto& x : xAol) x.iArgumentIdx = xAc.iIdxOfIdF(x.iArgumentId);
}

// The tool rows are only ever moved forward, so both queries must deliver the names in the same
// order. With tools A, B, C and argument rows for A and C, the walk passes over B, which gets no
// object because it has no arguments.
void TListDataBrekkan::RefreshP(TDataSet& qryDataBrekkan, TDataSet& qryDataBrekkanModuleArgument) {
  LogP(QStringLiteral("data brekkans refresh"), ltDebug);
  clear();
  struct TClose {
    TDataSet& a;
    TDataSet& b;
    ~TClose() {
      a.Close();
      b.Close();
    }
  } xClose{qryDataBrekkan, qryDataBrekkanModuleArgument};
  qryDataBrekkan.Close();
  qryDataBrekkan.Open();
  qryDataBrekkanModuleArgument.Close();
  qryDataBrekkanModuleArgument.Open();
  TField* xToolName = qryDataBrekkan.FieldByName(QStringLiteral("Brekkan"));
  TField* xToolDesc = qryDataBrekkan.FieldByName(QStringLiteral("Desc"));
  TField* xBrekkan = qryDataBrekkanModuleArgument.FieldByName(QStringLiteral("Brekkan"));
  TField* xId = qryDataBrekkanModuleArgument.FieldByName(QStringLiteral("ArgumentId"));
  TField* xTm = qryDataBrekkanModuleArgument.FieldByName(QStringLiteral("tm"));
  qryDataBrekkan.First();
  QString sPrev;
  bool fFirst = true;
  for (qryDataBrekkanModuleArgument.First(); !qryDataBrekkanModuleArgument.Eof(); qryDataBrekkanModuleArgument.Next()) {
    const QString sName = xBrekkan->AsString();
    if (sName.isEmpty()) {
      LogP(QStringLiteral("empty Brekkan entry in BrekkanModuleArgument - unexpected. ArgumentId=") +
               QString::number(xId->AsLargeInt()),
           ltWarning);
      continue;
    }
    if (fFirst || sName != sPrev) {
      fFirst = false;
      sPrev = sName;
      while (!qryDataBrekkan.Eof() && xToolName->AsString() != sName) qryDataBrekkan.Next();
      auto x = std::make_shared<TDataBrekkan>();
      x->sBrekkan = sName;
      // A tool without a row of its own is still listed, with an empty description.
      if (!qryDataBrekkan.Eof()) x->sDesc = xToolDesc->AsString();
      append(std::move(x));
    }
    TArgumentOfBrekkan xAob;
    xAob.iArgumentId = int(xId->AsLargeInt());
    xAob.fModule = xTm->AsString() == QLatin1String("m");
    // The list cannot be empty here: the first row with a name has appended its tool just above.
    last()->xAol.append(xAob);
  }
}

namespace {

// Folders go first, so that blanks in them do not cut the name; ".exe" goes before "64", which
// stands in front of it. "C:\My Tools\Foo64.exe -v" becomes "Foo64.exe -v", then "foo64.exe",
// "foo64" and "foo".
QString sNormalisedF(const QString& sIn) {
  QString s = sIn;
  s = s.mid(s.lastIndexOf(u'\\') + 1);
  s = s.mid(s.lastIndexOf(u':') + 1);
  // Also the folders of this system's paths.
  s = s.mid(s.lastIndexOf(u'/') + 1);
  s = s.section(u' ', 0, 0, QString::SectionSkipEmpty).toLower();
  if (s.endsWith(QLatin1String(".exe"))) s.chop(4);
  if (s.endsWith(QLatin1String("64"))) s.chop(2);
  return s;
}

}  // namespace

TDataBrekkanPtr TListDataBrekkan::xFindF(const QString& sName) const {
  for (const auto& x : *this)
    if (x->sBrekkan.compare(sName, Qt::CaseInsensitive) == 0) return x;
  return nullptr;
}

// An empty or unknown name gives false and leaves xDlt as it was; xDataF is the variant that
// throws.
bool TListDataBrekkan::fDataF(const QString& sBrekkanMay, TDataBrekkanPtr& xDlt) const {
  const QString s = sNormalisedF(sBrekkanMay);
  if (s.isEmpty()) return false;
  TDataBrekkanPtr x = xFindF(s);
  if (!x) return false;
  xDlt = std::move(x);
  return true;
}

bool TListDataBrekkan::fDataBrekkanF(const QString& sBrekkanMay) const {
  TDataBrekkanPtr x;
  return fDataF(sBrekkanMay, x);
}

// The reference points to the list's own element, so it must not be kept across a refresh.
const TDataBrekkanPtr& TListDataBrekkan::xDataF(const QString& sBrekkan) const {
  for (const auto& x : *this)
    if (x->sBrekkan.compare(sBrekkan, Qt::CaseInsensitive) == 0) return x;
  throw EOwnUnexpected(QStringLiteral("tool not found: ") + sBrekkan);
}

// Any ".exe" is dropped first. "foo" becomes "foo64" when the tool has a 64-bit executable;
// "foo64" becomes "foo" only when there is just the plain one. An unknown tool keeps its name, and
// so does a tool whose flags are both still false.
void TListDataBrekkan::Brekkan3264FixP(QString& sName) const {
  if (sName.endsWith(QLatin1String(".exe"))) sName.chop(4);
  if (sName.endsWith(QLatin1String("64"))) {
    const QString s32 = sName.left(sName.size() - 2);
    const TDataBrekkanPtr x = xFindF(s32);
    if (x && !x->fHas64 && x->fHas32) sName = s32;
  } else {
    const TDataBrekkanPtr x = xFindF(sName);
    if (x && x->fHas64) sName += QLatin1String("64");
  }
}

void TListDataBrekkan::BrekkanOfArgumentIdP(int iId, QStringList& xSl) const {
  xSl.clear();
  for (const auto& x : *this)
    if (x->fHasArgumentIdF(iId)) xSl.append(x->sBrekkan);
}

// This and fIsToolArgF can both be true for one id, as tools may have the same argument in
// different ways.
bool TListDataBrekkan::fIsModuleArgF(int iAid) const {
  for (const auto& x : *this)
    if (x->fIsModuleArgF(iAid)) return true;
  return false;
}

bool TListDataBrekkan::fIsToolArgF(int iAid) const {
  for (const auto& x : *this)
    if (x->fIsToolArgF(iAid)) return true;
  return false;
}
