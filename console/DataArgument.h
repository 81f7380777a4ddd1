// The arguments of the tool catalogue held in memory: one argument with its
// parameter sample and the lazily built type of every parameter, the list of
// all arguments with the group selection and text filter, and the argument
// groups.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "KqLists.h"

class TDataSet;

enum TParamDataType : quint8 {
  pdtUnknown,
  pdtBool,
  pdtInt7,
  pdtInt15,
  pdtInt255,
  pdtIntOther,
  pdtScanangle30,
  pdtClass,
  pdtBitMask255,
  pdtEllipsoid,
  pdtCores,
  pdtPointSize,
  pdtSeconds,
  pdtColor100,
  pdtColorU8,
  pdtColorU16,
  pdtEpsg,
  pdtGpsTime,
  pdtFloat0to1,
  pdtFloatSmall,
  pdtLasVersion,
  pdtFloatMed,
  pdtFloatAll,
  pdtFileCreationDate,
  pdtParse,
  pdtSeparator,
  pdtCrsStatePlan,
  pdtCrsUtm,
  pdtString,
  pdtFile
};

// What the catalogue knows of one parameter position of an argument.
struct TArgumentParamInfo {
  TParamDataType ePdt = pdtUnknown;
  double dSample = 0;  // the sample as a number, 0 when it is none
  QString sSample;     // the sample word, or the extension of a file sample

  // A parameter described as "0/1 ..." is a switch.
  void InitByDescP(const QString& sDesc);
  // Classifies a sample word.
  void InitP(const QString& sVal);
};

// Words separated by single blanks; a double-quoted part stays one word.
QStringList xSplitWordsF(const QString& s);

class TArgument {
 public:
  QString sParamSample;
  int iId = 0;
  int iIdx = 0;
  QString sName;  // without the leading "-"
  QString sDesc;  // its parts in square brackets name the parameters
  int iParamCount = 0;
  bool fSel = false;
  QString sNameDescUpper;
  std::optional<QStringList> xSlAGroup;  // group codes in code order; none without groups

  QString sSampleF() const;
  QString sTextF() const { return u'-' + sName + u' ' + sSampleF(); }
  bool fArgumentParamInfoF(int iIdx, TArgumentParamInfo& xApi) const;
  TArgumentParamInfo xArgumentParamInfoF(int iIdx) const;

 private:
  void ParamInfoBuildP() const;
  mutable std::vector<TArgumentParamInfo> aeArgumentParamInfo;
};
using TArgumentPtr = std::shared_ptr<TArgument>;

struct TAGroup {
  bool fSel = false;
  QString sAGroup;
  int iPrio = 0;
  int iOrder = 0;
  QString sName;
  QString sDesc;
  int iImageIndex = 0;
};
using TListAGroup = TListIt<TAGroup>;

// All arguments of the catalogue, in name order. The arguments are shared:
// holders (tokens, the browser) keep theirs alive across a refresh.
class TListArgument : public TListIt<TArgumentPtr> {
 public:
  int iCntSel = 0;
  QStringList xSlAGroupSel;  // the selected group codes, unsorted
  int CntSel() const { return iCntSel; }
  int AGroupCntSel() const { return int(xSlAGroupSel.size()); }

  // Reads the rows of the argument query (ArgumentId, AGroup, Name, Desc,
  // ParamCount, ParamSample, ordered by name, id, group).
  void RefreshP(TDataSet& qryAg);
  void AGroupAddP(const QString& sAGroup);
  void AGroupDelP(const QString& sAGroup);
  void AGroupAllP(const TListAGroup& xAg);
  void AGroupNoneP() { xSlAGroupSel.clear(); }
  bool fIdxInAGroupSelF(int iIdx) const;
  const QStringList* xSlAGroupOfIdxF(int iIdx) const;
  bool fIsAGroupInItemF(int iIdx, const QString& sGroup) const;
  int iIdxOfIdF(int iId) const;
  void FilterP(const QString& sFilter);
  void IterateSelP(const std::function<void(const TArgument&)>& xProc) const;

 private:
  bool fInSelF(const QString& sGroup) const;
};
