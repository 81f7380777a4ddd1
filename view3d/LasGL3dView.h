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
#include <vector>

#include "KqNotify.h"
#include "KqScene3d.h"
#include "KqVclFrAll.h"
#include "LasBase.h"
#include "LasViewFile.h"
#include "KqVclProjJson.h"
#include "LasRecords.h"
#include "LasSceneVector.h"

class QAction;
class QMainWindow;
class QTimer;
class TKqDockPanel;
class TKqDockSite;
class TfrLasGL3dControl;
class TfrLasGL3dProp;
class TListViewStore;
class TKqRenderContext;
class TLasViewFileLas;

// A measurement mark: set or not, and the point it marks.
struct T3dMeasurement {
  bool fActive = false;
  TLasPnt xPnt;
};

class TfrLasGL3dView : public TfrKqAll, public IZidIvij {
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
  // A change of what the project stores (none while a stored view loads).
  void ProjChangedNotifyP();
  // Which layers are shown, or which is selected, changed: a change of the
  // project unless the simple mode holds the stored view (see TListViewStore::HoldP).
  void LayersChangedNotifyP();
  void BoundingBoxP(bool fVisible);
  void InfoKeysP();
  QString sLayoutToTextF() const;
  // Keypad digits with NumLock (empty shift state or Ctrl alone) as navigation keys.
  static bool fKeypadToNavKeyF(int& iKey, Qt::KeyboardModifiers eShift);

  // A file selection of the shell; True when it started a LAS/LAZ load.
  bool fFileSelectLoadF(const TFileData& xFd);
  void FileLazHeaderDataGotP(TLasFileLoad* xLfl) { xListLasViewFile->LasAddOrUpdateP(xLfl); }
  void SyncChangedP();
  // The colours of the layer panel's file row, following its sync box.
  void SyncLookP();
  // The view as the simple mode shows it: one layer, Sync on ("Mehrere" ends
  // first: the layer kept is the selected one, and Sync then brings the file
  // list's file), no cut. The active stored view is held as it was (the
  // store's HoldP): nothing the project stores changes, nothing is marked.
  // A view shown while the simple mode lasts (an open, another view) is shown so too.
  void SimpleShowP();
  // The expert mode back: the held view is shown whole.
  void ExpertShowP();
  bool fSimpleShown = false;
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
  // The viewer's panel, never narrower or lower than ciViewerLeast pixels (a
  // place in the window, which adds nothing to the window's least size to speak of).
  static constexpr int ciViewerLeast = 1;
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
  Qt::KeyboardModifiers eShiftMouseDown;
  TKqSceneObject* xPicked = nullptr;
  TKqVec3d xVecMouse;
  uint64_t iPntShowMaxSetting;

  // Inspection tools: pick sphere and near points, measuring, the cut slab.
  void PickInfoUpdateP();
  void PickRadiusAxesSetP();
  void PickRadiusSetP(double dValue);
  void PickRadiusStepP(bool fGrow);
  void PickSphereSizeP();
  void NearPointStepP(bool fPrev);
  // proc(layer, near point iIdx) when the selected LAS layer has that near point.
  void PickInfoCurrentDoP(int iIdx, const std::function<void(TLasViewFileLas*, const TLasPnt&)>& proc);
  void PickHintShowP(const QString& sHint);
  // A click with pick info on: the first mark, then the second, then a new first.
  void MeasureClickP();
  // X, Y, Z, V: the measuring direction (again: free).
  void MeasureDirKeyP(TVectorPart e);
  void MeasureUpdateP();
  void MeasureHideP();
  void CutPrepareP(bool fReset);
  // The render handler of the direct-OpenGL node: the slab of the cut.
  void CutRenderP(TKqRenderContext& xCtx);
  bool CutIsSelected() const { return fCutIsSelected; }
  void SetCutIsSelected(bool f);
  void SetCutSize(const TKqVec3d& v);
  // The range box follows a drag by the scene vector v.
  void CutDragP(const TKqVec3d& v);
  // The readout of the pointer at xPt (pixels of the viewer).
  void MouseReadoutP(QPoint xPt, Qt::KeyboardModifiers eShift, bool fButtonDown);

  double dPickInfoRadius = 0;
  TKqVec3d xPickInfoRadius;
  T3dMeasurement xMeas1, xMeas2;
  TKqLines* xMeasLines = nullptr;
  std::array<float, 4> xMeasDir{{0, 0, 0, 0}};
  bool fCutIsSelected = false;
  std::unique_ptr<TListViewStore> xListViewStore;

  // The view's part of the project: its stored views.
  void ProjResetP() override;
  bool fProjLoadF(const TKqJson& xJson) override;
  void ProjSaveP(TKqJson& xJson) override;
  QString sProjInfoF(const TKqJson& xJson) override;
  int iProjOrderF() override { return 5; }

  TfrLasGL3dControl* frControl = nullptr;
  TfrLasGL3dProp* frProp = nullptr;
  std::unique_ptr<TListLasViewFile> xListLasViewFile;
  TKqNotifier<T3dViewChange>* xNoti3dView = nullptr;

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent*) override {}
  void tmInitTimer() override;

 private:
  void CoordToClipboardP();
  // Runs an input handler; a missing selected layer ends it silently.
  void SafeP(const std::function<void()>& proc);
  double dFocalScaleF() const;
  // The camera, the data cube and the selected layer's place: what a gesture
  // may move of what the project stores.
  std::vector<double> adCamStateF() const;
  // Marks the project changed when the gesture moved any of it.
  void CamGestureEndP(const std::vector<double>& adBefore);
  std::vector<double> adCamMouseDown;
};
