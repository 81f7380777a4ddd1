#include "KqDataSource.h"

TDataSource::TDataSource(QObject* xOwner) : QObject(xOwner) {}

void TDataSource::SetDataSet(TDataSet* x) {
  if (x == xDs) return;
  if (xDs) disconnect(xDs, nullptr, this, nullptr);
  xDs = x;
  if (x) {
    connect(x, &TDataSet::currentChanged, this, &TDataSource::dataChanged);
    connect(x, &TDataSet::resetEnd, this, &TDataSource::dataChanged);
    connect(x, &TDataSet::rowChanged, this, [this](int iRow) {
      if (xDs && iRow == xDs->iRowCurrentF()) emit dataChanged();
    });
    connect(x, &TDataSet::stateChanged, this, &TDataSource::stateChanged);
  }
  emit dataSetChanged();
  emit dataChanged();
}
