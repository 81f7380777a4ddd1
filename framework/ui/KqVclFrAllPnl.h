// The feature frame with a title bar (title and close button on top), a
// client panel and a bottom panel below a splitter.
#pragma once

#include "KqVclFrAll.h"

class QLabel;
class QSplitter;
class QToolBar;
class QToolButton;

class TfrKqAllPnl : public TfrKqAll {
  Q_OBJECT
 public:
  explicit TfrKqAllPnl(QObject* AOwner);
  void AfterConstruction() override;
  void InitP() override;
  void SetCaption(const QString& s) override;

  QWidget* pnlTop;
  QWidget* pnlTopLeft;
  QLabel* xlbTitle;
  QToolBar* tbrTopLeft;
  QToolButton* btnFrClose;
  QSplitter* spDetail;  // holds pnlCli and pnlBtm
  QWidget* pnlCli;
  QWidget* pnlBtm;
  QAction* mniFrClose;
  // Show the splitter when the bottom panel is shown.
  bool fSpBtmShow = false;
};
