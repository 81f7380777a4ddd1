// Any SQL as a dataset: a statement that returns rows opens (its rows are
// read once and can be sorted, filtered and located, but not changed); any
// other statement runs with ExecSql.
#pragma once

#include "KqDataSet.h"

class TSqlQuery : public TDataSet {
  Q_OBJECT
 public:
  explicit TSqlQuery(QObject* xOwner = nullptr);
  ~TSqlQuery() override;

  QString SQL;
  QVariantList Params;  // bound in order to the "?" of the SQL
  // Runs the SQL; returns the rows it changed (also kept in RowsAffected).
  qint64 ExecSql();
  qint64 RowsAffected() const { return iRowsAffected; }

 protected:
  void DoOpenP() override;
  void DoCloseP() override { xRows.clear(); }
  void DoListP() override;
  const TRow& xRowAtF(int iPos) const override { return xRows[static_cast<size_t>(xList.At(iPos))]; }

 private:
  std::vector<TRow> xRows;
  qint64 iRowsAffected = 0;
};
