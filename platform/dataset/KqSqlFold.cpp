#include "KqSqlFold.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

namespace {

bool fAsciiF(const unsigned char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] >= 0x80) return false;
  return true;
}

unsigned char cLowerF(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// Matching of two ASCII texts without building strings.
bool fAsciiMatchF(const unsigned char* pText, int nText, const unsigned char* pKey, int nKey, int iFlags) {
  const bool fCi = iFlags & tmCaseInsensitive;
  auto fEqAtF = [&](int iAt) {
    for (int i = 0; i < nKey; ++i) {
      unsigned char a = pText[iAt + i], b = pKey[i];
      if (fCi) {
        a = cLowerF(a);
        b = cLowerF(b);
      }
      if (a != b) return false;
    }
    return true;
  };
  if (iFlags & tmContains) {
    for (int i = 0; i + nKey <= nText; ++i)
      if (fEqAtF(i)) return true;
    return false;
  }
  if (iFlags & tmPartial) return nKey <= nText && fEqAtF(0);
  return nKey == nText && fEqAtF(0);
}

void SqlKeyP(sqlite3_context* xCtx, int, sqlite3_value** axArg) {
  sqlite3_value* x = axArg[0];
  if (sqlite3_value_type(x) != SQLITE_TEXT) {
    sqlite3_result_value(xCtx, x);
    return;
  }
  const auto* p = sqlite3_value_text(x);
  const int n = sqlite3_value_bytes(x);
  if (fAsciiF(p, n)) {
    std::string s(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
    for (char& c : s) c = static_cast<char>(cLowerF(static_cast<unsigned char>(c)));
    sqlite3_result_text(xCtx, s.data(), n, SQLITE_TRANSIENT);
    return;
  }
  const QByteArray b = sSortKeyF(QString::fromUtf8(reinterpret_cast<const char*>(p), n)).toUtf8();
  sqlite3_result_text(xCtx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

void SqlMatchP(sqlite3_context* xCtx, int, sqlite3_value** axArg) {
  if (sqlite3_value_type(axArg[0]) == SQLITE_NULL || sqlite3_value_type(axArg[1]) == SQLITE_NULL) {
    sqlite3_result_int(xCtx, 0);
    return;
  }
  const int iFlags = sqlite3_value_int(axArg[2]);
  const auto* pText = sqlite3_value_text(axArg[0]);
  const int nText = sqlite3_value_bytes(axArg[0]);
  const auto* pKey = sqlite3_value_text(axArg[1]);
  const int nKey = sqlite3_value_bytes(axArg[1]);
  if (fAsciiF(pKey, nKey) && fAsciiF(pText, nText)) {
    sqlite3_result_int(xCtx, fAsciiMatchF(pText, nText, pKey, nKey, iFlags));
    return;
  }
  // The key stays the same for a whole statement: keep its decoded form.
  auto* psKey = static_cast<QString*>(sqlite3_get_auxdata(xCtx, 1));
  if (!psKey) {
    psKey = new QString(QString::fromUtf8(reinterpret_cast<const char*>(pKey), nKey));
    sqlite3_set_auxdata(xCtx, 1, psKey, [](void* p) { delete static_cast<QString*>(p); });
    psKey = static_cast<QString*>(sqlite3_get_auxdata(xCtx, 1));
    if (!psKey) {  // not kept: decode again for this row
      const QString sKey = QString::fromUtf8(reinterpret_cast<const char*>(pKey), nKey);
      sqlite3_result_int(
          xCtx, fTextMatchF(QString::fromUtf8(reinterpret_cast<const char*>(pText), nText), sKey, iFlags));
      return;
    }
  }
  sqlite3_result_int(xCtx,
                     fTextMatchF(QString::fromUtf8(reinterpret_cast<const char*>(pText), nText), *psKey, iFlags));
}

}  // namespace

bool fTextMatchF(const QString& sText, const QString& sKey, int iFlags) {
  const Qt::CaseSensitivity eCs = (iFlags & tmCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  if (iFlags & tmContains) return sText.contains(sKey, eCs);
  if (iFlags & tmPartial) return sText.startsWith(sKey, eCs);
  return sText.compare(sKey, eCs) == 0;
}

QString sSortKeyF(const QString& s) {
  bool fAscii = true;
  for (QChar c : s)
    if (c.unicode() >= 0x80) {
      fAscii = false;
      break;
    }
  if (fAscii) return s.toLower();
  const QString sDecomposed = s.normalized(QString::NormalizationForm_KD);
  QString sOut;
  sOut.reserve(sDecomposed.size());
  for (QChar c : sDecomposed)
    if (c.category() != QChar::Mark_NonSpacing) sOut += c;
  return sOut.toCaseFolded();
}

int iSqlFoldFunctionsAddF(sqlite3* xDb) {
  const int iOpts = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  int rc = sqlite3_create_function(xDb, "kq_key", 1, iOpts, nullptr, SqlKeyP, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_create_function(xDb, "kq_match", 3, iOpts, nullptr, SqlMatchP, nullptr, nullptr);
  return rc;
}
