// A table model over a dataset for QTableView: one column per visible field
// (its label as the title), one row per shown record; rows are read by
// position and never move the current record.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include "KqDataSet.h"

class TDataSetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum { BookmarkRole = Qt::UserRole + 1 };
  explicit TDataSetModel(TDataSet* xDataSet, QObject* xOwner = nullptr);
  TDataSet* DataSet() const { return xDs.data(); }
  TField* xFieldOfColumnF(int iCol) const;
  // The columns by field name (a missing field shows an empty column); none:
  // one column per visible field.
  void ColumnsSetP(const QStringList& asFields);
  int iColumnOfFieldF(const TField* x) const;

  int rowCount(const QModelIndex& xParent = {}) const override;
  int columnCount(const QModelIndex& xParent = {}) const override;
  QVariant data(const QModelIndex& xIdx, int iRole) const override;
  QVariant headerData(int iSection, Qt::Orientation eOrient, int iRole) const override;
  Qt::ItemFlags flags(const QModelIndex& xIdx) const override;

 private:
  QPointer<TDataSet> xDs;
  QList<int> aiFields;  // field index per column, -1 for none
  QStringList asColumns;
  bool fInReset = false;
  void ColumnsP();
};
