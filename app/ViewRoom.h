// The 3D view is what the main window is for. The rule: its viewer keeps
// 40 % of the window's width and 40 % of its height (and some pixels more).
// - Height: the panels above and below the 3D view give way, down to their
//   least heights.
// - Width: the panels beside it give way, in this order: narrower down to
//   their least width (the 3D view's own side panels first), then the 3D
//   view's control and layer panels share one column as tabs, then the panels
//   beside the 3D view join the tabs of the outermost column.
// When: the window changed its size, panels were shown or closed, or an
// arrangement was made or loaded.
//
// The user's arrangement. Each window size keeps one record (for each set of
// panels shown): the arrangement the user had there. A record of more panels
// serves where some were closed since (they stay closed). One is taken when
// the user arranges (a title bar or a separator moved panels, a panel closed
// by its button), when a layout is read (the record of the size it was
// written in), and when the window first reaches a size while it shows a
// record as it came. An arrangement the user makes replaces the records of
// the smaller sizes (they start from it again). The room's own narrowing and
// stacking is never recorded, so the sizes a window only passes through leave
// none, and a record is never dropped for them. Taking a size brings its
// record back; a size without one, when what shows is the room's, gets the
// record of the nearest larger size (else of the largest): what a smaller
// window stacked is unstacked as it grows; the records older than an
// arrangement the user made in a window as small or smaller do not come back
// there (that one does, as the window grows from it). A save in a window
// smaller than the largest it had writes the record of the largest size,
// unless the user arranged the panels since in a window not larger than this
// one (else what shows).
// The viewer has less than its share only where the user dragged a separator
// to leave it less, in a window of that size (its record says so).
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

  // Hands the window's dock site what a save writes (the largest size's record).
  TViewRoom(QMainWindow* xMain, std::function<TfrLasGL3dView*()> xViewF);
  ~TViewRoom() override;

  // Gives the viewer its room now; whether it has it afterwards.
  bool fEnsureF();
  // The same once the events waiting now are handled (the window's size settled).
  void EnsureSoonP();
  // The program arranged or loaded the panels. fRead: a layout was read from a
  // file just now (the dock site's layout applied last), the record of the
  // window size it was written in. fAgain: the layout read is one the user
  // left (a user mode's own, read back as the mode returns): the records of
  // other sizes stay; otherwise the arrangement is a new one and the records
  // of the panels it shows go.
  void ArrangedP(bool fRead = false, bool fAgain = false);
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
  // The viewer's width or height, its share of the window's, and the least it
  // keeps (its share, or less where the user left it less).
  int iViewerExtentF(Qt::Orientation e) const;
  int iShareF(Qt::Orientation e) const;
  int iViewerNeedF(Qt::Orientation e) const;
  // Makes the viewer its room; whether it changed the arrangement.
  bool fMakeRoomF(QDockWidget* xOuter);
  bool fNarrowAllF(int iOuterFloor = 0);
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
  // The press was on a separator between panels (it sizes them, moves none).
  bool fSeparatorPress = false;

  // The records, the oldest first.
  struct TRecord {
    QSize xWin;           // the window's size
    QByteArray xLayout;   // the arrangement, as the dock site writes it
    QStringList asShown;  // the panels shown with it
    QSize xViewer;        // the viewer the user left by a separator (invalid: its share)
    bool fUser = false;   // the user made it (or it was read from a file), not the window's fitting
  };
  QList<TRecord> axRecords;
  // The panels shown (not closed) in the window and in the 3D view, sorted.
  QStringList asShownF() const;
  // The panels in front of their tab groups.
  QList<QDockWidget*> axFrontF() const;
  // How a record fits the panels shown: -1 not (it lacks one of them), else
  // the number of panels it shows besides (closed since: they stay closed).
  static int iFitF(const TRecord& r, const QStringList& asShown);
  // The record of that window size that fits the panels shown now best; null when none.
  const TRecord* xRecordF(QSize xWin) const;
  // The record a window of the present size without one of its own starts
  // from: the nearest larger size's, else the largest's, of those not older
  // than the user's latest arrangement in a window as small or smaller (which
  // serves when none is); null when none.
  const TRecord* xNearestF() const;
  // What a save writes in a window of the present size: the record of the
  // largest window size of the panels shown now when the window is smaller,
  // unless the user arranged them since in a window the present one is not
  // smaller than (then what shows); null when what shows.
  const TRecord* xSavedF() const;
  // Brings the record back; whether it did.
  bool fBringBackF(const TRecord& r);
  // Records the arrangement shown in a window of the present size (fUser: as
  // the user's own).
  void RecordP(QSize xViewer = QSize(), bool fUser = false);
  // The window's size at the last look (invalid: the arrangement was made or
  // loaded since).
  QSize xLooked;
  // The arrangement shown is a record as it came (or as the window fitted it
  // to its size): the room has changed nothing since.
  bool fShowsRecord = false;

  QMainWindow* xMain;
  std::function<TfrLasGL3dView*()> xViewF;
  // Handling: one look once the events waiting now are handled, none while
  // one runs; panels change places only once per window size or new arrangement.
  QTimer* tmSoon;
  bool fBusy = false;
  bool fMayStack = true;
};
