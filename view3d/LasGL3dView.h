// The 3D view frame: a nested dock site with the viewer ("Ansicht"), the
// control panel ("3d Steuerung") and the layer panel ("Ebenen"); the scene
// graph with the data cube, the camera target and the camera; camera
// placement, zoom, keyboard, mouse and wheel navigation; the deferred
// repaint and the turntable animation. Loading is left to a subclass.
#pragma once

#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <memory>

#include "KqNotify.h"
#include "KqScene3d.h"
#include "KqVclFrAll.h"
#include "LasBase.h"
#include "LasViewFile.h"

class QAction;
class QMainWindow;
class QTimer;
class TKqDockPanel;
class TKqDockSite;
class TfrLasGL3dControl;
class TfrLasGL3dProp;

class TfrLasGL3dView : public TfrKqAll {
  Q_OBJECT
 public:
  explicit TfrLasGL3dView(QObject* AOwner);
  ~TfrLasGL3dView() override;

  void InitP() override;
  virtual void LoadLazThisP(const TFileData& xFd) = 0;
  virtual void LoadLazFullNowP() = 0;
  virtual void LoadLazFullThisP(TLasViewFile* xLvf) = 0;

  // Camera placement.
  void CamRangeSetP();
  void CamResetP();
  void CamToSelectedP();
  void ResetViewP();
  void ResetViewToP(int ixyz);
  void ResetViewToXyzP(double ix, double iy, double iz);
  void CamResetOrSelectedP(bool fReset);
  void ZoomP(int iDelta);
  void AnimateP(bool fOn);
  // A repaint 200 ms after the last request.
  void RefreshViewP();
  void ProjChangedNotifyP();
  void BoundingBoxP(bool fVisible);
  void InfoKeysP();
  QString sLayoutToTextF() const;
  // Keypad digits with NumLock (empty shift state or Ctrl alone) as navigation keys.
  static bool fKeypadToNavKeyF(int& iKey, Qt::KeyboardModifiers eShift);

  // A file selection of the shell; True when it started a LAS/LAZ load.
  bool fFileSelectLoadF(const TFileData& xFd);
  void FileLazHeaderDataGotP(TLasFileLoad* xLfl) { xListLasViewFile->LasAddOrUpdateP(xLfl); }
  void SyncChangedP();
  void LvfSelectedChangedP();

  // Input as the viewer delivers it (also callable from tests).
  void viewKeyDown(int iKey, Qt::KeyboardModifiers eShift);
  void viewMouseDown(Qt::MouseButton eButton, Qt::KeyboardModifiers eShift, QPoint xPt);
  void viewMouseMove(Qt::MouseButtons eButtons, Qt::KeyboardModifiers eShift, QPoint xPt);
  void viewMouseUp(Qt::MouseButton eButton, QPoint xPt);
  void viewMouseWheel(Qt::KeyboardModifiers eShift, int iWheelDelta);
  void viewAfterRender();
  void acPanelShowAllExecute();
  void acViewAlignExecute();

  // The scene.
  TKqScene xScene;
  TKqSceneViewer* view = nullptr;
  TKqDummyCube* cubeData = nullptr;
  TKqXyzGrid* GLGridData = nullptr;
  TKqDummyCube* CubeAllBorders = nullptr;
  TKqLines* linesBb = nullptr;
  TKqDirectOpenGL* GLDirectOpenGL1 = nullptr;
  TKqPlane* GLPlaneCut = nullptr;
  TKqDummyCube* cubeCam = nullptr;
  TKqCube* cxCut = nullptr;
  TKqSphere* GLSpherePickInfo = nullptr;
  TKqCamera* cam = nullptr;
  TKqLight* GLLight = nullptr;
  TKqCadencer* GLCadencer = nullptr;

  QMainWindow* dock3dView = nullptr;
  TKqDockSite* xDockSite = nullptr;
  TKqDockPanel* pnlMain = nullptr;
  TKqDockPanel* pnlControl = nullptr;
  TKqDockPanel* pnlProp = nullptr;
  QAction* acPanelShowAll = nullptr;
  QAction* acViewAlign = nullptr;
  QTimer* tmAnimate = nullptr;
  QTimer* tmRefresh = nullptr;
  QTimer* tmViewStoreAssignAfterLoad = nullptr;

  double xDtResetViewLast = 0;
  bool fControlUpdateCam = false;
  bool fViewStoreLoading = false;
  bool fPointsNearSizeAuto = true;
  int iPointsNearSize = 8;
  QMap<QString, TLasViewColorMode> xSlLvfColorModeLast;
  QString sVecRealCoordLast;
  bool fMouseDown = false;
  QPoint xPtMouseDown, xPtMouseLast;
  Qt::MouseButtons eMouseButtons;
  TKqSceneObject* xPicked = nullptr;
  TKqVec3d xVecMouse;
  uint64_t iPntShowMaxSetting;

  TfrLasGL3dControl* frControl = nullptr;
  TfrLasGL3dProp* frProp = nullptr;
  std::unique_ptr<TListLasViewFile> xListLasViewFile;
  TKqNotifier<T3dViewChange>* xNoti3dView = nullptr;

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent*) override {}
  void tmInitTimer() override;

 private:
  void MouseReadoutP(QPoint xPt);
  void CoordToClipboardP();
  // Runs an input handler; a missing selected layer ends it silently.
  void SafeP(const std::function<void()>& proc);
  double dFocalScaleF() const;
};
