// Popup frames: a frame shown as a borderless popup window next to the
// control that called it. A popup is made once per key and reused; it is
// either an edit frame itself or hosts one. Enter accepts, Escape cancels,
// clicking elsewhere accepts; an accepted end tells the hosted edit frame
// (IPopupEdit) and a callback. Popups opened from a popup keep their opener
// open and close it with them.
#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QLayout>
#include <QPointer>
#include <functional>
#include <type_traits>

#include "KqComponent.h"
#include "KqNumbers.h"
#include "KqVclEdit.h"
#include "KqVclGui.h"

enum TPopupAlign : quint8 {
  paRelAutoNonOverlap,
  paRelAutoOverlap,
  paRelManual,
  paAbsMonCenter,
  paAbsRect,
  paAbsTopLeftRect,
  paMoreToCome
};

class TfrKqPopup;
using TPopupEvent = std::function<void(TfrKqPopup*)>;

// The popups by key; it does not own them.
class TPopupList {
 public:
  static QHash<QString, QPointer<TfrKqPopup>>& xInstF();
};

class TfrKqPopup : public TfrKq, public IKqPopupHost {
  Q_OBJECT
 public:
  explicit TfrKqPopup(QObject* AOwner);

  // Finds or makes the popup of the class (hosting an edit frame of class E
  // unless E is P) and shows it at xCtrl; true when it was made now.
  template <typename P, typename E>
  static bool fPopupF(QWidget* xCtrl, const TPopupEvent& xOnStart, const TPopupEvent& xOnEnd, bool fPrepare,
                      const QString& sNameAddon);
  void ShowAtP(QWidget* xCtrl, const TPopupEvent& xOnStart, bool fPrepare);
  void FocusSetP();
  // Called on a child popup opened from this one: this one stays open meanwhile.
  void KeepOpenStackAddP(TfrKqPopup* xPre);
  void DataChangeLockP() { ++iDataChangeLock; }
  void DataChangeReleaseP() {
    if (iDataChangeLock > 0) --iDataChangeLock;
  }
  int DataChangeLock() const { return iDataChangeLock; }

  virtual void PopupPrepareP() {}
  virtual void SetSizeAble(bool f);
  virtual bool fSizeShiftOkF(Qt::MouseButtons eButtons) const { return eButtons.testFlag(Qt::LeftButton); }
  virtual bool fMoveShiftOkF(Qt::MouseButtons eButtons) const { return eButtons.testFlag(Qt::LeftButton); }
  virtual void PopupHookP() {}
  virtual void PopupBeforeShowP() {}
  // Ends the popup: accepted unless fCancel.
  void HideP(bool fCancel) override;
  virtual void FocusCallerP();

  bool SizeAble() const { return fSizeAble; }
  bool MoveAble = false;
  bool fEditSelf = false;
  QPointer<QWidget> xWcCaller;
  TAlignXPos AlignXPos = axLeft;
  TAlignYPos AlignYPos = ayBottom;
  bool AlignXInside = true, AlignYInside = false;
  int OffsetX = 0, OffsetY = 0;
  TPopupAlign PopupAlign = paRelAutoNonOverlap;
  TRect PopupRect;
  QPointer<QWidget> RelativeControl;
  QPointer<QWidget> xFocusedControl;
  QWidget* FrEdit() const { return xFrEdit; }
  TPopupEvent xEditOnEnd;
  bool fKeepOpen = false;
  bool fFocusSkip = false;  // shown, the popup leaves the keyboard with its caller
  bool fExitInProgress = false;
  bool fExitWithCancel = false;

  QWidget* pnlResize = nullptr;

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void EndP();
  void PlaceP();
  void GripPlaceP();
  void ChildFiltersP();
  QWidget* xDragTargetF();
  bool fSizeAble = false;
  bool fMouseDown = false;
  bool fResizing = false;
  QPoint fMouseRef;
  QPointer<QWidget> xFrEdit;
  QList<QPointer<TfrKqPopup>> xListKeepOpen;
  int iDataChangeLock = 0;
};

template <typename P, typename E>
bool TfrKqPopup::fPopupF(QWidget* xCtrl, const TPopupEvent& xOnStart, const TPopupEvent& xOnEnd,
                         bool fPrepare, const QString& sNameAddon) {
  const bool fSelf = std::is_same_v<P, E>;
  QString sKey = QString::fromLatin1(P::staticMetaObject.className()).mid(1);
  if (!fSelf) sKey += u'_' + QString::fromLatin1(E::staticMetaObject.className()).mid(1) + sNameAddon;
  auto& xList = TPopupList::xInstF();
  TfrKqPopup* x = xList.value(sKey);
  const bool fNew = !x;
  if (fNew) {
    if constexpr (std::is_same_v<P, E>) {
      x = xKqCreateF<P>(xComponentOwnerF(xCtrl));
      x->xFrEdit = x;
      x->fEditSelf = true;
    } else {
      x = xKqCreateF<P>(QCoreApplication::instance());
      E* xEdit = xKqCreateF<E>(x);
      xEdit->setObjectName(QStringLiteral("frEdit"));
      x->layout()->addWidget(xEdit);
      x->resize(xEdit->size());
      x->xFrEdit = xEdit;
      x->fEditSelf = false;
    }
    x->setObjectName(sKey);
    xList.insert(sKey, x);
  } else if (!x->fEditSelf && !fPrepare) {
    x->xFrEdit->show();
  }
  x->xEditOnEnd = xOnEnd;
  x->ShowAtP(xCtrl, xOnStart, fPrepare);
  return fNew;
}
