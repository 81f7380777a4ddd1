// The point dump: the raw integer coordinates of a range of loaded points.
#pragma once

#include "KqVclFrAll.h"

class QAction;
class QPlainTextEdit;
class QSpinBox;
class TVennikData;

class TfrLasDataView : public TfrKqAll {
  Q_OBJECT
 public:
  explicit TfrLasDataView(QObject* AOwner);
  // Keeps the data set (not owned); the end line may go up to its point count.
  void DataSetP(TVennikData* x);
  // Lists the points from the start line to the end line (1-based).
  void DataShowP();

  QSpinBox *edStart, *edEnd;
  QAction* acDataShow;
  QPlainTextEdit* mmoData;

 private:
  TVennikData* xVkd = nullptr;
};
