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

TViewRoom::TViewRoom(QMainWindow* xMainIn, std::function<TfrLasGL3dView*()> xViewFIn)
    : QObject(xMainIn), xMain(xMainIn), xViewF(std::move(xViewFIn)) {
  setObjectName(QStringLiteral("xViewRoom"));
  tmSoon = new QTimer(this);
  tmSoon->setSingleShot(true);
  tmSoon->setInterval(0);
  connect(tmSoon, &QTimer::timeout, this, [this] { fEnsureF(); });
  // the window's size, the viewer's, panels shown and closed, and the presses
  // on separators and title bars of panels anywhere in the window (also of
  // the panels made later)
  qApp->installEventFilter(this);
  if (TKqDockSite* s = xSiteF())
    s->SavedLayoutSetP([this] {
      const TRecord* r = xSavedF();
      return r ? r->xLayout : QByteArray();
    });
}

TViewRoom::~TViewRoom() {
  if (TKqDockSite* s = xSiteF()) s->SavedLayoutSetP({});
}

TKqDockSite* TViewRoom::xSiteF() const {
  return xMain->findChild<TKqDockSite*>(QString(), Qt::FindDirectChildrenOnly);
}

QList<QMainWindow*> TViewRoom::axWindowsF() const {
  const TfrLasGL3dView* v = xViewF ? xViewF() : nullptr;
  QList<QMainWindow*> ax{xMain};
  if (v && v->dock3dView) ax << v->dock3dView;
  return ax;
}

QList<TViewRoom::TPlace> TViewRoom::axPlacesF() const {
  QList<TPlace> ax;
  for (QMainWindow* w : axWindowsF())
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
  return ax;
}

QStringList TViewRoom::asShownF() const {
  QStringList as;
  for (QMainWindow* w : axWindowsF())
    for (QDockWidget* x : w->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
      if (!x->isHidden()) as << x->objectName() + (x->isFloating() ? QStringLiteral(" floating") : QString());
  as.sort();
  return as;
}

QList<QDockWidget*> TViewRoom::axFrontF() const {
  QList<QDockWidget*> ax;
  for (QMainWindow* w : axWindowsF())
    for (QDockWidget* x : w->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
      if (!x->isHidden() && !x->isFloating() && !w->tabifiedDockWidgets(x).isEmpty() &&
          w->rect().intersects(x->geometry()))
        ax << x;
  return ax;
}

namespace {
qint64 iAreaF(QSize x) { return qint64(x.width()) * x.height(); }
}  // namespace

int TViewRoom::iFitF(const TRecord& r, const QStringList& asShown) {
  for (const QString& x : asShown)
    if (!r.asShown.contains(x)) return -1;
  return int(r.asShown.size() - asShown.size());
}

const TViewRoom::TRecord* TViewRoom::xRecordF(QSize xWin) const {
  const QStringList asShown = asShownF();
  const TRecord* x = nullptr;
  for (const TRecord& r : axRecords)
    if (const int i = iFitF(r, asShown); r.xWin == xWin && i >= 0 && (!x || i < iFitF(*x, asShown))) x = &r;
  return x;
}

namespace {
bool fWithinF(QSize x, QSize xWin) { return x.width() <= xWin.width() && x.height() <= xWin.height(); }
}  // namespace

const TViewRoom::TRecord* TViewRoom::xNearestF() const {
  const QSize xWin = xMain->size();
  const QStringList asShown = asShownF();
  // the user's latest arrangement in a window as small or smaller: the records before it are not theirs now
  qsizetype iUser = -1;
  for (qsizetype i = 0; i < axRecords.size(); ++i)
    if (const TRecord& r = axRecords.at(i); r.fUser && iFitF(r, asShown) >= 0 && fWithinF(r.xWin, xWin)) iUser = i;
  const TRecord* xAbove = nullptr;
  const TRecord* xLargest = nullptr;
  for (qsizetype i = iUser + 1; i < axRecords.size(); ++i) {
    const TRecord& r = axRecords.at(i);
    if (iFitF(r, asShown) < 0) continue;
    if (r.xWin.width() >= xWin.width() && r.xWin.height() >= xWin.height() &&
        (!xAbove || iAreaF(r.xWin) < iAreaF(xAbove->xWin)))
      xAbove = &r;
    if (!xLargest || iAreaF(r.xWin) > iAreaF(xLargest->xWin)) xLargest = &r;
  }
  if (xAbove || xLargest) return xAbove ? xAbove : xLargest;
  return iUser >= 0 ? &axRecords.at(iUser) : nullptr;
}

const TViewRoom::TRecord* TViewRoom::xSavedF() const {
  const QSize xWin = xMain->size();
  const QStringList asShown = asShownF();
  qsizetype iLargest = -1, iUser = -1;
  for (qsizetype i = 0; i < axRecords.size(); ++i) {
    const TRecord& r = axRecords.at(i);
    if (r.asShown != asShown) continue;
    if (iLargest < 0 || iAreaF(r.xWin) > iAreaF(axRecords.at(iLargest).xWin)) iLargest = i;
    if (r.fUser && fWithinF(r.xWin, xWin)) iUser = i;
  }
  // a window smaller than the largest it had writes that one's record (what it
  // shows is squeezed), unless the user arranged the panels since in a window
  // no larger than this one: what shows is theirs
  if (iLargest < 0 || iUser > iLargest || fWithinF(axRecords.at(iLargest).xWin, xWin)) return nullptr;
  return &axRecords.at(iLargest);
}

bool TViewRoom::fBringBackF(const TRecord& r) {
  TKqDockSite* s = xSiteF();
  if (!s) return false;
  const QByteArray x = r.xLayout;
  const QSize xWin = r.xWin;
  const QStringList asShown = r.asShown;
  const bool fUser = r.fUser;
  const QStringList asShownNow = asShownF();
  const QList<QDockWidget*> axFront = axFrontF();
  try {
    s->LayoutApplyP(x, QStringLiteral("arrangement of this window size"));
  } catch (...) {
    axRecords.removeIf([&](const TRecord& y) { return y.xWin == xWin && y.asShown == asShown; });
    return false;
  }
  // the panels closed since the record was taken stay closed
  bool fClosed = false;
  for (QMainWindow* w : axWindowsF())
    for (QDockWidget* y : w->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
      if (!y->isHidden() && !asShownNow.contains(y->objectName()) &&
          !asShownNow.contains(y->objectName() + QStringLiteral(" floating")))
        y->hide(), fClosed = true;
  for (QMainWindow* w : axWindowsF()) LayoutNowP(w);
  // so it is the record of this size for the panels shown now
  if (fClosed && xWin == xMain->size()) RecordP(QSize(), fUser);
  // the tabs chosen stay in front, where their group holds no other one that was
  for (QDockWidget* y : axFront) {
    QMainWindow* w = qobject_cast<QMainWindow*>(y->parentWidget());
    if (!w || y->isHidden() || w->rect().intersects(y->geometry())) continue;
    const QList<QDockWidget*> axGroup = w->tabifiedDockWidgets(y);
    if (std::none_of(axGroup.cbegin(), axGroup.cend(), [&](QDockWidget* z) { return axFront.contains(z); }))
      y->raise();
  }
  for (QMainWindow* w : axWindowsF()) LayoutNowP(w);
  fShowsRecord = true;
  return true;
}

void TViewRoom::RecordP(QSize xViewer, bool fUser) {
  TKqDockSite* s = xSiteF();
  if (!s) return;
  const QSize xWin = xMain->size();
  const QStringList asShown = asShownF();
  axRecords.removeIf([&](const TRecord& r) { return r.xWin == xWin && r.asShown == asShown; });
  axRecords.append({xWin, s->xShownLayoutF(), asShown, xViewer, fUser});
}

void TViewRoom::UserArrangedP() {
  // a separator let go where the viewer has less than its share: that stays in
  // this window size (what else moved gives the viewer its share again)
  const QSize xViewer(iViewerExtentF(Qt::Horizontal), iViewerExtentF(Qt::Vertical));
  const bool fLess = xViewer.width() < iShareF(Qt::Horizontal) || xViewer.height() < iShareF(Qt::Vertical);
  // the records of smaller windows came from the arrangement before: they
  // start from this one now (those of larger windows stay theirs)
  const QSize xWin = xMain->size();
  const QStringList asShown = asShownF();
  axRecords.removeIf([&](const TRecord& r) {
    return r.asShown == asShown && r.xWin.width() <= xWin.width() && r.xWin.height() <= xWin.height();
  });
  RecordP(fSeparatorPress && fLess ? xViewer : QSize(), true);
  xLooked = xWin;
  fShowsRecord = true;
  emit UserArranged();
  EnsureSoonP();
}

bool TViewRoom::fArrangingPressF(QWidget* x, QPoint xAt) const {
  const QList<QMainWindow*> axWin = axWindowsF();
  const auto fOursF = [&](QWidget* w) { return w && axWin.contains(qobject_cast<QMainWindow*>(w)); };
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
        fSeparatorPress = qobject_cast<QMainWindow*>(xObj) != nullptr;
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
          fSeparatorPress = false;
        });
      break;
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      // the window's new size, a panel shown or closed, or the viewer resized
      // by what the panels show (a separator the user drags stays where it is
      // let go); not while the window goes
      if (xObj == xMain) {
        if (e->type() != QEvent::Hide) EnsureSoonP();
      } else if (auto* d = qobject_cast<QDockWidget*>(xObj); d && xMain->isVisible()) {
        auto* w = qobject_cast<QMainWindow*>(d->parentWidget());
        if (!w || (w != xMain && !xMain->isAncestorOf(w))) break;
        if (e->type() != QEvent::Resize) {
          EnsureSoonP();
        } else if (w != xMain && (axPressPlaces.isEmpty() || QGuiApplication::mouseButtons() == Qt::NoButton)) {
          const TfrLasGL3dView* v = xViewF ? xViewF() : nullptr;
          if (v && d == v->pnlMain) EnsureSoonP();
        }
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(xObj, e);
}

void TViewRoom::EnsureSoonP() {
  if (!fBusy) tmSoon->start();
}

void TViewRoom::ArrangedP(bool fRead, bool fAgain) {
  TKqDockSite* s = xSiteF();
  const QStringList asShown = asShownF();
  // a layout read is the arrangement of the window it was written in
  const QSize xRead = fRead && s ? s->xLayoutWindowF() : QSize();
  axRecords.removeIf([&](const TRecord& r) { return r.asShown == asShown && (!fAgain || r.xWin == xRead); });
  if (xRead.isValid()) axRecords.append({xRead, s->xAppliedF(), asShown, {}, true});

  // what shows is the user's: the first look takes it for the window's size
  // (or brings back that size's own record)
  xLooked = QSize();
  fShowsRecord = true;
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

int TViewRoom::iShareF(Qt::Orientation e) const {
  return ((e == Qt::Horizontal ? xMain->width() : xMain->height()) * iSharePercent + 99) / 100 + 16;
}

int TViewRoom::iViewerNeedF(Qt::Orientation e) const {
  // the user left the viewer less by a separator in this window size: that stays
  const TRecord* r = xRecordF(xMain->size());
  if (r && r->xViewer.isValid()) return std::min(iShareF(e), e == Qt::Horizontal ? r->xViewer.width() : r->xViewer.height());
  return iShareF(e);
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

bool TViewRoom::fFitF(QMainWindow* xWin, QDockWidget* xCentre) {
  const QList<TLine> ax = axColumnsF(xWin, xCentre);
  if (ax.size() < 2) return false;
  const int iOver = ax.last().iTo - xWin->rect().right();
  if (iOver <= 0) return false;
  QList<QDockWidget*> axDocks;
  QList<int> aiSizes;
  int iGiven = 0;
  for (const TLine& c : ax) {
    const int iGive = c.fCentre ? std::clamp(c.iExtentF() - c.iMin, 0, iOver) : 0;
    iGiven += iGive;
    for (QDockWidget* x : c.ax) axDocks << x, aiSizes << c.iExtentF() - iGive;
  }
  if (iGiven == 0) return false;
  xWin->resizeDocks(axDocks, aiSizes, Qt::Horizontal);
  LayoutNowP(xWin);
  return true;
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

bool TViewRoom::fNarrowAllF(int iOuterFloor) {
  TfrLasGL3dView* v = xViewF();
  auto* xOuter = qobject_cast<QDockWidget*>(v->xDockPanelF());
  bool fChanged = false;
  // the 3D view's own side panels, then the window's (which widens the 3D
  // view, whose panels then share it anew)
  for (int i = 0; i < 3 && iViewerWidthF() < iViewerNeedF(); ++i) {
    fChanged = iNarrowF(v->dock3dView, v->pnlMain, iViewerNeedF() - iViewerWidthF()) > 0 || fChanged;
    if (iViewerWidthF() >= iViewerNeedF() || !xOuter) break;
    const int iTaken = iNarrowF(xMain, xOuter, iViewerNeedF() - iViewerWidthF(), iOuterFloor);
    fChanged = iTaken > 0 || fChanged;
    if (iTaken == 0 && i > 0) break;
  }
  return fChanged;
}

bool TViewRoom::fMakeRoomF(QDockWidget* xOuter) {
  TfrLasGL3dView* v = xViewF();
  // panels clipped at the right edge first: the viewer gives up what they lack
  // (and gets it back below from the panels that can spare it)
  bool fChanged = fFitF(xMain, xOuter);
  fChanged = fFitF(v->dock3dView, v->pnlMain) || fChanged;
  // the viewer's height: the panels above and below the 3D view give way
  fChanged = iNarrowF(xMain, xOuter, iViewerNeedF(Qt::Vertical) - iViewerExtentF(Qt::Vertical), 0, Qt::Vertical) > 0 ||
             fChanged;
  // panels change places only at the first look at a window size or a new
  // arrangement (also where the viewer has its room then), not under the
  // user's hands while a panel shows or goes later
  const bool fStack = fMayStack;
  fMayStack = false;
  if (iViewerWidthF() >= iViewerNeedF()) return fChanged;
  // the window's side columns keep a fair width while the 3D view's own panels can make room
  fChanged = fNarrowAllF(xMain->width() * iSideFloorPercent / 100) || fChanged;
  if (iViewerWidthF() < iViewerNeedF()) fChanged = fNarrowAllF() || fChanged;
  if (fStack && iViewerWidthF() < iViewerNeedF() && fStackF(v->dock3dView, v->pnlMain)) fChanged = true, fNarrowAllF();
  if (fStack && iViewerWidthF() < iViewerNeedF() && fStackF(xMain, xOuter)) fChanged = true, fNarrowAllF();
  return fChanged;
}

bool TViewRoom::fEnsureF() {
  TfrLasGL3dView* v = xViewF ? xViewF() : nullptr;
  if (fBusy || !v || !v->dock3dView || !v->pnlMain || !xMain->isVisible() || xMain->isMinimized()) return true;
  auto* xOuter = qobject_cast<QDockWidget*>(v->xDockPanelF());
  // a floating or closed 3D view has the room its own window gives it
  if (!xOuter || !xOuter->isVisible() || xOuter->isFloating() || !v->pnlMain->isVisible()) return true;
  const QSize xWin = xMain->size();
  fBusy = true;
  bool fBack = false;
  if (xWin != xLooked) {
    xLooked = xWin;
    fMayStack = true;
    // a size with a record: it comes back (and is looked at once more when its
    // panels have settled in their places); a size first reached from the
    // user's arrangement: that, as the window fitted it, is its record; one
    // reached from what the room made: the nearest record comes back
    const TRecord* r = xRecordF(xWin);
    if (!r && fShowsRecord)
      RecordP();
    else if (const TRecord* y = r ? r : xNearestF())
      fBack = fBringBackF(*y);
  }
  if (fMakeRoomF(xOuter)) fShowsRecord = false;
  fBusy = false;
  if (fBack) fMayStack = true, EnsureSoonP();
  return iViewerWidthF() >= iViewerNeedF();
}
