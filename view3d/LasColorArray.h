// The colour table of a colourizer item: 256 rows with index, name, an
// on/off button and the colour; entries are switched and recoloured in place.
#pragma once

#include <QListWidget>
#include <functional>

#include "KqVclFr.h"
#include "LasColorTypes.h"

class QAction;
class QLabel;
class QToolBar;

class TfrKqLasColorArray : public TfrKq {
  Q_OBJECT
 public:
  explicit TfrKqLasColorArray(QObject* AOwner);
  void InitP() override;
  // Attaches the table (edited in place) and keeps a copy for the reset.
  void DataSetP(PLasColorArray pLcaIn);
  // The table edited: xLcaF's at each use when set (the item frame's item
  // may go at any time, its table with it), else the one attached.
  PLasColorArray pLcaF() const { return xLcaF ? xLcaF() : pLcaAttached; }
  std::function<PLasColorArray()> xLcaF;
  bool Modified() const { return fModified; }
  void SetModified(bool f);
  bool Exclusive() const;
  // What row i shows: "index|name", the name in the language shown.
  QString sRowTextF(int i) const;
  std::function<void(QObject*)> OnChanged;

  QToolBar* tbr;
  QAction *acCheckAll, *acCheckNone, *acExclusive, *acReset;
  QLabel* lbModified;
  QListWidget* clArray;

  void acCheckAllExecute() { AllSetP(true); }
  void acCheckNoneExecute() { AllSetP(false); }
  void acExclusiveExecute();
  void acResetExecute();

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override;

 private:
  void AllSetP(bool f);
  void ChangeP();
  void RowClickP(int iRow, const QPoint& xPos);
  void ColorPickP(int iRow);
  bool fModified = false;
  PLasColorArray pLcaAttached = nullptr;
  QPoint xPtMd;
  TLasColorArray xBkup;
};
