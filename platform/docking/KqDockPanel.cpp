#include "KqDockPanel.h"

#include <QMainWindow>

#include "KqDockSite.h"

TKqDockPanel::TKqDockPanel(TKqDockSite* xSiteIn, const QString& sName)
    : QDockWidget(xSiteIn->xMainF()), xSite(xSiteIn) {
  setObjectName(sName);
  // the panel's show/hide entry follows the caption: the translator leaves it alone
  toggleViewAction()->setObjectName(QStringLiteral("xacToggleView"));
  hide();
}

void TKqDockPanel::ActivateP() {
  if (isHidden()) show();
  raise();
  // An empty panel takes the focus itself, so that it counts as the active one.
  QWidget* xContent = widget();
  QWidget* xFocus = xContent ? xContent->focusWidget() : nullptr;
  (xFocus ? xFocus : xContent ? xContent : this)->setFocus(Qt::OtherFocusReason);
}

void TKqDockPanel::ManualFloatP(const QRect& xRect) {
  setFloating(true);
  setGeometry(xRect);
  show();
}
