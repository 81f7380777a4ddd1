/*
 * Lets the user narrow the arguments of the shared cache by text and by group, and passes the
 * chosen one on. Typing, group clicks and reloads all end in FilterCalcP, which has the cache
 * filter its list, refills the argument grid and calls ArgumentSelectedP; that sets xArgSel,
 * repaints the groups and notifies through xNoti. The chosen groups live in the cache, and the
 * group grid only mirrors them. The constructor builds widgets and actions, InitP wires the grids
 * and the filter box, and tmInitTimer loads the data once the cache is connected.
 */
#include "ArgumentSelect.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "DataArgumentCache.h"
#include "KqConsole.h"
#include "KqFormat.h"
#include "KqLang.h"
#include "KqNumbers.h"
#include "KqRes.h"
#include "KqStrings.h"
#include "KqVclGridString.h"
#include "KqVclGui.h"
#include "KqVclStyles.h"
#include "LasConsoleHost.h"
#include "ToolGrid.h"

namespace {

QWidget* xPanelF(QWidget* xParent, const char* sName) {
  auto* x = new QWidget(xParent);
  x->setObjectName(QLatin1String(sName));
  return x;
}

QToolButton* xActionButtonF(QWidget* xParent, QAction* xAction) {
  auto* x = new QToolButton(xParent);
  x->setDefaultAction(xAction);
  x->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return x;
}

void CellTextP(QPainter& xP, const QRect& xRect, const QString& s, TColor xFont) {
  xP.setPen(xQColorF(xFont));
  xP.drawText(xRect.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, sCtrlToBlankF(s));
}

}  // namespace

// The action handlers fetch the cache when they are triggered, so the frame can be built before a
// cache exists.
TfrArgumentSelect::TfrArgumentSelect(QObject* AOwner) : TfrKqAllPnl(AOwner) {
  xlbTitle->setText(QStringLiteral("Argument Auswahl"));
  resize(760, 420);
  auto* xCliLay = new QHBoxLayout(pnlCli);
  xCliLay->setContentsMargins(0, 0, 0, 0);
  spV1 = new QSplitter(Qt::Horizontal, pnlCli);
  spV1->setObjectName(QStringLiteral("spV1"));
  xCliLay->addWidget(spV1);

  acRefresh = xActionCreateF(al, QStringLiteral("acRefresh"), QStringLiteral("Neu aus DB einlesen"), imgRefresh,
                             [this] { ReloadP(); });
  acAGroupSelectAll =
      xActionCreateF(al, QStringLiteral("acAGroupSelectAll"), QStringLiteral("Alle auswählen"), -1, [this] {
        // Changes only the cache's group selection; the check marks in the grid follow when
        // FilterCalcP reads that selection back.
        if (TdmArgumentCache* c = xCacheF()) c->xAc.AGroupAllP(c->xAg);
        FilterCalcP();
      });
  acAGroupSelectNone =
      xActionCreateF(al, QStringLiteral("acAGroupSelectNone"), QStringLiteral("Keine auswählen"), -1, [this] {
        if (TdmArgumentCache* c = xCacheF()) c->xAc.AGroupNoneP();
        FilterCalcP();
      });
  // Emptying the box raises textChanged, which InitP ties to FilterCalcP, so the handler needs no
  // call of its own.
  acFilterClear = xActionCreateF(al, QStringLiteral("acFilterClear"), QStringLiteral("Filter löschen"), imgClear,
                                 [this] { xmmoArgumentFilter->clear(); });
  acArgumentToConsole = xActionCreateF(al, QStringLiteral("acArgumentToConsole"),
                                       QStringLiteral("In Konsole einfügen"), imgInsert, [this] { ArgumentToConsoleP(); });

  // arguments: info, filter, grid
  pnlArgumentAll = xPanelF(spV1, "pnlArgumentAll");
  auto* xArgLay = new QVBoxLayout(pnlArgumentAll);
  xArgLay->setContentsMargins(0, 0, 0, 0);
  xArgLay->setSpacing(2);
  xlbArgumentInfo = new QLabel(pnlArgumentAll);
  xlbArgumentInfo->setObjectName(QStringLiteral("xlbArgumentInfo"));
  xArgLay->addWidget(xlbArgumentInfo);
  pnlFilter = xPanelF(pnlArgumentAll, "pnlFilter");
  pnlFilter->setFixedHeight(73);
  auto* xFltLay = new QVBoxLayout(pnlFilter);
  xFltLay->setContentsMargins(0, 0, 0, 0);
  xFltLay->setSpacing(1);
  auto* xFltTop = new QHBoxLayout;
  auto* xlbFilter = new QLabel(QStringLiteral("Suche in allen Argumenten"), pnlFilter);
  xlbFilter->setObjectName(QStringLiteral("lbFilter"));
  xFltTop->addWidget(xlbFilter);
  xFltTop->addStretch();
  xFltTop->addWidget(xActionButtonF(pnlFilter, acFilterClear));
  xFltLay->addLayout(xFltTop);
  xmmoArgumentFilter = new QPlainTextEdit(pnlFilter);
  xmmoArgumentFilter->setObjectName(QStringLiteral("xmmoArgumentFilter"));
  xFltLay->addWidget(xmmoArgumentFilter, 1);
  xArgLay->addWidget(pnlFilter);
  xsgdArgument = xToolGridF(pnlArgumentAll, "xsgdArgument", 2);
  xArgLay->addWidget(xsgdArgument, 1);
  spV1->addWidget(pnlArgumentAll);

  // groups with their legend
  pnlGroupCli = xPanelF(spV1, "pnlGroupCli");
  auto* xGrpCliLay = new QVBoxLayout(pnlGroupCli);
  xGrpCliLay->setContentsMargins(0, 0, 0, 0);
  xGrpCliLay->setSpacing(2);
  pnlAGroup = xPanelF(pnlGroupCli, "pnlAGroup");
  auto* xGrpLay = new QHBoxLayout(pnlAGroup);
  xGrpLay->setContentsMargins(2, 0, 0, 0);
  auto* xlbGroup = new QLabel(QStringLiteral("Gruppenfilter"), pnlAGroup);
  xlbGroup->setObjectName(QStringLiteral("lbAGroup"));
  xGrpLay->addWidget(xlbGroup);
  xGrpLay->addStretch();
  xGrpLay->addWidget(xActionButtonF(pnlAGroup, acAGroupSelectAll));
  xGrpLay->addWidget(xActionButtonF(pnlAGroup, acAGroupSelectNone));
  xGrpCliLay->addWidget(pnlAGroup);
  xsgdAGroup = xToolGridF(pnlGroupCli, "xsgdAGroup", 4);
  // Column 1 holds the group code, the key by which clicks, check marks and highlighting find the
  // group. It is for the code, not the user: ColWidthsP shares the width among the other three
  // columns alone.
  xsgdAGroup->SetColWidth(1, -1);
  xGrpCliLay->addWidget(xsgdAGroup, 1);
  pnlBrekkanLegende = xPanelF(pnlGroupCli, "pnlBrekkanLegende");
  pnlBrekkanLegende->setAutoFillBackground(true);
  QPalette xPal = pnlBrekkanLegende->palette();
  xPal.setColor(QPalette::Window, QColor(37, 37, 38));
  xPal.setColor(QPalette::WindowText, QColor(230, 230, 230));
  pnlBrekkanLegende->setPalette(xPal);
  auto* xLegLay = new QHBoxLayout(pnlBrekkanLegende);
  xLegLay->setContentsMargins(4, 3, 4, 3);
  auto* xlbLegend = new QLabel(QStringLiteral("Legende"), pnlBrekkanLegende);
  xlbLegend->setObjectName(QStringLiteral("lbLegende"));
  // This square gets its colour in InitP, the same one GroupCellDrawP uses for matching groups;
  // change both together or the legend no longer fits the grid.
  shBrekkanHint = new QLabel(pnlBrekkanLegende);
  shBrekkanHint->setObjectName(QStringLiteral("shBrekkanHint"));
  shBrekkanHint->setFixedSize(15, 15);
  shBrekkanHint->setAutoFillBackground(true);
  auto* xlbHint = new QLabel(QStringLiteral("Gruppen des aktuell gewählten Arguments"), pnlBrekkanLegende);
  xlbHint->setObjectName(QStringLiteral("lbBrekkanHint"));
  xLegLay->addWidget(xlbLegend);
  xLegLay->addWidget(shBrekkanHint);
  xLegLay->addWidget(xlbHint, 1);
  xGrpCliLay->addWidget(pnlBrekkanLegende);
  spV1->addWidget(pnlGroupCli);
  spV1->setStretchFactor(0, 0);
  spV1->setStretchFactor(1, 1);

  // context menu
  ppm->addAction(acRefresh);
  QMenu* xMenuGroups = ppm->addMenu(QStringLiteral("Gruppen"));
  xMenuGroups->setObjectName(QStringLiteral("mniGroups"));
  xMenuGroups->addAction(acAGroupSelectAll);
  xMenuGroups->addAction(acAGroupSelectNone);
  QMenu* xMenuFilter = ppm->addMenu(QStringLiteral("Filterausdruck"));
  xMenuFilter->setObjectName(QStringLiteral("mniFilter"));
  xMenuFilter->addAction(acFilterClear);
  ppm->addAction(acArgumentToConsole);
}

void TfrArgumentSelect::InitP() {
  xNoti = new TKqNotifier<TArgumentPtr>(this);
  TfrKqAllPnl::InitP();
  QPalette xPal = shBrekkanHint->palette();
  xPal.setColor(QPalette::Window, xQColorF(xClHighlightLight));
  shBrekkanHint->setPalette(xPal);
  xsgdArgument->OnDrawCell = [this](QPainter& xP, const QRect& r, int iCol, int iRow, bool fFocused, bool) {
    ArgumentCellDrawP(xP, r, iCol, iRow, fFocused);
  };
  xsgdAGroup->OnDrawCell = [this](QPainter& xP, const QRect& r, int iCol, int iRow, bool fFocused, bool) {
    GroupCellDrawP(xP, r, iCol, iRow, fFocused);
  };
  // a click or a key that moves the current row selects its argument
  connect(xsgdArgument, &QTableWidget::currentCellChanged, this, [this](int iRow, int, int iRowPrev, int) {
    // Moving between the columns of one row also raises this signal; comparing the rows avoids a
    // second notice for the same argument.
    if (iRow != iRowPrev) ArgumentSelectedP();
  });
  connect(xsgdArgument, &QTableWidget::cellDoubleClicked, this, [this] { acArgumentToConsole->trigger(); });
  xsgdAGroup->OnClickNoWheel = [this](TKqVclGridString*) { GroupClickP(); };
  connect(xmmoArgumentFilter, &QPlainTextEdit::textChanged, this, [this] { FilterCalcP(); });
  // The filters catch the resizing of both grids and of the splitter, from which eventFilter sets
  // column widths and the first split.
  xsgdArgument->installEventFilter(this);
  xsgdAGroup->installEventFilter(this);
  spV1->installEventFilter(this);
}

TdmArgumentCache* TfrArgumentSelect::xCacheF() const { return TdmArgumentCache::xInstanceMayNilF(); }

// Restarts its own timer until the cache exists and is connected. The base class's step and the
// first load wait for that, so neither runs on a round that finds no open cache.
void TfrArgumentSelect::tmInitTimer() {
  TdmArgumentCache* c = xCacheF();
  if (!c || !c->fConnectedF()) {
    tmInit->start();  // again once the catalogue is open
    return;
  }
  TfrKqAllPnl::tmInitTimer();
  ReloadP();
  ColWidthsP();
}

void TfrArgumentSelect::ReloadP() {
  TdmArgumentCache* c = xCacheF();
  if (!c) return;
  // The id is remembered instead of the pointer, since the refresh may replace the argument
  // objects. xArgSel is looked up anew afterwards and becomes null if the id is gone.
  iIdKeep = xArgSel ? xArgSel->iId : -1;
  c->RefreshFullP();
  if (iIdKeep >= 0) {
    const int i = c->xAc.iIdxOfIdF(iIdKeep);
    xArgSel = i >= 0 ? c->xAc.at(i) : nullptr;
  }
  // The group rows must be in place first: FilterCalcP walks them to set the check marks. It also
  // needs iIdKeep to return to the earlier row, so the id is reset only after it; later filter
  // changes then start at the first row.
  GroupGridFillP();
  FilterCalcP();
  iIdKeep = -1;
}

// Uses the cache without a check, so a caller has to make sure it exists, as ReloadP does.
void TfrArgumentSelect::GroupGridFillP() {
  const TdmArgumentCache* c = xCacheF();
  xsgdAGroup->setUpdatesEnabled(false);
  xsgdAGroup->SetRowCount(int(c->xAg.size()));
  for (int i = 0; i < c->xAg.size(); ++i) {
    const TAGroup& g = c->xAg.at(i);
    xsgdAGroup->SetCells(0, i, g.fSel ? QStringLiteral("1") : QStringLiteral("0"));
    xsgdAGroup->SetCells(1, i, g.sAGroup);
    xsgdAGroup->SetCells(2, i, g.sName);
    xsgdAGroup->SetCells(3, i, g.sDesc);
  }
  xsgdAGroup->setUpdatesEnabled(true);
}

// Refills the argument grid from the cache's filtered list. If nothing matches, the grid is hidden
// with its old rows and xArgSel stays as it was; the check marks and the info line are still
// updated.
void TfrArgumentSelect::FilterCalcP() {
  TdmArgumentCache* c = xCacheF();
  if (!c) return;
  sFilter = xmmoArgumentFilter->toPlainText().toUpper();
  c->xAc.FilterP(sFilter);
  xsgdArgument->xHintGrid()->HideP();
  const int iCnt = c->xAc.CntSel();
  xsgdArgument->setVisible(iCnt > 0);
  if (iCnt > 0) {
    // Filling the rows and setting the current cell would raise currentCellChanged on a
    // half-filled grid. The signals are blocked, and ArgumentSelectedP is called by hand at the
    // end, which also covers the case where the row number stays the same but now holds another
    // argument.
    const QSignalBlocker xBlock(xsgdArgument);
    xsgdArgument->setUpdatesEnabled(false);
    xsgdArgument->SetRowCount(iCnt);
    int iRow = 0, iRowCurrent = 0;
    c->xAc.IterateSelP([&](const TArgument& a) {
      xsgdArgument->SetCells(0, iRow, a.sName);
      xsgdArgument->SetCells(1, iRow, a.sDesc);
      // Column 0 carries the argument's id, column 1 its index in the unfiltered list. iRowIdxF
      // reads the second one, so the two must not be swapped.
      xsgdArgument->item(iRow, 0)->setData(Qt::UserRole, a.iId);
      xsgdArgument->item(iRow, 1)->setData(Qt::UserRole, a.iIdx);
      // The row stays 0 unless a reload is under way and its kept id is among the matches. If that
      // id comes third, iRowCurrent becomes 2.
      if (iIdKeep >= 0 && a.iId == iIdKeep) iRowCurrent = iRow;
      ++iRow;
    });
    xsgdArgument->setCurrentCell(iRowCurrent, 0);
    xsgdArgument->scrollToItem(xsgdArgument->item(iRowCurrent, 0));
    if (iRowCurrent == 0) xsgdArgument->scrollToTop();
    xsgdArgument->setUpdatesEnabled(true);
    ArgumentSelectedP();
  }
  // The marks are taken from the cache's selection, whichever way it was changed: by a click, by
  // the all and none actions or by a reload.
  for (int i = 0; i < xsgdAGroup->RowCount(); ++i)
    xsgdAGroup->SetCells(0, i,
                         c->xAc.xSlAGroupSel.contains(xsgdAGroup->Cells(1, i), Qt::CaseInsensitive)
                             ? QStringLiteral("1")
                             : QStringLiteral("0"));
  InfoRefreshP();
}

// Turns a grid row into an index of the unfiltered list. The two differ once a filter applies: row
// 0 may be entry 17. A negative row, a missing item or an item without data gives -1.
int TfrArgumentSelect::iRowIdxF(int iRow) const {
  const QTableWidgetItem* x = iRow >= 0 ? xsgdArgument->item(iRow, 1) : nullptr;
  if (!x) return -1;
  const QVariant v = x->data(Qt::UserRole);
  return v.isValid() ? v.toInt() : -1;
}

// Takes over the current row as the chosen argument. Without a cache or a valid row nothing
// happens; an index outside the list is logged and the former choice kept.
void TfrArgumentSelect::ArgumentSelectedP() {
  TdmArgumentCache* c = xCacheF();
  const int iRow = xsgdArgument->currentRow();
  if (!c || iRow < 0 || iRow >= xsgdArgument->RowCount()) return;
  const int iIdx = iRowIdxF(iRow);
  if (iIdx < 0 || iIdx >= c->xAc.size()) {
    LogP(QStringLiteral("int234"), ltWarning);
    return;
  }
  xArgSel = c->xAc.at(iIdx);
  xsgdAGroup->xHintGrid()->HideP();
  // The group colours depend on the current argument, though the group cells themselves have not
  // changed, so the repaint has to be asked for.
  xsgdAGroup->viewport()->update();
  // The group list is filled and sorted before the notice goes out, so that a receiver reading it
  // finds the groups of the new argument.
  c->xDataBrekkan.BrekkanOfArgumentIdP(xArgSel->iId, xSlBrekkanMatch);
  xSlBrekkanMatch.sort(Qt::CaseInsensitive);
  xNoti->NotifyP(xArgSel);
}

QString TfrArgumentSelect::sArgumentNameCurrentF() const {
  const int iRow = xsgdArgument->currentRow();
  return iRow >= 0 ? xsgdArgument->Cells(0, iRow) : QString();
}

// Searches just the rows now in the grid, ignoring case, so an argument removed by the filter
// gives false. Once InitP has run, a move to another row also selects the argument through
// currentCellChanged.
bool TfrArgumentSelect::fLocateF(const TArgument& xArg) {
  for (int i = 0; i < xsgdArgument->RowCount(); ++i)
    if (xsgdArgument->Cells(0, i).compare(xArg.sName, Qt::CaseInsensitive) == 0) {
      xsgdArgument->setCurrentCell(i, 0);
      return true;
    }
  return false;
}

void TfrArgumentSelect::GroupClickP() {
  TdmArgumentCache* c = xCacheF();
  const int iRow = xsgdAGroup->currentRow();
  if (!c || iRow < 0) return;
  const QString sCode = xsgdAGroup->Cells(1, iRow);
  // Column 0 still shows the state before the click: a set mark means the group is taken out, a
  // clear one that it is added. The cell is not touched here, as FilterCalcP rewrites it from the
  // cache.
  if (fTextIsTrueF(xsgdAGroup->Cells(0, iRow)))
    c->xAc.AGroupDelP(sCode);
  else
    c->xAc.AGroupAddP(sCode);
  FilterCalcP();
}

void TfrArgumentSelect::GroupCellDrawP(QPainter& xP, const QRect& xRect, int iCol, int iRow, bool fFocused) {
  const TdmArgumentCache* c = xCacheF();
  const int iIdx = iRowIdxF(xsgdArgument->currentRow());
  if (!c || iIdx < 0) return;
  // The match is tested with the index in the unfiltered list, not the grid row. Without a current
  // argument the method has already returned and painted nothing.
  const bool fMatch = c->xAc.fIsAGroupInItemF(iIdx, xsgdAGroup->Cells(1, iRow));
  TColor xBack = fMatch ? xClHighlightLight : xStyleColorF(clWindow);
  // The focus shade appears in the name column only and gives way to the match colour, so a
  // focused group still shows that it belongs to the argument.
  if (fFocused && iCol == 2 && !fMatch) xBack = xClWindowAlt;
  if (iCol == 0) {
    TBooleanDrawer::DrawP(xP, xRect, fTextIsTrueF(xsgdAGroup->Cells(0, iRow)) ? 1 : 0, xQColorF(xBack), xsgdAGroup);
    return;
  }
  xP.fillRect(xRect, xQColorF(xBack));
  CellTextP(xP, xRect, xsgdAGroup->Cells(iCol, iRow), xStyleColorF(clWindowText));
}

void TfrArgumentSelect::ArgumentCellDrawP(QPainter& xP, const QRect& xRect, int iCol, int iRow, bool fFocused) {
  // Goes by the current row and not by focus, so the chosen argument stays marked while the user
  // works in the filter box or the groups.
  const bool fCurrent = iRow == xsgdArgument->currentRow();
  xP.fillRect(xRect, xQColorF(fCurrent ? xClSelectLight : xStyleColorF(clWindow)));
  CellTextP(xP, xRect, xsgdArgument->Cells(iCol, iRow), xStyleColorF(clWindowText));
  if (fFocused) {
    xP.setPen(xQColorF(xClMark));
    // A one-pixel outline drawn by drawRect is one pixel wider and higher than its rectangle.
    // Taking one off keeps the frame inside the cell: 100 pixels wide becomes 99, which covers
    // 100.
    xP.drawRect(xRect.adjusted(0, 0, -1, -1));
  }
  xsgdArgument->xHintGrid()->AddP(xP.fontMetrics(), xRect, xsgdArgument->Cells(iCol, iRow));
}

// Does nothing while no argument is chosen or no console is current.
void TfrArgumentSelect::ArgumentToConsoleP() {
  if (!xArgSel) return;
  if (ILasConsole* x = xLasConsoleHostF().xConsoleCurrentF()) x->AddArgumentP(*xArgSel);
}

void TfrArgumentSelect::ColWidthsP() {
  ToolGridColWidthsP(xsgdArgument, 50, 120, 300);
  xsgdAGroup->SetColWidth(0, 18);
  const int w2 = xsgdAGroup->viewport()->width() - 18;
  // The name column gets 30 percent of the width beside the 18-pixel check column, held between 30
  // and 130. A viewport of 418 leaves 400, split into 120 and 280; one of 618 leaves 600, where
  // 180 is cut to 130 and the description gets 470. In a very narrow grid the description falls to
  // 0, not below.
  const int c2 = int(std::clamp<int64_t>(Round(w2 / 100.0 * 30), 30, 130));
  xsgdAGroup->SetColWidth(2, c2);
  xsgdAGroup->SetColWidth(3, std::max(0, w2 - c2));
}

bool TfrArgumentSelect::eventFilter(QObject* xObj, QEvent* e) {
  if (e->type() == QEvent::Resize && (xObj == xsgdArgument || xObj == xsgdAGroup)) ColWidthsP();
  // The split is set once, at the first size above 420; at 760 it asks for 420 and 340. The flag
  // keeps later resizes from undoing a split the user has dragged. The event is still passed to
  // the base class.
  if (e->type() == QEvent::Resize && xObj == spV1 && !fSplitDone && spV1->width() > 420) {
    // the argument side keeps its width, the groups take the rest
    fSplitDone = true;
    spV1->setSizes({420, spV1->width() - 420});
  }
  return TfrKqAllPnl::eventFilter(xObj, e);
}

void TfrArgumentSelect::LangTransFinalFrP() {
  TfrKqAllPnl::LangTransFinalFrP();
  // The info line is composed from a translated pattern and live counts, so it has to be built
  // again after a change of language.
  InfoRefreshP();
}

void TfrArgumentSelect::InfoRefreshP() {
  const TdmArgumentCache* c = xCacheF();
  // A filter without matches hides the grid but leaves its old rows, hence the count of 0.
  // isHidden tells this apart from a grid that is invisible only because its parent is not shown.
  // With 12 matches among 340 the untranslated line reads "12 Argumente aus 340".
  const int iRows = xsgdArgument->isHidden() ? 0 : xsgdArgument->RowCount();
  xlbArgumentInfo->setText(sFormatSafeF(sTranslateF(QStringLiteral("%d Argumente aus %d")),
                                        {iRows, c ? int(c->xAc.size()) : 0}));
}
