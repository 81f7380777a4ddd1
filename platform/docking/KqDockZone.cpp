/*
 * Builds a zone tree from the rectangles of docked items by cutting them recursively, first across
 * x, then across y. Each group between cuts becomes a child, down to single items, which turn into
 * panel or tab zones. Parents own their children; the links to parent and selected page are plain
 * pointers into the same tree.
 */
#include "KqDockZone.h"

#include <QRect>
#include <algorithm>

#include "KqDockPanel.h"

void TKqDockZone::SetSelectedPage(TKqDockZone* xPage) {
  if (eKind != zkTabs || !xPage || xPage->xParent != this) return;
  xSelected = xPage;
  if (xPage->xPanel) xPage->xPanel->raise();
}

TKqDockZone* TKqDockZone::AddP(std::unique_ptr<TKqDockZone> xChild, bool fSelected) {
  xChild->xParent = this;
  // Must precede the move below, which leaves xChild null.
  if (fSelected) xSelected = xChild.get();
  axZones.push_back(std::move(xChild));
  return axZones.back().get();
}

namespace {

std::unique_ptr<TKqDockZone> xItemZoneF(const TKqDockZoneItem& x) {
  if (x.axPanels.size() == 1) return std::make_unique<TKqDockZone>(zkPanel, x.axPanels.front());
  auto xTabs = std::make_unique<TKqDockZone>(zkTabs);
  for (TKqDockPanel* xPanel : x.axPanels)
    xTabs->AddP(std::make_unique<TKqDockZone>(zkPanel, xPanel), xPanel == x.xSelected);
  return xTabs;
}

// The groups of items between straight cuts along one axis, or one group
// when no cut exists. fAcross: cut across x (side by side).
QList<QList<TKqDockZoneItem>> xCutF(QList<TKqDockZoneItem> axItems, bool fAcross) {
  auto iStart = [fAcross](const TKqDockZoneItem& x) { return fAcross ? x.xRect.left() : x.xRect.top(); };
  auto iEnd = [fAcross](const TKqDockZoneItem& x) { return fAcross ? x.xRect.right() : x.xRect.bottom(); };
  std::stable_sort(axItems.begin(), axItems.end(),
                   [&](const TKqDockZoneItem& a, const TKqDockZoneItem& b) { return iStart(a) < iStart(b); });
  QList<QList<TKqDockZoneItem>> axGroups;
  int iReach = 0;
  for (const TKqDockZoneItem& x : axItems) {
    if (!axGroups.isEmpty() && iStart(x) <= iReach) {
      axGroups.back().append(x);
      // An earlier item may reach further than later ones: with spans 0-300, 50-100 and 200-400,
      // keeping the maximum 300 holds all three in one group.
      iReach = std::max(iReach, iEnd(x));
    } else {
      axGroups.append({x});
      iReach = iEnd(x);
    }
  }
  return axGroups;
}

std::unique_ptr<TKqDockZone> xTreeF(const QList<TKqDockZoneItem>& axItems) {
  if (axItems.size() == 1) return xItemZoneF(axItems.front());
  // Empty rectangles give no usable positions, so one is enough to skip cutting and stack
  // everything.
  const bool fLaidOut = std::none_of(axItems.begin(), axItems.end(),
                                     [](const TKqDockZoneItem& x) { return x.xRect.isEmpty(); });
  for (bool fAcross : {true, false}) {
    if (!fLaidOut) break;
    const QList<QList<TKqDockZoneItem>> axGroups = xCutF(axItems, fAcross);
    if (axGroups.size() < 2) continue;
    auto xSplit = std::make_unique<TKqDockZone>(fAcross ? zkHorz : zkVert);
    // Two or more groups mean each is smaller than the input, so the recursion ends. For A beside
    // B over C, the first cut gives {A} and {B, C}; the second group then splits by y.
    for (const QList<TKqDockZoneItem>& axGroup : axGroups) xSplit->AddP(xTreeF(axGroup));
    return xSplit;
  }
  auto xStack = std::make_unique<TKqDockZone>(zkVert);
  for (const TKqDockZoneItem& x : axItems) xStack->AddP(xItemZoneF(x));
  return xStack;
}

}  // namespace

std::unique_ptr<TKqDockZone> xDockZoneTreeF(const QList<TKqDockZoneItem>& axItems) {
  // No items still give a childless root, not null, so callers can walk it.
  if (axItems.isEmpty()) return std::make_unique<TKqDockZone>(zkVert);
  return xTreeF(axItems);
}
