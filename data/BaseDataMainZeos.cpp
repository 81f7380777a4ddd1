/*
 * Connects a data module to its database once the event loop runs, and gives the program common
 * routines for posting records and running SQL. The constructor starts a timer whose timeout leads
 * through InitP to DbFileSetP, which the derived class supplies, and then to the connect. The
 * derived constructor calls DataModuleCreate when its own objects exist. The SQL functions share
 * xQrySqlF, which logs a failure and then rethrows it or returns a failure value, as the caller
 * chooses.
 */
#include "BaseDataMainZeos.h"

#include <QFile>
#include <QTimer>

#include "KqConsole.h"
#include "KqDates.h"
#include "KqDb.h"
#include "KqDbError.h"
#include "KqFormat.h"
#include "KqLang.h"
#include "KqStrings.h"
#include "KqSystemTools.h"
#include "KqVclGrid.h"

TdmBaseZeos::TdmBaseZeos(QObject* xOwner)
    : QObject(xOwner),
      ZConnection1(new TSqlConnection(this)),
      xqryWork(new TSqlQuery(this)),
      tmDbInit(new QTimer(this)) {
  ZConnection1->setObjectName(QStringLiteral("ZConnection1"));
  xqryWork->setObjectName(QStringLiteral("xqryWork"));
  xqryWork->SetConnection(ZConnection1);
  tmDbInit->setObjectName(QStringLiteral("tmDbInit"));
  tmDbInit->setInterval(5);
  tmDbInit->setSingleShot(true);
  // An exception must not escape into Qt's event loop, so a failed connect goes to the
  // application's handler here.
  connect(tmDbInit, &QTimer::timeout, this, [this] {
    try {
      tmDbInitTimer();
    } catch (...) {
      ApplicationHandleExceptionP(this);
    }
  });
  // The lambdas call virtual methods, so the overrides of a derived module run.
  connect(ZConnection1, &TSqlConnection::afterConnect, this, [this] { ZConnection1AfterConnect(); });
  connect(ZConnection1, &TSqlConnection::beforeDisconnect, this, [this] { ZConnection1BeforeDisconnect(); });
  // Grids need their edit switch while a module is being built; each
  // concrete module turns it off again when it is done.
  fGridEditModeRequired = true;
  // The connect waits for the event loop because DbFileSetP is pure virtual here and is reachable
  // only once the derived object is built.
  tmDbInit->start();
}

TdmBaseZeos::~TdmBaseZeos() {
  fDestroying = true;
}

void TdmBaseZeos::DataModuleCreate() {
  fCreateDone = true;
  if (xKqLang) xKqLang->TranslateOnInitP(this);
}

void TdmBaseZeos::tmDbInitTimer() {
  tmDbInit->stop();
  InitP();
}

void TdmBaseZeos::InitP() {
  // Closing first lets InitP run again for another file; after an empty name or a missing file the
  // connection stays closed.
  ZConnection1->Disconnect();
  DbFileSetP();
  const QString sDb = ZConnection1->DatabaseName();
  if (sDb.isEmpty()) {
    LogP(QStringLiteral("DB connect without DB set. Skip."), ltDebug);
    return;
  }
  // SQLite by default creates a missing file, so without this check a wrong path could end in an
  // empty database.
  if (!QFile::exists(sDb)) throw EOwnGeneral(QStringLiteral("DB [%s] does not exist"), {sDb});
  LogP(sFormatSafeF(QStringLiteral("DB connect to [%s]"), {sDb}), ltInfo);
  ZConnection1->Connect();
}

void TdmBaseZeos::ZConnection1AfterConnect() {
  if (!fCreateDone) LogP(QStringLiteral("Design connection"), ltWarning);
}

bool TdmBaseZeos::fWorkExecSqlF(const QString& sSql, bool fRaiseOnError) {
  return fQryExecSqlF(xqryWork, sSql, fRaiseOnError, -1);
}

// Both work methods share xqryWork, so a further call to either closes the rows opened here.
int TdmBaseZeos::iWorkOpenSqlF(const QString& sSql, bool fRaiseOnError) {
  return iQryOpenSqlF(xqryWork, sSql, fRaiseOnError);
}

void TdmBaseZeos::OnGetTextMemo(TField* xField, QString& sText, bool fDisplayText) {
  if (fDisplayText) sText = xField->AsString();
}

void TdmBaseZeos::AfterOpenAssignMemo(TDataSet* xDs) {
  for (int i = 0; i < xDs->FieldCount(); ++i) {
    TField* x = xDs->Fields(i);
    if (x->DataType() == ftMemo && !x->OnGetText) x->OnGetText = &TdmBaseZeos::OnGetTextMemo;
  }
}

void TdmBaseZeos::CreatedStampP(TField* xCreatedAt, TField* xCreatedBy) {
  xCreatedAt->SetAsDateTime(Now());
  xCreatedBy->SetAsString(sWinUserNameF());
}

void TdmBaseZeos::ChangedStampP(TDataSet* xDs, TField* xChangedAt, TField* xChangedBy) {
  if (xDs->State() != dsEdit) return;
  // CreatedStampP just writes time and user into the pair it is given, so it serves the change
  // fields too.
  CreatedStampP(xChangedAt, xChangedBy);
}

QString TdmBaseZeos::sSchemaSqlF(const QString& sName) {
  QFile xF(QStringLiteral(":/sql/") + sName);
  AssertP(xF.open(QIODevice::ReadOnly), QStringLiteral("Schema missing: ") + sName, true);
  return QString::fromUtf8(xF.readAll());
}

bool fDataSetPostF(TDataSet* xDs, bool fRaiseOnError) {
  if (xDs->State() != dsEdit && xDs->State() != dsInsert) return false;
  try {
    xDs->Post();
    return true;
  } catch (const EDatabaseError& e) {
    // The edit stays open for correction, and this return comes before fRaiseOnError is looked at.
    if (e.ErrorCode() == 0) return false;
    // Log before Cancel, which discards the pending values.
    DataSetErrorLogP(xDs, QStringLiteral("Post"));
    xDs->Cancel();
    if (fRaiseOnError) throw;
    return false;
  } catch (...) {
    DataSetErrorLogP(xDs, QStringLiteral("Post"));
    xDs->Cancel();
    if (fRaiseOnError) throw;
    return false;
  }
}

namespace {
// Steps shared by executing and opening: the statement, the success log, and
// the failure log with raise or result.
template <typename R, typename F>
R xQrySqlF(TSqlQuery* xQry, const QString& sSql, bool fRaiseOnError, R xFailed, F xRun) {
  try {
    const QString s = sSql.trimmed();
    if (!s.isEmpty()) xQry->SQL = s;
    AssertP(!xQry->SQL.trimmed().isEmpty(), QStringLiteral("No sql given"), false);
    const R xResult = xRun();
    LogP(QStringLiteral("Sql ok: ") + sShortenF(xQry->SQL, fDebugMode ? 400 : 40), ltDebug);
    return xResult;
  } catch (...) {
    LogP(QStringLiteral("Sql: ") + xQry->SQL, ltDebug);
    LogExceptionP(QStringLiteral("Sql"), ltError);
    if (fRaiseOnError) throw;
    return xFailed;
  }
}
}  // namespace

bool fQryExecSqlF(TSqlQuery* xQry, const QString& sSql, bool fRaiseOnError, int iRowsExpected) {
  return xQrySqlF<bool>(xQry, sSql, fRaiseOnError, false, [&] {
    if (xQry->Active()) xQry->Close();
    const qint64 iRows = xQry->ExecSql();
    // Thrown inside xQrySqlF's try: with 1 expected and 0 changed, the mismatch is logged and then
    // raised or returned as false. The statement has already run by then.
    if (iRowsExpected != -1 && iRows != iRowsExpected)
      throw EOwnGeneral(QStringLiteral("%d Zeilen betroffen (%d erwartet)"), {iRows, iRowsExpected});
    return true;
  });
}

// Without fRaiseOnError, 0 stands for an empty result as well as for a failure; only the log tells
// them apart.
int iQryOpenSqlF(TSqlQuery* xQry, const QString& sSql, bool fRaiseOnError) {
  return xQrySqlF<int>(xQry, sSql, fRaiseOnError, 0, [&] {
    if (xQry->Active()) xQry->Close();
    xQry->Open();
    xQry->First();
    return xQry->RecordCount();
  });
}
