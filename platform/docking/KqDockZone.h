// The zones of a dock site: a tree of splits, tab groups and panels that
// describes how the docked panels share the main window. A zone tree is a
// snapshot of the arrangement when it was built; the site builds a fresh one
// for every question.
#pragma once

#include <QList>
#include <QRect>
#include <memory>
#include <vector>

class TKqDockPanel;

// zkHorz lays its children out side by side (left to right), zkVert one
// above the other (top to bottom).
enum TKqDockZoneKind : quint8 { zkPanel, zkHorz, zkVert, zkTabs };
// The space zone takes the room that the others leave.
enum TKqDockZoneResizeKind : quint8 { zrkNormal, zrkSpace };

class TKqDockZone {
 public:
  TKqDockZone(TKqDockZoneKind eKind, TKqDockPanel* xPanel = nullptr) : eKind(eKind), xPanel(xPanel) {}

  TKqDockZoneKind Kind() const { return eKind; }
  // The panel of a panel zone, else null.
  TKqDockPanel* Panel() const { return xPanel; }
  TKqDockZone* Parent() const { return xParent; }
  int ZoneCount() const { return int(axZones.size()); }
  TKqDockZone* Zone(int i) const { return axZones[size_t(i)].get(); }
  TKqDockZone* FirstChild() const { return axZones.empty() ? nullptr : axZones.front().get(); }
  // Neither a panel nor child zones.
  bool IsEmpty() const { return !xPanel && axZones.empty(); }
  // Panels never hide themselves at the window's edge here.
  bool AutoHide() const { return false; }
  TKqDockZoneResizeKind ResizeKind() const { return eResizeKind; }
  void SetResizeKind(TKqDockZoneResizeKind e) { eResizeKind = e; }
  // The page in front of a tab zone, null for other zones.
  TKqDockZone* SelectedPage() const { return xSelected; }
  // Brings the page's panel to the front of this tab zone.
  void SetSelectedPage(TKqDockZone* xPage);

  // A child zone; fSelected makes it the page in front without raising it.
  TKqDockZone* AddP(std::unique_ptr<TKqDockZone> xChild, bool fSelected = false);

 private:
  TKqDockZoneKind eKind;
  TKqDockPanel* xPanel;
  TKqDockZone* xParent = nullptr;
  TKqDockZone* xSelected = nullptr;
  TKqDockZoneResizeKind eResizeKind = zrkNormal;
  std::vector<std::unique_ptr<TKqDockZone>> axZones;
};

// One docked piece of the arrangement: a panel or a tab group.
struct TKqDockZoneItem {
  QList<TKqDockPanel*> axPanels;  // in tab order; one entry for a lone panel
  TKqDockPanel* xSelected = nullptr;
  QRect xRect;  // where it sits in the main window
};

// Builds the tree of the items: splits wherever a straight cut separates
// them, side by side before one above the other; items that no cut
// separates (a window that was never laid out) stack in their order.
std::unique_ptr<TKqDockZone> xDockZoneTreeF(const QList<TKqDockZoneItem>& axItems);
