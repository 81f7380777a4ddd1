/*
 * Builds a grid once and splits its two columns by the viewport's width at the moment of the call,
 * so a new width needs a new split.
 */
#include "ToolGrid.h"

#include <QHeaderView>
#include <algorithm>

#include "KqNumbers.h"
#include "KqVclGridString.h"

TKqVclGridString* xToolGridF(QWidget* xParent, const char* sName, int iCols) {
  auto* x = new TKqVclGridString(xParent);
  x->setObjectName(QLatin1String(sName));
  x->SetColCount(iCols);
  x->horizontalHeader()->setVisible(false);
  x->verticalHeader()->setVisible(false);
  x->verticalHeader()->setDefaultSectionSize(18);
  x->verticalHeader()->setMinimumSectionSize(18);
  x->setSelectionBehavior(QAbstractItemView::SelectRows);
  x->setSelectionMode(QAbstractItemView::SingleSelection);
  x->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  x->readonly = true;
  x->fNoEditOnClick = true;
  return x;
}

void ToolGridColWidthsP(TKqVclGridString* xGrid, int iPercent, int iMin, int iMax) {
  const int w = xGrid->viewport()->width();
  // With a width of 400, 30 percent and limits 80..100, 120 is cut to 100, giving columns of 98
  // and 298.
  const int c = int(std::clamp<int64_t>(Round(w / 100.0 * iPercent), iMin, iMax));
  xGrid->SetColWidth(0, c - 2);
  xGrid->SetColWidth(1, std::max(0, w - c - 2));
}
