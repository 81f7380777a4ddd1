// The link between a dataset and what shows or follows it (grids, frames, a
// detail table): tells when the current record or its values changed and when
// the state changed.
#pragma once

#include <QObject>
#include <QPointer>

#include "KqDataSet.h"

class TDataSource : public QObject {
  Q_OBJECT
 public:
  explicit TDataSource(QObject* xOwner = nullptr);
  TDataSet* DataSet() const { return xDs.data(); }
  void SetDataSet(TDataSet* x);
  TDataSetState State() const { return xDs ? xDs->State() : dsInactive; }

 signals:
  // The current record moved, the rows were listed anew, or a value changed:
  // xField is the field whose value was set, null for a change of the record.
  void dataChanged(TField* xField = nullptr);
  void stateChanged();
  void dataSetChanged();

 private:
  QPointer<TDataSet> xDs;
};
