#include "KqDockPanel.h"

#include <QMainWindow>

#include "KqDockSite.h"

TKqDockPanel::TKqDockPanel(TKqDockSite* xSiteIn, const QString& sName)
    : QDockWidget(xSiteIn->xMainF()), xSite(xSiteIn) {
  setObjectName(sName);
  hide();
}

void TKqDockPanel::ActivateP() {
  if (isHidden()) show();
  raise();
  QWidget* xContent = widget();
  if (!xContent) return;
  QWidget* xFocus = xContent->focusWidget();
  (xFocus ? xFocus : xContent)->setFocus(Qt::OtherFocusReason);
}

void TKqDockPanel::ManualFloatP(const QRect& xRect) {
  setFloating(true);
  setGeometry(xRect);
  show();
}
