/*
 * Presents one database table as an editable dataset that lists row ids first and loads values by
 * position. Opening reads the column declarations, creates the fields and prepares the statements
 * used per row. Each listing stores the master's values in axLink, and both DoListP and iLocateF
 * build their conditions from it, so a search covers the same detail rows as the last listing.
 * Reads go through a cache filled in blocks, while posts and deletes address one rowid inside a
 * write guard.
 */
#include "KqSqlTable.h"

#include <sqlite3.h>

#include <algorithm>

#include "KqConsole.h"
#include "KqDataSource.h"
#include "KqDbError.h"
#include "KqSqlConnection.h"
#include "KqSqlFold.h"

namespace {
constexpr int iBlockRows = 64;
// Checked before a block is loaded, not per row, so the cache can reach 4096 + 64 = 4160 rows.
constexpr size_t iCacheRowsMax = 4096;
}  // namespace

TSqlTable::TSqlTable(QObject* xOwner) : TDataSet(xOwner) {}

TSqlTable::~TSqlTable() {
  // A pending edit is posted; here a failure can only be logged.
  try {
    // Must run here: once the base destructor runs, virtual calls no longer reach this class's
    // overrides. An exception leaving a destructor would end the program, hence the catch of
    // everything.
    Close();
  } catch (...) {
    LogExceptionP(QStringLiteral("Close [%1]").arg(TableName), ltError);
  }
}

void TSqlTable::SetMasterSource(TDataSource* x) {
  if (x == xMaster) return;
  // Without this, the former master would go on triggering relistings here.
  if (xMaster) disconnect(xMaster, nullptr, this, nullptr);
  xMaster = x;
  if (x) connect(x, &TDataSource::dataChanged, this, &TSqlTable::MasterChangedP);
  if (Active()) ListAgainP();
}

// Chooses the fields here that are compared with the master's: LinkedFields if given, else the
// leading index fields, else fields named as in MasterFields. With MasterFields "Map" and index
// "Map;Item" the result is Map. An index shorter than the master list falls through to the names.
QList<TField*> TSqlTable::xLinkedFieldsF() const {
  if (!xMaster) return {};
  const int iCount = static_cast<int>(MasterFields.split(u';', Qt::SkipEmptyParts).size());
  if (!LinkedFields.isEmpty()) return xFieldListF(LinkedFields);
  const QList<TField*> xIndex = xFieldListF(IndexFieldNames);
  if (xIndex.size() >= iCount && iCount > 0) return xIndex.mid(0, iCount);
  return xFieldListF(MasterFields);
}

QVariantList TSqlTable::axMasterValuesF() const {
  QVariantList ax;
  TDataSet* xDs = xMaster ? xMaster->DataSet() : nullptr;
  const QStringList asNames = MasterFields.split(u';', Qt::SkipEmptyParts);
  for (const QString& s : asNames) {
    TField* x = xDs && xDs->Active() ? xDs->FindField(s.trimmed()) : nullptr;
    // A closed master or an unknown field still adds a null, so that value i keeps belonging to
    // linked field i.
    ax.append(x ? x->xStoredF(x->AsVariant()) : QVariant());
  }
  return ax;
}

void TSqlTable::MasterChangedP() {
  if (!Active()) return;
  // The signal also arrives for changes that leave the link values alone; comparing with those of
  // the last listing avoids a needless relisting.
  if (axMasterValuesF() == axLink) return;
  ListAgainP();
}

void TSqlTable::DoOpenP() {
  if (!xConn) RaiseP(QStringLiteral("No connection"));
  xConn->Connect();
  if (!xConn->fTableExistsF(TableName))
    RaiseP(QStringLiteral("Table [%1] not found in [%2]").arg(TableName, xConn->DatabaseName()));
  sTable = sSqlIdentF(TableName);
  TSqlStmt xInfo(*xConn, QStringLiteral("PRAGMA table_info(%1)").arg(sTable));
  QStringList asCols;
  QList<int> aiPk;
  while (xInfo.fStepF()) {
    const QString sName = xInfo.xColumnF(1).toString();
    int iSize = 0;
    const TFieldType eType = eFieldTypeOfDeclF(xInfo.xColumnF(2).toString(), iSize);
    TField* x = FieldAddP(sName, eType, iSize);
    x->Required = xInfo.iColumnInt64F(3) != 0;
    x->DefaultExpression = xInfo.xColumnF(4).toString();
    // SQLite gives a column's position within the primary key here, counted from 1, and 0 for
    // columns outside it. A key of two columns therefore leaves two entries in aiPk and its
    // Required flags unchanged.
    if (xInfo.iColumnInt64F(5) > 0) aiPk.append(x->Index());
    asCols.append(sSqlIdentF(sName));
  }
  // The row id column fills itself: never required.
  if (aiPk.size() == 1 && Fields(aiPk[0])->DataType() == ftInteger) Fields(aiPk[0])->Required = false;
  sColumns = asCols.join(u',');
  try {
    // Preparing this also tests the table: one created WITHOUT ROWID has no such column, and the
    // statement fails here instead of at the first read.
    xStmtRow = TSqlStmt(*xConn, QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?").arg(sColumns, sTable));
  } catch (const EDatabaseError&) {
    RaiseP(QStringLiteral("Table [%1] in [%2] has no row ids").arg(TableName, xConn->DatabaseName()));
  }
  xStmtDelete = TSqlStmt(*xConn, QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(sTable));
  // Index fields must exist.
  xFieldListF(IndexFieldNames);
}

void TSqlTable::DoCloseP() {
  xCache.clear();
  xStmtRow = TSqlStmt();
  xStmtDelete = TSqlStmt();
}

QString TSqlTable::sWhereF(QVariantList& axParams) const {
  const QList<TField*> xLinked = xLinkedFieldsF();
  if (xLinked.isEmpty()) return {};
  QStringList as;
  for (int i = 0; i < xLinked.size() && i < axLink.size(); ++i) {
    // Comparing with a bound null is never true in SQL, so a closed master yields an empty detail.
    // Values go into axParams in placeholder order; callers must add their own conditions after
    // these.
    as.append(sSqlIdentF(xLinked[i]->FieldName()) + QStringLiteral("=?"));
    axParams.append(axLink[i]);
  }
  return as.join(QStringLiteral(" AND "));
}

// The user's sort field comes before the index fields, and rowid breaks ties so that the order is
// definite. Sorting by Name descending with index City gives kq_key(Name) DESC, kq_key(City),
// rowid, with the column names quoted.
QString TSqlTable::sOrderByF() const {
  QStringList as;
  auto fAddF = [&as](TField* x, bool fDesc) {
    const QString sCol = sSqlIdentF(x->FieldName());
    as.append((x->fIsTextF() ? QStringLiteral("kq_key(%1)").arg(sCol) : sCol) +
              (fDesc ? QStringLiteral(" DESC") : QString()));
  };
  if (!sSortField.isEmpty()) fAddF(FieldByName(sSortField), !fSortAsc);
  for (TField* x : xFieldListF(IndexFieldNames)) fAddF(x, false);
  as.append(QStringLiteral("rowid"));
  return as.join(u',');
}

void TSqlTable::DoListP() {
  xList.Clear();
  xCache.clear();
  // Must precede sWhereF, which reads axLink.
  axLink = axMasterValuesF();
  QVariantList axParams;
  const QString sWhere = sWhereF(axParams);
  const bool fFilter = fFilterActiveF();
  // Values are selected just for a record filter, which has to see each row; otherwise the ids
  // suffice.
  QString sSql = QStringLiteral("SELECT rowid%1 FROM %2").arg(fFilter ? u',' + sColumns : QString(), sTable);
  if (!sWhere.isEmpty()) sSql += QStringLiteral(" WHERE ") + sWhere;
  sSql += QStringLiteral(" ORDER BY ") + sOrderByF();
  TSqlStmt xStmt(*xConn, sSql);
  xStmt.BindAll(axParams);
  if (!fFilter) {
    while (xStmt.fStepF()) xList.Append(xStmt.iColumnInt64F(0));
    return;
  }
  TRow xRow(static_cast<size_t>(FieldCount()));
  while (xStmt.fStepF()) {
    // Column 0 is the rowid, so field i sits in column i + 1.
    for (int i = 0; i < FieldCount(); ++i) xRow[static_cast<size_t>(i)] = xStmt.xColumnF(i + 1);
    if (fRowAcceptedF(xRow)) xList.Append(xStmt.iColumnInt64F(0));
  }
}

const TRow& TSqlTable::xRowAtF(int iPos) const {
  const qint64 iId = xList.At(iPos);
  auto it = xCache.find(iId);
  if (it != xCache.end()) return it->second;
  // Clearing comes before loading, so the row returned below cannot be dropped by it. The returned
  // reference ends with the cache entry: RowForgetP, a relisting or a later clear invalidates it.
  if (xCache.size() > iCacheRowsMax) xCache.clear();
  // Reads the block of rows around the position.
  const int iFrom = iPos - iPos % iBlockRows;
  // Position 130 loads 128 to 191, or up to the end of a shorter list.
  const int iTo = std::min(iFrom + iBlockRows, xList.iCountF());
  for (int i = iFrom; i < iTo; ++i) {
    const qint64 iRowId = xList.At(i);
    if (xCache.count(iRowId)) continue;
    TRow xRow(static_cast<size_t>(FieldCount()));
    xStmtRow.Reset();
    xStmtRow.Bind(1, iRowId);
    // A row deleted since the listing gives no result and is cached with null values.
    if (xStmtRow.fStepF())
      for (int c = 0; c < FieldCount(); ++c) xRow[static_cast<size_t>(c)] = xStmtRow.xColumnF(c);
    xStmtRow.Reset();
    xCache.emplace(iRowId, std::move(xRow));
  }
  return xCache.at(iId);
}

void TSqlTable::RowForgetP(qint64 iId) {
  if (iId == iBookmarkNone)
    xCache.clear();
  else
    xCache.erase(iId);
}

qint64 TSqlTable::DoPostF(bool fInsert, qint64 iId, const TRow& xValues, const std::vector<bool>& afChanged) {
  QStringList asCols;
  QVariantList axParams;
  for (int i = 0; i < FieldCount(); ++i) {
    const auto u = static_cast<size_t>(i);
    // An insert names fields that hold a value or were explicitly set to null; those left out get
    // the database's default. An update names changed fields alone.
    if (fInsert ? (!xValues[u].isNull() || afChanged[u]) : afChanged[u]) {
      asCols.append(sSqlIdentF(Fields(i)->FieldName()));
      axParams.append(xValues[u]);
    }
  }
  if (!fInsert && asCols.isEmpty()) return iId;
  TSqlWriteGuard xGuard(*xConn);
  QString sSql;
  if (fInsert) {
    sSql = asCols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(sTable)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(sTable, asCols.join(u','),
                                       QStringList(asCols.size(), QStringLiteral("?")).join(u','));
  } else {
    // The separator carries the placeholders: columns A and B become "A=?,B=?". The row id is
    // bound last, matching its place in the WHERE.
    sSql = QStringLiteral("UPDATE %1 SET %2=? WHERE rowid=?").arg(sTable, asCols.join(QStringLiteral("=?,")));
    axParams.append(iId);
  }
  if (xConn->ExecSql(sSql, axParams) == 0 && !fInsert)
    throw EDatabaseError(
        QStringLiteral("Database [%1]: the record of [%2] no longer exists").arg(xConn->DatabaseName(), TableName),
        SQLITE_NOTFOUND);
  const qint64 iResult = fInsert ? xConn->LastInsertId() : iId;
  xGuard.Commit();
  return iResult;
}

void TSqlTable::DoDeleteP(qint64 iId) {
  TSqlWriteGuard xGuard(*xConn);
  xStmtDelete.Reset();
  // SQLite refuses to bind on a statement that was stepped and not reset.
  xStmtDelete.Bind(1, iId);
  xStmtDelete.fStepF();
  xStmtDelete.Reset();
  xGuard.Commit();
}

TBookmark TSqlTable::iLocateF(const QList<TField*>& xKeys, const QVariantList& axValues, TLocateOptions se) {
  int iFlags = 0;
  if (se.Contains(loCaseInsensitive)) iFlags |= tmCaseInsensitive;
  if (se.Contains(loPartialKey)) iFlags |= tmPartial;
  QVariantList axParams;
  QStringList asWhere;
  const QString sLink = sWhereF(axParams);
  if (!sLink.isEmpty()) asWhere.append(sLink);
  for (int k = 0; k < xKeys.size(); ++k) {
    const QVariant v = xKeys[k]->xStoredF(axValues[k]);
    const QString sCol = sSqlIdentF(xKeys[k]->FieldName());
    if (v.isNull()) {
      // "=?" with a null would find nothing.
      asWhere.append(sCol + QStringLiteral(" IS NULL"));
    } else if (xKeys[k]->fIsTextF() && iFlags != 0) {
      asWhere.append(QStringLiteral("kq_match(%1,?,%2)").arg(sCol).arg(iFlags));
      axParams.append(v);
    } else {
      asWhere.append(sCol + QStringLiteral("=?"));
      axParams.append(v);
    }
  }
  TSqlStmt xStmt(*xConn, QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3")
                             .arg(sTable, asWhere.join(QStringLiteral(" AND ")), sOrderByF()));
  xStmt.BindAll(axParams);
  // Rows the record filter left out, or added since the last listing, are skipped.
  std::vector<qint64> xSorted;
  if (fFilterActiveF()) {
    // The list is in shown order, so a sorted copy is made for the binary search.
    xSorted = xList.xAllF();
    std::sort(xSorted.begin(), xSorted.end());
  }
  // Hits arrive in shown order, so the first listed one is the topmost match.
  while (xStmt.fStepF()) {
    const qint64 iId = xStmt.iColumnInt64F(0);
    if (fFilterActiveF() ? std::binary_search(xSorted.begin(), xSorted.end(), iId) : xList.iIndexOfF(iId) >= 0)
      return iId;
  }
  return iBookmarkNone;
}

bool TSqlTable::fRelistOnInsertF() const {
  // With an order or a filter the new row may belong elsewhere or be hidden, which only a new
  // listing can tell.
  return !IndexFieldNames.isEmpty() || !sSortField.isEmpty() || fFilterActiveF();
}

void TSqlTable::NewRecordInitP() {
  const QList<TField*> xLinked = xLinkedFieldsF();
  const QVariantList ax = axMasterValuesF();
  // Gives a new detail record the master's key, so that it shows up under that master after
  // posting.
  for (int i = 0; i < xLinked.size() && i < ax.size(); ++i)
    if (!ax[i].isNull()) ValueSetP(xLinked[i]->Index(), ax[i]);
}
