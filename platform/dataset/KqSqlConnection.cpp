/*
 * Keeps one SQLite handle and the datasets that work on it. Connect sets the handle up completely
 * before storing it and ExecSql connects when needed, while a TSqlStmt expects the handle to be
 * there. SQLite errors that are raised pass through DamageRaiseP, which reports a damaged file one
 * time. Disconnect closes the datasets ahead of the handle, so their edits can still be posted.
 * TSqlWriteGuard wraps a group of writes on the same connection.
 */
#include "KqSqlConnection.h"

#include <sqlite3.h>

#include "KqConsole.h"
#include "KqDataSet.h"
#include "KqDbError.h"
#include "KqExceptions.h"
#include "KqSqlFold.h"
#include "KqSqlStmt.h"

// A quote inside the name is doubled: a"b becomes "a""b".
QString sSqlIdentF(const QString& s) {
  QString sOut = s;
  sOut.replace(u'"', QStringLiteral("\"\""));
  return u'"' + sOut + u'"';
}

TSqlConnection::TSqlConnection(QObject* xOwner) : QObject(xOwner) {}

TSqlConnection::~TSqlConnection() {
  // Each data set posts its pending edit while the database is still there.
  // One the database refuses is given up, its error logged, so that it never
  // posts without a connection and the data sets after it still post theirs.
  for (TDataSet* x : QList<TDataSet*>(xDataSets)) {
    try {
      x->Close();
    } catch (...) {
      LogExceptionP(QStringLiteral("Edit given up as database [%1] closes").arg(sDatabase), ltError);
      // Cancel drops the refused edit, so the second Close has nothing left to post.
      x->Cancel();
      x->Close();
    }
  }
  try {
    Disconnect();
  } catch (...) {
    LogExceptionP(QStringLiteral("Disconnect"), ltError);
  }
  for (TDataSet* x : xDataSets) x->ConnectionGoneP();
}

void TSqlConnection::SetDatabaseName(const QString& sFile) {
  if (sFile == sDatabase) return;
  // Comes before the new name is stored, so that closing datasets still post to the old file and
  // an error names it.
  Disconnect();
  sDatabase = sFile;
  fDamageTold = false;
}

void TSqlConnection::DamageRaiseP(int iCode, const QString& sText) const {
  // The low byte of an extended code is its primary code: 779, SQLITE_CORRUPT_INDEX, gives 11,
  // SQLITE_CORRUPT.
  const int iPrimary = iCode & 0xff;
  if (iPrimary == SQLITE_CORRUPT || iPrimary == SQLITE_NOTADB) {
    if (fDamageTold) throw EAbort();
    fDamageTold = true;
  }
  throw EDatabaseError(sText, iCode);
}

sqlite3* TSqlConnection::CheckedHandleF() const {
  if (!xDb) throw EDatabaseError(QStringLiteral("Database [%1] is not connected").arg(sDatabase));
  return xDb;
}

void TSqlConnection::RaiseP(int iCode, const QString& sContext) const {
  QString sMsg = xDb ? QString::fromUtf8(sqlite3_errmsg(xDb)) : QString::fromUtf8(sqlite3_errstr(iCode));
  // With no error on the handle its message would read as success, so the text for the given code
  // takes its place.
  if (xDb && sqlite3_errcode(xDb) == SQLITE_OK) sMsg = QString::fromUtf8(sqlite3_errstr(iCode));
  QString sText = QStringLiteral("Database [%1]: %2").arg(sDatabase, sMsg);
  if (!sContext.isEmpty()) sText += QStringLiteral(" [%1]").arg(sContext);
  DamageRaiseP(iCode, sText);
}

void TSqlConnection::Connect() {
  if (xDb) return;
  if (sDatabase.isEmpty()) throw EDatabaseError(QStringLiteral("No database file given"));
  const QByteArray b = sDatabase.toUtf8();
  sqlite3* x = nullptr;
  int rc = sqlite3_open_v2(b.constData(), &x, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(x, 1);
    sqlite3_busy_timeout(x, 5000);
    rc = iSqlFoldFunctionsAddF(x);
  }
  // Reading the schema proves the file is a database; damage further in is
  // reported, with the file's name, when the damaged pages are read.
  const char* asSetup[] = {"SELECT count(*) FROM sqlite_schema", "PRAGMA synchronous=FULL"};
  for (const char* s : asSetup)
    if (rc == SQLITE_OK) rc = sqlite3_exec(x, s, nullptr, nullptr, nullptr);
  // A file where the journal cannot go to a log (a read-only folder) keeps
  // its journal and full synchronous writes.
  if (rc == SQLITE_OK && fWriteAhead && fJournalWalF(x))
    rc = sqlite3_exec(x, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle; code and message must be taken from it before
    // it is closed.
    const int iExt = x ? sqlite3_extended_errcode(x) : rc;
    QString sMsg = x ? QString::fromUtf8(sqlite3_errmsg(x)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close_v2(x);
    DamageRaiseP(iExt, QStringLiteral("Database [%1] cannot be opened: %2").arg(sDatabase, sMsg));
  }
  // Stored only after the whole setup, so a failed Connect leaves the connection disconnected.
  xDb = x;
  emit afterConnect();
}

void TSqlConnection::SetWriteAhead(bool f) {
  if (f == fWriteAhead) return;
  Disconnect();
  fWriteAhead = f;
}

bool TSqlConnection::fJournalWalF(sqlite3* x) {
  sqlite3_stmt* xStmt = nullptr;
  bool fWal = false;
  // SQLite answers with the mode now in force and may keep the old one without an error, so the
  // answer itself is compared.
  if (sqlite3_prepare_v2(x, "PRAGMA journal_mode=WAL", -1, &xStmt, nullptr) == SQLITE_OK &&
      sqlite3_step(xStmt) == SQLITE_ROW) {
    const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(xStmt, 0));
    fWal = s && sqlite3_stricmp(s, "wal") == 0;
  }
  sqlite3_finalize(xStmt);
  return fWal;
}

// The signal goes out while the handle still works. If a dataset's Close throws, the connection
// stays open. A transaction still open after the datasets have closed is rolled back with whatever
// it wrote.
void TSqlConnection::Disconnect() {
  if (!xDb) return;
  emit beforeDisconnect();
  for (TDataSet* x : QList<TDataSet*>(xDataSets)) x->Close();
  if (InTransaction()) sqlite3_exec(xDb, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(xDb);
  xDb = nullptr;
}

qint64 TSqlConnection::ExecSql(const QString& sSql, const QVariantList& axParams) {
  Connect();
  sqlite3* x = xDb;
  // sqlite3_exec runs each statement of the text; the prepared path below compiles the first one
  // alone.
  if (axParams.isEmpty()) {
    const QByteArray b = sSql.toUtf8();
    char* sErr = nullptr;
    const int rc = sqlite3_exec(x, b.constData(), nullptr, nullptr, &sErr);
    sqlite3_free(sErr);
    if (rc != SQLITE_OK) RaiseP(sqlite3_extended_errcode(x), sSql);
    return sqlite3_changes64(x);
  }
  TSqlStmt xStmt(*this, sSql);
  xStmt.BindAll(axParams);
  while (xStmt.fStepF()) {
  }
  return sqlite3_changes64(x);
}

qint64 TSqlConnection::LastInsertId() const { return xDb ? sqlite3_last_insert_rowid(xDb) : 0; }

bool TSqlConnection::InTransaction() const { return xDb && sqlite3_get_autocommit(xDb) == 0; }

void TSqlConnection::StartTransaction() { ExecSql(QStringLiteral("BEGIN IMMEDIATE")); }
void TSqlConnection::Commit() { ExecSql(QStringLiteral("COMMIT")); }
void TSqlConnection::Rollback() { ExecSql(QStringLiteral("ROLLBACK")); }

bool TSqlConnection::fTableExistsF(const QString& sTable) {
  TSqlStmt xStmt(*this, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type IN ('table','view') AND name=?"));
  xStmt.Bind(1, sTable);
  return xStmt.fStepF();
}

void TSqlConnection::DataSetAddP(TDataSet* x) {
  if (!xDataSets.contains(x)) xDataSets.append(x);
}

void TSqlConnection::DataSetRemoveP(TDataSet* x) { xDataSets.removeOne(x); }

TSqlWriteGuard::TSqlWriteGuard(TSqlConnection& xConn) : xC(xConn) {
  // SQLite does not nest BEGIN, so inside an open transaction a savepoint is used.
  fSavepoint = xC.InTransaction();
  xC.ExecSql(fSavepoint ? QStringLiteral("SAVEPOINT kq_write") : QStringLiteral("BEGIN IMMEDIATE"));
}

TSqlWriteGuard::~TSqlWriteGuard() {
  if (fDone || !xC.Handle()) return;
  // ROLLBACK TO undoes the writes but keeps the savepoint, so RELEASE must follow. Errors are
  // dropped, as a destructor must not throw.
  const char* s = fSavepoint ? "ROLLBACK TO kq_write; RELEASE kq_write" : "ROLLBACK";
  sqlite3_exec(xC.Handle(), s, nullptr, nullptr, nullptr);
}

void TSqlWriteGuard::Commit() {
  xC.ExecSql(fSavepoint ? QStringLiteral("RELEASE kq_write") : QStringLiteral("COMMIT"));
  // Not reached when COMMIT fails, so the destructor then rolls back.
  fDone = true;
}
