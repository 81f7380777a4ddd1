/*
 * Stores a colourizer as JSON text, reads it back, and keeps track of numbered favourite files in
 * a folder. Import reads the bytes and hands them to the byte loader, which checks the outer shape
 * before the colourizer does the rest. xFavoriteNumbersF yields the used numbers, from which
 * iFavoriteNextF finds a free one.
 */
#include "LasColorFiles.h"

#include <QDir>
#include <QRegularExpression>

#include "KqConsole.h"
#include "KqIOUtils.h"
#include "KqSafeFile.h"
#include "KqSo.h"

void LasColorizerExportP(const TLasColorizer& xLc, const QString& sFn) {
  const std::string s = xLc.xJsonSaveF().dump(2);
  TKqSafeFile xFile(sFn);
  if (!xFile.open(QIODevice::WriteOnly) || xFile.write(s.data(), static_cast<qint64>(s.size())) != static_cast<qint64>(s.size()) ||
      !xFile.commit())
    throw Exception(QStringLiteral("%1: %2").arg(sFn, xFile.errorString()));
}

void LasColorizerLoadBytesP(TLasColorizer& xLc, const QByteArray& x, const QString& sFn) {
  TKqJson xSo;
  try {
    xSo = TKqSo::xParseF(x);
  } catch (const TKqJson::parse_error&) {
  }
  // After a parse error xSo is still null, so broken JSON and a top-level array end in the same
  // error.
  if (!xSo.is_object()) throw Exception(QStringLiteral("%1: not a JSON object").arg(sFn));
  try {
    xLc.JsonLoadP(&xSo);
  } catch (const Exception& e) {
    throw Exception(sFn + QStringLiteral(": ") + e.Message());
  }
}

void LasColorizerImportP(TLasColorizer& xLc, const QString& sFn) {
  LasColorizerLoadBytesP(xLc, TKqIOUtils::xFileReadF(sFn), sFn);
}

QString sFavoriteFnF(const QString& sDir, int n) {
  return sDir + QStringLiteral("FavoriteColor%1.jfc").arg(n, 2, 10, QLatin1Char('0'));
}

QList<int> xFavoriteNumbersF(const QString& sDir) {
  static const QRegularExpression xRe(QStringLiteral("^FavoriteColor(\\d\\d)\\.jfc$"),
                                      QRegularExpression::CaseInsensitiveOption);
  QList<int> ai;
  const QStringList asNames = QDir(sDir).entryList(QDir::Files);
  for (const QString& s : asNames) {
    const QRegularExpressionMatch m = xRe.match(s);
    const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
    // On a case-sensitive file system two spellings can give the same number, which is listed
    // once; 00 and 50 to 99 fall out here.
    if (n >= 1 && n <= iFavoriteMax && !ai.contains(n)) ai << n;
  }
  std::sort(ai.begin(), ai.end());
  return ai;
}

int iFavoriteNextF(const QList<int>& aiStored) {
  for (int i = 1; i <= iFavoriteMax; ++i)
    if (!aiStored.contains(i)) {
      LogP(QStringLiteral("create favorite %1").arg(i), ltInfo);
      return i;
    }
  return 0;
}
