/*
 * Turns the records of a shapefile into scene objects under the layer's file centre. Construction
 * and refresh take the same path: xReadF fills a new reader, FileCenterSetP places the layer,
 * DrawShpP builds the objects and ReadStateShowP settles the status line. Drawing, ranges and
 * bounds read from the reader in xShp, so it must be set before any of them is called. A change in
 * the property panel skips the reading and only redraws with the new look.
 */
#include "LasViewFileShp.h"

#include <QCheckBox>
#include <QPainter>
#include <QRadioButton>
#include <algorithm>

#include "KqRes.h"
#include "KqStrings.h"
#include "KqVclEditNumTbr.h"
#include "KqEditColor.h"
#include "LasGL3dProp.h"
#include "LasGL3dView.h"
#include "LasSceneVector.h"
#include "LasViewHost.h"

namespace {

TKqColor4f xColor4fOfF(TColor32 c) {
  // Alpha is the top byte, then red, green and blue: 0xFFFF0000 gives {1, 0, 0, 1}, opaque red.
  return {((c >> 16) & 0xFF) / 255.f, ((c >> 8) & 0xFF) / 255.f, (c & 0xFF) / 255.f, ((c >> 24) & 0xFF) / 255.f};
}

void SurfaceColorSetP(TKqSceneObject* x, TColor32 c) {
  const TKqColor4f f = xColor4fOfF(c);
  x->xMaterial.xFront.xAmbient = x->xMaterial.xFront.xDiffuse = f;
  x->xMaterial.xBack.xAmbient = x->xMaterial.xBack.xDiffuse = f;
  x->xMaterial.fFaceCulling = false;  // seen from above and below, whatever the ring's orientation
}

}  // namespace

TLasViewFileShp::TLasViewFileShp(TfrLasGL3dView* xView, const TFileData& xFd) : TLasViewFile(xView, xFd) {
  eLasViewFileType = lvftShp;
  xVecDecimals = {1, 1, 1};
  fMultiSel = true;
  fMark = true;
  LvfLogP(QStringLiteral("shp create"), ltDebug);
  xShp = xReadF();  // a refused file ends here, before anything is built
  SceneObjectsMakeP();
  FileCenterSetP(false);
  DrawShpP();
  xView->frProp->FileSetP(this);
  ReadStateShowP();
}

TLasViewFileShp::~TLasViewFileShp() = default;

std::unique_ptr<TLasShp> TLasViewFileShp::xReadF() const {
  auto x = std::make_unique<TLasShp>();
  // Captured by value below, so the notice, which belongs to the reader, needs no pointer to the
  // layer.
  const QString sInfo = sInfoF();
  x->xNotiShp->AddP(TKqNotifier<TLasShpNotify>::xProcF([sInfo](const TLasShpNotify& n) {
    if (n.xLso)
      xLasViewHostF().InfoP(sInfo + QStringLiteral(". ") + sTranslateF(QStringLiteral("Bitte warten.")) +
                                QStringLiteral(".. ") + n.xLso->sDebugTextF(false),
                            ltInfo, 2);
  }));
  x->ReadFromFileP(xFileData.sFnFull, false);
  return x;
}

void TLasViewFileShp::DataRefreshP() {
  TLasViewFile::DataRefreshP();
  try {
    // The assignment happens only after a complete read; when xReadF throws, xShp still holds the
    // reader that the drawing on screen came from.
    xShp = xReadF();
  } catch (const std::exception& e) {
    xLasViewHostF().InfoP(sInfoF() + QStringLiteral(": ") + QString::fromUtf8(e.what()), ltError, 20);
    LogExceptionP(QStringLiteral("3d shape load"), ltError);
    return;
  }
  FileCenterSetP(false);
  DrawShpP();
  ReadStateShowP();
}

// The reading's "please wait" goes; a damaged file, shown with the records
// that could be read, is named in its place.
void TLasViewFileShp::ReadStateShowP() const {
  if (xShp->sDamage.isEmpty()) {
    xLasViewHostF().InfoP(QString(), ltInfo, 0);
    return;
  }
  xLasViewHostF().InfoP(sFormatSafeF(sTranslateF(QStringLiteral("Datei [%s] ist beschädigt: %s")),
                                     {xFileData.sFn, xShp->sDamage}),
                        ltError, 20);
}

void TLasViewFileShp::DrawShpP() {
  xFileCenter->ChildrenDeleteP();
  // The border was one of the children just deleted, so its pointer must not outlive them.
  xBorder = nullptr;
  const TKqVec3d xMin = xDataMinF(), xRange = xRangeF();
  // Vertices are drawn relative to the middle of the bounding box: x from 500000 to 500200 gives
  // cx = 500100 and drawn values from -100 to 100.
  const double cx = xMin.x + xRange.x / 2, cy = xMin.y + xRange.y / 2;
  const int64_t iLimit = std::max<int64_t>(1, int64_t(xLasViewHostF().iShpLimitCntF()) * 1000);
  const int64_t iRecords = int64_t(xShp->xListLso.size());
  // Whole-number step: 25000 records with a limit of 10000 give 2, so 12500 are drawn; 19999 give
  // 1, so all are.
  const int64_t f = std::max<int64_t>(1, iRecords / iLimit);
  const double dOffsZ = xShp->xLasShpHdr.dOffsZF();
  for (int64_t r = 0; r < iRecords; r += f) {
    const TShpDataPoly& g = xShp->xListLso[size_t(r)]->xShpDataPoly;
    const int64_t n = int64_t(g.axPoints.size());
    if (n == 0) continue;
    // Heights are used only when there is one for each vertex, since they are read with the
    // vertex's index.
    const bool fZ = !fFlat && g.xZ.iLenF() == n;
    for (size_t p = 0; p < g.axParts.size(); ++p) {
      const int64_t iStart = std::clamp<int64_t>(g.axParts[p], 0, n);
      // A part ends just before the next one starts, the last at the final vertex: starts 0 and 5
      // with 12 vertices give 0 to 4 and 5 to 11. Clamping keeps damaged starts inside axPoints.
      const int64_t iEnd = p + 1 < g.axParts.size() ? std::clamp<int64_t>(g.axParts[p + 1], 0, n) - 1 : n - 1;
      // Skipping empty or reversed parts also guarantees axV at least one vertex, which the wall
      // case reads unasked.
      if (iEnd < iStart) continue;
      const int64_t t = std::max<int64_t>(1, (iEnd - iStart) / iLimit);
      std::vector<TKqVec3d> axV;
      axV.reserve(size_t((iEnd - iStart) / t + 1));
      for (int64_t j = iStart; j <= iEnd; j += t) {
        const TShpDataPoint& q = g.axPoints[size_t(j)];
        axV.push_back({q.dX - cx, q.dY - cy, fZ ? g.xZ.aValue[size_t(j)] - dOffsZ : 0});
      }
      switch (eLasShpDraw) {
        case lsdLine: {
          auto* x = new TKqLines(xFileCenter);
          x->fPickable = false;
          x->dLineWidth = iShpSize;
          x->xLineColor = xColor4fOfF(xColor32);
          for (const TKqVec3d& v : axV) x->NodeAddP(v);
          break;
        }
        case lsdArea: {
          auto* x = new TKqPolygon(xFileCenter);
          x->fPickable = false;
          SurfaceColorSetP(x, xColor32);
          for (const TKqVec3d& v : axV) x->NodeAddP(v);
          break;
        }
        case lsdWall: {
          // One upright plane per segment along the ground; a segment without length has no facing.
          TKqVec3d a{axV[0].x, axV[0].y, 0};
          for (size_t i = 1; i < axV.size(); ++i) {
            const TKqVec3d b{axV[i].x, axV[i].y, 0};
            const double d = (b - a).dLengthF();
            if (d == 0) continue;
            auto* x = new TKqPlane(xFileCenter);
            x->fPickable = false;
            SurfaceColorSetP(x, xColor32);
            x->PositionSetP(xVectorMidF(a, b));
            // Crossing with the vertical gives a horizontal facing at right angles to the segment:
            // (10, 0, 0) becomes (0, -1, 0).
            x->DirectionSetP((b - a).xCrossF({0, 0, 100}).xNormalF());
            x->UpSetP({0, 0, 1});
            x->SizeSetP(d, iShpSize);
            a = b;
          }
          break;
        }
      }
    }
  }
  xBorder = new TKqDummyCube(xFileCenter);
  xBorder->sName = QStringLiteral("Border");
  xBorder->EdgeColorSetP(fSelected ? TKqColor4f{230 / 255.f, 230 / 255.f, 250 / 255.f, 1} : TKqColor4f{0.5f, 0.5f, 0.5f, 1});
  xBorder->EdgesDrawnSetP(fBoundingBoxWantedF());
  xBorder->fPickable = true;
  // The centre is the origin, matching the vertices, whose x and y were shifted by the middle of
  // the box.
  xBorder->PositionSetP(xCenterF());
  DummySizeSetP(xBorder, xRangeF());
  xView->RefreshViewP();
}

void TLasViewFileShp::PropApplyP() {
  const TfrLasGL3dProp* p = xView->frProp;
  iShpSize = p->frKqEditNumShpSize->ValueInt();
  xColor32 = p->frKqEditColorShp->ValueColor32();
  // With none of the three buttons checked the former drawing kind stays, and the layer is still
  // redrawn with the other settings.
  if (p->rbtShpLine->isChecked())
    eLasShpDraw = lsdLine;
  else if (p->rbtShpArea->isChecked())
    eLasShpDraw = lsdArea;
  else if (p->rbtShpWall->isChecked())
    eLasShpDraw = lsdWall;
  else
    LvfLogP(QStringLiteral("invalid shp drw"), ltWarning);
  fFlat = p->cbxShpFlat->isChecked();
  DrawShpP();
}

TKqVec3d TLasViewFileShp::xRangeF() const {
  const TShpHdr& h = xShp->xLasShpHdr;
  return {h.dRangeXF(), h.dRangeYF(), h.dRangeZF()};
}

TKqVec3d TLasViewFileShp::xOffsetF() const {
  const TShpHdr& h = xShp->xLasShpHdr;
  return {h.dOffsXF(), h.dOffsYF(), h.dOffsZF()};
}

TKqVec3d TLasViewFileShp::xDataMinF() const {
  const TShpHdr& h = xShp->xLasShpHdr;
  return {h.aBbX[0], h.aBbY[0], h.aBbZ[0]};
}

TKqVec3d TLasViewFileShp::xDataMaxF() const {
  const TShpHdr& h = xShp->xLasShpHdr;
  return {h.aBbX[1], h.aBbY[1], h.aBbZ[1]};
}

void TLasViewFileShp::DrawIconP(QPainter* xC, int iLeft, int iTop, int iWidth, int iHeight) const {
  // Without the resource form there is no image list to draw from, so the base class draws the
  // icon.
  if (!fmRes) return TLasViewFile::DrawIconP(xC, iLeft, iTop, iWidth, iHeight);
  xC->drawPixmap(iLeft, iTop, iWidth, iHeight, fmRes->iml16->xPixmapF(imgShape));
}
