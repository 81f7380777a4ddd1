#include "ViewRoom.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QMainWindow>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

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
  tmSoon->setInterval(0);
  connect(tmSoon, &QTimer::timeout, this, [this] { fEnsureF(); });
  // the window's size, the viewer's, and the presses on separators and title
  // bars of panels anywhere in the window (also of the panels made later)
  qApp->installEventFilter(this);
}

TKqDockSite* TViewRoom::xSiteF() const {
  return xMain->findChild<TKqDockSite*>(QString(), Qt::FindDirectChildrenOnly);
}

QList<TViewRoom::TPlace> TViewRoom::axPlacesF() const {
  QList<TPlace> ax;
  const TfrLasGL3dView* v = xViewF ? xViewF() : nullptr;
  for (QMainWindow* w : {xMain, v ? v->dock3dView : nullptr}) {
    if (!w) continue;
    for (QDockWidget* x : w->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
      TPlace p{x->objectName(), int(w->dockWidgetArea(x)), x->isFloating(), {}};
      if (x->isHidden()) {
        // closed: no place
      } else if (x->isFloating() || w->rect().intersects(x->geometry())) {
        p.r = x->geometry();
      } else {
        for (QDockWidget* y : w->tabifiedDockWidgets(x))
          if (!y->isHidden() && w->rect().intersects(y->geometry())) p.r = y->geometry();
      }
      ax << p;
    }
  }
  return ax;
}

QStringList TViewRoom::asShownF() const {
  QStringList as;
  for (const TPlace& p : axPlacesF())
    if (p.r.isValid()) as << p.sPanel + (p.fFloating ? QStringLiteral(" floating") : QString());
  return as;
}

void TViewRoom::BeforeTakeP() {
  TKqDockSite* s = xSiteF();
  xBefore = TBefore{};
  xBefore.xWin = xMain->size();
  xBefore.iViewerWidth = iViewerWidthF();
  xBefore.xLayout = s ? s->xLayoutF() : QByteArray();
  xBefore.asShown = asShownF();
  const TfrLasGL3dView* v = xViewF ? xViewF() : nullptr;
  for (QMainWindow* w : {xMain, v ? v->dock3dView : nullptr}) {
    if (!w) continue;
    const double dW = std::max(1, w->width()), dH = std::max(1, w->height());
    for (QDockWidget* x : w->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
      if (x->isVisible() && !x->isFloating() && w->rect().intersects(x->geometry()))
        xBefore.axShare.append({x, x->width() / dW, x->height() / dH});
  }
}

void TViewRoom::GivingWayP() {
  // what the last look found, or (none yet) what there is now
  if (!xBefore.fHeld && !xBefore.xWin.isValid()) BeforeTakeP();
  xBefore.fHeld = true;
  iSqueezedAt = xMain->width();
}

void TViewRoom::UserArrangedP() {
  iMadeFor = xMain->width();
  xBefore = TBefore{};
  xLooked = QSize();
  if (TKqDockSite* s = xSiteF()) {
    s->KeepInsteadP({});
    s->ProgramMadeSetP(false);
  }
  EnsureSoonP();
}

bool TViewRoom::fRestoreF() {
  // only a window grown since the room was made last: at one width the
  // arrangement is always the same
  const int iW = xMain->width();
  TKqDockSite* s = xSiteF();
  if (!s || s->xKeptF().isEmpty() || iW <= iSqueezedAt) return false;
  // as wide as before (room is made there anew as it was then), as wide as the
  // user made it for, or wide enough for the viewer to have its room in it
  const int iWas = xBefore.xWin.width();
  const bool fWide = iW >= iWas || (iMadeFor > 0 && iW >= iMadeFor) ||
                     (iWas > 0 && qint64(xBefore.iViewerWidth) * iW / iWas >= iViewerNeedF());
  if (!fWide) return false;
  const QByteArray x = s->xKeptF();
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

bool TViewRoom::fArrangingPressF(QWidget* x, QPoint xAt) const {
  const TfrLasGL3dView* v = xViewF ? xViewF() : nullptr;
  const auto fOursF = [&](const QWidget* w) { return w && (w == xMain || (v && w == v->dock3dView)); };
  // between the panels of the window or of the 3D view (a press inside a panel
  // that it did not take reaches the window too), or on their tabs
  if (auto* w = qobject_cast<QMainWindow*>(x)) {
    if (!fOursF(w)) return false;
    const auto axDocks = w->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly);
    return std::none_of(axDocks.cbegin(), axDocks.cend(),
                        [&xAt](const QDockWidget* d) { return d->isVisible() && d->geometry().contains(xAt); });
  }
  if (qobject_cast<QTabBar*>(x) && fOursF(x->parentWidget())) return true;
  // on a panel, outside its content: its title bar and the buttons there
  for (QWidget* p = x; p; p = p->parentWidget())
    if (auto* d = qobject_cast<QDockWidget*>(p)) {
      if (!fOursF(d->parentWidget())) return false;
      if (!d->widget()) return true;
      if (p == x) return !d->widget()->geometry().contains(xAt);
      return d->widget() != x && !d->widget()->isAncestorOf(x);
    }
  return false;
}

bool TViewRoom::eventFilter(QObject* xObj, QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (xObj->isWidgetType() &&
          fArrangingPressF(static_cast<QWidget*>(xObj), static_cast<QMouseEvent*>(e)->position().toPoint())) {
        axPressPlaces = axPlacesF();
        xTabPressAt.reset();
        if (qobject_cast<QTabBar*>(xObj)) xTabPressAt = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
      }
      break;
    case QEvent::MouseButtonRelease:
      // a tab chosen: whatever moves meanwhile is not the user's doing
      if (xTabPressAt && (static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - *xTabPressAt).manhattanLength() <
                             QApplication::startDragDistance())
        axPressPlaces.clear();
      xTabPressAt.reset();
      // panels take their places as the release is handled (a panel floated by
      // its title bar's button, or dropped in another place)
      if (!axPressPlaces.isEmpty())
        QTimer::singleShot(0, this, [this] {
          if (!axPressPlaces.isEmpty() && axPressPlaces != axPlacesF()) UserArrangedP();
          axPressPlaces.clear();
        });
      break;
    case QEvent::Resize:
    case QEvent::Show: {
      // the window's new size, or the viewer squeezed by a panel the program
      // showed (a separator the user drags stays where it is let go)
      const TfrLasGL3dView* v = xViewF ? xViewF() : nullptr;
      if (xObj == xMain) {
        fMayStack = true;
        EnsureSoonP();
      } else if (v && xObj == v->pnlMain && QGuiApplication::mouseButtons() == Qt::NoButton) {
        EnsureSoonP();
      }
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(xObj, e);
}

void TViewRoom::EnsureSoonP() { tmSoon->start(); }

void TViewRoom::ArrangedP(int iMadeForWidth, bool fRead) {
  xBefore = TBefore{};
  xLooked = QSize();
  TKqDockSite* s = xSiteF();
  if (s) s->KeepInsteadP({});
  xRead = fRead && s ? s->xAppliedF() : QByteArray();
  xReadFor = fRead && s ? s->xLayoutWindowF() : QSize();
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
  GivingWayP();
  iNarrowF(xMain, xOuter, iNeed, 0, Qt::Vertical);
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

void TViewRoom::GiveBackP(QMainWindow* xWin, QDockWidget* xCentre, Qt::Orientation e) {
  const bool fH = e == Qt::Horizontal;
  const int iWin = fH ? xWin->width() : xWin->height();
  const QList<TLine> ax = axLinesF(xWin, xCentre, e);
  if (ax.size() < 2) return;
  // each line beside the centre: what its panels had then, of the window's extent now
  QList<int> aiW, aiMore;
  int iGrow = 0, iShrink = 0;
  for (const TLine& c : ax) {
    aiW << c.iExtentF();
    int iThen = 0;
    for (const TShare& y : xBefore.axShare)
      if (!c.fCentre && y.x && c.ax.contains(y.x.data()))
        iThen = std::max(iThen, int(std::lround((fH ? y.dOfWidth : y.dOfHeight) * iWin)));
    aiMore << (iThen > 0 ? std::max(iThen, c.iMin) - aiW.last() : 0);
    (aiMore.last() > 0 ? iGrow : iShrink) += aiMore.last();
  }
  if (std::all_of(aiMore.cbegin(), aiMore.cend(), [](int i) { return std::abs(i) <= 2; })) return;
  // the lines grow by what the viewer can spare of its share and what the others give up
  const int iRoom = std::clamp(iViewerExtentF(e) - iViewerNeedF(e) - iShrink, 0, iGrow);
  int iGiven = 0;
  for (int i = 0; i < ax.size(); ++i) {
    if (aiMore[i] > 0) aiMore[i] = int(qint64(aiMore[i]) * iRoom / iGrow);
    aiW[i] += aiMore[i];
    iGiven += aiMore[i];
  }
  for (int i = 0; i < ax.size(); ++i)
    if (ax[i].fCentre) aiW[i] -= iGiven;
  // the window's layout may set the lines apart from what it is asked for (by
  // the room between its dock areas): asked once more by what it missed
  QList<int> aiAsk = aiW;
  for (int iPass = 0; iPass < 2; ++iPass) {
    QList<QDockWidget*> axDocks;
    QList<int> aiSizes;
    for (int i = 0; i < ax.size(); ++i)
      for (QDockWidget* x : ax[i].ax) axDocks << x, aiSizes << aiAsk[i];
    xWin->resizeDocks(axDocks, aiSizes, e);
    LayoutNowP(xWin);
    bool fMissed = false;
    for (int i = 0; i < ax.size(); ++i) {
      const QRect r = ax[i].ax.first()->geometry();
      const int iMiss = aiW[i] - (fH ? r.width() : r.height());
      aiAsk[i] += iMiss;
      fMissed = fMissed || std::abs(iMiss) > 1;
    }
    if (!fMissed) break;
  }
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
  TKqDockSite* s = xSiteF();
  const auto xQuietDoP = [this](const std::function<void()>& x) {
    if (xQuietP)
      xQuietP(x);
    else
      x();
  };
  // the window grew: the arrangement before the room was made comes back;
  // the room is checked anew once its panels have their places
  fBusy = true;
  const bool fRestored = fRestoreF();
  fBusy = false;
  if (fRestored) {
    fMayStack = true;
    xLooked = QSize();
    EnsureSoonP();
    return true;
  }
  const QSize xWin = xMain->size();
  // a layout read for a wider window than this one is what comes back when
  // the window is as wide again, and what a save writes meanwhile (not what
  // this window made of it)
  if (!xRead.isEmpty() && s && s->xKeptF().isEmpty() && xWin.width() < xReadFor.width()) {
    xBefore = TBefore{true, xReadFor, 0, xRead, asShownF(), {}};
    s->KeepInsteadP(xRead);
    iSqueezedAt = xWin.width();
  }
  xRead.clear();
  const bool fGrew = xWin.width() > xLooked.width() || xWin.height() > xLooked.height();
  xLooked = xWin;
  // a smaller window: what the panels had in the larger one is held
  if (xBefore.xWin.isValid() && (xWin.width() < xBefore.xWin.width() || xWin.height() < xBefore.xWin.height()))
    xBefore.fHeld = true;
  fBusy = true;
  xQuietDoP([&] {
    // the window grew: what the panels had before comes back as far as the
    // viewer keeps its room; in a window as large as then it is all back
    // (the 3D view's panels first, as what they give up lets the window's grow,
    // and once more in what the 3D view has then)
    if (xBefore.fHeld && fGrew)
      for (Qt::Orientation e : {Qt::Horizontal, Qt::Vertical}) {
        GiveBackP(v->dock3dView, v->pnlMain, e);
        GiveBackP(xMain, xOuter, e);
        GiveBackP(v->dock3dView, v->pnlMain, e);
      }
    if (xBefore.fHeld && xWin.width() >= xBefore.xWin.width() && xWin.height() >= xBefore.xWin.height() &&
        (!s || s->xKeptF().isEmpty()))
      xBefore.fHeld = false;
    // the viewer's height: the panels above and below the 3D view give way
    HeightenP(xOuter);
  });
  fBusy = false;
  // the user's own arrangement in a window as wide as it was made for, or room enough
  if ((iMadeFor > 0 && xMain->width() >= iMadeFor) || iViewerWidthF() >= iViewerNeedF()) {
    if (!xBefore.fHeld) BeforeTakeP();
    return true;
  }
  fBusy = true;
  // panels change places only with the window's size or a new arrangement,
  // not under the user's hands while a panel shows or goes
  const bool fStack = fMayStack;
  fMayStack = false;
  GivingWayP();
  // panels about to change places: the arrangement before comes back when the
  // window grows again, and meanwhile a layout saved holds it (the one the
  // program gave way from, unless panels were shown or closed since)
  const auto xKeepP = [&] {
    if (s && s->xKeptF().isEmpty())
      s->KeepInsteadP(!xBefore.xLayout.isEmpty() && xBefore.asShown == asShownF() ? xBefore.xLayout : s->xLayoutF());
  };
  xQuietDoP([&] {
    // the window's side columns keep a fair width while the 3D view's own panels can make room
    NarrowAllP(xMain->width() * iSideFloorPercent / 100);
    if (iViewerWidthF() < iViewerNeedF()) NarrowAllP();
    if (fStack && iViewerWidthF() < iViewerNeedF()) xKeepP();
    // stacking the 3D view's panels may give the window's side columns back their room
    if (fStack && iViewerWidthF() < iViewerNeedF() && fStackF(v->dock3dView, v->pnlMain)) {
      NarrowAllP();
      GiveBackP(xMain, xOuter, Qt::Horizontal);
      GiveBackP(v->dock3dView, v->pnlMain, Qt::Horizontal);
    }
    if (fStack && iViewerWidthF() < iViewerNeedF() && fStackF(xMain, xOuter)) NarrowAllP();
  });
  fBusy = false;
  return iViewerWidthF() >= iViewerNeedF();
}
