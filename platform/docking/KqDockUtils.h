// Walks over the zones of a dock site: the zone list, docking into the first
// tab group, stepping from panel to panel (Ctrl+Tab) and floating a panel.
#pragma once

#include <QList>
#include <QRect>
#include <QStringList>
#include <memory>

#include "KqDockSite.h"

// The zones of a site depth-first from the root, one text line per zone.
struct TKqDockZoneList {
  std::shared_ptr<TKqDockZone> xRoot;  // keeps the zones alive
  QStringList asText;
  QList<TKqDockZone*> axZones;
  int Count() const { return int(axZones.size()); }
};

// "<Empty>"; the panel caption in single quotes; "<Horizontal Split>",
// "<Verical Split>", "<Tabs>"; then ", AutoHide" and ", Space" as they apply.
QString sDockZoneTextF(const TKqDockZone* xZone);
void DockZoneListAddP(TKqDockZoneList& xList, TKqDockZone* xZone);
TKqDockZoneList xDockZoneListF(const TKqDockSite* xSite);
// The index of the zone in the list, -1 when absent.
int iDockZoneIndexF(const TKqDockZoneList& xList, const TKqDockZone* xZone);
// The zone of the panel in the list, null when the panel has none.
TKqDockZone* xDockZoneOfPanelF(const TKqDockZoneList& xList, const TKqDockPanel* xPanel);

// Follows the first child zones from the space zone down to a tab zone; when
// there is one, the panel becomes a document docked into it.
bool fDockIntoFirstTabsF(TKqDockPanel* xPanel, TKqDockSite* xSite);

// The panel of this site that contains the control, by its parents; null when none.
TKqDockPanel* xDockPanelOfF(const TKqDockSite* xSite, const QWidget* xControl);
bool fDockPanelOfF(const TKqDockSite* xSite, const QWidget* xControl, TKqDockPanel*& xPanel);

// The next (or previous) open panel after the one holding the main window's
// focus, with wrap-around; its tab comes to the front and it is activated.
// Null when the focus sits in a panel the list does not hold. Raises the
// unexpected-state error "dock error" when no open panel is found.
TKqDockPanel* xDockPanelStepF(TKqDockSite* xSite, bool fBackward);

// Floats the panel of the control (the control itself when it is a panel, else
// its parent) at the rectangle; nothing when there is none or it floats already.
void DockPanelFloatP(QWidget* xControl, const QRect& xRect);
