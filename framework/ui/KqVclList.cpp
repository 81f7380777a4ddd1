/*
 * Keeps a vertical stack of item frames with one selection, and the four actions that add, delete
 * and move them. A click or the focus entering an item reaches SetFrLitem through FrameEnter;
 * SetFrLitem unselects the old item, selects the new one, refreshes the actions and tells
 * ListItemChangedP. xList and the layout xStack hold the items in the same order, so an index is
 * valid in both, with a stretch after the last item in the layout. Code that deletes items has to
 * move the selection away while the old item still exists, because unselecting calls into it.
 */
#include "KqVclList.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include "KqComponent.h"
#include "KqGui.h"
#include "KqInstance.h"
#include "KqLang.h"
#include "KqStrings.h"
#include "KqVclGui.h"

// The cast gives null when the owner is not a list, so the methods here test xFrList before using
// it.
TfrKqVclLitem::TfrKqVclLitem(QObject* AOwner) : TfrKq(AOwner), xFrList(qobject_cast<TfrKqVclList*>(AOwner)) {
  resize(211, 27);
  setMinimumHeight(27);
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  ColorSetP(false);
  // Focus coming into the item or into one of its controls enters it; focus
  // going to a control outside it leaves it (a window losing the focus to
  // no control of this program leaves the item as it is).
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* xOld, QWidget* xNew) {
    // isAncestorOf is false for the widget itself, hence the separate comparison; null counts as
    // outside.
    const auto fInF = [this](QWidget* x) { return x && (x == this || isAncestorOf(x)); };
    // A step between two controls of the same item is inside on both sides and runs neither
    // branch.
    if (fInF(xNew) && !fInF(xOld))
      FrameEnter();
    else if (fInF(xOld) && xNew && !fInF(xNew))
      FrameExit();
  });
}

// Searches the list on each call, so the result follows moves and deletions; -1 without a list or
// when the item is not in it.
int TfrKqVclLitem::Index() const {
  if (!xFrList) return -1;
  for (int i = 0; i < xFrList->Count(); ++i)
    if (xFrList->Item(i) == this) return i;
  return -1;
}

// Called by SetFrLitem for the item losing and the item gaining the selection; the colour is set
// before the hook runs, so SelectOnP and SelectOffP can override it.
void TfrKqVclLitem::SelectedP(bool fSelected) {
  ColorSetP(fSelected);
  if (fSelected)
    SelectOnP();
  else
    SelectOffP();
}

void TfrKqVclLitem::ColorSetP(bool fSelected) {
  QPalette p = palette();
  p.setColor(QPalette::Window, xQColorF(fSelected ? xClStyleHighlight : xClStyleBtnFace));
  setPalette(p);
}

// Passes an edit inside the item to the list's ListItemChangedP, the same hook that reports a new
// selection.
void TfrKqVclLitem::DoChangedP() {
  if (xFrList) xFrList->ListItemChangedP(this);
}

// SetFrLitem returns early when this item is already selected, so the colour is set here again:
// FrameExit may have taken it away while the selection stayed.
void TfrKqVclLitem::FrameEnter() {
  if (xFrList) xFrList->SetFrLitem(this);
  ColorSetP(true);
}

void TfrKqVclLitem::FrameExit() { ColorSetP(false); }

void TfrKqVclLitem::OnChanged(QObject*) { DoChangedP(); }

void TfrKqVclLitem::mousePressEvent(QMouseEvent* e) {
  TfrKq::mousePressEvent(e);
  FrameEnter();
}

TfrKqVclList::TfrKqVclList(QObject* AOwner) : TfrKq(AOwner) {
  resize(250, 200);
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(0);
  pnlCli = new QWidget(this);
  pnlCli->setObjectName(QStringLiteral("pnlCli"));
  auto* xCliLay = new QVBoxLayout(pnlCli);
  xCliLay->setContentsMargins(0, 0, 0, 0);
  xCliLay->setSpacing(0);
  pnlTop = new QWidget(pnlCli);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  pnlTop->setFixedHeight(23);
  auto* xTopLay = new QHBoxLayout(pnlTop);
  xTopLay->setContentsMargins(2, 0, 0, 0);
  lbTitle = new QLabel(QStringLiteral("List"), pnlTop);
  lbTitle->setObjectName(QStringLiteral("lbTitle"));
  QFont xFont = lbTitle->font();
  xFont.setBold(true);
  lbTitle->setFont(xFont);
  tbr = new QToolBar(pnlTop);
  tbr->setObjectName(QStringLiteral("tbr"));
  tbr->setIconSize(QSize(16, 16));
  tbr->setToolButtonStyle(Qt::ToolButtonIconOnly);
  xTopLay->addWidget(lbTitle);
  xTopLay->addStretch();
  xTopLay->addWidget(tbr);
  sbx = new QScrollArea(pnlCli);
  sbx->setObjectName(QStringLiteral("sbx"));
  sbx->setFrameShape(QFrame::NoFrame);
  sbx->setWidgetResizable(true);
  auto* xInner = new QWidget(sbx);
  xStack = new QVBoxLayout(xInner);
  xStack->setContentsMargins(0, 0, 0, 0);
  xStack->setSpacing(0);
  // The stretch takes the free height and keeps the items packed at the top; it has to remain the
  // last entry, as xItemAddF inserts before it.
  xStack->addStretch();
  // the stack is never lower than its items: the box scrolls instead of squashing them
  xStack->setSizeConstraint(QLayout::SetMinimumSize);
  sbx->setWidget(xInner);
  xCliLay->addWidget(pnlTop);
  xCliLay->addWidget(sbx);
  xLay->addWidget(pnlCli);
  acAdd = xActionCreateF(al, QStringLiteral("acAdd"), sTranslateF(QStringLiteral("Hinzufügen")), 2, [this] { acAddExecute(); });
  acDelete = xActionCreateF(al, QStringLiteral("acDelete"), sTranslateF(QStringLiteral("Entfernen")), 139,
                            [this] { acDeleteExecute(); });
  acMoveUp = xActionCreateF(al, QStringLiteral("acMoveUp"), sTranslateF(QStringLiteral("Nach oben")), 14,
                            [this] { acMoveUpExecute(); });
  acMoveDown = xActionCreateF(al, QStringLiteral("acMoveDown"), sTranslateF(QStringLiteral("Nach unten")), 11,
                              [this] { acMoveDownExecute(); });
  // The names are matched to the actions by position, so both lists must keep the same order.
  const char* asMni[] = {"mniAdd", "mniDelete", "mniMoveUp", "mniMoveDown"};
  int i = 0;
  for (QAction* x : {acAdd, acDelete, acMoveUp, acMoveDown}) {
    x->setToolTip(x->text());
    tbr->addAction(x);
    QAction* xMni = ppm->addAction(x->icon(), x->text());
    xMni->setObjectName(QString::fromLatin1(asMni[i++]));
    connect(xMni, &QAction::triggered, x, &QAction::trigger);
    // Carries over the enabled state alone; text and icon were copied once when the entry was
    // made.
    connect(x, &QAction::changed, xMni, [x, xMni] { xMni->setEnabled(x->isEnabled()); });
  }
}

void TfrKqVclList::InitP() { ActionsUpdateP(); }

// Must run after every change of the selection, the count, the order or iMinItems. With three
// items and the first selected, i is 0: up is off, down is on. The limit of 100 lies in the state
// of acAdd; xItemAddF itself does not test it.
void TfrKqVclList::ActionsUpdateP() {
  const int i = xFrLitem ? static_cast<int>(xList.indexOf(xFrLitem)) : -1;
  acAdd->setEnabled(Count() < 100);
  acDelete->setEnabled(xFrLitem && Count() > iMinItems);
  acMoveUp->setEnabled(xFrLitem && Count() >= 2 && i > 0);
  acMoveDown->setEnabled(xFrLitem && Count() >= 2 && i < Count() - 1);
}

// Makes an item with xClassItem, or a plain one when no class is set, appends it and selects it.
TfrKqVclLitem* TfrKqVclList::xItemAddF() {
  TfrKqVclLitem* x = xClassItem ? xClassItem(this) : xKqCreateF<TfrKqVclLitem>(this);
  x->xFrList = this;
  x->setObjectName(sComponentNameUniqueF(QStringLiteral("frVi"), this));
  // Owned by the list frame, shown in the scroll box.
  ComponentOwnerSetP(x, this);
  xList.append(x);
  // Index count - 1 is the place just before the stretch: with two items the layout counts 3 and
  // the new one goes to 2.
  xStack->insertWidget(xStack->count() - 1, x);
  x->show();
  if (xKqLang) xKqLang->TranslateOnInitP(x);
  // Comes last because ActionsUpdateP looks the item up in xList.
  SetFrLitem(x);
  return x;
}

// Null clears the selection, and ListItemChangedP then receives null too. The early return also
// ends the recursion when selecting an item moves the focus into it.
void TfrKqVclList::SetFrLitem(TfrKqVclLitem* x) {
  if (x == xFrLitem) return;
  if (xFrLitem) xFrLitem->SelectedP(false);
  xFrLitem = x;
  if (x) x->SelectedP(true);
  ActionsUpdateP();
  ListItemChangedP(x);
}

// The order matters: ItemDeleteBeforeP still finds the item in the list, and SetFrLitem(nullptr)
// still calls the old selection, so the delete follows both. Returns the former index, -1 when the
// frame was not in the list.
int TfrKqVclList::iDoDeleteIdxF(TfrKqVclLitem* xFr) {
  xFr->hide();
  const int i = static_cast<int>(xList.indexOf(xFr));
  ItemDeleteBeforeP(xFr, i);
  if (i >= 0) xList.removeAt(i);
  SetFrLitem(nullptr);
  delete xFr;
  ActionsUpdateP();
  return i;
}

void TfrKqVclList::acAddExecute() { xItemAddF(); }

void TfrKqVclList::acDeleteExecute() {
  if (!xFrLitem) return;
  // Takes the focus off the item first; otherwise hiding it could pass the focus to a neighbour,
  // which would select itself.
  if (focusPolicy() != Qt::NoFocus) setFocus();
  // The index now belongs to the following item, which gets selected. Of four items, deleting
  // index 1 selects the former 2; deleting index 3 is clamped to 2, the new last one.
  const int i = iDoDeleteIdxF(xFrLitem);
  if (xList.isEmpty())
    SetFrLitem(nullptr);
  else
    SetFrLitem(xList.at(std::clamp(i, 0, Count() - 1)));
}

bool TfrKqVclList::fDeleteF(TfrKqVclLitem* xLi) {
  if (!xLi) return false;
  SetFrLitem(xLi);
  acDeleteExecute();
  return true;
}

// Moves the selected item by d places. fItemMoveF is asked last, so an override sees valid indexes
// and is not asked about a move past either end.
void TfrKqVclList::MoveP(int d) {
  const int i = xFrLitem ? static_cast<int>(xList.indexOf(xFrLitem)) : -1;
  if (i < 0 || i + d < 0 || i + d >= Count() || !fItemMoveF(xFrLitem, i, i + d)) return;
  xList.swapItemsAt(i, i + d);
  // After the removal the later entries shift down by one, so i + d is the right place in both
  // directions: moving 1 down, the neighbour slides to 1 and the item goes in at 2.
  xStack->removeWidget(xFrLitem);
  xStack->insertWidget(i + d, xFrLitem);
  ActionsUpdateP();
  ListItemChangedP(xFrLitem);
}

// Needs a list that is not empty. Drops the selection without calling hooks, so the callers select
// something else or nothing beforehand.
void TfrKqVclList::RemoveLastP() {
  TfrKqVclLitem* x = xList.takeLast();
  if (x == xFrLitem) xFrLitem = nullptr;
  delete x;
}

void TfrKqVclList::SetCount(int n) {
  while (Count() < n) xItemAddF();
  if (n < Count()) {
    // Selection and focus go to an item that stays before the others are deleted: from 5 to 2,
    // item 1 is selected, then 4, 3 and 2 go. A negative count is treated as 0.
    if (n <= 0) {
      if (focusPolicy() != Qt::NoFocus) setFocus();
      SetFrLitem(nullptr);
    } else {
      xList.at(n - 1)->setFocus();
      SetFrLitem(xList.at(n - 1));
    }
    while (Count() > std::max(n, 0)) RemoveLastP();
    ActionsUpdateP();
  }
}

void TfrKqVclList::SetMinItems(int m) {
  iMinItems = m;
  while (Count() < m) xItemAddF();
  ActionsUpdateP();
}

void TfrKqVclList::ClearP() {
  SetFrLitem(nullptr);
  while (!xList.isEmpty()) RemoveLastP();
  ActionsUpdateP();
}

// Walks a copy, so the callback may add items or delete the one it is given; deleting one still to
// come would leave a dangling pointer in the copy.
void TfrKqVclList::IterateItemsP(const TItemProc& xIp) {
  for (TfrKqVclLitem* x : QList<TfrKqVclLitem*>(xList)) xIp(x);
}

bool TfrKqVclList::fItemFirstOkF() {
  if (xList.isEmpty()) return false;
  SetFrLitem(xList.first());
  return true;
}

// False without a selection as well as at the last item; the selection then stays as it is.
bool TfrKqVclList::fNextF() {
  const int i = xFrLitem ? static_cast<int>(xList.indexOf(xFrLitem)) : -1;
  if (i < 0 || i + 1 >= Count()) return false;
  SetFrLitem(xList.at(i + 1));
  return true;
}

bool TfrKqVclList::fPrevF() {
  const int i = xFrLitem ? static_cast<int>(xList.indexOf(xFrLitem)) : -1;
  if (i <= 0) return false;
  SetFrLitem(xList.at(i - 1));
  return true;
}
