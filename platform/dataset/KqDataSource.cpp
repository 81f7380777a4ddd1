/*
 * Passes a dataset's signals on as its own, so that followers stay connected here while the
 * dataset behind it is exchanged.
 */
#include "KqDataSource.h"

TDataSource::TDataSource(QObject* xOwner) : QObject(xOwner) {}

void TDataSource::SetDataSet(TDataSet* x) {
  if (x == xDs) return;
  if (xDs) disconnect(xDs, nullptr, this, nullptr);
  xDs = x;
  if (x) {
    connect(x, &TDataSet::currentChanged, this, [this] { emit dataChanged(); });
    connect(x, &TDataSet::resetEnd, this, [this] { emit dataChanged(); });
    connect(x, &TDataSet::rowChanged, this, [this](int iRow, int iField) {
      // Changes to rows other than the current one are dropped, since followers show only the
      // current record.
      if (!xDs || iRow != xDs->iRowCurrentF()) return;
      emit dataChanged(iField >= 0 && iField < xDs->FieldCount() ? xDs->Fields(iField) : nullptr);
    });
    connect(x, &TDataSet::stateChanged, this, &TDataSource::stateChanged);
  }
  emit dataSetChanged();
  emit dataChanged();
}
