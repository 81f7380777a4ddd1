/*
 * Shows a frame as a frameless popup window beside a calling control and ends it as accepted or
 * cancelled. ShowAtP attaches the frame to the caller's form, lets the start callback configure
 * it, then prepares, places, shows and focuses it. The accept and cancel keys and a window close
 * meet in EndP, which notifies the hosted edit, hides the frame, runs the end callback and ends
 * the openers stored by KeepOpenStackAddP. fExitInProgress lets a showing end only once, until the
 * next ShowAtP clears it.
 */
#include "KqVclPopup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "KqConsole.h"

// The entries are QPointers: a destroyed popup reads as null, so fPopupF makes a new one and its
// insert replaces the dead entry under the same key.
QHash<QString, QPointer<TfrKqPopup>>& TPopupList::xInstF() {
  static QHash<QString, QPointer<TfrKqPopup>> x;
  return x;
}

TfrKqPopup::TfrKqPopup(QObject* AOwner) : TfrKq(AOwner) {
  resize(183, 105);
  // fPopupF adds the hosted edit through layout(), so the layout must exist once construction is
  // done. The grip stays out of it and is placed by hand.
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  pnlResize = new QWidget(this);
  pnlResize->setObjectName(QStringLiteral("pnlResize"));
  pnlResize->setFixedSize(15, 15);
  pnlResize->setCursor(Qt::SizeFDiagCursor);
  pnlResize->installEventFilter(this);
  pnlResize->hide();
  setAutoFillBackground(true);
  QPalette xPal = palette();
  xPal.setColor(QPalette::Window, xQColorF(xClStyleBtnFace));
  setPalette(xPal);
}

void TfrKqPopup::SetSizeAble(bool f) {
  fSizeAble = f;
  pnlResize->setVisible(f);
  GripPlaceP();
}

void TfrKqPopup::GripPlaceP() {
  // Keeps one pixel free at the right and bottom: at 183 x 105 the 15 pixel grip goes to (167,
  // 89).
  pnlResize->move(width() - pnlResize->width() - 1, height() - pnlResize->height() - 1);
  pnlResize->raise();
}

void TfrKqPopup::resizeEvent(QResizeEvent* e) {
  TfrKq::resizeEvent(e);
  GripPlaceP();
}

void TfrKqPopup::KeepOpenStackAddP(TfrKqPopup* xPre) {
  if (xPre) xListKeepOpen.append(xPre);
}

void TfrKqPopup::ShowAtP(QWidget* xCtrl, const TPopupEvent& xOnStart, bool fPrepare) {
  QWidget* xForm = xFormOfControlF(xCtrl);
  if (QObject* xOwner = xComponentOwnerF(this); xOwner && xOwner != xForm) ComponentOwnerSetP(this, xOwner);
  // setParent hides the widget and replaces its window flags, so it is skipped when the popup
  // already hangs on this form.
  if (parentWidget() != xForm || !(windowFlags() & Qt::Popup))
    setParent(xForm, Qt::Popup | Qt::FramelessWindowHint);
  RelativeControl = xCtrl;
  xWcCaller = xCtrl;
  SetSizeAble(fSizeAble);
  // The callback runs before preparing and placing, so it can still set the alignment, the offsets
  // or data that PopupPrepareP needs. With fPrepare the popup is only configured, not shown.
  if (xOnStart) xOnStart(this);
  if (fPrepare) return;
  PopupPrepareP();
  PlaceP();
  PopupBeforeShowP();
  fExitWithCancel = false;
  show();
  ChildFiltersP();
  pnlResize->raise();
  fExitInProgress = false;
  if (!fFocusSkip) FocusSetP();
}

void TfrKqPopup::PlaceP() {
  QWidget* xCaller = xWcCaller;
  switch (PopupAlign) {
    case paRelAutoNonOverlap:
      if (xCaller) move(xCaller->mapToGlobal(QPoint(0, xCaller->height())));
      break;
    case paRelAutoOverlap:
      if (xCaller) move(xCaller->mapToGlobal(QPoint(0, 0)));
      break;
    case paRelManual:
      if (xCaller && RelativeControl) {
        const QPoint p = xAlignedPosF(width(), height(), RelativeControl, AlignXPos, AlignYPos, AlignXInside,
                                      AlignYInside, true, OffsetX, OffsetY, false);
        move(xRectInMonitorF(QRect(p, size()), xMonitorOfF(RelativeControl), true));
      } else if (OffsetX != 0 || OffsetY != 0) {
        // Without a caller and reference control the offsets are global screen coordinates; with
        // both at 0 the popup stays where it is.
        move(xRectInMonitorF(QRect(QPoint(OffsetX, OffsetY), size()),
                             QGuiApplication::screenAt(QPoint(OffsetX, OffsetY)), false));
      }
      break;
    case paAbsRect:
    case paAbsTopLeftRect:
      // PopupRect is relative to the caller's top left corner. With Left 10 and Right 110,
      // paAbsRect also sets the width to 100, while paAbsTopLeftRect keeps the size.
      if (xCaller) move(xCaller->mapToGlobal(QPoint(PopupRect.Left, PopupRect.Top)));
      if (PopupAlign == paAbsRect) resize(PopupRect.Right - PopupRect.Left, PopupRect.Bottom - PopupRect.Top);
      break;
    case paAbsMonCenter:
    case paMoreToCome:
      break;
  }
}

void TfrKqPopup::FocusSetP() {
  // The choice is remembered for later showings; the QPointer turns null when the control is
  // destroyed, and then the search runs again. The first visible child that accepts Tab wins, else
  // the first direct child, else the popup itself.
  if (!xFocusedControl) {
    for (QWidget* w : findChildren<QWidget*>())
      if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(this)) {
        xFocusedControl = w;
        break;
      }
    if (!xFocusedControl) {
      const QList<QWidget*> xKids = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      xFocusedControl = xKids.isEmpty() ? this : xKids.first();
    }
  }
  FocusSafeP(xFocusedControl);
}

void TfrKqPopup::FocusCallerP() {
  FocusSafeP(xWcCaller);
}

void TfrKqPopup::ChildFiltersP() {
  for (QWidget* w : findChildren<QWidget*>()) {
    // Runs at every showing to reach children added since the last one. Qt asks the filter
    // installed last first, so the popup sees their keys before earlier filters do.
    w->removeEventFilter(this);
    w->installEventFilter(this);
  }
}

void TfrKqPopup::HideP(bool fCancel) {
  fExitWithCancel = fCancel;
  if (isVisible()) EndP();
}

void TfrKqPopup::EndP() {
  if (fExitInProgress || fKeepOpen || !isVisible()) return;
  fExitInProgress = true;
  // Copied because the callbacks below may show the popup again, and ShowAtP resets the member.
  const bool fCancel = fExitWithCancel;
  // A popup that left the keyboard with its caller gives back only what it
  // took: a click into another field, which ends it, leaves the keyboard there.
  QWidget* xFocus = QApplication::focusWidget();
  const bool fGiveBack = !fFocusSkip || (xFocus && isAncestorOf(xFocus));
  if (!fCancel)
    if (auto* x = dynamic_cast<IPopupEdit*>(xFrEdit.data())) x->PopupExitP();
  hide();
  if (!fCancel && xEditOnEnd) {
    // A failing callback is logged and goes no further, so the openers below are still ended.
    try {
      xEditOnEnd(this);
    } catch (...) {
      LogExceptionP(QStringLiteral("Edit"), ltError);
    }
  }
  if (xListKeepOpen.isEmpty()) {
    if (fGiveBack) FocusCallerP();
    return;
  }
  // Openers end last added first and with the same outcome. fKeepOpen must be cleared before
  // HideP, or their EndP would return at once. Each one gives the focus back to its own caller.
  while (!xListKeepOpen.isEmpty()) {
    const QPointer<TfrKqPopup> x = xListKeepOpen.takeLast();
    if (!x) continue;
    x->fKeepOpen = false;
    x->HideP(fCancel);
  }
}

void TfrKqPopup::closeEvent(QCloseEvent* e) {
  // A click elsewhere closes a popup window: the end as for a focus loss
  // (which a popup kept open ignores).
  e->ignore();
  EndP();
}

bool TfrKqPopup::eventFilter(QObject* xObj, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int iKey = static_cast<QKeyEvent*>(e)->key();
    if (iKey == Qt::Key_Return || iKey == Qt::Key_Enter || iKey == Qt::Key_Escape) {
      HideP(iKey == Qt::Key_Escape);
      return true;
    }
    // F2 hands the keyboard to the caller while the popup stays open.
    if (iKey == Qt::Key_F2) {
      FocusCallerP();
      return true;
    }
  }
  const bool fMouse = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove ||
                      e->type() == QEvent::MouseButtonRelease;
  if (xObj == pnlResize && fSizeAble && fMouse) {
    auto* m = static_cast<QMouseEvent*>(e);
    if (e->type() == QEvent::MouseButtonPress && fSizeShiftOkF(m->buttons())) {
      fMouseDown = fResizing = true;
      fMouseRef = m->globalPosition().toPoint();
      return true;
    }
    if (e->type() == QEvent::MouseMove && fMouseDown && fResizing) {
      // The reference point moves along with the mouse, so each step adds only the latest
      // distance: from (200, 150) to (210, 145) the target grows 10 wider and gets 5 lower.
      const QPoint d = m->globalPosition().toPoint() - fMouseRef;
      fMouseRef = m->globalPosition().toPoint();
      QWidget* x = xDragTargetF();
      x->resize(x->width() + d.x(), x->height() + d.y());
      return true;
    }
    if (e->type() == QEvent::MouseButtonRelease && fResizing) {
      fMouseDown = fResizing = false;
      return true;
    }
  }
  return TfrKq::eventFilter(xObj, e);
}

QWidget* TfrKqPopup::xDragTargetF() {
  // a popup that fills its window moves and sizes the window
  return isWindow() || !parentWidget() ? this : window();
}

void TfrKqPopup::mousePressEvent(QMouseEvent* e) {
  if (MoveAble && fMoveShiftOkF(e->buttons())) {
    fMouseDown = true;
    fMouseRef = e->globalPosition().toPoint();
    setCursor(Qt::SizeAllCursor);
    return;
  }
  TfrKq::mousePressEvent(e);
}

void TfrKqPopup::mouseMoveEvent(QMouseEvent* e) {
  // A grip drag sets fMouseDown too; fResizing keeps it from moving the window as well.
  if (fMouseDown && !fResizing) {
    const QPoint d = e->globalPosition().toPoint() - fMouseRef;
    fMouseRef = e->globalPosition().toPoint();
    QWidget* x = xDragTargetF();
    x->move(x->pos() + d);
    return;
  }
  TfrKq::mouseMoveEvent(e);
}

void TfrKqPopup::mouseReleaseEvent(QMouseEvent* e) {
  if (fMouseDown) {
    fMouseDown = false;
    unsetCursor();
    return;
  }
  TfrKq::mouseReleaseEvent(e);
}
