/*
 * Compares and folds texts for SQL and for memory. Matching and sort keys each have a short path
 * for ASCII, on bytes or characters, and a Unicode path through QString. kq_key builds the same
 * keys as sSortKeyF; kq_match ends in fAsciiMatchF, a kept TTextMatcher or fTextMatchF. The paths
 * must give the same answers, so a change to the flags or the folding belongs in all of them.
 */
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
  // Reads nKey bytes from iAt on without a bounds check; the uses below test the lengths first.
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
  // Contains is tested before partial, so it wins when both flags are set. An empty key matches at
  // once, even in an empty text.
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
  // Numbers, blobs and NULL pass through with their type, so they keep SQLite's own sort order.
  if (sqlite3_value_type(x) != SQLITE_TEXT) {
    sqlite3_result_value(xCtx, x);
    return;
  }
  const auto* p = sqlite3_value_text(x);
  // Asked for after sqlite3_value_text, so that the length is that of the UTF-8 form.
  const int n = sqlite3_value_bytes(x);
  if (fAsciiF(p, n)) {
    std::string s(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
    for (char& c : s) c = static_cast<char>(cLowerF(static_cast<unsigned char>(c)));
    // SQLITE_TRANSIENT makes SQLite copy the text, as s ends with this block.
    sqlite3_result_text(xCtx, s.data(), n, SQLITE_TRANSIENT);
    return;
  }
  const QByteArray b = sSortKeyF(QString::fromUtf8(reinterpret_cast<const char*>(p), n)).toUtf8();
  sqlite3_result_text(xCtx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

void SqlMatchP(sqlite3_context* xCtx, int, sqlite3_value** axArg) {
  // NULL matches nothing and gives 0 instead of NULL, so NOT kq_match is true for such a row.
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
  // The key stays the same for a whole statement: keep it prepared.
  auto* xMatcher = static_cast<TTextMatcher*>(sqlite3_get_auxdata(xCtx, 1));
  if (!xMatcher) {
    xMatcher = new TTextMatcher(QString::fromUtf8(reinterpret_cast<const char*>(pKey), nKey), iFlags);
    sqlite3_set_auxdata(xCtx, 1, xMatcher, [](void* p) { delete static_cast<TTextMatcher*>(p); });
    // SQLite may delete the matcher at once instead of keeping it, so only the pointer read back
    // may be used.
    xMatcher = static_cast<TTextMatcher*>(sqlite3_get_auxdata(xCtx, 1));
    if (!xMatcher) {  // not kept: match this row alone
      sqlite3_result_int(xCtx, fTextMatchF(QString::fromUtf8(reinterpret_cast<const char*>(pText), nText),
                                           QString::fromUtf8(reinterpret_cast<const char*>(pKey), nKey), iFlags));
      return;
    }
  }
  // Saves decoding the row's text: a key with ü cannot be found in plain ASCII.
  if (xMatcher->fKeyNeverAsciiF() && fAsciiF(pText, nText)) {
    sqlite3_result_int(xCtx, 0);
    return;
  }
  sqlite3_result_int(xCtx, xMatcher->fMatchF(QString::fromUtf8(reinterpret_cast<const char*>(pText), nText)));
}

}  // namespace

namespace {
bool fAsciiTextF(const QString& s) {
  for (QChar c : s)
    if (c.unicode() >= 0x80) return false;
  return true;
}

// ASCII texts compared by their characters, folding A-Z only.
bool fAsciiTextMatchF(const QString& sText, const QString& sKey, int iFlags) {
  const auto* pText = reinterpret_cast<const char16_t*>(sText.constData());
  const auto* pKey = reinterpret_cast<const char16_t*>(sKey.constData());
  const auto nText = sText.size(), nKey = sKey.size();
  const bool fCi = iFlags & tmCaseInsensitive;
  auto cF = [fCi](char16_t c) { return (fCi && c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
  auto fEqAtF = [&](qsizetype iAt) {
    for (qsizetype i = 0; i < nKey; ++i)
      if (cF(pText[iAt + i]) != cF(pKey[i])) return false;
    return true;
  };
  if (iFlags & tmContains) {
    // Needed before the next line, which reads the key's first character.
    if (nKey == 0) return true;
    const char16_t c0 = cF(pKey[0]);
    for (qsizetype i = 0; i + nKey <= nText; ++i)
      if (cF(pText[i]) == c0 && fEqAtF(i)) return true;
    return false;
  }
  if (iFlags & tmPartial) return nKey <= nText && fEqAtF(0);
  return nKey == nText && fEqAtF(0);
}

// A character no ASCII character matches, even ignoring case.
bool fNeverAsciiF(QChar c) {
  // The Kelvin sign (U+212A) lies above 0x7F but folds to k, so it can match ASCII and does not
  // count here.
  return c.unicode() >= 0x80 && c.toCaseFolded().unicode() >= 0x80 && c.toUpper().unicode() >= 0x80 &&
         c.toLower().unicode() >= 0x80;
}
}  // namespace

bool fTextMatchF(const QString& sText, const QString& sKey, int iFlags) {
  if (fAsciiTextF(sText)) {
    if (fAsciiTextF(sKey)) return fAsciiTextMatchF(sText, sKey, iFlags);
    // One such character anywhere in the key rules out a match, whichever flag is set; otherwise
    // the Unicode comparison below decides.
    for (QChar c : sKey)
      if (fNeverAsciiF(c)) return false;
  }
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
  // NFKD splits ü into u and a combining mark, which the loop drops: Müller becomes muller.
  const QString sDecomposed = s.normalized(QString::NormalizationForm_KD);
  QString sOut;
  sOut.reserve(sDecomposed.size());
  for (QChar c : sDecomposed)
    if (c.category() != QChar::Mark_NonSpacing) sOut += c;
  return sOut.toCaseFolded();
}

int iSqlFoldFunctionsAddF(sqlite3* xDb) {
  // Deterministic lets SQLite reuse results and allows the functions in an index. An index built
  // on kq_key would keep its old keys if the folding changed.
  const int iOpts = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  int rc = sqlite3_create_function(xDb, "kq_key", 1, iOpts, nullptr, SqlKeyP, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_create_function(xDb, "kq_match", 3, iOpts, nullptr, SqlMatchP, nullptr, nullptr);
  return rc;
}

TTextMatcher::TTextMatcher(const QString& sKeyIn, int iMatchFlags)
    : sKey(sKeyIn), iFlags(iMatchFlags), fKeyAscii(fAsciiTextF(sKeyIn)), fKeyNeverAscii(false) {
  // Worked out once, so that fMatchF can turn away ASCII texts without comparing them.
  for (QChar c : sKey)
    if (fNeverAsciiF(c)) fKeyNeverAscii = true;
  sKeyAscii = (fKeyAscii && (iFlags & tmCaseInsensitive)) ? sKey.toLower() : sKey;
}

bool TTextMatcher::fMatchF(const QString& sText) const {
  if (fAsciiTextF(sText)) {
    if (fKeyNeverAscii) return false;
    if (fKeyAscii) return fAsciiTextMatchF(sText, sKeyAscii, iFlags);
  }
  return fTextMatchF(sText, sKey, iFlags);
}
