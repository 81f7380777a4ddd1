/*
 * Copies one QVariant over another with a fallback, and turns a QVariant or a flat list into text.
 */
#include "KqVariants.h"

#include "KqExceptions.h"

namespace {
QVariant xFallbackF(const QVariant& xDest) {
  switch (xDest.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Float:
    case QMetaType::Double:
      return QVariant(0);
    case QMetaType::Bool:
      return QVariant(false);
    case QMetaType::QString:
      return QVariant(QString());
    default:
      return QVariant(1);
  }
}
}  // namespace

void VarCopySafeP(QVariant& xDest, const QVariant& xSource) {
  try {
    xDest = xSource;
  } catch (const std::exception&) {
    xDest = xFallbackF(xDest);
  }
}

QString sVarToStrF(const QVariant& x, int iMaxLen) {
  if (x.typeId() != QMetaType::QVariantList) return x.isNull() ? QString() : x.toString();
  const QVariantList xList = x.toList();
  // The whole list is checked before any text is built, so a nested list raises even when iMaxLen
  // would have ended the text before reaching it.
  for (const QVariant& v : xList)
    if (v.typeId() == QMetaType::QVariantList) throw EOwnUnexpected(QStringLiteral("Unexpected Multidimensional Array"));
  QString s;
  for (const QVariant& v : xList) {
    s += (v.isNull() ? QString() : v.toString()) + u';';
    if (iMaxLen > 0 && s.size() > iMaxLen) return s;
  }
  // The list 1, 2 leaves "1;2;" here and returns "1;2", while an iMaxLen of 2 returns "1;2;" from
  // inside the loop. For an empty list there is nothing to chop and the text stays empty.
  s.chop(1);
  return s;
}
