// The incremental search of read-only grid columns: one small frameless
// window for the whole program that shows the typed text and moves the grid's
// dataset to the first record whose column starts with it. It never takes the
// focus and closes 2 s after the last key.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "KqSet.h"

class TDataSet;

enum TSearchIncOption : quint8 { sioFindNext };
using TSearchIncOptions = TSet<TSearchIncOption>;

class TfmSearchIncView : public QWidget {
  Q_OBJECT
 public:
  static TfmSearchIncView* xInstF();
  // True when the typed character extended the search to a matching record.
  static bool fExecuteF(QWidget* Sender, TDataSet* xDataSet, const QString& sKeyFields, QChar cin,
                        TSearchIncOptions eSio);
  QLabel* lbTitle;
  QLabel* lbValue;
  QTimer* tmClose;
  QString sSearch;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  TfmSearchIncView();
};
