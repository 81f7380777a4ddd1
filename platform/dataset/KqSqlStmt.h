// A prepared statement of a connection: binds values, steps and reads columns.
// Used inside the dataset layer; freed with its owner.
#pragma once

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;
class TSqlConnection;

class TSqlStmt {
 public:
  TSqlStmt() = default;
  TSqlStmt(TSqlConnection& xConn, const QString& sSql);
  ~TSqlStmt();
  TSqlStmt(TSqlStmt&& x) noexcept;
  TSqlStmt& operator=(TSqlStmt&& x) noexcept;
  TSqlStmt(const TSqlStmt&) = delete;
  TSqlStmt& operator=(const TSqlStmt&) = delete;

  bool fValidF() const { return xStmt != nullptr; }
  sqlite3_stmt* Handle() const { return xStmt; }
  void Reset();
  // Values are bound by their kind: null, Boolean as 0/1, integers, floats,
  // texts, bytes; dates and times as ISO texts in local time.
  void Bind(int i, const QVariant& v);
  void BindAll(const QVariantList& av);
  // True while a row is there; false at the end. Errors raise EDatabaseError.
  bool fStepF();
  int iColumnCountF() const;
  QString sColumnNameF(int i) const;
  QString sColumnDeclTypeF(int i) const;
  int iColumnTypeF(int i) const;  // SQLITE_INTEGER ... SQLITE_NULL
  QVariant xColumnF(int i) const;
  qint64 iColumnInt64F(int i) const;

 private:
  TSqlConnection* xConn = nullptr;
  sqlite3_stmt* xStmt = nullptr;
  QString sSqlText;
};
