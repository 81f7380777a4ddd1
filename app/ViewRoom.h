// The 3D view is what the main window is for. The rule: its viewer keeps
// 40 % of the window's width and 40 % of its height (and some pixels more).
// - Height: the panels above and below the 3D view give way, down to their
//   least heights.
// - Width: the panels beside it give way, in this order: narrower down to
//   their least width (the 3D view's own side panels first), then the 3D
//   view's control and layer panels share one column as tabs, then the panels
//   beside the 3D view join the tabs of the outermost column.
// When: the window changed its size, or an arrangement was made or loaded.
// An arrangement the user made keeps its widths in a window at least as wide
// as the one it was made in. What the program changed is undone when the
// window grows again: the arrangement before comes back, and it is what a
// layout saved meanwhile holds.
#pragma once

#include <QObject>
#include <QPointer>
#include <QList>
#include <functional>
#include <utility>

class QDockWidget;
class QMainWindow;
class QTimer;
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
  // least as wide: it is left as it is.
  void ArrangedP(int iMadeForWidth = 0);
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
  // Gives the window's side columns back up to their shares of the window's
  // width before they gave way, as far as the viewer keeps its own.
  void WidenBackP(QDockWidget* xOuter);
  QList<std::pair<QPointer<QDockWidget>, double>> axShare;
  TKqDockSite* xSiteF() const;
  // Brings back the arrangement before the room was made, once the window is
  // wide enough for it; whether it did.
  bool fRestoreF();
  // The panels' places in the windows a separator drag may change.
  QList<QRect> axPlacesF() const;
  // The window's width and the viewer's width when the site kept the
  // arrangement before the program made room.
  int iKeptAt = 0;
  int iViewerKept = 0;
  // The window's width when room was made last.
  int iSqueezedAt = 0;
  QList<QRect> axPressPlaces;

  QMainWindow* xMain;
  std::function<TfrLasGL3dView*()> xViewF;
  std::function<void(const std::function<void()>&)> xQuietP;
  QTimer* tmSoon;
  bool fBusy = false;
  bool fMayStack = true;
  int iMadeFor = 0;
};
