/*
 * Turns backslashes and the control characters into two-character escapes and back through one
 * shared letter table, so that unescaping an escaped text restores it.
 */
#include "KqCStr.h"

namespace {
constexpr char16_t acLetters[] = u"abtnvfr";  // codes 7..13
}

QString sCStrEscapeF(const QString& s) {
  QString sOut;
  sOut.reserve(s.size() + 8);
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if (u == u'\\')
      sOut += QStringLiteral("\\\\");
    else if (u >= 7 && u <= 13) {
      sOut += u'\\';
      // Code 10 picks letter 3, the n.
      sOut += QChar(acLetters[u - 7]);
    } else
      sOut += c;
  }
  return sOut;
}

QString sCStrUnescapeF(const QString& s) {
  QString sOut;
  sOut.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s.at(i);
    if (c != u'\\') {
      sOut += c;
      continue;
    }
    // Steps onto the character after the backslash, so an escaped backslash never begins another
    // escape.
    if (++i >= s.size()) break;  // a final "\" is dropped
    const QChar e = s.at(i);
    if (e == u'\\') {
      sOut += e;
      continue;
    }
    bool fKnown = false;
    for (int k = 0; k < 7; ++k)
      if (e == QChar(acLetters[k])) {
        sOut += QChar(char16_t(7 + k));
        fKnown = true;
        break;
      }
    if (!fKnown) {
      sOut += u'\\';
      sOut += e;
    }
  }
  return sOut;
}
