// A table of the database as a dataset: its rows in index order (or sorted by
// a field), optionally the details of a master's current record, editable.
// Only the row ids are listed; values are read in blocks by position.
#pragma once

#include <unordered_map>

#include "KqDataSet.h"
#include "KqSqlStmt.h"

class TDataSource;

class TSqlTable : public TDataSet {
  Q_OBJECT
 public:
  explicit TSqlTable(QObject* xOwner = nullptr);
  ~TSqlTable() override;

  QString TableName;
  // The order: field names separated by ";" (empty: the order rows were added).
  QString IndexFieldNames;
  bool ReadOnly = false;
  // Detail of the master's current record: MasterFields of the master equal
  // LinkedFields here (empty: the leading index fields, else the same names).
  QString MasterFields;
  QString LinkedFields;
  TDataSource* MasterSource() const { return xMaster; }
  void SetMasterSource(TDataSource* x);

  bool CanModify() const override { return !ReadOnly; }

 protected:
  void DoOpenP() override;
  void DoCloseP() override;
  void DoListP() override;
  const TRow& xRowAtF(int iPos) const override;
  qint64 DoPostF(bool fInsert, qint64 iId, const TRow& xValues, const std::vector<bool>& afChanged) override;
  void DoDeleteP(qint64 iId) override;
  void RowForgetP(qint64 iId) override;
  TBookmark iLocateF(const QList<TField*>& xKeys, const QVariantList& axValues, TLocateOptions se) override;
  bool fRelistOnInsertF() const override;
  void NewRecordInitP() override;

 private:
  TDataSource* xMaster = nullptr;
  QString sTable;  // quoted
  QString sColumns;  // quoted select list
  QVariantList axLink;
  mutable TSqlStmt xStmtRow;
  TSqlStmt xStmtDelete;
  mutable std::unordered_map<qint64, TRow> xCache;

  QList<TField*> xLinkedFieldsF() const;
  QVariantList axMasterValuesF() const;
  QString sWhereF(QVariantList& axParams) const;
  QString sOrderByF() const;
  void MasterChangedP();
};
