// The 3D view's inspection tools: the mouse readout, the pick sphere and its
// search box, stepping through near points, the two measurement marks with
// their direction constraint, and the cut: the slab clip, the cut plane's
// size and the range box's selection colours and drag resize.
#include <QLineEdit>
#include <QListWidget>
#include <QScopedValueRollback>
#include <cmath>

#include "KqExceptions.h"
#include "KqFormat.h"
#include "KqSceneDirect.h"
#include "KqStrings.h"
#include "KqVclEditNumTbr.h"
#include "KqVclEditVector.h"
#include "LasFileLoad.h"
#include "LasGL3dControl.h"
#include "LasGL3dView.h"
#include "LasRecords.h"
#include "LasViewFileLas.h"

namespace {

// Search extent for an axis that is not limited: 2 to the 31st, one more than the largest int32_t.
constexpr double dUnbounded = 2147483648.0;

// The colour channels come as 0 to 255 and are scaled to 0 to 1; the alpha is passed on as it is,
// already in 0 to 1.
TKqColor4f xRgbF(int r, int g, int b, float a) {
  return {float(r) / 255.f, float(g) / 255.f, float(b) / 255.f, a};
}

}  // namespace

// ---------------------------------------------------------------- readout

void TfrLasGL3dView::MouseReadoutP(QPoint xPt, Qt::KeyboardModifiers eShift, bool fButtonDown) {
  // The point under the pointer in the data cube's coordinates.
  TKqVec3d w = cubeData->xAbsoluteToLocalF(view->xScreenToWorldF(xPt.x(), xPt.y()));
  if (frControl->pnlCutDetail->isVisibleTo(frControl)) {
    // On the cut slab's face: projected onto the plane, then out by half the width (the test plane: 1).
    const TKqVec3d p = GLPlaneCut->xPositionF(), d = GLPlaneCut->xDirectionF();
    const double s = GLPlaneCut->fVisible ? 1 : frControl->frCutWidth->ValueNum() / 2;
    // With p at the origin, d = (0, 0, 1) and a width of 4, w = (3, 5, 9) becomes (3, 5, 2). This
    // needs d to have unit length.
    const TKqVec3d q = w - p;
    w = q - d * q.dDotF(d) + d * s + p;
  }
  QString t = sFormatSafeF(QStringLiteral("(x%d/y%d)"), {xPt.x(), xPt.y()});
  // With Ctrl or a button held, xVecMouse and sVecRealCoordLast still follow the pointer, but the
  // sphere, the near points and the text field stay as they are.
  const bool fTrack = !(eShift & Qt::ControlModifier) && !fButtonDown;
  TLasViewFileLas* l = nullptr;
  if (xListLasViewFile->fLvfSelectedLasF(l)) {
    xVecMouse = l->xVecWorld2ThisF(w + cubeData->xPositionF());
    l->xClPointsNear = frControl->pnlCutDetail->isVisibleTo(frControl) ? xRgbF(255, 255, 0, 1) : xRgbF(255, 0, 0, 1);
    sVecRealCoordLast =
        sFormatXyzvScaleF(l->xVkdF().xHeader, {xVecMouse.x, xVecMouse.y, xVecMouse.z}, u'|', false);
    t += QStringLiteral("  R[") + sVecRealCoordLast + u']';
    if (fTrack) {
      GLSpherePickInfo->PositionSetP(cubeCam->xAbsoluteToLocalF(cubeData->xLocalToAbsoluteF(w)));
      // Not yet set for this layer (the extents alone may already be set: "Info" ticked before the
      // pointer came over the view leaves the unticked axes unbounded and the others at 0).
      if (dPickInfoRadius == 0) {
        // A scene scale of 0 counts as 1 to keep the division defined. With an X scale factor of
        // 0.01 and a scene scale of 0.5 the first radius is 0.04.
        const double s = cam->dSceneScale == 0 ? 1 : cam->dSceneScale;
        PickRadiusSetP(l->xVkdF().xHeader.x_scale_factor * 2 / s);
      }
      PickInfoUpdateP();
    }
  }
  t += QStringLiteral("  A") + sVectorDigitsF(w, u'|');
  if (fTrack) frControl->edInfoTop->setText(t);
}

// ---------------------------------------------------------------- picking

void TfrLasGL3dView::PickInfoUpdateP() {
  TLasViewFileLas* l = nullptr;
  const bool fLas = xListLasViewFile->fLvfSelectedLasF(l);
  if (fLas && frControl->cbxPickInfo->isChecked()) {
    GLSpherePickInfo->fVisible = true;
    // Must come before the search, which takes its extents from xPickInfoRadius.
    PickRadiusAxesSetP();
    frControl->xclPickInfo->clear();
    l->PointsNearGetP(xVecMouse, xPickInfoRadius);
  } else {
    GLSpherePickInfo->fVisible = false;
    // The near points and the measuring line are only hidden; the marks xMeas1 and xMeas2 keep
    // their state.
    if (fLas && l->xPointsNearF()) l->xPointsNearF()->fVisible = false;
    MeasureHideP();
  }
  RefreshViewP();
}

void TfrLasGL3dView::PickRadiusAxesSetP() {
  const bool fCut = frControl->pnlCutDetail->isVisibleTo(frControl);
  const QCheckBox* axBox[3] = {frControl->cbxPickX, frControl->cbxPickY, frControl->cbxPickZ};
  // While the cut panel shows, all three axes are limited whatever the boxes say. Otherwise an
  // unticked axis is unbounded: with only X and Y ticked, the search takes in a column along Z.
  for (int i = 0; i < 3; ++i) xPickInfoRadius[i] = fCut || axBox[i]->isChecked() ? dPickInfoRadius : dUnbounded;
}

void TfrLasGL3dView::PickRadiusSetP(double dValue) {
  TLasViewFileLas* l = xListLasViewFile->GetLvfSelectedLas();
  if (dValue == dPickInfoRadius) return;
  // Stored before the two calls below, since both the sphere size and the search extents are
  // derived from it.
  dPickInfoRadius = dValue;
  frControl->lbInfoRadius->setText(sFormatXDF(l->xVkdF().xHeader, dValue, 3));
  PickSphereSizeP();
  PickInfoUpdateP();
}

void TfrLasGL3dView::PickRadiusStepP(bool fGrow) {
  const TLasViewFileLas* l = xListLasViewFile->GetLvfSelectedLas();
  const double dScale = l->xVkdF().xHeader.x_scale_factor;
  double r = dPickInfoRadius;
  if (fGrow) {
    // Grows by 5 % a step and stops at the first value of 100 or more: 99 becomes 103.95 and then
    // stays, and PickRadiusSetP ignores the unchanged value.
    if (r < 100) r *= 1.05;
  } else {
    // Shrinks by 5 % a step down to a tenth of the X scale factor, then jumps back up to the whole
    // factor. With a factor of 0.01, a radius of 0.001 or less becomes 0.01.
    r = r > dScale / 10 ? r * 0.95 : dScale;
  }
  PickRadiusSetP(r);
}

void TfrLasGL3dView::PickSphereSizeP() {
  const double s = cam->dSceneScale == 0 ? 1 : cam->dSceneScale;
  // The drawn sphere has a lower bound of 0.1 divided by the scene scale, so it can be larger than
  // the radius searched. At a scale of 0.5 the bound is 0.2.
  const double r = std::max(0.1 / s, dPickInfoRadius);
  if (GLSpherePickInfo->dRadiusF() != r) GLSpherePickInfo->RadiusSetP(r);
}

void TfrLasGL3dView::NearPointStepP(bool fPrev) {
  TLasViewFileLas* l = nullptr;
  if (!xListLasViewFile->fLvfSelectedLasF(l)) return;
  const int n = int(l->LpaNear().iCountF());
  if (n == 0) return;
  // Adding n keeps the argument from going negative when stepping back from point 0: with n = 5 it
  // is 4. Stepping on from point 4 passes 10, beyond the end, so the row below is read back from
  // the layer, not computed here.
  l->LpaNearActiveSetP(n + l->iLpaNearActive + (fPrev ? -1 : 1));
  frControl->xclPickInfo->setCurrentRow(l->iLpaNearActive);
  MeasureUpdateP();
}

void TfrLasGL3dView::PickInfoCurrentDoP(int iIdx,
                                        const std::function<void(TLasViewFileLas*, const TLasPnt&)>& proc) {
  TLasViewFileLas* l = nullptr;
  // Without a selected LAS layer, or with an index out of range, proc is simply not called.
  if (!xListLasViewFile->fLvfSelectedLasF(l) || iIdx < 0 || iIdx >= l->LpaNear().iCountF()) return;
  proc(l, l->LpaNear()[iIdx]);
}

// ---------------------------------------------------------------- measuring

void TfrLasGL3dView::PickHintShowP(const QString& sHintIn) {
  QString s = sHintIn;
  // An empty hint asks for the default text: the constrained axis if one is set, otherwise the tip
  // about stepping through the points.
  if (s.isEmpty()) {
    static const char* asAxis[4] = {"X", "Y", "Z", "W"};
    int iAxis = -1;
    for (int i = 0; i < 4; ++i)
      if (xMeasDir[size_t(i)] != 0) iAxis = i;
    s = iAxis >= 0 ? sTranslateF(QStringLiteral("Eingeschränkt")) + QStringLiteral(": ") + QLatin1String(asAxis[iAxis])
                   : sTranslateF(QStringLiteral("\"s\" um Auswahlpunkte zu iterieren"));
  }
  // The second mark's tick is put in front first, so that with both marks set the text starts with
  // 1 and then 2.
  if (xMeas2.fActive) s = QStringLiteral("2✔ ") + s;
  if (xMeas1.fActive) s = QStringLiteral("1✔ ") + s;
  TLasViewFileLas* l = nullptr;
  if (xListLasViewFile->fLvfSelectedLasF(l)) {
    const int64_t n = l->LpaNear().iCountF();
    if (n >= 1)
      s += QStringLiteral(" (") + QString::number(n) + (n >= 100 ? QStringLiteral("++") : QString()) + u' ' +
           sTranslateF(QStringLiteral("Gewählt")) + u')';
  }
  frControl->lbPickInfoHint->setText(s);
  frControl->lbPickInfoHint->show();
}

void TfrLasGL3dView::MeasureClickP() {
  TLasViewFileLas* l = nullptr;
  if (!xListLasViewFile->fLvfSelectedLasF(l) || !frControl->cbxPickInfo->isChecked()) return;
  if (l->LpaNear().iCountF() == 0 || l->iLpaNearActive < 0) return;
  const TLasPnt& p = l->LpaNear()[l->iLpaNearActive];
  // A mark holds its own copy of the point, so it outlasts the next search. A direction constraint
  // set earlier also carries over to a new first mark.
  if (!xMeas1.fActive || xMeas2.fActive) {
    xMeas1 = {true, p};
    xMeas2 = {};
  } else {
    xMeas2 = {true, p};
  }
  PickHintShowP({});
  MeasureUpdateP();
}

void TfrLasGL3dView::MeasureDirKeyP(TVectorPart e) {
  // A direction can be changed only between the first and the second mark. The test against vpW
  // also keeps the index into the four-element xMeasDir in range.
  if (e > vpW || !frControl->cbxPickInfo->isChecked() || !xMeas1.fActive || xMeas2.fActive) return;
  float& c = xMeasDir[e];
  // Another key moves the constraint and the same key lifts it, so at most one component is ever
  // 1; MeasureUpdateP and the hint rely on that.
  if (c != 1) {
    xMeasDir = {0, 0, 0, 0};
    c = 1;
  } else {
    c = 0;
  }
  PickHintShowP({});
  MeasureUpdateP();
}

void TfrLasGL3dView::MeasureUpdateP() {
  TLasViewFileLas* l = nullptr;
  if (!xListLasViewFile->fLvfSelectedLasF(l) || !xMeas1.fActive) return;
  // The line node is made on first use and then reused; its two end points are replaced on each
  // update.
  if (!xMeasLines) {
    xMeasLines = new TKqLines(cubeData);
    xMeasLines->sName = QStringLiteral("xMeasLines");
    xMeasLines->fAntialiased = true;
    xMeasLines->xLineColor = {1, 0, 0, 1};
    xMeasLines->dLineWidth = 3;
    xMeasLines->fPickable = false;
  }
  xMeasLines->NodesClearP();
  xMeasLines->NodeAddP(l->xPntToSceneF(xMeas1.xPnt));
  TLasPnt p;
  // Until the second mark is set, the line ends at the active near point, so it follows the
  // pointer and the stepping.
  if (xMeas2.fActive) {
    p = xMeas2.xPnt;
  } else if (l->iLpaNearActive >= 0 && l->iLpaNearActive < l->LpaNear().iCountF()) {
    p = l->LpaNear()[l->iLpaNearActive];
    if (frControl->xclPickInfo->count() > l->iLpaNearActive) frControl->xclPickInfo->setCurrentRow(l->iLpaNearActive);
  } else {
    MeasureHideP();
    return;
  }
  const TLasPnt& a = xMeas1.xPnt;
  // The constraint changes only the copy p, never the stored mark. For X, a first mark at (10, 20,
  // 30) and an end at (14, 25, 30) give (14, 20, 30), a raw length of 4.
  if (xMeasDir[vpX] != 0) {
    p.Y = a.Y, p.Z = a.Z;
  } else if (xMeasDir[vpY] != 0) {
    p.X = a.X, p.Z = a.Z;
  } else if (xMeasDir[vpZ] != 0) {
    p.X = a.X, p.Y = a.Y;
  } else if (xMeasDir[vpW] != 0) {
    const TKqVec3d d = GLPlaneCut->xDirectionF(), u = GLPlaneCut->xUpF();
    const TKqVec3d xDelta{double(p.X) - a.X, double(p.Y) - a.Y, double(p.Z) - a.Z};
    const TKqVec3d r = TKqVec3d(a.X, a.Y, a.Z) + d * u.dDotF(xDelta);
    p.X = int32_t(std::lround(r.x)), p.Y = int32_t(std::lround(r.y)), p.Z = int32_t(std::lround(r.z));
  }
  xMeasLines->NodeAddP(l->xPntToSceneF(p));
  xMeasLines->fVisible = true;
  // The distance in real units: each axis' raw difference times its scale factor.
  const Tvennik_header& h = l->xVkdF().xHeader;
  // Converting to double before subtracting avoids integer overflow between far apart points. Raw
  // differences of 300 in X and 400 in Y with factors of 0.01 give 3 and 4, a distance of 5.
  const double dx = (double(p.X) - a.X) * h.x_scale_factor, dy = (double(p.Y) - a.Y) * h.y_scale_factor,
               dz = (double(p.Z) - a.Z) * h.z_scale_factor;
  const double dDist = std::sqrt(dx * dx + dy * dy + dz * dz);
  frControl->edInfoDist->setText(sFormatXDF(h, dDist, 0));
  // The threshold grows as the scene scale shrinks: at 0.5 the tip appears above 200. The lower
  // bound of 1e-10 prevents a division by zero.
  if (dDist > 100 / std::max(1e-10, cam->dSceneScale))
    PickHintShowP(sTranslateF(QStringLiteral("x,y,z um Richtung einzuschränken")));
  RefreshViewP();
}

void TfrLasGL3dView::MeasureHideP() {
  // The node is null until a first measurement. The marks stay set, so the next MeasureUpdateP
  // brings the line back.
  if (xMeasLines) xMeasLines->fVisible = false;
  frControl->edInfoDist->clear();
}

// ---------------------------------------------------------------- cut

void TfrLasGL3dView::CutPrepareP(bool fReset) {
  if (fReset) {
    // Flags the panel as being updated while the angles are zeroed; the earlier value returns at
    // the end of the block.
    const QScopedValueRollback xGuard(frControl->fInUpd, true);
    frControl->frCutTurnAngle->SetValueNum(0);
    frControl->frCutPitchAngle->SetValueNum(0);
    GLPlaneCut->TurnAngleSetP(0);
    GLPlaneCut->PitchAngleSetP(0);
  }
  TLasViewFileLas* l = nullptr;
  const TVectorPart e = frControl->eCutDirectionF();
  // In these cases the plane keeps the size it had.
  if (!xListLasViewFile->fLvfSelectedLasF(l) || !fScaleValidF(l->xVkdF().xHeader) || e == vpW) return;
  const TKqVec3d r = l->xRangeF();
  const double k = 1.4;
  // The plane spans the two axes across the cut direction. A range of (100, 50, 20) cut along X
  // gives 70 by 28.
  if (e == vpX)
    GLPlaneCut->SizeSetP(r.y * k, r.z * k);
  else if (e == vpY)
    GLPlaneCut->SizeSetP(r.x * k, r.z * k);
  else
    GLPlaneCut->SizeSetP(r.y * k, r.x * k);
}

void TfrLasGL3dView::CutRenderP(TKqRenderContext& xCtx) {
  // Plane and clipping are reset on each call, so nothing of the previous cut remains when the cut
  // is off.
  GLPlaneCut->fVisible = false;
  xCtx.ClipPlanesOffP();
  if (frControl->acCutOff->isChecked()) return;
  GLPlaneCut->PositionSetP({});
  GLPlaneCut->TurnAngleSetP(frControl->frCutTurnAngle->ValueNum());
  GLPlaneCut->PitchAngleSetP(frControl->frCutPitchAngle->ValueNum());
  // The test plane is shown in place of the cut: returning here leaves clipping off, so the whole
  // cloud stays visible.
  if (frControl->cbxCutTestPlane->isChecked()) {
    GLPlaneCut->IndexSetP(99);  // drawn last
    GLPlaneCut->fVisible = true;
    return;
  }
  const TKqVec3d d = GLPlaneCut->xDirectionF();
  double w = frControl->frCutWidth->ValueNum();
  // A width of 0 becomes a very thin slab on the positive side.
  if (w == 0) w = 1e-6;
  // Kept: d·p + e1 ≥ 0 and −d·p + e2 ≥ 0, a slab |w| thick on the side w's sign picks.
  xCtx.ClipPlaneSetP(0, {d.x, d.y, d.z, w < 0 ? -w : 0});
  // Measured along d from the plane, a width of 4 keeps 0 to 4 and a width of -4 keeps -4 to 0.
  xCtx.ClipPlaneSetP(1, {-d.x, -d.y, -d.z, w > 0 ? w : 0});
}

void TfrLasGL3dView::SetCutIsSelected(bool f) {
  if (f == fCutIsSelected) return;
  fCutIsSelected = f;
  LogP(sFormatSafeF(QStringLiteral("3d view cut selected [%s]"), {QString(QChar(f ? u'1' : u'0'))}), ltDebug);
  // Selection shows only in the opacity; the front and back colours are the same in both states.
  const float a = f ? 0.7f : 0.5f;
  TKqMaterial& m = cxCut->xMaterial;
  m.xFront.xAmbient = m.xFront.xDiffuse = xRgbF(244, 164, 96, a);
  m.xBack.xAmbient = m.xBack.xDiffuse = xRgbF(210, 105, 30, a);
  RefreshViewP();
}

void TfrLasGL3dView::SetCutSize(const TKqVec3d& v) {
  TKqVec3d s = cxCut->xSizeF();
  for (int i = 0; i < 3; ++i)
    if (s[i] != v[i]) s[i] = v[i];
  // The box is resized only on a real change, while the repaint is requested in either case.
  if (s != cxCut->xSizeF()) cxCut->SizeSetP(s);
  RefreshViewP();
}

void TfrLasGL3dView::CutDragP(const TKqVec3d& v) {
  const TAffineVector& a = frControl->frEditRangeSelDim->ValueCoordinates();
  // A drag changes X and Y only: a size of (10, 20, 5) dragged by (2, -3, 7) becomes (12, 17, 5).
  const TKqVec3d xDim{a[0] + v.x, a[1] + v.y, a[2]};
  SetCutSize(xDim);
  // Written back because the next drag step starts from this field; without it, successive steps
  // would not add up.
  frControl->frEditRangeSelDim->SetValueCoordinates({float(xDim.x), float(xDim.y), float(xDim.z)});
}
