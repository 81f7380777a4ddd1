/*
 * Shows a raster image as a textured plane around the origin of the layer's centre object.
 * DataRefreshP loads the file's image or the placeholder, and RasterSizeApplyP then sizes the
 * plane and the border from whichever image is loaded. Range, minimum and maximum are read back
 * from the plane, so they describe the image shown, even when that is the placeholder. The plane
 * must exist before the constructor calls DataRefreshP.
 */
#include "LasViewFileBmp.h"

#include <QFileInfo>
#include <QPainter>

#include "KqIOUtils.h"
#include "LasGL3dProp.h"
#include "LasGL3dView.h"
#include "LasSceneVector.h"
#include "LasViewHost.h"
#include "KqVclEditNum.h"

TLasViewFileBmp::TLasViewFileBmp(TfrLasGL3dView* xView, const TFileData& xFd) : TLasViewFile(xView, xFd) {
  eLasViewFileType = lvftBmp;
  xVecDecimals = {1, 1, 1};
  fMultiSel = true;
  fMark = true;
  LvfLogP(QStringLiteral("bmp create"), ltDebug);
  SceneObjectsMakeP();
  xRaster = new TKqPlane(xFileCenter);
  xRaster->sName = QStringLiteral("Raster");
  xRaster->fPickable = false;
  xBorder->MoveFirstP();
  xBorder->EdgesDrawnSetP(fBoundingBoxWantedF());
  DataRefreshP();
  FileCenterSetP(false);
  xView->frProp->FileSetP(this);
}

TLasViewFileBmp::~TLasViewFileBmp() = default;

QString TLasViewFileBmp::sDummyFileF() {
  const QString sFn = QStringLiteral("raster_dummy.png");
  const QString s = sDataFileF(sFn);
  return QFileInfo::exists(s) ? s : sProgramDirF() + sFn;
}

void TLasViewFileBmp::DataRefreshP() {
  TLasViewFile::DataRefreshP();
  fDummy = false;
  xIcon = QImage();
  // Emptying the image first lets the null test below catch a load that the size limit skipped.
  xRaster->ImageSetP({});
  // The limit is in MB: millions of bytes.
  if (int64_t(xLasViewHostF().iRasterMbMaxF()) * 1000000 > xFileData.iSize) {
    try {
      xRaster->ImageLoadFromFileP(xFileData.sFnFull);
    } catch (const std::exception&) {
      LogExceptionP(QStringLiteral("3d raster load"), ltError);
    }
  }
  if (xRaster->xImageF().isNull() || xRaster->xImageF().height() == 0) {
    fDummy = true;
    try {
      xRaster->ImageLoadFromFileP(sDummyFileF());
    } catch (const std::exception&) {
      LogExceptionP(QStringLiteral("3d dummy load"), ltError);
    }
  }
  xRaster->xMaterial.fFaceCulling = false;
  xRaster->fTextureEnabled = true;
  // A refresh returns to one unit per pixel. SetRasterSize would not do here: it returns early on
  // an unchanged value and would leave a new image unsized.
  RasterSizeApplyP(1);
  xRaster->fVisible = true;
  xRaster->PositionSetP(xCenterF());
}

// An image of 300 by 200 pixels at v = 4 gives a plane of 1200 by 800, with x running from -600 to
// 600.
void TLasViewFileBmp::RasterSizeApplyP(int v) {
  iRasterSize = v;
  const QImage& x = xRaster->xImageF();
  xRaster->SizeSetP(double(v) * x.width(), double(v) * x.height());
  xBorder->PositionSetP(xCenterF());
  DummySizeSetP(xBorder, xRangeF());
}

void TLasViewFileBmp::SetRasterSize(int v) {
  if (v == iRasterSize) return;
  RasterSizeApplyP(v);
  xView->CamRangeSetP();
  xView->RefreshViewP();
}

void TLasViewFileBmp::PropApplyP() {
  SetRasterSize(xView->frProp->frRasterSize->ValueInt());
}

TKqVec3d TLasViewFileBmp::xRangeF() const {
  return {xRaster->dWidthF(), xRaster->dHeightF(), 1};
}

TKqVec3d TLasViewFileBmp::xDataMinF() const {
  return {-xRaster->dWidthF() / 2, -xRaster->dHeightF() / 2, 1};
}

TKqVec3d TLasViewFileBmp::xDataMaxF() const {
  return {xRaster->dWidthF() / 2, xRaster->dHeightF() / 2, 1};
}

void TLasViewFileBmp::DrawIconP(QPainter* xC, int iLeft, int iTop, int iWidth, int iHeight) const {
  const QImage& x = xRaster->xImageF();
  if (x.isNull()) return TLasViewFile::DrawIconP(xC, iLeft, iTop, iWidth, iHeight);
  // The scaled copy is kept between paints and made again after a size change or after
  // DataRefreshP has emptied it.
  if (xIcon.size() != QSize(iWidth, iHeight)) xIcon = x.scaled(iWidth, iHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  xC->drawImage(iLeft, iTop, xIcon);
}
