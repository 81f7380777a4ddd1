// The tool catalogue's data module: the suite's tools, their arguments,
// modules, argument groups and synonyms, and the linked and whole-table
// views the tool console reads.
#pragma once

#include <functional>

#include "BaseDataMainZeos.h"
#include "KqNotify.h"

class Tdm : public TdmBaseZeos {
  Q_OBJECT
 public:
  explicit Tdm(QObject* xOwner = nullptr);
  ~Tdm() override;

  // The catalogue file of the settings page; unset while there is none.
  static std::function<QString()> xDbFileF;

  int iOrderBrekkan = -1;
  TKqNotifier<bool>* xNoti;

  TSqlTable *tbArgument, *tbBrekkan, *tbModule, *tbBrekkanArgument, *tbBrekkanModule, *tbModuleArgument, *tbAGroup,
      *tbArgumentAGroup, *tbArgumentSyn, *tbArgumentDescSyn;
  TSqlTable *tbArgumentBrekkan, *tbArgumentModule, *tbArgumentAGroupAll, *tbBrekkanModuleAll, *tbModuleArgumentAll;
  // Tool and argument pairs ordered by tool, then the argument's name.
  TSqlQuery* tbBrekkanArgumentAll;
  TDataSource *dsArgument, *dsBrekkan, *dsModule, *dsBrekkanArgument, *dsBrekkanModule, *dsModuleArgument, *dsAGroup,
      *dsArgumentAGroup, *dsArgumentSyn, *dsArgumentDescSyn, *dsArgumentBrekkan, *dsArgumentModule,
      *dsArgumentAGroupAll, *dsBrekkanArgumentAll, *dsBrekkanModuleAll, *dsModuleArgumentAll;

  void DbFileSetP() override;

 protected:
  void ZConnection1AfterConnect() override;
  void ZConnection1BeforeDisconnect() override;
};
