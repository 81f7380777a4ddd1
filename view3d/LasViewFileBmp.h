// The layer of a raster image (TIFF, JPEG, PNG, BMP): the image as the
// texture of a plane lying in the x-y plane, a given number of scene units
// per pixel. An image too large for the settings or unreadable shows the
// placeholder "raster_dummy.png" instead.
#pragma once

#include <QImage>

#include "LasViewFile.h"

class TLasViewFileBmp : public TLasViewFile {
 public:
  TLasViewFileBmp(TfrLasGL3dView* xView, const TFileData& xFd);
  ~TLasViewFileBmp() override;

  TKqPlane* xRasterF() const { return xRaster; }
  // Scene units per image pixel.
  int RasterSize() const { return iRasterSize; }
  void SetRasterSize(int v);
  void RasterSizeApplyP(int v);
  // The placeholder stands in for the file's image.
  bool fDummyF() const { return fDummy; }

  void PropApplyP() override;
  void DataRefreshP() override;
  TKqVec3d xRangeF() const override;
  TKqVec3d xOffsetF() const override { return {}; }
  TKqVec3d xScaleF() const override { return {1, 1, 1}; }
  TKqVec3d xCenterF() const override { return {}; }
  TKqVec3d xDataMinF() const override;
  TKqVec3d xDataMaxF() const override;
  void DrawIconP(QPainter* xC, int iLeft, int iTop, int iWidth, int iHeight) const override;

  // The placeholder's file: the data folder's, else the one beside the program.
  static QString sDummyFileF();

 private:
  TKqPlane* xRaster = nullptr;
  int iRasterSize = 1;
  bool fDummy = false;
  mutable QImage xIcon;
};
