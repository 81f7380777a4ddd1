/*
 * Flattens a site's zone tree into parallel lists of texts and zone pointers, and uses that order
 * to step from panel to panel. The zone pointers are raw, so whoever walks them must hold the
 * shared root meanwhile. A step finds the focused panel, looks up its index, walks to the next
 * visible panel and activates it. Docking into tabs walks the tree directly, and floating needs no
 * zones at all.
 */
#include "KqDockUtils.h"

#include <QMainWindow>

#include "KqConsole.h"

QString sDockZoneTextF(const TKqDockZone* xZone) {
  QString s;
  if (xZone->IsEmpty()) {
    s = QStringLiteral("<Empty>");
  } else {
    switch (xZone->Kind()) {
      case zkPanel:
        s = u'\'' + xZone->Panel()->Caption() + u'\'';
        break;
      case zkHorz:
        s = QStringLiteral("<Horizontal Split>");
        break;
      case zkVert:
        s = QStringLiteral("<Verical Split>");
        break;
      case zkTabs:
        s = QStringLiteral("<Tabs>");
        break;
    }
  }
  if (xZone->AutoHide()) s += QStringLiteral(", AutoHide");
  if (xZone->ResizeKind() == zrkSpace) s += QStringLiteral(", Space");
  return s;
}

void DockZoneListAddP(TKqDockZoneList& xList, TKqDockZone* xZone) {
  // Text and zone are appended together, parent before children, so one index serves both lists.
  xList.asText.append(sDockZoneTextF(xZone));
  xList.axZones.append(xZone);
  for (int i = 0; i < xZone->ZoneCount(); ++i) DockZoneListAddP(xList, xZone->Zone(i));
}

TKqDockZoneList xDockZoneListF(const TKqDockSite* xSite) {
  TKqDockZoneList xList;
  xList.xRoot = xSite->xRootZoneF();
  DockZoneListAddP(xList, xList.xRoot.get());
  return xList;
}

int iDockZoneIndexF(const TKqDockZoneList& xList, const TKqDockZone* xZone) {
  return int(xList.axZones.indexOf(xZone));
}

TKqDockZone* xDockZoneOfPanelF(const TKqDockZoneList& xList, const TKqDockPanel* xPanel) {
  for (TKqDockZone* xZone : xList.axZones)
    if (xZone->Kind() == zkPanel && xZone->Panel() == xPanel) return xZone;
  return nullptr;
}

bool fDockIntoFirstTabsF(TKqDockPanel* xPanel, TKqDockSite* xSite) {
  // Holds the tree until the docking call returns, since xZone points into it.
  const std::shared_ptr<TKqDockZone> xRoot = xSite->xRootZoneF();
  const TKqDockZone* xZone = xRoot.get();
  while (xZone->Kind() != zkTabs && xZone->ZoneCount() > 0) xZone = xZone->FirstChild();
  if (xZone->Kind() != zkTabs) return false;
  xPanel->SetClientKind(dkDocument);
  xSite->DockControlP(xPanel, xZone);
  return true;
}

TKqDockPanel* xDockPanelOfF(const TKqDockSite* xSite, const QWidget* xControl) {
  for (const QWidget* x = xControl; x; x = x->parentWidget()) {
    auto* xPanel = qobject_cast<TKqDockPanel*>(const_cast<QWidget*>(x));
    // A panel of a nested site does not match, so the climb goes on to the outer panel around it.
    if (xPanel && xPanel->Site() == xSite) return xPanel;
  }
  return nullptr;
}

bool fDockPanelOfF(const TKqDockSite* xSite, const QWidget* xControl, TKqDockPanel*& xPanel) {
  xPanel = xDockPanelOfF(xSite, xControl);
  return xPanel != nullptr;
}

TKqDockPanel* xDockPanelStepF(TKqDockSite* xSite, bool fBackward) {
  const TKqDockZoneList xList = xDockZoneListF(xSite);
  const int iCnt = xList.Count();
  int iIdx = 0;
  if (TKqDockPanel* xActive = xDockPanelOfF(xSite, xSite->xMainF()->focusWidget())) {
    iIdx = iDockZoneIndexF(xList, xDockZoneOfPanelF(xList, xActive));
    // The focused panel has no zone in the list, so there is no place to step from.
    if (iIdx < 0) return nullptr;
  }
  TKqDockZone* xZone = nullptr;
  for (int iGuard = 0;; ++iGuard) {
    // Ends the search when no zone has a visible panel, as on an empty site, where the root alone
    // would come round forever.
    AssertP(iGuard < 1000, QStringLiteral("dock error"), true);
    iIdx = (iIdx + (fBackward ? -1 : 1)) % iCnt;
    // In C++ the remainder keeps the sign: from index 0 backward, -1 % 7 is -1, which becomes 6.
    if (iIdx < 0) iIdx = iCnt - 1;
    xZone = xList.axZones[iIdx];
    if (xZone->Panel() && xZone->Panel()->PanelVisible()) break;
  }
  // Does nothing unless the parent is a tab zone, so split children pass through unchanged.
  if (TKqDockZone* xParent = xZone->Parent()) xParent->SetSelectedPage(xZone);
  xZone->Panel()->ActivateP();
  return xZone->Panel();
}

void DockPanelFloatP(QWidget* xControl, const QRect& xRect) {
  if (!xControl) return;
  auto* xPanel = qobject_cast<TKqDockPanel*>(xControl);
  if (!xPanel) xPanel = qobject_cast<TKqDockPanel*>(xControl->parentWidget());
  if (!xPanel || xPanel->Floating()) return;
  xPanel->ManualFloatP(xRect);
}
