// The tools of the catalogue held in memory: every tool with the arguments it
// has directly or through its modules, and the tolerant look-ups by the word
// a user typed.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "DataArgument.h"

struct TArgumentOfBrekkan {
  int iArgumentId = 0;
  int iArgumentIdx = 0;  // index in the argument list, 0 until bound
  bool fModule = false;  // the tool has it through a module
};

class TListArgumentOfBrekkan : public TListIt<TArgumentOfBrekkan> {
 public:
  int iIdxOfArgumentF(const TArgument& xArg) const;
  // The tool's argument of that name (without "-"), ignoring case; the
  // entries must be bound (TDataBrekkan::IdxInitP).
  bool fArgByNameF(const QString& sName, const TListArgument& xAc, TArgumentPtr& xArgument) const;
  void ClearP() { clear(); }
};

class TDataBrekkan {
 public:
  QString sBrekkan;
  QString sDesc;
  TListArgumentOfBrekkan xAol;
  bool fHas32 = false;  // the tools folder holds the executable <tool>
  bool fHas64 = false;  // ... and <tool>64

  bool fHasArgumentIdF(int iId) const;
  bool fIsModuleArgF(int iAid) const;
  bool fIsToolArgF(int iAid) const;
  // Binds the entries to their positions in the argument list, once.
  void IdxInitP(const TListArgument& xAc);
};
using TDataBrekkanPtr = std::shared_ptr<TDataBrekkan>;

class TListDataBrekkan : public TListIt<TDataBrekkanPtr> {
 public:
  // Reads the tool rows (Brekkan, Desc by name) and the tool argument rows
  // (Brekkan, ArgumentId, tm by tool and argument name).
  void RefreshP(TDataSet& qryDataBrekkan, TDataSet& qryDataBrekkanModuleArgument);
  // The tool a loosely written word names: a path, ".exe", a trailing "64",
  // arguments after the word and letter case do not count.
  bool fDataF(const QString& sBrekkanMay, TDataBrekkanPtr& xDlt) const;
  bool fDataBrekkanF(const QString& sBrekkanMay) const;
  // The tool of exactly that name (ignoring case); raises when missing.
  const TDataBrekkanPtr& xDataF(const QString& sBrekkan) const;
  // The name of the executable to run: "64" added or dropped by what the
  // tools folder holds.
  void Brekkan3264FixP(QString& sName) const;
  void BrekkanOfArgumentIdP(int iId, QStringList& xSl) const;
  bool fIsModuleArgF(int iAid) const;
  bool fIsToolArgF(int iAid) const;

 private:
  TDataBrekkanPtr xFindF(const QString& sName) const;
};
