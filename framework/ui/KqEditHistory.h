// Most-recent-first history lists of combo boxes, mirrored into a memo.
#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QPlainTextEdit;

class TKqEditHistory {
 public:
  // A blank text is ignored; otherwise it moves (or goes) to the top and the
  // list keeps at most 16 entries; the memo gets a copy of the list. iMax is
  // not applied: the bound is fixed.
  static void HistItemAddP(const QString& sItem, QStringList& xSlTarget, QPlainTextEdit* xMmo, int iMax);
  // The same on the combo box's items; the box then shows the text.
  static void HistItemAddCbxP(const QString& sItem, QComboBox* xCbxTarget, QPlainTextEdit* xMmo, int iMax);
};
