/*
 * Keeps recently used texts with the newest first, working on a string list that the combo box
 * variant fills from its items and writes back.
 */
#include "KqEditHistory.h"

#include <QComboBox>
#include <QPlainTextEdit>

#include "KqStrings.h"

void TKqEditHistory::HistItemAddP(const QString& sItem, QStringList& xSlTarget, QPlainTextEdit* xMmo, int) {
  if (sItem.trimmed().isEmpty()) return;
  while (xSlTarget.size() > 15) xSlTarget.removeLast();
  if (const qsizetype i = iIndexOfTextF(xSlTarget, sItem); i >= 0) xSlTarget.removeAt(i);
  xSlTarget.prepend(sItem);
  if (xMmo) xMmo->setPlainText(xSlTarget.join(u'\n'));
}

void TKqEditHistory::HistItemAddCbxP(const QString& sItem, QComboBox* xCbxTarget, QPlainTextEdit* xMmo,
                                     int iMax) {
  QStringList xItems;
  for (int i = 0; i < xCbxTarget->count(); ++i) xItems << xCbxTarget->itemText(i);
  const QStringList xBefore = xItems;
  HistItemAddP(sItem, xItems, xMmo, iMax);
  // Refilling only on a change spares the box needless signals. The edit text is set last because
  // clear() empties it.
  if (xItems != xBefore) {
    xCbxTarget->clear();
    xCbxTarget->addItems(xItems);
  }
  xCbxTarget->setEditText(sItem);
}
