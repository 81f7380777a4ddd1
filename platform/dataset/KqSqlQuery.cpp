/*
 * Reads the whole result of a statement into xRows when it opens and afterwards works on memory
 * alone. DoOpenP fills the rows and derives the fields, DoListP puts row indexes into xList in
 * filtered and sorted order, and xRowAtF follows such an index back to its row. Sorting moves the
 * indexes and not the rows, so an index stays good until the rows are cleared. ExecSql is a
 * separate way and leaves the rows as they are.
 */
#include "KqSqlQuery.h"

#include <sqlite3.h>

#include <algorithm>

#include "KqConsole.h"
#include "KqSqlConnection.h"
#include "KqSqlFold.h"
#include "KqSqlStmt.h"

TSqlQuery::TSqlQuery(QObject* xOwner) : TDataSet(xOwner) {}

TSqlQuery::~TSqlQuery() {
  try {
    // Closed here because in the base destructor the overrides of this class can no longer be
    // reached.
    Close();
  } catch (...) {
    LogExceptionP(QStringLiteral("Close query"), ltError);
  }
}

qint64 TSqlQuery::ExecSql() {
  if (!xConn) RaiseP(QStringLiteral("No connection"));
  xConn->Connect();
  iRowsAffected = xConn->ExecSql(SQL, Params);
  return iRowsAffected;
}

void TSqlQuery::DoOpenP() {
  if (!xConn) RaiseP(QStringLiteral("No connection"));
  xConn->Connect();
  TSqlStmt xStmt(*xConn, SQL);
  xStmt.BindAll(Params);
  const int iCols = xStmt.iColumnCountF();
  if (iCols == 0) RaiseP(QStringLiteral("The SQL returns no rows: %1").arg(SQL));
  xRows.clear();
  while (xStmt.fStepF()) {
    TRow xRow(static_cast<size_t>(iCols));
    for (int c = 0; c < iCols; ++c) xRow[static_cast<size_t>(c)] = xStmt.xColumnF(c);
    xRows.push_back(std::move(xRow));
  }
  // Kinds come from the declared column types; an expression takes the kind
  // of its first value.
  for (int c = 0; c < iCols; ++c) {
    int iSize = 0;
    const QString sDecl = xStmt.sColumnDeclTypeF(c);
    TFieldType eType = ftMemo;
    if (!sDecl.isEmpty()) {
      eType = eFieldTypeOfDeclF(sDecl, iSize);
    } else {
      for (const TRow& x : xRows) {
        const int iType = x[static_cast<size_t>(c)].typeId();
        // NULL tells nothing about the kind; a column with nothing but NULL stays ftMemo.
        if (!x[static_cast<size_t>(c)].isValid()) continue;
        eType = iType == QMetaType::LongLong ? ftInteger
                : iType == QMetaType::Double ? ftFloat
                : iType == QMetaType::QByteArray ? ftBlob
                                                 : ftMemo;
        break;
      }
    }
    FieldAddP(xStmt.sColumnNameF(c), eType, iSize);
  }
}

void TSqlQuery::DoListP() {
  xList.Clear();
  std::vector<qint64> aiIds;
  aiIds.reserve(xRows.size());
  for (size_t i = 0; i < xRows.size(); ++i)
    if (!fFilterActiveF() || fRowAcceptedF(xRows[i])) aiIds.push_back(static_cast<qint64>(i));
  if (!sSortField.isEmpty()) {
    const TField* x = FieldByName(sSortField);
    const auto c = static_cast<size_t>(x->Index());
    std::vector<QString> asKeys;
    if (x->fIsTextF()) {
      // Indexed by row number, not by place in aiIds, so rows the filter left out have empty
      // entries.
      asKeys.resize(xRows.size());
      for (qint64 i : aiIds) asKeys[static_cast<size_t>(i)] = sSortKeyF(xRows[static_cast<size_t>(i)][c].toString());
    }
    const bool fAsc = fSortAsc;
    std::stable_sort(aiIds.begin(), aiIds.end(), [&](qint64 a, qint64 b) {
      const QVariant& va = xRows[static_cast<size_t>(a)][c];
      const QVariant& vb = xRows[static_cast<size_t>(b)][c];
      int iCmp = 0;
      // A null counts as smaller: against a value it gives 0 - 1 = -1, so nulls come first
      // ascending and last descending.
      if (va.isNull() || vb.isNull())
        iCmp = int(!va.isNull()) - int(!vb.isNull());
      else if (!asKeys.empty())
        iCmp = asKeys[static_cast<size_t>(a)].compare(asKeys[static_cast<size_t>(b)]);
      else
        iCmp = QVariant::compare(va, vb) == QPartialOrdering::Less ? -1 : (QVariant::compare(va, vb) == QPartialOrdering::Greater ? 1 : 0);
      // Both directions are strict, so equal rows keep the order in which they were read.
      return fAsc ? iCmp < 0 : iCmp > 0;
    });
  }
  for (qint64 i : aiIds) xList.Append(i);
}
