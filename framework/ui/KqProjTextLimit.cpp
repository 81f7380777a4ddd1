/*
 * Measures a text's total length and its longest line, and builds the translated refusal when
 * either is over its limit.
 */
#include "KqProjTextLimit.h"

#include <algorithm>

#include "KqFormat.h"
#include "KqStrings.h"
#include "KqNumbers.h"

namespace projtext {

namespace {
QString sCountF(qsizetype n) {
  return sFloatThousandsF(double(n), 0);
}
}  // namespace

qsizetype iLineMaxF(const QString& s) {
  qsizetype iMax = 0, iFrom = 0;
  // Each pass measures the line ending at i, newline excluded: "ab\nc" gives 2 - 0 = 2, then iFrom
  // = 3.
  for (qsizetype i; (i = s.indexOf(u'\n', iFrom)) >= 0; iFrom = i + 1) iMax = std::max(iMax, i - iFrom);
  // The last line has no newline after it, so the loop misses it; an empty text gives 0.
  return std::max(iMax, s.size() - iFrom);
}

QString sTooLargeF(const QString& s, TProjText e) {
  const qsizetype iLineMax = iLineMaxF(s);
  // Both limits are inclusive, and either alone refuses: 200000 characters fit, but not on one
  // line.
  if (s.size() <= ciCharsMax && iLineMax <= ciLineMax) return {};
  // no semicolon in a text: the language file separates its columns by them
  const QString sFormat =
      e == ptNote ? sTranslateF(QStringLiteral("Die Notiz des Projekts ist zu groß zum Bearbeiten: %s Zeichen, "
                                               "längste Zeile %s (höchstens %s und %s). Sie bleibt unverändert im "
                                               "Projekt."))
                  : sTranslateF(QStringLiteral("Der Konsolentext des Projekts ist zu groß zum Bearbeiten: %s Zeichen, "
                                               "längste Zeile %s (höchstens %s und %s). Er bleibt unverändert im "
                                               "Projekt."));
  // Both formats take these four values in this order.
  return sFormatSafeF(sFormat, {sCountF(s.size()), sCountF(iLineMax), sCountF(ciCharsMax), sCountF(ciLineMax)});
}

}  // namespace projtext
