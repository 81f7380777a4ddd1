// The base of the program's data modules: one SQLite connection, a work
// query, a connect deferred to the message loop (5 ms after creation), the
// audit stamps of records, and the database routines every module uses
// (posting with error handling, executing and opening SQL).
#pragma once

#include <QObject>
#include <QString>

#include "KqDatasetAll.h"

class QTimer;

class TdmBaseZeos : public QObject {
  Q_OBJECT
 public:
  explicit TdmBaseZeos(QObject* xOwner = nullptr);
  ~TdmBaseZeos() override;

  TSqlConnection* ZConnection1;
  TSqlQuery* xqryWork;
  QTimer* tmDbInit;
  bool fCreateDone = false;

  // Sets the connection's database file.
  virtual void DbFileSetP() = 0;
  // Closes the connection, sets the file and connects. An empty name only
  // logs; a missing file raises "DB [%s] does not exist".
  virtual void InitP();

  bool fWorkExecSqlF(const QString& sSql, bool fRaiseOnError);
  int iWorkOpenSqlF(const QString& sSql, bool fRaiseOnError);

  // For display, a memo field shows its content.
  static void OnGetTextMemo(TField* xField, QString& sText, bool fDisplayText);
  // Every memo field without a text handler shows its content.
  static void AfterOpenAssignMemo(TDataSet* xDs);
  virtual void AllBeforePost(TDataSet*) {}
  // Now and the user's name.
  static void CreatedStampP(TField* xCreatedAt, TField* xCreatedBy);
  // The same, only while the dataset edits a record (not on insert).
  static void ChangedStampP(TDataSet* xDs, TField* xChangedAt, TField* xChangedBy);

  // The SQL text of one of the program's schemas ("tavenor.sql", "brekkans.sql").
  static QString sSchemaSqlF(const QString& sName);

 protected:
  // The creation handler: run once by the derived module's constructor.
  void DataModuleCreate();
  virtual void ZConnection1AfterConnect();
  virtual void ZConnection1BeforeDisconnect() {}
  bool fDestroying = false;

 private:
  void tmDbInitTimer();
};

// Posts a dataset in edit or insert state and returns true. A refusal of the
// dataset layer's own checks (code 0) returns false and keeps the edit; any
// other failure logs the record under "Post", cancels and raises when asked.
bool fDataSetPostF(TDataSet* xDs, bool fRaiseOnError);
// Runs SQL (the query's own text when sSql is blank); iRowsExpected -1 takes
// any count, else a different count of changed rows is an error.
bool fQryExecSqlF(TSqlQuery* xQry, const QString& sSql, bool fRaiseOnError, int iRowsExpected);
// Opens SQL and returns its number of rows; 0 on failure unless raised.
int iQryOpenSqlF(TSqlQuery* xQry, const QString& sSql, bool fRaiseOnError);
