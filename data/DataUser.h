// The user database's data module: colour maps with their entries, and the
// statistics of tool runs. A missing user database is created with the seed
// maps.
#pragma once

#include <functional>

#include "BaseDataMainZeos.h"
#include "KqNotify.h"
#include "KqVclGr32.h"

class TdmUser : public TdmBaseZeos {
  Q_OBJECT
 public:
  explicit TdmUser(QObject* xOwner = nullptr);
  ~TdmUser() override;

  // The user-database file of the settings page; unset while there is none.
  static std::function<QString()> xDbFileF;

  TKqNotifier<bool>* xNoti;
  TSqlTable *tbColorMap, *tbColorMapItem, *tbExecStat;
  TDataSource *dsColorMap, *dsColorMapItem, *dsExecStat;

  void DbFileSetP() override;
  // Writes the map under its name: the map row, then all its entries anew, in
  // one transaction. With sNameStored, the row of that name is written and
  // renamed (its entries follow it).
  void ColorMapSaveP(const TColorMap32List& xCml, const QString& sNameStored = {});
  // Reads the map of the current ColorMap row.
  void ColorMapLoadP(TColorMap32List& xCml);
  static void tbExecStatDurationHhmmssGetText(TField* xField, QString& sText, bool fDisplayText);

  // Creates the user database with its schema and seed maps: built in a
  // temporary file beside it and renamed into place.
  static void DbCreateP(const QString& sFile);
  // The seed maps: "Rainbow", "PointClass" and one per other colour mode.
  static QList<TColorMap32List> xSeedMapsF();

 protected:
  void ZConnection1AfterConnect() override;
  void ZConnection1BeforeDisconnect() override;
};
