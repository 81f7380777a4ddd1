// A connection to one SQLite database file: opened with full synchronous
// writes and a busy time-out of 5 s, the journal mode as the file has it
// (or a write-ahead log, SetWriteAhead), and
// the text functions of KqSqlFold. A connection and its datasets live on the
// thread that made them; a pool task opens its own connection.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

struct sqlite3;
class TDataSet;

class TSqlConnection : public QObject {
  Q_OBJECT
 public:
  explicit TSqlConnection(QObject* xOwner = nullptr);
  ~TSqlConnection() override;

  const QString& DatabaseName() const { return sDatabase; }
  // A connected connection disconnects first.
  void SetDatabaseName(const QString& sFile);
  bool Connected() const { return xDb != nullptr; }
  // A file that is no database, or is cut short, raises EDatabaseError naming it.
  void Connect();
  // For a database written often on the GUI thread: the file keeps a
  // write-ahead log and a commit waits for no disk (synchronous=NORMAL). A
  // commit survives a kill of the program at once; a power loss leaves the
  // file whole and may take back the last commits. Applies from the next
  // Connect (a connected connection disconnects).
  void SetWriteAhead(bool f);
  // Closes the datasets first (their pending edits are posted).
  void Disconnect();

  // Runs SQL with bound parameters (connecting first); several statements only without
  // parameters. Returns the rows the last statement changed.
  qint64 ExecSql(const QString& sSql, const QVariantList& axParams = {});
  qint64 LastInsertId() const;
  bool InTransaction() const;
  void StartTransaction();  // BEGIN IMMEDIATE
  void Commit();
  void Rollback();
  bool fTableExistsF(const QString& sTable);

  sqlite3* Handle() const { return xDb; }
  sqlite3* CheckedHandleF() const;
  // Raises EDatabaseError with the database's message, the file and the code.
  [[noreturn]] void RaiseP(int iCode, const QString& sContext) const;

  void DataSetAddP(TDataSet* x);
  void DataSetRemoveP(TDataSet* x);

 signals:
  void afterConnect();
  void beforeDisconnect();

 private:
  // A damaged file is reported once; every later failure for the same
  // damage raises the silent EAbort, so that one broken file does not fill
  // the log with the same error from each of its users.
  [[noreturn]] void DamageRaiseP(int iCode, const QString& sText) const;

  // Switches the file to a write-ahead log; false where it keeps its journal.
  static bool fJournalWalF(sqlite3* x);

  QString sDatabase;
  sqlite3* xDb = nullptr;
  bool fWriteAhead = false;
  QList<TDataSet*> xDataSets;
  mutable bool fDamageTold = false;
};

// A write that is its own transaction, or a savepoint inside one already open:
// Commit() makes it stay, leaving the scope without it rolls it back.
class TSqlWriteGuard {
 public:
  explicit TSqlWriteGuard(TSqlConnection& xConn);
  ~TSqlWriteGuard();
  void Commit();
  TSqlWriteGuard(const TSqlWriteGuard&) = delete;
  TSqlWriteGuard& operator=(const TSqlWriteGuard&) = delete;

 private:
  TSqlConnection& xC;
  bool fSavepoint = false;
  bool fDone = false;
};

// Quotes an identifier for SQL.
QString sSqlIdentF(const QString& s);
