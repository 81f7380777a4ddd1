#include "ViewRoom.h"

#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QMainWindow>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "KqDockPanel.h"
#include "KqDockSite.h"
#include "LasGL3dView.h"

namespace {

// A line of panels beside the centre panel along one direction: a column of
// the row it lies in (Qt::Horizontal: the panels shown there one above the
// other), or a row of the column it lies in (Qt::Vertical); where it begins and
// ends along that direction and the least extent its panels allow.
struct TLine {
  QList<QDockWidget*> ax;
  int iFrom = 0;
  int iTo = 0;
  int iMin = 0;
  bool fCentre = false;
  int iExtentF() const { return iTo - iFrom + 1; }
};

// The lines of xWin's docked panels beside and with xCentre along e, first to
// last; tabs behind the front one (they lie outside the window) and floating
// panels take no part.
QList<TLine> axLinesF(QMainWindow* xWin, QDockWidget* xCentre, Qt::Orientation e) {
  const bool fH = e == Qt::Horizontal;
  const QRect rC = xCentre->geometry();
  // along e: where a panel begins and ends; across: whether it shares the centre's band
  const auto iFromF = [fH](const QRect& r) { return fH ? r.left() : r.top(); };
  const auto iToF = [fH](const QRect& r) { return fH ? r.right() : r.bottom(); };
  const auto fBandF = [fH, &rC](const QRect& r) {
    return fH ? !(r.bottom() < rC.top() || r.top() > rC.bottom()) : !(r.right() < rC.left() || r.left() > rC.right());
  };
  QList<TLine> ax;
  for (QDockWidget* x : xWin->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!x->isVisible() || x->isFloating() || xWin->dockWidgetArea(x) == Qt::NoDockWidgetArea) continue;
    const QRect r = x->geometry();
    if (!xWin->rect().intersects(r) || !fBandF(r)) continue;
    auto it = std::find_if(ax.begin(), ax.end(), [&](const TLine& c) {
      return std::abs(c.iFrom - iFromF(r)) <= 2 && std::abs(c.iTo - iToF(r)) <= 2;
    });
    if (it == ax.end()) {
      ax.append(TLine{{}, iFromF(r), iToF(r), 0, false});
      it = ax.end() - 1;
    }
    it->ax << x;
    // the tabs behind it hold the line as large as they need
    const QList<QDockWidget*> axTabs = xWin->tabifiedDockWidgets(x) << x;
    for (QDockWidget* y : axTabs)
      it->iMin = fH ? std::max({it->iMin, y->minimumWidth(), y->minimumSizeHint().width()})
                    : std::max({it->iMin, y->minimumHeight(), y->minimumSizeHint().height()});
    it->fCentre = it->fCentre || x == xCentre;
  }
  std::sort(ax.begin(), ax.end(), [](const TLine& a, const TLine& b) { return a.iFrom < b.iFrom; });
  return ax;
}

QList<TLine> axColumnsF(QMainWindow* xWin, QDockWidget* xCentre) { return axLinesF(xWin, xCentre, Qt::Horizontal); }

void LayoutNowP(QWidget* x) {
  if (x->layout()) x->layout()->activate();
}

}  // namespace

TViewRoom::TViewRoom(QMainWindow* xMainIn, std::function<TfrLasGL3dView*()> xViewFIn,
                     std::function<void(const std::function<void()>&)> xQuietPIn)
    : QObject(xMainIn), xMain(xMainIn), xViewF(std::move(xViewFIn)), xQuietP(std::move(xQuietPIn)) {
  setObjectName(QStringLiteral("xViewRoom"));
  tmSoon = new QTimer(this);
  tmSoon->setSingleShot(true);
  tmSoon->setInterval(50);
  connect(tmSoon, &QTimer::timeout, this, [this] { fEnsureF(); });
  xMain->installEventFilter(this);
  if (TfrLasGL3dView* v = xViewF ? xViewF() : nullptr; v && v->pnlMain) {
    v->pnlMain->installEventFilter(this);
    if (v->dock3dView) v->dock3dView->installEventFilter(this);
  }
}

TKqDockSite* TViewRoom::xSiteF() const {
  return xMain->findChild<TKqDockSite*>(QString(), Qt::FindDirectChildrenOnly);
}

QList<QRect> TViewRoom::axPlacesF() const {
  QList<QRect> ax;
  const TfrLasGL3dView* v = xViewF ? xViewF() : nullptr;
  for (QMainWindow* w : {xMain, v ? v->dock3dView : nullptr})
    if (w)
      for (QDockWidget* x : w->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) ax << x->geometry();
  return ax;
}

void TViewRoom::UserArrangedP() {
  axShare.clear();
  iMadeFor = xMain->width();
  if (TKqDockSite* s = xSiteF()) {
    s->KeepInsteadP({});
    s->ProgramMadeSetP(false);
  }
}

bool TViewRoom::fRestoreF() {
  // only a window grown since the room was made last: at one width the
  // arrangement is always the same
  const int iW = xMain->width();
  TKqDockSite* s = xSiteF();
  if (!s || s->xKeptF().isEmpty() || iW <= iSqueezedAt) return false;
  // as wide as when it was kept (room is made there anew as it was then), as
  // wide as the user made it for, or wide enough for the viewer to have its room in it
  const bool fWide = iW >= iKeptAt || (iMadeFor > 0 && iW >= iMadeFor) ||
                     iViewerKept + iW - iKeptAt >= iViewerNeedF();
  if (!fWide) return false;
  const QByteArray x = s->xKeptF();
  axShare.clear();
  const auto xApplyP = [&] {
    try {
      s->LayoutApplyP(x, QStringLiteral("arrangement before the room was made"));
    } catch (...) {
      s->KeepInsteadP({});
    }
    s->ProgramMadeSetP(iMadeFor == 0);
    LayoutNowP(xMain);
    if (TfrLasGL3dView* v = xViewF ? xViewF() : nullptr; v && v->dock3dView) LayoutNowP(v->dock3dView);
  };
  if (xQuietP)
    xQuietP(xApplyP);
  else
    xApplyP();
  return true;
}

bool TViewRoom::eventFilter(QObject* xObj, QEvent* e) {
  // a separator between panels is the window's own: a press and release on
  // it that moved panels is the user's arrangement
  const bool fMouse = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease;
  const TfrLasGL3dView* vSep = fMouse && xViewF ? xViewF() : nullptr;
  if (fMouse && (xObj == xMain || (vSep && xObj == vSep->dock3dView))) {
    // a press between the panels (one inside a panel that it did not take reaches the window too)
    if (e->type() == QEvent::MouseButtonPress) {
      const QPoint xAt = static_cast<QMouseEvent*>(e)->position().toPoint();
      const auto axDocks = static_cast<QWidget*>(xObj)->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly);
      if (std::none_of(axDocks.cbegin(), axDocks.cend(),
                       [&xAt](const QDockWidget* x) { return x->isVisible() && x->geometry().contains(xAt); }))
        axPressPlaces = axPlacesF();
    }
    if (e->type() == QEvent::MouseButtonRelease && !axPressPlaces.isEmpty()) {
      if (axPressPlaces != axPlacesF()) UserArrangedP();
      axPressPlaces.clear();
    }
  }
  if (e->type() == QEvent::Resize || e->type() == QEvent::Show) {
    // the window's new size, or the viewer squeezed by a panel the program
    // showed (a separator the user drags stays where it is let go)
    const TfrLasGL3dView* v = xViewF ? xViewF() : nullptr;
    if (xObj == xMain) {
      fMayStack = true;
      EnsureSoonP();
    } else if (v && xObj == v->pnlMain && QGuiApplication::mouseButtons() == Qt::NoButton) {
      EnsureSoonP();
    }
  }
  return QObject::eventFilter(xObj, e);
}

void TViewRoom::EnsureSoonP() { tmSoon->start(); }

void TViewRoom::ArrangedP(int iMadeForWidth) {
  axShare.clear();
  if (TKqDockSite* s = xSiteF()) s->KeepInsteadP({});
  iMadeFor = iMadeForWidth;
  fMayStack = true;
  EnsureSoonP();
}

int TViewRoom::iViewerWidthF() const { return iViewerExtentF(Qt::Horizontal); }

int TViewRoom::iViewerNeedF() const { return iViewerNeedF(Qt::Horizontal); }

int TViewRoom::iViewerExtentF(Qt::Orientation e) const {
  const TfrLasGL3dView* v = xViewF ? xViewF() : nullptr;
  if (!v || !v->pnlMain) return 0;
  return e == Qt::Horizontal ? v->pnlMain->width() : v->pnlMain->height();
}

int TViewRoom::iViewerNeedF(Qt::Orientation e) const {
  const int iWin = e == Qt::Horizontal ? xMain->width() : xMain->height();
  return (iWin * iSharePercent + 99) / 100 + 16;
}

void TViewRoom::HeightenP(QDockWidget* xOuter) {
  const int iNeed = iViewerNeedF(Qt::Vertical) - iViewerExtentF(Qt::Vertical);
  if (iNeed <= 0) return;
  const auto xDoP = [&] { iNarrowF(xMain, xOuter, iNeed, 0, Qt::Vertical); };
  if (xQuietP)
    xQuietP(xDoP);
  else
    xDoP();
}

int TViewRoom::iNarrowF(QMainWindow* xWin, QDockWidget* xCentre, int iNeed, int iFloor, Qt::Orientation e) {
  QList<TLine> ax = axLinesF(xWin, xCentre, e);
  if (iNeed <= 0 || ax.size() < 2) return 0;
  for (TLine& c : ax) c.iMin = std::max(c.iMin, iFloor);
  QList<int> aiW;
  for (const TLine& c : ax) aiW << c.iExtentF();
  // each side column gives its part of what they can spare together
  int iSpare = 0;
  for (int i = 0; i < ax.size(); ++i)
    if (!ax[i].fCentre) iSpare += std::max(0, aiW[i] - ax[i].iMin);
  const int iTake = std::min(iNeed, iSpare);
  int iTaken = 0;
  for (int i = 0; i < ax.size() && iTake > 0; ++i) {
    if (ax[i].fCentre) continue;
    const int iHas = std::max(0, aiW[i] - ax[i].iMin);
    const int iGive = std::min(iHas, int((qint64(iHas) * iTake + iSpare - 1) / iSpare));
    const int iGiven = std::min(iGive, iTake - iTaken);
    aiW[i] -= iGiven;
    iTaken += iGiven;
  }
  if (iTaken == 0) return 0;
  QList<QDockWidget*> axDocks;
  QList<int> aiSizes;
  for (int i = 0; i < ax.size(); ++i)
    for (QDockWidget* x : ax[i].ax) axDocks << x, aiSizes << (ax[i].fCentre ? aiW[i] + iTaken : aiW[i]);
  xWin->resizeDocks(axDocks, aiSizes, e);
  LayoutNowP(xWin);
  return iTaken;
}

bool TViewRoom::fStackF(QMainWindow* xWin, QDockWidget* xCentre) {
  const QList<TLine> ax = axColumnsF(xWin, xCentre);
  if (ax.size() < 2) return false;
  // the outermost column on the left takes the others in, else the one on the right
  const TLine& xHost = ax.first().fCentre ? ax.last() : ax.first();
  QDockWidget* xFront = xHost.ax.first();
  bool fMoved = false;
  for (const TLine& c : ax) {
    if (c.fCentre || &c == &xHost) continue;
    for (QDockWidget* x : c.ax) {
      xWin->tabifyDockWidget(xFront, x);
      fMoved = true;
    }
  }
  xFront->raise();
  LayoutNowP(xWin);
  return fMoved;
}

void TViewRoom::WidenBackP(QDockWidget* xOuter) {
  const int iSurplus = iViewerWidthF() - iViewerNeedF();
  if (iSurplus <= 0) return;
  const QList<TLine> ax = axColumnsF(xMain, xOuter);
  QList<int> aiW, aiWant;
  int iWantSum = 0;
  for (const TLine& c : ax) {
    aiW << c.iExtentF();
    int iWant = 0;
    for (const auto& [x, dShare] : axShare)
      if (!c.fCentre && x && c.ax.contains(x.data()))
        iWant = std::max(iWant, int(dShare * xMain->width()) - aiW.last());
    aiWant << std::max(0, iWant);
    iWantSum += aiWant.last();
  }
  const int iGive = std::min(iSurplus, iWantSum);
  if (iGive <= 0) return;
  QList<QDockWidget*> axDocks;
  QList<int> aiSizes;
  int iGiven = 0;
  for (int i = 0; i < ax.size(); ++i) {
    const int iMore = ax[i].fCentre ? 0 : std::min(aiWant[i], int(qint64(aiWant[i]) * iGive / iWantSum));
    iGiven += iMore;
    aiW[i] += iMore;
  }
  for (int i = 0; i < ax.size(); ++i)
    for (QDockWidget* x : ax[i].ax) axDocks << x, aiSizes << (ax[i].fCentre ? aiW[i] - iGiven : aiW[i]);
  xMain->resizeDocks(axDocks, aiSizes, Qt::Horizontal);
  LayoutNowP(xMain);
  // the 3D view's panels share what it kept: the viewer takes what the control column leaves
  TfrLasGL3dView* v = xViewF();
  const QList<TLine> axIn = axColumnsF(v->dock3dView, v->pnlMain);
  const int iSep = v->dock3dView->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, v->dock3dView);
  int iViewer = v->dock3dView->width() - iSep * int(axIn.size() - 1);
  for (const TLine& c : axIn)
    if (!c.fCentre) iViewer -= c.iExtentF();
  QList<QDockWidget*> axIn2;
  QList<int> aiIn;
  for (const TLine& c : axIn)
    for (QDockWidget* x : c.ax) axIn2 << x, aiIn << (c.fCentre ? iViewer : c.iExtentF());
  v->dock3dView->resizeDocks(axIn2, aiIn, Qt::Horizontal);
  LayoutNowP(v->dock3dView);
}

void TViewRoom::NarrowAllP(int iOuterFloor) {
  TfrLasGL3dView* v = xViewF();
  auto* xOuter = qobject_cast<QDockWidget*>(v->xDockPanelF());
  // the 3D view's own side panels, then the window's (which widens the 3D
  // view, whose panels then share it anew)
  for (int i = 0; i < 3 && iViewerWidthF() < iViewerNeedF(); ++i) {
    iNarrowF(v->dock3dView, v->pnlMain, iViewerNeedF() - iViewerWidthF());
    if (iViewerWidthF() >= iViewerNeedF() || !xOuter) break;
    if (iNarrowF(xMain, xOuter, iViewerNeedF() - iViewerWidthF(), iOuterFloor) == 0 && i > 0) break;
  }
}

bool TViewRoom::fEnsureF() {
  TfrLasGL3dView* v = xViewF ? xViewF() : nullptr;
  if (fBusy || !v || !v->dock3dView || !v->pnlMain || !xMain->isVisible() || xMain->isMinimized()) return true;
  auto* xOuter = qobject_cast<QDockWidget*>(v->xDockPanelF());
  // a floating or closed 3D view has the room its own window gives it
  if (!xOuter || !xOuter->isVisible() || xOuter->isFloating() || !v->pnlMain->isVisible()) return true;
  // the window grew: the arrangement before the room was made comes back;
  // the room is checked anew once its panels have their places
  fBusy = true;
  const bool fRestored = fRestoreF();
  fBusy = false;
  if (fRestored) {
    fMayStack = true;
    EnsureSoonP();
    return true;
  }
  // the viewer's height: the panels above and below the 3D view give way
  fBusy = true;
  HeightenP(xOuter);
  fBusy = false;
  // room to spare (the window grew): the side columns narrowed before get it back
  if (iViewerWidthF() >= iViewerNeedF() + 16 && !axShare.isEmpty() && !fBusy) {
    fBusy = true;
    if (xQuietP)
      xQuietP([&] { WidenBackP(xOuter); });
    else
      WidenBackP(xOuter);
    fBusy = false;
  }
  // the user's own arrangement in a window as wide as it was made for
  if (iMadeFor > 0 && xMain->width() >= iMadeFor) return true;
  if (iViewerWidthF() >= iViewerNeedF()) return true;
  fBusy = true;
  // panels change places only with the window's size or a new arrangement,
  // not under the user's hands while a panel shows or goes
  const bool fStack = fMayStack;
  fMayStack = false;
  iSqueezedAt = xMain->width();
  // panels about to change places: the arrangement before comes back when the
  // window grows again, and meanwhile a layout saved holds it
  const auto xKeepP = [this] {
    if (TKqDockSite* s = xSiteF(); s && s->xKeptF().isEmpty()) {
      s->KeepInsteadP(s->xLayoutF());
      iKeptAt = xMain->width();
      iViewerKept = iViewerWidthF();
    }
  };
  const auto xArrangeP = [&] {
    // the window's side columns' shares before they give way: stacking, or a
    // wider window, may give them back their room
    for (const TLine& c : axColumnsF(xMain, xOuter))
      if (!c.fCentre)
        for (QDockWidget* x : c.ax)
          if (std::none_of(axShare.cbegin(), axShare.cend(), [x](const auto& y) { return y.first == x; }))
            axShare.append({x, double(x->width()) / std::max(1, xMain->width())});
    // the window's side columns keep a fair width while the 3D view's own panels can make room
    NarrowAllP(xMain->width() * iSideFloorPercent / 100);
    if (iViewerWidthF() < iViewerNeedF()) NarrowAllP();
    if (fStack && iViewerWidthF() < iViewerNeedF()) xKeepP();
    if (fStack && iViewerWidthF() < iViewerNeedF() && fStackF(v->dock3dView, v->pnlMain)) {
      NarrowAllP();
      WidenBackP(xOuter);
    }
    if (fStack && iViewerWidthF() < iViewerNeedF() && fStackF(xMain, xOuter)) NarrowAllP();
  };
  if (xQuietP)
    xQuietP(xArrangeP);
  else
    xArrangeP();
  fBusy = false;
  return iViewerWidthF() >= iViewerNeedF();
}
