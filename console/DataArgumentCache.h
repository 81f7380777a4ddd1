// The tool catalogue held in memory for the console: every argument, every
// tool with its arguments and the argument groups, read from the catalogue
// data module's database and published after each full refresh.
#pragma once

#include <QObject>

#include "DataArgument.h"
#include "DataBrekkan.h"
#include "KqNotify.h"

class Tdm;
class TSqlQuery;

enum TDataArgument : quint8 { daArgument, daTool, daAGroup };

class TdmArgumentCache : public QObject {
  Q_OBJECT
 public:
  // Reads through the catalogue module's connection and its table AGroup.
  explicit TdmArgumentCache(Tdm* xDm, QObject* xOwner = nullptr);
  ~TdmArgumentCache() override;

  TKqNotifier<TDataArgument>* xNoti;
  TListArgument xAc;
  TListAGroup xAg;
  TListDataBrekkan xDataBrekkan;
  TSqlQuery *qryAg, *qryDataBrekkan, *qryDataBrekkanModuleArgument;

  // Reloads arguments, tools and groups; the group selection stays.
  void RefreshFullP();
  // The database is open.
  bool fConnectedF() const;

  // The catalogue the console frames read: the one made last while it lives.
  static TdmArgumentCache* xInstanceMayNilF();

 private:
  Tdm* xDm;
};
