/*
 * Runs the 3D view: it builds the scene and the nested dock site, turns keys and mouse into
 * movements of the camera or the data, and hands files to the layer list. The constructor makes
 * the scene, the viewer and the timers; InitP adds the lists and the two side panels, on which the
 * later methods rely. Input reaches the handlers through eventFilter, they change the scene and
 * ask for a redraw, and viewAfterRender then brings the control panel up to date. A gesture is
 * reported as a project change by comparing camera snapshots taken before and after it, and
 * fViewStoreLoading silences such reports.
 */
#include "LasGL3dView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "KqDockPanel.h"
#include "KqDockSite.h"
#include "KqDates.h"
#include "KqExceptions.h"
#include "KqFormat.h"
#include "KqNumbers.h"
#include "KqStrings.h"
#include "KqVclGui.h"
#include "LasGL3dControl.h"
#include "LasGL3dProp.h"
#include "LasSceneVector.h"
#include "LasViewFileLas.h"
#include "LasViewHost.h"
#include "LasViewStore.h"

namespace {

// Compares signed values: (-7, 2, 1) gives 2, where dMaxAbsCompF gives 7.
double dMaxCompF(const TKqVec3d& v) {
  return std::max({v.x, v.y, v.z});
}

double dMaxAbsCompF(const TKqVec3d& v) {
  return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

QString sPosF(const TKqVec3d& v) {
  return QStringLiteral("(") + sFloatF(v.x) + QStringLiteral(", ") + sFloatF(v.y) + QStringLiteral(", ") + sFloatF(v.z) +
         QStringLiteral(")");
}

TKqDockPanel* xPanelNewF(TKqDockSite* xSite, const QString& sName, const QString& sCaption, QWidget* xContent) {
  auto* x = new TKqDockPanel(xSite, sName);
  x->SetCaption(sCaption);
  x->setWidget(xContent);
  return x;
}

// The layer panel's scroll box is as wide as the rows' least width and its scroll bar.
void PropWidthFitP(QWidget* frProp) {
  // The scroll area is two levels up, since a QScrollArea puts its content into a viewport widget.
  // Before the panel has been placed there the cast gives null and nothing happens.
  auto* x = frProp && frProp->parentWidget() ? qobject_cast<QScrollArea*>(frProp->parentWidget()->parentWidget()) : nullptr;
  if (!x) return;
  // The scroll bar counts even while it is hidden, so its appearance takes no width from the rows:
  // rows of 210, a bar of 14 and a frame of 1 give 210 + 14 + 2 = 226.
  const int w = frProp->minimumSizeHint().width() + x->verticalScrollBar()->sizeHint().width() + 2 * x->frameWidth();
  if (x->minimumWidth() != w) x->setMinimumWidth(w);
  // the box sizes its content anew only on a request of its own: rows that grew would stick out of the frame
  if (frProp->height() < frProp->sizeHint().height())
    QCoreApplication::postEvent(x, new QEvent(QEvent::LayoutRequest));
}

}  // namespace

TfrLasGL3dView::TfrLasGL3dView(QObject* AOwner) : TfrKqAll(AOwner), iPntShowMaxSetting(xLasViewHostF().iPntShowMaxF()) {
  // The scene, children in drawing order.
  TKqSceneObject* xRoot = xScene.xObjectsF();
  // Two branches under the root: cubeData carries the data, cubeCam the camera, the cut box and
  // the pick sphere. Moving or turning cubeData therefore leaves the camera where it is.
  cubeData = new TKqDummyCube(xRoot);
  cubeData->sName = QStringLiteral("cubeData");
  GLGridData = new TKqXyzGrid(cubeData);
  GLGridData->fVisible = false;
  GLGridData->fPickable = false;
  GLGridData->xLineColor = {0.427f, 0.427f, 0.427f, 1};
  GLGridData->SamplingSetP(0, {-5555, 5555, 11});
  GLGridData->SamplingSetP(1, {-5555, 5555, 11});
  GLGridData->SamplingSetP(2, {-10, 10, 1});
  CubeAllBorders = new TKqDummyCube(cubeData);
  CubeAllBorders->sName = QStringLiteral("CubeAllBorders");
  CubeAllBorders->ScaleSetP({1, 1, 0.5});
  CubeAllBorders->CubeSizeSetP(10);
  CubeAllBorders->EdgeColorSetP({0.8f, 0.498f, 0.196f, 1});
  linesBb = new TKqLines(cubeData);
  GLDirectOpenGL1 = new TKqDirectOpenGL(cubeData);
  GLDirectOpenGL1->ClipRootSetP(cubeData);
  GLPlaneCut = new TKqPlane(GLDirectOpenGL1);
  GLPlaneCut->fVisible = false;
  cubeCam = new TKqDummyCube(xRoot);
  cubeCam->sName = QStringLiteral("cubeCam");
  cubeCam->ShowAxesSetP(true);
  cubeCam->CubeSizeSetP(100);
  cubeCam->fPickable = false;
  cxCut = new TKqCube(cubeCam);
  cxCut->SizeSetP({6, 22, 11});
  cxCut->xMaterial.xFront.xDiffuse = {0.8f, 0.8f, 0.8f, 0.2f};
  cxCut->xMaterial.xBack.xDiffuse = {0.8f, 0.8f, 0.8f, 0.4f};
  GLSpherePickInfo = new TKqSphere(cubeCam);
  GLSpherePickInfo->RadiusSetP(0.4);
  GLSpherePickInfo->fPickable = false;
  GLSpherePickInfo->xMaterial.eBlending = kbTransparency;
  cam = new TKqCamera(cubeCam);
  cam->sName = QStringLiteral("cam");
  cam->dDepthOfView = 333333;
  cam->dFocalLength = 44;
  // The camera's parent is also its target, so MoveAroundTargetP circles cubeCam and the camera's
  // position is relative to it.
  cam->TargetSetP(cubeCam);
  cam->PositionSetP({33, 44, 123});
  cam->DirectionSetP({0, -1, 0});
  cam->UpSetP({0, 0, 1});
  GLLight = new TKqLight(cam);
  GLLight->dConstantAttenuation = 1;
  GLLight->dSpotCutOff = 180;
  GLCadencer = new TKqCadencer(this);

  // The nested dock site and its three panels.
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  // A QMainWindow makes itself a top-level window; setParent with Qt::Widget clears that, so that
  // it can be laid out inside this frame.
  dock3dView = new QMainWindow(nullptr);
  dock3dView->setObjectName(QStringLiteral("dock3dView"));
  dock3dView->setParent(this, Qt::Widget);
  xLay->addWidget(dock3dView);
  xDockSite = new TKqDockSite(dock3dView);
  view = new TKqSceneViewer();
  view->setObjectName(QStringLiteral("view"));
  view->SceneSetP(&xScene);
  view->CameraSetP(cam);
  view->BackgroundColorSetP(Qt::black);
  view->setFocusPolicy(Qt::StrongFocus);
  // Keys, mouse and wheel of the viewer are handled in eventFilter, not in the viewer class.
  view->installEventFilter(this);
  // Without tracking, moves would arrive only while a button is held, and the readout in
  // viewMouseMove would stand still otherwise.
  view->setMouseTracking(true);
  connect(view, &TKqSceneViewer::AfterRender, this, &TfrLasGL3dView::viewAfterRender);
  pnlMain = xPanelNewF(xDockSite, QStringLiteral("pnlMain"), QStringLiteral("Ansicht"), view);
  pnlMain->SetClientKind(dkDocument);
  // The viewer panel can't be closed, moved or floated by the user, unlike the side panels made in
  // InitP.
  pnlMain->setFeatures(QDockWidget::NoDockWidgetFeatures);
  // No title: a bar of size 0 (a bare widget has the size -1 x -1, which
  // makes the panel's minimum height negative).
  auto* xNoTitle = new QWidget(pnlMain);
  (new QHBoxLayout(xNoTitle))->setContentsMargins(0, 0, 0, 0);
  pnlMain->setTitleBarWidget(xNoTitle);
  // The viewer keeps a pixel whatever its side panels hold: laid out to
  // nothing, the window would move it off itself at the size it had last, and
  // what gives the viewer its room could no longer find its place among them.
  pnlMain->setMinimumSize(ciViewerLeast, ciViewerLeast);
  xDockSite->DockIntoSpaceP(pnlMain);

  acPanelShowAll = new QAction(QStringLiteral("3D Werkzeuge"), this);
  acPanelShowAll->setToolTip(QStringLiteral("3D Werkzeuge"));
  connect(acPanelShowAll, &QAction::triggered, this, [this] { acPanelShowAllExecute(); });
  acViewAlign = new QAction(QStringLiteral("Ansicht anheften"), this);
  acViewAlign->setToolTip(QStringLiteral("Ansicht anheften"));
  connect(acViewAlign, &QAction::triggered, this, [this] { acViewAlignExecute(); });
  ppm->addAction(acPanelShowAll);
  ppm->addAction(acViewAlign);

  // Left stopped here; AnimateP starts and stops it. Each tick turns the data, not the camera, and
  // draws at once.
  tmAnimate = new QTimer(this);
  tmAnimate->setInterval(30);
  connect(tmAnimate, &QTimer::timeout, this, [this] {
    cubeData->TurnP(2);
    view->Invalidate();
  });
  // Single shot: RefreshViewP starts it anew with each request, so a burst of changes ends in one
  // redraw.
  tmRefresh = new QTimer(this);
  tmRefresh->setInterval(200);
  tmRefresh->setSingleShot(true);
  connect(tmRefresh, &QTimer::timeout, this, [this] { view->Invalidate(); });
  tmViewStoreAssignAfterLoad = new QTimer(this);
  tmViewStoreAssignAfterLoad->setInterval(500);
}

// The stored views go before the layers. ProjChangedNotifyP and LayersChangedNotifyP test
// xListViewStore for null, so they can still be called while the layers are being freed.
TfrLasGL3dView::~TfrLasGL3dView() {
  xListViewStore.reset();
  xListLasViewFile->FreeAllP();  // frees every layer while the scene and the panels still exist
  // The viewer is a child widget and is destroyed after this class's own members, xScene among
  // them. It has to let go of scene and camera here, or it would keep pointers to dead objects.
  view->SceneSetP(nullptr);
  view->CameraSetP(nullptr);
}

// The order matters: the layer and view lists exist before the panels are made, and SyncLookP
// comes after frProp because it reads that panel's sync box. SimpleShowP tests both panels for
// null as it may be called before this has run.
void TfrLasGL3dView::InitP() {
  xListLasViewFile = std::make_unique<TListLasViewFile>(this);
  xListViewStore = std::make_unique<TListViewStore>(this);
  GLDirectOpenGL1->OnRender = [this](TKqDirectOpenGL&, TKqRenderContext& xCtx) { CutRenderP(xCtx); };
  frControl = new TfrLasGL3dControl(this);
  frControl->setObjectName(QStringLiteral("frControl"));
  frControl->InitP();
  frControl->lbPickInfoHint->setText(sTranslateF(QStringLiteral("\"s\" um Auswahlpunkte zu iterieren")));
  pnlControl = xPanelNewF(xDockSite, QStringLiteral("pnlControl"), QStringLiteral("3d Steuerung"), frControl);
  ppm->addAction(frControl->acScreenShot);
  ppm->addAction(frControl->acViewReset);
  ppm->addAction(frControl->acViewTop);
  ppm->addAction(frControl->acViewFront);
  frProp = xKqCreateF<TfrLasGL3dProp>(this);
  frProp->setObjectName(QStringLiteral("frProp"));
  // The layer panel scrolls where the view is lower than its rows, and is never narrower than they are.
  QScrollArea* sbxProp = xScrollBoxF(nullptr, frProp, QStringLiteral("sbxProp"));
  sbxProp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // its rows at their height (the page's least height undercounts them), the layer list taking what is more
  frProp->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  // Lets eventFilter see the panel's layout requests, so that the scroll box's least width follows
  // the rows when they change.
  frProp->installEventFilter(this);
  pnlProp = xPanelNewF(xDockSite, QStringLiteral("pnlProp"), QStringLiteral("Ebenen"), sbxProp);
  pnlProp->setStyleSheet(QStringLiteral("QDockWidget > QWidget { background: rgb(37, 37, 38); }"));
  PropWidthFitP(frProp);
  SyncLookP();
  // Control panel left of the viewer, layer panel right of it.
  dock3dView->splitDockWidget(pnlMain, pnlControl, Qt::Horizontal);
  // A split puts the second panel after the first. The viewer, so far left of the control panel,
  // is thereby moved to its right, and the next split adds the layer panel behind it: control,
  // viewer, layers.
  dock3dView->splitDockWidget(pnlControl, pnlMain, Qt::Horizontal);
  dock3dView->splitDockWidget(pnlMain, pnlProp, Qt::Horizontal);
  for (TKqDockPanel* x : {pnlControl, pnlProp}) {
    x->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    x->show();
  }
  // The widths act as proportions where the window isn't 1140 wide, within the limits of the
  // panels' least widths.
  dock3dView->resizeDocks({pnlControl, pnlMain, pnlProp}, {300, 600, 240}, Qt::Horizontal);
  TfrKqAll::InitP();
  SetCaption(sTranslateF(QStringLiteral("3D Ansicht")));
  cxCut->xMaterial.fDepthTest = false;
  cxCut->xMaterial.eBlending = kbTransparency;
  cxCut->xMaterial.fFaceCulling = false;
  cxCut->PartsSetP(kcpLeft | kcpRight);
  cxCut->fVisible = false;
  xScene.fBlendedLast = true;
  GLSpherePickInfo->fVisible = false;
  TKqMaterial& m = GLSpherePickInfo->xMaterial;
  m.xFront.xAmbient = {0.5f, 0.4f, 0.4f, 0.1f};
  m.xFront.xDiffuse = {0.8f, 0, 0, 0.2f};
  m.xBack.xAmbient = {0.2f, 0.2f, 0.2f, 0.3f};
  m.xBack.xDiffuse = {0.5f, 0.5f, 0.5f, 0.2f};
  m.xFront.xEmission = {0.2f, 0, 0, 0.1f};
  m.xFront.dShininess = 128;
  m.xFront.xSpecular = {1, 0, 0, 1};
  // Without depth test the sphere shows through points lying in front of it, and without depth
  // writing it hides nothing that is drawn after it.
  m.fDepthTest = false;
  m.fDepthWrite = false;
  m.eBlending = kbTransparency;
  m.fFaceCulling = false;
  TKqMaterial& p = GLPlaneCut->xMaterial;
  p.eBlending = kbTransparency;
  p.xFront.xEmission = p.xBack.xEmission = {0, 0.7f, 0, 0.4f};
  p.xFront.xDiffuse = p.xBack.xDiffuse = {1, 0.4f, 0.5f, 0.8f};
  p.fFaceCulling = false;
  GLPlaneCut->fVisible = false;
  xNoti3dView = new TKqNotifier<T3dViewChange>(this);
  xNoti3dView->setObjectName(QStringLiteral("3D"));
}

void TfrLasGL3dView::tmInitTimer() {
  TfrKqAll::tmInitTimer();
  frProp->InitTimerP();
}

// Ends only the given steps on EAbort; other exceptions pass through. The caller goes on after it,
// so viewKeyDown and viewMouseWheel still report a camera change made before the abort.
void TfrLasGL3dView::SafeP(const std::function<void()>& proc) {
  try {
    proc();
  } catch (const EAbort&) {
  }
}

// ---------------------------------------------------------------- camera

void TfrLasGL3dView::CamRangeSetP() {
  TKqVec3d xMin, xMax;
  xListLasViewFile->MinMaxGetP(xMin, xMax);
  // The range is symmetric about zero and wide enough for the largest absolute coordinate: a
  // minimum of (-20, 0, -3) and a maximum of (50, 80, 12) give d = 80, so -80 to 80 and a greatest
  // depth of view of 8000.
  const double d = std::max(dMaxAbsCompF(xMin), dMaxAbsCompF(xMax));
  frControl->RangeEqualSetP(-d, d, 500);
  frControl->dDepthOfViewMax = 100 * d;
}

// Puts the camera at a fixed slanting direction from the selected layer, at a distance that grows
// with its extent. A locked view is left as it is.
void TfrLasGL3dView::CamResetP() {
  if (frControl->acViewLock->isChecked()) {
    LogP(QStringLiteral("3d view locked"), ltDebug);
    return;
  }
  CamRangeSetP();
  // While a stored view loads, the ranges are still brought up to date, but the camera is left to
  // that view.
  if (fViewStoreLoading) return;
  const TKqVec3d s = cam->xScaleF();
  // Only the Z scale goes back to 1; the X and Y scales are kept.
  cam->ScaleSetP({s.x, s.y, 1});
  cam->dNearPlaneBias = 0;
  cam->dFocalLength = 5;
  TLasViewFile* x = xListLasViewFile->GetLvfSelected();
  x->FileCenterSetP(false);
  const double m = dMaxCompF(xExtentSaneF(x->xRangeF()));
  // The scale falls as the extent grows, so large and small layers fill the picture alike: a width
  // of 1000, focal length 5 and m = 200 give 0.02, m = 400 gives 0.01. The focal length must be
  // set before this line reads it.
  cam->dSceneScale = view->width() / (cam->dFocalLength * m) * 0.02;
  cam->dDepthOfView = 0.7 * frControl->dDepthOfViewMax;
  // For m = 100 the camera stands at (-400, -800, 800).
  cam->PositionSetP({-4 * m, -8 * m, 8 * m});
  frControl->ControlUpdateCamP();
  RefreshViewP();
}

// Fits the scale to the selected layer but keeps the direction the user looks from, unlike
// CamResetP. The camera moves only if the layer's extent exceeds its position on some axis.
void TfrLasGL3dView::CamToSelectedP() {
  if (fViewStoreLoading) return;
  if (frControl->acViewLock->isChecked()) {
    LogP(QStringLiteral("3d view locked"), ltDebug);
    return;
  }
  TLasViewFile* x = xListLasViewFile->GetLvfSelected();
  const TKqVec3d p = cam->xPositionF();
  // A camera at the origin has no direction that could be kept, so the full reset takes over.
  if (dMaxCompF(p) == 0) return CamResetP();
  const TKqVec3d r = xExtentSaneF(x->xRangeF());
  cam->dSceneScale = view->width() / (cam->dFocalLength * dMaxCompF(r)) * 0.02;
  if (std::abs(r.x) > std::abs(p.x) || std::abs(r.y) > std::abs(p.y) || std::abs(r.z) > std::abs(p.z)) {
    cam->dDepthOfView = 0.7 * frControl->dDepthOfViewMax;
    double s = 0;
    // The largest ratio of extent to position decides the distance: extent (300, 100, 50) and
    // position (100, -200, 100) give 3, 0.5 and 0.5, so the position is multiplied by 1.5 to (150,
    // -300, 150). A coordinate of zero is replaced by 1 to avoid the division by zero.
    for (int i = 0; i < 3; ++i) s = std::max(s, std::abs(r[i]) / (p[i] == 0 ? 1 : std::abs(p[i])));
    cam->PositionSetP(p * (s / 2));
  }
  frControl->ControlUpdateCamP();
  RefreshViewP();
}

// 0 looks from positive X, 1 from negative Y, any other value from above. The factors count
// extents of the selected layer, so 2 stands two extents away.
void TfrLasGL3dView::ResetViewToP(int ixyz) {
  if (ixyz == 0)
    ResetViewToXyzP(2, 0, 0);
  else if (ixyz == 1)
    ResetViewToXyzP(0, -2, 0);
  else
    ResetViewToXyzP(0, 0, 2);
}

void TfrLasGL3dView::ResetViewToXyzP(double ix, double iy, double iz) {
  cubeCam->ResetRotationsP();
  cubeCam->ScaleSetP({1, 1, 1});
  cubeCam->PositionSetP({});
  const TKqVec3d r = xExtentSaneF(xListLasViewFile->GetLvfSelected()->xRangeF());
  // An extent of (300, 200, 20) seen with (0, -2, 0) puts the camera at (0, -400, 0). From above
  // it stands at least 500 high, and Y is -1 instead of 0 so that the line of sight isn't parallel
  // to the camera's up vector (0, 0, 1).
  if (ix != 0 || iy != 0)
    cam->PositionSetP({r.x * ix, r.y * iy, r.z * iz});
  else
    cam->PositionSetP({0, -1, std::max(500.0, r.z * iz)});
  // The depth follows from the position just set, so this has to stay after the branch: a distance
  // of 400 gives 2000.
  cam->dDepthOfView = 5 * dMaxAbsCompF(cam->xPositionF());
  frControl->ControlUpdateCamP();
  RefreshViewP();
}

void TfrLasGL3dView::ResetViewP() {
  const double xNow = Now();
  // A second call soon after the first also recentres the layers. The time is stored on each call,
  // so a quick third one does it again.
  if (xNow - xDtResetViewLast < 0.000011574) xListLasViewFile->FileCenterAllSetP(true);
  xDtResetViewLast = xNow;
  for (TKqSceneObject* x : {static_cast<TKqSceneObject*>(cubeCam), static_cast<TKqSceneObject*>(cubeData)}) {
    x->ResetRotationsP();
    x->PositionSetP({});
    x->ScaleSetP({1, 1, 1});
  }
  CamResetP();
}

void TfrLasGL3dView::CamResetOrSelectedP(bool fReset) {
  if (fReset)
    CamResetP();
  else
    CamToSelectedP();
}

void TfrLasGL3dView::ZoomP(int iDelta) {
  const double s = cam->dSceneScale;
  // A delta of 120, one notch of a usual wheel, changes the scale by 10 percent: 2 becomes 2.2
  // with 120 and 1.8 with -120. The step is relative to the present scale, so a notch in and a
  // notch out don't cancel exactly.
  cam->dSceneScale = s + s * 0.1 / 120 * iDelta;
  RefreshViewP();
}

void TfrLasGL3dView::AnimateP(bool fOn) {
  if (fOn == tmAnimate->isActive()) return;
  if (fOn)
    tmAnimate->start();
  else
    tmAnimate->stop();
}

void TfrLasGL3dView::RefreshViewP() {
  // Each call starts the 200 ms anew: requests at 0, 100 and 150 ms are drawn once, at 350 ms.
  // Where the picture must follow at once, as in a drag, the code calls Invalidate instead.
  tmRefresh->stop();
  tmRefresh->start();
}

// Silent while fViewStoreLoading is set, so that applying a stored view or SimpleShowP doesn't
// mark the project as changed. The view list is told before the host.
void TfrLasGL3dView::ProjChangedNotifyP() {
  if (fViewStoreLoading) return;
  if (xListViewStore) xListViewStore->HeldChangedP();
  xLasViewHostF().ProjChangedP(false);
}

// While the view list is held, as SimpleShowP starts it, changes of the layers aren't reported;
// without a list they are.
void TfrLasGL3dView::LayersChangedNotifyP() {
  if (!xListViewStore || !xListViewStore->Held()) ProjChangedNotifyP();
}

void TfrLasGL3dView::BoundingBoxP(bool fVisible) {
  if (CubeAllBorders->fEdgesDrawnF()) CubeAllBorders->EdgesDrawnSetP(false);
  xListLasViewFile->BoundingBoxAllP(fVisible);
  RefreshViewP();
}

void TfrLasGL3dView::InfoKeysP() {
  xLasViewHostF().InfoP(
      sTranslateF(QStringLiteral(
          "Tastenblock: Normal:↻ Ctrl:✥ Shift:Schrittweite | Maus: Links:↻ Rechts:✥ Shift-links:⇅ XY  Ctrl-links:⇅ Z")),
      ltInfo, 0);
}

// One text line per object, ended by a carriage return alone. cubeData is given by its absolute
// position, the others by their own; [M] and [S] mark layers with MultiSel and Selected.
QString TfrLasGL3dView::sLayoutToTextF() const {
  const QString cr = QStringLiteral("\r");
  QString s = QStringLiteral("Base=") + sPosF(cubeData->xAbsolutePositionF()) + cr;
  s += QStringLiteral("  AllBorder=") + sPosF(CubeAllBorders->xPositionF()) + cr;
  xListLasViewFile->IterateAllP([&](TLasViewFile* x) {
    s += QStringLiteral("  F[") + x->xFileData.sFn + QStringLiteral("]=") + sPosF(x->FileCenter()->xPositionF());
    if (x->MultiSel()) s += QStringLiteral("[M]");
    if (x->Selected()) s += QStringLiteral("[S]");
    s += cr + QStringLiteral("    border=") + sPosF(x->xBorderF()->xPositionF()) + cr;
  });
  s += QStringLiteral("  CamBase=") + sPosF(cubeCam->xPositionF()) + cr;
  s += QStringLiteral("  Camera=") + sPosF(cam->xPositionF()) + cr;
  return s;
}

// ---------------------------------------------------------------- files

bool TfrLasGL3dView::fFileSelectLoadF(const TFileData& xFd) {
  // Returns true only after LoadLazThisP was called. Rasters and vectors, mere selection, removal
  // and files of other types give false.
  const TLasExtType k = xFd.eExtTypeF();
  // Stands before the visibility test, so the layer list learns the wanted name even while this
  // view is hidden.
  if (!xFd.fRemoved && (k == letLas || k == letImg || k == letShp) &&
      ((xFd.fSelected && frProp->cbxFileSync->isChecked()) || xFd.fShowNow))
    xListLasViewFile->SetFnWanted(xFd.sFnFull);
  if (!fVisibleInParentsF(this)) return false;
  // A file that already has a layer gets no second one. It is removed, selected or, with
  // fForceReload, read again, and each of these paths returns from within this block.
  if (TLasViewFile* l = xListLasViewFile->xLvfByNameF(xFd.sFnFull)) {
    if (xFd.fRemoved) {
      delete l;
      return false;
    }
    if (fVisibleInParentsF(this) && xFd.fSelected && frProp->cbxFileSync->isChecked()) xListLasViewFile->SetLvfSelected(l);
    if (!xFd.fForceReload) return false;
    // The layer takes the new file data before the reload, so that the refresh finds them in
    // place.
    l->xFileData = xFd;
    if (k == letLas) {
      LoadLazThisP(xFd);
      return true;
    }
    if (k == letImg || k == letShp) l->DataRefreshP();
    return false;
  }
  if (!((xFd.fSelected && frProp->cbxFileSync->isChecked()) || xFd.fShowNow)) return false;
  if (k != letLas && k != letImg && k != letShp) return false;
  // The type test stands before this call, so a file that can't be shown leaves the present layers
  // alone.
  xListLasViewFile->LayersTrimP(0);
  if (k == letImg) {
    xListLasViewFile->RasterAddP(xFd);
    return false;
  }
  if (k == letShp) {
    xListLasViewFile->VectorAddP(xFd);
    return false;
  }
  LoadLazThisP(xFd);
  return true;
}

// Sync on: the layer panel's own dark colours with light texts; off: dark texts on salmon.
// A style sheet: the layer panel's dock panel styles its content by one, which overrides
// the palettes of the widgets inside.
void TfrLasGL3dView::SyncLookP() {
  const bool fSync = frProp->cbxFileSync->isChecked();
  const QColor b = fSync ? frProp->palette().color(QPalette::Window) : QColor(250, 128, 114);
  const QColor t = fSync ? frProp->palette().color(QPalette::WindowText) : QColor(Qt::black);
  // The rules go by the object name, so pnlSync must keep it; the other rows of the layer panel
  // aren't touched by these colours.
  frProp->pnlSync->setStyleSheet(
      QStringLiteral("#pnlSync { background: %1; } #pnlSync QLabel, #pnlSync QCheckBox { color: %2; }")
          .arg(b.name(), t.name()));
}

void TfrLasGL3dView::SyncChangedP() {
  const bool fSync = frProp->cbxFileSync->isChecked();
  SyncLookP();
  xNoti3dView->NotifyP(T3dViewChange(vcsFileSync, fSync, xListLasViewFile->xFdSelectedF()));
  ProjChangedNotifyP();
}

// Enters the simple mode: single file, sync on, no cut. The view list is put on hold before the
// first change, and ExpertShowP ends that hold.
void TfrLasGL3dView::SimpleShowP() {
  if (!frProp || !frControl) return;  // the panels not made yet: nothing shown to change
  fSimpleShown = true;
  if (xListViewStore) xListViewStore->HoldP();
  // With the flag set, ProjChangedNotifyP returns at once and the changes below don't count as the
  // user's; the old value comes back on leaving. The listeners of xNoti3dView still hear of the
  // sync change.
  const QScopedValueRollback<bool> xQuiet(fViewStoreLoading, true);
  frProp->cbxMultipleFiles->setChecked(false);
  if (xListLasViewFile->Multiple()) xListLasViewFile->SetMultiple(false);
  if (!frProp->cbxFileSync->isChecked()) {
    frProp->cbxFileSync->setChecked(true);
    SyncChangedP();
  }
  // the cut's buttons are the expert's: a mode without them shows no cut it cannot end
  if (!frControl->acCutOff->isChecked()) frControl->acCutOff->trigger();
}

void TfrLasGL3dView::ExpertShowP() {
  fSimpleShown = false;
  if (xListViewStore) xListViewStore->HoldEndP();
}

// Drops what belonged to the layer selected before: the hand-set size of the near-point group, the
// pick radius, and the last coordinate, which Ctrl+C would otherwise still copy.
void TfrLasGL3dView::LvfSelectedChangedP() {
  fPointsNearSizeAuto = true;
  sVecRealCoordLast.clear();
  if (TLasViewFile* x = xListLasViewFile->LvfSelected()) {
    frProp->ColorToGuiP(x, true);
    CutPrepareP(false);
    dPickInfoRadius = 0;
    xPickInfoRadius = {};
    frControl->ControlUpdateCamP();
  } else {
    frControl->PosInfoPntUnassignP();
  }
  RefreshViewP();
}

// ---------------------------------------------------------------- input

bool TfrLasGL3dView::fKeypadToNavKeyF(int& iKey, Qt::KeyboardModifiers eShift) {
  // With NumLock on the keypad sends digits marked as keypad keys.
  if (!(eShift & Qt::KeypadModifier)) return false;
  // A key pressed with Shift or Alt stays a digit; Ctrl is let through because viewKeyDown moves
  // the data with it.
  const Qt::KeyboardModifiers e = eShift & ~Qt::KeypadModifier;
  if (e != Qt::NoModifier && e != Qt::ControlModifier) return false;
  // 5 is left out on purpose: viewKeyDown tests for it as the reset key. A 4 becomes Key_Left,
  // while the caller's modifiers keep the keypad mark.
  static const QMap<int, int> xMap = {{Qt::Key_0, Qt::Key_Insert}, {Qt::Key_1, Qt::Key_End},     {Qt::Key_2, Qt::Key_Down},
                                      {Qt::Key_3, Qt::Key_PageDown}, {Qt::Key_4, Qt::Key_Left},   {Qt::Key_6, Qt::Key_Right},
                                      {Qt::Key_7, Qt::Key_Home},     {Qt::Key_8, Qt::Key_Up},     {Qt::Key_9, Qt::Key_PageUp},
                                      {Qt::Key_Period, Qt::Key_Delete}};
  const auto it = xMap.find(iKey);
  if (it == xMap.end()) return false;
  iKey = it.value();
  return true;
}

// A snapshot of 18 numbers, three of the camera's settings and five vectors, or 21 with a selected
// layer. A movement that should count as a project change must show up in here.
std::vector<double> TfrLasGL3dView::adCamStateF() const {
  std::vector<double> a = {cam->dSceneScale, cam->dFocalLength, cam->dDepthOfView};
  for (const TKqVec3d& v : {cam->xPositionF(), cubeData->xPositionF(), cubeData->xScaleF(), cubeData->xDirectionF(),
                            cubeData->xUpF()})
    a.insert(a.end(), {v.x, v.y, v.z});
  // The layer's centre belongs to it because dragging with Shift or Ctrl moves that centre instead
  // of the camera.
  if (const TLasViewFile* x = xListLasViewFile->LvfSelected()) {
    const TKqVec3d v = x->FileCenter()->xPositionF();
    a.insert(a.end(), {v.x, v.y, v.z});
  }
  return a;
}

void TfrLasGL3dView::CamGestureEndP(const std::vector<double>& adBefore) {
  // Compared exactly, so a gesture that ends where it began reports nothing.
  if (adCamStateF() != adBefore) ProjChangedNotifyP();
}

void TfrLasGL3dView::viewKeyDown(int iKey, Qt::KeyboardModifiers eShift) {
  const std::vector<double> adBefore = adCamStateF();
  SafeP([&] {
    // Only marks the control panel as out of date; viewAfterRender updates it once the new state
    // has been drawn.
    fControlUpdateCam = true;
    fKeypadToNavKeyF(iKey, eShift);
    const bool fKeypad = eShift & Qt::KeypadModifier;
    const Qt::KeyboardModifiers e = eShift & ~Qt::KeypadModifier;
    const bool fCtrl = e & Qt::ControlModifier, fShift = e & Qt::ShiftModifier;
    if (fCtrl) {
      // With Ctrl the arrows shift the data, in fine steps of 3 if Shift is held too.
      const double t = fShift ? 3 : 30;
      switch (iKey) {
        case Qt::Key_Left:
          cubeData->MoveP({-t, 0, 0});
          break;
        case Qt::Key_Right:
          cubeData->MoveP({t, 0, 0});
          break;
        case Qt::Key_Up:
          cubeData->MoveP({0, t, 0});
          break;
        case Qt::Key_Down:
          cubeData->MoveP({0, -t, 0});
          break;
        case Qt::Key_C:
          CoordToClipboardP();
          break;
      }
    } else {
      // Without Ctrl the arrows lead the camera round its target, in steps of 15 or, with Shift,
      // 5.
      const double a = fShift ? 5 : 15;
      switch (iKey) {
        case Qt::Key_Left:
          cam->MoveAroundTargetP(0, a);
          break;
        case Qt::Key_Right:
          cam->MoveAroundTargetP(0, -a);
          break;
        case Qt::Key_Up:
          cam->MoveAroundTargetP(a, 0);
          break;
        case Qt::Key_Down:
          cam->MoveAroundTargetP(-a, 0);
          break;
        case Qt::Key_Home:
          ResetViewToP(1);
          break;
        // Caught without effect, so that these navigation keys don't go on to the layer panel as
        // the default branch would send them.
        case Qt::Key_PageUp:
        case Qt::Key_End:
        case Qt::Key_PageDown:
          break;
        default:
          frProp->rbtColorModeKeyPress(iKey);
      }
    }
    // Runs in addition to the switch above: a plain Q, A or S has already been offered to the
    // layer panel when it gets here.
    if (frControl->cbxPickInfo->isChecked()) {
      if (e == Qt::NoModifier && iKey == Qt::Key_Q) PickRadiusStepP(true);
      if (e == Qt::NoModifier && iKey == Qt::Key_A) PickRadiusStepP(false);
      if (iKey == Qt::Key_S && (e == Qt::NoModifier || e == Qt::ShiftModifier)) NearPointStepP(e == Qt::ShiftModifier);
      // The Qt codes of letter keys equal their capital letters, so the key can be turned into a
      // character directly.
      if (e == Qt::NoModifier && (iKey == Qt::Key_X || iKey == Qt::Key_Y || iKey == Qt::Key_Z || iKey == Qt::Key_V))
        MeasureDirKeyP(eVectorPartOfCharF(QChar(iKey)));
    }
    // Key_Clear is the keypad's 5 with NumLock off.
    if ((fKeypad && iKey == Qt::Key_5) || iKey == Qt::Key_Clear) {
      ResetViewP();
    } else if (fKeypad && iKey == Qt::Key_Slash) {
      // Goes on to the next standard view, judged by the axis on which the camera is farthest out:
      // from X to the front, from there to the top, from there back to X. At (0, -400, 0) Y leads,
      // so the view from above follows. A tie for the largest value gives the X view.
      const TKqVec3d p = cam->xPositionF();
      const double x = std::abs(p.x), y = std::abs(p.y), z = std::abs(p.z);
      ResetViewToP(x > y && x > z ? 1 : y > x && y > z ? 2 : 0);
    } else if (iKey == Qt::Key_Minus) {
      ZoomP(fShift ? -30 : -120);
    } else if (iKey == Qt::Key_Plus) {
      ZoomP(fShift ? 30 : 120);
    }
    RefreshViewP();
  });
  CamGestureEndP(adBefore);
}

double TfrLasGL3dView::dFocalScaleF() const {
  // With 4 pixels to a scene unit, one pixel of mouse travel is 0.25 units.
  return 1 / cam->dPixelsPerUnitF();
}

void TfrLasGL3dView::viewMouseDown(Qt::MouseButton eButton, Qt::KeyboardModifiers eShift, QPoint xPt) {
  fMouseDown = true;
  fControlUpdateCam = true;
  // Kept until viewMouseUp compares it, so a whole drag counts as one gesture. It is taken before
  // the press can change the selection.
  adCamMouseDown = adCamStateF();
  eMouseButtons = eButton;
  eShiftMouseDown = eShift;
  xPtMouseDown = xPtMouseLast = xPt;
  const Qt::KeyboardModifiers e = eShift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (eButton == Qt::LeftButton && e == Qt::NoModifier) {
    // Only a plain left press picks. If it hits the cut box while its size isn't locked, the
    // following drag belongs to the box; otherwise the hit goes to the layer list to select by.
    xPicked = view->xPickObjectF(xPt.x(), xPt.y());
    if (xPicked && xPicked == cxCut && !frControl->acRangeSelSizeLock->isChecked()) {
      SetCutIsSelected(true);
    } else {
      SetCutIsSelected(false);
      xListLasViewFile->SelectByPickP(xPicked);
    }
    GLSpherePickInfo->fVisible = false;
  }
}

void TfrLasGL3dView::viewMouseMove(Qt::MouseButtons eButtons, Qt::KeyboardModifiers eShift, QPoint xPt) {
  SafeP([&] {
    // Last minus present, so a move to the right gives a negative dx and a move up a positive dy.
    // From (100, 100) to (110, 95) they are -10 and 5; negating dx below gives 10 right and 5 up.
    const int dx = xPtMouseLast.x() - xPt.x(), dy = xPtMouseLast.y() - xPt.y();
    xPtMouseLast = xPt;
    if (dx == 0 && dy == 0) return;  // a step along one axis alone is motion too
    if (fMouseDown) {
      fControlUpdateCam = true;
      // One pixel of mouse moves the data one pixel: the ratio is the inverse of the pixels per scene unit.
      const double k = dFocalScaleF();
      const TKqVec3d v = view->xScreenDeltaToVectorF(-dx, dy, k);
      // Both directions of the mouse count for the height, at half weight each: dx = -10, dy = 5
      // and k = 0.25 give -0.625.
      const TKqVec3d vz{0, 0, (dx * k + dy * k) / 2};
      const Qt::KeyboardModifiers e = eShift & (Qt::ShiftModifier | Qt::ControlModifier);
      // A selected cut takes the drag before buttons and modifiers are looked at.
      if (fCutIsSelected && !frControl->acRangeSelSizeLock->isChecked()) {
        CutDragP(v);
      } else if (eButtons & Qt::LeftButton) {
        // With the left button, no modifier turns the camera, Shift or Ctrl moves the selected
        // layer alone, and both together turn the data.
        if (e == Qt::NoModifier) {
          cam->MoveAroundTargetP(dy, dx);
        } else if (e == Qt::ShiftModifier) {
          xListLasViewFile->GetLvfSelected()->FileCenter()->MoveP(v);
        } else if (e == Qt::ControlModifier) {
          xListLasViewFile->GetLvfSelected()->FileCenter()->MoveP(vz);
        } else {
          cam->RotateObjectP(cubeData, dy, dx, 0);
        }
      } else if (eButtons & Qt::RightButton) {
        // The right button moves cubeData and so the layers together, where the left one with
        // Shift moves a single layer.
        if (e == Qt::NoModifier)
          cubeData->MoveP(v);
        else if (e == Qt::ControlModifier)
          cubeData->MoveP(vz);
      }
      // Drawn directly: RefreshViewP would put the picture off for as long as the mouse keeps
      // moving.
      view->Invalidate();
    }
    // Also runs without a button held; the last argument tells the readout whether one is.
    MouseReadoutP(xPt, eShift, eButtons != Qt::NoButton);
  });
}

void TfrLasGL3dView::CoordToClipboardP() {
  if (!sVecRealCoordLast.isEmpty()) QApplication::clipboard()->setText(sVecRealCoordLast);
}

void TfrLasGL3dView::viewMouseUp(Qt::MouseButton eButton, QPoint xPt) {
  fMouseDown = false;
  CamGestureEndP(adCamMouseDown);  // a drag is one change, however long
  // One pixel of jitter per axis still makes a click: from (50, 50) to (51, 49) counts, to (52,
  // 50) is a drag. So turning or moving the scene opens no menu and measures nothing.
  const bool fClick = std::abs(xPt.x() - xPtMouseDown.x()) <= 1 && std::abs(xPt.y() - xPtMouseDown.y()) <= 1;
  if (fClick && eButton == Qt::RightButton) ppm->popup(view->mapToGlobal(xPt));
  if (fClick && eButton == Qt::LeftButton && !(eShiftMouseDown & Qt::ControlModifier)) MeasureClickP();
}

void TfrLasGL3dView::viewMouseWheel(Qt::KeyboardModifiers eShift, int iWheelDelta) {
  const std::vector<double> adBefore = adCamStateF();
  SafeP([&] {
    fControlUpdateCam = true;
    const Qt::KeyboardModifiers e = eShift & (Qt::ShiftModifier | Qt::ControlModifier);
    TLasViewFileLas* xLas = nullptr;
    // Ctrl and Shift have their own use only while point info is on, Shift only with a LAS layer
    // selected as well. In the other cases the wheel zooms.
    if (frControl->cbxPickInfo->isChecked() && e == Qt::ControlModifier) {
      PickRadiusStepP(iWheelDelta > 0);
    } else if (frControl->cbxPickInfo->isChecked() && e == Qt::ShiftModifier && xListLasViewFile->fLvfSelectedLasF(xLas)) {
      // The size set by hand holds until another layer is selected, when LvfSelectedChangedP makes
      // it automatic again. It stays between 4 and 40, so a further notch up at 40 changes
      // nothing.
      fPointsNearSizeAuto = false;
      iPointsNearSize = std::clamp(iPointsNearSize + (iWheelDelta > 0 ? 1 : -1), 4, 40);
      xLas->PointsNearShowP();
    } else {
      ZoomP(iWheelDelta);
    }
  });
  CamGestureEndP(adBefore);
}

void TfrLasGL3dView::viewAfterRender() {
  if (!xListLasViewFile->LvfSelected()) return;
  // Without a selected layer the flag stays set, and the update is made up for at the first render
  // that has one.
  if (fControlUpdateCam) {
    frControl->ControlUpdateCamP();
    fControlUpdateCam = false;
  }
  PickSphereSizeP();
}

void TfrLasGL3dView::acPanelShowAllExecute() {
  // Docks the viewer first if it floats, then shows the three panels.
  acViewAlignExecute();
  for (TKqDockPanel* x : {pnlMain, pnlProp, pnlControl}) x->SetPanelVisible(true);
}

void TfrLasGL3dView::acViewAlignExecute() {
  if (pnlMain->Floating()) pnlMain->setFloating(false);
  pnlMain->show();
}

bool TfrLasGL3dView::eventFilter(QObject* xObj, QEvent* e) {
  // Only watched, not consumed: the request goes on to the base class below.
  if (xObj == frProp && e->type() == QEvent::LayoutRequest) PropWidthFitP(frProp);
  if (xObj != view) return TfrKqAll::eventFilter(xObj, e);
  switch (e->type()) {
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(e);
      viewKeyDown(k->key(), k->modifiers());
      // True ends the event here, so neither the viewer nor its parents act on a key a second
      // time; mouse and wheel are treated alike.
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      FocusSafeP(view);
      viewMouseDown(m->button(), m->modifiers(), m->position().toPoint());
      return true;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      viewMouseMove(m->buttons(), m->modifiers(), m->position().toPoint());
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(e);
      viewMouseUp(m->button(), m->position().toPoint());
      return true;
    }
    case QEvent::Wheel: {
      auto* w = static_cast<QWheelEvent*>(e);
      // Qt counts 120 for a notch of a usual wheel, the unit by which ZoomP divides.
      viewMouseWheel(w->modifiers(), w->angleDelta().y());
      return true;
    }
    // Shows the hint on keys and mouse, but isn't consumed, so that the viewer still handles its
    // focus itself.
    case QEvent::FocusIn:
      InfoKeysP();
      break;
    default:
      break;
  }
  return TfrKqAll::eventFilter(xObj, e);
}
