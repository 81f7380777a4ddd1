/*
 * Stateless helpers that other widget code calls to scale, place, draw and build controls. The
 * placement functions build on each other: xScreenNearestF picks a screen, xRectInMonitorF clamps
 * a rectangle to it, and fControlPlaceF and xAlignedPosF turn that into a move or a point, which
 * AlignToControlP combines. The builders return objects owned by the parent they were given. They
 * keep the picture number in the "ImageIndex" property, from which ActionImagesApplyP can set the
 * icons again later. Many functions accept a null control and do nothing, but not all of them do.
 */
#include "KqVclGui.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "KqConsole.h"
#include "KqInstance.h"
#include "KqNumbers.h"
#include "KqRes.h"

namespace {

constexpr double dPpiDefault = 96;

// The first screen that touches the rectangle wins, even if a later one holds more of it. Only
// when none touches it does the distance between the centres decide. Null comes back only when
// there are no screens.
QScreen* xScreenNearestF(const QRect& r) {
  const QList<QScreen*> xScreens = QGuiApplication::screens();
  QScreen* xBest = nullptr;
  qint64 iBest = 0;
  for (QScreen* s : xScreens) {
    const QRect g = s->geometry();
    if (g.intersects(r)) return s;
    const QPoint d = g.center() - r.center();
    // Widening before the multiplication keeps the squared distance from overflowing an int. The
    // square root is not needed, as only the order of the distances counts.
    const qint64 i = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
    if (!xBest || i < iBest) {
      xBest = s;
      iBest = i;
    }
  }
  return xBest;
}

// The window that holds the control, unless that is a frame without parent.
QWidget* xFormOrNullF(QWidget* x) {
  QWidget* w = x ? x->window() : nullptr;
  return w && !w->inherits("TfrKq") ? w : nullptr;
}

}  // namespace

// A null control counts as 96 pixels per inch, so the value stays as it is. At 144 pixels per inch
// 18 becomes 18 / 96 * 144 = 27.
int iPpiScaleF(const QWidget* x, int iValue) {
  return static_cast<int>(Round(iValue / dPpiDefault * (x ? x->logicalDpiX() : dPpiDefault)));
}

// The reverse of iPpiScaleF: 27 at 144 pixels per inch gives 18 again. Without a control or a
// usable resolution the value is returned unchanged, which also avoids a division by zero.
int iPpiUnscaleF(const QWidget* x, int iValue) {
  const int iPpi = x ? x->logicalDpiX() : 0;
  return iPpi > 0 ? static_cast<int>(Round(iValue / double(iPpi) * dPpiDefault)) : iValue;
}

int iAvgCharWidthF(const QFontMetrics& xFm) {
  static const QString sLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return xFm.horizontalAdvance(sLetters) / 52;
}

// The name is compared with the Qt meta-object classes, so derived classes match too. parentWidget
// also leads from a window to its owner, so the search does not end at the window's border.
bool fParentOfClassF(QWidget* x, const char* sClassName, QWidget*& xFound) {
  for (QWidget* c = x; c; c = c->parentWidget())
    if (c->inherits(sClassName)) {
      xFound = c;
      return true;
    }
  xFound = nullptr;
  return false;
}

QWidget* xMainWindowF() {
  return dynamic_cast<QWidget*>(xKqMainForm);
}

QWidget* xFormOfControlF(QWidget* x) {
  QWidget* w = xFormOrNullF(x);
  return w ? w : xMainWindowF();
}

QWidget* xParentFormF(QWidget* x) {
  if (QWidget* w = xFormOrNullF(x)) return w;
  throw EOwnUnexpected(QStringLiteral("Control without form"));
}

// This asks for the hidden flag of each widget on the way up instead of isVisible. A null control
// counts as not visible.
bool fVisibleInParentsF(const QWidget* x) {
  for (const QWidget* c = x; c; c = c->parentWidget())
    if (c->isHidden()) return false;
  return x != nullptr;
}

void ShowToFrontP(QWidget* x) {
  for (QWidget* c = x; c; c = c->parentWidget()) {
    c->show();
    c->raise();
    // A floating dock panel is a window of its own, so the walk ends there and the main window
    // behind it is not raised.
    if (auto* xDock = qobject_cast<QDockWidget*>(c); xDock && xDock->isFloating()) break;
  }
}

void FocusSafeP(QWidget* x) {
  try {
    // isVisible is false as long as a parent is hidden, so a control on a hidden page gets no
    // focus.
    if (x && x->isEnabled() && x->isVisible() && x->focusPolicy() != Qt::NoFocus) x->setFocus();
  } catch (...) {
  }
}

bool ControlsIterateP(QWidget* x, const std::function<bool(QWidget*)>& xFunc) {
  if (!x) return false;
  if (xFunc(x)) return true;
  // The children are listed after the callback has seen x, so children it adds there are still
  // visited. The list is a snapshot of plain pointers: the callback must not delete a widget that
  // is still to come.
  const QList<QWidget*> xKids = x->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (qsizetype i = xKids.size() - 1; i >= 0; --i)
    if (ControlsIterateP(xKids.at(i), xFunc)) return true;
  return false;
}

QRect xControlBoundsAutoF(const QWidget* x, bool fVisibleOnly) {
  // The limits start reversed, so the first child replaces all four of them. fAny tells whether
  // that happened.
  int l = 29999, t = 29999, r = -29999, b = -29999;
  bool fAny = false;
  for (const QWidget* c : x->findChildren<QWidget*>()) {
    if (fVisibleOnly && c->isHidden()) continue;
    const QRect g = c->geometry();
    l = std::min(l, g.left());
    t = std::min(t, g.top());
    // The right and bottom limits lie one past the last pixel, which makes r - l the width.
    // Children at 0 with width 10 and at 30 with width 20 give 0 and 50, so a width of 50.
    r = std::max(r, g.left() + g.width());
    b = std::max(b, g.top() + g.height());
    fAny = true;
  }
  if (!fAny) return x->geometry();
  return QRect(l, t, r - l, b - t);
}

// The rectangle of the whole window decides, not that of the control, so all controls of a window
// get the same screen.
QScreen* xMonitorOfF(const QWidget* x) {
  if (!x) return QGuiApplication::primaryScreen();
  const QWidget* w = x->window();
  return xScreenNearestF(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}

QPoint xRectInMonitorF(const QRect& r, const QScreen* xScreen, bool fWorkArea) {
  if (!xScreen) return r.topLeft();
  const QRect a = fWorkArea ? xScreen->availableGeometry() : xScreen->geometry();
  // QRect::right() is x + width - 1, so the outer edge is calculated here.
  const int iRight = a.x() + a.width(), iBottom = a.y() + a.height();
  // The minimum is taken before the maximum, so a rectangle larger than the screen lines up with
  // the left and top edges. On a screen from 0 to 1920, x 1800 with width 300 gives 1620; with
  // width 2000 the minimum is at most -80 and the result 0.
  return QPoint(std::max(a.x(), std::min(r.x(), iRight - r.width())),
                std::max(a.y(), std::min(r.y(), iBottom - r.height())));
}

bool fControlPlaceF(QWidget* x, const QWidget* xRel, bool fWorkArea) {
  if (!x) return false;
  const QScreen* xScreen = xMonitorOfF(xRel ? xRel : x);
  // A window's pos is already in screen coordinates, a child's is relative to its parent. Both are
  // compared on the screen, and a child's new point is mapped back before the move.
  const QRect r(x->isWindow() ? x->pos() : x->mapToGlobal(QPoint(0, 0)), x->size());
  const QPoint p = xRectInMonitorF(r, xScreen, fWorkArea);
  if (p == r.topLeft()) return false;
  x->move(x->isWindow() ? p : x->parentWidget()->mapFromGlobal(p));
  return true;
}

// The "inside" flags matter only at the edges, not for the centre. For a target 100 wide and a box
// 30 wide, left gives 0 inside and -30 outside, right gives 70 or 100, and the centre 35.
QPoint xAlignedPosF(int w, int h, const QWidget* x, TAlignXPos eX, TAlignYPos eY, bool fXInside,
                    bool fYInside, bool fToScreen, int iXOffs, int iYOffs, bool fKeepInMonitor) {
  int px = 0, py = 0;
  switch (eX) {
    case axLeft:
      px = fXInside ? 0 : -w;
      break;
    case axCenter:
      px = (x->width() - w) / 2;
      break;
    case axRight:
      px = fXInside ? x->width() - w : x->width();
      break;
  }
  switch (eY) {
    case ayTop:
      py = fYInside ? 0 : -h;
      break;
    case ayCenter:
      py = (x->height() - h) / 2;
      break;
    case ayBottom:
      py = fYInside ? x->height() - h : x->height();
      break;
  }
  QPoint p(px + iXOffs, py + iYOffs);
  if (fToScreen) p = x->mapToGlobal(p);
  if (fKeepInMonitor) {
    const QPoint pScreen = fToScreen ? p : x->mapToGlobal(p);
    const QPoint pIn = xRectInMonitorF(QRect(pScreen, QSize(w, h)), xMonitorOfF(x), false);
    // The correction is worked out on the screen but added as a difference, so p stays in the
    // coordinates the caller asked for.
    p += pIn - pScreen;
  }
  return p;
}

void AlignToControlP(QWidget* x, const QWidget* xTarget, TAlignXPos eX, TAlignYPos eY, bool fXInside,
                     bool fYInside, int iRelation, int iXOffs, int iYOffs, bool fKeepVisible,
                     bool fWorkArea) {
  if (!x || !xTarget) return;
  if (iRelation == 0) {
    if (xTarget == x->parentWidget())
      iRelation = 1;
    else if (!x->isWindow() && x->parentWidget() == xTarget->parentWidget())
      iRelation = 2;
    else
      iRelation = 3;
  }
  // Only relation 3 asks for screen coordinates; for 1 and 2 the point is relative to the target.
  // Keeping it on the monitor is left to fControlPlaceF below, after the move.
  QPoint p = xAlignedPosF(x->width(), x->height(), xTarget, eX, eY, fXInside, fYInside, iRelation == 3,
                          iXOffs, iYOffs, false);
  // Siblings share the parent's coordinates, so the target's own position turns the point into one
  // that move understands.
  if (iRelation == 2) p += xTarget->pos();
  if (iRelation == 3 && !x->isWindow() && x->parentWidget()) p = x->parentWidget()->mapFromGlobal(p);
  x->move(p);
  if (fKeepVisible) fControlPlaceF(x, nullptr, fWorkArea);
}

// Part of the window may stay outside, as long as enough is left to grab. On an area of 1920 x
// 1040 a window 800 wide may start at -400 at the left and at 1800 at the right, where 120 pixels
// remain. At the bottom 100 pixels remain, so the top is at most 940.
QRect xRectKeepVisibleF(const QRect& r, const QRect& a) {
  QRect n = r.normalized();
  const int w = std::min(n.width(), 120), h = std::min(n.height(), 100);
  const int iRight = a.x() + a.width(), iBottom = a.y() + a.height();
  if (n.x() < a.x() - n.width() / 2)
    n.moveLeft(a.x() - n.width() / 2);
  else if (n.x() + w > iRight)
    n.moveLeft(iRight - w);
  // The top edge must not leave the area, since the title bar is there. A top less than 10 pixels
  // below the edge snaps to it as well.
  if (n.y() - 10 < a.y())
    n.moveTop(a.y());
  else if (n.y() + h > iBottom)
    n.moveTop(iBottom - h);
  return n;
}

QRect xRectKeepVisibleF(const QRect& r) {
  const QScreen* xScreen = xScreenNearestF(r.normalized());
  return xScreen ? xRectKeepVisibleF(r, xScreen->availableGeometry()) : r.normalized();
}

// The sides are handled one by one, and a side that fits keeps its position even outside the area.
// A rectangle 2560 wide on an area from 0 to 1920 becomes x 0 and width 1920, while its y and
// height stay.
QRect xRectFitScreenF(const QRect& r, const QRect& a) {
  QRect n = r.normalized();
  if (n.width() > a.width()) n.setRect(a.x(), n.y(), a.width(), n.height());
  if (n.height() > a.height()) n.setRect(n.x(), a.y(), n.width(), a.height());
  return n;
}

QRect xRectFitScreenF(const QRect& r) {
  const QScreen* xScreen = xScreenNearestF(r.normalized());
  return xScreen ? xRectFitScreenF(r, xScreen->availableGeometry()) : r.normalized();
}

void ActionEnableShowP(QAction* x, bool f) {
  if (!x) return;
  x->setEnabled(f);
  x->setVisible(f);
}

QAction* xActionCreateF(QObject* xAl, const QString& sName, const QString& sCaption, int iImage,
                        const std::function<void()>& xOnExecute) {
  auto* x = new QAction(sCaption, xAl);
  x->setObjectName(sName);
  // A negative number is stored too; ActionImagesApplyP skips it until a real number replaces it.
  x->setProperty("ImageIndex", iImage);
  if (iImage >= 0) x->setIcon(xImageF(iImage));
  // The action is also the context of the connection, so the handler goes away with it. The catch
  // keeps exceptions from passing through Qt's signal code, and the log entry comes first, so a
  // failing handler has been logged.
  QObject::connect(x, &QAction::triggered, x, [x, xOnExecute] {
    try {
      LogActionP(x);
      if (xOnExecute) xOnExecute();
    } catch (...) {
      ApplicationHandleExceptionP(x);
    }
  });
  return x;
}

// The timer is returned stopped; the caller starts it. Starting it again while it runs begins the
// interval anew.
QTimer* xOneShotTimerF(QObject* xOwner, const QString& sName, int iMs,
                       const std::function<void()>& xOnTimer) {
  auto* x = new QTimer(xOwner);
  x->setObjectName(sName);
  x->setSingleShot(true);
  x->setInterval(iMs);
  QObject::connect(x, &QTimer::timeout, x, [x, xOnTimer] {
    try {
      xOnTimer();
    } catch (...) {
      ApplicationHandleExceptionP(x);
    }
  });
  return x;
}

void ActionImagesApplyP(QObject* xAl) {
  if (!xAl || !fmRes) return;
  for (QAction* x : xAl->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
    bool fOk = false;
    // An action without the property gives an invalid variant, so fOk is false and its icon stays.
    const int i = x->property("ImageIndex").toInt(&fOk);
    if (fOk && i >= 0) x->setIcon(xImageF(i));
  }
}

void ColorSwatchDrawP(QPainter& xCanvas, const QRect& xClip, TColor xColor, int iPercent) {
  xCanvas.fillRect(xClip, xQColorF(xClStyleBtnFace));
  // The percentage refers to half of the shorter side, and the cast cuts off the fraction. A 20 x
  // 16 area at 50 percent gives 8 / 100 * 50 = 4.
  const int iRadius = static_cast<int>(std::min(xClip.width() / 2, xClip.height() / 2) / 100.0 * iPercent);
  xCanvas.save();
  xCanvas.setRenderHint(QPainter::Antialiasing);
  xCanvas.setPen(Qt::NoPen);
  xCanvas.setBrush(xQColorF(xColor));
  xCanvas.drawEllipse(xClip.center(), iRadius, iRadius);
  xCanvas.restore();
}

void TextOutAlignedP(QPainter& xCanvas, const QRect& r, const QString& s, TTextAlign eAlign) {
  // One pixel on each side stays free for a border; a rectangle with nothing left inside is not
  // drawn.
  const QRect rIn = r.adjusted(1, 1, -1, -1);
  if (rIn.isEmpty()) return;
  const QFontMetrics xFm = xCanvas.fontMetrics();
  const int iW = xFm.horizontalAdvance(s);
  int x = rIn.left() + 5;
  if (eAlign == taRightJustify)
    x = rIn.x() + rIn.width() - iW - 5;
  else if (eAlign == taCenter)
    x = rIn.left() + (rIn.width() - iW) / 2;
  // drawText expects the baseline, so the ascent is added to the top of the vertically centred
  // line.
  const int y = rIn.top() + (rIn.height() - xFm.height()) / 2 + xFm.ascent();
  xCanvas.save();
  // This replaces the painter's clip instead of narrowing it, and restore brings the old one back.
  // Text that is too long is cut at the rectangle.
  xCanvas.setClipRect(rIn);
  xCanvas.drawText(x, y, s);
  xCanvas.restore();
}

void TextOutHighlightP(QPainter& xCanvas, int x, int y, const QString& s, int iStart, int iEnd, TColor xBack,
                       TColor xBackHigh, TColor xFont) {
  const QFontMetrics xFm = xCanvas.fontMetrics();
  // Draws one piece and moves x on by its width, so the pieces have to be drawn from left to
  // right.
  auto pieceF = [&](const QString& sPiece, TColor xBg, TColor xFg) {
    if (sPiece.isEmpty()) return;
    const int w = xFm.horizontalAdvance(sPiece);
    xCanvas.fillRect(QRect(x, y, w, xFm.height()), xQColorF(xBg));
    xCanvas.setPen(xQColorF(xFg));
    xCanvas.drawText(x, y + xFm.ascent(), sPiece);
    x += w;
  };
  xCanvas.save();
  if (iStart < 0) {
    pieceF(s, xBack, xFont);
  } else {
    // An end before the start gives an empty highlight, one past the text is cut to its length.
    // iStart must not exceed that length, since clamp needs ordered bounds. "Kaufmann" with 2 and
    // 4 is drawn as "Ka", "uf" and "mann".
    const int iEndC = std::clamp(iEnd, iStart, static_cast<int>(s.size()));
    pieceF(s.left(iStart), xBack, xFont);
    pieceF(s.mid(iStart, iEndC - iStart), xBackHigh, xClStyleHighlightText);
    pieceF(s.mid(iEndC), xBack, xFont);
  }
  xCanvas.restore();
}

void EditLookEnabledP(QLineEdit* x, bool fEnabled) {
  if (!x) return;
  if (fEnabled) {
    // An empty palette sets no colours of its own, so the edit inherits them again.
    x->setPalette(QPalette());
    x->setAutoFillBackground(false);
    return;
  }
  QPalette p = x->palette();
  // All three groups are set so that the colour stays the same when the window loses focus or the
  // edit is disabled. The enabled state itself is not changed here.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(g, QPalette::Base, QColor(0xFA, 0x80, 0x72));
    p.setColor(g, QPalette::Text, Qt::black);
  }
  x->setPalette(p);
  x->setAutoFillBackground(true);
}

void MenuItemActionAddP(QMenu* xMenu, QAction* xAction) {
  if (xMenu && xAction) xMenu->addAction(xAction);
}

QAction* xMenuItemAddF(QMenu* xMenu, const QString& sCaption, const std::function<void()>& xOnClick,
                       int iImage) {
  auto* x = new QAction(sCaption, xMenu);
  if (iImage >= 0) {
    x->setIcon(xImageF(iImage));
    x->setProperty("ImageIndex", iImage);
  }
  // The handler runs without the catch that xActionCreateF has, so it must deal with its own
  // exceptions.
  if (xOnClick) QObject::connect(x, &QAction::triggered, x, [xOnClick] { xOnClick(); });
  xMenu->addAction(x);
  return x;
}

// Only menus count as holders; an item that sits just on a toolbar is still added itself.
void MenuItemCopyP(QMenu* xMenu, QAction* xItem) {
  if (!xMenu || !xItem) return;
  bool fInMenu = false;
  for (QObject* o : xItem->associatedObjects())
    if (qobject_cast<QMenu*>(o)) fInMenu = true;
  if (!fInMenu) {
    xMenu->addAction(xItem);
    return;
  }
  auto* x = new QAction(xItem->icon(), xItem->text(), xMenu);
  x->setProperty("ImageIndex", xItem->property("ImageIndex"));
  // The copy passes its click on to the original, whose handlers then run. Text and icon are taken
  // over once and do not follow later changes.
  QObject::connect(x, &QAction::triggered, xItem, &QAction::trigger);
  xMenu->addAction(x);
}

void TabsHideAllP(QTabWidget* x) {
  if (x) x->tabBar()->hide();
}

QScrollArea* xScrollBoxF(QWidget* xParent, QWidget* xContent, const QString& sName) {
  auto* x = new QScrollArea(xParent);
  x->setObjectName(sName);
  x->setFrameShape(QFrame::NoFrame);
  x->setWidgetResizable(true);
  // The scroll area takes ownership of the content and deletes it with itself.
  x->setWidget(xContent);
  return x;
}
