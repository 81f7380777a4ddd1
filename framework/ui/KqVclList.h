// A frame list: a title, a tool bar and a popup menu for adding, deleting and
// moving items, and a scroll box holding a vertical stack of item frames with
// exactly one selected item. A concrete list names its item class and learns
// of selection changes and of edits inside an item.
#pragma once

#include <QLabel>
#include <QScrollArea>
#include <functional>

#include "KqVclFr.h"

class QAction;
class QToolBar;
class QVBoxLayout;
class TfrKqVclList;

// An item: a click or the focus coming into it selects it and paints it in
// the highlight colour; the focus going elsewhere paints it in the button
// colour again (it stays selected).
class TfrKqVclLitem : public TfrKq {
  Q_OBJECT
 public:
  explicit TfrKqVclLitem(QObject* AOwner);
  TfrKqVclList* xFrList;
  int Index() const;
  void SelectedP(bool fSelected);
  virtual void SelectOnP() {}
  virtual void SelectOffP() {}
  virtual void DoChangedP();
  virtual QString sInfoF() const { return {}; }
  void FrameEnter();
  void FrameExit();
  void OnChanged(QObject* Sender);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void ColorSetP(bool fSelected);
};

using TfrKqVclLitemClass = std::function<TfrKqVclLitem*(QObject* AOwner)>;
using TItemProc = std::function<void(TfrKqVclLitem*)>;

class TfrKqVclList : public TfrKq {
  Q_OBJECT
 public:
  explicit TfrKqVclList(QObject* AOwner);
  void InitP() override;

  QWidget* pnlCli;
  QWidget* pnlTop;
  QLabel* lbTitle;
  QScrollArea* sbx;
  QToolBar* tbr;
  QAction *acAdd, *acDelete, *acMoveUp, *acMoveDown;
  TfrKqVclLitemClass xClassItem;

  int MinItems() const { return iMinItems; }
  void SetMinItems(int m);
  TfrKqVclLitem* FrLitem() const { return xFrLitem; }
  virtual void SetFrLitem(TfrKqVclLitem* x);
  int Count() const { return static_cast<int>(xList.size()); }
  void SetCount(int n);
  TfrKqVclLitem* Item(int i) const { return xList.at(i); }

  virtual TfrKqVclLitem* xItemAddF();
  virtual void ItemDeleteBeforeP(TfrKqVclLitem*, int) {}
  // Asked before a frame moves from iFrom to iTo: a list whose frames show
  // items of its data moves the item along; false keeps the frame in place.
  virtual bool fItemMoveF(TfrKqVclLitem*, int /*iFrom*/, int /*iTo*/) { return true; }
  virtual void ClearP();
  virtual void ListItemChangedP(TfrKqVclLitem*) {}
  virtual bool fDeleteF(TfrKqVclLitem* xLi);

  void IterateItemsP(const TItemProc& xIp);
  bool fItemFirstOkF();
  bool fNextF();
  bool fPrevF();
  int iDoDeleteIdxF(TfrKqVclLitem* xFr);
  void acAddExecute();
  void acDeleteExecute();
  void acMoveUpExecute() { MoveP(-1); }
  void acMoveDownExecute() { MoveP(1); }

 private:
  int iMinItems = 0;
  TfrKqVclLitem* xFrLitem = nullptr;
  QList<TfrKqVclLitem*> xList;
  QVBoxLayout* xStack;
  void ActionsUpdateP();
  void MoveP(int d);
  void RemoveLastP();
};
