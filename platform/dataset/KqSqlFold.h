// Text comparison rules shared by SQL and memory: matching ignores letter case
// over all of Unicode ("mü" finds "Müller"), sort keys also fold umlauts and
// accents to their base letters. Registered as SQL functions on every
// connection.
#pragma once

#include <QString>

struct sqlite3;

enum TTextMatch : int {
  tmCaseInsensitive = 1,  // letter case does not count
  tmPartial = 2,          // the key is a prefix of the text
  tmContains = 4,         // the key occurs anywhere in the text
};

// Whether the text matches the key by the flags above (no flag: equal).
bool fTextMatchF(const QString& sText, const QString& sKey, int iFlags);
// The same with the key prepared once, for matching many texts.
class TTextMatcher {
 public:
  TTextMatcher(const QString& sKey, int iFlags);
  const QString& Key() const { return sKey; }
  bool fMatchF(const QString& sText) const;
  bool fKeyNeverAsciiF() const { return fKeyNeverAscii; }

 private:
  QString sKey;
  QString sKeyAscii;  // the key with A-Z lowered when it is ASCII and case does not count
  int iFlags;
  bool fKeyAscii;
  bool fKeyNeverAscii;  // holds a character no ASCII text can match
};

// The key a text sorts by: letter case folded, marks of accented letters dropped.
QString sSortKeyF(const QString& s);

// Adds kq_key(x) (sort key of a text, other values unchanged) and
// kq_match(x, key, flags) (1 when the text matches) to the connection.
int iSqlFoldFunctionsAddF(sqlite3* xDb);
