/*
 * Wraps one SQLite statement: prepared in the constructor, then bound, stepped row by row and
 * finalized in the destructor. Column values can be read only after fStepF has returned true,
 * names and declared types also before and after. To run it again, call Reset and bind anew. It
 * keeps a pointer to its connection for raising errors, so the connection must outlive it.
 */
#include "KqSqlStmt.h"

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "KqSqlConnection.h"
#include "KqSqlDates.h"

TSqlStmt::TSqlStmt(TSqlConnection& xC, const QString& sSql) : xConn(&xC), sSqlText(sSql) {
  const QByteArray b = sSql.toUtf8();
  const int rc = sqlite3_prepare_v2(xC.CheckedHandleF(), b.constData(), static_cast<int>(b.size()), &xStmt, nullptr);
  // On failure SQLite leaves xStmt null, so nothing leaks although the destructor does not run
  // after a throw here.
  if (rc != SQLITE_OK) xC.RaiseP(rc, sSql);
}

TSqlStmt::~TSqlStmt() { sqlite3_finalize(xStmt); }

TSqlStmt::TSqlStmt(TSqlStmt&& x) noexcept : xConn(x.xConn), xStmt(x.xStmt), sSqlText(std::move(x.sSqlText)) {
  // The source lets go of the statement, so it is finalized once; finalizing null does nothing.
  x.xStmt = nullptr;
}

TSqlStmt& TSqlStmt::operator=(TSqlStmt&& x) noexcept {
  if (this != &x) {
    sqlite3_finalize(xStmt);
    xConn = x.xConn;
    xStmt = x.xStmt;
    sSqlText = std::move(x.sSqlText);
    x.xStmt = nullptr;
  }
  return *this;
}

void TSqlStmt::Reset() {
  sqlite3_reset(xStmt);
  // sqlite3_reset alone would keep the bound values for the next run.
  sqlite3_clear_bindings(xStmt);
}

void TSqlStmt::Bind(int i, const QVariant& v) {
  int rc = SQLITE_OK;
  if (v.isNull() || !v.isValid()) {
    rc = sqlite3_bind_null(xStmt, i);
  } else {
    switch (v.typeId()) {
      case QMetaType::Bool:
        rc = sqlite3_bind_int(xStmt, i, v.toBool() ? 1 : 0);
        break;
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::Long:
      case QMetaType::Short:
      case QMetaType::UShort:
      case QMetaType::Char:
      case QMetaType::SChar:
      case QMetaType::UChar:
        rc = sqlite3_bind_int64(xStmt, i, v.toLongLong());
        break;
      case QMetaType::ULongLong:
      case QMetaType::ULong:
        rc = sqlite3_bind_int64(xStmt, i, static_cast<sqlite3_int64>(v.toULongLong()));
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        rc = sqlite3_bind_double(xStmt, i, v.toDouble());
        break;
      case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since b is gone before the statement is
        // stepped.
        rc = sqlite3_bind_blob64(xStmt, i, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
        break;
      }
      case QMetaType::QDateTime:
      case QMetaType::QDate:
      case QMetaType::QTime: {
        const QByteArray b = sSqlDateTimeTextF(v).toUtf8();
        rc = sqlite3_bind_text(xStmt, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
      }
      default: {
        const QByteArray b = v.toString().toUtf8();
        rc = sqlite3_bind_text(xStmt, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      }
    }
  }
  if (rc != SQLITE_OK) xConn->RaiseP(rc, sSqlText);
}

void TSqlStmt::BindAll(const QVariantList& av) {
  // SQLite numbers parameters from 1, so list entry 0 goes to the first "?". Parameters beyond a
  // short list keep what they had, NULL at first.
  for (int i = 0; i < av.size(); ++i) Bind(i + 1, av[i]);
}

bool TSqlStmt::fStepF() {
  const int rc = sqlite3_step(xStmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Taken before the reset, while the handle still holds the error of this step.
  const int iExt = sqlite3_extended_errcode(sqlite3_db_handle(xStmt));
  sqlite3_reset(xStmt);
  xConn->RaiseP(iExt, sSqlText);
  return false;
}

int TSqlStmt::iColumnCountF() const { return sqlite3_column_count(xStmt); }

QString TSqlStmt::sColumnNameF(int i) const { return QString::fromUtf8(sqlite3_column_name(xStmt, i)); }

// SQLite gives null for an expression, which becomes an empty text; TSqlQuery then looks at the
// values instead.
QString TSqlStmt::sColumnDeclTypeF(int i) const { return QString::fromUtf8(sqlite3_column_decltype(xStmt, i)); }

int TSqlStmt::iColumnTypeF(int i) const { return sqlite3_column_type(xStmt, i); }

qint64 TSqlStmt::iColumnInt64F(int i) const { return sqlite3_column_int64(xStmt, i); }

QVariant TSqlStmt::xColumnF(int i) const {
  switch (sqlite3_column_type(xStmt, i)) {
    case SQLITE_INTEGER:
      return QVariant(static_cast<qint64>(sqlite3_column_int64(xStmt, i)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(xStmt, i));
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(xStmt, i));
      // The byte count is asked for after the text, so it counts the UTF-8 form.
      return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(xStmt, i)));
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(xStmt, i));
      return QVariant(QByteArray(p, sqlite3_column_bytes(xStmt, i)));
    }
    default:
      // SQL NULL becomes an invalid QVariant, which Bind writes back as NULL.
      return QVariant();
  }
}
