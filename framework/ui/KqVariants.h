// Two Variant helpers. A Variant is a QVariant; a Variant array a QVariantList
// (a list holding lists is multi-dimensional).
#pragma once

#include <QVariant>

// Copies the source into the destination. A QVariant copy cannot fail; should
// it ever throw, the destination falls back by its own kind: numbers 0,
// Boolean false, texts empty, anything else the integer 1.
void VarCopySafeP(QVariant& xDest, const QVariant& xSource);
// The value's text; an array's elements each followed by ";", the last ";"
// removed after a complete pass. With iMaxLen > 0 the pass stops as soon as
// the text is longer (keeping its last ";"). A multi-dimensional array raises
// EOwnUnexpected.
QString sVarToStrF(const QVariant& x, int iMaxLen);
