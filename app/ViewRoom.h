// The 3D view is what the main window is for. The rule: its viewer keeps
// 40 % of the window's width and 40 % of its height (and some pixels more).
// - Height: the panels above and below the 3D view give way, down to their
//   least heights.
// - Width: the panels beside it give way, in this order: narrower down to
//   their least width (the 3D view's own side panels first), then the 3D
//   view's control and layer panels share one column as tabs, then the panels
//   beside the 3D view join the tabs of the outermost column.
// When: the window changed its size, or an arrangement was made or loaded.
// An arrangement the user made (a panel moved or floated by its title bar, a
// separator dragged) keeps its widths in a window at least as wide as the one
// it was made in. What a smaller window and the program changed is undone when
// the window grows again: the panels' widths and heights come back as shares
// of the window, panels put into tabs come back as they were, and a layout
// saved meanwhile holds the arrangement before. So does a layout read in a
// window narrower than the one it was written in.
#pragma once

#include <QObject>
#include <QPointer>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QByteArray>
#include <functional>
#include <optional>
#include <utility>

class QDockWidget;
class QMainWindow;
class QTimer;
class QWidget;
class TKqDockSite;
class TfrLasGL3dView;

class TViewRoom : public QObject {
  Q_OBJECT
 public:
  // The share of the window's width and height the viewer keeps, in percent
  // (and some pixels more), and what the window's side columns keep while
  // others can give way.
  static constexpr int iSharePercent = 40;
  static constexpr int iSideFloorPercent = 18;

  // xQuietP runs the arranging it is given (the window counts it as the
  // program's own, not as the user's change of the arrangement).
  TViewRoom(QMainWindow* xMain, std::function<TfrLasGL3dView*()> xViewF,
            std::function<void(const std::function<void()>&)> xQuietP);

  // Gives the viewer its room now; whether it has it afterwards.
  bool fEnsureF();
  // The same once the events waiting now are handled (the window's size settled).
  void EnsureSoonP();
  // After the program arranged or loaded the panels: their widths as they are
  // now are what they give way from. An arrangement made in a window of
  // iMadeForWidth (0: unknown) is the user's own as long as the window is at
  // least as wide: it is left as it is. fRead: it was read from a file just
  // now (the dock site's layout applied last).
  void ArrangedP(int iMadeForWidth = 0, bool fRead = false);
  // The user changed the arrangement (moved a panel, dragged a separator):
  // it is theirs at the window's present width; nothing before it comes back.
  void UserArrangedP();
  // The viewer's width and the least width it keeps in this window.
  int iViewerWidthF() const;
  int iViewerNeedF() const;

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override;

 private:
  // Narrows the side columns of xWin's row around xCentre (Qt::Vertical: makes
  // the rows of its column lower) so that the viewer gains up to iNeed pixels
  // along e; the pixels it could take.
  static int iNarrowF(QMainWindow* xWin, QDockWidget* xCentre, int iNeed, int iFloor = 0,
                      Qt::Orientation e = Qt::Horizontal);
  // Whether a press at xAt on x may change the panels' places: one between
  // the panels of the window or of the 3D view, or on a panel outside its content.
  bool fArrangingPressF(QWidget* x, QPoint xAt) const;
  // The viewer's width or height, and the least it keeps of the window's.
  int iViewerExtentF(Qt::Orientation e) const;
  int iViewerNeedF(Qt::Orientation e) const;
  // The panels above and below the 3D view give the viewer its share of the
  // window's height, down to their least heights.
  void HeightenP(QDockWidget* xOuter);
  // Puts the side columns of xWin's row around xCentre into the tabs of the
  // outermost one; whether any moved.
  static bool fStackF(QMainWindow* xWin, QDockWidget* xCentre);
  void NarrowAllP(int iOuterFloor = 0);
  // Gives the panels of xWin beside xCentre along e (Qt::Vertical: above and
  // below it) their shares of xWin's extent from before, as far as the viewer
  // keeps its own; the centre takes what they leave or give up.
  void GiveBackP(QMainWindow* xWin, QDockWidget* xCentre, Qt::Orientation e);
  TKqDockSite* xSiteF() const;
  // Brings back the arrangement before the room was made, once the window is
  // wide enough for it; whether it did.
  bool fRestoreF();
  // The program is about to give way: what it gives way from is held from
  // now until it is given back.
  void GivingWayP();
  // The arrangement as it is now is what comes back when the window grows again.
  void BeforeTakeP();

  // Whose arrangement it is: the user's, made in a window of iMadeFor pixels
  // width, or the program's (0). The user's is decided in one place: panels
  // that a press on a separator or on a panel's title bar (not in its content)
  // and its release left in other places; a program's arranging and loading
  // tell it by ArrangedP.
  int iMadeFor = 0;
  struct TPlace {
    QString sPanel;
    int iArea = 0;
    bool fFloating = false;
    QRect r;
    bool operator==(const TPlace&) const = default;
  };
  // The places of the panels in the window and in the 3D view; tabs count by
  // their group's place (which one is in front is no arrangement).
  QList<TPlace> axPlacesF() const;
  QList<TPlace> axPressPlaces;
  // Where a press on a tab was: released there, it chose the tab (a panel in
  // front is no arrangement); dragged away, it may have moved the panel.
  std::optional<QPoint> xTabPressAt;

  // What comes back when the window grows again: the arrangement as the last
  // look found it before the window became smaller or the program gave way,
  // held until the window is as large as it was then (or until the next
  // arrangement is made or loaded).
  struct TShare {
    QPointer<QDockWidget> x;
    double dOfWidth = 0;
    double dOfHeight = 0;
  };
  struct TBefore {
    bool fHeld = false;      // the window was smaller since, or the program gave way
    QSize xWin;              // the window's size then (invalid: not known yet)
    int iViewerWidth = 0;    // the viewer's width then
    QByteArray xLayout;      // the arrangement then, as the dock site writes it
    QStringList asShown;     // the panels shown then, in the window and in the 3D view
    QList<TShare> axShare;   // the docked panels' widths and heights then, of their window's
  } xBefore;
  // The panels shown in the window and in the 3D view.
  QStringList asShownF() const;
  // A layout read from its file and not looked at yet, and the size of the
  // window it was written in (invalid: its file does not say).
  QByteArray xRead;
  QSize xReadFor;
  // The window's width when the program gave way last: at one width the
  // arrangement is always the same.
  int iSqueezedAt = 0;
  // The window's size at the last look (empty: the arrangement changed since).
  QSize xLooked;

  QMainWindow* xMain;
  std::function<TfrLasGL3dView*()> xViewF;
  std::function<void(const std::function<void()>&)> xQuietP;
  // Handling: one look once the events waiting now are handled, none while
  // one runs; panels change places only once per window size or new arrangement.
  QTimer* tmSoon;
  bool fBusy = false;
  bool fMayStack = true;
};
