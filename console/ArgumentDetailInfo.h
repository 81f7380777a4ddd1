// The small frame that shows one argument of the catalogue: its name,
// parameter count, sample and description, and whether tools have it
// directly ("tool") or through a module ("module").
#pragma once

#include "KqVclFr.h"

class QLabel;
class QPlainTextEdit;
class TArgument;

class TfrArgumentDetailInfo : public TfrKq {
  Q_OBJECT
 public:
  explicit TfrArgumentDetailInfo(QObject* AOwner);
  // Shows the argument; none empties the text and hides both badges.
  void UpdateP(const TArgument* xArg);
  // name: <count> Parameter : (<sample>) "<description>"
  static QString sDetailTextF(const TArgument& xArg);

  QWidget* pnlTop;
  QLabel *lbArgumentDetailTool, *lbArgumentDetailModule;
  QPlainTextEdit* xmmoArgumentInfo;
};
