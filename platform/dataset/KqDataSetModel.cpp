/*
 * Shows a dataset's rows to Qt views by turning the dataset's signals into the begin and end calls
 * a Qt model must make, and by answering reads by row position. No row data is kept here: counts,
 * texts and values are fetched from the dataset at each call. The one thing held is the map from
 * columns to field indexes, rebuilt after a dataset reset or when a column list is set.
 */
#include "KqDataSetModel.h"

TDataSetModel::TDataSetModel(TDataSet* xDataSet, QObject* xOwner) : QAbstractTableModel(xOwner), xDs(xDataSet) {
  ColumnsP();
  connect(xDataSet, &TDataSet::resetBegin, this, [this] {
    if (fInReset) return;
    fInReset = true;
    beginResetModel();
  });
  // When no resetBegin came first, the reset is begun here so that the Qt calls stay paired. The
  // columns are rebuilt before endResetModel, because views may only learn of a new column count
  // through a reset.
  connect(xDataSet, &TDataSet::resetEnd, this, [this] {
    if (!fInReset) beginResetModel();
    ColumnsP();
    fInReset = false;
    endResetModel();
  });
  connect(xDataSet, &TDataSet::rowInsertBegin, this, [this](int i) { beginInsertRows({}, i, i); });
  connect(xDataSet, &TDataSet::rowInsertEnd, this, [this] { endInsertRows(); });
  connect(xDataSet, &TDataSet::rowRemoveBegin, this, [this](int i) { beginRemoveRows({}, i, i); });
  connect(xDataSet, &TDataSet::rowRemoveEnd, this, [this] { endRemoveRows(); });
  connect(xDataSet, &TDataSet::rowChanged, this, [this](int i) {
    if (i >= 0 && i < rowCount() && !aiFields.isEmpty()) emit dataChanged(index(i, 0), index(i, columnCount() - 1));
  });
  // The QPointer is already null when destroyed is emitted, so rowCount gives 0 from here on; only
  // the columns need clearing.
  connect(xDataSet, &QObject::destroyed, this, [this] {
    beginResetModel();
    aiFields.clear();
    endResetModel();
  });
}

void TDataSetModel::ColumnsP() {
  aiFields.clear();
  if (!xDs) return;
  if (!asColumns.isEmpty()) {
    for (const QString& s : asColumns) {
      const TField* x = xDs->FindField(s);
      // A name without a field keeps its place as -1, so later columns do not shift: A, X, B with
      // X missing becomes 0, -1, 1 when A and B are fields 0 and 1.
      aiFields.append(x ? x->Index() : -1);
    }
    return;
  }
  for (int i = 0; i < xDs->FieldCount(); ++i)
    if (xDs->Fields(i)->Visible) aiFields.append(i);
}

void TDataSetModel::ColumnsSetP(const QStringList& asFields) {
  beginResetModel();
  asColumns = asFields;
  ColumnsP();
  endResetModel();
}

TField* TDataSetModel::xFieldOfColumnF(int iCol) const {
  // The last test covers a map older than the dataset's fields, which may have become fewer since
  // it was built.
  if (!xDs || iCol < 0 || iCol >= aiFields.size() || aiFields[iCol] < 0 || aiFields[iCol] >= xDs->FieldCount())
    return nullptr;
  return xDs->Fields(aiFields[iCol]);
}

int TDataSetModel::iColumnOfFieldF(const TField* x) const { return x ? static_cast<int>(aiFields.indexOf(x->Index())) : -1; }

int TDataSetModel::rowCount(const QModelIndex& xParent) const {
  if (xParent.isValid() || !xDs || !xDs->Active()) return 0;
  return xDs->iRowCountF();
}

int TDataSetModel::columnCount(const QModelIndex& xParent) const {
  return xParent.isValid() ? 0 : static_cast<int>(aiFields.size());
}

QVariant TDataSetModel::data(const QModelIndex& xIdx, int iRole) const {
  TField* x = xFieldOfColumnF(xIdx.column());
  if (!x || !xIdx.isValid() || xIdx.row() >= rowCount()) return {};
  switch (iRole) {
    case Qt::DisplayRole:
      return xDs->sRowTextF(xIdx.row(), x->Index(), true);
    case Qt::EditRole:
      // Editing gets the typed value and display gets the text: a stored 1 in a boolean field is
      // true here and "True" above, unless OnGetText changes it.
      return x->xVariantOfF(xDs->xRowF(xIdx.row())[static_cast<size_t>(x->Index())]);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignVCenter |
                                 (x->fIsNumericF() ? Qt::AlignRight : Qt::AlignLeft));
    case BookmarkRole:
      return xDs->iRowBookmarkF(xIdx.row());
    default:
      return {};
  }
}

QVariant TDataSetModel::headerData(int iSection, Qt::Orientation eOrient, int iRole) const {
  if (eOrient == Qt::Horizontal) {
    TField* x = xFieldOfColumnF(iSection);
    if (x && iRole == Qt::DisplayRole) return x->DisplayLabel();
    return {};
  }
  return QAbstractTableModel::headerData(iSection, eOrient, iRole);
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& xIdx) const {
  if (!xIdx.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}
