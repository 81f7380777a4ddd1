// The 3D view is what the main window is for. The rule: its viewer keeps
// 40 % of the window's width and 40 % of its height (and some pixels more).
// - Height: the panels above and below the 3D view give way, down to their
//   least heights.
// - Width: the panels beside it give way, in this order: narrower down to
//   their least width (the 3D view's own side panels first), then the 3D
//   view's control and layer panels share one column as tabs, then the panels
//   beside the 3D view join the tabs of the outermost column.
// When: the window changed its size, panels were shown or closed, or an
// arrangement was made or loaded. Where the user's own change of the
// arrangement left the viewer less, in a window of the size it was made in,
// that stays.
//
// Each window size keeps its own arrangement. One record per size the window
// had and set of panels shown there: the arrangement it showed at the last
// look (after the room was made, or as the user left it). When the window
// takes a size again, the record of that size and of the panels shown now
// comes back; which tab of a group is in front is the user's choice of the
// moment and is not brought back. An arrangement made or loaded replaces the
// records of the panels it shows (those of the other user mode stay); a layout
// read from a file is the record of the window size it was written in. A
// layout saved in a window smaller than one it had (the same panels shown)
// holds the record of the largest such size, so a smaller window never writes
// what it squeezed.
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QByteArray>
#include <functional>
#include <optional>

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
  // The most window sizes whose arrangements are kept (the oldest goes first).
  static constexpr int iRecordsMax = 64;

  TViewRoom(QMainWindow* xMain, std::function<TfrLasGL3dView*()> xViewF);

  // Gives the viewer its room now; whether it has it afterwards.
  bool fEnsureF();
  // The same once the events waiting now are handled (the window's size settled).
  void EnsureSoonP();
  // The program arranged or loaded the panels: the records of before with
  // the same panels shown go.
  // fRead: a layout was read from a file just now (the dock site's layout
  // applied last), the record of the window size it was written in.
  void ArrangedP(bool fRead = false);
  // The user changed the arrangement (moved a panel, dragged a separator,
  // closed one): it is theirs, and the record of the window's present size.
  void UserArrangedP();
  // The viewer's width and the least width it keeps in this window.
  int iViewerWidthF() const;
  int iViewerNeedF() const;

 signals:
  // The user changed the arrangement (the one place that decides it).
  void UserArranged();

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override;

 private:
  // Narrows the side columns of xWin's row around xCentre (Qt::Vertical: makes
  // the rows of its column lower) so that the viewer gains up to iNeed pixels
  // along e; the pixels it could take.
  static int iNarrowF(QMainWindow* xWin, QDockWidget* xCentre, int iNeed, int iFloor = 0,
                      Qt::Orientation e = Qt::Horizontal);
  // Where xWin's columns reach past its right edge (a panel's least width
  // grew after the widths were set: the window's layout keeps them and
  // clips the last), the column of xCentre gives up what they lack, down to its
  // least width; whether it gave any.
  static bool fFitF(QMainWindow* xWin, QDockWidget* xCentre);
  // Puts the side columns of xWin's row around xCentre into the tabs of the
  // outermost one; whether any moved.
  static bool fStackF(QMainWindow* xWin, QDockWidget* xCentre);
  // Whether a press at xAt on x may change the panels' places: one between
  // the panels of the window or of the 3D view, or on a panel outside its content.
  bool fArrangingPressF(QWidget* x, QPoint xAt) const;
  // The viewer's width or height, and the least it keeps of the window's.
  int iViewerExtentF(Qt::Orientation e) const;
  int iViewerNeedF(Qt::Orientation e) const;
  // Makes the viewer its room.
  void MakeRoomP(QDockWidget* xOuter);
  void NarrowAllP(int iOuterFloor = 0);
  TKqDockSite* xSiteF() const;
  // The windows whose panels the room arranges: the main window and the 3D view's.
  QList<QMainWindow*> axWindowsF() const;

  // Whose arrangement it is is decided in one place: panels that a press on
  // a separator or on a panel's title bar (not in its content) and its
  // release left in other places. A tab chosen is no arrangement.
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
  // Where a press on a tab was: released there, it chose the tab; dragged
  // away, it may have moved the panel.
  std::optional<QPoint> xTabPressAt;

  // The records, the oldest first.
  struct TRecord {
    QSize xWin;           // the window's size
    QByteArray xLayout;   // the arrangement, as the dock site writes it
    QStringList asShown;  // the panels shown with it
  };
  QList<TRecord> axRecords;
  // The panels shown (not closed) in the window and in the 3D view, sorted.
  QStringList asShownF() const;
  // The panels in front of their tab groups.
  QList<QDockWidget*> axFrontF() const;
  // Brings back the record of the window's present size and panels; whether it did.
  bool fBringBackF();
  // Records the arrangement shown for the window's present size, and what a
  // save writes in its place.
  void RecordP();
  // The window's size at the last look (invalid: the arrangement was made or
  // loaded since).
  QSize xLooked;
  // The window's size at the user's last change of the arrangement, and the
  // viewer's size they left: in a window of that size the viewer keeps its
  // share only as far as the user left it that much (a separator dragged
  // stays where it was let go).
  QSize xUsersAt;
  QSize xUsersViewer;

  QMainWindow* xMain;
  std::function<TfrLasGL3dView*()> xViewF;
  // Handling: one look once the events waiting now are handled, none while
  // one runs; panels change places only once per window size or new arrangement.
  QTimer* tmSoon;
  bool fBusy = false;
  bool fMayStack = true;
};
